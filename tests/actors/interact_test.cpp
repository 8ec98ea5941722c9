// The AI pass: the aim windows of a shooting character, stuck jumps by category, the sides by stick, bit
// 28 and the leash, the separation priority, the free-play character cycle and the character change it
// drives.
#include <cfloat>
#include <cmath>

#include "actors/ai/aisys.h"
#include "actors/interact.h"
#include "actors_fixture.h"

namespace {

// Tests here make characters, set their AI, path and pad fields by hand, run GameObjectsInteract
// once per frame and read back the pad presses, AI flags, pair flags and InteractLastLists. The
// steps sharing a test often build on each other, since type, timers and globals carry over from
// one pass to the next.
class Interact : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK});
        level = AISysLevel{};
        WorldInfo->ai = &level;
        // Leash and free play are globals, so they start at 0 here and a test that needs them sets
        // its own values.
        GameObjectsLeashStrength = 0.0f;
        FreePlay = 0;
        // The tests set the AI's frame flags by hand: each character's AI update stops at the game's
        // override, before its steering would work them out anew.
        AISysGameHooks hooks{};
        hooks.updateOverride = [](GameObject*) { return 1; };
        AISysGameHooksSet(&hooks);
    }
    void TearDown() override {
        AISysGameHooksSet(nullptr);
        // The level is a member of the fixture and dies with it, so the world must not keep its
        // address after the test.
        WorldInfo->ai = nullptr;
        FreePlay = 0;
        GameObjectsLeashStrength = 0.0f;
        ActorsTest::TearDown();
    }
    static uint32_t Pressed(const GameObject* o) { return o->control.pad->pressed; }
    // Compares addresses and looks only at the first count entries; what lies beyond them in the
    // list may be left over.
    static bool Listed(const GameObject* o, GameObject* const* list, int count) {
        for (int i = 0; i < count; ++i)
            if (list[i] == o) return true;
        return false;
    }

    AISysLevel level{};
};

// The cases bracket the window's edge one degree to either side: near 75 degrees at distance 0.4,
// 45 at 0.9 and 15 at 3.0. From 8.0 on even a target dead ahead gets no shot.
TEST_F(Interact, AShooterPressesActionWithinTheAimWindowOfItsOpponentsDistance) {
    struct Case {
        float distance, degrees;
        bool presses;
    } cases[] = {
        {0.4f, 74, true},  {0.4f, 76, false}, {0.9f, 44, true}, {0.9f, 46, false}, {3.0f, 14, true},
        {3.0f, 16, false}, {7.9f, 0, true},   {8.0f, 0, false}, {9.0f, 0, false},  {0.0f, 0, true},
    };
    GameObject* shooter = Make(0);
    GameObject* target = Make(0);
    shooter->flagsA |= GOA_SHOOTS_OPPONENTS;
    shooter->control.weaponOut = 1;  // nothing to draw: only the shot presses
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " at " << c.degrees);
        const float a = c.degrees * 3.14159265f / 180.0f;
        // Angle 0 lies along +z, the way a facing of 0 looks. For 0.9 at 44 degrees the target
        // stands at about x 0.625, z 0.647.
        target->at = ZeVec3{c.distance * std::sin(a), 0, c.distance * std::cos(a)};
        shooter->at = ZeVec3{0, 0, 0};
        shooter->facingWanted = 0;
        shooter->ai.opponent = target;
        // The distance is a field of its own, so it has to be set to agree with the position
        // above.
        shooter->ai.opponentDist = c.distance;
        GameObjectsInteract();
        // The same shooter serves all the cases and nothing here clears its pad, so a refused shot
        // also shows that the press before it did not linger.
        EXPECT_EQ((Pressed(shooter) & PAD_ACTION) != 0, c.presses);
        EXPECT_EQ(shooter->shotTarget, c.presses ? target : nullptr);
    }
}

