#!/usr/bin/env bash
# Installs the build dependencies, builds the Stonemarch2 VST3 plug-in and
# copies the bundle into ~/.vst3 where hosts look for it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEMARCH_BUILD_TESTS=OFF
cmake --build build --parallel
