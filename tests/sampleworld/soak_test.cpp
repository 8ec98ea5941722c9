// The arena played with a level change every so many frames, to the story level and back, over and over (and
// the whole game's loop the same way: the titles, the hub, chapter one's story level, its status screen, the hub):
// at the first frame of every level the debris blocks, events and emitters in use, the PART emitters in
// use, the parts alive, the AI groups and the characters' pads in use are what they were the first time the same change
// was made in the same progress of the game, so a level end that leaves anything behind shows at the next change; and when the next level's load begins,
// the render planes' material lists hold no link into the level memory the change cleared. (The same change, not the
// same level: the blocks the last level's emitters let go return to their pool as their pending events fire, during the
// first seconds of the next level.) The run's length comes from the environment: ctest plays a few short levels, `make
// soak` (tools/soak.sh) a long run with a change every minute of game time, its resident memory sampled at fixed frame
// counts and judged flat. The memory baseline is the first sample from the third level start on, when the arena comes
// back: by then each level has been loaded once, and what a level makes at its first load and reuses after (the
// music stream's 12-second buffer and the debris glass vertex buffer of the story level, some 3 MB) sits in a heap
// grown to hold it. From there on the resident memory must not rise by more than the slack.
//   ZE_SOAK_CHANGES       level changes (default the least that makes each change twice in the progress the
//                         route keeps: 4 for the arena and the story level, two laps; 15 for the whole game's
//                         loop, three laps, since its first completes chapter one)
//   ZE_SOAK_LEVEL_FRAMES  frames each level plays before the change is asked for (default 240)
//   ZE_SOAK_MEMORY_EVERY  frames between resident memory samples (default 0: no samples, no judgement)
//   ZE_SOAK_SLACK_KB      how far the resident memory may rise after the baseline
//   ZE_SOAK_MEMORY_FILE   where to write the samples, one "frame kB" line each (default: not written)
// The run keeps its log as the program does, with a small bound; its size is printed at the end and must
// stay within that bound however many levels load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "actors/ai/aigroup.h"
#include "actors/ai/aisys.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/debris/debrisrec.h"
#include "actors/parts/parts.h"
#include "actors/parts/parttypes.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeflow.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/apimenu.h"
#include "game/world/levelinfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/worldinfo.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "sample_run.h"

