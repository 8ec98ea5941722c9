// The game's movement, fighting and world rows: later frames of EngageOpponent, FollowSock (recomputing
// its sock position), FollowSpline and Snipe (with two players), and the first run of a 12-word
// CameraCut. Targets at 12,500 instructions a microsecond: EngageOpponent 6,250 (0.5 us: 32 characters
// engaging take under 16 us of the busiest level's 334 us headless frame), FollowSock 12,500 (1 us),
// FollowSpline and Snipe 2,500 (0.2 us), CameraCut's first run 12,500 (a cut is started a few times a
// level).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "bench_characters.h"
#include "bench_splines.h"
#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/camera/splinefollow.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

// A table of 64 characters (the first two the players), their pairs record, and a level of four
// locators.
struct GameAIRowsBench {
    std::vector<uint8_t> tableMemory;
    CharPairs pairs{};
    AISysLevel level{};
    AILocator locators[4]{};

    GameAIRowsBench() {
        BenchCharacterGrid(&tableMemory);
        // Alive, typed and in view, as the rows' searches want them.
        for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
            GameObject& o = GameObjectTable[i];
            o.lifeState = LIFE_ALIVE;
            o.type = &CharacterTypeTable[o.typeNumber];
            o.onScreen = 1;
        }
        WorldInfo->charPairs = &pairs;
        const char* names[] = {"camspot", "target", "post_2", "post_3"};
        for (int i = 0; i < 4; ++i) {
            std::strncpy(locators[i].name, names[i], AI_NAME_SIZE);
            locators[i].pos = ZeVec3{float(i) * 4.0f, 2.0f, 5.0f};
        }
        level.locators = locators;
        level.locatorCount = 4;
        FrameTime = 1.0f / 60.0f;
        GameAIRowsLevelStart();
    }
    ~GameAIRowsBench() {
        GameAIRowsLevelStart();
        WorldInfo->charPairs = nullptr;
        GameObjectTableSetCurrent(nullptr);
        PlayerSlots[0] = PlayerSlots[1] = LeadCharacter = nullptr;
    }
    GameObject* Character() { return &GameObjectTable[5]; }
};

using Action = int (*)(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float);

// The words as the script keeps them: writable, each ended by a zero.
struct Words {
    std::vector<std::string> text;
    std::vector<char*> args;
    explicit Words(std::vector<std::string> words) : text(std::move(words)) {
        for (std::string& word : text) args.push_back(word.data());
    }
    int Run(Action action, AISysLevel* level, AICharacter* c, int started) {
        return action(level, c ? &c->instance : nullptr, c, args.data(), int(args.size()), started, FrameTime);
    }
};

