// The level text's object blocks: obstacles, equivalent-object sets, teleports, turrets and doors.
#include <cmath>

#include "engine/core/zecarve.h"
#include "game/cutscene/cut.h"
#include "game/objects/turret.h"
#include "objects_fixture.h"

namespace {

using Values = std::vector<LevelTextValue>;

// The pairs come in by value and are moved into the block. A bare keyword is passed as a pair with
// an empty value.
LevelTextBlock Obstacle(Values values) { return {"obstacle", std::move(values)}; }

// Each test here gives level text to Configure and then reads the lists it left in WorldA. Objects
// and splines are found by name in the scene loaded below, so a name absent from it, such as
// "missing" or "door_path2", stands for a reference that can't be resolved.
class ConfigObjectsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        // A spline takes three floats a point, and the point counts matter: "short_path" and
        // "tele_3" have three, "door_path" and "tele_4" four, "tele_5" five, "cam_two" two. Adding
        // or dropping a point changes which blocks are accepted in the tests below.
        LoadScene(SceneOf({{"gate", {10, 0, 0}},
                           {"gate_b", {14, 2, 0}},
                           {"lever", {0, 0, 5}},
                           {"gun", {0, 3, 0}},
                           {"gun2", {5, 3, 0}}},
                          {{"door_path", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}},
                           {"short_path", {0, 0, 0, 1, 0, 0, 2, 0, 0}},
                           {"tele_3", {0, 0, 0, 1, 0, 0, 2, 0, 0}},
                           {"tele_4", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}},
                           {"tele_5", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}},
                           {"cam_two", {0, 0, 0, 1, 0, 0}}}));
    }
};

// Each keyword is a substring search in the whole block; "cogwen" counts only as a whole word.
TEST_F(ConfigObjectsTest, KeywordsSetTheirFlags) {
    struct Case {
        const char* keyword;
        // The whole flag word, compared for equality, so a keyword that also sets a bit it
        // shouldn't fails as well.
        uint32_t flags;
    };
    // Some rows guard against overlaps between keywords. "protocol" gives 0x600, which includes
    // the 0x200 of "cogwen", while "players_1_and_2_only" doesn't contain the text "players_only"
    // and so gives its own bit alone.
    const Case cases[] = {
        {"any_contact", 0x1},
        {"non_tiptoe", 0x4000},
        {"no_player_collision", 0x2},
        {"sfx_loop", 0x4},
        {"locked", 0x8},
        {"lock=interface", 0x10},
        {"check_ground", 0x40},
        {"stay_open", 0x100},
        {"cogwen", 0x200},
        {"cogwenish", 0x0},
        {"protocol", 0x600},
        {"dooranim_waitoff", 0x800},
        {"on_anim_start", 0x8000},
        {"reset_anims", 0x10000},
        {"auto_start", 0x40000},
        {"players_only", 0x80000},
        {"active_players_only", 0x180000},  // also "players_only"
        {"players_1_and_2_only", 0x200000},
        {"relock", 0x400000},
        {"all_players", 0x800000},
        {"force_complete", 0x1000000},
        {"no_camera_trigger", 0x2000000},
        {"door_become_normal", 0x4000000},
    };
    // Every keyword gets a block of its own, in table order, so object i belongs to case i and no
    // keyword can leak into another's flags.
    LevelTextDesc desc;
    for (const Case& c : cases) desc.blocks.push_back(Obstacle({{"obj=", Quoted("gate")}, {c.keyword, ""}}));
    Configure(desc);
    // A fatal check, since the loop below reads one object for each case.
    ASSERT_EQ(WorldA.levelObjectCount, static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Object(static_cast<int>(i))->flags, cases[i].flags) << cases[i].keyword;
}

