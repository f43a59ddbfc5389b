#!/usr/bin/env bash
# Runs one test under an X server of its own, so that the windows, focus and
# synthetic input of tests running side by side never meet. Xvfb chooses a
# free display itself (-displayfd), so parallel starts cannot collide.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
if ! read -r -t 20 number <"$dir/display" || [ -z "$number" ]; then
    echo "own_display.sh: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null
    exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
