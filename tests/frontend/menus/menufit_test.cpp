// Every menu on the screen: the game's own rows drawn with the sample world's texts in each of its
// languages, through the face the game draws with, on the null device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pc/zepad.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/ze2d.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zetext.h"
#include "frontend/hub/shoptables.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/titlemenus.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "platform/glyphs.h"
#include "sampleworld/sampleworld.h"
#include "support/render_fixture.h"

namespace {

// A line a menu printed: its text, where, its size and alignment.
struct PrintedLine {
    std::string text;
    float x, y, scale;
    int flags;
};

// The text without its colour escapes ("~" and a digit, "~~"), which print nothing.
std::string Shown(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size() &&
            (text[i + 1] == '~' || (text[i + 1] >= '0' && text[i + 1] <= '9'))) {
            ++i;
            continue;
        }
        shown += text[i];
    }
    return shown;
}

class MenuFitTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The face the game draws with, so that the widths are the ones a player sees.
        PlatGlyphForceBuiltin(0);
        ZeFontInit(nullptr, nullptr);
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        ZeRndr2DFlush();
        ZeTextSetSuppressed(0);
        ZeTextSetSwitch(1);
        GameFlowReset();
        GameMenuStartup();
        TitleStateReset();
        SaveLayer.loaded = 0;
        SaveLayer.autosaveSwitch = 1;
        SaveLayer.autosaveSlot = 2;
        NewGameFlags[0] = NewGameFlags[1] = 0;
        GameState.extras = 0;
        for (int row = 0; row < SHOP_EXTRAS_COUNT; ++row) ShopExtrasTable[row].active = 0;
        std::memcpy(keptTexts_, GameTextTable, sizeof keptTexts_);
        keptWidth_ = ZeScreenWidth;
        keptHeight_ = ZeScreenHeight;
        ZeTextSetListener(
            [](const char* text, float x, float y, float scale, int flags, int, int, int, int alpha, void* user) {
                if (alpha > 0) static_cast<std::vector<PrintedLine>*>(user)->push_back({text, x, y, scale, flags});
            },
            &lines_);
    }
    void TearDown() override {
        ZeTextSetListener(nullptr, nullptr);
        ZeScreenWidth = keptWidth_;
        ZeScreenHeight = keptHeight_;
        std::memcpy(GameTextTable, keptTexts_, sizeof keptTexts_);
        ZeWin32RenderOptionsDefault();
        CurrentArea = 0;
        GameMenuReset();
        GameMenuInterfaceReset();
        ZeRndr2DFlush();
        d3dEndScene();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        PlatGlyphForceBuiltin(0);
        RenderTest::TearDown();
    }
    // The language's texts as the game reads them: a text the sample world does not give is missing.
    void TextsOf(int language) {
        texts_.assign(GAME_TEXT_COUNT, std::string());
        for (int id = 1; id < GAME_TEXT_COUNT; ++id) {
            texts_[id] = SampleTextOf(id, language);
            GameTextTable[id] = texts_[id].empty() ? nullptr : texts_[id].c_str();
        }
    }
    static void Frame() {
        GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, ZE_PAD_SQUARE, ZE_PAD_CIRCLE);
    }

    std::vector<PrintedLine> lines_;
    std::vector<std::string> texts_;
    const char* keptTexts_[GAME_TEXT_COUNT];
    int keptWidth_ = 0, keptHeight_ = 0;
};

// Each menu's lines drawn as the player opens it, in each language, at every size the video menu offers and
// a wide window: every line lies whole inside the screen, between its top and bottom edges (the text layer
// leaves out a line that would cross one) and between its sides (it cuts a line off there).
TEST_F(MenuFitTest, EveryMenusLinesLieInsideTheScreenInEveryLanguageAndAtEverySize) {
    // Every switch of the Graphics screen offered, so that its lists are at their longest.
    for (int availability : {8, 12, 7, 9, 15, 17}) ZeWin32SetRenderOption(availability, 1);
    const struct {
        int id;
        int level;
        int area;
    } menus[] = {{MENU_ID_TITLE, LEVEL_TITLES, 0},       {MENU_ID_OPTIONS, LEVEL_TITLES, 0},
                 {MENU_ID_RESOLUTION, LEVEL_TITLES, 0},  {MENU_ID_VIDEO, LEVEL_TITLES, 0},
                 {MENU_ID_SWITCHES, LEVEL_TITLES, 0},    {MENU_ID_SWITCHES_LOWER, LEVEL_TITLES, 0},
                 {MENU_ID_EXIT, LEVEL_TITLES, 0},        {MENU_ID_PAUSE, LEVEL_HUB, AREA_HUB},
                 {MENU_ID_OPTIONS, LEVEL_HUB, AREA_HUB}, {MENU_ID_EXTRAS, LEVEL_HUB, AREA_HUB},
                 {MENU_ID_RESTART, LEVEL_HUB, AREA_HUB}, {MENU_ID_QUIT, LEVEL_HUB, AREA_HUB}};
    const struct {
        int width, height;
    } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1080}};
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        TextsOf(language);
        for (const auto& menu : menus) {
            CurrentLevel = menu.level;
            CurrentArea = menu.area;
            GameMenuReset();
            GameTitleClock.time = 5.0f;
            GameMenuPush(menu.id, -1);
            for (int i = 0; i < 60; ++i) Frame();  // faded in
            ASSERT_EQ(GameMenuOpenId(), menu.id) << "language " << language;
            for (const auto& size : sizes) {
                SCOPED_TRACE("menu " + std::to_string(menu.id) + ", language " + std::to_string(language) + ", " +
                             std::to_string(size.width) + " x " + std::to_string(size.height));
                ZeScreenWidth = size.width;
                ZeScreenHeight = size.height;
                lines_.clear();
                GameMenuDraw(0);
                ZeRndr2DFlush();
                EXPECT_FALSE(lines_.empty());
                for (const PrintedLine& line : lines_) {
                    const float w = ZeTextMeasure(Shown(line.text).c_str(), -1, line.scale, line.scale);
                    const float h = ZeTextLineHeight(line.scale);
                    const float left = (line.flags & 10) == 2   ? line.x
                                       : (line.flags & 10) == 8 ? line.x - w
                                                                : line.x - w / 2;
                    const float top = (line.flags & 5) == 4   ? line.y
                                      : (line.flags & 5) == 1 ? line.y + h
                                                              : line.y + h / 2;
                    EXPECT_GT(w, 0.0f) << "\"" << line.text << "\" not measured";
                    EXPECT_GE(left, -1.0f) << "\"" << line.text << "\" at " << line.x;
                    EXPECT_LE(left + w, 1.0f) << "\"" << line.text << "\" at " << line.x;
                    EXPECT_LE(top, 1.0f) << "\"" << line.text << "\" at " << line.y;
                    EXPECT_GE(top - h, -1.0f) << "\"" << line.text << "\" at " << line.y;
                }
            }
        }
    }
}

}  // namespace