// Options form a comma list that must touch the closing quote of the name, and the reading ends at
// the first thing that isn't an option.
TEST_F(ConfigObjectsTest, PartOptionsCountOnlyRightBehindTheName) {
    Configure(
        "obstacle_start obj=\"gate\",trigger,no_collision obj=\"gate_b\" ,stop obj=\"lever\",shove,bogus,stop "
        "obj=\"missing\",stop obstacle_end");
    ASSERT_EQ(WorldA.levelObjectCount, 1);
    const LevelObject* object = Object(0);
    ASSERT_EQ(object->partCount, 3);  // the name the scene lacks makes no part
    EXPECT_EQ(object->parts[0].options, LOP_TRIGGER | LOP_NO_COLLISION);
    // The space before ",stop" cuts it off from the name, so the part has no options.
    EXPECT_EQ(object->parts[1].options, 0);
    // "bogus" ends the list, so the "stop" behind it isn't taken although it is a valid option
    // elsewhere.
    EXPECT_EQ(object->parts[2].options, LOP_SHOVE);
    EXPECT_EQ(object->parts[0].keyId, -1);
    // The parts lie in the same record as their object, so the size grows with the parts made:
    // three here, not the four names written.
    EXPECT_EQ(object->recordSize, sizeof(LevelObject) + 3 * sizeof(LevelObjectPart));
}

// The object's box is the union of its colliding parts' boxes; with none colliding the first part's box;
// without parts the centre and radius are 0.
TEST_F(ConfigObjectsTest, GeometryCoversTheCollidingParts) {
    // One block for each case: two colliding parts, two parts that both refuse collision, and a
    // name that the scene lacks.
    Configure(
        "obstacle_start obj=\"gate\" obj=\"gate_b\" obstacle_end "
        "obstacle_start obj=\"gate_b\",no_collision obj=\"gate\",no_collision obstacle_end "
        "obstacle_start obj=\"nothing\" obstacle_end");
    ASSERT_EQ(WorldA.levelObjectCount, 3);
    const LevelObject* both = Object(0);
    // Both boxes have half size 1, so "gate" at x 10 spans 9 to 11 and "gate_b" at x 14 spans 13
    // to 15.
    EXPECT_FLOAT_EQ(both->parts[1].centre.x, 14.0f);
    EXPECT_FLOAT_EQ(both->parts[1].halfWidth, 1.0f);
    EXPECT_FLOAT_EQ(both->parts[1].halfHeight, 1.0f);
    // x 9 .. 15, y -1 .. 3, z -1 .. 1: half sizes 3, 2, 1.
    EXPECT_FLOAT_EQ(both->centre.x, 12.0f);
    EXPECT_FLOAT_EQ(both->centre.y, 1.0f);
    EXPECT_FLOAT_EQ(both->centre.z, 0.0f);
    // The radius is the largest half size times the root of 3, here 3 x 1.732 = 5.196. It isn't
    // the box's own half diagonal, which would be the root of 9 + 4 + 1, about 3.742.
    EXPECT_NEAR(both->radius, std::sqrt(3.0f) * 3.0f, 1e-5f);
    const LevelObject* first = Object(1);
    // "First" means first in the text: this block names "gate_b" before "gate", so the centre is
    // at 14 and not at 10.
    EXPECT_FLOAT_EQ(first->centre.x, 14.0f);
    EXPECT_NEAR(first->radius, std::sqrt(3.0f), 1e-5f);
    const LevelObject* empty = Object(2);
    EXPECT_EQ(empty->partCount, 0);
    EXPECT_EQ(empty->radius, 0.0f);
    EXPECT_EQ(empty->centre.x, 0.0f);
}

