#!/usr/bin/env bash
# Makes docs/screenshot.png: builds the program, writes a small playlist of real files with
# Cyrillic names in a temporary folder, opens it and a destination folder in the real main
# window on the offscreen platform and saves the window's picture.
# Usage: scripts/readme-screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-docs/screenshot.png}"
scripts/install-deps.sh
cmake -S . -B build/pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREKVOZ_TESTS=OFF >/dev/null
cmake --build build/pkg --target trekvoz_readme_screenshot

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
music="$work/Музыка"
mkdir -p "$music/Кино" "$work/Карта памяти"

# Sparse files: the window shows sizes only.
track() { truncate -s "$2" "$music/$1"; }
track "Кино/Группа крови.mp3" 4823449
track "Кино/Звезда по имени Солнце.mp3" 3932160
track "Аквариум - Город золотой.mp3" 3251609
track "ДДТ - Осень.mp3" 5767168
track "Сплин - Выхода нет.mp3" 4404019
track "Наутилус - Прогулки по воде.MP3" 6082478

# Written the way a Windows player writes it: CR LF, backslashes, a drive letter (read on
# the playlist's own volume), one entry in other letter case and one whose file is gone.
mount_point="$(df --output=target "$music" | tail -n 1)"
on_drive="C:${music#"${mount_point%/}"}/Аквариум - Город золотой.mp3"
printf '%s\r\n' \
    '#EXTM3U' \
    '#EXTINF:287,Кино - Группа крови' 'Кино\Группа крови.mp3' \
    '#EXTINF:225,Кино - Звезда по имени Солнце' 'Кино\Звезда по имени Солнце.mp3' \
    '#EXTINF:190,Аквариум - Город золотой' "${on_drive//\//\\}" \
    '#EXTINF:341,ДДТ - Осень' 'ддт - осень.mp3' \
    '#EXTINF:262,Сплин - Выхода нет' 'Сплин - Выхода нет.mp3' \
    '#EXTINF:301,Наутилус Помпилиус - Прогулки по воде' 'Наутилус - Прогулки по воде.MP3' \
    '#EXTINF:199,Ария - Беспечный ангел' 'Ария\Беспечный ангел.mp3' \
    >"$music/Дорога.m3u"

mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_NUMERIC=ru_RU.UTF-8 \
    build/pkg/packaging/trekvoz_readme_screenshot "$music/Дорога.m3u" "$work/Карта памяти" "$out"
echo "screenshot: $out"
