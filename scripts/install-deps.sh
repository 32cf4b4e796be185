#!/usr/bin/env bash
# Installs everything Stonemarch2 needs to build and test on Debian 12.
# Both README commands call this first, so a missing package shows up here.
#
# It asks dpkg-query and the locale list first and installs only what is
# missing: with everything in place it calls neither apt-get nor sudo, as
# root too, so it needs no package registry then. A normal user with
# something missing gets it through sudo when sudo lets them in without a
# password; otherwise one line says what is missing and what to run as root.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config git
    # applies our fixes to a copy of JUCE's VST3 wrapper at build time
    patch
    # JUCE 7 (CMake package, modules, juceaide) and the libraries its modules use
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libgl1-mesa-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
    libxrandr-dev libxrender-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # sanitizers and fuzzing (clang's libFuzzer runtime)
    clang libclang-rt-14-dev
    # the code format check: the version the tree was formatted with
    clang-format-14
    # headless editor tests: virtual display, software OpenGL, screenshots
    xvfb xauth libgl1-mesa-dri imagemagick
    # value-text tests under a process locale with a decimal comma
    locales
)

has_decimal_comma_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}

# dpkg-query names the installed ones ("ii"); it says nothing on standard
# output about a package it does not know.
mapfile -t missing_packages < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null |
    awk -v wanted="${packages[*]}" '
        $2 == "ii" { installed[$1] = 1 }
        END { n = split(wanted, names, " "); for (i = 1; i <= n; i++) if (!(names[i] in installed)) print names[i] }')
missing=("${missing_packages[@]}")
if ! has_decimal_comma_locale; then
    missing+=("the de_DE.UTF-8 locale")
fi
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    # sudo is asked without a prompt: a user it refuses (or would ask for a
    # password) gets the same one line as a machine without sudo.
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        echo "Missing: ${missing[*]}; there is no sudo without a password here: as root, run: bash $(printf '%q' "$here/install-deps.sh")" >&2
        exit 1
    fi
    SUDO=(sudo -n)
fi

export DEBIAN_FRONTEND=noninteractive
if [ "${#missing_packages[@]}" -ne 0 ]; then
    "${SUDO[@]}" apt-get update
    "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing_packages[@]}"
fi

# A locale with a decimal comma for the value-text tests.
if ! has_decimal_comma_locale; then
    "${SUDO[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
