#!/usr/bin/env bash
# Installs what is missing, builds and starts the program; see usage below.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

usage() {
    cat <<'EOF'
Usage: ./run.sh [--no-demo] [--help]

Installs the missing Debian packages, builds the program in build/ and
starts it.

Without options it runs the demo in .run/demo/: the pod simulator on
127.0.0.1:2000 and a test video sent as UDP MPEG-TS to 127.0.0.1:5600 (free
ports instead when those are taken). The demo's device_config.ini is
rewritten to the demo peers' addresses on every demo start.

  --no-demo   talk to a real pod: no peers are started, and the program
              keeps its own device_config.ini in .run/live/
  -h, --help  print this text and exit

Ctrl+C, kill -TERM or closing the window ends the program and its peers.
Log categories are chosen with QT_LOGGING_RULES (see README.md).
EOF
}

demo=1
for arg in "$@"; do
    case "$arg" in
    --no-demo) demo=0 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run.sh: unknown option: $arg (./run.sh --help lists the options)" >&2; exit 2 ;;
    esac
done

pids=() # the demo's peers
app=""
cleanup() {
    trap - EXIT INT TERM HUP
    if [ -n "$app" ]; then kill -TERM "$app" 2>/dev/null || true; fi
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

bash scripts/deps.sh
scripts/configure.sh --if-new build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(apppodscope)
[ $demo -eq 1 ] && targets+=(podsim)
cmake --build build -j "$(nproc)" --target "${targets[@]}"

# The demo's settings: its peers' addresses, always; the other groups the
# program wrote (language, serial port) are kept.
write_demo_config() {
    local file=$1 tcp=$2 udp=$3 kept=""
    if [ -f "$file" ]; then
        kept=$(awk '/^\[/ { keep = ($0 != "[RTSP]" && $0 != "[TCP]") } keep' "$file")
    fi
    {
        printf '[RTSP]\nrtspIp=udp://127.0.0.1:%s\n\n' "$udp"
        printf '[TCP]\ndeviceIp=127.0.0.1\ndevicePort=%s\n' "$tcp"
        if [ -n "$kept" ]; then printf '\n%s\n' "$kept"; fi
    } >"$file.new"
    mv "$file.new" "$file"
}

pick_port() { # kind wanted what
    local port
    port=$(python3 "$top/scripts/free_port.py" "$1" "$2")
    if [ "$port" != "$2" ]; then
        echo "run.sh: ${1^^} port $2 is taken; $3 uses port $port instead" >&2
    fi
    echo "$port"
}

fail_peer() { # what log
    echo "run.sh: $1; its output ($PWD/$2):" >&2
    cat "$2" >&2
    exit 1
}

# Starts the pod simulator and the video sender and returns once both run
# and the simulator listens (it prints its ready line only then).
start_demo_peers() {
    local tcp=$1 udp=$2 deadline=$((SECONDS + 10))
    "$top/build/tools/podsim/podsim" --tcp "$tcp" >podsim.log 2>&1 &
    pids+=($!)
    ffmpeg -nostdin -hide_banner -loglevel error -re -f lavfi -i testsrc2=size=1280x720:rate=30 \
        -c:v libx264 -preset ultrafast -tune zerolatency -g 30 -pix_fmt yuv420p \
        -f mpegts "udp://127.0.0.1:$udp?pkt_size=1316" >ffmpeg.log 2>&1 &
    pids+=($!)
    until grep -q "podsim listening on" podsim.log; do
        kill -0 "${pids[0]}" 2>/dev/null || fail_peer "the pod simulator stopped" podsim.log
        [ $SECONDS -lt $deadline ] || fail_peer "the pod simulator does not answer on 127.0.0.1:$tcp" podsim.log
        sleep 0.1
    done
    sleep 0.3 # an ffmpeg that cannot send ends at once
    kill -0 "${pids[1]}" 2>/dev/null || fail_peer "the test video sender stopped" ffmpeg.log
}

if [ $demo -eq 1 ]; then
    mkdir -p .run/demo
    cd .run/demo
    tcp=$(pick_port tcp 2000 "the demo pod")
    udp=$(pick_port udp 5600 "the demo video")
    write_demo_config device_config.ini "$tcp" "$udp"
    start_demo_peers "$tcp" "$udp"
    echo "run.sh: demo pod on 127.0.0.1:$tcp (TCP), video at udp://127.0.0.1:$udp; logs in $PWD"
else
    mkdir -p .run/live
    cd .run/live
fi

# The file here, even before it exists: without one in the working directory
# the program would take the user's own.
"$top/build/src/app/apppodscope" --config "$PWD/device_config.ini" &
app=$!
status=0
wait "$app" || status=$?
app=""
exit $status
