#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen TZ=UTC
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEMORAKU_BUILD_TESTS=ON -DMEMORAKU_BUILD_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, in
# a second tree built by clang, with the fuzzers run a few seconds each over
# their corpora (`ctest -L fuzz` runs those alone). -O1 builds faster
# than -O3 and still finds what the sanitizers look for.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DMEMORAKU_FUZZ=ON -DMEMORAKU_BUILD_TESTS=ON -DMEMORAKU_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
