// The start-up screens pass by pass on the null device: the start-up font, the legal scene by language,
// the legal screen's timeline, the loading caption by language, a chosen level, and a quit mid-way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/core/zemissing.h"
#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zetext.h"
#include "frontend/menus/startup.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/glyphs.h"
#include "support/capture.h"
#include "support/font_file.h"
#include "support/images.h"
#include "support/language_text.h"
#include "support/legal_scene.h"
#include "support/render_fixture.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class StartupTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        PlatGlyphForceBuiltin(1);
        ZeFontInit(nullptr, nullptr);
        ZeReportedFilesForget();
        ZeOptions options;
        ZeOptionsDefaults(&options);
        ZeOptionsSet(&options);
        ZeFrameTimeFixedSet(kStep);
        ReferenceFrameTime = FrameTime = kStep;
        CurrentLevel = -1;
        LanguageIndex = 0;
        LanguageGiven = 1;
        // The long-lived tables come from the engine arena, as the SuperBuffer does: a loaded font's page
        // is referred to by a 4-byte slot.
        tables = static_cast<uint8_t*>(ZE_ALLOC(kTables));
        cursor = tables;
    }
    void TearDown() override {
        StartupLeave();
        ze_quit_flag = 0;
        ZeFrameTimeFixedSet(0.0f);
        GameTextClear();
        LanguageIndex = 0;
        LanguageGiven = 0;
        CurrentLevel = LEVEL_TITLES;
        ZeRndr2DFlush();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        ZeFontResetPrintState();
        PlatGlyphForceBuiltin(0);
        ZE_FREE(tables);
        RenderTest::TearDown();
    }
    void WriteFont() {
        dir.Write("stuff/tamo_font_06.fnt", BuildFnt(16, 12, 2, {{0, 0, 8, 16, 8, 16}}, {{'A', 0}}));
        dir.Write("stuff/tamo_font_06.dds",
                  BuildDds(64, 64, 1, "A8R8G8B8", false, std::string(64 * 64 * 4, '\xFF')));
    }
    void WriteLegal(const char* name) { dir.Write(name, WriteGsc(FixtureLegalScene()).bytes); }
    int Enter() { return StartupEnter(&cursor, tables + kTables); }
    // Passes until the state is reached (at most limit); -> the passes run.
    int PassUntil(int state, int limit = 2000) {
        int passes = 0;
        while (StartupSequence.state != state && passes < limit && StartupPass()) ++passes;
        return passes;
    }

    static constexpr int kTables = 1 << 20;
    uint8_t* tables = nullptr;
    uint8_t* cursor = nullptr;
    ReportCapture capture;
};

TEST_F(StartupTest, TheStartupFontLoadsOnceARunAndIsKept) {
    WriteFont();
    Enter();
    ZeFont* font = StartupFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, 16);
    // Kept for the run: a second call loads nothing, even with the file gone.
    std::remove(dir.File("stuff/tamo_font_06.fnt").c_str());
    EXPECT_EQ(StartupFont(), font);
    StartupLeave();
    // A new run loads it again: missing now, null, and said once.
    cursor = tables;
    Enter();
    EXPECT_EQ(StartupFont(), nullptr);
    StartupLeave();
    Enter();
    EXPECT_EQ(StartupFont(), nullptr);
    EXPECT_EQ(capture.Count("cannot open \"stuff\\tamo_font_06.fnt\""), 1);
}

