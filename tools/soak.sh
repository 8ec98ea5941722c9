#!/usr/bin/env bash
# A long headless run of the sample world's story level with scripted input: player 1 walks forward for
# four seconds and back for four, over and over. While it runs, the program's resident memory is sampled
# from /proc; at the end the samples are summed up and the memory lines of the engine's log (Log.txt in the
# user folder) are shown, and the run passes when the program ended cleanly and its resident memory stayed
# flat once the level played.
#
# Usage: tools/soak.sh [OUTDIR]  (default build/soak; the world, the pads script, the samples and the log
# go there)
# Variables:
#   SOAK_SECONDS     seconds of game time (60 frames a second), default 3600
#   SOAK_PROGRAM     the program, default build/release/tamoquorvex
#   SOAK_WRITER      the sample world writer, default build/release/tools/sampleworld/sampleworld
#   SOAK_SAMPLE      seconds of wall time between memory samples, default 1
#   SOAK_SLACK_KB    how far the resident memory may rise after the settling period, default 1024
#   SOAK_SETTLE      the fraction of the samples before the baseline (the start-up and level load), default 0.2
set -euo pipefail

out=${1:-build/soak}
seconds=${SOAK_SECONDS:-3600}
program=${SOAK_PROGRAM:-build/release/tamoquorvex}
writer=${SOAK_WRITER:-build/release/tools/sampleworld/sampleworld}
sample=${SOAK_SAMPLE:-1}
slack=${SOAK_SLACK_KB:-1024}
settle=${SOAK_SETTLE:-0.2}
frames=$((seconds * 60))
leg=240  # frames of each walk leg

for file in "$program" "$writer"; do
    if [ ! -x "$file" ]; then
        echo "soak: $file is not built (make build)" >&2
        exit 2
    fi
done

rm -rf "$out"
mkdir -p "$out/user"
out=$(cd "$out" && pwd)
"$writer" "$out/data" >/dev/null

# W (0x11) is player 1's forward, S (0x1f) the back of the same stick.
awk -v frames="$frames" -v leg="$leg" 'BEGIN {
    for (f = 30; f < frames; f += 2 * leg) {
        printf "%d key 0x11 down\n%d key 0x11 up\n", f, f + leg
        printf "%d key 0x1f down\n%d key 0x1f up\n", f + leg, f + 2 * leg
    }
}' >"$out/pads.txt"

echo "soak: $seconds s of game time ($frames frames) of c01_a, walking back and forth; samples every ${sample} s"
"$program" -headless -data "$out/data" -user "$out/user" -level c01_a -step 0.0166667 -pads "$out/pads.txt" \
    -frames "$frames" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!

# Samples: wall seconds since the start, resident and peak resident kB, CPU seconds (user + system). Read
# with the shell's builtins only, so that sampling stays cheap beside the program.
ticks=$(getconf CLK_TCK)
echo "wall_s rss_kb hwm_kb cpu_s" >"$out/memory.txt"
start=$EPOCHREALTIME
while kill -0 "$pid" 2>/dev/null; do
    rss='' hwm=''
    while read -r key value _; do
        case $key in
            VmRSS:) rss=$value ;;
            VmHWM:) hwm=$value ;;
        esac
    done <"/proc/$pid/status" 2>/dev/null || break
    # utime and stime: fields 14 and 15 of stat, the 12th and 13th after the command name's ")".
    read -r stat <"/proc/$pid/stat" 2>/dev/null || break
    read -r -a fields <<<"${stat##*) }"
    now=$EPOCHREALTIME
    [ -n "$rss" ] && echo "${now} ${start} $rss $hwm $((fields[11] + fields[12]))" >>"$out/memory.raw"
    sleep "$sample"
done
awk -v t="$ticks" '{ printf "%.2f %d %d %.2f\n", $1 - $2, $3, $4, $5 / t }' "$out/memory.raw" >>"$out/memory.txt"
rm -f "$out/memory.raw"
set +e
wait "$pid"
result=$?
set -e
end=$EPOCHREALTIME

echo "soak: the program ended with status $result after $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s"
verdict=0
[ "$result" -eq 0 ] || verdict=1

# The resident memory: the baseline is the highest sample of the settling period's end, the rise what
# the later samples reach above it.
if ! awk -v slack="$slack" -v settle="$settle" '
    NR > 1 { n++; wall[n] = $1; rss[n] = $2; cpu = $4 }
    END {
        if (n < 3) { print "soak: too few memory samples (" n ") to judge"; exit 1 }
        first = int(n * settle) + 1; if (first > n) first = n
        base = rss[first]
        top = base; low = base
        for (i = first; i <= n; i++) { if (rss[i] > top) top = rss[i]; if (rss[i] < low) low = rss[i] }
        printf "soak: resident memory (kB): first sample %d, baseline at %.1f s %d, lowest %d, highest %d, last %d\n",
            rss[1], wall[first], base, low, top, rss[n]
        printf "soak: rise after the baseline %d kB (slack %d kB), %d samples, %.1f s of CPU\n", top - base, slack, n, cpu
        if (top - base > slack) { print "soak: the resident memory did NOT stay flat"; exit 1 }
        print "soak: the resident memory stayed flat"
    }' "$out/memory.txt"; then
    verdict=1
fi

# What the engine logged about its memory: it reports its buffers as a level loads (the level memory's
# store, the AI buffer), and the allocator reports failures and blocks left at the end. The log's size
# and its most repeated lines show a report that keeps coming as the run goes on.
log="$out/user/Log.txt"
if [ -f "$log" ]; then
    echo "soak: the engine's memory lines in $log:"
    grep -E "store adv|AI buffer bytes|Total allocated memory|Alloc failed|Mem block not released|memlist" "$log" |
        sed 's/ - File: .*//' | head -n 20 || echo "  (none)"
    echo "soak: the log has $(wc -l <"$log") lines ($(wc -c <"$log") bytes), $(grep -c "ZEERROR" "$log" || true) errors;" \
        "its most repeated lines:"
    sed 's/ - File: .*//' "$log" | sort | uniq -c | sort -rn | head -n 3
else
    echo "soak: no Log.txt in $out/user"
fi

[ "$verdict" -eq 0 ] && echo "soak: PASS" || echo "soak: FAIL"
exit "$verdict"
