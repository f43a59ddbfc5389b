#!/usr/bin/env bash
# Builds and runs the video benchmark in one step.
#   bench/video/run.sh                      # 30 s rows: H.264 1080p (busy and mostly flat), H.265 720p
#   bench/video/run.sh --rows maximised     # the 1080x720 window against one maximised to 1920x1080
#   bench/video/run.sh --seconds 600 --rows h264-1080p   # the RSS-flatness run
#   bench/video/run.sh --rows h264-720p25,h264-720p30,h264-720p60   # shown = decoded rates
#   bench/video/run.sh --rows glass         # glass to glass against the bare libav floor
#   bench/video/run.sh --rows record        # 1080p with local recording off, then on
#   bench/video/run.sh --backend software   # auto (default, as the program chooses), gl, software
# Options are passed to bench_video (see --help). BUILD_DIR overrides build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench_video

bin="$build/bench/video/bench_video"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "$@"
fi
exec "$bin" "$@"
