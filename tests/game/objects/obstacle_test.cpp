// Level objects and doors at run time: the door update's hysteresis and candidate filters, closing and
// its sounds, door triggers, tubes, chains, panel pairing, the other piece's names, and the saved states.
#include "engine/core/zecarve.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/objects/force.h"
#include "objects_fixture.h"
#include "support/flowrecorder.h"

namespace {

// Must equal the "range=4" that Door() writes: the tests place players at multiples of it, with
// the limits at 3.6 (0.9 r) and 4.4 (1.1 r).
constexpr float RANGE = 4.0f;

// Two animated gates stand 20 apart, the pads lie well outside the first gate's reach, and two
// panels sit 0.1 and 0.3 from it for the pairing test. Most tests configure just the objects they
// need over this one scene.
class DoorTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        LoadScene(SceneOf({{"gate", {0, 0, 0}, true},
                           {"gate2", {20, 0, 0}, true},
                           {"pad_a", {40, 0, 0}},
                           {"pad_b", {44, 0, 0}},
                           {"pad_c", {48, 0, 0}},
                           {"panel", {0.1f, 0, 0}},
                           {"far_panel", {0.3f, 0, 0}}}));
    }

    // One door on "gate" with the extra keys; its centre is the origin.
    LevelObject* Door(const std::string& keys = "") {
        // The extra keys go in front of obstacle_end, so they belong to this block. Object(0) is
        // this door only while the world's list was empty before the call, which is why tests that
        // call Door() again clear the list first.
        Configure("obstacle_start obj=\"gate\" type=door name=\"gate\" range=4 " + keys + " obstacle_end");
        return Object(0);
    }

    // Opening or opened: the part runs forward or stands at its last frame.
    static bool IsOpen(const LevelObject* door) {
        // Bit 0x2 is set while the clip runs back, so a closing door counts as not open at once,
        // wherever its clip stands. A reset clip stands at frame 1, hence the test for a time
        // above 1.
        const ZeGScnInstAnim* anim = ZeSpecialAnimation(&door->parts[0].special);
        return !(anim->flags & 0x2) && anim->time > 1.0f;
    }

    // Kept in the fixture because characters hold a pointer to their type, which has to stay valid
    // while the frames run.
    CharacterType type_{};
};

// Open below 0.9 r, close at or beyond 1.1 r, and between the two the door keeps its state.
TEST_F(DoorTest, HysteresisBetween0_9And1_1Radii) {
    struct Case {
        float factor;
        bool startOpen;
        bool open;
    };
    // The factors lie on both sides of the two limits. At 0.95, which is 3.8 units, a closed door
    // stays closed and an open one stays open, so the distance alone does not decide the result.
    const Case cases[] = {
        {0.85f, false, true}, {0.95f, false, false}, {1.05f, false, false}, {1.15f, false, false},
        {0.85f, true, true},  {0.95f, true, true},   {1.05f, true, true},   {1.15f, true, false},
    };
    LevelObject* door = Door();
    GameObject* player = AddCharacter({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << (c.startOpen ? " from open" : " from closed"));
        // Without the reset the state left by the previous case would carry over into this one.
        LevelObjectResetState(door, nullptr);
        // The player first stands at 2 or 8 units, clearly inside or outside, to bring the door to
        // its starting state. Twenty frames are enough for the clip to run between its ends,
        // frames 1 and 10.
        player->pos = {0, 0, c.startOpen ? 0.5f * RANGE : 2.0f * RANGE};
        Frames(20);
        ASSERT_EQ(IsOpen(door), c.startOpen);
        player->pos = {0, 0, c.factor * RANGE};
        Frames(20);
        EXPECT_EQ(IsOpen(door), c.open);
    }
}

