#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
# Format, layers and tracked leftovers first: seconds, against minutes of build.
bash scripts/check_tree.sh
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen TZ=UTC
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMEMORAKU_BUILD_TESTS=ON -DMEMORAKU_BUILD_BENCH=ON \
    -DMEMORAKU_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" -LE helgrind
# The threaded calendar under helgrind alone, once the fast tests have passed.
ctest --test-dir build --output-on-failure -j "$jobs" -L helgrind

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, in
# a second tree built by clang, with the fuzzers run a few seconds each over
# their corpora (`ctest -L fuzz` runs those alone). -O1 builds faster
# than -O3 and still finds what the sanitizers look for.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DMEMORAKU_FUZZ=ON -DMEMORAKU_BUILD_TESTS=ON -DMEMORAKU_BUILD_BENCH=OFF \
    -DMEMORAKU_WERROR=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
