// Force objects built from the level's list: the records and what their names find, the capacities and
// bad values, the arena's room, save and restore, the look-ups, and what the characters code uses.
#include <gtest/gtest.h>

#include <cstring>

#include "actors/control.h"
#include "engine/scene/zespecial.h"
#include "force_fixture.h"
#include "game/objects/pickups.h"
#include "support/capture.h"

namespace {

TEST_F(ForceTest, TheBuildFindsEachRecordsSpecialShadowDecalAndPartner) {
    const std::string longName = "abcdefghijklmnopqrst";  // the list's longest name, 20 characters
    Load({{"crate", BOX_ONE, 1, 0, 0, true},
          {"crate_shadow", BOX_HALF, 1, 0, 0},
          {"vase", BOX_TWO},
          {"vase_decal", BOX_HALF},
          {"door_a", BOX_ONE, 4},
          {"door_b", BOX_ONE, 4},
          {"lift", BOX_ONE, 6},
          {"liftb", BOX_ONE, 6},
          {"gate_left_x", BOX_ONE},
          {"gate_b", BOX_ONE},
          {longName},
          {longName + "_shadow"},
          {longName + "_decal"}},
         {ForceEntry("crate", 5), ForceEntry("vase", 25), ForceEntry("door_a", 11), ForceEntry("lift", 11),
          ForceEntry("gate_left_x", 11), ForceEntry(longName, 0), ForceEntry("nosuch", 0)});
    int count = 0;
    ForceObjectList(&WorldA, &count);
    EXPECT_EQ(count, 6) << "a record whose special the scene lacks makes no object";

    const ForceObject* crate = Find("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->shadow.obj.get(), WorldA.scene->specials.get() + 1);
    EXPECT_NE(crate->anim, nullptr);
    EXPECT_EQ(crate->speedScale, 0.0f);
    EXPECT_EQ(crate->centre.y, 0.5f) << "the box's middle over the animated position";

    const ForceObject* vase = Find("vase");
    ASSERT_NE(vase, nullptr);
    EXPECT_EQ(vase->decal.obj.get(), WorldA.scene->specials.get() + 3);
    EXPECT_FALSE(Shown(ZeSpecialGetInstance(&vase->decal))) << "a decal waits hidden";
    EXPECT_FALSE(vase->flags & FOF_DECAL_GROWN);
    EXPECT_TRUE(Shown(vase->instance));

    // Partners: the name up to and including its first "_", then "b"; without "_", the name then "b".
    struct PartnerCase {
        const char* name;
        int partnerSpecial;  // -1 none
    };
    for (const PartnerCase& c : {PartnerCase{"door_a", 5}, PartnerCase{"lift", 7}, PartnerCase{"gate_left_x", 9}}) {
        const ForceObject* object = Find(c.name);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_TRUE(object->flags & FOF_PARTNER) << c.name;
        EXPECT_EQ(object->partner.obj.get(), WorldA.scene->specials.get() + c.partnerSpecial) << c.name;
        EXPECT_FALSE(Shown(ZeSpecialGetInstance(&object->partner))) << c.name;
        EXPECT_TRUE(Shown(object->instance)) << "the restart shows the partnered object itself";
    }
    EXPECT_EQ(Arena().partnerCount, 3) << "each partnered object once";

    // The longest name takes its suffixes whole.
    const ForceObject* longest = Find(longName.c_str());
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->shadow.obj.get(), WorldA.scene->specials.get() + 11);
    EXPECT_EQ(longest->decal.obj.get(), WorldA.scene->specials.get() + 12);
}

TEST_F(ForceTest, TheReachIsSquaredWithinItsBounds) {
    struct Case {
        float reach, squared;
    };
    const Case cases[] = {{0.1f, 0.0625f}, {0.25f, 0.0625f}, {3.0f, 9.0f}, {100.0f, 10000.0f}, {1000.0f, 10000.0f}};
    std::vector<ForcePiece> pieces;
    std::vector<SpecialListEntry> list;
    for (const Case& c : cases) {
        pieces.push_back({"rock" + std::to_string(list.size())});
        list.push_back(ForceEntry(pieces.back().name, FORCE_PLAIN));
        list.back().reach = c.reach;
    }
    Load(pieces, list);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(ForceObjectAt(&WorldA, int(i))->reachSquared, cases[i].squared) << cases[i].reach;
}

TEST_F(ForceTest, AListOfFourHundredRecordsBuildsThreeHundredEightyFour) {
    Load({{"rock"}}, std::vector<SpecialListEntry>(400, ForceEntry("rock", FORCE_PLAIN)));
    int count = 0;
    EXPECT_NE(ForceObjectList(&WorldA, &count), nullptr);
    EXPECT_EQ(count, FORCE_OBJECTS_MAX);
    EXPECT_EQ(ForceObjectAt(&WorldA, FORCE_OBJECTS_MAX), nullptr);
}

// Nine movers name group 0: eight join it, the ninth none; 129 members name cluster 5: it takes 128; group
// 8, group -1 and cluster 192 are refused.
// Each is reported once, at the level load, and no record reaches outside the arena's tables.
TEST_F(ForceTest, GroupsHoldEightMoversClustersHold128AndBadGroupsAndClustersAreRefusedOnce) {
    std::vector<ForcePiece> pieces;
    std::vector<SpecialListEntry> list;
    for (int i = 0; i < 9; ++i) {
        pieces.push_back({"block" + std::to_string(i), BOX_ONE, float(i), 0, 0, true});
        list.push_back(ForceEntry(pieces.back().name, FORCE_MOVER_UP, 0));
    }
    pieces.push_back({"stray_up", BOX_ONE, 0, 0, 9, true});
    list.push_back(ForceEntry("stray_up", FORCE_MOVER_X, 8));
    pieces.push_back({"stray_down", BOX_ONE, 0, 0, 10, true});
    list.push_back(ForceEntry("stray_down", FORCE_MOVER_DOWN, -1));
    pieces.push_back({"cog_far", BOX_ONE, 0, 0, 11, true});
    list.push_back(ForceEntry("cog_far", FORCE_CLUSTER_MEMBER, 192));
    pieces.push_back({"cog", BOX_ONE, 0, 0, 12, true});
    list.push_back(ForceEntry("cog", FORCE_CLUSTER_MEMBER, 191));
    // One member more than a cluster holds.
    for (int i = 0; i <= FORCE_CLUSTER_MEMBERS; ++i) {
        pieces.push_back({"gear" + std::to_string(i), BOX_ONE, float(i % 16), 0, float(13 + i / 16)});
        list.push_back(ForceEntry(pieces.back().name, FORCE_CLUSTER_MEMBER, 5));
    }
    ReportCapture capture;
    Load(pieces, list);
    ForceObjectsRestart(&WorldA);

    for (int i = 0; i < 8; ++i) EXPECT_EQ(ForceObjectAt(&WorldA, i)->group, 0) << i;
    EXPECT_EQ(ForceObjectAt(&WorldA, 8)->group, -1);
    EXPECT_EQ(Arena().groups[0].limit, 8);
    EXPECT_EQ(Arena().groupOrderCount[0], 8);
    EXPECT_EQ(Find("stray_up")->group, -1);
    EXPECT_EQ(Find("stray_down")->group, -1);
    EXPECT_EQ(Find("cog_far")->cluster, nullptr);
    EXPECT_EQ(ForceObjectGroup(&WorldA, Find("cog")), 191);
    EXPECT_EQ(ForceGroupKind(&WorldA, 191), FORCE_CLUSTER_MEMBER);
    EXPECT_EQ(ForceGroupKind(&WorldA, 192), -1);
    EXPECT_EQ(capture.Count("would be mover 9 of force group 0"), 1) << capture.All();
    EXPECT_EQ(capture.Count("names force group 8"), 1);
    EXPECT_EQ(capture.Count("names force group -1"), 1);
    EXPECT_EQ(capture.Count("names force cluster 192"), 1);
    EXPECT_EQ(Arena().clusters[5].count, FORCE_CLUSTER_MEMBERS);
    EXPECT_EQ(Find("gear127")->cluster, &Arena().clusters[5]);
    EXPECT_EQ(Find("gear128")->cluster, nullptr);
    EXPECT_EQ(capture.Count("force cluster 5 holds 128 objects; \"gear128\" is left out"), 1);
}

// The arena's room is checked before anything is carved: the report names the shortfall plus what the
// pickups need, and the world goes on without force objects.
TEST_F(ForceTest, AnArenaThatDoesNotFitCarvesNothingAndReportsTheShortfall) {
    Load({{"rock"}}, {ForceEntry("rock", FORCE_PLAIN)}, false);
    uint8_t* const start = WorldA.memCursor;
    uint8_t* const end = WorldA.memEnd;
    ForceArenaInit(&WorldA);
    const long needed = WorldA.memCursor - start;
    ASSERT_GT(needed, 0);
    WorldA.memCursor = start;
    WorldA.memEnd = start + needed - 100;
    memset(start, 0xAB, size_t(needed - 100));
    ReportCapture capture;
    ForceArenaInit(&WorldA);
    const int expected = 100 + PickupBufferBytes(&WorldA);
    WorldA.memEnd = end;
    EXPECT_TRUE(capture.Has("Buffer overflow - please save at least " + std::to_string(expected) + " bytes."))
        << capture.All();
    EXPECT_EQ(WorldA.memCursor, start);
    EXPECT_EQ(WorldA.noForce, 1);
    EXPECT_EQ(WorldA.forceArena, nullptr);
    for (long i = 0; i < needed - 100; ++i)
        if (start[i] != 0xAB) FAIL() << "byte " << i << " was written";
}

// A level without force objects (a cut-scene or status level, or one whose arena did not fit) answers every
// look-up with nothing, and its frame and restart do nothing.
TEST_F(ForceTest, ALevelWithoutForceObjectsAnswersEveryLookUpWithNull) {
    Load({{"rock"}}, {ForceEntry("rock", FORCE_PLAIN)});
    ZeSpecial rock{};
    ASSERT_TRUE(ZeSpecialFind(WorldA.scene, &rock, "rock"));
    WorldA.noForce = 1;
    int count = -1;
    EXPECT_EQ(ForceObjectList(&WorldA, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Find("rock"), nullptr);
    EXPECT_EQ(ForceObjectFind(&WorldA, nullptr, &rock), nullptr);
    EXPECT_EQ(ForceObjectAt(&WorldA, 0), nullptr);
    EXPECT_EQ(ForceObjectCount(&WorldA, nullptr, 0, 0), 0);
    ForceObjectsUpdate(&WorldA);
    ForceObjectsRestart(&WorldA);
    SaveForceObjectStates(&WorldA);
}

TEST_F(ForceTest, FindByNameIgnoresCaseAndByHandleComparesTheInstance) {
    Load({{"Crate_Big"}, {"lamp"}, {"plank"}}, {ForceEntry("Crate_Big", FORCE_PLAIN), ForceEntry("plank", 5)});
    ForceObject* crate = Find("crate_big");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(Find("CRATE_BIG"), crate);
    EXPECT_EQ(Find("crate"), nullptr);
    ZeSpecial handle{};
    ASSERT_TRUE(ZeSpecialFind(WorldA.scene, &handle, "plank"));
    EXPECT_EQ(ForceObjectFind(&WorldA, "crate_big", &handle), Find("plank")) << "a handle wins over the name";
    ASSERT_TRUE(ZeSpecialFind(WorldA.scene, &handle, "lamp"));
    EXPECT_EQ(ForceObjectFind(&WorldA, nullptr, &handle), nullptr);
}

// The one-object restart a level object's force link runs: the object worked to its end is back at its
// start, its clip and its shadow's at their first frame, its flags, countdown and stack place reset, shown
// only when it was shown at the level's first restart, and named once in its group's order however often
// it restarts. Objects of no arena (or null) are left alone.
TEST_F(ForceTest, OneObjectRestartsToItsStartAndKeepsItsGroupOrderEntry) {
    Load({{"lift", BOX_ONE, 0, 0, 0, true},
          {"lift_shadow", BOX_HALF, 0, 0, 0, true},
          {"ghost", BOX_ONE, 2, 0, 0, true, false}},
         {ForceEntry("lift", FORCE_MOVER_UP, 2, 0.75f), ForceEntry("ghost", FORCE_ANIMATED)});
    ForceObject* lift = Find("lift");
    ForceObject* ghost = Find("ghost");
    lift->flags |= FOF_WORKED | FOF_HELD;
    ForceAnimStart(&lift->shadow);
    FramesUntil([&] { return (lift->flags & FOF_COMPLETED) != 0; });
    ASSERT_TRUE(lift->flags & FOF_COMPLETED);
    ghost->instance->flags |= ZE_GSCN_INST_SHOWN;
    ghost->flags |= FOF_COMPLETED;
    for (int round = 0; round < 3; ++round) {
        ForceObjectRestart(&WorldA, lift);
        ForceObjectRestart(&WorldA, ghost);
    }
    EXPECT_EQ(Y(lift), 0.0f);
    EXPECT_EQ(lift->anim->time, 1.0f);
    EXPECT_FALSE(lift->anim->flags & 0x1F);
    EXPECT_EQ(lift->shadowAnim->time, 1.0f);
    EXPECT_EQ(lift->flags & (FOF_COMPLETED | FOF_HELD | FOF_RETURN_SOUND_PLAYED), FOF_RETURN_SOUND_PLAYED);
    EXPECT_EQ(lift->returnCountdown, 0.75f);
    EXPECT_EQ(lift->stackPosition, -1);
    EXPECT_EQ(lift->speedScale, 0.0f);
    EXPECT_TRUE(Shown(lift->instance));
    EXPECT_FALSE(Shown(ghost->instance)) << "hidden at the first restart";
    EXPECT_FALSE(ghost->flags & FOF_COMPLETED);
    EXPECT_EQ(Arena().groupOrderCount[2], 1);
    EXPECT_EQ(Arena().groupOrder[2][0], 0);

    ForceObject stray = *lift;
    stray.flags = FOF_COMPLETED;
    ForceObjectRestart(&WorldA, &stray);
    ForceObjectRestart(&WorldA, nullptr);
    EXPECT_EQ(stray.flags, FOF_COMPLETED);
}

// The characters' motion start and stop, and the pose of a special's clip at a frame.
TEST_F(ForceTest, MotionStartsAndStopsAndASpecialsClipIsPosedAtAFrame) {
    Load({{"lift", BOX_ONE, 0, 0, 0, true}, {"rock", BOX_ONE, 2}},
         {ForceEntry("lift", FORCE_ANIMATED), ForceEntry("rock", FORCE_PLAIN)});
    ForceObject* lift = Find("lift");
    ForceObject* rock = Find("rock");
    EXPECT_EQ(ForceAnimStart(&lift->special), 1);
    EXPECT_TRUE(lift->anim->flags & 0x1);
    EXPECT_EQ(ForceAnimStart(&rock->special), 0);
    lift->speedScale = 0.6f;
    lift->flags |= FOF_HELD | FOF_WORKED;
    ForceObjectMotionStop(lift);
    EXPECT_FALSE(lift->anim->flags & 0x1);
    EXPECT_EQ(lift->speedScale, 0.0f);
    EXPECT_EQ(lift->flags & (FOF_HELD | FOF_WORKED), FOF_WORKED);

    ZeMtx first, last, untouched;
    memset(&untouched, 0x7f, sizeof untouched);
    ZeMtx matrix = untouched;
    EXPECT_EQ(ForceSpecialAnimEvaluate(&rock->special, 1.0f, &matrix), 0);
    EXPECT_EQ(memcmp(&matrix, &untouched, sizeof matrix), 0);
    ASSERT_EQ(ForceSpecialAnimEvaluate(&lift->special, 1.0f, &first), 1);
    ASSERT_EQ(ForceSpecialAnimEvaluate(&lift->special, kForceClipFrames, &last), 1);
    EXPECT_NE(memcmp(&first, &last, sizeof first), 0) << "the clip moves between its first and last frame";
}

TEST_F(ForceTest, GroupAddAndRemoveStackTheirOwnGroupAndSetItsState) {
    Load({{"a", BOX_ONE, 0, 0, 0, true}, {"b", BOX_TWO, 1, 0, 0, true}},
         {ForceEntry("a", FORCE_MOVER_UP, 3), ForceEntry("b", FORCE_MOVER_UP, 3)});
    ForceObject* a = Find("a");
    ForceObject* b = Find("b");
    ForceGroup* groups = Arena().groups;
    groups[0].state = FORCE_GROUP_MOVING;
    ForceGroupAdd(a, groups, 3, FORCE_MOVER_UP);
    ForceGroupAdd(b, groups, 3, FORCE_MOVER_UP);
    EXPECT_EQ(groups[0].state, FORCE_GROUP_MOVING) << "group 0 keeps moving";
    EXPECT_EQ(groups[3].state, FORCE_GROUP_JOINED);
    EXPECT_EQ(groups[3].memberCount, 2);
    EXPECT_EQ(groups[3].full, 1);
    EXPECT_EQ(groups[3].head, b);
    EXPECT_EQ(b->nextMember, a);
    EXPECT_EQ(b->stackPosition, 1);
    EXPECT_EQ(b->stackOffset, 1.0f);
    EXPECT_EQ(groups[3].stackHeight, 3.0f);
    // A full group takes no one, and the refused mover keeps its stack position.
    a->stackPosition = -1;
    ForceGroupAdd(a, groups, 3, FORCE_MOVER_UP);
    EXPECT_EQ(a->stackPosition, -1);
    EXPECT_EQ(groups[3].memberCount, 2);
    ForceGroupRemove(b, groups, 3, FORCE_MOVER_UP);
    EXPECT_EQ(groups[3].state, FORCE_GROUP_LEFT);
    EXPECT_EQ(groups[0].state, FORCE_GROUP_MOVING);
    EXPECT_EQ(groups[3].head, a);
    EXPECT_EQ(groups[3].full, 0);
    EXPECT_EQ(groups[3].stackHeight, 1.0f);
    ForceGroupRemove(a, groups, 3, FORCE_MOVER_UP);
    ForceGroupRemove(a, groups, 3, FORCE_MOVER_UP);
    EXPECT_EQ(groups[3].memberCount, 0);
    EXPECT_EQ(groups[3].head, nullptr);
}

// Three blocks of heights 2, 1 and 0.5 saved as a stack come back bottom first, each raised by the
// extents of those below it; saving again writes the same stack.
class ForceStackTest : public ForceTest {
protected:
    void LoadStack(const LevelSaveDesc& desc) {
        const std::string bytes = LevelSaveBytes(desc);
        memcpy(WorldA.saveRecord, bytes.data(), sizeof(LevelSaveRecord));
        Load({{"pillar"},
              {"low", BOX_ONE, 0, 0, 0, true},
              {"tall", BOX_TWO, 2, 0, 0, true},
              {"thin", BOX_HALF, 4, 0, 0, true}},
             {ForceEntry("low", FORCE_MOVER_UP, 2), ForceEntry("tall", FORCE_MOVER_UP, 2),
              ForceEntry("thin", FORCE_MOVER_UP, 2)});
    }
    // The scene's special indices of the three blocks.
    static constexpr uint16_t kLow = 1, kTall = 2, kThin = 3;
};

TEST_F(ForceStackTest, ASavedStackOfThreeIsRebuiltBottomFirst) {
    LevelSaveDesc desc;
    desc.forceUsed = {0, 1, 2};
    desc.forceGroups[2].ids = {kTall, kLow, kThin};
    LoadStack(desc);
    ForceObject* tall = Find("tall");
    ForceObject* low = Find("low");
    ForceObject* thin = Find("thin");
    EXPECT_EQ(Y(tall), 0.0f);
    EXPECT_EQ(Y(low), 2.0f);
    EXPECT_EQ(Y(thin), 3.0f);
    EXPECT_EQ(low->anim->poseOffset.y, 2.0f) << "the animated pose is raised too";
    const ForceGroup& group = Arena().groups[2];
    EXPECT_EQ(group.memberCount, 3);
    EXPECT_EQ(group.head, thin);
    EXPECT_EQ(group.stackHeight, 3.5f);
    for (const ForceObject* block : {tall, low, thin}) {
        EXPECT_TRUE(block->flags & FOF_COMPLETED) << block->name;
        EXPECT_EQ(block->anim->time, 10.0f) << "at the clip's last frame";
        EXPECT_FALSE(block->anim->flags & 0x1) << "stopped";
    }
    EXPECT_EQ(thin->stackPosition, 2);

    // A frame keeps them where they are; saving writes the stack bottom first again.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Y(thin), 3.0f);
    memset(WorldA.saveRecord, 0, sizeof(LevelSaveRecord));
    SaveForceObjectStates(&WorldA);
    const LevelSaveForceGroup& saved = WorldA.saveRecord->forceGroups[2];
    EXPECT_EQ(saved.count, 3);
    EXPECT_EQ(saved.ids[0], kTall);
    EXPECT_EQ(saved.ids[1], kLow);
    EXPECT_EQ(saved.ids[2], kThin);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(LevelSaveBit(WorldA.saveRecord->forceUsed, i)) << i;
}

// A member gone from the level is skipped and adds no height; a saved count above eight is cut to eight;
// used bits past the objects and ids that name no block change nothing.
TEST_F(ForceStackTest, AMissingMemberIsSkippedAndBadSavedValuesAreHarmless) {
    LevelSaveDesc desc;
    desc.forceUsed = {0, 2, 3, 200, 383};
    desc.forceGroups[2].ids = {kTall, 999, kThin, 0, 0, 0, 0, 0};
    desc.forceGroups[2].count = 200;
    desc.forceGroups[7].ids = {kLow};  // low belongs to group 2
    LoadStack(desc);
    EXPECT_EQ(Y(Find("tall")), 0.0f);
    EXPECT_EQ(Y(Find("thin")), 2.0f);
    EXPECT_EQ(Arena().groups[2].memberCount, 2);
    EXPECT_EQ(Arena().groups[7].memberCount, 0);
    int count = 0;
    ForceObjectList(&WorldA, &count);
    EXPECT_EQ(count, 3);
}

// Breakables come back finished (hidden, their decal full grown), a partnered object gone, an object that
// finished when struck finished, and saving writes the same masks.
TEST_F(ForceTest, SavedBreakablesPartnersAndStruckObjectsComeBackFinished) {
    LevelSaveDesc desc;
    desc.forceUsed = {0, 1, 2, 3, 4};
    desc.forceSecond = {3};
    const std::string bytes = LevelSaveBytes(desc);
    memcpy(WorldA.saveRecord, bytes.data(), sizeof(LevelSaveRecord));
    Load({{"vase", BOX_TWO},
          {"vase_decal", BOX_HALF},
          {"pot"},
          {"door_a"},
          {"door_b"},
          {"statue"},
          {"barrel"},
          {"barrel_decal", BOX_HALF}},
         {ForceEntry("vase", FORCE_BREAKABLE), ForceEntry("pot", FORCE_BREAKABLE_HELD),
          ForceEntry("door_a", FORCE_PARTNERED, 0, 2.0f), ForceEntry("statue", FORCE_PLAIN, 0, 0, 0x20, 0x4),
          ForceEntry("barrel", FORCE_PLAIN, 0, 0, 0x20, 0x4)});
    const ForceObject* vase = Find("vase");
    EXPECT_FALSE(Shown(vase->instance));
    EXPECT_TRUE(Shown(ZeSpecialGetInstance(&vase->decal)));
    EXPECT_EQ(vase->flags & (FOF_DONE | FOF_DECAL_GROWN), FOF_DONE | FOF_DECAL_GROWN);
    EXPECT_EQ(ZeSpecialGetInstance(&vase->decal)->matrix.m[0][0], 1.0f) << "full size";
    EXPECT_FALSE(Shown(Find("pot")->instance));
    const ForceObject* door = Find("door_a");
    EXPECT_FALSE(Shown(door->instance));
    EXPECT_TRUE(door->flags & FOF_USED_UP);
    EXPECT_FALSE(Shown(Find("statue")->instance)) << "struck and finished: its second bit";
    EXPECT_TRUE(Shown(Find("barrel")->instance)) << "used, not finished: only at its end";
    EXPECT_FALSE(Shown(ZeSpecialGetInstance(&Find("barrel")->decal)));

    memset(WorldA.saveRecord, 0, sizeof(LevelSaveRecord));
    SaveForceObjectStates(&WorldA);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(LevelSaveBit(WorldA.saveRecord->forceUsed, i)) << i;
    EXPECT_TRUE(LevelSaveBit(WorldA.saveRecord->forceSecond, 3)) << "a restored finish stays finished";
    EXPECT_FALSE(LevelSaveBit(WorldA.saveRecord->forceSecond, 4));
}

// The characters' use: the force test, the count (throwable, in range) and the pick of the nearest.
TEST_F(ForceTest, TheForceTestCountAndPickFollowVisibilityUseHoldersAndReach) {
    Load({{"rock", BOX_ONE, 1, 0, 0},
          {"pot", BOX_ONE, 2, 0, 0},
          {"lever", BOX_ONE, 0, 0, 5},
          {"hidden", BOX_ONE, 0, 0, 1, false, false},
          {"spent", BOX_ONE, 0, 0, 1},
          {"taken", BOX_ONE, 0, 0, 1},
          {"far", BOX_ONE, 30, 0, 0},
          {"slider", BOX_ONE, 0, 0, 2, true}},
         {ForceEntry("rock", FORCE_PLAIN), ForceEntry("pot", FORCE_BREAKABLE_HELD), ForceEntry("lever", 5),
          ForceEntry("hidden", FORCE_PLAIN), ForceEntry("spent", FORCE_PLAIN), ForceEntry("taken", FORCE_PLAIN),
          ForceEntry("far", FORCE_PLAIN), ForceEntry("slider", FORCE_MOVER_X, 1)});
    for (int i = 0; i < 2; ++i) Frame();  // the boxes and centres
    Character me(0, 0.5f, 0), other(0, 0.5f, 0);
    Find("spent")->flags |= FOF_USED_UP;
    Find("taken")->holder = &other.object;
    // The slider's group moves for the other character.
    Arena().groups[1].state = FORCE_GROUP_MOVING;
    Arena().groups[1].holder = other.object.controlPtr;

    struct Case {
        const char* name;
        bool passes;
    };
    for (const Case& c : {Case{"rock", true}, Case{"pot", true}, Case{"lever", true}, Case{"hidden", false},
                          Case{"spent", false}, Case{"taken", false}, Case{"far", true}, Case{"slider", false}})
        EXPECT_EQ(ForceObjectTest(&me.object, Find(c.name)), c.passes ? 1 : 0) << c.name;
    EXPECT_EQ(ForceObjectTest(&other.object, Find("taken")), 1) << "its own holder may";
    EXPECT_EQ(ForceObjectTest(&other.object, Find("slider")), 1) << "the group moves for it";

    int count = 0;
    ForceObject* list = ForceObjectList(&WorldA, &count);
    EXPECT_EQ(list, Find("rock"));
    EXPECT_EQ(count, 8);
    EXPECT_EQ(ForceObjectCount(&WorldA, &me.object, 0, 0), 4);  // rock, pot, lever, far
    EXPECT_EQ(ForceObjectCount(&WorldA, &me.object, 1, 0), 3);  // rock, pot, far
    EXPECT_EQ(ForceObjectCount(&WorldA, &me.object, 1, 1), 2);  // rock and pot within 3 of me
    EXPECT_EQ(ForceObjectCount(&WorldA, &me.object, 0, 1), 2);  // the lever is 5 away
    EXPECT_EQ(ForceObjectCount(&WorldA, nullptr, 0, 1), 4) << "no character: no range";
    EXPECT_EQ(ForceObjectPick(&me.object), Find("rock"));
    me.object.pos = {2.2f, 0.5f, 0.0f};
    EXPECT_EQ(ForceObjectPick(&me.object), Find("pot"));
    me.object.pos = {0.0f, 0.5f, 50.0f};
    EXPECT_EQ(ForceObjectPick(&me.object), nullptr);
}

// Cancelling a force hold on a cluster lets every member go; a release uses every member up and ends its
// holder's action.
TEST_F(ForceTest, CancelAndReleaseActOnEveryMemberOfACluster) {
    Load({{"cog1", BOX_ONE, 0, 0, 0, true}, {"cog2", BOX_ONE, 1, 0, 0, true}, {"cog3", BOX_ONE, 2, 0, 0, true}},
         {ForceEntry("cog1", FORCE_CLUSTER_MEMBER, 5), ForceEntry("cog2", FORCE_CLUSTER_MEMBER, 5),
          ForceEntry("cog3", FORCE_CLUSTER_MEMBER, 5)});
    Character me(0, 0, 0, 0);
    ForceObject* members[] = {Find("cog1"), Find("cog2"), Find("cog3")};
    auto hold = [&] {
        me.object.control.action = ACTION_FORCE;
        me.object.control.forceObject = members[1];
        for (ForceObject* member : members) {
            member->flags |= FOF_HELD | FOF_IN_USE;
            member->holder = &me.object;
        }
    };
    hold();
    CharacterActionCancel(&me.object, 0);
    EXPECT_EQ(me.object.control.action, ACTION_NONE);
    EXPECT_EQ(me.object.control.forceObject, nullptr);
    for (ForceObject* member : members) {
        EXPECT_FALSE(member->flags & FOF_HELD) << member->name;
        EXPECT_EQ(member->holder, nullptr) << member->name;
        EXPECT_FALSE(member->flags & FOF_USED_UP) << member->name;
    }

    hold();
    ForceObjectRelease(members[0]);
    EXPECT_EQ(me.object.control.forceObject, nullptr);
    EXPECT_EQ(me.object.control.action, ACTION_NONE);
    for (ForceObject* member : members) {
        EXPECT_EQ(member->flags & (FOF_IN_USE | FOF_USED_UP), FOF_USED_UP) << member->name;
        EXPECT_EQ(member->holder, nullptr) << member->name;
    }

    // A partner link in action 32 is ended; actions below 9 are no special action and stay.
    Character partner(1, 0, 0);
    partner.object.control.action = 31;
    me.object.control.action = ACTION_HOLD_END;
    me.object.control.heldObject = &partner.object;
    CharacterActionCancel(&me.object, 0);
    EXPECT_EQ(partner.object.control.action, ACTION_NONE);
    EXPECT_EQ(me.object.control.heldObject, nullptr);
    me.object.control.action = 0;
    me.object.control.forceObject = members[0];
    CharacterActionCancel(&me.object, 0);
    EXPECT_EQ(me.object.control.action, 0);
    EXPECT_EQ(me.object.control.forceObject, members[0]);
}

}  // namespace
