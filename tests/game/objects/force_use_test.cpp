// A player's character taking, holding and letting go of force objects through the characters' force
// step, over a written scene and special-object list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/control.h"
#include "force_fixture.h"
#include "game/config/chartype.h"
#include "game/objects/objectsounds.h"
#include "game/world/worldinfo.h"

namespace {

class ForceUse : public ForceTest {
protected:
    void SetUp() override {
        ForceTest::SetUp();
        savedWorld = WorldInfo;
        WorldInfo = &WorldA;
    }
    void TearDown() override {
        WorldInfo = savedWorld;
        ForceTest::TearDown();
    }
    // A player on the ground at the origin facing +z, its pad's SPECIAL as given, then one force step
    // with the bladed families' arguments.
    static void Step(Character* c, bool special, bool pressed = false) {
        c->pad.held = special ? uint32_t(PAD_SPECIAL) : 0u;
        c->pad.pressed = pressed ? uint32_t(PAD_SPECIAL) : 0u;
        CharacterForceUse(&c->object, pressed, special, -1, 1);
    }
    static Character* Player(Character* c) {
        c->object.at = {0, 0.5f, 0};
        c->object.groundContact = 1;
        c->object.yaw = 0;
        return c;
    }
    struct WorldInfo* savedWorld = nullptr;
};

// A tap keeps the force at least half a second from the take; a long hold keeps it 0.2 s after the
// release. Then the object is let go, as it is when another action takes the force power's place.
TEST_F(ForceUse, AHoldLastsHalfASecondFromTheTakeAndAFifthAfterTheRelease) {
    struct Case {
        int heldFrames;  // frames SPECIAL stays down after the take
        int endsAfter;   // frames after the release until the action ends
    };
    const Case cases[] = {{0, 30}, {60, 12}};
    Load({{"lever", BOX_ONE, 0, 0, 2, true}}, {ForceEntry("lever", FORCE_RETURNING, 0, 5.0f)});
    ForceObject* lever = Find("lever");
    ASSERT_NE(lever, nullptr);
    for (const Case& c : cases) {
        Character me(0, 0, 0, 0);
        Player(&me);
        Step(&me, true, true);
        ASSERT_EQ(me.object.control.action, ACTION_FORCE) << c.heldFrames;
        EXPECT_EQ(me.object.control.forceObject, lever);
        EXPECT_EQ(lever->holder, &me.object);
        EXPECT_TRUE(lever->flags & FOF_IN_USE);
        for (int f = 0; f < c.heldFrames; ++f) Step(&me, true);
        int frames = 0;
        while (me.object.control.action == ACTION_FORCE && frames < 120) {
            Step(&me, false);
            ++frames;
        }
        // The hold timer starts at 0.5 s, or is kept at 0.2 s while held; it ends on the frame it reaches 0.
        EXPECT_NEAR(frames, c.endsAfter, 1) << c.heldFrames;
        EXPECT_EQ(me.object.control.forceObject, nullptr);
        EXPECT_EQ(lever->holder, nullptr);
        EXPECT_FALSE(lever->flags & (FOF_IN_USE | FOF_HELD));
        EXPECT_EQ(me.object.control.forceLock, 0);
    }

    // A reaction that takes the force power's place lets the object go at the next step.
    Character me(0, 0, 0, 0);
    Player(&me);
    Step(&me, true, true);
    ASSERT_EQ(lever->holder, &me.object);
    me.object.control.action = ACTION_TIMED;
    Step(&me, true);
    EXPECT_EQ(me.object.control.forceObject, nullptr);
    EXPECT_EQ(lever->holder, nullptr);
    EXPECT_FALSE(lever->flags & (FOF_IN_USE | FOF_HELD));
    EXPECT_EQ(me.object.control.action, ACTION_TIMED);
}

// The candidate: the nearest object in reach in front of the player; never a breakable one; only the
// held breakable kind while the player is in the air; nothing without the special button but the choice.
TEST_F(ForceUse, TheCandidateIsTheNearestTakeableObjectInFront) {
    Load({{"near", BOX_ONE, 0, 0, 1.5f, true},
          {"far", BOX_ONE, 0, 0, 2.5f, true},
          {"behind", BOX_ONE, 0, 0, -1.0f, true},
          {"out_of_reach", BOX_ONE, 0, 0, 8.0f, true},
          {"breakable", BOX_ONE, 0.2f, 0, 1.0f, true},
          {"held_breakable", BOX_ONE, 0, 0, 2.8f, true}},
         {ForceEntry("near", FORCE_RETURNING), ForceEntry("far", FORCE_RETURNING),
          ForceEntry("behind", FORCE_RETURNING), ForceEntry("out_of_reach", FORCE_RETURNING),
          ForceEntry("breakable", FORCE_BREAKABLE), ForceEntry("held_breakable", FORCE_BREAKABLE_HELD)});
    Character me(0, 0, 0, 0);
    Player(&me);
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("near"));
    EXPECT_EQ(me.object.control.action, ACTION_NONE);  // chosen, not taken
    EXPECT_EQ(Find("near")->holder, nullptr);

    // Turned round, the object behind is the one in front.
    me.object.yaw = 0x8000;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("behind"));

    // In the air only the held breakable kind counts.
    me.object.yaw = 0;
    me.object.groundContact = 0;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("held_breakable"));

    // Another character's object is not offered; nor anything to a creature or under the world's lock.
    me.object.groundContact = 1;
    Character other(0, 0, 3, 1);
    Find("near")->holder = &other.object;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("far"));
    Find("near")->holder = nullptr;
    WorldA.forceLock = 1;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, nullptr);
    WorldA.forceLock = 0;
    me.object.stateFlags &= ~GOS_PLAYER;
    Step(&me, true, true);
    EXPECT_EQ(me.object.control.forceCandidate, nullptr);
    EXPECT_EQ(me.object.control.action, ACTION_NONE);
}

