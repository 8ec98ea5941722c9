// Walking to a door trigger: the nearest free part is claimed for a quarter second at a time, a claimed
// part is left to its claimant, an open door lets go after the wait time, and no claim opens anything.
#include "actors/gameai/gameai_fixture.h"
#include "game/objects/levelextras.h"
#include "game/objects/obstacle.h"

namespace {

class GameAIDoor : public GameAITest {
protected:
    // The door "gate" and its two trigger objects, doors of their own with an open radius, at x 2 and 6;
    // the level objects in one list as the world keeps them.
    void SetUp() override {
        GameAITest::SetUp();
        std::memset(objects, 0, sizeof objects);
        for (int i = 0; i < 3; ++i) {
            LevelObject& o = objects[i];
            std::snprintf(o.name, sizeof o.name, "%s", i == 0 ? "gate" : i == 1 ? "pad_a" : "pad_b");
            o.recordSize = sizeof(LevelObject);
            o.kind = LEVEL_OBJECT_DOOR;
            o.range = 1.0f;
            o.rangeSquared = 1.0f;
            o.requiredCharacter = LEVEL_OBJECT_ANY_CHARACTER;
            o.centre = {i == 0 ? 20.0f : i == 1 ? 2.0f : 6.0f, 0.0f, 0.0f};
            if (i > 0) o.flags |= LOF_TRIGGER_PART;
        }
        std::memset(triggerMemory, 0, sizeof triggerMemory);
        trigger = reinterpret_cast<DoorTrigger*>(triggerMemory);
        trigger->door = &objects[0];
        trigger->recordSize = sizeof(DoorTrigger) + 2 * sizeof(LevelObject*);
        trigger->triggerCount = 2;
        DoorTriggerObjects(trigger)[0] = &objects[1];
        DoorTriggerObjects(trigger)[1] = &objects[2];
        WorldInfo->levelObjects = objects;
        WorldInfo->levelObjectCount = 3;
        WorldInfo->doorTriggers = trigger;
        WorldInfo->doorTriggerCount = 1;
        FrameTime = DT;
    }
    void TearDown() override {
        WorldInfo->levelObjects = nullptr;
        WorldInfo->levelObjectCount = 0;
        WorldInfo->doorTriggers = nullptr;
        WorldInfo->doorTriggerCount = 0;
        GameAITest::TearDown();
    }
    void* Target(int object) { return table[object].collectSearch.target; }

    LevelObject objects[3];
    alignas(8) uint8_t triggerMemory[sizeof(DoorTrigger) + 2 * sizeof(LevelObject*)];
    DoorTrigger* trigger = nullptr;
};

TEST_F(GameAIDoor, TheNearestFreePartIsClaimedAndAClaimedOneLeftToItsClaimant) {
    table[GUARD].pos = {0.0f, 0.0f, 0.0f};
    table[CREATURE_A].pos = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Run(GameAIActGoToDoorTrigger, GUARD, {"name", "gate"}), 1);
    EXPECT_EQ(Target(GUARD), &objects[1]);
    EXPECT_EQ(table[GUARD].collectSearch.targetKind, COLLECT_TARGET_DOOR_TRIGGER);
    EXPECT_FLOAT_EQ(objects[1].openCountdown, 0.25f);
    // The second character finds the nearer part claimed and takes the other.
    Run(GameAIActGoToDoorTrigger, CREATURE_A, {"name", "gate"});
    EXPECT_EQ(Target(CREATURE_A), &objects[2]);
    // A part another character stands on is dropped.
    objects[1].opener = &table[PLAYER1];
    Run(GameAIActGoToDoorTrigger, GUARD, {}, 0);
    EXPECT_EQ(Target(GUARD), nullptr);
    // An unknown trigger, or none named, leaves the row done at once.
    EXPECT_EQ(Run(GameAIActGoToDoorTrigger, CREATURE_B1, {"name", "nowhere"}), 1);
    EXPECT_EQ(Target(CREATURE_B1), nullptr);
    EXPECT_EQ(Run(GameAIActGoToDoorTrigger, CREATURE_B1, {"name"}), 1);
}

TEST_F(GameAIDoor, AnOpenDoorKeepsThePartForTheWaitTime) {
    Run(GameAIActGoToDoorTrigger, GUARD, {"name", "gate", "waittime=2"});
    ASSERT_EQ(Target(GUARD), &objects[1]);
    objects[0].flags |= LOF_TRIGGERED;  // the door opened
    int frames = 0;
    while (table[GUARD].ai.actionTarget && frames < 1000) {
        Run(GameAIActGoToDoorTrigger, GUARD, {}, 0);
        ++frames;
    }
    EXPECT_NEAR(frames * DT, 2.0f, 2.0f * DT);
    // Without a wait time the trigger is let go at once.
    Run(GameAIActGoToDoorTrigger, CREATURE_A, {"name", "gate"});
    EXPECT_EQ(table[CREATURE_A].ai.actionTarget, nullptr);
}

TEST_F(GameAIDoor, AClaimNeverOpensThePartOrItsDoor) {
    table[GUARD].pos = {0.0f, 0.0f, 40.0f};  // far from every part: nothing opens by nearness
    Run(GameAIActGoToDoorTrigger, GUARD, {"name", "gate"});
    ASSERT_EQ(Target(GUARD), &objects[1]);
    FrameTime = 0.1f;  // long frames: the door pass sees the claim run out before the trigger pass clears it
    for (int frame = 0; frame < 10; ++frame) {
        UpdateDoors(WorldInfo);
        DoorTriggersUpdate(WorldInfo);
    }
    for (const LevelObject& o : objects) {
        SCOPED_TRACE(o.name);
        EXPECT_FALSE(o.flags & (LOF_TRIGGERED | LOF_OPENING));
    }
    EXPECT_EQ(objects[1].openCountdown, 0.0f);  // the door-trigger pass counted the claim down
}

}  // namespace