TEST_F(ConfigObjectsTest, ObstacleValues) {
    // The door's block mixes good values with ones to be corrected or refused; the gadget's block
    // adds a second member to chain group 3 and a malformed "chain_interface=".
    Configure(
        "obstacle_start obj=\"gate\" type=door name=\"main_gate_with_long_name\" ter_type=3 "
        "sfx=\"Creak\" sfx_open=\"null\" sfx_open1=\"Clunk\" sfx_close=\"Slam\" sfx_locked=\"Buzz\" "
        "sfx_animating=\"Whirr\" sfx_animating_reverse=\"Rewind\" range=-2 door_close_delay=-1.5 "
        "start_wait=-0.5 camera_spline=\"cam_two\" cam_start_time=2 cam_end_time=1 cam_blend_in_time=0.5 "
        "lock_spline=\"short_path\" magnet_spline=\"short_path\" chain=3,2,5 chain_interface=4,1 obstacle_end "
        "obstacle_start obj=\"gate_b\" type=gadget range=2 chain=3,4 chain_interface=1,1,1 chain= obstacle_end");
    ASSERT_EQ(WorldA.levelObjectCount, 2);
    const LevelObject* door = Object(0);
    EXPECT_EQ(door->kind, LEVEL_OBJECT_DOOR);
    // The name keeps 15 characters; the rest of "main_gate_with_long_name" is cut off.
    EXPECT_STREQ(door->name, "main_gate_with_");
    EXPECT_EQ(door->terrainType, 3);
    EXPECT_EQ(door->sounds[LOS_OPEN], SOUND_SILENT);  // "sfx_open=" after "sfx="
    EXPECT_EQ(door->sounds[LOS_OPEN_SECOND], 11);
    EXPECT_EQ(door->sounds[LOS_CLOSE], 12);
    EXPECT_EQ(door->sounds[LOS_LOCKED], 13);
    EXPECT_EQ(door->sounds[LOS_ANIMATING], 14);
    EXPECT_EQ(door->sounds[LOS_ANIMATING_REVERSE], 15);
    // A negative range becomes 0, while the negative delays below lose their sign: -1.5 is kept as
    // 1.5 and -0.5 as 0.5.
    EXPECT_EQ(door->range, 0.0f);
    EXPECT_EQ(door->closeDelay, 1.5f);
    EXPECT_EQ(door->startWait, 0.5f);
    // The countdown starts out at the start wait.
    EXPECT_EQ(door->openCountdown, 0.5f);
    EXPECT_NE(door->cameraSpline, nullptr);
    EXPECT_EQ(door->cameraStartTime, 2.0f);
    EXPECT_EQ(door->cameraEndTime, 2.0f);  // an end before the start is refused
    EXPECT_EQ(door->cameraBlendIn, 0.5f);
    // The block gives no blend-out time, so this is the value an object has without one.
    EXPECT_EQ(door->cameraBlendOut, 1.0f);
    EXPECT_EQ(door->lockSpline, nullptr);  // three points, not two
    // The same three-point spline that the lock refused is accepted as a magnet spline.
    EXPECT_NE(door->magnetSpline, nullptr);
    // The text counts groups and phases from 1 and the object from 0, so "chain=3,2,5" is stored
    // as 2, 1, 4 and "chain_interface=4,1" as 3, 0.
    EXPECT_EQ(door->chainGroup, 2);
    EXPECT_EQ(door->chainPhase, 1);
    EXPECT_EQ(door->chainThird, 4);
    EXPECT_EQ(door->interfaceGroup, 3);
    EXPECT_EQ(door->interfacePhase, 0);
    EXPECT_EQ(door->requiredCharacter, LEVEL_OBJECT_ANY_CHARACTER);
    // The gadget asks for phase 4 of group 3, above the door's phase 2, so the group's count
    // checked below is 4. The empty "chain=" at the end of its block doesn't undo that.
    const LevelObject* gadget = Object(1);
    EXPECT_EQ(gadget->kind, LEVEL_OBJECT_GADGET);
    // The range of 2 is also kept squared.
    EXPECT_EQ(gadget->rangeSquared, 4.0f);
    EXPECT_EQ(gadget->interfaceGroup, -1);  // three numbers where two are wanted
    // Group 3's phase count follows its highest phase.
    EXPECT_EQ(WorldA.chainPhaseCounts[2], 4);
    // Every sound the objects name is announced to the level; silent and missing ones are not.
    EXPECT_EQ(Announced(), (std::vector<int>{11, 12, 13, 14, 15}));
}

