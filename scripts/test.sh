#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)

echo "== code format"
# Our C++ sources must be as .clang-format makes them, with the clang-format
# the tree was formatted with (Debian 12's version 14; other versions break
# some lines differently). Checked first, before the long build stages. The
# generated typeface arrays are left out: the generator writes them, not us.
if ! command -v clang-format-14 >/dev/null; then
    echo "clang-format-14 is missing (scripts/install-deps.sh installs it)"
    exit 1
fi
format_failed=0
format_report=$(git ls-files -z -- '*.cpp' '*.h' ':(exclude)resources/DinCondTypefaces.cpp' \
    | xargs -0 clang-format-14 --style=file --dry-run --Werror --ferror-limit=1 2>&1) || format_failed=1
if [ "$format_failed" -ne 0 ]; then
    echo "Not formatted as .clang-format says (clang-format-14 -i formats them):"
    # one line per file; the whole report when it names none
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$format_report" | cut -d: -f1 | sort -u | sed 's/^/    /' \
        || printf '%s\n' "$format_report"
    exit 1
fi
echo "-- every file as .clang-format says"

echo "== unit, plug-in and host tests"
# The benchmark is built too and run once, briefly, as a smoke test.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEMARCH_BUILD_TESTS=ON -DSTONEMARCH_BUILD_BENCH=ON \
    -DSTONEMARCH_COPY_PLUGIN=OFF
cmake --build build-test --parallel "$jobs"
ctest --test-dir build-test --output-on-failure --parallel "$jobs"

echo "== processor under ThreadSanitizer: audio, automation, host state and presets at once"
# Only the stress test is built in this configuration; any race report fails it.
CC=clang CXX=clang++ cmake -S . -B build-test-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTONEMARCH_SANITIZER=thread -DSTONEMARCH_COPY_PLUGIN=OFF
cmake --build build-test-tsan --parallel "$jobs" --target Stonemarch2ConcurrencyStress_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    build-test-tsan/tests/plugin/Stonemarch2ConcurrencyStress_test

echo "== the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# Everything of the first stage, bundle, host test and benchmark smoke run
# included, built with clang like the other sanitizer stages (the bundle takes
# the sanitizer runtime from the test program that loads it; see
# cmake/StonemarchSanitizers.cmake). Any UBSan report ends its test as failed.
CC=clang CXX=clang++ cmake -S . -B build-test-asan -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTONEMARCH_SANITIZER=address,undefined -DSTONEMARCH_BUILD_TESTS=ON -DSTONEMARCH_BUILD_BENCH=ON \
    -DSTONEMARCH_COPY_PLUGIN=OFF
cmake --build build-test-asan --parallel "$jobs"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
# LeakSanitizer stays on, except for the three programs that create an OpenGL
# context (the editor's background). JUCE 7.0.5's X11 GL context never frees
# the XVisualInfo it gets from glXGetVisualFromFBConfig, and two blocks that
# point at each other stay behind in a library that is unloaded before the leak
# report (by all signs Mesa's software GL driver), so their frames have no names
# a suppression could match. Address and UB checks stay on for them.
gl_tests='^(EditorWindow_test|BackgroundShader_test|HostedPlugin_test)($|\.)'
ASAN_OPTIONS="detect_leaks=1" \
    ctest --test-dir build-test-asan --output-on-failure --parallel "$jobs" -E "$gl_tests"
ASAN_OPTIONS="detect_leaks=0" \
    ctest --test-dir build-test-asan --output-on-failure --parallel "$jobs" --no-tests=error -R "$gl_tests"
unset UBSAN_OPTIONS

echo "== fuzzing the host state, the preset text, the preset file, the XML pre-scan, the round trips and the VST3 private data (60 s each, side by side)"
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; only the
# fuzz targets are built. Each runs on its committed seed corpus (a folder of
# tests/fuzz/corpus) with its dictionary; new inputs go to a scratch copy, not
# the seed corpus. The targets run at the same time and every one must pass.
# <target> <corpus folder> <dictionary>
fuzz_runs=(
    "fuzz_host_state host_state host_state.dict"
    "fuzz_preset_text preset_text preset_text.dict"
    "fuzz_preset_file preset_file preset_text.dict"
    "fuzz_xml_prescan xml_prescan xml_prescan.dict"
    "fuzz_round_trip round_trip round_trip.dict"
    "fuzz_private_data private_data private_data.dict"
)
fuzz_flags="-fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S . -B build-test-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSTONEMARCH_SANITIZER=address,undefined -DSTONEMARCH_BUILD_FUZZERS=ON -DSTONEMARCH_COPY_PLUGIN=OFF \
    "-DCMAKE_C_FLAGS=$fuzz_flags" "-DCMAKE_CXX_FLAGS=$fuzz_flags"
fuzz_targets=()
for run in "${fuzz_runs[@]}"; do
    read -r target _ _ <<<"$run"
    fuzz_targets+=("$target")
done
cmake --build build-test-fuzz --parallel "$jobs" --target "${fuzz_targets[@]}"
fuzz_scratch=$(mktemp -d)
fuzz_pids=()
for run in "${fuzz_runs[@]}"; do
    read -r target corpus dict <<<"$run"
    mkdir "$fuzz_scratch/$target"
    build-test-fuzz/tests/fuzz/$target -max_total_time=60 -timeout=10 -print_final_stats=1 \
        -dict="tests/fuzz/$dict" -artifact_prefix="$fuzz_scratch/$target/" \
        "$fuzz_scratch/$target" "tests/fuzz/corpus/$corpus" >"$fuzz_scratch/$target.log" 2>&1 &
    fuzz_pids+=($!)
done
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
    read -r target _ _ <<<"${fuzz_runs[$i]}"
    if wait "${fuzz_pids[$i]}"; then
        echo "-- $target: $(grep -m1 'stat::number_of_executed_units' "$fuzz_scratch/$target.log" || echo done)"
    else
        echo "-- $target FAILED:"
        tail -n 60 "$fuzz_scratch/$target.log"
        # The scratch folder goes with this run: the input that failed is
        # printed, so that the log alone reproduces it (base64 -d > input).
        for artifact in "$fuzz_scratch/$target"/crash-* "$fuzz_scratch/$target"/timeout-* \
            "$fuzz_scratch/$target"/leak-* "$fuzz_scratch/$target"/oom-*; do
            [ -f "$artifact" ] || continue
            echo "-- $(basename "$artifact"), base64:"
            base64 "$artifact"
        done
        fuzz_failed=1
    fi
done
rm -rf "$fuzz_scratch"
exit "$fuzz_failed"
