#!/usr/bin/env bash
# Installs the build dependencies, creates the preset folders, builds the
# Stonemarch2 VST3 plug-in and copies the bundle into ~/.vst3 where hosts look
# for it.
#
# Run it as a normal user or as root. A normal user needs sudo only while
# packages or the preset folders are missing (sudo is asked for those alone);
# without sudo it then stops with one line that says what to run as root.
# Run through sudo, it builds and installs for the user who ran sudo: the
# bundle goes into that user's ~/.vst3 and the build folder belongs to that
# user, not to root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/install-preset-folders.sh

# CMake takes the bundle's destination from $HOME when it configures; under
# sudo that is root's home, so the build runs as the installing user with the
# installing user's home.
as_user=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user_home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"
    as_user=(runuser -u "$SUDO_USER" -- env "HOME=$user_home")
    # A build folder left by an earlier run as root would not be writable.
    if [ -d build ]; then
        chown -R "$SUDO_USER": build
    fi
fi

"${as_user[@]}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEMARCH_BUILD_TESTS=OFF
"${as_user[@]}" cmake --build build --parallel
