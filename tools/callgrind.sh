#!/usr/bin/env bash
# Runs a program under callgrind. Valgrind stops at start-up on an instruction it cannot decode in the
# timer probe of libhwy (pulled in by the video code through FFmpeg); a one-function library preloaded
# ahead of it stands in for that probe (it reports a timer resolution of one tick), so that the run gets
# past it. For measurements only: nothing of the program is changed but libhwy's own timer probe.
#
# Usage: tools/callgrind.sh [valgrind options] -- PROGRAM [ARGS...]
#   tools/callgrind.sh --callgrind-out-file=cg.out --toggle-collect='GameRender()' -- \
#       build/bench/tamoquorvex -headless -data build/sampleworld -level c01_a -step 0.0166667 -frames 600
# The stand-in is built once into build/callgrind/ (CALLGRIND_SHIM_DIR to put it elsewhere).
set -euo pipefail

dir=${CALLGRIND_SHIM_DIR:-build/callgrind}
shim="$dir/libhwytimer.so"
if [ ! -f "$shim" ]; then
    mkdir -p "$dir"
    printf '%s\n' '#include <cstdint>' \
        'namespace hwy { namespace platform { uint64_t TimerResolution() { return 1; } } }' >"$dir/hwytimer.cpp"
    c++ -O2 -shared -fPIC "$dir/hwytimer.cpp" -o "$shim"
fi

options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    options+=("$1")
    shift
done
if [ $# -eq 0 ]; then
    echo "usage: $0 [valgrind options] -- PROGRAM [ARGS...]" >&2
    exit 2
fi
shift
LD_PRELOAD="$(cd "$dir" && pwd)/libhwytimer.so${LD_PRELOAD:+:$LD_PRELOAD}" \
    exec valgrind --tool=callgrind "${options[@]}" "$@"
