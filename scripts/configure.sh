#!/usr/bin/env bash
# Configures a build directory of this tree:
#   scripts/configure.sh DIR [cmake options...]
# A new directory gets the Ninja generator; one that already has a cache
# keeps the generator it was made with (cmake refuses to switch it).
set -euo pipefail
dir=$1
shift
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
exec cmake -S "$(cd "$(dirname "$0")/.." && pwd)" -B "$dir" "${generator[@]}" "$@"
