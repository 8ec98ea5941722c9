// The character pairs: the budgeted sweep over goodies and baddies, the range, height window and keeping
// rules by state bits, the sight line, shrinking lists, removal and the record's carve.
#include <vector>

#include "actors/pairs.h"
#include "actors_fixture.h"
#include "support/capture.h"

namespace {

// The pair record is carved once per test from the fixture's memory; a test then places objects in
// the table, calls CharPairsUpdate and reads the outcome back through Sees. An object's table
// index is its identity here: masks[viewer] holds one bit for each seen index, so the two
// directions of a pair are separate bits in separate rows.
class Pairs : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        uint8_t* cursor = top;
        pairs = CharPairsCreate(&cursor, end);
        ASSERT_NE(pairs, nullptr);
        // The carve moves only the local cursor; storing it back keeps later carves in the same
        // test from landing on the record.
        top = cursor;
    }
    // A bare used object at index i.
    GameObject* Object(int i, ZeVec3 at = {0, 0, 0}) {
        // Only these fields are written, so reach, bonus and height window stay as the table had
        // them. GameObjectsUsed grows to cover index i and never shrinks here.
        GameObject* object = &table[i];
        object->index = uint8_t(i);
        object->stateFlags = GOS_USED | GOS_ACTIVE;
        object->at = at;
        if (i >= GameObjectsUsed) GameObjectsUsed = i + 1;
        return object;
    }
    bool Sees(int viewer, int seen) const { return CharPairsCanSee(pairs, &table[viewer], &table[seen]) != 0; }

    CharPairs* pairs = nullptr;
};

TEST_F(Pairs, TheRecordIsCarvedZeroedAndAlignedOrReportedWhenItDoesNotFit) {
    // The 0xAB fill makes zeroing visible, and starting one byte in forces the carve to align. The
    // 16 spare bytes leave room for that shift.
    std::vector<uint8_t> memory(sizeof(CharPairs) + 16, 0xAB);
    uint8_t* cursor = memory.data() + 1;
    CharPairs* carved = CharPairsCreate(&cursor, memory.data() + memory.size());
    ASSERT_NE(carved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(carved) % 8, 0u);
    for (uint64_t mask : carved->masks) EXPECT_EQ(mask, 0u);
    EXPECT_EQ(carved->flags, 0);
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(carved) + sizeof(CharPairs));
    // No room: reported, null, the cursor where it was.
    ReportCapture capture;
    // Starting 32 bytes in leaves 16 bytes less than the record's size, so it cannot fit whatever
    // the alignment.
    uint8_t* full = memory.data() + 32;
    EXPECT_EQ(CharPairsCreate(&full, memory.data() + memory.size()), nullptr);
    EXPECT_EQ(full, memory.data() + 32);
    EXPECT_TRUE(capture.Has("CharPairsCreate"));
}

TEST_F(Pairs, ABudgetOfTwoSweepsThreeGoodiesAndFourBaddiesInSixCalls) {
    GameObject* goodies[3];
    GameObject* baddies[4];
    for (int i = 0; i < 3; ++i) goodies[i] = Object(i);
    for (int i = 0; i < 4; ++i) baddies[i] = Object(3 + i);
    for (GameObject* g : goodies) g->stateFlags |= GOS_REACHES_ALL;  // every tested pair forms
    // Reaching any distance does not waive the sight line, so that check is switched off
    // separately.
    pairs->flags = CHARPAIRS_NO_SIGHT_LINE;
    const CharPairsCursor first = CharPairsUpdate(pairs, 2, 3, goodies, 4, baddies);
    // The goodie position runs fastest and the baddie position steps when it wraps. Two tests
    // cover (0, 3) and (1, 3) and leave the cursor at goodie 2, baddie 0; the second call takes
    // (2, 3) and (0, 4).
    EXPECT_EQ(first.goodie, 2);
    EXPECT_EQ(first.baddie, 0);
    EXPECT_TRUE(Sees(0, 3));
    EXPECT_TRUE(Sees(1, 3));
    EXPECT_FALSE(Sees(2, 3));
    EXPECT_FALSE(Sees(0, 4));
    // Five more calls make 6 x 2 = 12 tests, exactly the 3 x 4 pairs, so the cursor ends at its
    // start.
    for (int call = 1; call < 6; ++call) CharPairsUpdate(pairs, 2, 3, goodies, 4, baddies);
    for (int g = 0; g < 3; ++g)
        for (int b = 3; b < 7; ++b) EXPECT_TRUE(Sees(g, b)) << g << " " << b;
    EXPECT_EQ(pairs->cursor.goodie, 0);
    EXPECT_EQ(pairs->cursor.baddie, 0);
    // A budget above the pairs' number tests each pair once and stops back at its start.
    const CharPairsCursor all = CharPairsUpdate(pairs, 100, 3, goodies, 4, baddies);
    EXPECT_EQ(all.goodie, 0);
    EXPECT_EQ(all.baddie, 0);
}

