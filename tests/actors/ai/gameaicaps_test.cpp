// The rows' lists at their limits and one past them, on the world of gameaimove_fixture.h.
#include <cstdio>
#include <string>

#include "actors/ai/gameaimove_fixture.h"

namespace {

class GameAICaps : public GameAIWorldRows {};

TEST_F(GameAICaps, EngageObjectChoosesAmongFiftySpecialObjects) {
    REQUIRE_KEYWORD_RULE();
    // Specials "spot00" on, each one unit nearer the guard at the origin than the one before: the nearest
    // kept is the 50th.
    for (int count : {50, 51}) {
        SCOPED_TRACE(count);
        FixtureScene scene;
        scene.objects.resize(1);
        scene.instances.resize(1);
        for (int i = 0; i < count; ++i) {
            FixtureSpecial special;
            char name[16];
            snprintf(name, sizeof name, "spot%02d", i);
            special.name = name;
            special.translate[0] = 100.0f - float(i);
            scene.specials.push_back(special);
        }
        RowsWorldLoad(dir, reports, &top, end, scene, SEGMENT);
        reports.Clear();
        GameObject& guard = table[GUARD];
        guard.pos = {0.0f, 0.0f, 0.0f};
        guard.ai.actionOptions[0] = guard.ai.actionOptions[1] = 0;
        Run(GameAIActEngageObject, GUARD, {"name=spot", "nearest"});
        EXPECT_FLOAT_EQ(guard.ai.actionPoint.x, 51.0f);
        EXPECT_EQ(reports.Has("EngageObject: more than 50 special objects"), count > 50) << reports.All();
    }
}

}  // namespace
