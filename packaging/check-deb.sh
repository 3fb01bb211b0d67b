#!/usr/bin/env bash
# Builds the Debian package, checks its licence (a DEP-5 copyright file naming GPL-3+) and that
# it names no made-up address, installs it with dpkg -i, starts the installed /usr/bin/trekvoz
# under xvfb-run, takes a screenshot of the screen and uninstalls the package.
# Needs root (or sudo). Usage: packaging/check-deb.sh [screenshot.png]
set -euo pipefail
cd "$(dirname "$0")/.."

shot="${1:-build/pkg/installed.png}"
# python3-debian reads the machine-readable copyright file as Debian's tools do.
scripts/install-deps.sh dpkg-dev imagemagick xvfb xauth python3-debian

if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi

cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF >/dev/null
cmake --build build/pkg
rm -f build/pkg/trekvoz_*.deb
(cd build/pkg && cpack -G DEB >/dev/null)
deb="$(ls build/pkg/trekvoz_*.deb)"
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Maintainer Depends

# The licence: the copyright file where Debian keeps it, in DEP-5 form, the whole under GPL-3+.
contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
/usr/bin/python3 - "$contents/usr/share/doc/trekvoz/copyright" <<'PY'
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as text:
    copyright = Copyright(text, strict=True)
licences = {paragraph.license.synopsis for paragraph in copyright.all_files_paragraphs()}
if licences != {"GPL-3+"}:
    sys.exit(f"error: the package's licence is {licences}, not GPL-3+")
print("licence: GPL-3+ (DEP-5 copyright file)")
PY
# No address that isn't real, in the maintainer or a home page.
if dpkg-deb --field "$deb" Maintainer Homepage | grep -E 'example\.(org|com|net)'; then
    echo "error: the package names an address that isn't real" >&2
    exit 1
fi

"${as_root[@]}" dpkg -i "$deb"
trap 'rm -rf "$contents"; "${as_root[@]}" dpkg -r trekvoz >/dev/null' EXIT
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