TEST_F(Pairs, RangeHeightWindowStateBitsAndTheSightLineDecideEachDirection) {
    // A wall at z 5 across x -10 to 10, up to y 3.
    Ground({{TerQuad({-10, 0, 5}, {-10, 3, 5}, {10, 3, 5}, {10, 0, 5})}});
    enum : uint32_t { R9 = GOS_REACHES_ALL, S10 = GOS_SEES_THROUGH, K14 = GOS_ACTION_ZERO };
    // A viewer's range is its own reach plus the other's bonus, compared strictly: reach 2 and
    // bonus 1 give 3, so a distance of 3 fails and 2.99 passes. The goodie's oldBit says that it
    // already saw the baddie before the update.
    struct Side {
        float reach, bonus;
        uint32_t state;
        bool oldBit;
    };
    struct Case {
        const char* name;
        ZeVec3 baddieAt;  // the goodie stands at (0, 0, 0)
        Side goodie, baddie;
        uint8_t flags;
        // Forward is the goodie seeing the baddie, backward the reverse. Each viewer applies its
        // own height window, so a baddie 0.5 higher is outside the goodie's window yet still sees
        // the goodie through its own window of 10.
        bool forward, backward;
    } cases[] = {
        // The goodie's window is 0.5 above and below its at, the baddie's 10.
        {"exactly at reach plus bonus", {3, 0, 0}, {2, 0, 0, false}, {2, 1, 0, false}, 0, false, false},
        {"just inside", {2.99f, 0, 0}, {2, 0, 0, false}, {0, 1, 0, false}, 0, true, false},
        {"the other way round", {2.99f, 0, 0}, {0, 1, 0, false}, {2, 0, 0, false}, 0, false, true},
        {"at the window's top", {1, 0.5f, 0}, {3, 0, 0, false}, {3, 0, 0, false}, 0, false, true},
        {"below the window's top", {1, 0.49f, 0}, {3, 0, 0, false}, {3, 0, 0, false}, 0, true, true},
        {"at the window's bottom", {1, -0.5f, 0}, {3, 0, 0, false}, {3, 0, 0, false}, 0, false, true},
        {"above the window's bottom", {1, -0.49f, 0}, {3, 0, 0, false}, {3, 0, 0, false}, 0, true, true},
        {"bit 9 reaches any distance", {50, 9, 0}, {0, 0, R9, false}, {0, 0, 0, false}, 0, true, false},
        {"bit 14 keeps an old pair outside the window", {1, 2, 0}, {3, 0, K14, true}, {0, 0, 0, false}, 0, true, false},
        {"bit 14 on the other keeps it too", {1, 2, 0}, {3, 0, 0, true}, {0, 0, K14, false}, 0, true, false},
        {"bit 14 without the old bit", {1, 2, 0}, {3, 0, K14, false}, {0, 0, 0, false}, 0, false, false},
        {"the old bit without bit 14", {1, 2, 0}, {3, 0, 0, true}, {0, 0, 0, false}, 0, false, false},
        {"bit 14 keeps nothing out of range", {4, 2, 0}, {3, 0, K14, true}, {0, 0, 0, false}, 0, false, false},
        {"a wall between", {0, 0, 8}, {10, 0, 0, false}, {10, 0, 0, false}, 0, false, false},
        {"a wall between, bit 9", {0, 0, 8}, {0, 0, R9, false}, {0, 0, 0, false}, 0, false, false},
        {"a wall between, bit 10", {0, 0, 8}, {10, 0, S10, false}, {0, 0, 0, false}, 0, true, false},
        {"a wall between, the sight line off",
         {0, 0, 8},
         {10, 0, 0, false},
         {10, 0, 0, false},
         CHARPAIRS_NO_SIGHT_LINE,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reach, state bits and windows of the last case must not leak into this one, as Object
        // leaves most fields alone.
        std::memset(static_cast<void*>(table), 0, sizeof table);
        GameObjectsUsed = 0;
        *pairs = CharPairs{};
        // Both stand 1 higher than the case says: their height difference is unchanged, and at y 1
        // they are level with the wall, which spans y 0 to 3.
        GameObject* g = Object(0, {0, 1, 0});
        GameObject* b = Object(1, {c.baddieAt.x, c.baddieAt.y + 1, c.baddieAt.z});
        for (auto [object, side] : {std::pair{g, c.goodie}, std::pair{b, c.baddie}}) {
            object->reach = side.reach;
            object->reachBonus = side.bonus;
            object->stateFlags |= side.state;
            object->heightTop = object == g ? 0.5f : 10.0f;
            object->heightBottom = -object->heightTop;
        }
        // Row 0, bit 1 is the goodie's view of the baddie. It has to be set before the update,
        // because the bit 14 rule looks at the previous result.
        if (c.goodie.oldBit) pairs->masks[0] = 1u << 1;
        pairs->flags = c.flags;
        GameObject* goodies[] = {g};
        GameObject* baddies[] = {b};
        // One test settles both directions, so a budget of 1 is enough for the single pair.
        CharPairsUpdate(pairs, 1, 1, goodies, 1, baddies);
        EXPECT_EQ(Sees(0, 1), c.forward);
        EXPECT_EQ(Sees(1, 0), c.backward);
    }
}

// Moving an object does not clear its bits; a pair keeps its last result until the sweep comes
// round to it.
TEST_F(Pairs, APairLosesItsBitsAtItsOwnNextTestOnly) {
    GameObject* goodies[] = {Object(0), Object(1)};
    GameObject* baddies[] = {Object(2, {1, 0, 0})};
    pairs->flags = CHARPAIRS_NO_SIGHT_LINE;
    for (GameObject* o : {goodies[0], goodies[1], baddies[0]}) {
        o->reach = 3.0f;
        o->heightTop = 1.0f;
        o->heightBottom = -1.0f;
    }
    // Two tests cover both pairs and bring the cursor back to the start, so the next budget of 1
    // falls on goodie 0.
    CharPairsUpdate(pairs, 2, 2, goodies, 1, baddies);
    ASSERT_TRUE(Sees(0, 2) && Sees(2, 0) && Sees(1, 2));
    baddies[0]->at = ZeVec3{20, 0, 0};
    CharPairsUpdate(pairs, 1, 2, goodies, 1, baddies);  // goodie 0's pair
    EXPECT_FALSE(Sees(0, 2));
    EXPECT_FALSE(Sees(2, 0));
    EXPECT_TRUE(Sees(1, 2));  // not tested yet
    CharPairsUpdate(pairs, 1, 2, goodies, 1, baddies);
    EXPECT_FALSE(Sees(1, 2));
}

TEST_F(Pairs, ANullRecordOrAZeroBudgetTouchesNothingAndEmptySidesResetTheCursor) {
    GameObject* goodies[] = {Object(0), Object(1)};
    GameObject* baddies[] = {Object(2)};
    // Goodie 0 would gain a bit if its pair were tested, and goodie 1, with no reach, would lose
    // the 0x4 set below. Both masks staying as they are shows that no test ran.
    goodies[0]->stateFlags |= GOS_REACHES_ALL;
    pairs->flags = CHARPAIRS_NO_SIGHT_LINE;
    pairs->masks[1] = 0x4;
    pairs->cursor = CharPairsCursor{1, 0};
    const CharPairsCursor none = CharPairsUpdate(nullptr, 2, 2, goodies, 1, baddies);
    EXPECT_EQ(none.goodie, 0);
    CharPairsUpdate(pairs, 0, 2, goodies, 1, baddies);
    EXPECT_EQ(pairs->cursor.goodie, 1);
    EXPECT_EQ(pairs->masks[0], 0u);
    EXPECT_EQ(pairs->masks[1], 0x4u);
    CharPairsUpdate(pairs, 2, 0, goodies, 1, baddies);
    EXPECT_EQ(pairs->cursor.goodie, 0);
    EXPECT_EQ(pairs->masks[1], 0x4u);
    // The empty goodie list has just reset the cursor, so it is moved off zero again to make the
    // reset by the empty baddie list visible.
    pairs->cursor = CharPairsCursor{1, 0};
    CharPairsUpdate(pairs, 2, 2, goodies, 0, baddies);
    EXPECT_EQ(pairs->cursor.goodie, 0);
    EXPECT_EQ(pairs->cursor.baddie, 0);
}

TEST_F(Pairs, ACursorPastShrunkListsStartsAgainWithoutReadingPastThem) {
    for (int i = 0; i < 8; ++i) Object(i)->stateFlags |= GOS_REACHES_ALL;
    pairs->flags = CHARPAIRS_NO_SIGHT_LINE;
    // Lists that exactly fit their counts (the address checker sees a read past them).
    std::vector<GameObject*> goodies{&table[0], &table[1], &table[2], &table[3]};
    std::vector<GameObject*> baddies{&table[4], &table[5], &table[6], &table[7]};
    // The cursor is valid for the old 4 x 4 lists but past both counts of 2. Pair (0, 4) is then
    // tested first, which leaves goodie 1, baddie 0.
    pairs->cursor = CharPairsCursor{3, 3};
    goodies.resize(2);
    baddies.resize(2);
    // After resize alone the old capacity would remain, and a read past the count could still land
    // in owned memory.
    goodies.shrink_to_fit();
    baddies.shrink_to_fit();
    // The goodie position wraps and the baddie position advances past its count, so both start again.
    CharPairsUpdate(pairs, 1, 2, goodies.data(), 2, baddies.data());
    EXPECT_TRUE(Sees(0, 4));
    EXPECT_EQ(pairs->cursor.goodie, 1);
    EXPECT_EQ(pairs->cursor.baddie, 0);
    // A negative goodie position must start again too, not only one that is too large.
    pairs->cursor = CharPairsCursor{-5, 9};
    CharPairsUpdate(pairs, 1, 2, goodies.data(), 2, baddies.data());
    EXPECT_EQ(pairs->cursor.goodie, 1);
    EXPECT_EQ(pairs->cursor.baddie, 0);
}

TEST_F(Pairs, RemovalClearsTheMaskAndTheBitEverywhereAndAnAddStartsClean) {
    pairs->masks[3] = ~uint64_t(0);
    // Only bit 3 may go from another object's row; bit 7 belongs to a different object and stays.
    pairs->masks[5] = (1u << 3) | (1u << 7);
    // Index 63 is the highest a 64-bit mask can name, and the shifted value is widened to match
    // the mask's type.
    pairs->masks[63] = uint64_t(1) << 3;
    GameObject* leaving = Object(3);
    CharPairsObjectRemove(pairs, leaving);
    EXPECT_EQ(pairs->masks[3], 0u);
    EXPECT_EQ(pairs->masks[5], 1u << 7);
    EXPECT_EQ(pairs->masks[63], 0u);
    // A slot handed out again carries nothing of its last object.
    pairs->masks[3] = 0xF0;
    // The stale bit in row 9 would let object 9 see the new occupant of slot 3 before any test of
    // that pair.
    pairs->masks[9] = uint64_t(1) << 3;
    CharPairsObjectAdd(pairs, leaving);
    EXPECT_EQ(pairs->masks[3], 0u);
    EXPECT_EQ(pairs->masks[9], 0u);
    // A null record or object is ignored.
    CharPairsObjectRemove(nullptr, leaving);
    CharPairsObjectRemove(pairs, nullptr);
    EXPECT_EQ(CharPairsCanSee(nullptr, leaving, leaving), 0);
}

}  // namespace
