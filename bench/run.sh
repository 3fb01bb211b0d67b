#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in Release and runs them: the load, then the
# copy three times: offscreen; on a real X display (Xvfb, the xcb platform) with the
# accessibility bus up and a client listening, as a screen reader does; and, as root, from one
# slow device to another (the tests' fault file system, its reads and its writes delayed);
# then, as root, the conversion beside the ffmpeg command, onto tmpfs and onto a slow card;
# then, as root, the window's answers on a folder whose every look-up is slow; then the cost
# of a cover made smaller; then the card's record at its file bound, written and read back;
# then, as root, a whole library of up to 100,000 songs synced, synced again and cut; then a
# tick's plan of 5,000 songs laid out in numbered folders.
# Usage: bench/run.sh [all|load|copy|convert|window|cover|record|scale|layout] [work-root]
# The work root must be on a disk file system (default: build/bench-work in the repository).
set -euo pipefail
cd "$(dirname "$0")/.."

which=all
case "${1:-}" in
    all | load | copy | convert | window | cover | record | scale | layout) which=$1 && shift ;;
esac
wants() { [ "$which" = all ] || [ "$which" = "$1" ]; }

# The ffmpeg command is the conversion benchmark's yardstick only; the program never runs it.
# cjpeg writes the cover benchmark's progressive JPEGs, which FFmpeg can't.
scripts/install-deps.sh dbus-x11 dbus-daemon at-spi2-core python3-pyatspi pkg-config \
    libfuse3-dev fuse3 ffmpeg libjpeg-turbo-progs
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_BENCH=ON \
    -DTREKVOZ_TESTS=ON -DTREKVOZ_WERROR=ON >/dev/null
# Only the benchmark programs and the fault file system: the rest of the tree is not needed.
cmake --build build/bench --target trekvoz_bench_load trekvoz_bench_copy trekvoz_bench_convert \
    trekvoz_bench_window trekvoz_bench_cover trekvoz_bench_record trekvoz_bench_scale \
    trekvoz_bench_layout \
    trekvoz_faultfs

work_root="${1:-$PWD/build/bench-work}"
copy=build/bench/bench/trekvoz_bench_copy
faultfs=build/bench/tests/support/trekvoz_faultfs
as_root_with_fuse() { [ "$(id -u)" -eq 0 ] && [ -w /dev/fuse ] && [ -x "$faultfs" ]; }
if wants load; then
    QT_QPA_PLATFORM=offscreen build/bench/bench/trekvoz_bench_load "$work_root"
    echo
fi
if wants copy; then
    QT_QPA_PLATFORM=offscreen "$copy" "$work_root"
    echo
    echo "== Copy on a real X display, with an accessibility client =="
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
        bench/with-accessibility.sh "$copy" "$work_root"
    echo
    if as_root_with_fuse; then
        # 24 files of 2 MB from a device read at 24 MB/s onto a card written at 16 MB/s and
        # read at 32 MB/s.
        QT_QPA_PLATFORM=offscreen "$copy" --slow-devices=24:16 "$work_root" 24 2 5
    else
        echo "== Copy between two slow devices: SKIPPED: needs root, /dev/fuse and libfuse3 =="
    fi
    echo
fi
if wants convert; then
    if as_root_with_fuse; then
        # 4 songs of 60 s per core, three runs of each way.
        QT_QPA_PLATFORM=offscreen build/bench/bench/trekvoz_bench_convert "$work_root" 4 3
    else
        echo "== Conversion: SKIPPED: needs root (a tmpfs mount), /dev/fuse and libfuse3 =="
    fi
    echo
fi
if wants window; then
    if as_root_with_fuse; then
        # 300 songs on a folder that takes 5 ms for each look-up, as a phone over MTP does; 20
        # choices of the folder and 20 ticks.
        QT_QPA_PLATFORM=offscreen build/bench/bench/trekvoz_bench_window "$work_root" 300 5 20
    else
        echo "== The window on a slow folder: SKIPPED: needs root, /dev/fuse and libfuse3 =="
    fi
fi
if wants cover; then
    echo
    build/bench/bench/trekvoz_bench_cover "$work_root"
fi
if wants record; then
    echo
    build/bench/bench/trekvoz_bench_record "$work_root"
fi
if wants scale; then
    echo
    # 2,000 to 100,000 songs on tmpfs, 10,000 on an exFAT image; a minute or two in all.
    QT_QPA_PLATFORM=offscreen build/bench/bench/trekvoz_bench_scale "$work_root"
fi
if wants layout; then
    echo
    build/bench/bench/trekvoz_bench_layout "$work_root"
fi
