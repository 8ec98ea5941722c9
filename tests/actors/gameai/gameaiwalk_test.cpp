// The rows that walk the path network: placing a character ahead of player 1 along the level path,
// across a connection of no length, into a dead end and round a loop of connections without length.
#include "actors/ai/ai_parsed_level.h"
#include <memory>

#include "actors/gameai/gameai_fixture.h"
#include "game/objects/pickups.h"
#include "support/ai2_file.h"

namespace {

class GameAIWalk : public GameAITest {
protected:
    // The level path "main" along z: nodes at 0, 10, 10 and 20, joined 0-1 (10 long), 1-2 (no length) and
    // 2-3 (10 long); the path "pair": two nodes joined twice, both connections without length.
    void SetUp() override {
        GameAITest::SetUp();
        Ai2Description d;
        Ai2Path main;
        main.name = "main";
        const float z[] = {0.0f, 10.0f, 10.0f, 20.0f};
        for (int i = 0; i < 4; ++i) {
            Ai2Node node;
            node.z = z[i];
            if (i > 0) node.cnxs.push_back(int16_t(i - 1));
            if (i < 3) node.cnxs.push_back(int16_t(i));
            main.nodes.push_back(node);
        }
        for (int i = 0; i < 3; ++i) {
            Ai2Cnx cnx;
            cnx.a = uint8_t(i);
            cnx.b = uint8_t(i + 1);
            cnx.span = cnx.travel = z[i + 1] - z[i];
            main.cnxs.push_back(cnx);
        }
        Ai2Path pair;
        pair.name = "pair";
        pair.nodes.resize(2);
        pair.nodes[0].cnxs = {0, 1};
        pair.nodes[1].cnxs = {0, 1};
        pair.nodes[1].z = 0.0f;
        pair.cnxs.resize(2);
        for (Ai2Cnx& cnx : pair.cnxs) cnx.span = cnx.travel = 0.0f;
        d.paths = {main, pair};
        ASSERT_EQ(ai.Load(Ai2Write(d).bytes, "walk.ai2"), 1);
        ASSERT_NE(ai.level->pathSet, nullptr);
        level.pathSet = ai.level->pathSet;
        mainPath = ai.level->pathSet->paths[0];
        pairPath = ai.level->pathSet->paths[1];
    }
    // Player 1 on a connection of a path, heading towards its node b.
    void PlayerOn(AIPath* path, int cnx, float fraction) {
        AIPathPos& pos = table[PLAYER1].ai.pathRecord;
        pos = AIPathPos{};
        pos.path = path;
        pos.cnx = &path->cnxs[cnx];
        pos.fraction = fraction;
        pos.flags = AIPOS_VALID;
    }
    TestAILevel ai;
    AIPath* mainPath = nullptr;
    AIPath* pairPath = nullptr;
};

TEST_F(GameAIWalk, PlaceAheadOfPlayerWalksTheLevelPath) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int cnx;
        float fraction;
        int direction;
        float z;
        uint16_t yaw;
    } cases[] = {
        {"within the connection", {"distance=3", "forwards"}, 0, 0.8f, 0, 8.0f, 0},
        {"across the connection of no length", {"distance=12", "forwards"}, 2, 0.7f, 0, 17.0f, 0},
        {"into the dead end", {"distance=30", "forwards"}, 2, 1.0f, 0, 20.0f, 0},
        {"turned back without forwards", {"distance=3"}, 0, 0.8f, 1, 8.0f, 0x8000},
        {"no distance", {"forwards"}, 0, 0.5f, 0, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerOn(mainPath, 0, 0.5f);
        GameObject& guard = table[GUARD];
        guard.ai.pathRecord = AIPathPos{};
        EXPECT_EQ(Run(GameAIActPlaceAheadOfPlayer, GUARD, c.words), 1);
        const AIPathPos& pos = guard.ai.pathRecord;
        EXPECT_EQ(pos.path, mainPath);
        EXPECT_EQ(pos.cnx, &mainPath->cnxs[c.cnx]);
        EXPECT_NEAR(pos.fraction, c.fraction, 1e-5f);
        EXPECT_EQ(pos.direction, c.direction);
        EXPECT_TRUE(pos.flags & AIPOS_VALID);
        EXPECT_NEAR(guard.ai.aiPos.z, c.z, 1e-4f);
        EXPECT_EQ(guard.facingWanted, c.yaw);
    }
}

TEST_F(GameAIWalk, PlaceAheadOfPlayerEndsRoundALoopWithoutLength) {
    PlayerOn(pairPath, 0, 0.0f);
    EXPECT_EQ(Run(GameAIActPlaceAheadOfPlayer, GUARD, {"distance=5", "forwards"}), 1);
    EXPECT_EQ(table[GUARD].ai.pathRecord.path, pairPath);
    // Without player 1 nothing moves.
    LeadCharacter = nullptr;
    table[GUARD].ai.pathRecord = AIPathPos{};
    EXPECT_EQ(Run(GameAIActPlaceAheadOfPlayer, GUARD, {"distance=5"}), 1);
    EXPECT_EQ(table[GUARD].ai.pathRecord.path, nullptr);
}

// A pickup whose route an earlier search found: the next search sweeps from the node where it was found,
// on the level path, and coming round to that node again ends it.
TEST_F(GameAIWalk, AKnownRouteIsSearchedFromItsFirstStep) {
    auto lists = std::make_unique<PickupLists>();
    std::memset(static_cast<void*>(lists.get()), 0, sizeof(PickupLists));
    Pickup& known = lists->records[0];
    known.kind = PICKUP_COIN_GOLD;
    known.active = 1;
    known.position = {0.0f, 0.0f, 15.0f};
    known.claimFlags = 2;
    known.routeStep = 2;
    lists->total = 1;
    WorldInfo->pickups = lists.get();
    GameObject& guard = table[GUARD];
    EXPECT_EQ(GameAICondLocatedCollectable(&level, &guard.ai.instance, &guard.ai, nullptr, 0), 0.0f);
    const CollectSearch& search = guard.collectSearch;
    EXPECT_EQ(search.target, &known);
    EXPECT_EQ(search.routeStart.path, mainPath);
    EXPECT_EQ(search.routeStart.sweepNode, 2);
    EXPECT_EQ(search.stepLimit, 2);
    EXPECT_EQ(search.stepCounter, 2);
    WorldInfo->pickups = nullptr;
}

}  // namespace