TEST_F(StartupTest, TheLegalSceneIsTheLanguages) {
    struct Case {
        int language;
        const char* file;
    } cases[] = {{3, "stuff/pc_legal_italian.gsc"}, {4, "stuff/pc_legal_spanish.gsc"}, {9, "stuff/pc_legal.gsc"},
                 {0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        for (const char* name : {"stuff/pc_legal_italian.gsc", "stuff/pc_legal_spanish.gsc", "stuff/pc_legal.gsc"})
            std::remove(dir.File(name).c_str());
        if (c.file) WriteLegal(c.file);
        LanguageIndex = c.language;
        cursor = tables;
        ASSERT_EQ(Enter(), 1);
        PassUntil(STARTUP_LEGAL);
        ASSERT_EQ(StartupSequence.state, STARTUP_LEGAL);
        EXPECT_EQ(StartupSequence.legalFound, c.file ? 1 : 0);
        // The camera stands at the special's origin.
        EXPECT_EQ(StartupSequence.camera.matrix.m[3][2], 0.0f);
        StartupLeave();
    }
}

TEST_F(StartupTest, TheLegalScreenFadesHoldsAndEndsOnItsClock) {
    WriteLegal("stuff/pc_legal.gsc");
    ASSERT_EQ(Enter(), 1);
    PassUntil(STARTUP_LEGAL);
    // Follow the clock pass by pass: q rises over 0.5 s, the loading step at 0.6 s moves the clock to 2.4,
    // q falls from 5.5 s, is 0 until 6.1 s, then the movie and the caption's 2.5 s.
    int loadingPass = -1, passes = 0;
    float qAtQuarter = -1.0f, qAt575 = -1.0f, qAt605 = -1.0f;
    while (StartupSequence.state == STARTUP_LEGAL && StartupPass()) {
        ++passes;
        const float t = StartupSequence.clock;
        if (loadingPass < 0 && StartupSequence.loadingDone) {
            loadingPass = passes;
            EXPECT_FLOAT_EQ(t, 2.4f);
        }
        if (std::fabs(t - 0.25f) < kStep / 2) qAtQuarter = StartupSequence.q;
        if (std::fabs(t - 5.75f) < kStep / 2) qAt575 = StartupSequence.q;
        if (std::fabs(t - 6.05f) < kStep / 2) qAt605 = StartupSequence.q;
    }
    EXPECT_EQ(loadingPass, 36);  // 0.6 s of sixtieths
    EXPECT_NEAR(qAtQuarter, 0.5f, 0.04f);
    EXPECT_NEAR(qAt575, 0.5f, 0.04f);
    EXPECT_EQ(qAt605, 0.0f);
    EXPECT_EQ(StartupSequence.state, STARTUP_AFTER_MOVIE);
    EXPECT_EQ(StartupSequence.legalScene, nullptr);
    // 36 passes, then 2.4 to 6.1 s: 222 passes, and the one that starts the movie.
    EXPECT_NEAR(passes, 36 + 222 + 1, 2);
    EXPECT_NEAR(PassUntil(STARTUP_DONE), 150, 1);
    EXPECT_EQ(StartupPass(), 0);
}

TEST_F(StartupTest, AMissingSceneStillEndsOnTheClockAndAQuitEndsAtOnce) {
    ASSERT_EQ(Enter(), 1);
    EXPECT_LT(PassUntil(STARTUP_AFTER_MOVIE), 300);
    EXPECT_EQ(StartupSequence.state, STARTUP_AFTER_MOVIE);
    StartupLeave();
    // A quit in the middle of the legal screen: the pass says so, the scene is freed and the world is back.
    WriteLegal("stuff/pc_legal.gsc");
    struct WorldInfo* world = WorldInfo;
    ASSERT_EQ(Enter(), 1);
    EXPECT_EQ(WorldInfo, nullptr);
    PassUntil(STARTUP_LEGAL);
    for (int i = 0; i < 10; ++i) StartupPass();
    ASSERT_NE(StartupSequence.legalScene, nullptr);
    ze_quit_flag = 1;
    EXPECT_EQ(StartupPass(), 0);
    StartupLeave();
    EXPECT_EQ(StartupSequence.legalScene, nullptr);
    EXPECT_EQ(WorldInfo, world);
}

TEST_F(StartupTest, AChosenLevelGetsTheFontTextAndCardButNoPictures) {
    WriteFont();
    dir.Write("stuff/english.txt", LanguageTextWrite({{52, "Loading"}}).bytes);
    CurrentLevel = 8;
    EXPECT_EQ(Enter(), 0);
    EXPECT_EQ(StartupSequence.state, STARTUP_DONE);
    EXPECT_NE(StartupFont(), nullptr);
    EXPECT_STREQ(GameTextTable[52], "Loading");
    EXPECT_EQ(SaveLayer.cardState, SAVE_CARD_USABLE);
    EXPECT_EQ(StartupPass(), 0);
    // So does -level.
    CurrentLevel = -1;
    ZeOptions options;
    ZeOptionsDefaults(&options);
    options.level = "c01_a";
    ZeOptionsSet(&options);
    EXPECT_EQ(Enter(), 0);
}

TEST_F(StartupTest, TheCaptionsSizeAndHeightFollowTheLanguage) {
    WriteFont();
    struct Case {
        int language;
        float scale, y;
    } cases[] = {{0, 0.7f, 0.19f}, {1, 0.45f, 0.125f}, {2, 0.5f, 0.14f}, {4, 0.55f, 0.155f}, {5, 0.6f, 0.16f}};
    Enter();
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageIndex = c.language;
        std::string name = GameTextFileName(c.language);
        name[name.find('\\')] = '/';
        dir.Write(name, LanguageTextWrite({{52, "A"}}).bytes);
        uint8_t* at = cursor;
        GameTextLoad(&at, tables + kTables);
        ZeRndr2DFlush();
        ASSERT_NE(StartupFont(), nullptr);
        ASSERT_STREQ(GameTextTable[52], "A");
        StartupLoadingCaption(128);
        ASSERT_EQ(ZeRndr2DBatchCount(), 1);
        float top = 1e9f, bottom = -1e9f;
        for (int v = 0; v < ZeRndr2DVertexCount(); ++v) {
            top = std::min(top, ZeRndr2DVertices()[v].y);
            bottom = std::max(bottom, ZeRndr2DVertices()[v].y);
        }
        // The glyph is 16 pixels at scale 1; the pen stands at y in screen units.
        EXPECT_NEAR(bottom - top, 16.0f * c.scale, 0.6f);
        EXPECT_NEAR(top, (1.0f - c.y) / 2.0f * 768.0f, 16.0f);
    }
    ZeRndr2DFlush();
    d3dEndScene();
}

}  // namespace