namespace {

constexpr int LEVEL_ARENA = 73;  // "c09_arena"
constexpr int LEVEL_STORY = SampleWorldGame::kStoryLevel;
constexpr int LEVEL_C01_STATUS = 6;

int EnvironmentNumber(const char* name, int fallback) {
    const char* text = getenv(name);
    return text && text[0] ? atoi(text) : fallback;
}

// What a level holds of the pools that outlive it.
struct PoolUse {
    int debrisBlocks = 0;
    int debrisEvents = 0;
    int debrisEmitters = 0;
    int partEmitters = 0;
    int parts = 0;
    int aiGroups = 0;
    int pads = 0;       // the characters' pads taken
    int textures = 0;   // texture table entries
    int materials = 0;  // pool materials taken
    int menus = 0;      // menu levels open
    int hudSlots = 0;   // HUD panel slots active
    bool operator==(const PoolUse& o) const {
        return debrisBlocks == o.debrisBlocks && debrisEvents == o.debrisEvents && debrisEmitters == o.debrisEmitters &&
               partEmitters == o.partEmitters && parts == o.parts && aiGroups == o.aiGroups && pads == o.pads &&
               textures == o.textures && materials == o.materials && menus == o.menus && hudSlots == o.hudSlots;
    }
};

std::string Describe(const PoolUse& u) {
    char text[280];
    snprintf(text, sizeof text,
             "debris blocks %d, debris events %d, debris emitters %d, PART emitters %d, parts alive %d, AI groups %d, "
             "pads %d, textures %d, materials %d, menus %d, HUD slots %d",
             u.debrisBlocks, u.debrisEvents, u.debrisEmitters, u.partEmitters, u.parts, u.aiGroups, u.pads, u.textures,
             u.materials, u.menus, u.hudSlots);
    return text;
}

PoolUse PoolsInUse() {
    PoolUse u;
    {
        DebrisLockGuard guard;
        u.debrisBlocks = DebrisSys.blocksLaidOut - DebrisSys.freeBlockCount + DebrisSys.glassBlocksLaidOut -
                         DebrisSys.freeGlassBlockCount;
        u.debrisEvents = DebrisSys.eventsInUse;
        u.debrisEmitters = DebrisSys.emittersInUse;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(PartTablesLock());
        u.partEmitters = PartTablesGet()->emittersInUse;
    }
    for (int i = 0; i < PART_POOL_SIZE; ++i) u.parts += (PartPool()[i].state & PARTS_ALIVE) ? 1 : 0;
    if (WorldInfo && WorldInfo->ai)
        for (const AIGroup& group : WorldInfo->ai->groups) u.aiGroups += group.subGroupSize != 0 ? 1 : 0;
    for (int i = 0; i < CHARACTER_PAD_COUNT; ++i) u.pads += (CharacterPadPool()[i].padFlags & PADF_TAKEN) ? 1 : 0;
    u.textures = ZeTexLiveCount();
    u.materials = ZeMtlGetLiveCount();
    u.menus = GameMenuIndex + 1;
    for (int i = 0; i < HUD_PANEL_SLOTS; ++i) u.hudSlots += HudPanelSlots()[i].active ? 1 : 0;
    return u;
}

// A level change and the game's progress when it was made. The same change must find the same pools only
// in the same progress: the hub entered from the titles starts with the party of the last chapter completed
// among the characters the player has, so once the status screen has completed chapter one and given its
// characters, the titles' change to the hub brings two characters in where it brought one before.
struct Change {
    int from = -1, to = -1;
    int chaptersCompleted = 0;
    int charactersUnlocked = 0;
    auto operator<=>(const Change&) const = default;
};

Change ChangeMade() {
    Change change{PreviousLevel, CurrentLevel, 0, UnlockedCharacterCount};
    for (const AreaProgress& area : GameState.areas) change.chaptersCompleted += area.completed ? 1 : 0;
    return change;
}

std::string Describe(const Change& c) {
    return "level " + std::to_string(c.from) + " to " + std::to_string(c.to) + " (chapters completed " +
           std::to_string(c.chaptersCompleted) + ", characters " + std::to_string(c.charactersUnlocked) + ")";
}

// After a change of area the level memory is all zero when the next level's load begins: a material of
// it still linked into a render plane is a link into memory the new level is about to reuse (the plane
// walk then ends at it, its links being zero). -> the first plane that holds one, -1 when none.
int PlaneLinkedIntoLevelMemory() {
    if (!LevelMemory) return -1;
    for (int plane = 0; plane < ZE_MTL_PLANES; ++plane) {
        const uint8_t* last = reinterpret_cast<const uint8_t*>(ZeMtlGetLastInPlane(plane));
        if (last >= LevelMemory && last < LevelMemory + LEVEL_MEMORY_SIZE) return plane;
    }
    return -1;
}

// The run's state, reached from the flow hook and the console listener. Nothing in it grows with the
// frames: the samples are reserved up front.
struct Soak {
    std::vector<int> route;  // the levels played in turn, over and over
    int routeAt = 0;         // the place in the route of the level playing
    int changes = 0;
    int levelFrames = 0;
    int memoryEvery = 0;