// An "all_players" door opens once every present player is within 0.9 r and closes once one is at or
// beyond 1.1 r, whatever the other characters do; level logic may take the door over, and a null handler
// gives the rule back.
TEST_F(DoorTest, AnAllPlayersDoorWaitsForEveryPlayer) {
    LevelObject* door = Door("all_players");
    GameObject* one = AddCharacter({0, 0, 0.5f * RANGE});
    GameObject* two = AddCharacter({0, 0, 0.95f * RANGE});
    // A character that is no player stands at the very centre, where it would open an ordinary
    // door. Here it must not count.
    AddCharacter({0, 0, 0}, false);
    Frames(20);
    EXPECT_FALSE(IsOpen(door)) << "player two is not within 0.9 r";
    two->pos = {0, 0, 0.85f * RANGE};
    Frames(20);
    EXPECT_TRUE(IsOpen(door));
    one->pos = {0, 0, 1.05f * RANGE};
    Frames(20);
    EXPECT_TRUE(IsOpen(door)) << "between 0.9 r and 1.1 r it keeps its state";
    one->pos = {0, 0, 1.15f * RANGE};
    Frames(20);
    EXPECT_FALSE(IsOpen(door));
    two->removed = 1;  // only present players count
    one->pos = {0, 0, 0};
    Frames(20);
    EXPECT_TRUE(IsOpen(door));

    // Static because a lambda passed as a plain function pointer cannot capture a local. The value
    // outlives the test, so it is set to zero before use.
    static int handled;
    handled = 0;
    LevelDoorHandlerSet([](struct WorldInfo*, LevelObject*) { ++handled; });
    LevelObjectResetState(door, nullptr);
    Frames(3);
    // The handler is called once per update for the one door. It takes the place of the distance
    // rule, so the door stays shut although the players are in reach.
    EXPECT_EQ(handled, 3);
    EXPECT_FALSE(IsOpen(door));
    LevelDoorHandlerSet(nullptr);
    Frames(20);
    EXPECT_TRUE(IsOpen(door));
}

// The first frame in range sets the opening and triggered flags and raises the event. The clip
// then needs nine steps from frame 1 to frame 10, since a step advances the scene by FrameTime *
// 60, which is 1, so fifteen more frames are ample.
TEST_F(DoorTest, AFullyOpenedDoorIsMarkedAndItsOpenerKept) {
    LevelObject* door = Door();
    GameObject* player = AddCharacter({0, 0, 1});
    FlowRecorder flow;
    Frames(1);
    EXPECT_EQ(flow.Count("LevelObjectOpen"), 1);
    EXPECT_TRUE(door->flags & LOF_OPENING);
    EXPECT_TRUE(door->flags & LOF_TRIGGERED);
    Frames(15);
    EXPECT_EQ(flow.Count("LevelObjectOpen"), 1);  // announced once, not every frame in range
    EXPECT_TRUE(door->flags & LOF_FULLY_OPENED);
    EXPECT_FLOAT_EQ(PartFrame(door), 10.0f);
    (void)player;
}

