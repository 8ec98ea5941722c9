// The making rows on characters with a loaded model: creatures made at the script character or at
// locators, in groups and in crates, in a ring along a sock, on a spline; a part thrown from a special
// object; debris and explosions by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/actors_fixture.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/combat/thrown.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaimove_fixture.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "actors/parts/partservices.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/scene/zegscn.h"
#include "game/config/chartype.h"
#include "support/ai_script.h"
#include "support/capacity_cases.h"

namespace {

// What the parts asked of the debris system: the types found by name and the emissions made.
struct Emission {
    // The number TypeFind gave for the name; the tests tell emissions apart by it.
    int type;
    ZeVec3 at;
};
// A function-local static, because the recorder is installed as a plain function and can carry no
// fixture pointer. It outlives each test, so SetUp and the case loops clear it.
std::vector<Emission>& Emitted() {
    static std::vector<Emission> emitted;
    return emitted;
}
// Debris type names the recorder knows: "sparks" 7, the explosion kinds 31 and "CRATE_POP"; every other
// name (the rest of the explosion kinds) has no debris.
int TypeFind(const char* name) {
    // The comparison is exact, so a name must arrive in this spelling: lower case for the numbered
    // explosion, upper case for the crate.
    if (strcmp(name, "sparks") == 0) return 7;
    if (strcmp(name, "explosion_31") == 0) return 131;
    if (strcmp(name, "CRATE_POP") == 0) return 130;
    return -1;
}
// Copies the point rather than keeping the pointer, so that the record can be read after the row
// has returned.
void EmitOnce(int32_t*, int type, const ZeVec3* at, int) { Emitted().push_back({type, *at}); }

// Fixture for running the making rows against a real object table, with the debris services
// replaced by the recorder above. A test runs a row through Run, reads the new creatures back with
// Made, and calls Clear before running another row. The caller is the one creature that exists
// beforehand, and Made leaves it out.
class GameAICreate : public ActorsTest {
protected:
    // Has to agree with the word "type=type005" used throughout the tests.
    static constexpr int TYPE = 5;

    void SetUp() override {
        ActorsTest::SetUp();
        // Only this type gets a model, which is why a creature of TYPE + 1 cannot be made.
        LoadType(TYPE, {ANIMSLOT_IDLE});
        // The hook table is shared by the whole program, so it is saved here and put back in
        // TearDown. The value-initialised replacement offers the name lookup and nothing else.
        savedHooks = *AISysGameHooksGet();
        AISysGameHooks hooks{};
        hooks.characterType = CharacterIdFromName;
        AISysGameHooksSet(&hooks);
        std::memset(static_cast<void*>(&level), 0, sizeof level);
        std::memset(static_cast<void*>(locators), 0, sizeof locators);
        // Each locator gets its own x (10, 20, 30) and path fraction (0.125, 0.25, 0.375), so a
        // creature's place and path show which one it came from.
        for (int i = 0; i < 3; ++i) {
            snprintf(locators[i].name, sizeof locators[i].name, "spawn%02d", i + 1);
            locators[i].pos = {10.0f * float(i + 1), 0.0f, 5.0f};
            locators[i].yaw = 0x4000;
            locators[i].pathPos.fraction = 0.125f * float(i + 1);
        }
        level.locators = locators;
        level.locatorCount = 3;
        WorldInfo->ai = &level;
        // Only two services are replaced; the others keep the values they had, and TearDown
        // restores the whole set.
        savedServices = PartCalls;
        PartCalls.typeFind = TypeFind;
        PartCalls.emitOnce = EmitOnce;
        Emitted().clear();
        PartsReset();
        // A fixed seed makes any random choice in the rows repeat from run to run.
        ZeRandStateSet(12345);
        caller = Make(TYPE, {1.0f, 0.0f, 2.0f});
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the caller without checking it.
        ASSERT_NE(caller, nullptr);
        // Differs from the three locators' fractions, so a path copied from the caller can be
        // recognised.
        caller->ai.pathRecord.fraction = 0.75f;
    }
    // The world's pointers are cleared before the scenes are freed, so nothing reaches freed scene
    // data through them. One of them, explosions, may point at a test's local list. The base class
    // comes last because the steps before it still use the world.
    void TearDown() override {
        PartsReset();
        PartCalls = savedServices;
        WorldInfo->ai = nullptr;
        WorldInfo->scene = nullptr;
        WorldInfo->rails = nullptr;
        WorldInfo->explosions = nullptr;
        SockRailListClear();
        ZeGScnFreeAll();
        AISysGameHooksSet(&savedHooks);
        ActorsTest::TearDown();
    }

