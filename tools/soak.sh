#!/usr/bin/env bash
# A long headless run of the sample world's story level with scripted input: player 1 walks forward for
# four seconds of game time and back for four, over and over (a pads script that repeats). The program
# writes its resident memory to its log at fixed frame counts (-memory), so the samples fall at the same
# points of the game however fast the frames run. At the end the samples are summed up with the memory
# lines of the engine's log, and the run passes when the program ended cleanly and its resident memory
# stayed flat once the level played.
#
# Then the arena with a level change every minute of game time, to the story level and back: the sample
# world's soak test (tests/sampleworld/soak_test.cpp) played long in process. After every change the pools
# a level leaves behind (debris blocks, events and emitters, PART emitters, parts alive, AI groups, the
# characters' pads, texture entries and pool materials) must be as the same change left them the first
# time, and its resident memory, sampled at fixed frame counts, must stay flat. Last the whole game's loop the
# same way: the titles, the hub, chapter one's story level, its status screen and the hub, over and over
# (the open menus and the HUD's panel slots are compared too).
#
# Where each run's baseline lies. The story run loads its one level before the first sample; its baseline
# is the sample at the SOAK_SETTLE fraction, and in practice every sample reads the same. The arena run's
# resident memory takes one step of about 2 MB at the first story level, once: that level makes its music
# stream's 12-second buffer and the debris glass vertex buffer, and the heap grows to hold them; every later
# load reuses that room. So the arena run's baseline is the first sample from the third level start on
# (each level loaded once), not a fraction of the samples. A step after that is growth, not warm-up.
#
# Usage: tools/soak.sh [OUTDIR]  (default build/soak; the world, the pads script, the samples and the log
# go there)
# Variables:
#   SOAK_BUILD       the build folder of the programs, default build/bench (`make soak` builds it)
#   SOAK_FRAMES      frames to play, default 50000000 (about 230 hours of game time at 60 frames a second)
#   SOAK_SAMPLES     memory samples over each run, default 1000 (one every SOAK_FRAMES / SOAK_SAMPLES frames)
#   SOAK_PROGRAM     the program, default $SOAK_BUILD/tamoquorvex
#   SOAK_WRITER      the sample world writer, default $SOAK_BUILD/tools/sampleworld/sampleworld
#   SOAK_ARENA_PROGRAM  the sample world's test program, default $SOAK_BUILD/tests/sampleworld/test_sample_world
#                    ("none": no arena run)
#   SOAK_ARENA_CHANGES  level changes of the arena run, default 600 (ten hours of game time)
#   SOAK_ARENA_LEVEL_FRAMES  frames each level plays before the change, default 3600 (a minute of game time)
#   SOAK_GAME_CHANGES  level changes of the whole game's loop, default 1000 (200 loops of five levels)
#   SOAK_GAME_LEVEL_FRAMES  frames each level of the loop plays before the change, default 600
#   SOAK_SLACK_KB    how far the resident memory may rise after the baseline, default 1024
#   SOAK_SETTLE      the fraction of the story run's samples before its baseline (the start-up and level
#                    load), default 0.1
set -euo pipefail

out=${1:-build/soak}
frames=${SOAK_FRAMES:-50000000}
samples=${SOAK_SAMPLES:-1000}
build=${SOAK_BUILD:-build/bench}
program=${SOAK_PROGRAM:-$build/tamoquorvex}
writer=${SOAK_WRITER:-$build/tools/sampleworld/sampleworld}
arena=${SOAK_ARENA_PROGRAM:-$build/tests/sampleworld/test_sample_world}
arena_changes=${SOAK_ARENA_CHANGES:-600}
arena_level_frames=${SOAK_ARENA_LEVEL_FRAMES:-3600}
game_changes=${SOAK_GAME_CHANGES:-1000}
game_level_frames=${SOAK_GAME_LEVEL_FRAMES:-600}
slack=${SOAK_SLACK_KB:-1024}
settle=${SOAK_SETTLE:-0.1}
leg=240  # frames of each walk leg

