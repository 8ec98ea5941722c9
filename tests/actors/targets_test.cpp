// The target pass over two goodies and three baddies (or fewer): nearest and chosen opponents, the
// current opponent's bias, the forced target, the exclusions, the attack alert, characters that cannot be
// seen, the pairs mask that noticing needs, and the budget across frames.
#include <cfloat>
#include <vector>

#include "actors/ai/aisys.h"
#include "actors/pairs.h"
#include "actors/targets.h"
#include "actors_fixture.h"

namespace {

// Characters are written straight into the object table, so a test controls the fields it relies
// on. The usual order is to place them with Character, fill the pair masks, run Pass one or more
// times, then read what the pass left in each character's ai fields.
class Targets : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        // The create call gets a copy of top by address. Whatever it leaves there becomes the new
        // top, so later users of the same space start after the pairs.
        uint8_t* cursor = top;
        pairs = CharPairsCreate(&cursor, end);
        top = cursor;
        WorldInfo->charPairs = pairs;
        // The alert is a global, so one left by an earlier test would otherwise reach this test's
        // first pass.
        GameObjectsAttackAlert = AttackAlert{};
    }
    void TearDown() override {
        WorldInfo->charPairs = nullptr;
        ActorsTest::TearDown();
    }
    // A character at index i, facing +z, reaching 10, with the target fields cleared.
    GameObject* Character(int i, ZeVec3 at, bool baddie) {
        // The slot number doubles as the bit number in the pair, awareness and seen masks, so
        // index must equal i. Only the fields below are written; flagsA, flagsB, the masks and the
        // rest keep what the slot held, which is why tests that rebuild their characters zero the
        // table first.
        GameObject* o = &table[i];
        o->index = uint8_t(i);
        o->owner = o;
        o->stateFlags = GOS_USED | GOS_ACTIVE;
        o->kindFlags = baddie ? GOK_BADDIE : 0u;
        o->controlPtr = &o->control;
        o->pos = o->at = at;
        o->facing = ZeVec3{0, 0, 1};
        o->reach = 10.0f;
        o->heightTop = 2.0f;
        o->heightBottom = -2.0f;
        o->typeNumber = 0;
        o->type = &CharacterTypeTable[0];
        AICharacter& ai = o->ai;
        // FLT_MAX stands for "nobody yet": any real distance is smaller, so the first candidate
        // measured can win.
        ai.nearestOpponentDist = ai.opponentDist = ai.previousNearestDist = ai.chosenTargetDist = FLT_MAX;
        (baddie ? baddies : goodies).push_back(o);
        all.push_back(o);
        if (i >= GameObjectsUsed) GameObjectsUsed = i + 1;
        return o;
    }
    // Call it once the characters are all placed, since it walks the lists as they stand. Bits go
    // both ways between goodies and baddies but not within a side: goodie 0 with baddies 1, 2 and
    // 3 gives masks[0] = 14 and each baddie's mask = 1. Bits are only added, so a one-way view is
    // made by clearing a mask afterwards.
    void SeeEachOther() {
        for (GameObject* g : goodies)
            for (GameObject* b : baddies) {
                pairs->masks[g->index] |= uint64_t(1) << b->index;
                pairs->masks[b->index] |= uint64_t(1) << g->index;
            }
    }
    // One frame of DT seconds. The sweep's position stays in level.targetCursor, so repeated calls
    // carry on one sweep when it does not fit in a frame. The aware mask holds one bit per
    // character index.
    void Pass(uint64_t aware = 0) {
        GameObjectsTargetPass(&level, int(all.size()), all.data(), int(goodies.size()), goodies.data(),
                              int(baddies.size()), baddies.data(), aware, DT);
    }
    bool Notices(const GameObject* viewer, const GameObject* seen) const {
        return viewer->ai.awarenessMask & (uint64_t(1) << seen->index);
    }

    CharPairs* pairs = nullptr;
    AISysLevel level{};
    std::vector<GameObject*> goodies, baddies, all;
};

