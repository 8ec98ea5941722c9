// The sample world run the way the program runs it, headless, in process: the story level's and the
// arena's loads from the file cache, one frame of each with player 1 walking (the arena's the busiest frame
// of the sample world: two dozen fighters, the turret, fountains and PART throwers), and the program's start
// to its first frame; the title menu's, a race's, the dogfight's and the hub's frames; the start the way the
// game starts (the start-up screens) to the end of the first title frame; the dearest frame of a long run
// of each of six levels. Goals: LoadLevel under 50 ms; one headless frame under 334 us of CPU (4,000,000
// instructions), the dearest as well; the start to the first frame under 100 ms of CPU, and to the end of
// the first title frame under 60 M instructions.
//
// Each benchmark runs the game through the game-run harness and acts from the flow hooks (the loops'
// "Frame" and "ModeEnd" notes), so what is timed is the program's own code on its own state. The CPU
// figures are the whole process's (the worker and the sound thread count too).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "actors/gameobject.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/pc/pcapi.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/game_run/game_run.h"

namespace {

constexpr int kStoryLevel = 2;  // "c01_a"
constexpr int kArena = 73;      // "c09_arena"
// Frames the level plays before a frame is timed: the fade-in is over and player 1 has been walking for
// a while (W goes down at frame 30).
constexpr int kSettleFrames = 120;
// The walk: W (forward) for four seconds, then S (back) for four, over and over, for more frames than
// any run here plays.
constexpr int kWalkLeg = 240;
constexpr int kScriptFrames = 2000000;

std::string WalkScript() {
    std::string script;
    for (int frame = 30; frame < kScriptFrames; frame += 2 * kWalkLeg) {
        script += std::to_string(frame) + " key 0x11 down\n";
        script += std::to_string(frame + kWalkLeg) + " key 0x11 up\n";
        script += std::to_string(frame + kWalkLeg) + " key 0x1f down\n";
        script += std::to_string(frame + 2 * kWalkLeg) + " key 0x1f up\n";
    }
    return script;
}

// Readies the cache folder the way an earlier start of the game leaves it: the text font's file found
// through the system's font configuration and remembered there. A child process does it, so that this
// process opens the font libraries at its start, as the game does at every start.
void RememberTextFontFile(const std::string& cacheFolder) {
    const pid_t child = fork();
    if (child == 0) {
        PlatCacheRootSet(cacheFolder.c_str());
        PlatGlyphFaceClose(PlatGlyphFaceOpen("Arial"));
        _exit(0);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
}

// The folders a run starts with: the user folder and the cache folder as an earlier start left them (no
// saves, the text font's file remembered in the cache folder); a new user folder beside that cache folder
// (a new player, or -user naming a new folder); or both new, as at a player's first start on the machine.
enum class Folders { kUsed, kFreshUser, kFirstStart };

// The sample world written once, the walk script beside it, and the user and cache folders as an earlier
// start left them.
struct SampleWorld {
    SampleWorld() {
        ZeConsoleInstallPlatformHook();
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        written = SampleWorldWrite(data.Path(), SampleWorldFiles());
        pads = user.Write("pads.txt", WalkScript());
        RememberTextFontFile(cache.Path());
    }
    // Runs the level headless; onNote sees every flow note (step, value) until the run ends.
    // walk: with the walk script (else no scripted input); language: -1 none given.
    template <typename OnNote>
    int Run(int frames, OnNote& onNote, int level = kStoryLevel, bool walk = true, int language = -1,
            Folders folders = Folders::kUsed) {
        ZeFlowHooksSet([](const char* step, int value, void* user) { (*static_cast<OnNote*>(user))(step, value); },
                       nullptr, &onNote);
        // Each run finds nothing of an earlier run in this process; a new folder nothing of an earlier start.
        const bool newUser = folders != Folders::kUsed, newCache = folders == Folders::kFirstStart;
        std::unique_ptr<TempDir> freshUser(newUser ? new TempDir : nullptr), freshCache(newCache ? new TempDir : nullptr);
        PlatCacheRootSet((newCache ? *freshCache : cache).Path().c_str());
        PlatGlyphForgetFaceFiles();
        GameRunOptions options;
        options.frames = frames;
        options.step = 1.0f / 60.0f;
        options.currentLevel = level;
        options.dataFolder = data.Path().c_str();
        options.userFolder = (newUser ? *freshUser : user).Path().c_str();
        options.padsFile = walk ? pads.c_str() : nullptr;
        options.language = language;
        const int result = RunGameHeadless(options);
        ZeFlowHooksSet(nullptr, nullptr, nullptr);
        PlatCacheRootSet(nullptr);
        return result;
    }
    TempDir data, user, cache;
    std::string pads;
    bool written = false;
};

SampleWorld& TheWorld() {
    static SampleWorld world;
    return world;
}

// Ends a run from inside its frame loop the way the frame limit does when there is no window: the next
// message pump sees the quit.
void QuitRun() {
    ze_quit_flag = 1;
    PostQuitMessage(0);
}

bool IsFrame(const char* step) { return std::strcmp(step, "Frame") == 0; }

// LoadLevel of a level with its files already read once: once the level plays (its files read by the
// level pass), the playing world is released, freed and loaded again, over and over; then the run quits.
void LevelLoad(benchmark::State& state, int level) {
    SampleWorld& world = TheWorld();
    if (!world.written) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    bool ran = false, whole = true;
    auto onNote = [&](const char* step, int value) {
        if (ran || !IsFrame(step) || value != 1) return;
        ran = true;
        struct WorldInfo* playing = WorldInfo;
        for (auto _ : state) {
            state.PauseTiming();
            WorldRelease(playing);
            WorldFree(playing, -1);
            WorldSetLevel(playing, level);
            state.ResumeTiming();
            LoadLevel(playing);
            if (!playing->loaded || !playing->scene || !playing->terrain) {
                whole = false;
                break;
            }
        }
        QuitRun();
    };
    const int result = world.Run(0, onNote, level);
    if (!ran)
        state.SkipWithError("the level did not reach its second frame");
    else if (!whole)
        state.SkipWithError("the level did not load whole");
    else if (result != 0)
        state.SkipWithError("the run did not end cleanly");
    state.counters["goal_ms"] = 50;
}
void BM_StoryLevelLoad(benchmark::State& state) { LevelLoad(state, kStoryLevel); }
BENCHMARK(BM_StoryLevelLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
void BM_ArenaLoad(benchmark::State& state) { LevelLoad(state, kArena); }
BENCHMARK(BM_ArenaLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One frame of a level in steady state: player 1 walks back and forth, everything of the level runs. An
// iteration is one pass of the frame loop, from one "Frame" note to the next (the pad read, GameUpdate,
// GameRender, the 2D pass, the present and the frame limit step).
void LevelFrame(benchmark::State& state, int level) {
    SampleWorld& world = TheWorld();
    if (!world.written) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    bool timing = false, done = false, noPlayer = false;
    // Whether the character really walks: the timed frames in which player 1 moved.
    int timed = 0, moved = 0;
    ZeVec3 last{};
    auto onNote = [&](const char* step, int value) {
        if (done || !IsFrame(step) || value < kSettleFrames) return;
        const GameObject* player = PlayerSlots[0];
        if (!player) {
            noPlayer = done = true;
            QuitRun();
            return;
        }
        if (timing) {
            ++timed;
            if (player->pos.x != last.x || player->pos.z != last.z) ++moved;
        }
        last = player->pos;
        timing = true;
        if (!state.KeepRunning()) {
            done = true;
            QuitRun();
        }
    };
    const int result = world.Run(0, onNote, level);
    if (!done || noPlayer) {
        // The loops left the level before the benchmark had its frames (a level end, a failed start), or
        // there is nobody walking.
        if (noPlayer)
            state.SkipWithError("no player 1 character once the level settled");
        else if (timing)
            state.SkipWithError("the level ended while its frames were timed");
        else
            state.SkipWithError("the level did not settle");
        while (state.KeepRunning()) {
        }
        return;
    }
    if (result != 0) state.SkipWithError("the run did not end cleanly");
    state.counters["goal_us"] = 334;
    state.counters["walking"] = timed ? double(moved) / timed : 0.0;
}
void BM_StoryLevelFrame(benchmark::State& state) { LevelFrame(state, kStoryLevel); }
BENCHMARK(BM_StoryLevelFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_ArenaFrame(benchmark::State& state) { LevelFrame(state, kArena); }
BENCHMARK(BM_ArenaFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The program's start to the end of its first frame: the entry point, the start-up, the level pass of the
// story level (its files read through the file layer again, from the system's page cache after the first
// run), the mode start and one frame. The shut-down after it is not timed.
void BM_StartToFirstFrame(benchmark::State& state) {
    SampleWorld& world = TheWorld();
    if (!world.written) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    for (auto _ : state) {
        bool paused = false;
        int frames = 0;
        auto onNote = [&](const char* step, int) {
            if (IsFrame(step)) ++frames;
            if (!paused && (std::strcmp(step, "ModeEnd") == 0 || std::strcmp(step, "Shutdown") == 0)) {
                state.PauseTiming();
                paused = true;
            }
        };
        const int result = world.Run(1, onNote);
        if (!paused) state.PauseTiming();
        const bool ok = result == 0 && frames == 1;
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the run did not play exactly one frame and end cleanly");
            break;
        }
    }
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One frame of a level where nobody walks: the titles with their menu open, a race (the rival lobbing its
// mines, the clock running), the dogfight (its fighters launched and flying), the hub (its bar's customers,
// shopkeeper and waitress about, the doors' logic, the chapter's model). An iteration is one pass of the
// frame loop once the level settled.
void StillFrame(benchmark::State& state, int level) {
    SampleWorld& world = TheWorld();
    if (!world.written) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    bool timing = false, done = false;
    int characters = 0;  // the game objects in use at the last frame
    auto onNote = [&](const char* step, int value) {
        if (done || !IsFrame(step) || value < kSettleFrames || CurrentLevel != level) return;
        timing = true;
        if (!state.KeepRunning()) {
            done = true;
            characters = 0;
            for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i)
                characters += (GameObjectTable[i].stateFlags & GOS_USED) ? 1 : 0;
            QuitRun();
        }
    };
    const int result = world.Run(0, onNote, level, false, 0);
    if (!done) {
        state.SkipWithError(timing ? "the level ended while its frames were timed" : "the level did not settle");
        while (state.KeepRunning()) {
        }
        return;
    }
    if (result != 0) state.SkipWithError("the run did not end cleanly");
    state.counters["goal_us"] = 334;
    state.counters["objects"] = characters;
}
constexpr int kTitles = 124, kRaceMines = 29, kDogfight = 86, kHub = 123;
void BM_TitleMenuFrame(benchmark::State& state) { StillFrame(state, kTitles); }
BENCHMARK(BM_TitleMenuFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
// The race's frames differ (the countdown's are cheap, the rival's mines come after it): a fixed count of
// them, the countdown's last second and the race's first nine, keeps its average the same from run to run.
void BM_RaceFrame(benchmark::State& state) { StillFrame(state, kRaceMines); }
BENCHMARK(BM_RaceFrame)->Iterations(600)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_DogfightFrame(benchmark::State& state) { StillFrame(state, kDogfight); }
BENCHMARK(BM_DogfightFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
void BM_HubFrame(benchmark::State& state) { StillFrame(state, kHub); }
BENCHMARK(BM_HubFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The way the game starts, to the end of its first title frame: the entry point and start-up, the start-up
// screens (the legal screen, the movie's turn, the loading caption: about 410 passes), the titles' level
// pass and mode start, and the first frame of the titles, its menu's text among it (the text font's face
// found and opened, its glyphs rasterised and uploaded). The shut-down after it is not timed.
//
// The user and cache folders are an earlier start's (the text font's file remembered in the cache folder);
// or the user folder is new ("FreshUser"); or both are, as at a player's first start on the machine
// ("FirstStart"): the text font's file is then found through the system's font configuration (about 31 M
// instructions, 28 M of them the configuration's load), on the glyph source's own thread while the start-up
// screens play, and remembered. The language is given (-lang 0), so that the language list does not wait
// for a choice. One iteration, so that under callgrind the process starts the game once, as the program
// does: its figure is the program's start less its own loading by the system (about 2 M instructions),
// every thread's instructions counted.
void StartToFirstTitleFrame(benchmark::State& state, Folders folders) {
    SampleWorld& world = TheWorld();
    if (!world.written) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    for (auto _ : state) {
        bool paused = false, titles = false;
        int titleFrames = 0;
        auto onNote = [&](const char* step, int value) {
            if (paused) return;
            if (std::strcmp(step, "LevelStart") == 0 && value == kTitles) titles = true;
            // The second frame's start is the first one's end.
            if ((titles && IsFrame(step) && ++titleFrames == 2) || std::strcmp(step, "Shutdown") == 0) {
                state.PauseTiming();
                paused = true;
                QuitRun();
            }
        };
        const int result = world.Run(0, onNote, -1, false, 0, folders);
        if (!paused) state.PauseTiming();
        const bool ok = result == 0 && titleFrames == 2;
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the run did not reach the end of the titles' first frame and end cleanly");
            break;
        }
    }
    state.counters["goal_ms"] = 100;
}
void BM_StartToFirstTitleFrame(benchmark::State& state) { StartToFirstTitleFrame(state, Folders::kUsed); }
void BM_StartToFirstTitleFrameFreshUser(benchmark::State& state) { StartToFirstTitleFrame(state, Folders::kFreshUser); }
void BM_StartToFirstTitleFrameFirstStart(benchmark::State& state) {
    StartToFirstTitleFrame(state, Folders::kFirstStart);
}
BENCHMARK(BM_StartToFirstTitleFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_StartToFirstTitleFrameFreshUser)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_StartToFirstTitleFrameFirstStart)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The dearest frame of a long run of a level: the level's first 1,200 frames, each timed on its own from
// its "Frame" note to the next one (or to its mode's end; the passes that load the level and start its
// modes are not frames). One iteration is the whole run; the figure is the dearest frame's wall time, and
// `make bench-instr` takes the dearest frame's instructions (its row's items "dearest"): a frame that
// rasterises text or a burst of work once in a while shows here where an average would hide it. The
// "FirstStart" runs start on new user and cache folders, as a player's first start on the machine with
// -level does: the text font's search runs beside the start and the level's load, which waits for it, so
// that no frame does.
constexpr int kDearestRunFrames = 1200;

void DearestFrame(benchmark::State& state, int level, bool walk, Folders folders = Folders::kUsed) {
    SampleWorld& world = TheWorld();
    if (!world.written) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    using Clock = std::chrono::steady_clock;
    int frames = 0, dearestFrame = -1;
    bool inFrame = false, done = false;
    Clock::time_point frameStart;
    double dearest = 0.0;
    auto endFrame = [&] {
        state.PauseTiming();
        inFrame = false;
        const double seconds = std::chrono::duration<double>(Clock::now() - frameStart).count();
        if (seconds > dearest) {
            dearest = seconds;
            dearestFrame = frames;
        }
    };
    auto onNote = [&](const char* step, int) {
        if (done) return;
        const bool frame = IsFrame(step);
        if (inFrame && (frame || std::strcmp(step, "ModeEnd") == 0 || std::strcmp(step, "Shutdown") == 0))
            endFrame();
        if (!frame || CurrentLevel != level) return;
        if (frames == kDearestRunFrames) {
            done = true;
            QuitRun();
            return;
        }
        ++frames;
        inFrame = true;
        frameStart = Clock::now();
        state.ResumeTiming();
    };
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the start and the level's load are not a frame
        result = world.Run(0, onNote, level, walk, 0, folders);
        if (inFrame) endFrame();
        state.ResumeTiming();
    }
    if (!done)
        state.SkipWithError("the level ended before its frames were played");
    else if (result != 0)
        state.SkipWithError("the run did not end cleanly");
    state.SetIterationTime(dearest);
    state.counters["dearest_frame"] = dearestFrame;
    state.counters["goal_us"] = 334;
}
void BM_DearestFrameTitles(benchmark::State& state) { DearestFrame(state, kTitles, false); }
void BM_DearestFrameHub(benchmark::State& state) { DearestFrame(state, kHub, false); }
void BM_DearestFrameStory(benchmark::State& state) { DearestFrame(state, kStoryLevel, true); }
void BM_DearestFrameArena(benchmark::State& state) { DearestFrame(state, kArena, true); }
void BM_DearestFrameRace3(benchmark::State& state) { DearestFrame(state, kRaceMines, false); }
void BM_DearestFrameDogfight(benchmark::State& state) { DearestFrame(state, kDogfight, false); }
BENCHMARK(BM_DearestFrameTitles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameHub)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameStory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameArena)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameRace3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameDogfight)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_DearestFrameTitlesFirstStart(benchmark::State& state) { DearestFrame(state, kTitles, false, Folders::kFirstStart); }
void BM_DearestFrameHubFirstStart(benchmark::State& state) { DearestFrame(state, kHub, false, Folders::kFirstStart); }
void BM_DearestFrameStoryFirstStart(benchmark::State& state) { DearestFrame(state, kStoryLevel, true, Folders::kFirstStart); }
void BM_DearestFrameArenaFirstStart(benchmark::State& state) { DearestFrame(state, kArena, true, Folders::kFirstStart); }
void BM_DearestFrameRace3FirstStart(benchmark::State& state) { DearestFrame(state, kRaceMines, false, Folders::kFirstStart); }
void BM_DearestFrameDogfightFirstStart(benchmark::State& state) { DearestFrame(state, kDogfight, false, Folders::kFirstStart); }
BENCHMARK(BM_DearestFrameTitlesFirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameHubFirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameStoryFirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameArenaFirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameRace3FirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DearestFrameDogfightFirstStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
