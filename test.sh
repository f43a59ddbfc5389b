#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the main build, then
# the sanitizer build (fuzzer and ASan stress tests, and the application
# itself under a short monkey run). Each test gets a virtual
# X display of its own (tests/support/own_display.sh).
# Extra arguments go to both ctest runs, for example ./test.sh -R link.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh

jobs=$(nproc)
scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPODSCOPE_TESTS=ON
cmake --build build -j "$jobs"

CC=clang CXX=clang++ scripts/configure.sh build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPODSCOPE_FUZZ=ON -DPODSCOPE_APP=ON -DPODSCOPE_SANITIZER_TREE=ON
cmake --build build-san -j "$jobs"

export QT_QPA_PLATFORM=xcb
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
status=0
ctest --test-dir build --output-on-failure -j 4 "$@" || status=1
ctest --test-dir build-san --output-on-failure -j 2 "$@" || status=1
exit $status
