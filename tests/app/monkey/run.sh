#!/usr/bin/env bash
# A longer monkey run of the program built with AddressSanitizer:
#   tests/app/monkey/run.sh                 # 15 minutes
#   tests/app/monkey/run.sh 120 12345       # seconds, seed
# BUILD_DIR overrides build-san/ (the sanitizer tree, configured as test.sh does).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${BUILD_DIR:-$root/build-san}"
cmake --build "$build" --target tst_monkey
export PODSCOPE_MONKEY_SECONDS="${1:-900}"
[ -n "${2:-}" ] && export PODSCOPE_MONKEY_SEED="$2"
export QT_QPA_PLATFORM=xcb QT_FORCE_STDERR_LOGGING=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
exec "$root/tests/support/own_display.sh" "$build/tests/app/monkey/tst_monkey"
