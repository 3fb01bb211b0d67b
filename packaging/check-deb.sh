#!/usr/bin/env bash
# Builds the Debian package, installs it with dpkg -i, starts the installed /usr/bin/trekvoz
# under xvfb-run, takes a screenshot of the screen and uninstalls the package.
# Needs root (or sudo). Usage: packaging/check-deb.sh [screenshot.png]
set -euo pipefail
cd "$(dirname "$0")/.."

shot="${1:-build/pkg/installed.png}"
scripts/install-deps.sh dpkg-dev imagemagick xvfb xauth

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi

cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF >/dev/null
cmake --build build/pkg
rm -f build/pkg/trekvoz_*.deb
(cd build/pkg && cpack -G DEB >/dev/null)
deb="$(ls build/pkg/trekvoz_*.deb)"
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends

"${as_root[@]}" dpkg -i "$deb"
trap '"${as_root[@]}" dpkg -r trekvoz >/dev/null' EXIT
dpkg -L trekvoz

# The program runs until it is stopped; the screenshot is taken once its window is up.
mkdir -p "$(dirname "$shot")"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    /usr/bin/trekvoz & app=$!
    sleep 3
    if ! kill -0 "$app" 2>/dev/null; then echo "error: trekvoz did not stay up" >&2; exit 1; fi
    import -window root "$1"
    kill "$app"
' _ "$shot"
echo "screenshot: $shot"
