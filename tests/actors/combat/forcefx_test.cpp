// Force effects: the lightning's flight, strike and end, its aim points, the cast; the freeze and its
// hint; the force marker's level, hold, fade and size; blade colours, trails and lights; the zip-up
// points; the combat factors.
#include <cmath>

#include "actors/combat/forcefx.h"
#include "actors/creature.h"
#include "combat_fixture.h"
#include "engine/scene/rtl.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/world/gamestate.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"

namespace {

// The force effects are driven by calling their step functions directly, one call to a frame, on
// top of the combat fixture's level and emptied pools. SetUp puts the globals they read into a
// known state: no fade, a new game state, no hint on show and a text for the freeze hint. TearDown
// takes the text and messages away again, since both outlive the test. Lightning parts are built
// by hand, so a test picks their caster, target and place.
class ForceEffects : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE});
        // Below zero no fade is under way; the marker test raises this to 0.5 to start one.
        ScreenFade = -0.1f;
        GameStateNew(&GameState);
        HudMessagesReset();
        GameTextTable[619] = "the freeze hint";
    }
    void TearDown() override {
        GameTextTable[619] = nullptr;
        HudMessagesReset();
        CombatTest::TearDown();
    }
    // Puts a lightning part into pool slot 0. The slot is the same at each call, so a new bolt
    // overwrites the last one and earlier pointers then refer to the new one.
    Part* Bolt(GameObject* source, GameObject* target, ZeVec3 at) {
        Part& part = PartPool()[0];
        part = Part{};
        part.state = PARTS_ALIVE;
        part.source = source;
        part.target = target;
        ZeMtxIdentity(&part.matrix);
        PartSetPosition(&part, at);
        return &part;
    }
};

TEST_F(ForceEffects, LightningHomesOnItsTargetAndStrikesWithinReach) {
    GameObject* caster = Fighter(0, {0, 0.5f, 0});
    GameObject* target = Fighter(0, {2, 0.5f, 0});
    Part* part = Bolt(caster, target, caster->at);
    ForceLightningPartMotion(part, 0.1f);
    EXPECT_NEAR(PartPosition(part).x, 0.25f, 1e-4f);  // 2.5 a second
    EXPECT_FALSE(part->flags & PARTF_THROWN);
    // Three more steps of 0.25 bring it about 1 unit from the caster, past the 0.5 that marks it
    // as thrown, with the target still a unit away.
    for (int i = 0; i < 3; ++i) ForceLightningPartMotion(part, 0.1f);
    EXPECT_TRUE(part->flags & PARTF_THROWN);  // beyond 0.5 of the caster: it has left
    // Twenty steps could cover 5 units, far more than is left, so the limit only ends the loop if
    // the strike never comes.
    for (int i = 0; i < 20 && (part->state & PARTS_ALIVE); ++i) ForceLightningPartMotion(part, 0.1f);
    EXPECT_FALSE(part->state & PARTS_ALIVE);
    EXPECT_EQ(target->health, 2);
    // A target that dies ends the bolt at its next step; so does a missing caster.
    Part* again = Bolt(caster, target, caster->at);
    target->lifeState = LIFE_DYING;
    ForceLightningPartMotion(again, 0.1f);
    EXPECT_FALSE(again->state & PARTS_ALIVE);
    // The target is a living character this time, so the rule for dying targets cannot be what
    // ends the bolt.
    Part* orphan = Bolt(nullptr, caster, {1, 0.5f, 0});
    ForceLightningPartMotion(orphan, 0.1f);
    EXPECT_FALSE(orphan->state & PARTS_ALIVE);
}

// Bits 1 or 4 alone aim halfway between body and head, 1 and 2 together aim at the head, and bit 8
// changes nothing. With the body at 0.5 and a height of 2, the three aim heights are 0.5, 1.0 and
// 1.5.
TEST_F(ForceEffects, TheTargetPointBitsChooseTheAimPoint) {
    GameObject* target = Fighter(0, {0, 0.5f, 0});
    target->height = 2.0f;
    const ZeVec3 body = target->at, head = {body.x, body.y + 1.0f, body.z};
    struct Case {
        uint8_t bits;
        float y;
    } cases[] = {{0, body.y}, {1, (body.y + head.y) / 2}, {4, (body.y + head.y) / 2}, {3, head.y}, {7, head.y},
                 {8, body.y}};
    for (const Case& c : cases) {
        // The bolt hangs straight above the target, so its distance is just the difference in
        // height: 9.5, 9 or 8.5.
        Part* part = Bolt(target, target, {0, 10, 0});
        part->targetPoints = c.bits;
        EXPECT_NEAR(ForceLightningReach(part), 10.0f - c.y, 1e-4f) << int(c.bits);
    }
    EXPECT_EQ(ForceLightningReach(Bolt(target, nullptr, {0, 0, 0})), 0.0f);
}

