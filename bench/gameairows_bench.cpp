// The game's fighting and world rows: a later frame of EngageOpponent and the first run of a 12-word
// CameraCut. Targets at 12,500 instructions a microsecond: EngageOpponent 6,250 (0.5 us: 32 characters
// engaging take under 16 us of the busiest level's 334 us headless frame), CameraCut's first run 12,500
// (a cut is started a few times a level).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aisys.h"
#include "actors/ai/gameaiactions.h"
#include "actors/ai/gameaiwords.h"
#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "game/camera/gamecamera.h"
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
        CharacterTypeTableInit();
        CharacterTypesContentInit();
        tableMemory.assign(sizeof(GameObject) * GAME_OBJECT_COUNT + 4096, 0);
        uint8_t* cursor = tableMemory.data();
        GameObjectTableSetCurrent(
            GameObjectTableCreate(int(sizeof(GameObject)), &cursor, tableMemory.data() + tableMemory.size()));
        for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
            GameObject* o = GameObjectAlloc();
            o->stateFlags |= GOS_ACTIVE;
            o->lifeState = LIFE_ALIVE;
            o->ai.gameObject = o;
            o->ai.levelCharacterIndex = 0xff;
            o->typeNumber = int16_t(1 + i % 8);
            o->type = &CharacterTypeTable[o->typeNumber];
            o->kindFlags = (i & 1 ? uint32_t(GOK_BADDIE) : 0u) | (i >= 2 ? uint32_t(GOK_CREATURE) : 0u);
            o->pos = o->at = ZeVec3{float(i % 8) * 3.0f, 0.0f, float(i / 8) * 3.0f};
            o->onScreen = 1;
        }
        PlayerSlots[0] = LeadCharacter = &GameObjectTable[0];
        PlayerSlots[1] = &GameObjectTable[1];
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
