#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Usage: scripts/install-deps.sh [extra package ...]
# Does nothing when every package is already there.
set -euo pipefail

# FFmpeg's libraries convert what the player can't play; Debian's libavcodec brings LAME.
# libswscale scales the covers made smaller for the player; libebur128 measures a song's
# loudness; TagLib reads songs' tags and writes the player's.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev
    libxxhash-dev clang-format clang-tidy xvfb xauth libavformat-dev libavcodec-dev
    libswresample-dev libavutil-dev libswscale-dev libebur128-dev libtag1-dev "$@")

missing=()
for pkg in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "error: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