// A later frame of a baddie engaging player 1, who is seen and in range: the steering and the fire test
// (its fire timer running down between shots).
void BM_EngageOpponentFrame(benchmark::State& state) {
    GameAIRowsBench b;
    GameObject* guard = b.Character();
    GameObject* player = PlayerSlots[0];
    guard->pos = {0.0f, 0.0f, 0.0f};
    player->pos = {1.5f, 0.0f, 0.0f};
    guard->ai.opponent = player;
    b.pairs.masks[guard->index] = 1ull << player->index;
    Words words({"instant", "fireinterval=2"});
    words.Run(GameAIActEngageOpponent, &b.level, &guard->ai, 1);
    int done = 0;
    for (auto _ : state) {
        done += words.Run(GameAIActEngageOpponent, &b.level, &guard->ai, 0);
        if (guard->controlPtr && guard->controlPtr->pad) guard->controlPtr->pad->pressed = 0;
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngageOpponentFrame);

// An in-memory scene of one straight sock 0 along x (its six splines, 32 points 2 apart) and the looping
// spline "patrol00" (a 16-point circle of radius 8), and the rails built over it; the world's scene and
// rails while it lasts.
std::vector<BenchSpline> RailWorldSplines() {
    std::vector<BenchSpline> splines;
    BenchSockSplines(0, 32, 2.0f, 0.0f, 0.0f, &splines);
    BenchSpline patrol{"patrol00", {}};
    for (int i = 0; i < 16; ++i) {
        const float turn = 6.2831853f * float(i) / 16.0f;
        patrol.points.insert(patrol.points.end(), {8.0f * std::cos(turn), 0.0f, 8.0f * std::sin(turn)});
    }
    splines.push_back(patrol);
    return splines;
}

struct RailWorld {
    static constexpr int SOCK_LENGTH = 62;  // 31 segments of 2
    static constexpr int PATROL = 6;        // after the sock's six splines
    static constexpr int RAIL_BYTES = 1 << 20;

    RailWorld() : splines(RailWorldSplines()) {
        railMemory = static_cast<uint8_t*>(ZE_ALLOC(RAIL_BYTES));
        uint8_t* cursor = railMemory;
        rails = SockSysCreate(&cursor, railMemory + RAIL_BYTES, splines.scene);
        SockSysBuildInfo(rails, &cursor, railMemory + RAIL_BYTES);
        WorldInfo->scene = splines.scene;
        WorldInfo->rails = rails;
    }
    ~RailWorld() {
        WorldInfo->scene = nullptr;
        WorldInfo->rails = nullptr;
        ZE_FREE(railMemory);
    }
    const ZeSpline* Patrol() const { return splines.Spline(PATROL); }

    BenchSplineScene splines;
    uint8_t* railMemory = nullptr;
    SockSys* rails = nullptr;
};

// A later frame of a character following sock 0, walking along it at 5 units a second: its sock position
// found again from where it stands, the point ahead with its offset, the steering.
void BM_FollowSockFrame(benchmark::State& state) {
    GameAIRowsBench b;
    RailWorld world;
    GameObject* walker = b.Character();
    walker->pos = {1.0f, 1.0f, 0.5f};
    walker->railPos = SockPos{};
    walker->railPos.sock = -1;
    walker->sockOffset[0] = 0.5f;
    Words words({});
    words.Run(GameAIActFollowSock, &b.level, &walker->ai, 1);
    const float end = float(RailWorld::SOCK_LENGTH) - 12.0f;
    int done = 0;
    for (auto _ : state) {
        walker->pos.x += 5.0f / 60.0f;
        if (walker->pos.x > end) walker->pos.x = 1.0f;
        done += words.Run(GameAIActFollowSock, &b.level, &walker->ai, 0);
    }
    benchmark::DoNotOptimize(done);
    if (walker->railPos.sock != 0) state.SkipWithError("off the rail");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FollowSockFrame);

// A later frame of a character following the looping "patrol00" at 2 units a second: the follower's
// advance, the look-ahead and the steering.
void BM_FollowSplineFrame(benchmark::State& state) {
    GameAIRowsBench b;
    RailWorld world;
    GameObject* walker = b.Character();
    walker->ai.speedOverride = 2.0f;
    SplineFollowerStart(&walker->splineFollower, world.Patrol(), 0.0f, 1);
    Words words({});
    words.Run(GameAIActFollowSpline, &b.level, &walker->ai, 1);
    int done = 0;
    for (auto _ : state) done += words.Run(GameAIActFollowSpline, &b.level, &walker->ai, 0);
    benchmark::DoNotOptimize(done);
    if (walker->splineFollower.finished) state.SkipWithError("a looping spline finished");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FollowSplineFrame);

// A later frame of a placed sniper whose fire timer has run out, with two players to weigh: player 1 in
// range but outside the arc, player 2 in range and inside it (it is shot at).
void BM_SnipeFrameTwoPlayers(benchmark::State& state) {
    GameAIRowsBench b;
    AILevelCharacter placement{};
    std::strncpy(placement.name, "sniper", AI_NAME_SIZE);
    placement.pos = {0.0f, 0.0f, 0.0f};
    placement.yaw = 0;
    b.level.levelCharacters = &placement;
    b.level.levelCharacterCount = 1;
    GameObject* sniper = b.Character();
    sniper->pos = {0.0f, 0.0f, 0.0f};
    sniper->ai.levelCharacterIndex = 0;
    PlayerSlots[0]->pos = {5.0f, 0.0f, 0.0f};
    PlayerSlots[1]->pos = {1.0f, 0.0f, 5.0f};
    Words words({});
    words.Run(GameAIActSnipe, &b.level, &sniper->ai, 1);
    int done = 0;
    for (auto _ : state) {
        sniper->ai.instance.actionScratch = 0.0f;
        done += words.Run(GameAIActSnipe, &b.level, &sniper->ai, 0);
        if (sniper->controlPtr && sniper->controlPtr->pad) sniper->controlPtr->pad->pressed = 0;
    }
    benchmark::DoNotOptimize(done);
    if (sniper->ai.actionTarget != PlayerSlots[1]) state.SkipWithError("player 2 was not taken");
    b.level.levelCharacters = nullptr;
    b.level.levelCharacterCount = 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnipeFrameTwoPlayers);

// The first run of a 12-word camera cut from a locator to a locator (the level's script).
void BM_CameraCutFirstRun(benchmark::State& state) {
    GameAIRowsBench b;
    Words words({"cam_locator=camspot", "tgt_locator=target", "start_time=0", "end_time=3", "blend_in_time=0.5",
                 "blend_out_time=0.5", "range=4", "roty=30", "rotx=10", "no_borders", "FollowTgt", "extra"});
    int done = 0;
    for (auto _ : state) done += words.Run(GameAIActCameraCut, &b.level, nullptr, 1);
    benchmark::DoNotOptimize(done);
    Words reset({"Reset"});
    reset.Run(GameAIActCameraCut, &b.level, nullptr, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraCutFirstRun);

}  // namespace

BENCHMARK_MAIN();
