#!/usr/bin/env bash
# Runs scripts/install-preset-folders.sh against a temporary base folder
# instead of /opt and checks the folders it leaves: both exist, the user
# folder belongs to the installing user and only that user may write there,
# and a second run changes nothing. Run as root, it also plays a sudo run for
# the user "nobody".
set -euo pipefail

script="$1"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# check <base> <expected owner of User>
check() {
    local presets="$1/Audio Velmora/SM2/Presets" owner="$2"
    [ -d "$presets/Factory" ] || fail "no Factory folder under $1"
    [ -d "$presets/User" ] || fail "no User folder under $1"
    [ "$(stat -c %U "$presets/User")" = "$owner" ] || fail "User belongs to $(stat -c %U "$presets/User"), not $owner"
    [ "$(stat -c %a "$presets/User")" = 755 ] || fail "User has mode $(stat -c %a "$presets/User"), not 755"
    for folder in "$1/Audio Velmora" "$1/Audio Velmora/SM2" "$presets" "$presets/Factory"; do
        [ "$(stat -c %a "$folder")" = 755 ] || fail "$folder has mode $(stat -c %a "$folder"), not 755"
    done
}

base="$(mktemp -d)"
trap 'rm -rf "$base"' EXIT
# Other users must be able to reach the folders, as they reach /opt.
chmod 755 "$base"

me="$(id -un)"
mkdir "$base/plain"
STONEMARCH_PRESET_BASE="$base/plain" env -u SUDO_USER bash "$script" >/dev/null
check "$base/plain" "$me"
touch "$base/plain/Audio Velmora/SM2/Presets/User/Kept.vmpreset"
STONEMARCH_PRESET_BASE="$base/plain" env -u SUDO_USER bash "$script" >/dev/null
check "$base/plain" "$me"
[ -f "$base/plain/Audio Velmora/SM2/Presets/User/Kept.vmpreset" ] || fail "a second run removed a preset"

if [ "$(id -u)" -eq 0 ]; then
    mkdir "$base/sudo"
    STONEMARCH_PRESET_BASE="$base/sudo" SUDO_USER=nobody bash "$script" >/dev/null
    check "$base/sudo" nobody
    presets="$base/sudo/Audio Velmora/SM2/Presets"
    [ "$(stat -c %U "$presets/Factory")" = root ] || fail "Factory does not belong to root"
    runuser -u nobody -- touch "$presets/User/Saved.vmpreset" || fail "nobody cannot save into User"
    runuser -u nobody -- touch "$presets/Factory/Saved.vmpreset" 2>/dev/null && fail "nobody can write into Factory"
else
    echo "not root: the run through sudo is not played"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "preset folders: all checks passed"