TEST_F(ForceEffects, TheCastThrowsABoltEveryQuarterSecondWhileTheTargetLives) {
    GameObject* caster = Fighter(0, {0, 0.5f, 0});
    // The wall at x = 5 stands between the two and does not hold back the cast.
    GameObject* target = Fighter(0, {8, 0.5f, 0});
    caster->control.lightningTarget = target;
    int casts = 0;
    for (int i = 0; i < 60; ++i) {
        // The parts are not stepped here, so thrown bolts stay in the pool and a higher count
        // means a new cast. The comparison adds one for a frame, however many parts that cast
        // made.
        const int before = PartCountOfType(-1);
        ForceLightningCast(caster);
        casts += PartCountOfType(-1) > before;
        EXPECT_EQ(caster->control.action, ACTION_LIGHTNING);
    }
    EXPECT_EQ(casts, 4);  // at 0, 0.25, 0.5 and 0.75 s
    target->lifeState = LIFE_DYING;
    ForceLightningCast(caster);
    EXPECT_EQ(caster->control.lightningTarget, nullptr);
    EXPECT_EQ(caster->control.action, ACTION_NONE);
}

TEST_F(ForceEffects, TheFreezeHoldsItsTargetAndHintsOnceInStoryPlay) {
    GameObject* caster = Fighter(0, {0, 0.5f, 0});
    GameObject* frozen = Fighter(0, {2, 0.5f, 0});
    ForceFreezeNotify(caster, frozen);
    EXPECT_EQ(caster->control.frozenTarget, frozen);
    EXPECT_EQ(HintCurrentId(), 619);
    GameObject* other = Fighter(0, {4, 0.5f, 0});
    ForceFreezeNotify(caster, other);  // one frozen target at a time
    EXPECT_EQ(caster->control.frozenTarget, frozen);
    // The hold lasts about 180 updates. It must still be there after 179, and the two calls that
    // follow leave one frame to spare for rounding in the timer.
    for (int i = 0; i < 179; ++i) ForceFreezeUpdate(caster);
    EXPECT_EQ(caster->control.frozenTarget, frozen);
    ForceFreezeUpdate(caster);
    ForceFreezeUpdate(caster);
    EXPECT_EQ(caster->control.frozenTarget, nullptr);
    // Marked complete, the hint shows no more; in free play no hint shows.
    HudMessagesReset();
    // The messages were cleared just before, so an id of -1 shows that the freeze itself raised no
    // hint.
    HintSetComplete(619);
    ForceFreezeNotify(caster, other);
    EXPECT_EQ(HintCurrentId(), -1);
    // Without this release the next freeze would be turned away, as one target is held at a time,
    // and the free play check would prove nothing.
    ForceFreezeRelease(caster);
    // Takes back the completed mark, leaving free play as the only reason for the hint to stay
    // away.
    GameState.messagesShown = 0;
    FreePlay = 1;
    ForceFreezeNotify(caster, other);
    EXPECT_EQ(HintCurrentId(), -1);
    // Cancelling the caster's action lets it go.
    caster->control.action = ACTION_FORCE;
    // The free play freeze was not released, so there is still a held target for the cancel to let
    // go.
    CharacterActionCancel(caster, 0);
    EXPECT_EQ(caster->control.frozenTarget, nullptr);
    FreePlay = 0;
}

// Strong red gives 1, strong green 2, and red with blue 4. Index 3 is blue and also what remains:
// grey and yellow get it too.
TEST_F(ForceEffects, BladeColourIndexFromTheClassColour) {
    struct Case {
        unsigned char rgb[3];
        int index;
    } cases[] = {{{200, 10, 10}, 1}, {{10, 200, 10}, 2},   {{200, 10, 200}, 4},
                 {{10, 10, 200}, 3}, {{100, 100, 100}, 3}, {{200, 200, 10}, 3}};
    for (const Case& c : cases) EXPECT_EQ(BladeColourIndex(c.rgb), c.index) << int(c.rgb[0]) << int(c.rgb[1]);
    // A class beyond the table reads class 0.
    EXPECT_EQ(CharacterClassColour(48), CharacterClassColour(0));
    EXPECT_EQ(CharacterClassColour(-1), CharacterClassColour(0));
}

