#!/usr/bin/env bash
# Installs what is missing, checks the formatting, runs the bounded fuzz runs and the
# desktop-file checks, builds the tree with clang and runs clang-tidy over it, builds the
# program in Release, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test with CTest, then again in the Russian locale of the program's users, and runs
# the window-free tests under ThreadSanitizer. Every build turns warnings into errors. Its
# summary, the tests it skipped with their reasons, and its wall time end the output.
set -euo pipefail
cd "$(dirname "$0")"
started=$(date +%s)
# Builds take CMAKE_BUILD_PARALLEL_LEVEL jobs, clang-tidy as many, CTest CTEST_PARALLEL_LEVEL;
# each defaults to one per core.
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
tests="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# The card tests need FUSE, the exFAT driver and its tools, and a loop device (mount); the
# task bar test a session bus of its own (dbus-daemon, dbus-monitor); the card removal test a
# stand-in disk service in Python (python3-dbus, python3-gi); the second run a Russian locale
# (locales: localedef and the locale sources); the loudness tests LAME's own library, for the
# CRC-protected MP3s FFmpeg's wrapper can't write (libmp3lame-dev).
scripts/install-deps.sh pkg-config libfuse3-dev fuse3 exfat-fuse exfatprogs mount dbus-daemon \
    dbus-bin python3-dbus python3-gi locales libmp3lame-dev
scripts/check-format.sh

# Bounded fuzz runs over the committed corpus, then the desktop entry and metainfo checks.
fuzz/run.sh
packaging/validate.sh

# The tree once more with clang (fuzz/run.sh installs it), then clang-tidy over the project's
# own files in its compile database: moc's and rcc's output lies under build/ and is left out.
if command -v clang++ >/dev/null 2>&1; then
    CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREKVOZ_WERROR=ON \
        -DTREKVOZ_STRICT_WARNINGS=ON -DTREKVOZ_BENCH=ON >/dev/null
    cmake --build build/clang
    echo "clang: the whole tree builds without a warning"
    tidy_started=$(date +%s)
    run_tidy="$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)"
    if [ -n "$run_tidy" ]; then
        if ! "$run_tidy" -quiet -p build/clang -j "$jobs" "^$PWD/(?!build/)" \
            >build/clang-tidy.log 2>&1; then
            sed 's/\x1b\[[0-9;]*m//g' build/clang-tidy.log | grep -E -A3 'warning:|error:' >&2
            echo "clang-tidy: FAILED (build/clang-tidy.log)" >&2
            exit 1
        fi
        echo "clang-tidy: no finding, in $(($(date +%s) - tidy_started)) s"
    else
        echo "clang-tidy: SKIPPED: run-clang-tidy is not installed"
    fi
else
    echo "clang: SKIPPED: clang++ is not installed"
fi

# The program in Release as ./run.sh builds it, in a folder of its own since ./run.sh leaves
# warnings as warnings: gcc's optimiser warns about things a Debug build never sees.
cmake -S . -B build/release-strict -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF \
    -DTREKVOZ_WERROR=ON -DTREKVOZ_STRICT_WARNINGS=ON >/dev/null
cmake --build build/release-strict --target trekvoz
echo "release: the program builds without a warning"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREKVOZ_SANITIZE=address \
    -DTREKVOZ_WERROR=ON -DTREKVOZ_STRICT_WARNINGS=ON >/dev/null
cmake --build build/test

# ThreadSanitizer over the tests that need no window: ui_tests and the other window suites
# are left out on purpose, since Qt is not built with it and gives false reports there.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREKVOZ_SANITIZE=thread \
    -DTREKVOZ_WERROR=ON -DTREKVOZ_STRICT_WARNINGS=ON >/dev/null
cmake --build build/tsan --target core_tests copy_tests copy_plan_tests copy_record_tests \
    copy_run_tests copy_texts_tests platform_text_tests platform_system_tests platform_write_tests \
    translit_tests media_convert_tests media_cover_tests media_loudness_tests media_mp3_tests \
    media_shape_tests media_tags_tests

# The Russian locale, made into a folder of the build's own: the system's stays as it is.
locales="$PWD/build/locale"
[ -d "$locales/ru_RU.UTF-8" ] || { mkdir -p "$locales" &&
    localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8"; }

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1"
status=0
ctest --test-dir build/test --output-on-failure -j "$tests" || status=$?
scripts/skipped-tests.sh build/test
echo "== The same tests in ru_RU.UTF-8 =="
LOCPATH="$locales" LC_ALL=ru_RU.UTF-8 ctest --test-dir build/test --output-on-failure \
    -j "$tests" || status=$?
scripts/skipped-tests.sh build/test

echo "== The window-free tests under ThreadSanitizer =="
# A kernel with more address randomisation than ThreadSanitizer maps around keeps it from
# starting; the tests then run with randomisation off rather than not at all.
no_randomisation=()
if ! build/tsan/tests/translit/translit_tests --gtest_list_tests >/dev/null 2>&1; then
    echo "tsan: cannot start with this kernel's address randomisation: running under setarch -R"
    no_randomisation=(setarch "$(uname -m)" -R)
fi
tsan_started=$(date +%s)
"${no_randomisation[@]}" ctest --test-dir build/tsan -L window-free --output-on-failure \
    -j "$tests" || status=$?
echo "tsan: $(($(date +%s) - tsan_started)) s"
scripts/skipped-tests.sh build/tsan

echo "test.sh: $(($(date +%s) - started)) s wall time"
exit "$status"
