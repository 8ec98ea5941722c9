// The rows that move characters between AI paths: onto the level path, the party onto a newly named level
// path, and a creature back to the path it was placed on over the level path and its path's entry node.
#include <functional>
#include <memory>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aipath.h"
#include "actors/gameai/gameai_fixture.h"
#include "support/ai2_file.h"

namespace {

class GameAILevelPath : public GameAITest {
protected:
    static constexpr uint16_t EAST = 0x4000;  // the binary angle of +x

    // The level path "main" along +x: nodes at x 0, 10 and 20 (radius 3) joined 0-1 and 1-2. The path
    // "home", which its creatures come back to over the level path: node 0 at (15, 0, 6) and the entry node
    // 1 at (15, 0, 2) (radius 2), whose route index names main's connection 1. The guard was placed on home.
    void SetUp() override {
        GameAITest::SetUp();
        Ai2Path main;
        main.name = "main";
        for (int i = 0; i < 3; ++i) {
            Ai2Node node;
            node.x = 10.0f * i;
            node.radius = 3.0f;
            if (i > 0) node.cnxs.push_back(int16_t(i - 1));
            if (i < 2) node.cnxs.push_back(int16_t(i));
            main.nodes.push_back(node);
        }
        for (int i = 0; i < 2; ++i) {
            Ai2Cnx cnx;
            cnx.a = uint8_t(i);
            cnx.b = uint8_t(i + 1);
            cnx.direction = EAST;
            cnx.span = cnx.travel = 10.0f;
            main.cnxs.push_back(cnx);
        }
        Ai2NextTableFill(main);
        Ai2Path home;
        home.name = "home";
        home.kept = AIPATH_FROM_LEVEL_PATH;
        home.nodes.resize(2);
        for (int i = 0; i < 2; ++i) {
            home.nodes[i].x = 15.0f;
            home.nodes[i].z = i ? 2.0f : 6.0f;
            home.nodes[i].radius = 2.0f;
            home.nodes[i].cnxs = {0};
        }
        home.nodes[1].flags = AINODE_ENTRY;
        home.nodes[1].keptWord = 1;
        home.cnxs.resize(1);
        home.cnxs[0].direction = 0x8000;
        home.cnxs[0].span = home.cnxs[0].travel = 4.0f;
        Ai2NextTableFill(home);
        Ai2Description d;
        d.paths = {main, home};
        ASSERT_EQ(ai.Load(Ai2Write(d).bytes, "paths.ai2"), 1);
        ASSERT_NE(ai.level->pathSet, nullptr);
        level.pathSet = ai.level->pathSet;
        mainPath = level.pathSet->paths[0];
        homePath = level.pathSet->paths[1];
        placements[0].pathPos.path = homePath;
    }
    // The object at a point of the ground, its place on a connection of a path (none: -1).
    void PlaceAt(int object, float x, float z, AIPath* path, int cnx) {
        GameObject& o = table[object];
        o.pos = o.at = {x, 0.0f, z};
        o.ai.aiPos = o.pos;
        o.ai.pathRecord = AIPathPos{};
        o.ai.pathRecord.path = path;
        if (cnx >= 0) {
            o.ai.pathRecord.cnx = &path->cnxs[cnx];
            o.ai.pathRecord.flags = AIPOS_VALID;
            path->cnxs[cnx].occupancy |= uint64_t(1) << o.index;
        }
        o.ai.actionTarget = nullptr;
        o.ai.flags = 0;
    }
    int Steering(int object) const { return int(table[object].ai.flags & AIF_STEER_MASK); }

