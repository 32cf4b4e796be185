#!/usr/bin/env bash
# Installs the build dependencies, creates the preset folders, builds the
# Stonemarch2 VST3 plug-in and copies the bundle into ~/.vst3 where hosts look
# for it.
#
# Run it as a normal user or as root. A normal user needs sudo only while
# packages or the preset folders are missing (sudo is asked for those alone,
# without a password prompt); without sudo it then stops with one line that
# says what to run as root. Run through sudo, it builds and installs for the
# user who ran sudo: the bundle goes into that user's ~/.vst3 and the build
# runs as that user, so the build folder is theirs. It changes no owner: in a
# checkout that is not that user's, or with a build folder that holds
# anything of another user (as an earlier run as root leaves it), it stops
# with one line before it installs or builds anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# Through sudo, the build is the calling user's: in a checkout of theirs,
# into a build folder that holds nothing of anyone else. No owner is changed.
as_user=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    if [ "$(stat -c %u .)" != "$(id -u "$SUDO_USER")" ]; then
        echo "$PWD belongs to $(stat -c %U .), not to $SUDO_USER, who called sudo: nothing is built; build in a checkout of $SUDO_USER's own" >&2
        exit 1
    fi
    # find follows no link; the first thing found is named.
    not_theirs="$(find build ! -user "$SUDO_USER" -print -quit 2>/dev/null || true)"
    if [ -n "$not_theirs" ]; then
        echo "$PWD/$not_theirs belongs to $(stat -c %U "$not_theirs"), not to $SUDO_USER, who builds here: remove the build folder (sudo rm -rf $(printf '%q' "$PWD/build")), then run this again" >&2
        exit 1
    fi
    # CMake takes the bundle's destination from $HOME when it configures;
    # under sudo that is root's home, so the build runs as the installing
    # user with the installing user's home.
    user_home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
    as_user=(runuser -u "$SUDO_USER" -- env "HOME=$user_home")
fi

bash scripts/install-deps.sh
bash scripts/install-preset-folders.sh

"${as_user[@]}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEMARCH_BUILD_TESTS=OFF
"${as_user[@]}" cmake --build build --parallel
