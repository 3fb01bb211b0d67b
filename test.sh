#!/usr/bin/env bash
# Installs what is missing, checks the formatting, runs the bounded fuzz runs and the
# desktop-file checks, builds the tree with clang and the program in Release, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test with CTest; its summary
# and the tests it skipped, with their reasons, end the output.
set -euo pipefail
cd "$(dirname "$0")"

# The card tests need FUSE, the exFAT driver and its tools, and a loop device (mount); the
# task bar test a session bus of its own (dbus-daemon, dbus-monitor); the card removal test a
# stand-in disk service in Python (python3-dbus, python3-gi).
scripts/install-deps.sh pkg-config libfuse3-dev fuse3 exfat-fuse exfatprogs mount dbus-daemon dbus-bin \
    python3-dbus python3-gi
scripts/check-format.sh

# Bounded fuzz runs over the committed corpus, then the desktop entry and metainfo checks.
fuzz/run.sh
packaging/validate.sh

# The tree once more with clang, warnings as errors, when clang is there (fuzz/run.sh installs it).
if command -v clang++ >/dev/null 2>&1; then
    CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DTREKVOZ_STRICT_WARNINGS=ON -DTREKVOZ_BENCH=ON >/dev/null
    cmake --build build/clang
    echo "clang: the whole tree builds without a warning"
else
    echo "clang: SKIPPED: clang++ is not installed"
fi

# The program as ./run.sh builds it: gcc's optimiser warns about things a Debug build never
# sees, and those warnings are errors too.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF \
    -DTREKVOZ_STRICT_WARNINGS=ON >/dev/null
cmake --build build/release --target trekvoz
echo "release: the program builds without a warning"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREKVOZ_SANITIZE=ON \
    -DTREKVOZ_STRICT_WARNINGS=ON >/dev/null
cmake --build build/test

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" || status=$?
scripts/skipped-tests.sh build/test
exit "$status"