// "trigger_sock=" needs rails and finite, in-range numbers; nothing is converted before the tests.
TEST_F(ConfigObjectsTest, TriggerSockIsRefusedWithoutRailsAndOutOfRange) {
    // The first value is well formed and is refused for want of rails. The others have an index
    // outside 0 to 31, one far too large for an integer, a negative second number, or no second
    // number.
    for (const char* value : {"3,1.0", "-1,1.0", "32,1", "99999999999999999999999999999999999999999,1", "3,-1", "3"}) {
        SCOPED_TRACE(value);
        // The list is dropped before each value, so that the count is 1 again and Object(0) is the
        // object this value made.
        WorldA.levelObjects = nullptr;
        WorldA.levelObjectCount = 0;
        Configure(std::string("obstacle_start obj=\"gate\" trigger_sock=") + value + " obstacle_end");
        ASSERT_EQ(WorldA.levelObjectCount, 1);
        EXPECT_EQ(Object(0)->triggerSock, -1);
    }
}

TEST_F(ConfigObjectsTest, TheListStopsAtTheLevelMemoryEndAndTheLevelGoesOn) {
    const std::string block = "obstacle_start obj=\"gate\" obj=\"gate_b\" obstacle_end ";
    // The size of one object with two parts, which is what each block below makes.
    const int recordSize = static_cast<int>(sizeof(LevelObject) + 2 * sizeof(LevelObjectPart));
    // The cursor is aligned before the room is measured, so that padding in front of the list
    // can't eat into the space counted out below.
    ZeCarveAlign(&WorldA.memCursor, WorldA.memEnd, 16);
    uint8_t* const end = WorldA.memEnd;
    // Room for two and a half records: the third object has to be refused whole, not written up to
    // the end.
    WorldA.memEnd = WorldA.memCursor + 2 * recordSize + recordSize / 2;
    Configure(block + block + block);
    EXPECT_EQ(WorldA.levelObjectCount, 2);
    EXPECT_TRUE(reports.Has("Buffer overflow - please save at least")) << reports.All();
    EXPECT_LE(WorldA.memCursor, WorldA.memEnd);
    // The last part of the last object that fitted is complete.
    EXPECT_STREQ(Object(1)->parts[1].special.obj->name.get(), "gate_b");
    // The real end is put back for whatever uses the world after this. The checks above are
    // EXPECTs, which carry on after a failure, so this line is still reached.
    WorldA.memEnd = end;
}

TEST_F(ConfigObjectsTest, AtMost256ObjectsAnd64EquivalentSets) {
    std::string text;
    // One block more than the limit, as with the 65 sets below; the surplus one is dropped and the
    // rest stay.
    for (int i = 0; i < 257; ++i) text += "obstacle_start obstacle_end ";
    for (int i = 0; i < 65; ++i)
        text += "equivalentobject_start obj=\"gate\" obj=\"lever\" obj=\"none\" equivalentobject_end ";
    Configure(text);
    EXPECT_EQ(WorldA.levelObjectCount, LEVEL_OBJECT_MAX);
    ASSERT_EQ(WorldA.equivalentSetCount, EQUIVALENT_SET_MAX);
    // Handles and following sets are reached through helper functions rather than by indexing.
    // "none" isn't in the scene, so each set holds two handles out of three names.
    EquivalentObjectSet* set = WorldA.equivalentSets;
    EXPECT_EQ(set->count, 2);
    EXPECT_STREQ(EquivalentObjectHandles(set)[1].obj->name.get(), "lever");
    EXPECT_EQ(EquivalentObjectNext(set)->count, 2);
}

