// The rows' lists at their limits and one past them: special objects and the object controller's objects
// and frame ranges on the world of gameaimove_fixture.h, force objects over a written force scene.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaimove_fixture.h"
#include "engine/core/zerand.h"
#include "game/objects/force_fixture.h"
#include "game/objects/obstacle.h"

namespace {

class GameAICaps : public GameAIWorldRows {};

TEST_F(GameAICaps, EngageObjectChoosesAmongFiftySpecialObjects) {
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

// A line keeps 10 "type=" names: the creatures of the 10th named type change; an 11th name is reported
// under the row's name and its creatures are left alone.
TEST_F(GameAICaps, ALineKeepsTenTypes) {
    for (int named : {10, 11}) {
        SCOPED_TRACE(named);
        // Types 10 to 18 (no creature here), then TYPE_B as the 10th; or TYPE_A as the 10th and TYPE_B as the 11th.
        std::vector<std::string> words = {"baddie"};
        for (int type = 10; type < 10 + GAME_AI_TYPES_MAX - 1; ++type) words.push_back("type=type0" + std::to_string(type));
        words.push_back("type=type00" + std::to_string(named == 10 ? TYPE_B : TYPE_A));
        if (named == 11) words.push_back("type=type00" + std::to_string(TYPE_B));
        for (GameObject& o : table) o.kindFlags &= ~GOK_BADDIE;
        reports.Clear();
        EXPECT_EQ(Run(GameAIActSetSide, -1, words), 1);
        EXPECT_EQ((table[CREATURE_B1].kindFlags & GOK_BADDIE) != 0, named == 10);
        EXPECT_EQ((table[CREATURE_B2].kindFlags & GOK_BADDIE) != 0, named == 10);
        EXPECT_EQ((table[CREATURE_A].kindFlags & GOK_BADDIE) != 0, named == 11);
        EXPECT_EQ(reports.Count("SetSide: more than 10 types"), named > 10 ? 1 : 0) << reports.All();
    }
}

// An object controller keeps 16 objects (the on and off masks one bit each) and 8 frame ranges: the line's
// next object or range is reported and left out, and what was kept stays whole.
TEST_F(GameAICaps, ObjectControllerKeepsSixteenObjectsAndEightFrameRanges) {
    FixtureScene scene;
    scene.objects.resize(1);
    scene.instances.resize(1);
    for (const char* name : {"lift", "pip00", "pip01", "pip02", "pip03", "pip04", "pip05", "pip06", "pip07", "pip08",
                             "pip09", "pip10", "pip11", "pip12", "pip13", "pip14", "pip15", "pip16"}) {
        FixtureSpecial special;
        special.name = name;
        scene.specials.push_back(special);
    }
    RowsWorldLoad(dir, reports, &top, end, scene, SEGMENT);
    struct Case {
        int objects, ranges;
        const char* report;  // null: none
    } cases[] = {
        {16, 8, nullptr},
        {17, 8, "ObjectController: more than 16 objects"},
        {16, 9, "ObjectController: more than 8 frame ranges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.objects) + " objects, " + std::to_string(c.ranges) + " ranges");
        WorldInfo->objectControllers = ObjectControllerPoolCreate(&top, end, WorldInfo->scene, 2);
        ASSERT_NE(WorldInfo->objectControllers, nullptr);
        std::vector<std::string> words = {"controller=lift"};
        // Even objects shown while on, odd ones while off.
        for (int i = 0; i < c.objects; ++i) {
            char word[24];
            snprintf(word, sizeof word, "%s=pip%02d", i % 2 ? "obj_off" : "obj_on", i);
            words.push_back(word);
        }
        for (int i = 0; i < c.ranges; ++i)
            words.push_back("on_frames=" + std::to_string(2 * i) + "to" + std::to_string(2 * i + 1));
        reports.Clear();
        EXPECT_EQ(Run(GameAIActObjectController, -1, words), 1);
        auto* made = static_cast<ObjectController*>(ZeListFirst(&WorldInfo->objectControllers->usedList));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->objectCount, 16);
        EXPECT_EQ(made->onMask, 0x5555);
        EXPECT_EQ(made->offMask, 0xaaaa);
        EXPECT_EQ(made->rangeCount, 8);
        EXPECT_EQ(made->ranges[7][0], 14.0f);
        EXPECT_EQ(made->ranges[7][1], 15.0f);
        if (c.report)
            EXPECT_EQ(reports.Count(c.report), 1) << reports.All();
        else
            EXPECT_FALSE(reports.Has("more than")) << reports.All();
    }
    WorldInfo->objectControllers = nullptr;
}

// UseForce draws its target among 16 named force objects; a 17th name is reported and never drawn.
class GameAIForceCaps : public ForceTest {
protected:
    void SetUp() override {
        ForceTest::SetUp();
        savedWorld = WorldInfo;
        WorldInfo = &WorldA;
        user.owner = &user;
        user.aiPtr = &user.ai;
        user.ai.gameObject = &user;
        user.controlPtr = &user.control;
        user.control.pad = &pad;
        user.stateFlags = GOS_USED | GOS_ACTIVE;
    }
    void TearDown() override {
        WorldInfo = savedWorld;
        ForceTest::TearDown();
    }
    struct WorldInfo* savedWorld = nullptr;
    GameObject user{};
    CharacterPad pad{};
};

TEST_F(GameAIForceCaps, UseForceDrawsAmongSixteenForceObjects) {
    std::vector<ForcePiece> pieces;
    std::vector<SpecialListEntry> list;
    for (int i = 0; i < 17; ++i) {
        char name[16];
        snprintf(name, sizeof name, "crate%02d", i);
        pieces.push_back({name, BOX_ONE, float(2 * i), 0.0f, 4.0f});
        list.push_back(ForceEntry(name, FORCE_RETURNING, 0, 5.0f));
    }
    ASSERT_NO_FATAL_FAILURE(Load(pieces, list));
    ASSERT_NE(Find("crate16"), nullptr);
    for (int named : {16, 17}) {
        SCOPED_TRACE(named);
        std::vector<std::string> words;
        for (int i = 0; i < named; ++i) words.push_back("name=" + pieces[i].name);
        std::vector<char*> args;
        for (std::string& word : words) args.push_back(word.data());
        std::vector<const void*> drawn;
        reports.Clear();
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            ZeRandStateSet(seed);
            user.ai.actionTarget = nullptr;
            GameAIActUseForce(nullptr, &user.ai.instance, &user.ai, args.data(), int(args.size()), 1, 1.0f / 60.0f);
            ASSERT_NE(user.ai.actionTarget, nullptr);
            EXPECT_NE(user.ai.actionTarget, Find("crate16"));
            if (std::find(drawn.begin(), drawn.end(), user.ai.actionTarget) == drawn.end())
                drawn.push_back(user.ai.actionTarget);
        }
        EXPECT_GE(drawn.size(), 8u) << "the draw is among all kept";
        EXPECT_EQ(reports.Count("UseForce: more than 16 force objects"), named > 16 ? 40 : 0) << reports.All();
    }
}

}  // namespace
