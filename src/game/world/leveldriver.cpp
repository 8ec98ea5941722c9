// The level-load driver: the level pass's load, and the load ahead on the background worker.
//
// A load ahead runs only where the level end will keep both worlds (a two-world area, the worlds kept,
// not from the titles or a status level, no menu request, the next level in the same area) and never
// into the playing world. The worker runs LoadLevel's steps for the idle world and sets an atomic done
// word; everything else (the decision, the release of an aborted or unwanted load, the stream words)
// happens here on the main thread, so nothing the frame draws from is released under it.
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/bgprocxbx.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemissing.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"

int32_t StreamContinue;

namespace {

struct AheadJob {
    std::atomic<int> done{0};
    int result = 0;  // written by the worker before done
    struct WorldInfo* world = nullptr;
    int level = -1;
    int running = 0;
};
AheadJob s_job;
// A level whose post failed is not tried again until another level is asked for.
int s_postFailedLevel = -1;

void AheadWork(BgRequest* request) {
    struct WorldInfo* world = nullptr;
    memcpy(&world, request->data, sizeof world);
    // The main thread animates the live scenes every frame: this level's scenes join them only once
    // the load has stopped writing into them.
    ZeGScnHoldNewScenes(1);
    s_job.result = LoadLevelSteps(world);
    ZeGScnHoldNewScenes(0);
    ZeGScnReleaseHeld();
    s_job.done.store(1, std::memory_order_release);
}

struct WorldInfo* IdleWorld() {
    return WorldInfo == &WorldA ? &WorldB : &WorldA;
}

void WorldEmpty(struct WorldInfo* world) {
    if (!world->loaded && world->levelNumber == -1) return;
    WorldRelease(world);
    WorldFree(world, -1);
}

// Whether the level end will keep both worlds for this next level.
bool AheadWanted(int next) {
    if (next < 0 || next >= LEVEL_COUNT || next == CurrentLevel || next == s_postFailedLevel) return false;
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    if (!area || !(area->flags & AREAF_TWO_WORLD) || !KeepWorldsInArea) return false;
    if (CurrentLevel == LEVEL_TITLES || LevelIsStatus(CurrentLevel) || LevelChangeRequested) return false;
    return LevelArea(next) == CurrentArea;
}

// A load that is not wanted any more (a menu request, or another next level).
bool Unwanted(int level) { return LevelChangeRequested || NextLevel != level; }

// The worker has finished: keep the world for the next level pass, or drop it here.
void AheadFinish() {
    s_job.running = 0;
    StreamHold = 0;
    const int aborted = !s_job.result || LevelLoadAbort;
    if (!aborted && !Unwanted(s_job.level)) {
        NextWorldLoaded = 1;
        StreamBusy = 0;
        ZeFlowNote("LevelLoadAheadDone", s_job.level);
        return;
    }
    ZeFlowNote("LevelLoadAheadDropped", s_job.level);
    WorldEmpty(s_job.world);
    StreamLevel = -1;
    LevelLoadAbort = 0;
}

void AheadStart(int level) {
    struct WorldInfo* idle = IdleWorld();
    WorldEmpty(idle);
    WorldInfoNext = idle;
    WorldSetLevel(idle, level);
    StreamLevel = level;
    StreamBusy = 1;
    StreamWait = 0.0f;
    s_job.done.store(0, std::memory_order_relaxed);
    s_job.result = 0;
    s_job.world = idle;
    s_job.level = level;
    ZeFlowNote("LevelLoadAhead", level);
    if (!bgPostRequest(AheadWork, nullptr, &idle, static_cast<int>(sizeof idle))) {
        ZE_TRACE("LevelLoadAheadStep - level %d could not be posted to the worker: it loads at the level pass", level);
        s_postFailedLevel = level;
        WorldFree(idle, -1);
        StreamLevel = -1;
        return;
    }
    s_job.running = 1;
}

void AheadWait() {
    while (!s_job.done.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int LevelLoadAheadRunning() { return s_job.running; }

void LevelLoadAheadStep() {
    if (s_job.running) {
        // While the screen is covered the frame update waits for the load.
        StreamHold = ScreenFade >= 1.0f ? 1 : 0;
        if (s_job.done.load(std::memory_order_acquire))
            AheadFinish();
        else if (Unwanted(s_job.level))
            LevelLoadAbort = 1;
        return;
    }
    if (NextWorldLoaded) {
        // A world loaded ahead that the level end will not take.
        if (StreamLevel != -1 && Unwanted(StreamLevel)) {
            ZeFlowNote("LevelLoadAheadDropped", StreamLevel);
            WorldEmpty(WorldInfoNext);
            NextWorldLoaded = 0;
            StreamLevel = -1;
        }
        return;
    }
    if (NextLevel != s_postFailedLevel) s_postFailedLevel = -1;
    if (StreamLevel == -1 && AheadWanted(NextLevel)) AheadStart(NextLevel);
}

void LevelLoadAheadQuit() {
    if (!s_job.running) return;
    LevelLoadAbort = 1;
    AheadWait();
    s_job.running = 0;
    StreamHold = 0;
    WorldEmpty(s_job.world);
    StreamLevel = -1;
    LevelLoadAbort = 0;
}

void LevelLoadDrive() {
    StreamContinue = 0;
    // The frame loop does not end while a load ahead runs; a run that ends anyway (the window closed)
    // finishes it here.
    LevelLoadAheadQuit();
    struct WorldInfo* world = WorldInfoNext;
    WorldEmpty(world);
    WorldSetLevel(world, CurrentLevel);
    LoadLevel(world);
}

int LevelFromName(const char* text) {
    if (!text || !text[0]) return -1;
    const bool number = strspn(text, "0123456789") == strlen(text);
    if (number) {
        if (strlen(text) > 3) return -1;
        const int level = atoi(text);
        return level < LEVEL_COUNT ? level : -1;
    }
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        const char* file = LevelTable[level].file;
        if (!file) continue;
        size_t i = 0;
        while (text[i] && file[i] &&
               tolower(static_cast<unsigned char>(text[i])) == tolower(static_cast<unsigned char>(file[i])))
            ++i;
        if (!text[i] && !file[i]) return level;
    }
    return -1;
}

int LevelSceneFound(int level, const char* caller) {
    if (!LevelInfoGet(level)) return 0;
    char name[ZE_FILE_PATH_MAX];
    if (!LevelSceneName(level, name, sizeof name)) return 1;
    return ZeMissingFileReport(caller, name, ZE_MISSING_TRACE);
}

int LevelSceneName(int level, char* name, int size) {
    const LevelInfo* row = LevelInfoGet(level);
    if (!row || !(row->flags & LEVELF_SCENE) || !row->folder || !row->file || size <= 0) return 0;
    snprintf(name, static_cast<size_t>(size), "levels\\%s\\%s.gsc", row->folder, row->file);
    return 1;
}