    // Runs a row's first call with the words, as the caller's script (or the level's with null).
    int Run(GameAITest::Action action, GameObject* self, std::vector<std::string> words) {
        // The words were passed by value, so these writable pointers lead into Run's own strings
        // and are valid only until it returns.
        std::vector<char*> args;
        for (std::string& word : words) args.push_back(word.data());
        // With no self, both the instance and the character are null, which is how a level script
        // calls a row.
        AICharacter* character = self ? &self->ai : nullptr;
        return action(&level, character ? &character->instance : nullptr, character, args.data(), int(args.size()), 1,
                      DT);
    }
    // The creatures made since the set-up (every used record but the caller's).
    std::vector<GameObject*> Made() {
        std::vector<GameObject*> made;
        for (GameObject& object : table)
            if ((object.stateFlags & GOS_USED) && &object != caller) made.push_back(&object);
        return made;
    }
    // Frees the made creatures' records and pads.
    void Clear() {
        // Clearing the state flags is enough for Made to stop seeing a record. Groups in the level
        // are not touched, so tests that count members zero them separately.
        for (GameObject* object : Made()) object->stateFlags = 0;
        CharacterPadsReset();
        // The reset above released the caller's pad along with the others, so it needs a new one.
        caller->control.pad = CharacterPadTake();
    }
    // Compares axis by axis rather than by distance, so each axis may differ by up to the
    // tolerance.
    static bool At(const GameObject* object, ZeVec3 p, float tolerance = 1e-4f) {
        return std::fabs(object->pos.x - p.x) < tolerance && std::fabs(object->pos.y - p.y) < tolerance &&
               std::fabs(object->pos.z - p.z) < tolerance;
    }
    // Loads a scene with the objects, instances, specials and splines and sock 0 (four 10-unit segments
    // along x at height 1).
    void LoadScene(FixtureScene scene) { RowsWorldLoad(dir, reports, &top, end, scene, 10.0f); }

