#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs them: the load, then the
# copy three times: offscreen; on a real X display (Xvfb, the xcb platform) with the
# accessibility bus up and a client listening, as a screen reader does; and, as root, from one
# slow device to another (the tests' fault file system, its reads and its writes delayed).
# Usage: bench/run.sh [work-root]
# The work root must be on a disk file system (default: build/bench-work in the repository).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh dbus-x11 dbus-daemon at-spi2-core python3-pyatspi pkg-config \
    libfuse3-dev fuse3
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_BENCH=ON \
    -DTREKVOZ_TESTS=ON -DTREKVOZ_WERROR=ON >/dev/null
# Only the benchmark programs and the fault file system: the rest of the tree is not needed.
cmake --build build/bench --target trekvoz_bench_load trekvoz_bench_copy trekvoz_faultfs

work_root="${1:-$PWD/build/bench-work}"
copy=build/bench/bench/trekvoz_bench_copy
QT_QPA_PLATFORM=offscreen build/bench/bench/trekvoz_bench_load "$work_root"
echo
QT_QPA_PLATFORM=offscreen "$copy" "$work_root"
echo
echo "== Copy on a real X display, with an accessibility client =="
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    bench/with-accessibility.sh "$copy" "$work_root"
echo
faultfs=build/bench/tests/support/trekvoz_faultfs
if [ "$(id -u)" -eq 0 ] && [ -w /dev/fuse ] && [ -x "$faultfs" ]; then
    # 24 files of 2 MB from a device read at 24 MB/s onto a card written at 16 MB/s and read
    # at 32 MB/s.
    QT_QPA_PLATFORM=offscreen "$copy" --slow-devices=24:16 "$work_root" 24 2 5
else
    echo "== Copy between two slow devices: SKIPPED: needs root, /dev/fuse and libfuse3 =="
fi