// Who may open a door: the key, type, carry and player filters, and a required character.
TEST_F(DoorTest, CandidateFilters) {
    // A keyId of -1 means no key and a required character of 255 means none is asked for. The
    // character made for a case has type number 9, so a required 9 is met and a required 8 is not.
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t typeFlags;
        uint8_t carry;
        bool player;
        int16_t keyId, keyState;
        int required;
        float distance;
        bool opens;
    };
    // With both type bits on the door the character's type needs both flags: 0x20 alone fails and
    // 0x30 passes. The required character opens the door from 100 units away, so the radius is not
    // asked of it.
    const Case cases[] = {
        {"anyone", 0, 0, 0, false, -1, 0, 255, 1, true},
        {"key door without the key", LOF_KEY_DOOR, 0, 0, true, 3, 0, 255, 1, false},
        {"key door, the part's key", LOF_KEY_DOOR, 0, 0, true, 7, 0, 255, 1, true},
        {"key door, in the key state", LOF_KEY_DOOR, 0, 0, true, -1, 1, 255, 1, true},
        {"type 0x10 only, other type", LOF_TYPE_0x10_ONLY, 0x20, 0, true, -1, 0, 255, 1, false},
        {"type 0x10 only", LOF_TYPE_0x10_ONLY, 0x10, 0, true, -1, 0, 255, 1, true},
        {"both types, one", LOF_TYPE_0x10_ONLY | LOF_TYPE_0x20_ONLY, 0x20, 0, true, -1, 0, 255, 1, false},
        {"both types", LOF_TYPE_0x10_ONLY | LOF_TYPE_0x20_ONLY, 0x30, 0, true, -1, 0, 255, 1, true},
        {"unlocked normal door skips the type", LOF_TYPE_0x10_ONLY | LOF_DOOR_BECOME_NORMAL, 0, 0, true, -1, 0, 255, 1,
         true},
        {"players only, no carry", LOF_PLAYERS_ONLY, 0, 255, true, -1, 0, 255, 1, false},
        {"players 1 and 2, carry 2", LOF_PLAYERS_1_AND_2_ONLY, 0, 2, true, -1, 0, 255, 1, false},
        {"players 1 and 2, carry 1", LOF_PLAYERS_1_AND_2_ONLY, 0, 1, true, -1, 0, 255, 1, true},
        {"active players, not a player", LOF_ACTIVE_PLAYERS_ONLY, 0, 0, false, -1, 0, 255, 1, false},
        {"active players", LOF_ACTIVE_PLAYERS_ONLY, 0, 0, true, -1, 0, 255, 1, true},
        {"required character, far away", 0, 0, 0, true, -1, 0, 9, 100, true},
        {"required character missing", 0, 0, 0, true, -1, 0, 8, 1, false},
    };
    LevelObject* door = Door();
    // The key is compared with the one on the door's part, so a character holding 3 is refused and
    // one holding 7 is let through.
    door->parts[0].keyId = 7;
    // Each case adds its own bits to these, so that one case's filter does not pile up on the
    // next.
    const uint32_t configured = door->flags;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelObjectResetState(door, nullptr);
        door->flags = configured | c.flags;
        door->requiredCharacter = static_cast<uint8_t>(c.required);
        // Emptying the table makes AddCharacter hand out the first record again. The slots need
        // clearing as well, because it fills just empty ones and a new player would otherwise take
        // a second slot.
        GameObjectsUsed = 0;
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        GameObject* character = AddCharacter({0, 0, c.distance}, c.player);
        type_.flags = c.typeFlags;
        character->type = &type_;
        character->typeNumber = 9;
        character->carryState = c.carry;
        character->keyId = c.keyId;
        character->keyState = c.keyState;
        // Two frames are the least that show an opening: Frames animates the scene before it
        // updates the doors, so a door opened in the first frame has its clip moved off frame 1 in
        // the second.
        Frames(2);
        EXPECT_EQ(IsOpen(door), c.opens);
        if (c.opens) {
            EXPECT_EQ(door->opener, character);
        }
    }
}

// The game camera starts the search as a candidate of its own while it follows a character, unless the
// door keeps it out.
TEST_F(DoorTest, TheCameraCountsUnlessTheDoorKeepsItOut) {
    ASSERT_NE(GameCamera, nullptr);
    // The player is 100 units off, far beyond the range, so the camera is the one candidate that
    // can open the door. It still has to exist, as the camera counts while there is a character to
    // follow.
    AddCharacter({0, 0, 100});
    for (bool excluded : {false, true}) {
        SCOPED_TRACE(excluded);
        // Emptying the list makes Object(0) the door configured in this round.
        WorldA.levelObjects = nullptr;
        WorldA.levelObjectCount = 0;
        LevelObject* door = Door(excluded ? "no_camera_trigger" : "");
        // Both rounds use the same scene instance, and the first leaves it open. The reset returns
        // the clip to its start, so the second round does not see the earlier opening.
        LevelObjectsReset(&WorldA);
        GameCamera->position = {0, 0, 1};
        Frames(2);
        EXPECT_EQ(IsOpen(door), !excluded);
        // The camera is no character, so a door it opens has no opener, and users of that field
        // must expect null.
        EXPECT_EQ(door->opener, nullptr);
        GameCamera->position = {1000, 1000, 1000};
    }
}

