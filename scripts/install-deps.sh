#!/usr/bin/env bash
# Installs everything Stonemarch2 needs to build and test on Debian 12.
# Both README commands call this first, so a missing package shows up here.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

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

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${packages[@]}"

# A locale with a decimal comma for the value-text tests (no-op when it exists).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