TEST_F(Targets, EveryBaddieThatNoticesAGoodieTargetsItAndTheGoodieTakesTheNearest) {
    GameObject* g = Character(0, {0, 0, 0}, false);
    GameObject* b0 = Character(1, {0, 0, 3}, true);
    GameObject* b1 = Character(2, {0, 0, 5}, true);
    GameObject* b2 = Character(3, {0, 0, 8}, true);
    // Character turns everyone to +z, which would leave these baddies with their backs to the
    // goodie at z 0.
    for (GameObject* b : baddies) b->facing = ZeVec3{0, 0, -1};
    SeeEachOther();
    Pass();
    for (GameObject* b : baddies) {
        EXPECT_TRUE(Notices(b, g));
        EXPECT_TRUE(Notices(g, b));
        EXPECT_EQ(b->ai.opponent, g);
        EXPECT_EQ(b->ai.previousNearest, g);
    }
    EXPECT_FLOAT_EQ(b1->ai.opponentDist, 5.0f);
    EXPECT_EQ(g->ai.opponent, b0);
    EXPECT_FLOAT_EQ(g->ai.opponentDist, 3.0f);
    EXPECT_EQ(g->ai.previousNearest, b0);
    EXPECT_TRUE(g->ai.flags & AIF_OPPONENT_THREAT);
    // The sweep's own pairs start again empty.
    EXPECT_EQ(g->ai.nearestOpponent, nullptr);
    EXPECT_EQ(g->ai.chosenTarget, nullptr);
    EXPECT_EQ(b2->ai.chosenTargetDist, FLT_MAX);
    EXPECT_EQ(level.targetCursor, 0);
}

TEST_F(Targets, TheCurrentOpponentCountsHalfAUnitNearer) {
    struct Case {
        float second;  // the distance of the current opponent; the other baddie stands at 3.0
        // Half a unit is taken off the current opponent's distance: 3.49 counts as 2.99 and beats
        // 3.0, while 3.5 counts as exactly 3.0 and loses the tie to the other baddie.
        bool keeps;
    } cases[] = {{3.4f, true}, {3.49f, true}, {3.5f, false}, {3.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        // Each case reuses slots 0 to 2. The lists point into the table, so they are emptied
        // together with it.
        std::memset(static_cast<void*>(table), 0, sizeof table);
        goodies.clear(), baddies.clear(), all.clear();
        *pairs = CharPairs{};
        GameObject* g = Character(0, {0, 0, 0}, false);
        GameObject* near = Character(1, {0, 0, 3.0f}, true);
        GameObject* current = Character(2, {0, 0, c.second}, true);
        for (GameObject* b : baddies) {
            pairs->masks[0] |= uint64_t(1) << b->index;
            b->reach = 0.0f;  // the baddies notice nobody: only the goodie chooses
        }
        g->ai.opponent = current;
        Pass();
        EXPECT_EQ(g->ai.opponent, c.keeps ? current : near);
    }
}

TEST_F(Targets, AForcedTargetBecomesTheOpponentWithItsDistance) {
    GameObject* g = Character(0, {0, 0, 0}, false);
    Character(1, {0, 0, 2}, true);
    GameObject* far = Character(2, {0, 0, 9}, true);
    SeeEachOther();
    // By distance the baddie at 2 would win; the forced one is taken all the same, and its real
    // distance of 9 is stored.
    g->control.forcedTarget = far;
    Pass();
    EXPECT_EQ(g->ai.opponent, far);
    EXPECT_FLOAT_EQ(g->ai.opponentDist, 9.0f);
    EXPECT_TRUE(g->ai.flags & AIF_OPPONENT_THREAT);
}

TEST_F(Targets, ExcludedGoodiesAreNeverTargetedByTheBaddie) {
    enum Exclusion { NONE, UNTARGETABLE_TYPE, TYPE_9, TYPE_9_PLAYER, VEHICLES, LEADS_ONLY, LEADS_ONLY_LEAD };
    struct Case {
        Exclusion exclusion;
        bool targeted;
    } cases[] = {{NONE, true},      {UNTARGETABLE_TYPE, false}, {TYPE_9, false},        {TYPE_9_PLAYER, true},
                 {VEHICLES, false}, {LEADS_ONLY, false},        {LEADS_ONLY_LEAD, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.exclusion));
        std::memset(static_cast<void*>(table), 0, sizeof table);
        goodies.clear(), baddies.clear(), all.clear();
        *pairs = CharPairs{};
        // Cases change the shared type tables (a flag on type 0, the vehicle mark on type 34), so
        // both are built afresh or one case's exclusion would leak into the next.
        CharacterTypeTableInit();
        CharacterTypesContentInit();
        GameObject* g = Character(0, {0, 0, 0}, false);
        GameObject* b = Character(1, {0, 0, 2}, true);
        b->facing = ZeVec3{0, 0, -1};
        SeeEachOther();
        switch (c.exclusion) {
            case NONE: break;
            case UNTARGETABLE_TYPE: CharacterTypeTable[0].flags |= CHARF_UNTARGETABLE; break;
            // The player and lead variants add the exempting condition first, then fall through to
            // the same exclusion as their plain case, so the two differ in that condition alone.
            case TYPE_9_PLAYER: g->stateFlags |= GOS_PLAYER; [[fallthrough]];
            case TYPE_9: g->typeNumber = 9; break;
            case VEHICLES:
                g->typeNumber = b->typeNumber = 34;
                CharacterTypeExtraMutable(34)->vehicleMark = 5;
                break;
            case LEADS_ONLY_LEAD: LeadCharacter = g; [[fallthrough]];
            case LEADS_ONLY: b->flagsA |= GOA_TARGETS_LEADS_ONLY; break;
        }
        Pass();
        EXPECT_EQ(b->ai.opponent, c.targeted ? g : nullptr);
        EXPECT_EQ(b->ai.previousNearest, c.targeted ? g : nullptr);
        EXPECT_EQ(b->seenMask, 0u);  // emptied by the completed sweep
        // It points at a table slot that the next case zeroes and uses again.
        LeadCharacter = nullptr;
    }
}

