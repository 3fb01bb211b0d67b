#!/usr/bin/env bash
# Installs what is missing, builds the program in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF >/dev/null
cmake --build build/release --target trekvoz

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "error: no display: set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run" >&2
    exit 1
fi
exec build/release/app/trekvoz "$@"
