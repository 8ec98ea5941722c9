// The level's collision surfaces and the ground step: the specials named "surface<k>" of a scene become
// boxes of kind k with their top as height (at most 32, the rest reported); a character standing within
// one takes its kind and height and is caught by a deadly one, and reflective ground gives the
// reflecting plane.
#include <string>
#include <vector>

#include "actors_fixture.h"
#include "engine/scene/zegscn.h"
#include "game/world/surfaces.h"
#include "support/capture.h"

namespace {

class Surfaces : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_WALK, ANIMSLOT_FALL});
        savedWorld = WorldInfo;
        WorldInfo = &WorldA;
        WorldA.surfaces.count = 0;
    }
    void TearDown() override {
        WorldA.surfaces.count = 0;
        WorldInfo = savedWorld;
        ActorsTest::TearDown();
    }

    // The scene of the named things, each a box 4 wide in x, 6 deep in z and 1 high about its position.
    ZeGScn* SceneOf(const std::vector<FixtureThing>& things) {
        FixtureScene scene = FixtureThingScene(things);
        const float low[3] = {-2.0f, -0.5f, -3.0f}, high[3] = {2.0f, 0.5f, 3.0f};
        for (int axis = 0; axis < 3; ++axis) {
            scene.objects[0].boxMin[axis] = low[axis];
            scene.objects[0].boxMax[axis] = high[axis];
        }
        dir.Write("surfaces.gsc", WriteGsc(scene).bytes);
        return ZeGScnLoad(&top, end, "surfaces.gsc");
    }

    struct WorldInfo* savedWorld = nullptr;
};

TEST_F(Surfaces, ScenesSpecialsNamedSurfaceKBecomeBoxesOfKindK) {
    ZeGScn* scene = SceneOf({{"surface3_lava", {0.0f, 1.0f, 0.0f}},
                             {"Surface6Pool", {10.0f, 0.0f, 0.0f}},
                             {"surface7", {20.0f, 0.0f, 0.0f}},
                             {"my_surface1", {30.0f, 0.0f, 0.0f}},
                             {"surfacex", {40.0f, 0.0f, 0.0f}},
                             {"surface1", {1.0f, 5.0f, 0.0f}}});
    ASSERT_NE(scene, nullptr);
    CollisionSurfaceSet set{};
    ASSERT_EQ(CollisionSurfacesBuild(scene, &set), 3) << "kinds 0 to 6 at the name's start only";
    const CollisionSurface& lava = set.surfaces[0];
    EXPECT_EQ(lava.kind, 3);
    EXPECT_FLOAT_EQ(lava.minX, -2.0f);
    EXPECT_FLOAT_EQ(lava.maxX, 2.0f);
    EXPECT_FLOAT_EQ(lava.minZ, -3.0f);
    EXPECT_FLOAT_EQ(lava.maxZ, 3.0f);
    EXPECT_FLOAT_EQ(lava.top, 1.5f);
    EXPECT_EQ(set.surfaces[1].kind, 6);
    EXPECT_FLOAT_EQ(set.surfaces[1].top, 0.5f);
    // Where two overlap the first in the scene's order holds the point; edges count.
    EXPECT_EQ(CollisionSurfaceAt(&set, 2.5f, 0.0f)->kind, 1);
    EXPECT_EQ(CollisionSurfaceAt(&set, 1.0f, 3.0f)->kind, 3);
    EXPECT_EQ(CollisionSurfaceAt(&set, 10.0f, -3.0f)->kind, 6);
    EXPECT_EQ(CollisionSurfaceAt(&set, 5.0f, 0.0f), nullptr);
    EXPECT_EQ(CollisionSurfacesBuild(nullptr, &set), 0);
    EXPECT_EQ(set.count, 0);
    ZeGScnFree(scene);

    // More than 32: the first 32 are kept and the rest reported.
    std::vector<FixtureThing> many;
    for (int i = 0; i < COLLISION_SURFACES_MAX + 3; ++i)
        many.push_back({"surface0_" + std::to_string(i), {static_cast<float>(i) * 5.0f, 0.0f, 0.0f}});
    scene = SceneOf(many);
    ASSERT_NE(scene, nullptr);
    ReportCapture reports;
    EXPECT_EQ(CollisionSurfacesBuild(scene, &set), COLLISION_SURFACES_MAX);
    EXPECT_EQ(reports.Count("more than 32 collision surfaces: 3 left out"), 1) << reports.All();
    ZeGScnFree(scene);
}

TEST_F(Surfaces, TheGroundStepGivesTheSurfaceAndTheReflectionAndADeadlySurfaceCatches) {
    struct Case {
        const char* what;
        float x;          // the character's position along x (the surface covers -1 to 1)
        int kind;         // of the surface
        float top;        // of the surface
        uint8_t ground;   // the ground's kind
        int surfaceKind;  // expected
        bool inSurface;
        bool reflects;
        int fallState;
    } cases[] = {
        {"outside the surface", 3.0f, 3, 2.0f, 0, 0, false, false, 0},
        {"in a plain surface", 0.0f, 1, 0.2f, 0, 1, true, false, 0},
        {"over its top in deadly kind 3", 0.0f, 3, 0.2f, 0, 3, true, false, 0},
        {"under deadly kind 3", 0.0f, 3, 2.0f, 0, 3, true, false, 1},
        {"under deadly kind 6: sinking", 0.0f, 6, 2.0f, 0, 6, true, false, 2},
        {"kind 5 below the feet", 0.0f, 5, -0.5f, 0, 5, true, false, 3},
        {"kind 5 above the feet", 0.0f, 5, 1.2f, 0, 5, true, false, 0},
        {"reflective ground (row 22)", 3.0f, 1, 0.2f, 22, 0, false, true, 0},
        {"reflective ground (row 29)", 0.0f, 1, 0.2f, 29, 1, true, true, 0},
    };
    for (const Case& c : cases) {
        TerFace floor = TerFloor(-5, -5, 5, 5, 0.0f);
        floor.surface = c.ground;
        Ground({{floor}});
        WorldA.surfaces.count = 1;
        WorldA.surfaces.surfaces[0] = {-1.0f, -1.0f, 1.0f, 1.0f, c.top, c.kind};
        // In the air above the floor: the ground step runs, and a caught character falls on (touching the
        // ground it would be killed at once).
        GameObject* object = Make(0, {c.x, 1.5f, 0.0f});
        ASSERT_NE(object, nullptr);
        object->stateFlags |= GOS_PLAYER;
        Frames(object, 1);
        const int caught = object->control.fallState;
        EXPECT_EQ(object->groundKind, c.ground) << c.what;
        EXPECT_EQ(object->surfaceKind, c.surfaceKind) << c.what;
        EXPECT_EQ(object->surfaceY, c.inSurface ? c.top : TERRAIN_NO_GROUND) << c.what;
        EXPECT_EQ(object->reflectKind, c.reflects ? 1 : 0) << c.what;
        EXPECT_EQ(object->reflectY, c.reflects ? object->groundY : TERRAIN_NO_GROUND) << c.what;
        if (c.reflects) {
            EXPECT_NEAR(object->reflectY, 0.0f, 1e-4f) << c.what;
        }
        EXPECT_EQ(caught, c.fallState) << c.what;
        object->stateFlags &= ~GOS_ACTIVE;  // out of the next case's way
    }
}

}  // namespace