TEST_F(ConfigObjectsTest, TeleportsNeedAFourPointSpline) {
    // The three-point and five-point splines make no teleport, so the two "tele_4" blocks become
    // entries 0 and 1.
    Configure(
        "teleport_start spline=\"tele_3\" teleport_end teleport_start spline=\"tele_5\" teleport_end "
        "teleport_start spline=\"tele_4\" duration=2.5 range=3 1_way obj=\"lever\" teleport_end "
        "teleport_start spline=\"tele_4\" duration=-1 teleport_end");
    ASSERT_EQ(WorldA.teleportCount, 2);
    const Teleport& first = WorldA.teleports[0];
    EXPECT_EQ(first.spline->count, 4);
    EXPECT_EQ(first.duration, 2.5f);
    EXPECT_EQ(first.rangeSquared, 9.0f);
    EXPECT_EQ(first.flags, TELEPORT_ONE_WAY | TELEPORT_RANGE_GIVEN);
    EXPECT_STREQ(first.target.obj->name.get(), "lever");
    const Teleport& second = WorldA.teleports[1];
    // A duration of -1 isn't kept; the teleport has 5 instead.
    EXPECT_EQ(second.duration, 5.0f);
    // Without "range=" the range-given flag stays clear, and without "obj=" the target handle is
    // empty.
    EXPECT_EQ(second.flags, 0);
    EXPECT_FALSE(second.target.scene);
}

// Degrees become 16-bit angle units (x 182.04445, truncated); a value whose angle does not fit 32 bits
// is refused and the field keeps what it had.
TEST_F(ConfigObjectsTest, TurretAngles) {
    struct Case {
        const char* keys;
        int32_t minX, maxX, minY, maxY, disabledX, disabledY;
    };
    // A range is spread evenly about 0: 90 degrees gives 45 each way, 45 x 182.04445 = 8192. A
    // negative range swaps the signs of the ends, -0.01 degrees is -1.82 and truncates to -1, and
    // 12000000 degrees is about 2.18e9 units, past the 32-bit limit of about 2.147e9, so the
    // earlier -8192 stays.
    const Case cases[] = {
        {"range_x_rot=90", -8192, 8192, 0, 0, 0, 0},
        {"range_x_rot=90 min_x_rot=-10 max_y_rot=45.5", -1820, 8192, 0, 8283, 0, 0},
        {"range_y_rot=-60", 0, 0, 5461, -5461, 0, 0},
        {"disabled_rot_x=30 disabled_rot_y=-0.01", 0, 0, 0, 0, 5461, -1},
        {"range_y_rot=99999999999999999999999999999999999999999 max_y_rot=20000000", 0, 0, 0, 0, 0, 0},
        {"range_x_rot=90 max_x_rot=-99999999 min_x_rot=12000000", -8192, 8192, 0, 0, 0, 0},
    };
    std::string text;
    // All the turrets name the same object, which is allowed, and turret i belongs to case i.
    for (const Case& c : cases) text += std::string("turret_start obj=\"gun\" ") + c.keys + " turret_end ";
    Configure(text);
    ASSERT_NE(WorldA.turrets, nullptr);
    ASSERT_EQ(WorldA.turrets->count, static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Turret& t = WorldA.turrets->turrets[i];
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(t.minX, c.minX);
        EXPECT_EQ(t.maxX, c.maxX);
        EXPECT_EQ(t.minY, c.minY);
        EXPECT_EQ(t.maxY, c.maxY);
        EXPECT_EQ(t.disabledX, c.disabledX);
        EXPECT_EQ(t.disabledY, c.disabledY);
    }
}