[ "$arena" = none ] && arena_run=0 || arena_run=1
for file in "$program" "$writer" $([ "$arena_run" -eq 1 ] && echo "$arena"); do
    if [ ! -x "$file" ]; then
        echo "soak: $file is not built (make soak builds it)" >&2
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
    'BEGIN { printf "%.0f", (w > 0) ? f / w : 0 }') frames a second)"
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
# The first lines of a listing are taken with sed, which reads to the end: head stops reading, and the
# command before it, killed by the closed pipe, would fail the script (pipefail).
if [ -f "$log" ]; then
    echo "soak: the engine's memory lines in $log:"
    grep -E "store adv|AI buffer bytes|Total allocated memory|Alloc failed|Mem block not released|memlist" "$log" |
        sed -n 's/ - File: .*//; 1,20p' || echo "  (none)"
    echo "soak: the log has $(wc -l <"$log") lines ($(wc -c <"$log") bytes), $(grep -c "ZEERROR" "$log" || true) errors;" \
        "its most repeated lines besides the samples:"
    grep -v "memory at frame" "$log" | sed 's/ - File: .*//' | sort | uniq -c | sort -rn | sed -n '1,3p'
else
    echo "soak: no Log.txt in $out/user"
    verdict=1
fi

# The arena run: its samples fall every (its frames / SOAK_SAMPLES) frames; the test prints its figures.
if [ "$arena_run" -eq 1 ]; then
    arena_frames=$(((arena_changes + 1) * arena_level_frames))
    arena_every=$((arena_frames / samples))
    [ "$arena_every" -ge 1 ] || arena_every=1
    echo "soak: the arena and the story level in turn, $arena_changes level changes, one every" \
        "$arena_level_frames frames; resident memory every $arena_every frames"
    mkdir -p "$out/arena"
    start=$EPOCHREALTIME
    set +e
    ZE_TEST_TMP="$out/arena" ZE_SOAK_CHANGES="$arena_changes" ZE_SOAK_LEVEL_FRAMES="$arena_level_frames" \
        ZE_SOAK_MEMORY_EVERY="$arena_every" ZE_SOAK_SLACK_KB="$slack" ZE_SOAK_MEMORY_FILE="$out/arena/memory.txt" \
        "$arena" --gtest_filter='SampleWorldSoak.EveryLevelChange*' >"$out/arena/stdout.txt" 2>"$out/arena/stderr.txt"
    result=$?
    set -e
    end=$EPOCHREALTIME
    grep -E "^soak:|Failure|^level |^loading " "$out/arena/stdout.txt" | head -n 40 || true
    echo "soak: the arena run ended with status $result after $(awk -v a="$start" -v b="$end" \
        'BEGIN { printf "%.1f", b - a }') s"
    [ "$result" -eq 0 ] || verdict=1
fi

# The whole game's loop: the same test program plays the titles, the hub, chapter one's story level, its status
# screen and the hub again, over and over, the same pools compared after each change.
if [ "$arena_run" -eq 1 ]; then
    game_frames=$(((game_changes + 1) * game_level_frames))
    game_every=$((game_frames / samples))
    [ "$game_every" -ge 1 ] || game_every=1
    echo "soak: the whole game's loop (titles, hub, chapter, status, hub), $game_changes level changes, one every" \
        "$game_level_frames frames; resident memory every $game_every frames"
    mkdir -p "$out/game"
    start=$EPOCHREALTIME
    set +e
    ZE_TEST_TMP="$out/game" ZE_SOAK_CHANGES="$game_changes" ZE_SOAK_LEVEL_FRAMES="$game_level_frames" \
        ZE_SOAK_MEMORY_EVERY="$game_every" ZE_SOAK_SLACK_KB="$slack" ZE_SOAK_MEMORY_FILE="$out/game/memory.txt" \
        "$arena" --gtest_filter='SampleWorldSoak.TheWholeGameLoop*' >"$out/game/stdout.txt" 2>"$out/game/stderr.txt"
    result=$?
    set -e
    end=$EPOCHREALTIME
    grep -E "^soak:|Failure|^level |^loading " "$out/game/stdout.txt" | head -n 40 || true
    echo "soak: the whole game's loop ended with status $result after $(awk -v a="$start" -v b="$end" \
        'BEGIN { printf "%.1f", b - a }') s"
    [ "$result" -eq 0 ] || verdict=1
fi

[ "$verdict" -eq 0 ] && echo "soak: PASS" || echo "soak: FAIL"
exit "$verdict"