    AISysLevel level;
    // One slot more than locatorCount announces; the spare stays zeroed.
    AILocator locators[4];
    GameObject* caller = nullptr;
    AISysGameHooks savedHooks{};
    PartServices savedServices{};
};

TEST_F(GameAICreate, GameCreatureCreateMakesACreatureInPlay) {
    // The parser carves the script out of this buffer by moving the cursor, so the buffer must
    // live as long as the script is used. The local end hides the fixture's end that LoadScene
    // uses.
    std::vector<uint8_t> memory(16 * 1024);
    uint8_t* cursor = memory.data();
    uint8_t* end = memory.data() + memory.size();
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {})};
    const AiScriptText text = AiScriptWrite(d);
    AIScript* guard = AIScriptParse(&level.scripts, "guard", "guard.scp", text.text.data(), int(text.text.size()),
                                    &cursor, &end);
    ASSERT_NE(guard, nullptr);
    AIGroup* group = AIGroupCreate(&level, 2, 1.0f, 1.0f, 3.0f);
    ASSERT_NE(group, nullptr);
    AIPathPos path{};
    path.fraction = 0.5f;

    const float at[3] = {3.0f, 0.0f, -4.0f};
    // The script was parsed as "guard" and is asked for as "GUARD": the lookup ignores case.
    GameObject* made = GameCreatureCreate(TYPE, at, 0x2000, "GUARD", &path, group, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(At(made, {3.0f, 0.0f, -4.0f}));
    EXPECT_EQ(made->yaw, 0x2000);
    // Both facings start equal to the yaw, so the creature does not begin its life by turning.
    EXPECT_EQ(made->facingNow, 0x2000);
    EXPECT_EQ(made->facingWanted, 0x2000);
    EXPECT_EQ(made->kindFlags & (GOK_CREATURE | GOK_CREATED), GOK_CREATURE | GOK_CREATED);
    EXPECT_FALSE(made->kindFlags & GOK_RESPAWNABLE);
    EXPECT_EQ(made->ai.levelCharacterIndex, 0xff);
    EXPECT_TRUE(made->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(made->lifeState, LIFE_ALIVE);
    EXPECT_EQ(made->ai.spawnState, AISPAWN_IN_PLAY);
    EXPECT_FLOAT_EQ(made->ai.pathRecord.fraction, 0.5f);
    EXPECT_EQ(made->ai.group, group);
    // As the first to join, it takes the first member slot.
    EXPECT_EQ(group->members[0], made);
    EXPECT_EQ(made->ai.instance.ownScript, guard);

    // An unknown script is reported and the creature runs none; a type without a model makes nothing.
    GameObject* plain = GameCreatureCreate(TYPE, nullptr, 0, "nosuch", nullptr, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ai.instance.ownScript, nullptr);
    EXPECT_TRUE(reports.Has("GameCreatureCreate: no script \"nosuch\"")) << reports.All();
    EXPECT_EQ(GameCreatureCreate(TYPE + 1, at, 0, nullptr, nullptr, nullptr, 0), nullptr);
}

TEST_F(GameAICreate, CreateCreaturesMakesItsGroupsAtTheCallerOrAtLocators) {
    // Grouped creatures share one locator, so five creatures with three locators still stand at
    // one place. With not_grouped each locator gets one creature, and five wanted at three
    // locators gives three. A level script has no character to stand at, so without a locator it
    // makes nothing.
    struct Case {
        const char* label;
        bool levelScript;
        std::vector<std::string> words;
        int made;
        int places;   // distinct places the creatures stand at
        bool group;   // all in one group
    } cases[] = {
        {"min 2 max 2", false, {"type=type005", "mingroupsize=2", "maxgroupsize=2"}, 2, 1, true},
        {"three locators, five", false,
         {"type=type005", "groupsize=5", "locator=spawn01", "locator=spawn02", "locator=spawn03"}, 5, 1, true},
        {"three locators, not grouped", false,
         {"type=type005", "groupsize=5", "locator=spawn01", "locator=spawn02", "locator=spawn03", "not_grouped"}, 3, 3,
         false},
        {"no type", false, {"groupsize=3"}, 0, 0, false},
        {"level script without locators", true, {"type=type005", "groupsize=2"}, 0, 0, false},
        {"level script at a locator", true, {"type=type005", "groupsize=2", "locator=spawn02"}, 2, 1, true},
        {"size 0", false, {"type=type005", "groupsize=0"}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Clear();
        // Clear frees the creatures but not their groups; zeroing them gives each case an empty
        // set of groups.
        std::memset(static_cast<void*>(level.groups), 0, sizeof level.groups);
        // The row answers 1 even when it makes nothing, so the answer alone cannot tell success;
        // the counts below do.
        EXPECT_EQ(Run(GameAIActCreateCreatures, c.levelScript ? nullptr : caller, c.words), 1);
        const std::vector<GameObject*> made = Made();
        ASSERT_EQ(int(made.size()), c.made);
        std::vector<ZeVec3> places;
        for (GameObject* object : made) {
            bool seen = false;
            // A place is new only if no earlier one lies within At's tolerance, so rounding does
            // not add places.
            for (const ZeVec3& p : places) seen |= At(object, p);
            if (!seen) places.push_back(object->pos);
            EXPECT_EQ(object->typeNumber, TYPE);
            if (c.group) {
                EXPECT_NE(object->ai.group, nullptr);
                EXPECT_EQ(object->ai.group, made[0]->ai.group);
            } else {
                EXPECT_EQ(object->ai.group, nullptr);
            }
        }
        EXPECT_EQ(int(places.size()), c.places);
    }
}

TEST_F(GameAICreate, CreateCreaturesTakesTheLocatorsPlaceYawPathAndTurnedOffset) {
    Run(GameAIActCreateCreatures, caller, {"type=type005", "locator=spawn02", "xoffset=1", "zoffset=2"});
    const std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 1u);
    // The offset is turned by the locator's quarter turn: x 1 becomes z -1, z 2 becomes x 2.
    ZeVec3 turned;
    const ZeVec3 offset = {1.0f, 0.0f, 2.0f};
    // With spawn02 at (20, 0, 5), the turned offset (2, 0, -1) gives the place (22, 0, 4).
    ZeVec3RotateY(&turned, &offset, 0x4000);
    EXPECT_TRUE(At(made[0], {20.0f + turned.x, 0.0f, 5.0f + turned.z})) << made[0]->pos.x << " " << made[0]->pos.z;
    EXPECT_EQ(made[0]->yaw, 0x4000);
    EXPECT_EQ(made[0]->ai.currentLocator, &locators[1]);
    // The second locator's fraction, 0.125 * 2, and not the caller's 0.75.
    EXPECT_FLOAT_EQ(made[0]->ai.pathRecord.fraction, 0.25f);

    // At the caller: its place and its path.
    Clear();
    Run(GameAIActCreateCreatures, caller, {"type=type005"});
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_TRUE(At(Made()[0], caller->pos));
    EXPECT_FLOAT_EQ(Made()[0]->ai.pathRecord.fraction, 0.75f);
    EXPECT_EQ(Made()[0]->ai.currentLocator, nullptr);
}

// The row's own lists filled to their capacity and one past: a group holds 16 (a pass of 17 makes a group
// of 16, reported, and then one more), and 32 named locators are kept (the 33rd is reported and ignored).
TEST_F(GameAICreate, CreateCreaturesKeepsGroupsAndItsLocatorListWithinTheirSizes) {
    // One locator more than the row can keep, so the same array serves both the full and the
    // overfull run.
    AILocator many[33];
    std::memset(static_cast<void*>(many), 0, sizeof many);
    for (int i = 0; i < 33; ++i) snprintf(many[i].name, sizeof many[i].name, "loc%02d", i);
    const std::vector<CapacityCase> cases = {
        {"a group's members", AI_GROUP_MEMBERS, "CreateCreatures: more than 16 in a group",
         [&](int n) {
             std::memset(static_cast<void*>(level.groups), 0, sizeof level.groups);
             Run(GameAIActCreateCreatures, caller, {"type=type005", "groupsize=" + std::to_string(n), "nacross=4"});
             // Creatures past the group's limit are still made; only their group differs. Asking
             // for 17 gives 17 creatures, with 16 in the first one's group.
             EXPECT_EQ(Made().size(), size_t(n));
             ASSERT_NE(Made()[0]->ai.group, nullptr);
             EXPECT_EQ(Made()[0]->ai.group->memberCount, 16);
         }},
        {"the named locators", 32, "CreateCreatures: more than 32 locators",
         [&](int n) {
             // The size of 40 is larger than either number of locators, so the locators decide how
             // many are made.
             std::vector<std::string> words = {"type=type005", "groupsize=40", "not_grouped"};
             for (int i = 0; i < n; ++i) words.push_back(std::string("locator=") + many[i].name);
             // The level is pointed at the local array from here on, with a count of 33, so the
             // names in the words can be found.
             level.locators = many;
             level.locatorCount = 33;
             Run(GameAIActCreateCreatures, caller, words);
             // Ungrouped creatures come one to a locator, so 32 is also right for 33 names: the
             // last one was dropped.
             EXPECT_EQ(Made().size(), 32u);
         }},
    };
    RunCapacityCases(cases, reports, [&] { Clear(); });
}

TEST_F(GameAICreate, CreateCreaturesStopsWhenTheTableIsFull) {
    // All but two records taken: a row for five makes two and stops.
    for (int i = 0; i < GAME_OBJECT_COUNT - 3; ++i) ASSERT_NE(GameObjectAlloc(), nullptr);
    // Made also counts used records that no row created, so the check is on the growth and not on
    // the total.
    const size_t before = Made().size();
    EXPECT_EQ(Run(GameAIActCreateCreatures, caller, {"type=type005", "groupsize=5", "not_grouped"}), 1);
    EXPECT_EQ(Made().size(), before + 2);
}

TEST_F(GameAICreate, CreateCreaturesDropsEachInACrateWithGrowingDelays) {
    Run(GameAIActCreateCreatures, caller, {"type=type005", "groupsize=3", "crate_height=5", "crate_delay=0.5"});
    const std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    std::vector<uintptr_t> delays;
    // The creatures are reached through the parts that carry them; dead parts and parts without a
    // passenger are passed over.
    for (int i = 0; i < PART_POOL_SIZE; ++i) {
        const Part& part = PartPool()[i];
        if (!(part.state & PARTS_ALIVE) || !part.carried) continue;
        delays.push_back(part.userValue);
        EXPECT_FALSE(part.carried->stateFlags & GOS_ACTIVE);  // it arrives with its crate
    }
    // Pool order need not be the order of making, so the delays are sorted first. Half a second is
    // stored as 500, and the three crates wait 0, 1 and 2 times that.
    std::sort(delays.begin(), delays.end());
    EXPECT_EQ(delays, (std::vector<uintptr_t>{0, 500, 1000}));
}

TEST_F(GameAICreate, CreateSockCreaturesStandInARingAcrossTheRail) {
    LoadScene({});
    Run(GameAIActCreateSockCreatures, nullptr,
        {"type=type005", "groupsize=3", "sock=0", "distance=15", "dx=1", "dy=0.5"});
    const std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 3u);
    // The expected distance from the ring's centre, which scales with the type's radius.
    const float ring = 4.0f * CharacterTypeTable[TYPE].radius;
    // Three points a third of a turn apart on a ring about the rail point (15, 1, 0) moved by (dx, dy)
    // across and up: their centre is that point.
    ZeVec3 centre = {0.0f, 0.0f, 0.0f};
    // Three evenly spaced points on a ring cancel out when averaged, which leaves only the shift:
    // dx in the first offset and dy in the second.
    float offsetX = 0.0f, offsetY = 0.0f;
    for (GameObject* object : made) {
        ZeVec3Add(&centre, &centre, &object->pos);
        offsetX += object->sockOffset[0] / 3.0f;
        offsetY += object->sockOffset[1] / 3.0f;
        EXPECT_NEAR(object->pos.x, 15.0f, 1e-3f);
        EXPECT_EQ(object->railPos.sock, 0);
        EXPECT_FALSE(object->flagsA & GOA_RAIL_BACKWARDS);
    }
    centre = {centre.x / 3.0f, centre.y / 3.0f, centre.z / 3.0f};
    // The rail's height of 1 plus dy 0.5.
    EXPECT_NEAR(centre.y, 1.5f, 1e-3f);
    // The absolute value is taken because the check leaves open which side of the rail a positive
    // dx lies on.
    EXPECT_NEAR(std::fabs(centre.z), 1.0f, 1e-3f);
    EXPECT_NEAR(offsetX, 1.0f, 1e-3f);
    EXPECT_NEAR(offsetY, 0.5f, 1e-3f);
    for (GameObject* object : made) {
        ZeVec3 d;
        ZeVec3Sub(&d, &object->pos, &centre);
        // The rail runs along x here, so the ring lies in the y-z plane and x does not enter the
        // distance.
        EXPECT_NEAR(std::sqrt(d.y * d.y + d.z * d.z), ring, 1e-3f);
    }

    // Starts on no sock make nothing: a sock number past 31, from its end or from its start, and a camera
    // or player 1 on no sock.
    for (const char* word : {"distance_from_end=5", "distance=5", "start_from_camera", "start_from_player"}) {
        SCOPED_TRACE(word);
        Clear();
        Run(GameAIActCreateSockCreatures, nullptr, {"type=type005", "sock=32", word});
        EXPECT_EQ(Made().size(), 0u);
    }
    // From the end of sock 0, backwards: at the end, facing back along it.
    Clear();
    // The four segments end at x = 40, and a distance of -10 from the end steps back to 30.
    // Without a group size the row makes one creature.
    Run(GameAIActCreateSockCreatures, nullptr, {"type=type005", "distance_from_end=-10", "backwards"});
    ASSERT_EQ(Made().size(), 1u);
    EXPECT_NEAR(Made()[0]->pos.x, 30.0f, 1e-3f);
    EXPECT_TRUE(Made()[0]->flagsA & GOA_RAIL_BACKWARDS);
}

