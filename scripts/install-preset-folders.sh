#!/usr/bin/env bash
# Creates the two preset folders where the plug-in looks for them, under the
# common application data folder (/opt on Linux):
#   <base>/Audio Velmora/SM2/Presets/Factory   owned by root, readable by all
#   <base>/Audio Velmora/SM2/Presets/User      owned by the installing user,
#                                              who saves presets there
# The installing user is the one running the script, or the one who ran sudo
# when it runs as root through sudo. STONEMARCH_PRESET_BASE names another base
# folder (the tests use a temporary one). Running it again changes nothing.
set -euo pipefail

base="${STONEMARCH_PRESET_BASE:-/opt}"
maker="$base/Audio Velmora"
presets="$maker/SM2/Presets"

if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
    owner="$SUDO_USER"
else
    owner="$(id -un)"
fi

# A normal user needs sudo for /opt, but not for a base folder of their own.
SUDO=""
if [ "$(id -u)" -ne 0 ] && ! [ -w "$base" ]; then
    SUDO="sudo"
fi

$SUDO mkdir -p "$presets/Factory" "$presets/User"
$SUDO chmod 755 "$maker" "$maker/SM2" "$presets" "$presets/Factory" "$presets/User"
$SUDO chown "$owner": "$presets/User"

echo "Presets: $presets/Factory (read-only) and $presets/User (writable by $owner)"