TEST_F(DoorTest, OpenRadiusZeroNeverOpensAndClosesAFullyOpenedDoor) {
    // No range key is given, so the open radius stays zero, and even a player at distance zero
    // does not open the door.
    Configure("obstacle_start obj=\"gate\" type=door obstacle_end");
    LevelObject* door = Object(0);
    AddCharacter({0, 0, 0});
    Frames(20);
    EXPECT_FALSE(IsOpen(door));
    // Forces the door to the fully opened state without a candidate. The next update then takes
    // that flag away and runs the clip back, so a door without a radius does not stay open by
    // itself.
    LevelObjectSetOpen(door);
    Frames(1);
    EXPECT_FALSE(door->flags & LOF_FULLY_OPENED);
    EXPECT_TRUE(ZeSpecialAnimation(&door->parts[0].special)->flags & 0x2);
}

// A close waits out the close delay, which restarts at each full open (the first close does not use it
// up for later ones).
TEST_F(DoorTest, TheCloseDelayRestartsAtEachFullOpen) {
    // Half a second is 30 frames at 1/60 s. The door is still open 25 frames after the player
    // leaves and closing after 35, and the second round must give the same count.
    LevelObject* door = Door("door_close_delay=0.5");
    GameObject* player = AddCharacter({0, 0, 0});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        player->pos = {0, 0, 0};
        Frames(20);
        ASSERT_TRUE(door->flags & LOF_FULLY_OPENED);
        player->pos = {0, 0, 10};
        Frames(25);
        EXPECT_TRUE(IsOpen(door));
        Frames(10);
        EXPECT_FALSE(IsOpen(door));
    }
}

TEST_F(DoorTest, StartWaitOpensTheDoorByItselfAndRelockSnapsItShut) {
    // The wait of 0.25 s is 15 frames, so the door is shut after 14 and moving after 17. No
    // character is placed and the camera is far away, which leaves the wait as the one cause.
    LevelObject* door = Door("start_wait=0.25 relock");
    Frames(14);
    EXPECT_FALSE(IsOpen(door));
    Frames(3);
    EXPECT_TRUE(IsOpen(door));
    // Long enough for the rest of the clip. The relock acts when the door is fully opened, which
    // puts the clip back at frame 1 at once instead of running it backwards.
    Frames(12);
    // Fully opened: "relock" resets it and leaves it locked.
    EXPECT_TRUE(door->flags & LOF_LOCKED);
    EXPECT_FLOAT_EQ(PartFrame(door), 1.0f);
}