TEST_F(GameAICreate, CreateSplineCreaturesStartTheirFollowers) {
    FixtureScene scene;
    // Three points, (0, 0, 0), (0, 0, 10) and (10, 0, 10), make two segments of 10 units. A
    // distance of 0.75 is a share of the length 20, so 15 units, which is 5 into the second
    // segment: (5, 0, 10).
    scene.splines = {{"patrol00", {0, 0, 0, 0, 0, 10, 10, 0, 10}}};
    LoadScene(scene);
    Run(GameAIActCreateSplineCreatures, nullptr,
        {"type=type005", "splinename=patrol00", "distance=0.75", "speedmultiplier=-2", "groupsize=2"});
    const std::vector<GameObject*> made = Made();
    ASSERT_EQ(made.size(), 2u);
    for (GameObject* object : made) {
        EXPECT_EQ(object->splineFollower.spline, ZeSplineFind(WorldInfo->scene, "patrol00"));
        EXPECT_FLOAT_EQ(object->splineFollower.distance, 15.0f);
        EXPECT_FALSE(object->splineFollower.looped);
        EXPECT_TRUE(At(object, {5.0f, 0.0f, 10.0f}));
        EXPECT_TRUE(At(object, SnapPoint));
        EXPECT_FLOAT_EQ(object->pushFactor, -2.0f);
        EXPECT_EQ(object->flagsA & (GOA_CURRENT_SPEED | GOA_UPDATE_SOCK_POS), GOA_CURRENT_SPEED | GOA_UPDATE_SOCK_POS);
        // The second segment runs along +x; a negative speed faces back along it.
        EXPECT_EQ(uint16_t(object->yaw), uint16_t(0x4000 + 0x8000));
    }
    Clear();
    Run(GameAIActCreateSplineCreatures, nullptr, {"type=type005", "splinename=patrol00"});
    ASSERT_EQ(Made().size(), 1u);
    // The current-speed flag belongs to a given speed multiplier; leaving the word out leaves the
    // flag off.
    EXPECT_FALSE(Made()[0]->flagsA & GOA_CURRENT_SPEED);
    Clear();
    Run(GameAIActCreateSplineCreatures, nullptr, {"type=type005", "splinename=nosuch"});
    EXPECT_EQ(Made().size(), 0u);
}

