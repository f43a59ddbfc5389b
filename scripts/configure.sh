#!/usr/bin/env bash
# Configures a build directory of this tree:
#   scripts/configure.sh [--if-new] DIR [cmake options...]
# A new directory gets the Ninja generator; one that already has a cache
# keeps the generator it was made with (cmake refuses to switch it).
# --if-new leaves a directory that already has build files as it is: a build
# there re-runs cmake by itself whenever a CMakeLists.txt changes.
set -euo pipefail
if_new=0
if [ "${1:-}" = "--if-new" ]; then
    if_new=1
    shift
fi
dir=$1
shift
if [ $if_new -eq 1 ] && { [ -f "$dir/build.ninja" ] || [ -f "$dir/Makefile" ]; }; then
    exit 0
fi
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
exec cmake -S "$(cd "$(dirname "$0")/.." && pwd)" -B "$dir" "${generator[@]}" "$@"
