// The game-wide services: random numbers and angles, the timers, the deferred level events, the sound
// tuning, the clear-colour drift and the trails.
#include <cmath>
#include <cstring>

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "frontend/audio/audio.h"
#include "frontend/menus/options.h"
#include "game/objects/obstacle.h"
#include "game/world/flowservices.h"
#include "levels_fixture.h"

namespace {

class ServicesTest : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        GameRandReset();
        FrameTime = 1.0f / 60.0f;
        for (GameTimer* timer : {&PauseTimer, &PlayTimers[0], &PlayTimers[1], &LevelClock, &PlayerTimeTimer,
                                 &PlayTimerExtra, &GlobalTimers[0], &GlobalTimers[1]})
            GameTimerReset(timer);
    }
};

TEST_F(ServicesTest, GameRandFromItsFirstState) {
    EXPECT_EQ(GameRand(), 41382);
    uint32_t state = 41382;
    for (int i = 0; i < 1000; ++i) {
        state = (state * 9421u + 1u) & 0xFFFFu;
        const int value = GameRand();
        ASSERT_EQ(value, static_cast<int>(state));
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 65535);
    }
}

TEST_F(ServicesTest, AngleSeekTakesTheShortWayAndStopsAtTheTarget) {
    struct Case {
        int current, target;
        float frameTime, rate;
        int expected;
    };
    const Case cases[] = {
        {0xFFF0, 0x0010, 0.5f, 1.0f, 0xFFF0 + 16},  // through 0: +32, half of it
        {0x0010, 0xFFF0, 0.5f, 1.0f, 0x0010 - 16},
        {0, 0x4000, 0.25f, 1.0f, 0x1000},
        {0, 0x8000, 0.5f, 1.0f, 0x4000},            // exactly half a turn goes up
        {0xFFF0, 0x0010, 1.0f, 4.0f, 0xFFF0 + 32},  // more than all of it: the target, one turn out
        {100, 100, 1.0f, 1.0f, 100},
        {0, 3, 0.5f, 1.0f, 1},  // truncated toward zero
        {0, -3 & 0xFFFF, 0.5f, 1.0f, -1},
    };
    for (const Case& c : cases) {
        FrameTime = c.frameTime;
        EXPECT_EQ(AngleSeek(c.current, c.target, c.rate), c.expected) << c.current << " " << c.target;
    }
}

TEST_F(ServicesTest, TimersPausedInACutSceneAndWithoutPlayers) {
    GameObject player{};
    struct Case {
        const char* name;
        int paused;
        GameObject* player;
        int pause, play, playerTime;
    };
    const Case cases[] = {
        {"paused", 1, &player, 1, 0, 0},
        {"playing", 0, &player, 0, 1, 1},
        {"without players", 0, nullptr, 0, 1, 0},
    };
    for (const Case& c : cases) {
        for (GameTimer* timer : {&PauseTimer, &PlayTimers[0], &PlayerTimeTimer, &GlobalTimers[1]})
            GameTimerReset(timer);
        GamePaused = c.paused;
        PlayerSlots[0] = c.player;
        GameTimersTick();
        EXPECT_EQ(PauseTimer.frames, c.pause) << c.name;
        EXPECT_EQ(PlayTimers[0].frames, c.play) << c.name;
        EXPECT_EQ(PlayerTimeTimer.frames, c.playerTime) << c.name;
        EXPECT_EQ(GlobalTimers[1].frames, 1) << c.name;  // always
    }
    PlayerSlots[0] = nullptr;
    GamePaused = 0;
    // A frame longer than a second leaves the fraction below 1; the blink follows the second global timer.
    FrameTime = 2.35f;
    GameTimerUpdate(&GlobalTimers[1]);
    EXPECT_NEAR(GlobalTimers[1].fraction, 0.35f + 1.0f / 60.0f, 1e-4f);
    GlobalTimers[1].fraction = 0.04f;
    FrameTime = 0.01f;
    GameTimersTick();
    EXPECT_EQ(GameBlinkFlag, 1);
    GlobalTimers[1].fraction = 0.14f;
    GameTimersTick();
    EXPECT_EQ(GameBlinkFlag, 0);
    // The world fade moves toward its target; each tick takes one random step.
    WorldFade = 1.0f;
    WorldFadeTarget = 0.0f;
    const int before = GameRand();
    GameTimersTick();
    EXPECT_FLOAT_EQ(WorldFade, 0.99f);
    uint32_t state = static_cast<uint32_t>(before);
    state = (state * 9421u + 1u) & 0xFFFFu;
    EXPECT_EQ(GameRand(), static_cast<int>((state * 9421u + 1u) & 0xFFFFu));
}