TEST_F(GameAICreate, AddPartThrowsTheSpecialsModelAsAHurtingPiece) {
    FixtureScene scene;
    scene.objects.resize(1);
    FixtureInstance instance;
    instance.translate[0] = 2.0f;
    scene.instances = {instance};
    FixtureSpecial special;
    special.name = "rock";
    special.translate[0] = 2.0f;
    scene.specials = {special};
    LoadScene(scene);
    // Set before the row runs, because the part's grow timer is expected to start at one frame's
    // time.
    FrameTime = 0.02f;
    Run(GameAIActAddPart, nullptr, {"name=rock", "y=3"});
    const Part* thrown = nullptr;
    // Keeps the last live part found; PartsReset in SetUp means that only the row can have added
    // one.
    for (int i = 0; i < PART_POOL_SIZE; ++i)
        if (PartPool()[i].state & PARTS_ALIVE) thrown = &PartPool()[i];
    ASSERT_NE(thrown, nullptr);
    const ZeVec3 at = PartPosition(thrown);
    EXPECT_FLOAT_EQ(at.x, 2.0f);
    EXPECT_FLOAT_EQ(at.y, 3.0f);
    // Tests that these bits are all set and lets others be set as well.
    EXPECT_EQ(thrown->flags & 0x29Bu, 0x29Bu);
    EXPECT_EQ(thrown->callbacks.charCollision, ThrownPieceHitTest);
    EXPECT_NE(thrown->object, nullptr);
    EXPECT_FLOAT_EQ(thrown->growTimer, 0.02f);

    // Removes the thrown piece, so that a live part below could only come from the unknown name.
    PartsReset();
    Run(GameAIActAddPart, nullptr, {"name=nosuch"});
    for (int i = 0; i < PART_POOL_SIZE; ++i) EXPECT_FALSE(PartPool()[i].state & PARTS_ALIVE);
}