TEST_F(ConfigObjectsTest, TurretValues) {
    // The first block's object isn't in the scene, so it makes no turret and "left_gun" is entry
    // 0.
    Configure(
        "turret_start obj=\"missing\" name=\"nothing\" turret_end "
        "turret_start obj=\"gun\" name=\"left_gun\" view_range=30 fire_range=20 fire_interval=0.5 "
        "hitpoints=7 fire_offset_y=1 fire_offset2_z=2 inactive predictive no_x_rot snap_rot disables "
        "can_hit_platforms SPACESHIP sfx_fire=\"Bang\" turret_end "
        "turret_start obj=\"gun2\" BADGUY MARROWCLAN turret_end");
    ASSERT_EQ(WorldA.turrets->count, 2);
    const Turret& gun = WorldA.turrets->turrets[0];
    EXPECT_STREQ(gun.name, "left_gun");
    EXPECT_EQ(gun.viewRange, 30.0f);
    EXPECT_EQ(gun.fireRange, 20.0f);
    EXPECT_EQ(gun.fireInterval, 0.5f);
    EXPECT_EQ(gun.hitPoints, 7);
    // The saved hit points and saved flags start out equal to the current ones.
    EXPECT_EQ(gun.savedHitPoints, 7);
    EXPECT_EQ(gun.fireOffset.y, 1.0f);
    EXPECT_EQ(gun.fireOffset2.z, 2.0f);
    // No keyword names the second-offset flag; giving "fire_offset2_z=" sets it.
    EXPECT_EQ(gun.flags, TURRETF_INACTIVE | TURRETF_PREDICTIVE | TURRETF_NO_X_ROT | TURRETF_SNAP_ROT |
                             TURRETF_DISABLES | TURRETF_HITS_PLATFORMS | TURRETF_SECOND_OFFSET);
    EXPECT_EQ(gun.savedFlags, gun.flags);
    EXPECT_EQ(gun.kind, 1);
    EXPECT_EQ(gun.fireSound, 16);
    EXPECT_EQ(Announced(), std::vector<int>{16});
    const Turret& other = WorldA.turrets->turrets[1];
    EXPECT_EQ(other.kind, 6);
    // This turret's block has no numbers or sound, so these four checks show the values a turret
    // has by default.
    EXPECT_EQ(other.fireInterval, 1.0f);
    EXPECT_EQ(other.viewRange, 70.0f);
    EXPECT_EQ(other.fireRange, 50.0f);
    EXPECT_EQ(other.fireSound, -1);
    // The search by name ignores case and returns the entry in the list itself, not a copy.
    EXPECT_EQ(TurretFind(WorldA.turrets, "LEFT_GUN"), &gun);
}

TEST_F(ConfigObjectsTest, Doors) {
    // Four of the six blocks fail or repeat: "door_path" already has its door, "short_path" has
    // only three points, "door_path2" isn't in the scene and "nowhere" isn't a level. The first
    // and last remain.
    Configure(
        "door_start spline=\"door_path\" level=\"MAP\" cam_spline=\"cam_two\" cam_wait=2 cam_blend_time=-1 "
        "next_sock=31 1_way cam_lookatplayers door_end "
        "door_start spline=\"door_path\" level=\"c01_b\" door_end "
        "door_start spline=\"short_path\" level=\"c01_b\" door_end "
        "door_start spline=\"door_path2\" level=\"c01_b\" door_end "
        "door_start spline=\"tele_4\" level=\"nowhere\" door_end "
        "door_start spline=\"tele_5\" level=\"c01_B\" cam_spline=\"later_cam\" next_sock=32 do_not_use door_end");
    ASSERT_EQ(WorldA.levelDoorCount, 2);
    const LevelDoor& hub = WorldA.levelDoors[0];
    EXPECT_STREQ(hub.name, "door_path");
    EXPECT_EQ(hub.targetLevel, LEVEL_HUB);
    EXPECT_EQ(hub.targetArea, AREA_HUB);
    EXPECT_EQ(hub.targetEpisode, -1);
    EXPECT_NE(hub.cameraSpline, nullptr);
    EXPECT_EQ(hub.cameraWait, 2.0f);
    // The blend time of -1 comes out as 1.
    EXPECT_EQ(hub.cameraBlendTime, 1.0f);
    EXPECT_EQ(hub.nextSock, 31);
    EXPECT_EQ(hub.flags, LEVEL_DOOR_ONE_WAY | LEVEL_DOOR_LOOK_AT_PLAYERS);
    // The level name is matched without regard to case: "c01_B" is found as level 3.
    const LevelDoor& chapter = WorldA.levelDoors[1];
    EXPECT_EQ(chapter.targetLevel, 3);
    EXPECT_EQ(chapter.targetArea, 0);
    EXPECT_EQ(chapter.targetEpisode, 0);
    // "later_cam" isn't in the scene, so the pointer is null, but its name is kept in the door.
    EXPECT_EQ(chapter.cameraSpline, nullptr);
    EXPECT_STREQ(chapter.cameraSplineName, "later_cam");
    // 31 is the highest sock accepted, as the first door shows; 32 is refused and leaves -1.
    EXPECT_EQ(chapter.nextSock, -1);
    EXPECT_EQ(chapter.flags, LEVEL_DOOR_DO_NOT_USE);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WorldA.levelDoors) % 4, 0u);
}

