#!/usr/bin/env bash
# Runs a program with the accessibility bus up and a client listening to every event, as a
# screen reader does, on the xcb platform with Qt's accessibility on. To be run inside a
# D-Bus session on an X display: xvfb-run ... dbus-run-session -- bench/with-accessibility.sh ...
set -euo pipefail

ready="$(mktemp)"
rm -f "$ready"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
/usr/bin/python3 "$(dirname "$0")/accessibility-listener.py" "$ready" &
listener=$!
stop() {
    kill "$listener" 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    rm -f "$ready"
}
trap stop EXIT
for _ in $(seq 100); do
    [ -e "$ready" ] && break
    sleep 0.1
done
[ -e "$ready" ] || { echo "the accessibility client did not start" >&2; exit 1; }
echo "accessibility bus up, a client listening"
QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
