// Specials drawn as 2D icons: where the HUD camera puts them on the screen, how big, in which order of
// depth, with which lights and alpha, and that the camera and lights are put back after every draw.
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/render/rndr_fixture.h"
#include "engine/scene/zespecial.h"
#include "engine/scene/zespecial2d.h"
#include "support/scene_files.h"

namespace {

// What the scene hook saw at each draw: the matrix and the state a queued item would take.
struct Drawn {
    ZeMtx matrix;
    ZeRndrStateBlock state;
};
std::vector<Drawn>* s_drawn = nullptr;

// The screen point (x, y, depth buffer value) of a model point under a drawn item.
ZeVec3 Screen(const Drawn& drawn, ZeVec3 model) {
    ZeVec3 world;
    ZeVec3MtxTransform(&world, &model, &drawn.matrix);
    ZeVec4 clip;
    ZeVec4 point{world.x, world.y, world.z, 1.0f};
    ZeVec4MtxTransform(&clip, &point, &drawn.state.viewProjection);
    return {clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
}

}  // namespace

class Special2DTest : public RndrTest {
protected:
    static constexpr int BUFFER_BYTES = 1 << 20;

    void SetUp() override {
        RndrTest::SetUp();
        ZeGScnModuleReset(0);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        top = buffer;
        FixtureScene s = FixtureSampleScene();
        s.texAnims.clear();
        s.specials = {{0, "icon_140"}};
        dir_.Write("icons.gsc", WriteGsc(s).bytes);
        scene = ZeGScnLoad(&top, buffer + BUFFER_BYTES, "icons.gsc");
        ASSERT_NE(scene, nullptr) << reports.All();
        ASSERT_EQ(ZeSpecialFind(scene, &icon, "icon_140"), 1);
        s_drawn = &drawn;
        ZeHookIndex hooks{};
        hooks.scene.specialDraw = [](void*, const ZeMtx* matrix) {
            Drawn d{*matrix, {}};
            ZeRndrFillStateBlock(&d.state);
            s_drawn->push_back(d);
        };
        ZeHooksInstall(hooks);
        const ZeVec3 directions[3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
        const float colours[4][4] = {{0.9f, 0.8f, 0.7f, 1}, {0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.4f, 0.4f, 1},
                                     {0.5f, 0.5f, 0.5f, 1}};
        ZeRndrSetLights(directions, colours);
        SetCamera({3.0f, 4.0f, 5.0f});
    }
    void TearDown() override {
        ZeHooksReset();
        s_drawn = nullptr;
        ZeMtlClearBuckets();
        if (ZeRndrInFrame()) ZeRndrEndFrame();
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        RndrTest::TearDown();
    }

    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    ZeGScn* scene = nullptr;
    ZeSpecial icon{};
    std::vector<Drawn> drawn;
};

TEST_F(Special2DTest, TheOriginLandsOnTheScreenPointAndAUnitSpansScaleOverDepth) {
    struct Case {
        float x, y, depth, scale;
    };
    for (const Case c : {Case{0.0f, 0.0f, 1.0f, 0.1f}, Case{-0.775f, 0.745f, 1.16f, 0.002f},
                         Case{0.6f, -0.5f, 2.0f, 0.3f}}) {
        drawn.clear();
        StatusPortraitDraw(c.x, c.y, c.depth, c.scale, c.scale, c.scale, 0, 0, 0, &icon, ZE_SPECIAL2D_PLAIN, 1.0f);
        ASSERT_EQ(drawn.size(), 1u);
        const ZeVec3 origin = Screen(drawn[0], {0, 0, 0});
        EXPECT_NEAR(origin.x, c.x, 1e-4f);
        EXPECT_NEAR(origin.y, c.y, 1e-4f);
        // The screen is 2 high: a model unit upward spans scale / depth of it.
        const ZeVec3 up = Screen(drawn[0], {0, 1, 0});
        EXPECT_NEAR(up.y - origin.y, c.scale / c.depth, 1e-4f);
    }
    // An icon 100 units across at scale 0.002 and depth 1.16 spans 0.17 of the screen's height.
    drawn.clear();
    StatusPortraitDraw(0, 0, 1.16f, 0.002f, 0.002f, 0.002f, 0, 0, 0, &icon, 0, 1.0f);
    EXPECT_NEAR(Screen(drawn[0], {0, 50, 0}).y - Screen(drawn[0], {0, -50, 0}).y, 0.172f, 1e-3f);
}

TEST_F(Special2DTest, ADeeperDrawLiesBehindANearerOne) {
    StatusPortraitDraw(0, 0, 1.0f, 0.1f, 0.1f, 0.1f, 0, 0, 0, &icon, 0, 1.0f);
    StatusPortraitDraw(0, 0, 1.001f, 0.1f, 0.1f, 0.1f, 0, 0, 0, &icon, 0, 1.0f);
    ASSERT_EQ(drawn.size(), 2u);
    const float nearer = Screen(drawn[0], {0, 0, 0}).z, deeper = Screen(drawn[1], {0, 0, 0}).z;
    EXPECT_GT(nearer, 0.0f);
    EXPECT_LT(deeper, 1.0f);
    EXPECT_LT(nearer, deeper);
}

TEST_F(Special2DTest, TintIsTheAmbientWithBlackLightsAndEverythingIsPutBack) {
    ZeCamera before;
    ZeCameraGetCurrent(&before);
    ZeRndrStateBlock lightsBefore{};
    ZeRndrFillStateBlock(&lightsBefore);

    HudIconDrawTinted(0.1f, 0.2f, 1.5f, 0.01f, 0.01f, 0.01f, 255, 51, 0, &icon, ZE_SPECIAL2D_TINTED);
    StatusPortraitDraw(0.1f, 0.2f, 1.5f, 0.01f, 0.01f, 0.01f, 255, 51, 0, &icon, ZE_SPECIAL2D_PLAIN, 0.25f);
    StatusPortraitDraw(0.1f, 0.2f, 1.5f, 0.01f, 0.01f, 0.01f, 255, 51, 0, &icon, ZE_SPECIAL2D_TINTED, 0.5f);
    ASSERT_EQ(drawn.size(), 3u);
    // Tinted: three black lights and the colour / 255 as the ambient; no alpha of its own.
    for (int light = 0; light < 3; ++light)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(drawn[0].state.lightColours[light][k], 0.0f);
    EXPECT_FLOAT_EQ(drawn[0].state.lightColours[3][0], 1.0f);
    EXPECT_FLOAT_EQ(drawn[0].state.lightColours[3][1], 0.2f);
    EXPECT_FLOAT_EQ(drawn[0].state.lightColours[3][2], 0.0f);
    EXPECT_LT(drawn[0].state.itemAlpha, 0.0f);
    // Plain: the lights as they were, the alpha as the item alpha.
    EXPECT_EQ(memcmp(drawn[1].state.lightColours, lightsBefore.lightColours, sizeof lightsBefore.lightColours), 0);
    EXPECT_FLOAT_EQ(drawn[1].state.itemAlpha, 0.25f);
    EXPECT_FLOAT_EQ(drawn[2].state.itemAlpha, 0.5f);
    EXPECT_FLOAT_EQ(drawn[2].state.lightColours[3][1], 0.2f);

    ZeCamera after;
    ZeCameraGetCurrent(&after);
    EXPECT_EQ(memcmp(&after, &before, sizeof before), 0);
    ZeRndrStateBlock lightsAfter{};
    ZeRndrFillStateBlock(&lightsAfter);
    EXPECT_EQ(memcmp(lightsAfter.lightColours, lightsBefore.lightColours, sizeof lightsBefore.lightColours), 0);
    EXPECT_LT(lightsAfter.itemAlpha, 0.0f);
}

TEST_F(Special2DTest, NoSpecialOrNoDepthDrawsNothing) {
    ZeSpecial none{};
    HudIconDrawTinted(0, 0, 1.0f, 1, 1, 1, 255, 255, 255, &none, 2);
    HudIconDrawTinted(0, 0, 1.0f, 1, 1, 1, 255, 255, 255, nullptr, 2);
    StatusPortraitDraw(0, 0, 0.0f, 1, 1, 1, 0, 0, 0, &icon, 0, 1.0f);
    EXPECT_TRUE(drawn.empty());
}
