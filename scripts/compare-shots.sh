#!/usr/bin/env bash
# Compares two folders of window pictures (tests/app/tst_windowshots makes
# them): for each picture in BEFORE, the number of pixels that differ in
# AFTER beyond a small colour tolerance. Exits 1 when a picture is missing
# or differs in more than LIMIT pixels (default 0).
#   scripts/compare-shots.sh BEFORE AFTER [LIMIT]
set -euo pipefail
before=$1
after=$2
limit=${3:-0}
status=0
for old in "$before"/*.png; do
    name=$(basename "$old")
    new="$after/$name"
    if [ ! -f "$new" ]; then
        echo "$name: missing"
        status=1
        continue
    fi
    # compare prints the count on stderr and exits 1 when pictures differ.
    count=$(compare -metric AE -fuzz 2% "$old" "$new" null: 2>&1 || true)
    echo "$name: $count"
    case $count in
        ''|*[!0-9.e+]*) status=1 ;;
        *) if [ "${count%.*}" -gt "$limit" ]; then status=1; fi ;;
    esac
done
exit $status