// Walks one marker through its whole life, so each stage starts from the level, hold and target
// the stage before left behind. The order of the blocks matters.
TEST_F(ForceEffects, TheMarkerRisesHoldsAndFallsAndClearsUnderAFade) {
    static ForceObject objects[2];
    static ForceArena arena;
    // The arena and its objects are static and keep their contents if the test runs again, so they
    // are cleared by hand.
    arena = ForceArena{};
    arena.objects = objects;
    arena.count = 2;
    for (ForceObject& object : objects) {
        object = ForceObject{};
        object.extents = {1, 1, 1};
    }
    WorldInfo->forceArena = &arena;
    GameObject* player = Fighter(0, {0, 0.5f, 0}, true);
    CharacterControl& c = player->control;
    // One frame: the candidate is put in first, then the marker rises towards it or, with null,
    // holds and falls.
    auto frame = [&](ForceObject* candidate) {
        c.forceCandidate = candidate;
        ForceTargetMarkerUpdate(player, 0);
    };
    // Up by the frame time to the full level (0.1), where the hold starts.
    frame(&objects[0]);
    EXPECT_NEAR(c.markerLevel, DT, 1e-6f);
    EXPECT_EQ(c.markerTarget, &objects[0]);
    for (int i = 0; i < 6; ++i) frame(&objects[0]);
    EXPECT_NEAR(c.markerLevel, 0.1f, 1e-6f);
    // The hold stays at its full value as long as the candidate is there; it starts to run down
    // once the candidate is gone.
    EXPECT_NEAR(c.markerHold, 0.333f, 1e-6f);
    // The candidate gone: full while the hold lasts, then down at half the frame time.
    int held = 0;
    while (c.markerLevel >= 0.1f && held < 100) {
        frame(nullptr);
        ++held;
    }
    // The loop also counts the frame on which the level first drops, hence the one added. At 60
    // frames a second that makes about 21; the tolerance takes up rounding.
    EXPECT_NEAR(held, 0.333f / DT + 1, 1.5f);
    const float level = c.markerLevel;
    frame(nullptr);
    EXPECT_NEAR(level - c.markerLevel, DT / 2, 1e-5f);
    // Falling from 0.1 at half the frame time takes about 12 frames at 60 a second, so 20 reach
    // zero, where the target is dropped as well.
    for (int i = 0; i < 20; ++i) frame(nullptr);
    EXPECT_EQ(c.markerLevel, 0.0f);
    EXPECT_EQ(c.markerTarget, nullptr);
    // A fade clears it and a delay of 0.2 s follows, during which it does not grow.
    for (int i = 0; i < 3; ++i) frame(&objects[1]);
    EXPECT_GT(c.markerLevel, 0.0f);
    ScreenFade = 0.5f;
    frame(&objects[1]);
    EXPECT_EQ(c.markerLevel, 0.0f);
    EXPECT_EQ(c.markerTarget, nullptr);
    ScreenFade = -0.1f;
    // At 60 frames a second, 11 frames are 0.183 s, just inside the delay; the three after them
    // make 0.233 s, just past it.
    for (int i = 0; i < 11; ++i) frame(&objects[1]);
    EXPECT_EQ(c.markerLevel, 0.0f);
    for (int i = 0; i < 3; ++i) frame(&objects[1]);
    EXPECT_GT(c.markerLevel, 0.0f);
    // A force object no longer in the world is let go.
    arena.count = 0;
    // The level is still above zero here, so the target goes because the arena no longer counts
    // it, not because the marker has faded out.
    frame(nullptr);
    EXPECT_EQ(c.markerTarget, nullptr);
    WorldInfo->forceArena = nullptr;
}

