#!/bin/bash
# Instructions per iteration of chosen benchmarks, counted by callgrind, next to their targets.
#
# Wall times on a shared machine vary from run to run; instruction counts do not. Each row of the
# targets table (bench/instr_targets.txt by default) names a benchmark program, one benchmark of it, how
# many items one iteration handles (a number, or the name of a counter the benchmark reports, such as
# its file's bytes), and the target in instructions per item ("-" for none). The benchmark runs under
# callgrind; only its timed work is counted (set-up before the loop and anything between PauseTiming
# and ResumeTiming are left out), over the iterations of its final measured run.
#
# A row whose program is "process" runs a whole program instead (its benchmark column is the program's
# path under the build, its arguments follow the target) and counts every instruction from start to
# exit.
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

# Sums the costs of the dumps of the final run: the dumps after the last-but-one end of a run up to the
# last one. Prints the sum, or nothing when no run ended.
final_run_cost() {
    local dir=$1 file trigger total=0 last_end_total="" n=1
    for ((n = 1; ; ++n)); do
        file="$dir/cg.$n"
        [ -f "$file" ] || break
        trigger=$(sed -n 's/^desc: Trigger: //p' "$file")
        total=$((total + $(sed -n 's/^summary: //p' "$file")))
        if [[ $trigger == *FinishKeepRunning* ]]; then
            last_end_total=$total
            total=0
        fi
    done
    echo "$last_end_total"
}

printf '%-44s %16s %12s  %s\n' "benchmark" "instr/item" "target" ""
status=0
while read -r program name per target rest; do
    [[ -z $program || $program == \#* ]] && continue
    [[ $name =~ $filter ]] || continue
    run="$work/$name"
    mkdir -p "$run"
    if [ "$program" = process ]; then
        user="$run/user"
        mkdir -p "$user"
        # shellcheck disable=SC2086
        valgrind --tool=callgrind --callgrind-out-file="$run/cg" "$build/$name" ${rest//@USER@/$user} \
            >"$run/out" 2>"$run/err"
        cost=$(sed -n 's/^summary: //p' "$run/cg" 2>/dev/null)
        iterations=1
    else
        valgrind --tool=callgrind --callgrind-out-file="$run/cg" \
            --zero-before='benchmark::State::StartKeepRunning*' --zero-before='benchmark::State::ResumeTiming*' \
            --dump-before='benchmark::State::PauseTiming*' --dump-before='benchmark::State::FinishKeepRunning*' \
            "$build/bench/$program" --benchmark_filter="^$name\$" --benchmark_min_time="$min_time" \
            --benchmark_format=json >"$run/out" 2>"$run/err"
        cost=$(final_run_cost "$run")
        iterations=$(sed -n 's/^ *"iterations": \([0-9]*\),.*/\1/p' "$run/out" | tail -1)
        if ! [[ $per =~ ^[0-9]+$ ]]; then
            per=$(sed -n "s/^ *\"$per\": \([0-9.e+]*\).*/\1/p" "$run/out" | tail -1)
        fi
    fi
    if [ -z "$cost" ] || [ -z "$iterations" ] || [ "$iterations" -eq 0 ] || [ -z "$per" ]; then
        printf '%-44s %16s %12s  %s\n' "$name" "failed" "$target" "(see valgrind's output below)"
        tail -5 "$run/err" >&2
        status=1
        continue
    fi
    # Small figures (instructions per byte) keep two decimals.
    per_item=$(awk -v c="$cost" -v i="$iterations" -v p="$per" \
        'BEGIN { v = c / i / p; if (v < 100) printf "%.2f", v; else printf "%.0f", v }')
    verdict=""
    if [ "$target" != "-" ]; then
        verdict=$(awk -v v="$per_item" -v t="$target" 'BEGIN { print (v <= t) ? "ok" : "over" }')
    fi
    printf '%-44s %16s %12s  %s\n' "$name" "$per_item" "$target" "$verdict"
done <"$table"
exit $status
