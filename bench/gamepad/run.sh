#!/usr/bin/env bash
# Builds and runs the gamepad benchmark in one step.
#   bench/gamepad/run.sh                 # 200 stick changes idle, 200 while 1080p plays
#   bench/gamepad/run.sh --changes 1000
# BUILD_DIR overrides build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/configure.sh" --if-new "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_gamepad

bin="$build/bench/gamepad/bench_gamepad"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "$@"
fi
exec "$bin" "$@"
