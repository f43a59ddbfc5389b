#!/usr/bin/env bash
# Installs what is missing, builds and starts the program. Without a real pod
# it runs against the built-in demo: the pod simulator on 127.0.0.1:2000 and a
# test video sent as UDP MPEG-TS to 127.0.0.1:5600. Pass --no-demo to talk
# to a real pod with the addresses kept in .run/device_config.ini.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD

bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(apppodscope)
[ -d tools/podsim ] && targets+=(podsim)
cmake --build build -j "$(nproc)" --target "${targets[@]}"

mkdir -p .run
cd .run
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ "${1:-}" != "--no-demo" ]; then
    if [ ! -f device_config.ini ]; then
        cat > device_config.ini <<'INI'
[RTSP]
rtspIp=udp://127.0.0.1:5600

[TCP]
deviceIp=127.0.0.1
devicePort=2000
INI
    fi
    if [ -x "$top/build/tools/podsim/podsim" ]; then
        "$top/build/tools/podsim/podsim" --tcp 2000 >podsim.log 2>&1 &
        pids+=($!)
    fi
    ffmpeg -hide_banner -loglevel error -re -f lavfi -i testsrc2=size=1280x720:rate=30 \
        -c:v libx264 -preset ultrafast -tune zerolatency -g 30 -pix_fmt yuv420p \
        -f mpegts "udp://127.0.0.1:5600?pkt_size=1316" >ffmpeg.log 2>&1 &
    pids+=($!)
fi

"$top/build/src/app/apppodscope"
