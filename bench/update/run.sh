#!/usr/bin/env bash
# Builds and runs the serial firmware update benchmark in one step.
#   bench/update/run.sh                 # 1 MiB image, 3 runs per mode
#   bench/update/run.sh --size 4096 --runs 1
# Options are passed to bench_serialupdate (see --help). BUILD_DIR overrides build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/configure.sh" --if-new "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_serialupdate
exec "$build/bench/update/bench_serialupdate" "$@"
