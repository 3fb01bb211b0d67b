#!/usr/bin/env bash
# Lists the tests that the last CTest run in a build folder skipped, each with the reason
# its output gave (the text GoogleTest prints after "Skipped"); says so when none was.
# Usage: scripts/skipped-tests.sh BUILD_FOLDER
set -euo pipefail

log="${1:?usage: $0 BUILD_FOLDER}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "skipped: no CTest log in $log" >&2; exit 1; }
awk '
/^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
/: Skipped$/ { reading = 1; reason = ""; next }
reading && /^\[  SKIPPED \]/ { lines[count++] = "  " name ": " reason; reading = 0; next }
reading { reason = reason (reason == "" ? "" : " ") $0; next }
END {
    if (count == 0) { print "skipped: none"; exit }
    print "skipped: " count " tests:"
    for (i = 0; i < count; i++) print lines[i]
}
' "$log"