// An obstacle's "cut_scene=" takes the first named row that contains the text (ignoring case), past rows
// without a name; an empty text finds nothing. A door's takes the row of that very name.
TEST_F(ConfigObjectsTest, CutScenesByName) {
    // Row 0 loses its name for the test, so the search has to step over a null name, and "UT0"
    // finds row 1.
    const char* const firstName = CutSceneTable[0].name;
    CutSceneTable[0].name = nullptr;
    struct Case {
        const char* kind;
        const char* name;
        int cutScene;
    };
    // A part of a name is enough for an obstacle, as with "UT0", but not for a door, so "cut0"
    // finds nothing there. The four obstacles stand before the three doors, which the index sums
    // below rely on.
    const Case cases[] = {
        {"obstacle", "UT0", 1}, {"obstacle", "cut42", 42}, {"obstacle", "", -1}, {"obstacle", "nothing", -1},
        {"door", "Cut07", 7},   {"door", "cut0", -1},      {"door", "", -1},
    };
    // Each door on a spline of its own (a spline makes one door).
    const char* const splines[] = {"door_path", "tele_4", "tele_5"};
    std::string text;
    // Counts the splines used so far. A further door case needs a further entry in the spline
    // list.
    int doors = 0;
    for (const Case& c : cases) {
        if (std::string(c.kind) == "obstacle")
            text += std::string("obstacle_start obj=\"gate\" cut_scene=\"") + c.name + "\" obstacle_end ";
        else
            text += std::string("door_start spline=\"") + splines[doors++] + "\" level=\"c01_b\" cut_scene=\"" +
                    c.name + "\" door_end ";
    }
    Configure(text);
    // The table is shared by the whole program, so the name goes back before the ASSERTs, which
    // could leave the test early.
    CutSceneTable[0].name = firstName;
    ASSERT_EQ(WorldA.levelObjectCount, 4);
    ASSERT_EQ(WorldA.levelDoorCount, 3);
    for (int i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.kind << " \"" << c.name << "\"");
        // Obstacles and doors go into separate lists, so cases 0 to 3 are objects 0 to 3 and cases
        // 4 to 6 are doors 0 to 2.
        EXPECT_EQ(i < 4 ? Object(i)->cutScene : WorldA.levelDoors[i - 4].cutScene, c.cutScene);
    }
}

TEST_F(ConfigObjectsTest, AWorldWithoutBlocksKeepsNullListsAndItsCursor) {
    uint8_t* const cursor = WorldA.memCursor;
    // A start word without its end word makes no block, so this text counts as having none.
    Configure("no blocks here obstacle_start without an end");
    EXPECT_EQ(WorldA.levelObjects, nullptr);
    EXPECT_EQ(WorldA.equivalentSets, nullptr);
    EXPECT_EQ(WorldA.teleports, nullptr);
    EXPECT_EQ(WorldA.turrets, nullptr);
    EXPECT_EQ(WorldA.levelDoors, nullptr);
    // Nothing at all is taken from the level memory, not even padding for alignment.
    EXPECT_EQ(WorldA.memCursor, cursor);
}

}  // namespace