TEST_F(GameAICreate, AddPartDebrisEmitsAtThePointOrTheCharacterPlusTheShift) {
    caller->at = {4.0f, 1.0f, 4.0f};
    caller->ai.instance = AIScriptInstance{};
    // Once a coordinate is given, the missing ones count as 0 and the caller's (4, 1, 4) plays no
    // part: x=1 with dx=2 gives (3, 0, 0). The second case mixes the order of the words and gives
    // 1 + 2, 2 and 3 + 1. An unknown character or debris name, or no name, emits nothing.
    struct Case {
        std::vector<std::string> words;
        bool emits;
        ZeVec3 at;
    } cases[] = {
        {{"name=sparks", "x=1", "dx=2"}, true, {3.0f, 0.0f, 0.0f}},  // "dx=" is not read as "x="
        {{"name=sparks", "dx=2", "x=1", "y=2", "z=3", "dz=1"}, true, {3.0f, 2.0f, 4.0f}},
        {{"name=sparks", "character=nosuch", "x=1"}, false, {}},
        {{"name=nosuch", "x=1"}, false, {}},
        {{"x=1"}, false, {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.words) line += word + " ";
        SCOPED_TRACE(line);
        Emitted().clear();
        Run(GameAIActAddPartDebris, caller, c.words);
        // A fatal check, because the lines below index the first emission.
        ASSERT_EQ(Emitted().size(), c.emits ? 1u : 0u);
        if (!c.emits) continue;
        EXPECT_EQ(Emitted()[0].type, 7);
        EXPECT_FLOAT_EQ(Emitted()[0].at.x, c.at.x);
        EXPECT_FLOAT_EQ(Emitted()[0].at.y, c.at.y);
        EXPECT_FLOAT_EQ(Emitted()[0].at.z, c.at.z);
    }
}

TEST_F(GameAICreate, TheExplosionListNamesItsKinds) {
    EffectList list;
    EXPECT_EQ(ExplosionListBuild(&list), EXPLOSION_KINDS);
    // Names are found without regard to case, and the answer is the index of the entry.
    EXPECT_EQ(ExplosionKindFind(&list, "crate_pop"), 30);
    EXPECT_EQ(ExplosionKindFind(&list, "EXPLOSION_07"), 7);
    // Entry 30 carries the crate's name, so there is no numbered name for it.
    EXPECT_EQ(ExplosionKindFind(&list, "explosion_30"), -1);
    EXPECT_EQ(ExplosionKindFind(&list, "nosuch"), -1);
    EXPECT_EQ(ExplosionKindFind(nullptr, "crate_pop"), -1);
    EXPECT_EQ(list.entries[31].debrisType, 131);
    // A kind whose debris was not found keeps its place in the list with type -1, so the later
    // indices do not shift.
    EXPECT_EQ(list.entries[5].debrisType, -1);
}

TEST_F(GameAICreate, MakeExplosionEmitsTheKindsDebrisAtThePointOrTheCharacter) {
    EffectList list;
    ExplosionListBuild(&list);
    // The world only borrows this local list; TearDown clears the pointer.
    WorldInfo->explosions = &list;
    caller->at = {4.0f, 1.0f, 4.0f};
    // The point counts only when all three coordinates are given. With x and y alone the explosion
    // goes to the character's whole place, (4, 1, 4), and a level script, which has no character,
    // emits nothing. The default kind shows as 131, the debris of entry 31.
    struct Case {
        const char* label;
        bool levelScript;
        std::vector<std::string> words;
        int type;  // -1: nothing emitted
        ZeVec3 at;
    } cases[] = {
        {"default kind at the character", false, {}, 131, {4.0f, 1.0f, 4.0f}},
        {"only x and y: at the character", false, {"x=1", "y=2"}, 131, {4.0f, 1.0f, 4.0f}},
        {"all three: at the point", false, {"x=1", "y=2", "z=3"}, 131, {1.0f, 2.0f, 3.0f}},
        {"a kind by name", false, {"type=Crate_Pop", "x=1", "y=2", "z=3"}, 130, {1.0f, 2.0f, 3.0f}},
        {"a kind without debris", false, {"type=explosion_05"}, -1, {}},
        {"an unknown kind", false, {"type=nosuch"}, -1, {}},
        {"a level script without a point", true, {"x=1"}, -1, {}},
        {"a level script at a point", true, {"x=1", "y=2", "z=3"}, 131, {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Emitted().clear();
        EXPECT_EQ(Run(GameAIActMakeExplosion, c.levelScript ? nullptr : caller, c.words), 1);
        ASSERT_EQ(Emitted().size(), c.type < 0 ? 0u : 1u);
        // Nothing was emitted in these cases, so there is no record to read.
        if (c.type < 0) continue;
        EXPECT_EQ(Emitted()[0].type, c.type);
        EXPECT_FLOAT_EQ(Emitted()[0].at.x, c.at.x);
        EXPECT_FLOAT_EQ(Emitted()[0].at.y, c.at.y);
        EXPECT_FLOAT_EQ(Emitted()[0].at.z, c.at.z);
    }
    EXPECT_TRUE(reports.Has("MakeExplosion: no explosion kind \"nosuch\"")) << reports.All();
}

}  // namespace
