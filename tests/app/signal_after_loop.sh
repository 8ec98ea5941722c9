#!/bin/sh
# signal_after_loop.sh SIGNAL LOG PROGRAM [ARGS...]
# Runs the program, waits until its log shows the frame loop running ("NewMode"; at most 60 s), sends it
# SIGNAL and exits with the program's own exit status: the signal arrives once the loop runs, without a
# fixed wait that is too short on a loaded machine and too long on a quiet one. The program replaces this
# shell (exec) rather than running in the background, where a shell would start it with SIGINT ignored.
signal=$1
log=$2
shift 2
program=$$
(
    tries=0
    until grep -q NewMode "$log" 2>/dev/null; do
        kill -0 $program 2>/dev/null || exit 0
        if [ $tries -ge 600 ]; then
            echo "signal_after_loop: the frame loop never started" >&2
            kill -KILL $program
            exit 0
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -$signal $program
) &
exec "$@"
