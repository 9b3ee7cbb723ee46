#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
jobs=$(nproc 2>/dev/null || echo 2)
# Tests and benchmarks need the test packages, which run.sh does not install.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMEMORAKU_BUILD_TESTS=OFF -DMEMORAKU_BUILD_BENCH=OFF
# The manual lands beside the program, where its help link looks.
cmake --build build -j "$jobs" --target memoran memoran_manual
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run.sh: no display found. Start the program under a virtual display"
    echo "(xvfb-run is in the package xvfb, which scripts/test.sh installs) with:"
    echo "  xvfb-run -a -s '-screen 0 1280x900x24' build/app/memoran"
    exit 0
fi
exec build/app/memoran "$@"
