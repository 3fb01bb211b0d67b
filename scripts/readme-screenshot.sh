#!/usr/bin/env bash
# Makes docs/screenshot.png: builds the program, then, in a private mount namespace with
# memory file systems over /home and /media, lays out a user's music folder and memory card
# (/home/anna/Музыка, /media/anna/SD-КАРТА), opens the playlist and the card in the real main
# window on the offscreen platform, on a laptop's screen of 1366 x 768 in its first size, and
# saves the window's picture. The real /home and /media are never touched. Needs root or
# unprivileged user namespaces.
# Usage: scripts/readme-screenshot.sh [output.png]   (QT_SCALE_FACTOR is passed on)
set -euo pipefail
cd "$(dirname "$0")/.."

out="$(realpath -m "${1:-docs/screenshot.png}")"
scripts/install-deps.sh
cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF >/dev/null
cmake --build build/pkg --target trekvoz_readme_screenshot

# The tool and the picture stay outside /home, which the namespace hides.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp build/pkg/packaging/trekvoz_readme_screenshot "$work/"
printf '{"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768}]}\n' \
    >"$work/screen.json"

if [ "$(id -u)" -eq 0 ]; then
    private=(unshare --mount --propagation private)
else
    private=(unshare --map-root-user --mount --propagation private)
fi
"${private[@]}" bash -euo pipefail -s "$work" <<'IN_NAMESPACE'
work="$1"
mount -t tmpfs -o size=64m tmpfs /home
mount -t tmpfs -o size=7516m tmpfs /media  # the card: about what an 8 GB card has free
music=/home/anna/Музыка
card=/media/anna/SD-КАРТА
mkdir -p "$music/Кино" "$card"

# Sparse files: the window shows sizes only.
track() { truncate -s "$2" "$music/$1"; }
track "Кино/Группа крови.mp3" 4823449
track "Кино/Звезда по имени Солнце.mp3" 3932160
track "Аквариум - Город золотой.mp3" 3251609
track "ДДТ - Осень.mp3" 5767168
track "Сплин - Выхода нет.mp3" 4404019
track "Наутилус - Прогулки по воде.MP3" 6082478

# Written the way a Windows player writes it: CR LF, backslashes, a drive letter (read on
# the playlist's own volume, here /home), one entry in other letter case and one whose file
# is gone.
printf '%s\r\n' \
    '#EXTM3U' \
    '#EXTINF:287,Кино - Группа крови' 'Кино\Группа крови.mp3' \
    '#EXTINF:225,Кино - Звезда по имени Солнце' 'Кино\Звезда по имени Солнце.mp3' \
    '#EXTINF:190,Аквариум - Город золотой' 'C:\anna\Музыка\Аквариум - Город золотой.mp3' \
    '#EXTINF:341,ДДТ - Осень' 'ддт - осень.mp3' \
    '#EXTINF:262,Сплин - Выхода нет' 'Сплин - Выхода нет.mp3' \
    '#EXTINF:301,Наутилус Помпилиус - Прогулки по воде' 'Наутилус - Прогулки по воде.MP3' \
    '#EXTINF:199,Ария - Беспечный ангел' 'Ария\Беспечный ангел.mp3' \
    >"$music/Дорога.m3u"

HOME=/home/anna USER=anna QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" \
    LANG=C.UTF-8 LC_NUMERIC=ru_RU.UTF-8 \
    "$work/trekvoz_readme_screenshot" "$music/Дорога.m3u" "$card" "$work/screenshot.png"
IN_NAMESPACE

mkdir -p "$(dirname "$out")"
cp "$work/screenshot.png" "$out"
echo "screenshot: $out"