TEST_F(ServicesTest, DeferredEventsRunInOrderAndClearTheirBits) {
    WorldSetLevel(&WorldA, 2);
    WorldInfo = &WorldA;
    GameObject character{};
    character.stateFlags = GOS_PLAYER | GOS_ACTIVE;
    character.ai.stateByte = 0;
    PlayerSlots[0] = &character;
    GameDeferredFlags = DEFER_LEVEL_START | DEFER_PARTY_AI_RESET | DEFER_PLAYER_REFILL | DEFER_PARTY_REPLACE |
                        DEFER_OBJECTS_RESTORE | DEFER_FORCE_RESTART;
    GameDeferredEventsProcess();
    EXPECT_TRUE(recorder.InOrder({"DeferredLevelStart", "DeferredPartyAIReset", "DeferredPlayerRefill",
                                  "DeferredObjectsRestore", "DeferredPartyReplace", "DeferredForceRestart"}));
    EXPECT_EQ(character.ai.stateByte, 4);
    EXPECT_FLOAT_EQ(character.respawnGlow, 2.5f);
    EXPECT_EQ(GameDeferredFlags, 0);
    // No script of the level holds any of the names: the character's category name is its script.
    EXPECT_EQ(recorder.Count("NonVantor"), 1);
    recorder.Clear();
    GameDeferredEventsProcess();
    EXPECT_EQ(recorder.Count("DeferredLevelStart"), 0);
    PlayerSlots[0] = nullptr;
}

TEST_F(ServicesTest, SoundTuningByArea) {
    struct Case {
        int level;
        int a, b;
        float nearDistance, farDistance;
    };
    const Case cases[] = {
        {2, 8, 6, 2.0f, 15.0f},       // area 0
        {27, 8, 5, 10.0f, 50.0f},     // area 3
        {31, 8, 4, 10.0f, 50.0f},     // area 3's status level
        {73, 7, 9, 2.0f, 15.0f},      // area 9: distances unchanged (from the row before)
        {76, 8, 6, 100.0f, 150.0f},   // area 10
        {86, 8, 10, 100.0f, 250.0f},  // area 13
    };
    for (const Case& c : cases) {
        SfxNearDistance = 2.0f;
        SfxFarDistance = 15.0f;
        WorldSetLevel(&WorldA, c.level);
        WorldInfo = &WorldA;
        LevelTuningSet();
        EXPECT_EQ(OptionsSaved.levelA, c.a) << c.level;
        EXPECT_EQ(OptionsSaved.levelB, c.b) << c.level;
        EXPECT_FLOAT_EQ(SfxNearDistance, c.nearDistance) << c.level;
        EXPECT_FLOAT_EQ(SfxFarDistance, c.farDistance) << c.level;
    }
    OptionsReset();
}

TEST_F(ServicesTest, TheClearColoursDriftWithinSixteenOfTheLevelsBackground) {
    WorldSetLevel(&WorldA, 2);
    WorldInfo = &WorldA;
    uint8_t* background = WorldA.levelInfo->settings.background;
    const uint8_t colours[6] = {10, 250, 20, 245, 30, 240};  // r top, r bottom, g top, ...
    memcpy(background, colours, 6);
    ClearColourDriftReset();
    FrameTime = 0.1f;
    for (int frame = 0; frame < 2000; ++frame) {
        ClearColourDriftUpdate();
        ClearColoursRefresh();
        for (float value : ClearColourDrift) {
            ASSERT_GE(value, 0.0f);
            ASSERT_LE(value, 16.0f);
        }
        for (int c = 0; c < 2; ++c) {
            ASSERT_EQ(ClearColours[c] >> 24, 0xFFu);
            for (int channel = 0; channel < 3; ++channel) {
                const int value = (ClearColours[c] >> (channel * 8)) & 0xFF;
                const int base = colours[channel * 2 + c];
                ASSERT_GE(value, base);
                ASSERT_LE(value, base + 16 > 255 ? 255 : base + 16);
            }
        }
    }
}

