#!/bin/bash
# Instructions per iteration of chosen benchmarks, counted by callgrind, next to their targets.
#
# Wall times on a shared machine vary from run to run; instruction counts do not. Each row of the
# targets table (bench/instr_targets.txt by default) names a benchmark program, one benchmark of it, how
# many items one iteration handles (a number, or the name of a counter the benchmark reports, such as
# its file's bytes), and the target in instructions per item ("-" for none). The benchmark runs under
# callgrind; only its timed work is counted (set-up before the loop and anything between PauseTiming
# and ResumeTiming are left out), over the iterations of its final measured run. Every thread's
# instructions count while the timing runs: callgrind's zeroing at a stretch's start clears only the
# thread that starts it, so each untimed stretch ends in a dump of its own (at StartKeepRunning and
# ResumeTiming), which clears them all and is left out. A thread that worked while the timing was
# paused (a search the level's load waited for) does not land in the next timed stretch.
#
# A row whose items are "dearest" takes the dearest of the benchmark's timed stretches instead of their
# sum: a benchmark that times each frame of a long run on its own (ResumeTiming at the frame's start,
# PauseTiming at its end) gets its costliest frame.
#
# A row whose program is "process" runs a whole program instead (its benchmark column is the program's
# path under the build, its arguments follow the target) and counts every instruction from start to
# exit. "@USER@" in its arguments is a new empty folder of its own; its cache folder ($XDG_CACHE_HOME) is
# one of its own that a first run of the same command, not counted, readies the way any earlier start on
# the machine leaves it.
#
# Every row runs with a cache folder of its own, never the user's.
#
# The script fails (exit status 1) when a row does not run, when its benchmark reports an error, or when
# its figure is over its target; every row runs, and the failures are listed again at the end.
#
#   tools/bench_instr.sh [BUILD_DIR [TABLE]]   (BUILD_DIR defaults to build/bench)
#   BENCH_INSTR_FILTER=regex narrows the rows by benchmark name; BENCH_INSTR_MIN_TIME sets the
#   benchmark's --benchmark_min_time under callgrind (seconds of its slowed-down time, default 0.2).
set -u

build=${1:-build/bench}
table=${2:-bench/instr_targets.txt}
filter=${BENCH_INSTR_FILTER:-.}
min_time=${BENCH_INSTR_MIN_TIME:-0.2}

if ! command -v valgrind >/dev/null; then
    echo "bench-instr: valgrind is not installed (apt-get install valgrind)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The costs of the timed stretches of the final run, one a line: the dumps after the last-but-one end of
# a run up to the last one, each PauseTiming closing a stretch (the dumps that close an untimed stretch,
# at StartKeepRunning and ResumeTiming, are left out). Nothing when no run ended.
final_run_stretches() {
    local dir=$1 n
    local files=()
    for ((n = 1; ; ++n)); do
        [ -f "$dir/cg.$n" ] || break
        files+=("$dir/cg.$n")
    done
    [ ${#files[@]} -eq 0 ] && return
    # One pass over the dumps in order: a dump's trigger comes in its header, its summary after it.
    awk '/^desc: Trigger: / { trigger = $0; next }
         /^summary: / {
             if (trigger ~ /StartKeepRunning|ResumeTiming/) next
             stretches = stretches $2 "\n"
             if (trigger ~ /FinishKeepRunning/) { last = stretches; stretches = "" }
         }
         END { printf "%s", last }' "${files[@]}"
}

printf '%-44s %16s %12s  %s\n' "benchmark" "instr/item" "target" ""
status=0
failures=""
fail() {
    status=1
    failures+="  $1"$'\n'
}
while read -r program name per target rest; do
    [[ -z $program || $program == \#* ]] && continue
    [[ $name =~ $filter ]] || continue
    run="$work/$name"
    mkdir -p "$run"
    error=""
    export XDG_CACHE_HOME="$run/cache"
    mkdir -p "$XDG_CACHE_HOME"
    if [ "$program" = process ]; then
        user="$run/user"
        mkdir -p "$user" "$run/first"
        # shellcheck disable=SC2086
        "$build/$name" ${rest//@USER@/$run/first} >/dev/null 2>&1
        # shellcheck disable=SC2086
        valgrind --tool=callgrind --callgrind-out-file="$run/cg" "$build/$name" ${rest//@USER@/$user} \
            >"$run/out" 2>"$run/err"
        cost=$(sed -n 's/^summary: //p' "$run/cg" 2>/dev/null)
        iterations=1
    else
        valgrind --tool=callgrind --callgrind-out-file="$run/cg" \
            --zero-before='benchmark::State::StartKeepRunning*' --zero-before='benchmark::State::ResumeTiming*' \
            --dump-before='benchmark::State::StartKeepRunning*' --dump-before='benchmark::State::ResumeTiming*' \
            --dump-before='benchmark::State::PauseTiming*' --dump-before='benchmark::State::FinishKeepRunning*' \
            "$build/bench/$program" --benchmark_filter="^$name\$" --benchmark_min_time="$min_time" \
            --benchmark_format=json >"$run/out" 2>"$run/err"
        stretches=$(final_run_stretches "$run")
        if [ "$per" = dearest ]; then
            cost=$(printf '%s' "$stretches" | sort -n | tail -1)
            per=1
            iterations=1
        else
            cost=$(printf '%s' "$stretches" | awk '{ total += $1 } END { if (NR) print total }')
            iterations=$(sed -n 's/^ *"iterations": \([0-9]*\),.*/\1/p' "$run/out" | tail -1)
        fi
        error=$(sed -n 's/^ *"error_message": "\(.*\)",*$/\1/p' "$run/out" | tail -1)
        if [ -z "$error" ] && grep -q '"error_occurred": true' "$run/out"; then error="(no message)"; fi
        if ! [[ $per =~ ^[0-9]+$ ]]; then
            per=$(sed -n "s/^ *\"$per\": \([0-9.e+]*\).*/\1/p" "$run/out" | tail -1)
        fi
    fi
    if [ -n "$error" ]; then
        printf '%-44s %16s %12s  %s\n' "$name" "error" "$target" "$error"
        fail "$name: the benchmark reported an error: $error"
        continue
    fi
    if [ -z "$cost" ] || [ -z "$iterations" ] || [ "$iterations" -eq 0 ] || [ -z "$per" ]; then
        printf '%-44s %16s %12s  %s\n' "$name" "failed" "$target" "(see valgrind's output below)"
        tail -5 "$run/err" >&2
        fail "$name: did not run"
        continue
    fi
    # Small figures (instructions per byte) keep two decimals.
    per_item=$(awk -v c="$cost" -v i="$iterations" -v p="$per" \
        'BEGIN { v = c / i / p; if (v < 100) printf "%.2f", v; else printf "%.0f", v }')
    verdict=""
    if [ "$target" != "-" ]; then
        verdict=$(awk -v v="$per_item" -v t="$target" 'BEGIN { print (v <= t) ? "ok" : "over" }')
        [ "$verdict" = over ] && fail "$name: $per_item instructions an item, over its target of $target"
    fi
    printf '%-44s %16s %12s  %s\n' "$name" "$per_item" "$target" "$verdict"
done <"$table"
if [ "$status" -ne 0 ]; then
    printf '\nbench-instr: failed rows:\n%s' "$failures" >&2
fi
exit $status