TEST_F(DoorTest, CloseSounds) {
    struct Case {
        const char* keys;
        uint32_t flags;
        float range;
        std::vector<std::string> sounds;
    };
    // A sound named in the text wins over the defaults, and the name "null" silences the close.
    // "#12" is the sample number: FindSound gives 10 plus the place in its list, and "Slam" is at
    // place 2. A key door is silent at a range of 0.2 but plays the usual sound at 4.
    const Case cases[] = {
        {"sfx_close=\"Slam\"", 0, RANGE, {"#12"}},    {"sfx_close=\"null\"", 0, RANGE, {}},
        {"", LOF_PAIRED_PANEL, RANGE, {"DPanelDis"}}, {"", LOF_KEY_DOOR, 0.2f, {}},
        {"", LOF_KEY_DOOR, RANGE, {"DoorClose"}},     {"", 0, RANGE, {"DoorClose"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        WorldA.levelObjects = nullptr;
        WorldA.levelObjectCount = 0;
        LevelObject* door = Door(c.keys);
        door->flags |= c.flags;
        // Door() has written a range of 4 into the text, so the case's own range has to be set
        // afterwards.
        door->range = c.range;
        // The door must stand open first, or there would be nothing to close. The played list is
        // cleared after this, so that it holds just the sounds of the close.
        LevelObjectSetOpen(door);
        Played().clear();
        CloseLevelObject(nullptr, door);
        EXPECT_EQ(Played(), c.sounds);
        // A door already closing makes no second sound.
        Played().clear();
        CloseLevelObject(nullptr, door);
        EXPECT_TRUE(Played().empty());
    }
}

TEST_F(DoorTest, OpeningAnnouncesWithTheOpenSoundsAndLatchesWhenItStaysOpen) {
    LevelObject* door = Door("sfx_open=\"Creak\" sfx_open1=\"Clunk\"");
    // The door is found by name whatever the case of the letters. Both open sounds play in order,
    // "Creak" as sample 10 and "Clunk" as 11.
    OpenLevelObject("GATE", nullptr, 0, 1, 0);
    EXPECT_EQ(Played(), (std::vector<std::string>{"#10", "#11"}));
    // With a last argument of 0 the opening leaves no lasting mark. With 1 the door is flagged to
    // stay open and finished, even when the call comes while it is already opening.
    EXPECT_FALSE(door->flags & LOF_FINISHED);
    Played().clear();
    OpenLevelObject(nullptr, door, 0, 1, 1);  // already opening: silent, but now it stays open
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(door->flags & LOF_STAY_OPEN);
    EXPECT_TRUE(door->flags & LOF_FINISHED);
}

// Builds the door trigger record by hand, so the tests can set its counts, flags and force objects
// directly. The door is object 0 and the three pads are objects 1 to 3.
class DoorTriggerTest : public DoorTest {
protected:
    // A door trigger on the door "gate" with the pads as its trigger objects, in level memory.
    DoorTrigger* Trigger(int freePlayCount) {
        Configure(
            "obstacle_start obj=\"gate\" type=door name=\"gate\" obstacle_end "
            "obstacle_start obj=\"pad_a\" name=\"pad_a\" obstacle_end "
            "obstacle_start obj=\"pad_b\" name=\"pad_b\" obstacle_end "
            "obstacle_start obj=\"pad_c\" name=\"pad_c\" obstacle_end");
        // The trigger's object pointers follow the struct in the same block and are reached
        // through DoorTriggerObjects, so the size, also stored in recordSize, has to cover both.
        // The alignment of 8 suits the pointers.
        const int size = sizeof(DoorTrigger) + 3 * sizeof(LevelObject*);
        auto* trigger = static_cast<DoorTrigger*>(ZeCarve(&WorldA.memCursor, WorldA.memEnd, size, 8));
        // Clearing the block leaves the force object slots null and the flags zero, and the tests
        // rely on that when they set just some of them.
        memset(trigger, 0, size);
        trigger->door = Object(0);
        trigger->recordSize = static_cast<uint16_t>(size);
        trigger->triggerCount = 3;
        trigger->freePlayCount = static_cast<uint8_t>(freePlayCount);
        for (int i = 0; i < 3; ++i) DoorTriggerObjects(trigger)[i] = Object(i + 1);
        WorldA.doorTriggers = trigger;
        WorldA.doorTriggerCount = 1;
        return trigger;
    }
};

TEST_F(DoorTriggerTest, InFreePlayTheFreePlayCountOfTriggersOpensTheDoor) {
    for (int freePlay : {1, 0}) {
        SCOPED_TRACE(freePlay);
        FreePlay = freePlay;
        WorldA.levelObjects = nullptr;
        WorldA.levelObjectCount = 0;
        // Two of the three triggers are enough in free play. Objects 1 and 3 are triggered first,
        // which opens the door there, while the other mode waits for object 2.
        DoorTrigger* trigger = Trigger(2);
        LevelObject* door = trigger->door;
        LevelObjectTrigger(Object(1), nullptr);
        LevelObjectTrigger(Object(3), nullptr);
        FlowRecorder flow;
        Frames(2);
        EXPECT_EQ(IsOpen(door), freePlay == 1);
        LevelObjectTrigger(Object(2), nullptr);
        Frames(2);
        EXPECT_TRUE(IsOpen(door));
        // In free play the third trigger comes after the door has opened and must not fire it
        // again, so the count is one in both modes.
        EXPECT_EQ(flow.Count("DoorTriggerFired"), 1);
        EXPECT_TRUE(door->flags & LOF_FINISHED);
        // This holds in free play too, although object 2 was not yet triggered when the door
        // opened.
        EXPECT_TRUE(Object(2)->flags & LOF_FINISHED);
        // The trigger reset: trigger objects untriggered, the door back at the start.
        DoorTriggerReset(&WorldA, "GATE");
        EXPECT_FALSE(Object(1)->flags & LOF_TRIGGERED);
        EXPECT_FALSE(door->flags & LOF_FINISHED);
    }
    // The mode is a global, so it is put back for the tests that follow.
    FreePlay = 0;
}

TEST_F(DoorTriggerTest, SwitchForceObjectsMustBeCompletedAndNoFinishLeavesTheTriggers) {
    DoorTrigger* trigger = Trigger(0);
    ForceObject lever{};
    // One slot is filled and the others stay null, and a null slot asks for nothing. With the
    // three pads triggered, the lever alone holds the door shut until it is completed.
    trigger->forceObjects[1] = &lever;
    trigger->flags = DOOR_TRIGGER_NO_FINISH;
    for (int i = 1; i <= 3; ++i) LevelObjectTrigger(Object(i), nullptr);
    Frames(2);
    EXPECT_FALSE(IsOpen(trigger->door));
    lever.flags = FOF_COMPLETED;
    Frames(2);
    EXPECT_TRUE(IsOpen(trigger->door));
    // The no-finish flag lets the door open without marking it or its trigger objects as finished.
    EXPECT_FALSE(trigger->door->flags & LOF_FINISHED);
    EXPECT_FALSE(Object(1)->flags & LOF_FINISHED);
    // The record carries no name of its own here, so it is found through the name of its door.
    EXPECT_EQ(FindDoorTrigger(&WorldA, "gate"), trigger);
}

TEST_F(DoorTest, TubesOpenWithTheirSwitchAndChainPhase) {
    Tube tubes[3] = {};
    ForceObject lever{};
    // Group 0 is a real group, so a tube without a chain needs -1 and not the zero from the
    // initialiser. The first tube has neither switch nor chain and opens on the first update.
    tubes[0].chainGroup = -1;
    tubes[1].chainGroup = -1;
    tubes[1].trigger = &lever;
    tubes[2].chainGroup = 5;
    tubes[2].chainPhase = 2;
    strcpy(tubes[2].name, "slide");
    WorldA.tubes = tubes;
    WorldA.tubeCount = 3;
    TubesUpdate(&WorldA);
    EXPECT_EQ(tubes[0].open, 1);
    EXPECT_EQ(tubes[1].open, 0);
    EXPECT_EQ(tubes[2].open, 0);
    lever.flags = FOF_USED_UP;
    // The last tube waits for its group to stand at the phase it names: group 5 goes from 0 to 2.
    WorldA.chainPhases[5] = 2;
    TubesUpdate(&WorldA);
    EXPECT_EQ(tubes[1].open, 1);
    EXPECT_EQ(tubes[2].open, 1);
    EXPECT_EQ(FindTube(&WorldA, "SLIDE"), &tubes[2]);
    // The tubes are a local array, so the world must let go of them before the test returns.
    WorldA.tubes = nullptr;
    WorldA.tubeCount = 0;
}

// One phase of a chain group is shown at a time; the last phase of an auto-starting gadget completes it.
TEST_F(DoorTest, ChainPhases) {
    // The text counts groups and phases from 1 and the code counts from 0. Thus "chain=2,2" is
    // group 1, phase 1, which is what the first phase change below asks for.
    Configure(
        "obstacle_start obj=\"pad_a\" type=gadget chain=2,1 obstacle_end "
        "obstacle_start obj=\"pad_b\" type=gadget chain=2,2 obstacle_end "
        "obstacle_start obj=\"pad_c\" type=gadget chain=2,3 auto_start obstacle_end");
    ASSERT_EQ(WorldA.chainPhaseCounts[1], 3);
    auto shown = [&](int i) { return Object(i)->parts[0].special.obj->instance->flags & 1; };
    SetLevelObjectChainPhase(&WorldA, 1, 1, 0);
    EXPECT_EQ(WorldA.chainPhases[1], 1);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(Object(0)->flags & LOF_DISABLED);
    EXPECT_FALSE(Object(1)->flags & LOF_DISABLED);
    // The third gadget starts by itself just when its phase comes up, so its state is still 0 here
    // and becomes 1 with phase 2.
    EXPECT_EQ(Object(2)->state, 0);
    FlowRecorder flow;
    SetLevelObjectChainPhase(&WorldA, 1, 2, 0);
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(Object(2)->state, 1);
    EXPECT_EQ(flow.Count("LevelObjectChainComplete"), 1);
}

TEST_F(DoorTest, InterfaceDoorsPairTheNearestObjectAtTheirAnchor) {
    Configure(
        "obstacle_start obj=\"gate\" type=door lock=interface obstacle_end "
        "obstacle_start obj=\"panel\" obstacle_end "
        "obstacle_start obj=\"far_panel\" obstacle_end");
    // The flag goes on the panel and not on the door. At 0.1 from the anchor the first panel wins
    // over the one at 0.3, and one panel is paired.
    EXPECT_FALSE(Object(0)->flags & LOF_PAIRED_PANEL);
    EXPECT_TRUE(Object(1)->flags & LOF_PAIRED_PANEL);
    EXPECT_FALSE(Object(2)->flags & LOF_PAIRED_PANEL);
    // The panel in reach of a character: the paired one, while it is enabled and its radius reaches.
    GameObject* character = AddCharacter({0.5f, 0, 0});
    EXPECT_EQ(LevelObjectPanelFind(&WorldA, character), Object(1));
    Object(1)->flags |= LOF_DISABLED;
    EXPECT_EQ(LevelObjectPanelFind(&WorldA, character), nullptr);
    Object(1)->flags &= ~LOF_DISABLED;
    // The character is now 4.9 from the panel, out of its reach, though the panel is enabled
    // again.
    character->pos = {5, 0, 0};
    EXPECT_EQ(LevelObjectPanelFind(&WorldA, character), nullptr);
}

TEST_F(DoorTest, TheOtherPiecesNames) {
    LevelObject* door = Door();
    AddCharacter({0, 0, 1});
    // These calls take a name or an object and leave the other null, but the order differs: lock
    // and unlock take the name first, reset takes the object first.
    LevelObjectLock("gate", nullptr);
    Frames(5);
    // The player stands 1 unit away, well within the range of 4, so the lock alone keeps the door
    // shut.
    EXPECT_FALSE(IsOpen(door));
    LevelObjectUnlock(nullptr, door);
    Frames(5);
    EXPECT_TRUE(IsOpen(door));
    LevelObjectEndLoop(door, 0, 0);
    EXPECT_FALSE(ZeSpecialAnimation(&door->parts[0].special)->flags & 0x18);
    LevelObjectReset(door, nullptr);
    EXPECT_FLOAT_EQ(PartFrame(door), 1.0f);

    WorldA.levelObjects = nullptr;
    WorldA.levelObjectCount = 0;
    Configure("obstacle_start obj=\"pad_a\" type=gadget obstacle_end");
    LevelObject* gadget = Object(0);
    FlowRecorder flow;
    // Activating also triggers the gadget: state, active and the triggered flag are set together
    // and the trigger event is raised once.
    LevelObjectActivate(gadget, 0);
    EXPECT_EQ(gadget->state, 1);
    EXPECT_EQ(gadget->active, 1);
    EXPECT_TRUE(gadget->flags & LOF_TRIGGERED);
    EXPECT_EQ(flow.Count("LevelObjectTrigger"), 1);
}

TEST_F(DoorTest, LevelTwentyOpensOneDoorOfItsSetAPass) {
    WorldA.levelNumber = 20;
    Configure(
        "obstacle_start obj=\"gate\" type=door range=30 obstacle_end "
        "obstacle_start obj=\"gate2\" type=door range=30 obstacle_end");
    // The one-door rule works on this set, so the test fills it itself.
    ObstacleDoorSet[0] = Object(0);
    ObstacleDoorSet[1] = Object(1);
    // The player is 10 units from both doors, well inside 0.9 of their range of 30. Distance would
    // open both, so it is the set's rule that holds the second one back.
    AddCharacter({10, 0, 0});
    Frames(2);
    EXPECT_TRUE(IsOpen(Object(0)));
    EXPECT_FALSE(IsOpen(Object(1)));
    // A door that is still opening does not count. After twelve more frames the first is fully
    // opened and index 0 is given, unless that same door is passed in, which leaves it out of the
    // search.
    EXPECT_EQ(ObstacleDoorOpenIndex(nullptr), -1);
    Frames(12);
    EXPECT_EQ(ObstacleDoorOpenIndex(nullptr), 0);
    EXPECT_EQ(ObstacleDoorOpenIndex(Object(0)), -1);
}

// Progress survives a level change away and back, and a mode restart: the saved stay-open door starts
// open, the activated obstacle active, the chain at its saved phase; bits and phases past the level's
// objects and groups are ignored.
TEST_F(DoorTest, SavedStatesComeBackAfterALevelChangeAndAModeRestart) {
    // Both loads use the same text because the saved bits follow the order of the objects in it:
    // bit 0 is the gate and bit 1 is pad_a.
    const std::string text =
        "obstacle_start obj=\"gate\" type=door range=4 stay_open obstacle_end "
        "obstacle_start obj=\"pad_a\" obstacle_end "
        "obstacle_start obj=\"pad_b\" type=gadget chain=1,1 obstacle_end "
        "obstacle_start obj=\"pad_c\" type=gadget chain=1,2 obstacle_end";
    Configure(text);
    GameObject* player = AddCharacter({0, 0, 0});
    Frames(20);
    ASSERT_TRUE(Object(0)->flags & LOF_FINISHED);
    LevelObjectActivate(Object(1), 0);
    SetLevelObjectChainPhase(&WorldA, 0, 1, 0);
    LevelLeavePrepare();
    // The pointer stays good after the world is freed, since the record is in the save table.
    LevelSaveRecord* record = WorldA.saveRecord;
    // The finished gate and the active pad_a give 0x1 and 0x2. The two chain gadgets set no bit
    // here, as their progress is kept in the group's phase.
    EXPECT_EQ(record->levelObjects[0], 0x3u);
    EXPECT_EQ(record->chainPhases[0], 1);
    // The level has four objects, so bit 200 belongs to none of them and the restore has to pass
    // over it.
    LevelSaveBitSet(record->levelObjects, 200);
    record->chainPhases[1] = 7;  // a group without objects

    // Away and back: the world is freed and the level loaded again.
    player->pos = {0, 0, 50};
    ReleaseWorld();
    LoadScene(SceneOf({{"gate", {0, 0, 0}, true},
                       {"gate2", {20, 0, 0}, true},
                       {"pad_a", {40, 0, 0}},
                       {"pad_b", {44, 0, 0}},
                       {"pad_c", {48, 0, 0}}}));
    Configure(text);
    // The second pass resets the same loaded world again, which shows that a restore does not use
    // up the record.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "mode restart" : "level start");
        LevelObjectsReset(&WorldA);
        EXPECT_TRUE(Object(0)->flags & LOF_FINISHED);
        // No frame has run since the reset, so the door was placed at the end of its clip and not
        // played open.
        EXPECT_FLOAT_EQ(PartFrame(Object(0)), 10.0f);
        Frames(5);
        EXPECT_TRUE(IsOpen(Object(0)));  // far from the player, it stays open
        EXPECT_EQ(Object(1)->active, 1);
        EXPECT_TRUE(Object(2)->flags & LOF_DISABLED);
        EXPECT_FALSE(Object(3)->flags & LOF_DISABLED);
        // The saved 7 is dropped because the group has no objects, and its phase stays at zero.
        EXPECT_EQ(WorldA.chainPhases[1], 0);
    }
}

}  // namespace