// The size is normally the largest extent times 1.125: 0.4 gives 0.45. For 2, 0.1 and 0.1 the
// average, 0.733, takes its place and gives 0.825.
TEST_F(ForceEffects, TheMarkersSizeFollowsTheBoxOfItsTarget) {
    static ForceObject objects[3];
    static ForceCluster cluster;
    struct Case {
        const char* name;
        ZeVec3 extents;
        float size;
    } cases[] = {
        {"small", {0.4f, 0.2f, 0.2f}, 0.45f},
        {"large is held at 1", {2, 2, 2}, 1.0f},
        {"a long extent counts as the average", {2.0f, 0.1f, 0.1f}, 2.2f / 3 * 1.125f},
    };
    CharacterControl control{};
    for (const Case& c : cases) {
        objects[0] = ForceObject{};
        objects[0].centre = {1, 2, 3};
        objects[0].extents = c.extents;
        control.markerTarget = &objects[0];
        control.markerKind = COMBAT_MARKER_FORCE;
        ForceMarkerPlace(&control);
        EXPECT_NEAR(control.markerSize, c.size, 1e-4f) << c.name;
        EXPECT_NEAR(control.markerCentre.y, 2.0f, 1e-5f) << c.name;
    }
    // A force object of pieces: the box round the visible pieces' centres; with none visible, its own.
    cluster = ForceCluster{};
    for (int m = 0; m < 3; ++m) {
        objects[m] = ForceObject{};
        objects[m].extents = {0.2f, 0.2f, 0.2f};
        objects[m].centre = {static_cast<float>(m) * 0.3f, static_cast<float>(m) * 0.2f, static_cast<float>(m) * 0.1f};
        objects[m].cluster = &cluster;
        cluster.members[m] = &objects[m];
    }
    cluster.count = 3;
    objects[2].flags |= FOF_USED_UP;  // broken off
    // The control still marks objects[0], now a piece of the cluster. The two visible centres are
    // 0 and 0.3 apart in x, so the box's middle is 0.15 and its longest side 0.3; the pieces' own
    // extents of 0.2 do not widen it.
    ForceMarkerPlace(&control);
    EXPECT_NEAR(control.markerCentre.x, 0.15f, 1e-5f);
    EXPECT_NEAR(control.markerSize, 0.3f * 1.125f, 1e-4f);
    for (ForceObject& piece : objects) piece.flags |= FOF_USED_UP;
    // With no piece left the marker falls back on objects[0] itself: its centre at x = 0 and its
    // extent of 0.2.
    ForceMarkerPlace(&control);
    EXPECT_NEAR(control.markerCentre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(control.markerSize, 0.2f * 1.125f, 1e-4f);
}

// Three lights to a blade make four blades for type 74, two for type 8 and one for type 0. All
// three types get the same four streak pairs, so the number of blades comes from the type and not
// from the locators.
TEST_F(ForceEffects, BladesAddThreeLightsEach) {
    // The light store is static and handed over once, so its memory lasts as long as the lights
    // that use it.
    static uint8_t* lights = nullptr;
    if (!lights) {
        static uint8_t store[32 * sizeof(RtlLight) + 16];
        lights = store;
        uint8_t* at = store;
        RtlInitDynamicLights(&at, store + sizeof store, 32);
    }
    LoadType(74, {ANIMSLOT_IDLE});
    LoadType(8, {ANIMSLOT_IDLE});
    for (int type : {74, 8, 0}) {
        CharacterParams& params = *CharacterTypeTable[type].params;
        for (int b = 0; b < 4; ++b) {
            params.streakLocators[b][0] = static_cast<uint8_t>(2 * b);
            params.streakLocators[b][1] = static_cast<uint8_t>(2 * b + 1);
        }
    }
    struct Case {
        int type;
        int lights;
    } cases[] = {{74, 12}, {8, 6}, {0, 3}};
    for (const Case& c : cases) {
        // Frees all 32 lights, so those of the previous row neither count nor take up room.
        for (int id = 0; id < 32; ++id) RtlDynamicLightSetType(id, RTL_NONE);
        const int before = RtlDynamicLightsInUse();
        GameObject* object = Fighter(c.type, {0, 0.5f, 0});
        object->control.weaponOut = 1;
        SaberBladeLights(object);
        EXPECT_EQ(RtlDynamicLightsInUse() - before, c.lights) << c.type;
        // With the weapon away the same character must add none; the lights it lit a moment ago
        // are freed first so that they do not hide this.
        object->control.weaponOut = 0;
        for (int id = 0; id < 32; ++id) RtlDynamicLightSetType(id, RTL_NONE);
        SaberBladeLights(object);
        EXPECT_EQ(RtlDynamicLightsInUse(), before) << c.type;
    }
    // Without its streak pair a blade has no ends and no lights.
    for (int id = 0; id < 32; ++id) RtlDynamicLightSetType(id, RTL_NONE);
    // One missing end is enough to leave the blade out; the first locator of the pair is still
    // set.
    CharacterTypeTable[0].params->streakLocators[0][1] = CHARACTER_LOCATOR_NONE;
    GameObject* object = Fighter(0, {2, 0.5f, 0});
    object->control.weaponOut = 1;
    SaberBladeLights(object);
    EXPECT_EQ(RtlDynamicLightsInUse(), 0);
    EXPECT_EQ(SaberBladeUpdate(object, 0), 0.0f);
}

// A point with no force object turns active at the first update, while one tied to a force object
// waits until that is completed.
TEST_F(ForceEffects, ZipUpPointsTurnActiveWithTheirForceObject) {
    static ZipUp zips[2];
    static ForceObject gate;
    gate = ForceObject{};
    zips[0] = ZipUp{};
    zips[1] = ZipUp{};
    zips[1].forceObject = &gate;
    WorldInfo->zipUps = zips;
    WorldInfo->zipUpCount = 2;
    ZipUpsUpdate();
    EXPECT_EQ(zips[0].state, 1);
    EXPECT_EQ(zips[1].state, 0);
    gate.flags |= FOF_COMPLETED;
    ZipUpsUpdate();
    EXPECT_EQ(zips[1].state, 1);
    // The points are static to this test, so the world must not keep a pointer to them for the
    // next one.
    WorldInfo->zipUps = nullptr;
    WorldInfo->zipUpCount = 0;
}

TEST_F(ForceEffects, ZipUpPointsShowOnlyForACharacterThatRidesThem) {
    LoadType(3, {ANIMSLOT_IDLE});
    // The type table is shared, so the flags are kept here and put back at the end.
    const uint32_t flags0 = CharacterTypeTable[0].flags, flags3 = CharacterTypeTable[3].flags;
    CharacterTypeTable[0].flags &= ~uint32_t{CHARF_ZIPUP};
    CharacterTypeTable[3].flags |= CHARF_ZIPUP;
    GameObject* rider = Fighter(3, {2, 0.5f, 0});
    GameObject* walker = Fighter(0, {0, 0.5f, 0});
    struct Case {
        const char* name;
        GameObject* player;
        int freePlay;
        int unlocked;  // a type the player may choose, -1 none
        bool shown;
    } cases[] = {
        {"a rider in the party", rider, 0, -1, true},
        {"no rider in the party", walker, 0, -1, false},
        {"no party at all", nullptr, 0, -1, false},
        {"a rider to choose in free play", walker, 1, 3, true},
        {"a rider to choose outside free play", walker, 0, 3, false},
        {"only walkers to choose in free play", walker, 1, 0, false},
    };
    for (const Case& c : cases) {
        PlayerSlots[0] = c.player;
        PlayerSlots[1] = nullptr;
        FreePlay = c.freePlay;
        // A row with -1 gets a count of zero, so the 0 stored in the list below does not make type
        // 0 a choice.
        UnlockedCharacterCount = c.unlocked < 0 ? 0 : 1;
        UnlockedCharacters[0] = static_cast<uint8_t>(c.unlocked < 0 ? 0 : c.unlocked);
        EXPECT_EQ(ZipUpPointsShown(), c.shown) << c.name;
    }
    FreePlay = 0;
    UnlockedCharacterCount = 0;
    PlayerSlots[0] = nullptr;
    CharacterTypeTable[0].flags = flags0;
    CharacterTypeTable[3].flags = flags3;
}

// Both values are first moved off their resting state, 1 for a factor and 0 for a word, so that
// the reset is seen to work.
TEST_F(ForceEffects, CombatFactorsReset) {
    PlayerCombatFactor[1] = 3.0f;
    PlayerCombatWords[0][1] = 7;
    PlayerCombatFactorsReset();
    EXPECT_EQ(PlayerCombatFactor[1], 1.0f);
    EXPECT_EQ(PlayerCombatWords[0][1], 0);
}

}  // namespace
