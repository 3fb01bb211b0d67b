#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo with the freedesktop tools, each
# skipped with a message when its tool can't be had.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh desktop-file-utils appstream >/dev/null 2>&1 ||
    echo "validate: desktop-file-utils and appstream could not be installed"

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate packaging/org.example.trekvoz.desktop
    echo "validate: desktop entry: ok"
else
    echo "validate: SKIPPED: desktop-file-validate is not installed"
fi

if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net packaging/org.example.trekvoz.metainfo.xml
else
    echo "validate: SKIPPED: appstreamcli is not installed"
fi
