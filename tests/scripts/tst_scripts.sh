#!/usr/bin/env bash
# The start script's options, the port picker and the configure script's
# --if-new, without building or starting anything: ./tst_scripts.sh SOURCE_DIR
set -uo pipefail
top=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$top/run.sh" --help 2>&1); rc=$?
[ $rc -eq 0 ] || fail "--help exits with $rc"
grep -q '^Usage: ./run.sh' <<<"$out" || fail "--help prints no usage: $out"

out=$("$top/run.sh" --no-demo --bogus 2>&1); rc=$?
[ $rc -eq 2 ] || fail "an unknown option exits with $rc"
grep -q 'unknown option: --bogus' <<<"$out" || fail "an unknown option is not named: $out"

# A port held by a listener is not offered; a free one is offered as asked.
held=$(python3 "$top/scripts/free_port.py" tcp 0)
ready=$(mktemp)
python3 -c "
import socket, time
s = socket.socket(); s.bind(('127.0.0.1', $held)); s.listen()
open('$ready', 'w').write('ready'); time.sleep(30)" &
holder=$!
for _ in $(seq 100); do [ -s "$ready" ] && break; sleep 0.05; done
got=$(python3 "$top/scripts/free_port.py" tcp "$held")
kill "$holder" 2>/dev/null
rm -f "$ready"
[ "$got" != "$held" ] || fail "a taken TCP port $held was offered"
udp=$(python3 "$top/scripts/free_port.py" udp 0)
[ "$(python3 "$top/scripts/free_port.py" udp "$udp")" = "$udp" ] || fail "a free UDP port $udp was not offered"

# A directory that has build files is not configured again.
kept=$(mktemp -d)
touch "$kept/build.ninja"
"$top/scripts/configure.sh" --if-new "$kept" >/dev/null 2>&1 || fail "--if-new on a built directory failed"
[ ! -e "$kept/CMakeCache.txt" ] || fail "--if-new configured a directory that has build files"
rm -rf "$kept"

[ $failures -eq 0 ] && echo "PASS: scripts" || echo "$failures failure(s)"
exit $((failures > 0))
