// Snapping characters to a point of a camera rail: from its start or its end, moved along it, for one
// character, a player or the whole party (later members on a circle round the point).
#include <cmath>
#include <string>
#include <vector>

#include "actors/gameai/gameaimove_fixture.h"

namespace {

class GameAISock : public GameAIWorldRows {
protected:
    static constexpr int SOCK_YAW = 0x4000;  // sock 0 runs along +x

    void ExpectSnapped(const GameObject& o, float x) {
        EXPECT_NEAR(o.pos.x, x, 1e-3f);
        EXPECT_NEAR(o.pos.y, 1.0f, 1e-3f);
        EXPECT_NEAR(o.pos.z, 0.0f, 1e-3f);
        EXPECT_NEAR(o.spawnPos.x, x, 1e-3f);
        EXPECT_EQ(o.yaw, SOCK_YAW);
        EXPECT_EQ(o.facingWanted, SOCK_YAW);
        EXPECT_EQ(o.vel.x, 0.0f);
    }
};

TEST_F(GameAISock, SnapToSockPositionPutsTheTargetOnTheRailFromItsStartOrEnd) {
    LoadWorld({});
    struct Case {
        const char* name;
        std::vector<std::string> words;
        int target;
        float x;  // below 0: nobody moves
    } cases[] = {
        {"no words: the start of sock 0", {}, GUARD, 0.0f},
        {"along from the start", {"distance=15"}, GUARD, 15.0f},
        {"back from the end", {"distance_from_end=5"}, GUARD, 35.0f},
        {"the end", {"distance_from_end"}, GUARD, 40.0f},
        {"player 1", {"player1", "distance=12"}, PLAYER1, 12.0f},
        {"a sock without rails", {"sock=3", "distance=5"}, GUARD, -1.0f},
        {"a sock number out of range", {"sock=32"}, GUARD, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (GameObject* o : {&table[GUARD], &table[PLAYER1]}) {
            o->pos = o->spawnPos = {-7.0f, -7.0f, -7.0f};
            o->yaw = 0;
            o->facingWanted = 0;
            o->vel = {1.0f, 0.0f, 0.0f};
        }
        EXPECT_EQ(Run(GameAIActSnapToSockPosition, GUARD, c.words), 1);
        if (c.x >= 0.0f) {
            ExpectSnapped(table[c.target], c.x);
        } else {
            EXPECT_EQ(table[GUARD].pos.x, -7.0f);
        }
        if (c.target != GUARD) {
            EXPECT_EQ(table[GUARD].pos.x, -7.0f) << "only the named player moves";
        }
    }
}

TEST_F(GameAISock, SnapToSockPositionCirclesLaterPartyMembersRoundThePoint) {
    LoadWorld({});
    PlayerSlots[2] = &table[CREATURE_A];
    PlayerSlots[3] = &table[CREATURE_B1];
    PlayerSlots[4] = &table[CREATURE_B2];
    table[CREATURE_B2].stateFlags &= ~GOS_USED;
    table[CREATURE_B2].pos = {-7.0f, -7.0f, -7.0f};
    EXPECT_EQ(Run(GameAIActSnapToSockPosition, -1, {"party", "distance=20"}), 1);
    ExpectSnapped(table[PLAYER1], 20.0f);
    ExpectSnapped(table[PLAYER2], 20.0f);
    // The later members stand one unit from the point, level with it (the rail is flat), a third of a turn
    // apart, facing along the rail.
    float bearing[2];
    for (int i = 0; i < 2; ++i) {
        const GameObject& member = table[i ? CREATURE_B1 : CREATURE_A];
        const float dx = member.pos.x - 20.0f, dz = member.pos.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.0f, 1e-3f);
        EXPECT_NEAR(member.pos.y, 1.0f, 1e-3f);
        EXPECT_EQ(member.yaw, SOCK_YAW);
        bearing[i] = std::atan2(dx, dz);
    }
    float apart = std::fabs(bearing[1] - bearing[0]);
    if (apart > 3.14159265f) apart = 2.0f * 3.14159265f - apart;
    EXPECT_NEAR(apart, 2.0f * 3.14159265f / 3.0f, 1e-3f);
    EXPECT_EQ(table[CREATURE_B2].pos.x, -7.0f) << "a slot not in use stays where it was";
    for (int slot = 2; slot < 5; ++slot) PlayerSlots[slot] = nullptr;
}

}  // namespace