TEST_F(Targets, AnAttackAlertsTheBaddiesWithinTheirAlertRadiusOnce) {
    GameObject* attacker = Character(0, {0, 0, 0}, false);
    GameObject* near = Character(1, {0, 0, -2.9f}, true);
    GameObject* far = Character(2, {3.1f, 0, 0}, true);
    // It stands at y -3 with a height window of 2 either way, so it covers -5 to -1 and the attack
    // at y 0 lies above it.
    GameObject* high = Character(3, {0, -3, 0}, true);
    for (GameObject* b : baddies) {
        b->alertRadius = 3.0f;
        b->reach = 0.0f;  // nothing noticed without the alert; the attacker is in nobody's pairs mask
    }
    const ZeVec3 at{0, 0, 0};  // an attack at x 0 is an attack all the same
    GameObjectsAttackAlertSet(attacker, &at);
    Pass();
    EXPECT_EQ(near->alerted, attacker);
    EXPECT_TRUE(Notices(near, attacker));
    EXPECT_EQ(near->ai.opponent, attacker);  // the alert makes it a candidate
    EXPECT_EQ(far->alerted, nullptr);
    EXPECT_EQ(high->alerted, nullptr);  // outside its height window
    EXPECT_FALSE(Notices(far, attacker));
    // The pass uses the alert up, so later passes do not raise it again.
    EXPECT_EQ(GameObjectsAttackAlert.set, 0);
    // The alert runs down only while the attacker is within the baddie's reach.
    EXPECT_FLOAT_EQ(near->alertTime, TARGET_ALERT_TIME);
    near->reach = 5.0f;
    // With the reach now 5 and the attacker 2.9 away, the time runs: 1.5 DT is left after the
    // first pass, 0.5 DT after the second, and the third ends the alert.
    near->alertTime = 2.5f * DT;
    Pass();
    EXPECT_EQ(near->alerted, attacker);
    Pass();
    Pass();
    EXPECT_EQ(near->alerted, nullptr);
    EXPECT_EQ(near->alertTime, 0.0f);
    // A baddie's attack alerts nobody.
    GameObjectsAttackAlertSet(far, &at);
    Pass();
    EXPECT_EQ(high->alerted, nullptr);
}

TEST_F(Targets, NoticingNeedsThePairsMaskAndCharactersThatCannotBeSeenAreForgotten) {
    GameObject* g = Character(0, {0, 0, 0}, false);
    GameObject* other = Character(1, {5, 0, 0}, false);
    GameObject* b = Character(2, {0, 0, 2}, true);
    GameObject* hidden = Character(3, {0, 0, 3}, true);
    b->facing = hidden->facing = ZeVec3{0, 0, -1};
    SeeEachOther();
    // The goodies' masks keep their bits for b, so sight is one-way here: g may notice b, but b
    // may not notice g.
    pairs->masks[b->index] = 0;  // b sees no goodie
    pairs->masks[hidden->index] = 0;
    hidden->flagsB |= GOB_CANNOT_BE_SEEN;
    g->ai.awarenessMask = uint64_t(1) << hidden->index;  // noticed before it hid
    Pass();
    EXPECT_TRUE(Notices(g, b));
    EXPECT_FALSE(Notices(g, hidden));
    EXPECT_FALSE(Notices(b, g));
    EXPECT_FALSE(Notices(b, other));
    EXPECT_EQ(b->ai.opponent, nullptr);
    // A goodie that cannot be seen goes unnoticed by baddies that have it in their masks.
    pairs->masks[b->index] = uint64_t(1) << g->index;
    g->flagsB |= GOB_CANNOT_BE_SEEN;
    Pass();
    EXPECT_FALSE(Notices(b, g));
    g->flagsB &= ~GOB_CANNOT_BE_SEEN;
    Pass();
    EXPECT_TRUE(Notices(b, g));
    // Noticing ends beyond reach plus the other's bonus.
    b->reach = 1.5f;
    // The goodie is 2 away: 1.5 + 0.6 = 2.1 reaches it, while 1.5 + 0.4 = 1.9 below does not.
    g->reachBonus = 0.6f;
    Pass();
    EXPECT_TRUE(Notices(b, g));
    g->reachBonus = 0.4f;
    Pass();
    EXPECT_FALSE(Notices(b, g));
}

