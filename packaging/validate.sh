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
    # The program's licence, as the package and the About box give it.
    license="$(/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as xml
print(xml.parse(sys.argv[1]).getroot().findtext("project_license"))' \
        packaging/org.example.trekvoz.metainfo.xml)"
    if [ "$license" != "GPL-3.0-or-later" ]; then
        echo "validate: the metainfo's licence is '$license', not GPL-3.0-or-later" >&2
        exit 1
    fi
    echo "validate: metainfo licence: $license"
    if grep -E 'example\.(org|com|net)' packaging/org.example.trekvoz.metainfo.xml \
        packaging/org.example.trekvoz.desktop; then
        echo "validate: an address that isn't real" >&2
        exit 1
    fi
else
    echo "validate: SKIPPED: appstreamcli is not installed"
fi
