// The collectable search: the nearest present, unclaimed pickup, by squared distance on every axis.
#include <memory>

#include "actors/gameai/gameai_fixture.h"
#include "game/objects/pickups.h"

namespace {

class GameAICollect : public GameAITest {
protected:
    void SetUp() override {
        GameAITest::SetUp();
        lists = std::make_unique<PickupLists>();
        std::memset(static_cast<void*>(lists.get()), 0, sizeof(PickupLists));
        for (Pickup& p : lists->records) p.kind = PICKUP_EMPTY;
        WorldInfo->pickups = lists.get();
    }
    void TearDown() override {
        WorldInfo->pickups = nullptr;
        GameAITest::TearDown();
    }
    Pickup* Add(ZeVec3 at) {
        Pickup* p = &lists->records[lists->total++];
        *p = Pickup{};
        p->kind = PICKUP_COIN_GOLD;
        p->active = 1;
        p->position = at;
        return p;
    }
    float Evaluate(int object) {
        return GameAICondLocatedCollectable(&level, object < 0 ? nullptr : &table[object].ai.instance, Ai(object),
                                            nullptr, 0);
    }
    std::unique_ptr<PickupLists> lists;
};

TEST_F(GameAICollect, TheSearchTakesTheNearestPresentUnclaimedPickup) {
    struct Case {
        const char* name;
        std::vector<ZeVec3> pickups;
        int expected;  // index among them, -1 none
    } cases[] = {
        // Within a unit each axis's difference is below its own square: compared squared, the nearer wins.
        {"nearer than a unit", {{0.5f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}}, 1},
        {"on another axis", {{0.0f, 0.0f, 3.0f}, {0.0f, 2.0f, 0.0f}, {2.5f, 0.0f, 0.0f}}, 1},
        {"the first of equals", {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}, 0},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lists->total = 0;
        table[GUARD].collectSearch = CollectSearch{};
        table[GUARD].at = {0.0f, 0.0f, 0.0f};
        std::vector<Pickup*> added;
        for (const ZeVec3& at : c.pickups) added.push_back(Add(at));
        EXPECT_EQ(Evaluate(GUARD), 0.0f);  // a new target has no route yet
        EXPECT_EQ(table[GUARD].collectSearch.target, c.expected < 0 ? nullptr : added[c.expected]);
    }
}

TEST_F(GameAICollect, CollectedClaimedAndEmptyRecordsArePassedBy) {
    Pickup* gone = Add({0.1f, 0.0f, 0.0f});
    gone->active = 0;
    Pickup* claimed = Add({0.2f, 0.0f, 0.0f});
    claimed->claimFlags = 1;
    lists->records[lists->total++].position = {0.3f, 0.0f, 0.0f};  // an empty record
    Pickup* free = Add({5.0f, 0.0f, 0.0f});
    Evaluate(GUARD);
    EXPECT_EQ(table[GUARD].collectSearch.target, free);
    EXPECT_EQ(Evaluate(-1), 0.0f);  // a level script has no character
}

}  // namespace