TEST_F(ServicesTest, TrailsLoseOneTailPointPerUpdateAndClearTheirOwnersLinks) {
    uint8_t memory[256 * 1024];
    uint8_t* cursor = memory;
    ASSERT_EQ(TrailsInit(&cursor, memory + sizeof memory), 1);
    Trail* owner = nullptr;
    const ZeVec3 a{0, 0, 0}, b{0, 1, 0};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(TrailSegmentAdd(&owner, &a, &b, 0xFF0000FF, 1, 0.01f, 0, nullptr, nullptr), 1);
    ASSERT_NE(owner, nullptr);
    auto points = [&] {
        int count = 0;
        for (const TrailPoint* p = owner ? owner->points : nullptr; p; p = p->next) ++count;
        return count;
    };
    EXPECT_EQ(points(), 3);
    // All three lives run out in one update, but only the tail point goes.
    TrailSegmentAdd(&owner, &a, &b, 0xFF0000FF, 1, 0.01f, 0, nullptr, nullptr);
    TrailsUpdate(0.5f);
    EXPECT_EQ(points(), 3);
    // The owner added nothing this frame: its link is cleared; the trail fades out on its own.
    Trail* const trail = owner;
    TrailsUpdate(0.5f);
    EXPECT_EQ(owner, nullptr);
    int left = 0;
    for (const TrailPoint* p = trail->points; p; p = p->next) ++left;
    EXPECT_EQ(left, 2);
    // Nothing changes with a time step of 0; dropping every trail ends them all.
    Trail* second = nullptr;
    TrailSegmentAdd(&second, &a, &b, 0xFF0000FF, 0, 1.0f, 0, nullptr, nullptr);
    TrailsUpdate(0.0f);
    EXPECT_NE(second, nullptr);
    TrailsDropAll();
    EXPECT_EQ(second, nullptr);
    // 1,024 points at most.
    Trail* big = nullptr;
    int added = 0;
    while (TrailSegmentAdd(&big, &a, &b, 0xFF0000FF, 0, 1.0f, 0, nullptr, nullptr)) ++added;
    EXPECT_EQ(added, TRAIL_POINT_COUNT);
    TrailsDropAll();
}

TEST_F(ServicesTest, SpecialSlotsOutsideTheTableDrawNothing) {
    WorldSetLevel(&WorldA, 2);
    WorldInfo = &WorldA;
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    for (int slot : {-1, 0, 220, 286, 287, -2, 100000}) EXPECT_EQ(GameSpecialSlotDraw(slot, &matrix), 0) << slot;
    EXPECT_STREQ(GameSpecialTable[220].name, "pickup_220");
    EXPECT_STREQ(GameSpecialTable[10].name, "blasterbolt");
    EXPECT_EQ(GameSpecialTable[0].name, nullptr);
}

// Slots 0-31 hold the level's switches: set when their flags carry bit 0 or 8. A range that leaves the
// 32 slots, or starts or counts below 0, is never "all set".
TEST_F(ServicesTest, SwitchRangesAreAllSetOnlyInsideTheSlots) {
    static LevelObject on{}, stayOpen{}, off{};
    on.flags = 0x1;
    stayOpen.flags = 0x100;
    off.flags = 0x20;
    for (LevelObject*& slot : LevelObjectSlots) slot = &on;
    LevelObjectSlots[5] = &stayOpen;
    LevelObjectSlots[9] = &off;
    LevelObjectSlots[12] = nullptr;
    struct Case {
        int first, count, set;
    };
    const Case cases[] = {
        {0, 9, 1},  {0, 10, 0}, {10, 2, 1}, {12, 1, 0}, {13, 19, 1},         {13, 20, 0},
        {31, 1, 1}, {32, 1, 0}, {-1, 2, 0}, {3, -1, 0}, {13, 0x7FFFFFFF, 0}, {0x7FFFFFF0, 0x20, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelSwitchesAllSet(c.first, c.count), c.set) << c.first << " " << c.count;
    for (LevelObject*& slot : LevelObjectSlots) slot = nullptr;
}

TEST_F(ServicesTest, LevelEndPickNextChoosesTheAreasStatusLevel) {
    struct Case {
        int level;
        int next;
    };
    const Case cases[] = {{2, 6}, {LEVEL_TITLES, LEVEL_STATUS}, {LEVEL_HUB, LEVEL_HUB}};
    for (const Case& c : cases) {
        WorldSetLevel(&WorldA, c.level);
        WorldInfo = &WorldA;
        StreamLevel = 3;
        StreamContinue = 0;
        LevelEndPickNext();
        EXPECT_EQ(NextLevel, c.next) << c.level;
        EXPECT_EQ(LevelFinished, 1);
        EXPECT_EQ(StreamContinue, 1);
    }
    StreamLevel = -1;
}

}  // namespace
