// The title logo: found and hidden at init, sliding into its scene place over three seconds, fading with
// the menus on screen.
#include "game/levels/titles.h"
#include "engine/core/zemath.h"
#include "game/levels/story_fixture.h"

namespace {

class Titles : public StoryTest {
protected:
    void LoadTitles(bool withLogo) {
        std::vector<ForcePiece> pieces = {{"floor", BOX_ONE, 0.0f, 0.0f, 0.0f}};
        if (withLogo) pieces.push_back({"title", BOX_TWO, 2.0f, 3.0f, 4.0f});
        Load(LEVEL_TITLES, pieces);
        TitleLevelInit();
    }
};

TEST_F(Titles, ATitlesSceneWithoutTheLogoDrawsNothingAndKeepsItsFade) {
    LoadTitles(false);
    EXPECT_FALSE(ZeSpecialValid(&TitleLogo.special));
    for (int i = 0; i < 60; ++i) TitleLevelUpdate();
    EXPECT_EQ(TitleLogo.fade, 1.0f);
    TitleLevelRender();  // nothing to draw, nothing to break
}

TEST_F(Titles, TheLogoSlidesFromBelowItsPlaceToItWithinThreeSeconds) {
    LoadTitles(true);
    ASSERT_TRUE(ZeSpecialValid(&TitleLogo.special));
    EXPECT_FALSE(ZeSpecialVisible(&TitleLogo.special));  // only the level draws it
    EXPECT_FLOAT_EQ(TitleLogo.start.x, 2.0f);
    EXPECT_FLOAT_EQ(TitleLogo.start.y, 0.0f);
    EXPECT_FLOAT_EQ(TitleLogo.start.z, 3.5f);
    struct Case {
        float t;
        float s;  // the share of the way
    };
    const float halfway = ZeSin(8192);  // t = 1.5 s: an eighth turn
    const Case cases[] = {{0.0f, 0.0f}, {1.5f, halfway}, {3.0f, 1.0f}, {10.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const ZeMtx m = TitleLogoMatrix(c.t);
        EXPECT_NEAR(m.m[3][0], 2.0f, 1e-5f);
        EXPECT_NEAR(m.m[3][1], 3.0f * c.s, 1e-4f);
        EXPECT_NEAR(m.m[3][2], 3.5f + 0.5f * c.s, 1e-4f);
    }
    EXPECT_NEAR(halfway, 0.7071f, 1e-3f);
}

TEST_F(Titles, AnOtherMenuFadesTheLogoOutInHalfASecondAndBackAfterItCloses) {
    struct Case {
        int menu;
        float target;
    };
    const Case cases[] = {{-1, 1.0f}, {0, 1.0f}, {1, 1.0f}, {4, 1.0f}, {2, 0.0f}, {3, 0.0f}, {9, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        float fade = 1.0f - c.target;
        int frames = 0;
        while (fade != c.target && frames < 100) {
            fade = TitleFadeStep(fade, c.menu, 1.0f / 60.0f);
            ++frames;
        }
        EXPECT_EQ(fade, c.target);
        EXPECT_NEAR(frames, 30, 1);
    }
    // Alpha: the fade's quarter-turn sine times the scene's fade factor.
    EXPECT_NEAR(TitleLogoAlpha(1.0f, 1.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(TitleLogoAlpha(1.0f, 0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(TitleLogoAlpha(0.0f, 1.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(TitleLogoAlpha(0.5f, 1.0f), 1.0f - ZeSin(24576), 1e-4f);
}

}  // namespace
