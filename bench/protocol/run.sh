#!/usr/bin/env bash
# Builds and runs the reply cutter benchmark in one step.
#   bench/protocol/run.sh            # 16 MiB per stream
#   bench/protocol/run.sh --mb 64
# BUILD_DIR overrides build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"

"$root/scripts/configure.sh" --if-new "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_replyassembler
exec "$build/bench/protocol/bench_replyassembler" "$@"
