#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

echo "== unit, plug-in and host tests"
# The benchmark is built too and run once, briefly, as a smoke test.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEMARCH_BUILD_TESTS=ON -DSTONEMARCH_BUILD_BENCH=ON
cmake --build build-test --parallel "$jobs"
ctest --test-dir build-test --output-on-failure --parallel "$jobs"
