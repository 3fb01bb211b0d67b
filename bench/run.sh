#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs them.
# Usage: bench/run.sh [work-root]
# The work root must be on a disk file system (default: build/bench-work in the repository).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_BENCH=ON \
    -DTREKVOZ_TESTS=ON >/dev/null
# Only the benchmark programs: the rest of the tree is not needed here.
cmake --build build/bench --target trekvoz_bench_load trekvoz_bench_copy

work_root="${1:-$PWD/build/bench-work}"
export QT_QPA_PLATFORM=offscreen
build/bench/bench/trekvoz_bench_load "$work_root"
echo
build/bench/bench/trekvoz_bench_copy "$work_root"