    TestAILevel ai;
    AIPath* mainPath = nullptr;
    AIPath* homePath = nullptr;
};

TEST_F(GameAILevelPath, GoToOriginalPathWalksTheLevelPathToTheEntryNodeAndJoinsItsPath) {
    GameObject& guard = table[GUARD];
    const uint64_t bit = uint64_t(1) << guard.index;
    PlaceAt(GUARD, 5.0f, 0.0f, mainPath, 0);
    EXPECT_EQ(Run(GameAIActGoToOriginalPath, GUARD, {}), 0);
    AIPathNode* entry = &homePath->nodes[1];
    EXPECT_EQ(guard.ai.actionTarget, entry);
    // The entry node sits half-way along main's connection 1, two units to its right.
    const AIPathPos& goal = guard.ai.goalPos;
    EXPECT_EQ(goal.path, mainPath);
    EXPECT_EQ(goal.cnx, &mainPath->cnxs[1]);
    EXPECT_TRUE(goal.flags & AIPOS_VALID);
    EXPECT_NEAR(goal.fraction, 0.5f, 1e-4f);
    EXPECT_NEAR(goal.lateral, -2.0f, 1e-4f);
    EXPECT_EQ(Steering(GUARD), AIF_STEER_TOWARDS);
    EXPECT_EQ(guard.ai.targetPathPos.cnx, &mainPath->cnxs[1]);
    EXPECT_FLOAT_EQ(guard.ai.targetPoint.z, 2.0f);
    // Still walking: it steers again.
    guard.ai.flags = 0;
    guard.pos = {12.0f, 0.0f, 0.0f};
    EXPECT_EQ(Run(GameAIActGoToOriginalPath, GUARD, {}, 0), 0);
    EXPECT_EQ(Steering(GUARD), AIF_STEER_TOWARDS);
    EXPECT_EQ(guard.ai.pathRecord.path, mainPath);
    // Inside the entry node's radius it joins home on the entry node's connection.
    guard.pos = {15.5f, 0.0f, 3.0f};
    EXPECT_EQ(Run(GameAIActGoToOriginalPath, GUARD, {}, 0), 1);
    EXPECT_EQ(guard.ai.pathRecord.path, homePath);
    EXPECT_EQ(guard.ai.pathRecord.cnx, &homePath->cnxs[0]);
    EXPECT_EQ(mainPath->cnxs[0].occupancy & bit, 0u);
    EXPECT_NE(homePath->cnxs[0].occupancy & bit, 0u);
}

TEST_F(GameAILevelPath, GoToOriginalPathWithoutAWayBackWalksNowhere) {
    struct Case {
        const char* name;
        std::function<void()> change;
        int first, later;
    } cases[] = {
        {"on its own path already", [this] { PlaceAt(GUARD, 15.0f, 4.0f, homePath, 0); }, 1, 0},
        {"not placed by the level", [this] { table[GUARD].ai.levelCharacterIndex = 0xff; }, 0, 0},
        {"its path is not entered from the level path", [this] { homePath->kept = 0; }, 0, 0},
        {"on no connection", [this] { PlaceAt(GUARD, 5.0f, 0.0f, mainPath, -1); }, 0, 0},
        {"no entry node", [this] { homePath->nodes[1].flags = 0; }, 1, 0},
        {"an entry naming no level connection", [this] { homePath->nodes[1].keptWord = 2; }, 1, 0},
        {"no AI data", [this] { level.pathSet = nullptr; }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceAt(GUARD, 5.0f, 0.0f, mainPath, 0);
        table[GUARD].ai.levelCharacterIndex = 0;
        homePath->kept = AIPATH_FROM_LEVEL_PATH;
        homePath->nodes[1].flags = AINODE_ENTRY;
        homePath->nodes[1].keptWord = 1;
        level.pathSet = ai.level->pathSet;
        c.change();
        EXPECT_EQ(Run(GameAIActGoToOriginalPath, GUARD, {}), c.first);
        EXPECT_EQ(Steering(GUARD), 0);
        EXPECT_EQ(Run(GameAIActGoToOriginalPath, GUARD, {}, 0), c.later);
        EXPECT_EQ(Steering(GUARD), 0);
    }
    EXPECT_EQ(Run(GameAIActGoToOriginalPath, -1, {}), 0);
}

TEST_F(GameAILevelPath, GoToLevelPathMovesACharacterOnAConnectionOntoTheLevelPath) {
    struct Case {
        const char* name;
        AIPath* home;
        int cnx;
        int result;
        AIPath* after;
        const AIPathCnx* afterCnx;
    } cases[] = {
        {"from its own path", homePath, 0, 1, mainPath, &mainPath->cnxs[0]},
        {"on no connection yet", homePath, -1, 0, homePath, nullptr},
        {"on the level path already", mainPath, 1, 1, mainPath, &mainPath->cnxs[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceAt(GUARD, 5.0f, 0.0f, c.home, c.cnx);
        EXPECT_EQ(Run(GameAIActGoToLevelPath, GUARD, {}), c.result);
        EXPECT_EQ(table[GUARD].ai.pathRecord.path, c.after);
        EXPECT_EQ(table[GUARD].ai.pathRecord.cnx, c.afterCnx);
    }
    // A character that finds a connection later moves over then.
    PlaceAt(GUARD, 5.0f, 0.0f, homePath, -1);
    EXPECT_EQ(Run(GameAIActGoToLevelPath, GUARD, {}), 0);
    table[GUARD].ai.pathRecord.cnx = &homePath->cnxs[0];
    EXPECT_EQ(Run(GameAIActGoToLevelPath, GUARD, {}, 0), 1);
    EXPECT_EQ(table[GUARD].ai.pathRecord.path, mainPath);
    // Without AI data, or for the level's own script, the row has nothing to move.
    EXPECT_EQ(Run(GameAIActGoToLevelPath, -1, {}), 1);
    level.pathSet = nullptr;
    PlaceAt(GUARD, 5.0f, 0.0f, homePath, 0);
    EXPECT_EQ(Run(GameAIActGoToLevelPath, GUARD, {}), 1);
    EXPECT_EQ(table[GUARD].ai.pathRecord.path, homePath);
}

TEST_F(GameAILevelPath, SetLevelPathMovesTheUsedPartyOntoTheNamedPath) {
    struct Case {
        const char* name;
        std::vector<std::string> words;
        AIPath* levelPath;
    } cases[] = {
        {"a path of the level", {"name=home"}, homePath},
        {"an unknown name", {"name=nowhere"}, mainPath},
        {"no name", {"name"}, mainPath},
        {"no words", {}, mainPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level.pathSet->levelPath = mainPath;
        PlaceAt(PLAYER1, 15.0f, 4.0f, mainPath, 1);
        PlaceAt(PLAYER2, 15.0f, 4.0f, mainPath, 1);
        table[PLAYER2].stateFlags &= ~GOS_USED;
        table[PLAYER1].groundContact = 1;
        EXPECT_EQ(Run(GameAIActSetLevelPath, -1, c.words), 1);
        EXPECT_EQ(level.pathSet->levelPath, c.levelPath);
        EXPECT_EQ(table[PLAYER1].ai.pathRecord.path, c.levelPath);
        if (c.levelPath == homePath) {
            EXPECT_EQ(table[PLAYER1].ai.pathRecord.cnx, &homePath->cnxs[0]);
        }
        // A party slot not in use stays where it was.
        EXPECT_EQ(table[PLAYER2].ai.pathRecord.path, mainPath);
    }
}

}  // namespace
