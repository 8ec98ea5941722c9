#!/usr/bin/env bash
# A long headless run of the sample world's story level with scripted input: player 1 walks forward for
# four seconds of game time and back for four, over and over (a pads script that repeats). The program
# writes its resident memory to its log at fixed frame counts (-memory), so the samples fall at the same
# points of the game however fast the frames run. At the end the samples are summed up with the memory
# lines of the engine's log, and the run passes when the program ended cleanly and its resident memory
# stayed flat once the level played.
#
# Usage: tools/soak.sh [OUTDIR]  (default build/soak; the world, the pads script, the samples and the log
# go there)
# Variables:
#   SOAK_FRAMES      frames to play, default 50000000 (about 230 hours of game time at 60 frames a second)
#   SOAK_SAMPLES     memory samples over the run, default 1000 (one every SOAK_FRAMES / SOAK_SAMPLES frames)
#   SOAK_PROGRAM     the program, default build/release/tamoquorvex
#   SOAK_WRITER      the sample world writer, default build/release/tools/sampleworld/sampleworld
#   SOAK_SLACK_KB    how far the resident memory may rise after the settling part, default 1024
#   SOAK_SETTLE      the fraction of the samples before the baseline (the start-up and level load), default 0.1
set -euo pipefail

out=${1:-build/soak}
frames=${SOAK_FRAMES:-50000000}
samples=${SOAK_SAMPLES:-1000}
program=${SOAK_PROGRAM:-build/release/tamoquorvex}
writer=${SOAK_WRITER:-build/release/tools/sampleworld/sampleworld}
slack=${SOAK_SLACK_KB:-1024}
settle=${SOAK_SETTLE:-0.1}
leg=240  # frames of each walk leg

for file in "$program" "$writer"; do
    if [ ! -x "$file" ]; then
        echo "soak: $file is not built (make build)" >&2
        exit 2
    fi
done
if [ "$samples" -lt 10 ] || [ "$frames" -lt "$samples" ]; then
    echo "soak: SOAK_SAMPLES must be at least 10 and at most SOAK_FRAMES" >&2
    exit 2
fi
every=$((frames / samples))

rm -rf "$out"
mkdir -p "$out/user"
out=$(cd "$out" && pwd)
"$writer" "$out/data" >/dev/null

# W (0x11) is player 1's forward, S (0x1f) the back of the same stick.
cat >"$out/pads.txt" <<EOF
0 key 0x11 down
$leg key 0x11 up
$leg key 0x1f down
$((2 * leg)) key 0x1f up
$((2 * leg)) repeat
EOF

echo "soak: $frames frames of c01_a, walking back and forth; resident memory every $every frames"
start=$EPOCHREALTIME
set +e
"$program" -headless -data "$out/data" -user "$out/user" -level c01_a -step 0.0166667 -pads "$out/pads.txt" \
    -frames "$frames" -memory "$every" >"$out/stdout.txt" 2>"$out/stderr.txt"
result=$?
set -e
end=$EPOCHREALTIME
wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
echo "soak: the program ended with status $result after $wall s ($(awk -v f="$frames" -v w="$wall" \
    'BEGIN { printf "%.0f", w > 0 ? f / w : 0 }') frames a second)"
verdict=0
[ "$result" -eq 0 ] || verdict=1

# The samples: frame and resident kB, from the log's "memory at frame F: K kB resident" lines.
log="$out/user/Log.txt"
echo "frame rss_kb" >"$out/memory.txt"
if [ -f "$log" ]; then
    sed -n 's/.*memory at frame \([0-9]*\): \(-\?[0-9]*\) kB resident.*/\1 \2/p' "$log" >>"$out/memory.txt"
fi

# The baseline is the sample at the end of the settling part; the rise is what the later samples reach
# above it.
if ! awk -v slack="$slack" -v settle="$settle" -v wanted="$samples" '
    NR > 1 { n++; frame[n] = $1; rss[n] = $2; if ($2 < 0) unread++ }
    END {
        if (unread) { print "soak: " unread " samples could not read the resident memory"; exit 1 }
        if (n < wanted) { print "soak: " n " memory samples of the " wanted " asked for"; exit 1 }
        first = int(n * settle) + 1; if (first > n) first = n
        base = rss[first]
        top = base; low = base
        for (i = first; i <= n; i++) { if (rss[i] > top) top = rss[i]; if (rss[i] < low) low = rss[i] }
        printf "soak: resident memory (kB): first sample %d, baseline at frame %d %d, lowest %d, highest %d, last %d\n",
            rss[1], frame[first], base, low, top, rss[n]
        printf "soak: rise after the baseline %d kB (slack %d kB) over %d samples\n", top - base, slack, n
        if (top - base > slack) { print "soak: the resident memory did NOT stay flat"; exit 1 }
        print "soak: the resident memory stayed flat"
    }' "$out/memory.txt"; then
    verdict=1
fi

# What the engine logged about its memory: it reports its buffers as a level loads (the level memory's
# store, the AI buffer), and the allocator reports failures and blocks left at the end. The log's size
# and its most repeated lines (the samples aside) show a report that keeps coming as the run goes on.
if [ -f "$log" ]; then
    echo "soak: the engine's memory lines in $log:"
    grep -E "store adv|AI buffer bytes|Total allocated memory|Alloc failed|Mem block not released|memlist" "$log" |
        sed 's/ - File: .*//' | head -n 20 || echo "  (none)"
    echo "soak: the log has $(wc -l <"$log") lines ($(wc -c <"$log") bytes), $(grep -c "ZEERROR" "$log" || true) errors;" \
        "its most repeated lines besides the samples:"
    grep -v "memory at frame" "$log" | sed 's/ - File: .*//' | sort | uniq -c | sort -rn | head -n 3
else
    echo "soak: no Log.txt in $out/user"
    verdict=1
fi

[ "$verdict" -eq 0 ] && echo "soak: PASS" || echo "soak: FAIL"
exit "$verdict"