// The limit is exclusive: 0.1 does nothing and 0.1001 jumps. Category 0 also needs a valid path
// position, and a character with category 2 alone gets AIF_PATH_BLOCKED in place of a jump.
TEST_F(Interact, AStuckCharacterJumpsByCategoryOrIsMarkedStuck) {
    struct Case {
        const char* name;
        bool player;
        uint32_t typeFlags;
        bool onConnection;
        float stuck;
        bool jumps, marked;
    } cases[] = {
        {"a player at the limit", true, 0, false, 0.1f, false, false},
        {"a player just above", true, 0, false, 0.1001f, true, false},
        {"category 0 on a connection at the limit", false, CHARF_VANTOR, true, 0.1f, false, false},
        {"category 0 on a connection just above", false, CHARF_VANTOR, true, 0.1001f, true, false},
        {"category 0 off its connection", false, CHARF_VANTOR, false, 0.5f, false, false},
        {"category 6", false, CHARF_GEARLING, true, 0.5f, true, false},
        {"category 2 only: marked stuck", false, CHARF_BLASTER, true, 0.5f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole word, so the category of the case before is gone.
        CharacterTypeTable[0].flags = CHARF_CONFIGURED | c.typeFlags;
        GameObject* o = Make(0);
        o->control.weaponOut = 1;
        if (c.player) {
            o->stateFlags |= GOS_PLAYER;
            o->control.pad->device = 1;
        }
        if (c.onConnection) o->ai.pathRecord.flags = AIPOS_VALID;
        o->stuckTime = c.stuck;
        GameObjectsInteract();
        EXPECT_EQ((Pressed(o) & PAD_JUMP) != 0, c.jumps);
        EXPECT_EQ((o->ai.flags & AIF_PATH_BLOCKED) != 0, c.marked);
        if (c.jumps) {
            // The jump uses up the stuck time, so the character has to be stuck beyond the limit
            // again before the next one.
            EXPECT_EQ(o->stuckTime, 0.0f);
        }
        o->stateFlags = 0;  // out of the table for the next case
    }
    // flagsA bit 14 asks for the jump whatever the stuck time.
    CharacterTypeTable[0].flags = CHARF_CONFIGURED | CHARF_VANTOR;
    GameObject* jumper = Make(0);
    jumper->control.weaponOut = 1;
    // No stuck time or path position is set here, though a category 0 character otherwise needs
    // both to jump.
    jumper->flagsA |= GOA_JUMPING;
    GameObjectsInteract();
    EXPECT_TRUE(Pressed(jumper) & PAD_JUMP);
}

// A party character is left out only when three things hold together: stick beyond 0.85, a leash
// above 0 and being taggable. The last two cases each lift one of them and it is sorted again.
TEST_F(Interact, PartyCharactersJoinTheSidesByStickNotTaggableAndLeash) {
    struct Case {
        const char* name;
        float stick;
        bool notTaggable;
        float leash;
        bool sorted;
    } cases[] = {
        {"at rest", 0.0f, false, 2.0f, true},
        {"pushed to the limit", 0.85f, false, 2.0f, true},
        {"pushed beyond under a leash", 0.86f, false, 2.0f, false},
        {"pushed beyond, not taggable", 0.86f, true, 2.0f, true},
        {"pushed beyond, no leash", 0.86f, false, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Table, used count and pads are cleared together, so the lists hold this case's character
        // alone.
        std::memset(static_cast<void*>(table), 0, sizeof table);
        GameObjectsUsed = 0;
        CharacterPadsReset();
        GameObject* party = Make(0);
        party->partySlot = 0;
        PlayerSlots[0] = party;
        party->stateFlags |= GOS_PLAYER;
        party->control.pad->device = 1;
        party->control.stickY = c.stick;
        if (c.notTaggable) party->flagsA |= GOA_NOT_TAGGABLE;
        // Itself serves as opponent merely to have a non-null pointer whose clearing can be seen.
        party->ai.opponent = party->ai.chosenTarget = party;
        party->ai.flags |= AIF_TARGET_MARK;
        GameObjectsLeashStrength = c.leash;
        GameObjectsInteract();
        const InteractLists& lists = InteractLastLists;
        EXPECT_EQ(Listed(party, lists.goodies, lists.goodieCount), c.sorted);
        // Being left out also drops its target: the distance goes to FLT_MAX, which no real
        // distance exceeds.
        if (!c.sorted) {
            EXPECT_EQ(party->ai.opponent, nullptr);
            EXPECT_EQ(party->ai.opponentDist, FLT_MAX);
            EXPECT_FALSE(party->ai.flags & AIF_TARGET_MARK);
        }
        // The table is wiped next, and the slot would otherwise still point into it during the
        // creature pass below.
        PlayerSlots[0] = nullptr;
    }
    // Creatures join by their kind bits: baddies, neutrals (only counted), goodies.
    std::memset(static_cast<void*>(table), 0, sizeof table);
    GameObjectsUsed = 0;
    CharacterPadsReset();
    GameObject* baddie = Make(0);
    GameObject* neutral = Make(0);
    GameObject* goodie = Make(0);
    // The goodie gets no side bit of its own: a creature that is neither baddie nor neutral counts
    // as a goodie.
    for (GameObject* o : {baddie, neutral, goodie}) o->kindFlags |= GOK_CREATURE;
    baddie->kindFlags |= GOK_BADDIE;
    neutral->kindFlags |= GOK_NEUTRAL;
    GameObjectsInteract();
    const InteractLists& lists = InteractLastLists;
    EXPECT_EQ(lists.baddieCount, 1);
    EXPECT_EQ(lists.baddies[0], baddie);
    EXPECT_EQ(lists.goodieCount, 1);
    EXPECT_EQ(lists.goodies[0], goodie);
    EXPECT_EQ(lists.neutralCount, 1);
    EXPECT_EQ(lists.aiCount, 3);
}

// The low byte of pairFlags is the used count less the index, so a at 0 of 2 gets 2 and b gets 1.
// The high byte holds the flag bits: a b that is not pushed reads 0x8001.
TEST_F(Interact, TheSeparationPriorityRanksLowerIndicesAndItsFlagBits) {
    GameObject* a = Make(0);
    GameObject* b = Make(0);
    ASSERT_EQ(GameObjectsUsed, 2);
    struct Case {
        const char* name;
        void (*set)(GameObject*);
        uint16_t bit;
    } cases[] = {
        {"not pushed", [](GameObject* o) { o->stateFlags |= GOS_DONT_PUSH; }, 0x80},
        {"AI bit 31", [](GameObject* o) { o->ai.flags |= 1u << 31; }, 0x40},
        {"AI bit 30", [](GameObject* o) { o->ai.flags |= 1u << 30; }, 0x20},
        {"second AI word bit 0", [](GameObject* o) { o->ai.flags2 |= AIF2_ONTO_FLAGGED; }, 0x10},
        {"pad bit 1", [](GameObject* o) { o->control.pad->padFlags |= PADF_FRAME; }, 0x08},
        {"on a current connection", [](GameObject*) {}, 0x00},
        {"AI speed 0", [](GameObject* o) { o->ai.speedOverride = 0.0f; }, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts both into the state that gives a high byte of 0. The valid path position,
        // connection and non-zero speed matter, as without them 0x04 or 0x02 would join the bit
        // under test.
        for (GameObject* o : {a, b}) {
            o->stateFlags &= ~GOS_DONT_PUSH;
            o->ai.flags = 0;
            o->ai.flags2 = 0;
            o->ai.speedOverride = 1.0f;
            o->ai.pathRecord.flags = AIPOS_VALID;
            o->ai.pathRecord.cnx = reinterpret_cast<AIPathCnx*>(&level);  // any current connection
            // A value the pass would not produce, so the 0 expected below proves it was written.
            o->pushedPriority = 0x7777;
            o->control.pad->padFlags &= uint8_t(~PADF_FRAME);
        }
        c.set(b);
        GameObjectsInteract();
        EXPECT_EQ(a->pairFlags, 0x0002);  // Used - index
        EXPECT_EQ(b->pairFlags, uint16_t((c.bit << 8) | 0x0001));
        EXPECT_EQ(b->pushedPriority, 0);
        EXPECT_TRUE(b->ai.flags & AIF_LISTED);
    }
    // Off its path, or without a current connection: 0x04.
    b->ai.pathRecord.cnx = nullptr;
    // The last case left the speed at 0, which would add 0x02 to the expected 0x04.
    b->ai.speedOverride = 1.0f;
    GameObjectsInteract();
    EXPECT_EQ(b->pairFlags >> 8, 0x04);
    // An object moved away from another this frame is not listed.
    b->moveLock = a;
    // The earlier passes set this bit, so it is cleared by hand to show that this one does not set
    // it again.
    b->ai.flags &= ~AIF_LISTED;
    GameObjectsInteract();
    EXPECT_FALSE(b->ai.flags & AIF_LISTED);
    EXPECT_EQ(InteractLastLists.aiCount, 1);
}

class Cycle : public Interact {
protected:
    void SetUp() override {
        Interact::SetUp();
        LoadType(2, {ANIMSLOT_IDLE, ANIMSLOT_WALK});
        LoadType(3, {ANIMSLOT_IDLE, ANIMSLOT_WALK});
        UnlockedCharacterCount = 4;
        const uint8_t unlocked[] = {0, 5, 2, 3};  // 5's model is not loaded
        std::memcpy(UnlockedCharacters, unlocked, sizeof unlocked);
        // Has to follow Interact::SetUp, which sets free play to 0.
        FreePlay = 1;
    }
    void TearDown() override {
        UnlockedCharacterCount = 0;
        Interact::TearDown();
    }
};

// The list reads 0, 5, 2, 3. Forward from 0 passes over 5 to 2, then 3, then wraps to 0; one step
// back from 0 wraps to 3.
TEST_F(Cycle, TheCharacterChangeStepsOverUnloadedTypesAndWraps) {
    GameObject* o = Make(0);
    CharacterPadApply(o, 1, 0);
    EXPECT_EQ(o->typeNumber, 2);
    EXPECT_EQ(o->type, &CharacterTypeTable[2]);
    EXPECT_EQ(o->model, APICharacterSlotOf(2));
    CharacterPadApply(o, 1, 0);
    EXPECT_EQ(o->typeNumber, 3);
    CharacterPadApply(o, 1, 0);
    EXPECT_EQ(o->typeNumber, 0);
    CharacterPadApply(o, -1, 0);
    EXPECT_EQ(o->typeNumber, 3);
    // The change buttons in free play: 0x01 (alone or with 0x04) forward, 0x04 back; outside free play none.
    struct Case {
        uint32_t pressed;
        int freePlay;
        // Each case goes on from the type the one before left: 3 wraps to 0, both buttons go
        // forward to 2, back passes over 5 to 0, and outside free play it stays 0.
        int expected;
    } cases[] = {{PAD_CHANGE_NEXT, 1, 0},
                 {PAD_CHANGE_NEXT | PAD_CHANGE_PREV, 1, 2},
                 {PAD_CHANGE_PREV, 1, 0},
                 {PAD_CHANGE_NEXT, 0, 0}};
    for (const Case& c : cases) {
        FreePlay = c.freePlay;
        o->control.pad->pressed = c.pressed;
        CharacterPadApply(o, 0, 1);
        EXPECT_EQ(o->typeNumber, c.expected);
    }
    // Nothing else loaded: no change.
    UnlockedCharacterCount = 2;
    // With a count of 2 the list is 0 and 5, so the search has to end at its own type instead of
    // looping for a loaded one.
    CharacterPadApply(o, 1, 0);
    EXPECT_EQ(o->typeNumber, 0);
}

TEST_F(Cycle, AStuckPartyMemberCyclesThroughTheCharactersThenGivesUpUntilTheBlockChanges) {
    GameObject* o = Make(0);
    o->partySlot = 2;
    o->onScreen = 1;
    o->control.weaponOut = 1;
    auto stuck = [&] {
        // Set again before each pass, so every frame counts as blocked whatever the last pass did
        // to the flag.
        o->ai.flags |= AIF_PATH_BLOCKED;
        GameObjectsInteract();
    };
    o->ai.blockedByFlags = 0x40;
    stuck();  // the cycle starts and changes at once
    EXPECT_EQ(o->cycleStartType, 0);
    // The block's flags are kept with the start type; comparing them later tells whether the
    // obstacle is still the same one.
    EXPECT_EQ(o->cycleRoute, 0x40);
    EXPECT_EQ(o->typeNumber, 2);
    EXPECT_FLOAT_EQ(o->control.cycleTimer, 0.25f);
    auto framesUntilChange = [&] {
        const int16_t before = o->typeNumber;
        int frames = 0;
        // The cap of 100 ends the loop if the type does not change, and the range check on the
        // result then fails.
        while (o->typeNumber == before && frames < 100) {
            stuck();
            ++frames;
        }
        return frames;
    };
    // 0.25 s on screen between changes.
    const int onScreen = framesUntilChange();
    // A quarter second is 15 frames at 60 a second; the sixteenth allows for rounding in the
    // timer.
    EXPECT_GE(onScreen, 15);
    EXPECT_LE(onScreen, 16);
    EXPECT_EQ(o->typeNumber, 3);
    // Off screen the timer restarts at 0, so once the running 0.25 s is out it changes every frame. Back at
    // the start it steps back one, and with the route step unchanged it gives up.
    o->onScreen = 0;
    int frames = 0;
    while (!(o->flagsB & GOB_GAVE_UP_CYCLE) && frames < 100) {
        stuck();
        ++frames;
    }
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 16);
    EXPECT_EQ(o->typeNumber, 3);  // to 0, the start, and back one
    // The start moves to the type it settled on, so it stays 3 while the cycle is given up.
    EXPECT_EQ(o->cycleStartType, 3);
    EXPECT_TRUE(o->flagsB & GOB_GAVE_UP_CYCLE);
    EXPECT_FLOAT_EQ(o->control.cycleTimer, 0.0f);
    stuck();
    EXPECT_EQ(o->typeNumber, 3);  // given up: nothing more
    // A different block restarts it.
    o->ai.blockedByFlags = 0x80;
    // The first pass with a new block only clears the old cycle, with -1 for no start since 0 is a
    // real type. The second pass starts afresh from 3 and wraps to 0.
    stuck();
    EXPECT_FALSE(o->flagsB & GOB_GAVE_UP_CYCLE);
    EXPECT_EQ(o->cycleStartType, -1);
    stuck();
    EXPECT_EQ(o->cycleStartType, 3);
    EXPECT_EQ(o->typeNumber, 0);
    // Unstuck, the cycle is reset.
    o->ai.flags &= ~AIF_PATH_BLOCKED;
    GameObjectsInteract();
    EXPECT_EQ(o->cycleStartType, -1);
    EXPECT_EQ(o->cycleRoute, 0);
}

}  // namespace