// A type may move an object only when it has the flag bit the object's record asks for (record bit 0:
// type bit 3; record bit 3: type bit 9); types 43 and 100 move every kind. A forbidden object is never
// offered, and one held when the type changes is let go.
TEST_F(ForceUse, TheTypeMustBeAllowedTheObjectsKind) {
    SpecialListEntry needs3 = ForceEntry("needs3", FORCE_RETURNING, 0, 5.0f);
    needs3.flagsA[0] = 1;
    SpecialListEntry needs9 = ForceEntry("needs9", FORCE_RETURNING, 0, 5.0f);
    needs9.flagsA[3] = 1;
    Load({{"needs3", BOX_ONE, 0, 0, 1.2f, true},
          {"needs9", BOX_ONE, 0, 0, 1.8f, true},
          {"plain", BOX_ONE, 0, 0, 2.4f, true}},
         {needs3, needs9, ForceEntry("plain", FORCE_RETURNING, 0, 5.0f)});
    struct Case {
        uint32_t typeFlags;
        int typeNumber;
        bool needs3, needs9;
    } cases[] = {
        {0, 3, false, false},      {1u << 3, 3, true, false},
        {1u << 9, 3, false, true}, {(1u << 3) | (1u << 9), 3, true, true},
        {0, 43, true, true},       {0, 100, true, true},
    };
    CharacterType type{};
    Character me(0, 0, 0, 0);
    Player(&me);
    me.object.type = &type;
    for (const Case& c : cases) {
        type.flags = c.typeFlags;
        me.object.typeNumber = static_cast<int16_t>(c.typeNumber);
        EXPECT_EQ(CharacterForceKindAllowed(&me.object, Find("needs3")), c.needs3)
            << c.typeFlags << " " << c.typeNumber;
        EXPECT_EQ(CharacterForceKindAllowed(&me.object, Find("needs9")), c.needs9)
            << c.typeFlags << " " << c.typeNumber;
        EXPECT_TRUE(CharacterForceKindAllowed(&me.object, Find("plain")));
    }

    // Type 3 with no flags: the two nearer objects are passed over.
    type.flags = 0;
    me.object.typeNumber = 3;
    Step(&me, false);
    EXPECT_EQ(me.object.control.forceCandidate, Find("plain"));
    // With bit 9 the second is taken; losing the bit lets it go.
    type.flags = 1u << 9;
    Step(&me, true, true);
    ASSERT_EQ(me.object.control.forceObject, Find("needs9"));
    Step(&me, true);
    EXPECT_EQ(me.object.control.forceObject, Find("needs9"));
    type.flags = 0;
    Step(&me, true);
    EXPECT_EQ(me.object.control.forceObject, nullptr);
    EXPECT_EQ(Find("needs9")->holder, nullptr);
}

// With an attention list the candidate is the nearest object not yet tried; each take marks the object
// looked at longest as tried, so successive takes go round the objects in reach, nearest first, and the
// round starts again once every one has been tried. In a vehicle level the nearest is always taken.
TEST_F(ForceUse, SuccessiveTakesGoRoundTheObjectsInReach) {
    Load({{"a", BOX_ONE, 0, 0, 1.2f, true}, {"b", BOX_ONE, 0, 0, 1.8f, true}, {"c", BOX_ONE, -0.3f, 0, 2.4f, true}},
         {ForceEntry("a", FORCE_RETURNING), ForceEntry("b", FORCE_RETURNING), ForceEntry("c", FORCE_RETURNING)});
    Character me(0, 0, 0, 0);
    Player(&me);
    auto take = [&] {
        for (int f = 0; f < 10; ++f) Step(&me, false);  // looking round before the press
        const ForceObject* before = me.object.control.forceCandidate;
        Step(&me, true, true);
        const ForceObject* taken = me.object.control.forceObject;
        EXPECT_EQ(taken, before) << "the press takes the candidate shown";
        for (int f = 0; f < 40 && me.object.control.action == ACTION_FORCE; ++f) Step(&me, false);
        EXPECT_EQ(me.object.control.action, ACTION_NONE);
        return taken;
    };
    const ForceObject* order[] = {Find("a"), Find("b"), Find("c"), Find("a"), Find("b")};
    for (const ForceObject* expected : order) EXPECT_EQ(take(), expected);

    VehicleLevel = 1;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(take(), Find("a")) << "no attention in a vehicle level";
    VehicleLevel = 0;
}

// The force sound loops at the character from the take for as long as the force power is used.
TEST_F(ForceUse, TheForceSoundLoopsWhileTheForceIsUsed) {
    Load({{"lever", BOX_ONE, 0, 0, 2, true}}, {ForceEntry("lever", FORCE_RETURNING, 0, 5.0f)});
    Character me(0, 0, 0, 0);
    Player(&me);
    static std::vector<std::string> played;
    played.clear();
    const ObjectSoundServices saved = ObjectSounds;
    ObjectSounds.playLoop = [](const char* name, const float*, float) { played.push_back(name); };
    Step(&me, false);
    EXPECT_TRUE(played.empty()) << "no sound for a candidate";
    Step(&me, true, true);
    int frames = 1;
    while (me.object.control.action == ACTION_FORCE && frames < 100) {
        Step(&me, frames < 20);
        ++frames;
    }
    ObjectSounds = saved;
    int loops = 0;
    for (const std::string& name : played) loops += name == "ForceUse";
    EXPECT_EQ(loops, frames - 1) << "every frame of the force power but the one it ends on";
}

}  // namespace
