#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test:
#   1. the full build (engine, processor, editor, both deliverables) and all its tests;
#   2. the engine and its tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the processor's tests, and the saved-state fuzzer for a bounded time, under the same
#      sanitizers in one build of the shared code;
#   4. with GYRELLE_JUCE8_DIR naming a JUCE 8 source tree, the full build and all its tests again
#      against that tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DGYRELLE_ENGINE_ONLY=ON -DGYRELLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-fuzz -DGYRELLE_FUZZ=ON -DGYRELLE_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j"$jobs" --target gyrelle_state_seeds gyrelle_state_fuzzer GyrelleProcessorTest
ctest --test-dir build-fuzz/tests/processor --output-on-failure -j"$jobs"
ctest --test-dir build-fuzz/tests/fuzz --output-on-failure

# With GYRELLE_JUCE8_DIR naming a JUCE 8 source tree, the whole build and all its tests once more
# against that tree (CI gives it one); without it, nothing more runs.
if [ -n "${GYRELLE_JUCE8_DIR:-}" ]; then
  juce8=$(cd "$GYRELLE_JUCE8_DIR" && pwd)
  cmake -S . -B build-juce8 -DCMAKE_BUILD_TYPE=Release -DGYRELLE_JUCE_DIR="$juce8"
  cmake --build build-juce8 -j"$jobs"
  (cd build-juce8 && ctest --output-on-failure -j"$jobs")
fi