    int frames = 0;          // frames of the whole run
    int framesInLevel = -1;  // of the current level; -1 until its first frame
    int levelsStarted = 0;
    int settledFrame = -1;  // the frame of the third level start: each level has been loaded once
    std::map<Change, PoolUse> baselines;  // by change and progress, at the change's first frame
    int compared = 0;                     // starts compared with their change's baseline
    std::vector<std::string> mismatches;
    std::vector<int> samples;  // resident kB
    std::vector<int> sampleFrames;
    int errors = 0;
    std::string firstError;
    bool done = false;  // the last level played its frames
};

void OnStep(const char* step, int, void* user) {
    Soak& s = *static_cast<Soak*>(user);
    if (strcmp(step, "LevelStart") == 0) {
        s.framesInLevel = -1;
        return;
    }
    if (strcmp(step, "LoadLevel") == 0 && CurrentArea != PreviousArea) {
        // Reported at once: the load that follows may link into such a list for ever.
        const int plane = PlaneLinkedIntoLevelMemory();
        EXPECT_EQ(plane, -1) << "loading level " << CurrentLevel << ", start " << s.levelsStarted + 1
                             << ": a render plane still links a material of the level memory just cleared";
        fflush(stdout);
        return;
    }
    if (strcmp(step, "Frame") != 0 || s.done) return;
    ++s.frames;
    if (s.memoryEvery > 0 && s.frames % s.memoryEvery == 0 && s.samples.size() < s.samples.capacity()) {
        s.samples.push_back(PlatResidentMemoryKb());
        s.sampleFrames.push_back(s.frames);
    }
    if (s.framesInLevel < 0) {
        // The level's first frame, before its first update: what the level start left in the pools.
        s.framesInLevel = 0;
        ++s.levelsStarted;
        if (s.levelsStarted == 3) s.settledFrame = s.frames;
        const PoolUse now = PoolsInUse();
        const Change change = ChangeMade();
        const auto known = s.baselines.find(change);
        if (known == s.baselines.end()) {
            s.baselines[change] = now;
        } else if (++s.compared, !(known->second == now) && s.mismatches.size() < 10) {
            s.mismatches.push_back(Describe(change) + ", start " + std::to_string(s.levelsStarted) + ": " +
                                   Describe(now) + "; after the first such change " + Describe(known->second));
        }
    }
    if (++s.framesInLevel < s.levelFrames || NextLevel != -1) return;
    if (s.levelsStarted > s.changes) {
        // The run ends as a frame limit ends it.
        s.done = true;
        ze_quit_flag = 1;
        PostQuitMessage(0);
        return;
    }
    s.routeAt = (s.routeAt + 1) % int(s.route.size());
    NextLevel = s.route[size_t(s.routeAt)];
}

void OnReport(int channel, const char* line, void* user) {
    Soak& s = *static_cast<Soak*>(user);
    if (channel != ZECON_ERROR) return;
    if (s.errors++ == 0) s.firstError = line;
}

class SampleWorldSoak : public SampleWorldGame {
protected:
    // laps: how many times round the route make each change twice in the progress the route keeps.
    void Play(const std::vector<int>& route, int laps);
};

// The arena and the story level in turn.
TEST_F(SampleWorldSoak, EveryLevelChangeLeavesThePoolsAsTheLevelFoundThem) { Play({LEVEL_ARENA, LEVEL_STORY}, 2); }

// The whole game's loop: the titles, the hub, chapter one's story level, its status screen, the hub again. The
// first lap completes chapter one and gives its characters, so the changes are made twice in that progress
// from the second lap on.
TEST_F(SampleWorldSoak, TheWholeGameLoopLeavesThePoolsAsItFoundThem) {
    Play({LEVEL_TITLES, LEVEL_HUB, LEVEL_STORY, LEVEL_C01_STATUS, LEVEL_HUB}, 3);
}

void SampleWorldSoak::Play(const std::vector<int>& route, int laps) {
    Soak s;
    s.route = route;
    const int leastChanges = laps * int(route.size());
    s.changes = EnvironmentNumber("ZE_SOAK_CHANGES", leastChanges);
    s.levelFrames = EnvironmentNumber("ZE_SOAK_LEVEL_FRAMES", 240);
    s.memoryEvery = EnvironmentNumber("ZE_SOAK_MEMORY_EVERY", 0);
    const int slackKb = EnvironmentNumber("ZE_SOAK_SLACK_KB", 1024);
    ASSERT_GE(s.changes, leastChanges) << "each change must be made twice to be compared with its first";
    ASSERT_GE(s.levelFrames, 60);
    // Each level plays its frames and then fades out; the limit only stops a run whose changes stall.
    const int64_t bound = int64_t(s.changes + 1) * (s.levelFrames + 600);
    ASSERT_LT(bound, int64_t(1) << 31) << "too long a run for the frame counter";
    if (s.memoryEvery > 0) s.samples.reserve(size_t(bound / s.memoryEvery + 1));
    s.sampleFrames.reserve(s.samples.capacity());

    ZeFlowHooksSet(OnStep, nullptr, &s);
    ZeConsoleListenerSet(OnReport, &s);
    // The run keeps its log in the user folder as the program does. Past its first part the log keeps its
    // newest lines in a buffer whose pages come into memory as they are first written: with the program's
    // limits, a rise of up to 1 MB far into a long run, once, and never again. Small limits bring the log to
    // its bound in the first laps and keep that rise far within the slack, so the samples judge the levels.
    constexpr int kLogLimitBytes = 64 * 1024;
    ZeConsoleLogLimitsSet(kLogLimitBytes, kLogLimitBytes);
    PlatUserRootSet(user.Path().c_str());
    ZeConsoleCreate(1);
    GameRunOptions options;
    options.frames = static_cast<int>(bound);
    options.currentLevel = route.front();
    options.language = 0;
    options.dataFolder = data.Path().c_str();
    options.userFolder = user.Path().c_str();
    const int result = RunGameHeadless(options);
    ZeConsoleDestroy();
    ZeConsoleLogLimitsSet(0, 0);
    ZeConsoleListenerSet(nullptr, nullptr);
    ZeFlowHooksSet(nullptr, nullptr, nullptr);

    printf("soak: %d frames, %d level starts (a change every %d frames)\n", s.frames, s.levelsStarted, s.levelFrames);
    for (const auto& [change, use] : s.baselines)
        printf("soak: %s, baseline at the first frame: %s\n", Describe(change).c_str(), Describe(use).c_str());
    printf("soak: %d level starts matched their change's baseline\n", s.compared - int(s.mismatches.size()));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(s.done) << "the run stopped after " << s.levelsStarted << " level starts";
    EXPECT_EQ(s.errors, 0) << s.firstError;
    EXPECT_GE(s.compared, 2) << "no change was made twice";
    for (const std::string& mismatch : s.mismatches) ADD_FAILURE() << mismatch;
    // However many levels load, the log stays within its bound: its start and its newest lines.
    struct stat log;
    const long logBytes = stat(user.File("Log.txt").c_str(), &log) == 0 ? long(log.st_size) : -1;
    printf("soak: Log.txt holds %ld bytes after %d level starts\n", logBytes, s.levelsStarted);
    EXPECT_GT(logBytes, 0);
    EXPECT_LE(logBytes, 3L * kLogLimitBytes + 4096);

    if (s.memoryEvery <= 0) return;
    if (const char* path = getenv("ZE_SOAK_MEMORY_FILE"); path && path[0]) {
        FILE* file = fopen(path, "w");
        ASSERT_NE(file, nullptr) << "cannot write " << path;
        fprintf(file, "frame rss_kb\n");
        for (size_t i = 0; i < s.samples.size(); ++i) fprintf(file, "%d %d\n", s.sampleFrames[i], s.samples[i]);
        fclose(file);
    }
    const size_t first = size_t(std::lower_bound(s.sampleFrames.begin(), s.sampleFrames.end(), s.settledFrame) -
                                s.sampleFrames.begin());
    ASSERT_GE(s.samples.size(), first + 10) << "too few memory samples after both levels were loaded once";
    const int baseline = s.samples[first];
    const auto [low, high] = std::minmax_element(s.samples.begin() + long(first), s.samples.end());
    printf(
        "soak: %zu memory samples every %d frames; resident kB: first %d, baseline at frame %d %d, lowest %d, "
        "highest %d, last %d\n",
        s.samples.size(), s.memoryEvery, s.samples.front(), s.sampleFrames[first], baseline, *low, *high,
        s.samples.back());
    EXPECT_LE(*high - baseline, slackKb) << "the resident memory rose after the baseline";
}

}  // namespace