TEST_F(Targets, TheSightTestHearsSeesInFrontOrBehindWithBitEleven) {
    GameObject* g = Character(0, {0, 0, 0}, false);
    GameObject* b = Character(1, {0, 0, 0}, true);
    g->alertRadius = 1.0f;
    struct Case {
        ZeVec3 offset;
        bool behind;
        int sees;
    } cases[] = {{{0, 0, 5}, false, 1},  {{0, 0, -5}, false, 0}, {{0, 0, -0.9f}, false, 1},
                 {{0, 0, -1}, false, 0}, {{0, 0, -5}, true, 1},  {{5, 0, 0}, false, 0}};
    for (const Case& c : cases) {
        g->stateFlags = c.behind ? (g->stateFlags | GOS_SEES_BEHIND) : (g->stateFlags & ~GOS_SEES_BEHIND);
        EXPECT_EQ(CharacterSightTest(g, b, &c.offset), c.sees) << c.offset.x << " " << c.offset.z;
    }
}

TEST_F(Targets, TheBudgetSweepsAtLeastOneGoodieAFrameAndAnEmptySweepCommitsAtOnce) {
    struct Case {
        int baddies;
        int framesToCommit;
    } cases[] = {{16, 1}, {31, 1}, {32, 2}, {33, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baddies);
        std::memset(static_cast<void*>(table), 0, sizeof table);
        goodies.clear(), baddies.clear(), all.clear();
        level = AISysLevel{};
        GameObject* g0 = Character(0, {0, 0, 0}, false);
        Character(1, {0, 0, 1}, false);
        for (int i = 0; i < c.baddies; ++i) Character(2 + i, {0, 0, 2.0f + i}, true);
        int frames = 0;
        // previousNearest is filled only when a sweep commits, so the loop counts the passes that
        // takes; the limit of 5 stops it if none does. No pair masks are set, so this field does
        // not depend on noticing.
        while (!g0->ai.previousNearest && frames < 5) {
            Pass();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToCommit);
        EXPECT_EQ(g0->ai.previousNearest, baddies[0]);
    }
    // No goodies, or no baddies: the characters commit at once.
    goodies.clear();
    GameObject* b = baddies[0];
    // Set by hand as a choice waiting to be committed: with no goodies to sweep, the pass must
    // still move it to opponent.
    b->ai.chosenTarget = all[1];
    b->ai.chosenTargetDist = 1.0f;
    level.targetCursor = 7;  // past any list
    Pass();
    EXPECT_EQ(b->ai.opponent, all[1]);
    EXPECT_EQ(level.targetCursor, 0);
}

TEST_F(Targets, ACursorPastAShrunkListStartsAgainAndTheAwarenessBitsFollowTheUnion) {
    GameObject* g0 = Character(0, {0, 0, 0}, false);
    GameObject* g1 = Character(1, {0, 0, 1}, false);
    Character(2, {0, 0, 4}, true);
    // Only two goodies exist, so 5 is past the end; the sweep has to restart at 0 for g0 to get
    // its nearest in this same pass.
    level.targetCursor = 5;
    Pass(uint64_t(1) << g1->index);
    EXPECT_EQ(g0->ai.previousNearest, baddies[0]);
    EXPECT_TRUE(g1->ai.flags & AIF_SEPARATION_A);
    EXPECT_FALSE(g0->ai.flags & AIF_SEPARATION_A);
    // These are set by hand so that the next pass, run with an empty aware mask, has something to
    // clear.
    g0->ai.flags |= AIF_SEPARATION_B;
    g0->flagsA |= GOA_MOVING;
    g0->seenMask = 0xFF;
    Pass();
    EXPECT_FALSE(g0->ai.flags & (AIF_SEPARATION_A | AIF_SEPARATION_B));
    EXPECT_FALSE(g0->flagsA & GOA_MOVING);
    EXPECT_EQ(g0->seenMask, 0u);
}

}  // namespace
