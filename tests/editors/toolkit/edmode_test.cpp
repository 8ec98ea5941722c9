// The mode manager: the mode list, F9 and the chooser, entering and leaving modes, the frame step with the
// withheld pad, the overlay draw; the file locations and the result messages.
#include <string>
#include <vector>

#include "edui_fixture.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeconsole.h"
#include "engine/pc/d3dinput.h"
#include "frontend/menus/startup.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"
#include "support/capture.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
enum {
    KEY_F9 = 0x43,
    KEY_D = 32,  // player 1's stick right
    KEY_J = 36,  // cross
    KEY_G = 34,  // triangle
    KEY_O = 24,  // down
    KEY_F1 = 59, // start
};

std::vector<std::string> s_log;
int s_updateResult;
const ZePad* s_updatePad;
float s_updateTime;

void Log(const char* what) { s_log.push_back(what); }

EditorDef FakeA = {nullptr, nullptr, "Fake A", [] { Log("A open"); }, [] { Log("A close window"); },
                   [] { Log("A enter"); }, [] { Log("A leave"); }, [] { Log("A further"); }, EditorTag("fkea"),
                   [](float frameTime, const ZePad* pad) {
                       Log("A update");
                       s_updatePad = pad;
                       s_updateTime = frameTime;
                       return s_updateResult;
                   },
                   [] { Log("A draw"); }};
// A mode with no update: listed inactive, never entered.
EditorDef FakeB = {nullptr, nullptr, "Fake B", [] { Log("B open"); }, nullptr, [] { Log("B enter"); }, nullptr,
                   nullptr, EditorTag("fkeb"), nullptr, nullptr};
// A mode with no leave, further or draw.
EditorDef FakeC = {nullptr, nullptr, "Fake C", nullptr, nullptr, [] { Log("C enter"); }, nullptr, nullptr,
                   EditorTag("fkec"), [](float, const ZePad*) {
                       Log("C update");
                       return 0;
                   },
                   nullptr};

class EdModeTest : public EdUiTest {
protected:
    void SetUp() override {
        EdUiTest::SetUp();
        ZeConsoleInstallPlatformHook();
        ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
        PlatInputNullReset();
        ControlSetupState = -1;
        ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
        ZePadSetup(0, 0);
        ZePadSetup(1, 0);
        EditorOpen = 0;
        EditorModesReset();
        for (EditorDef* mode : {&FakeA, &FakeB, &FakeC}) EditorModeRegister(mode);
        // The editor font, loaded at its first use and freed by the editors' shut-down at the test's end.
        const SolidFont solid = BuildSolidFont(24);
        dir.Write("stuff/tamo_font_06.fnt", solid.fnt);
        dir.Write("stuff/tamo_font_06.dds", solid.dds);
        ASSERT_NE(EdUiEditorFont(), nullptr);
        memoryAtStart = ZeMemTotal();
        s_log.clear();
        s_updateResult = 0;
        s_updatePad = nullptr;
    }
    void TearDown() override {
        EditorsShutdown();
        EditorModesReset();
        ZeInputRelease();
        PlatInputNullReset();
        EdUiTest::TearDown();
    }
    // One frame with these keys down: the pad read, then the editors' step.
    static void Frame(std::initializer_list<int> keys) {
        for (int code = 0; code < 256; ++code) PlatInputNullKeySet(code, 0);
        for (int code : keys) PlatInputNullKeySet(code, 1);
        ZePadRead(1, 0, 0);
        EditorsFrameStep(kFrame);
    }
    static void Tap(int key) {
        Frame({key});
        Frame({});
    }
    static int ChooserIndex() {
        EdUiWindow* root = EditorRootWindow();
        int index = 0;
        for (EdUiItem* item = root->first; item; item = item->next, ++index)
            if (item == root->current) return index;
        return -1;
    }
};

TEST_F(EdModeTest, ModesLinkInOrderAndAreFoundByTag) {
    EXPECT_EQ(EditorTag("objt"), uint32_t('o') | uint32_t('b') << 8 | uint32_t('j') << 16 | uint32_t('t') << 24);
    EditorModesInit();
    std::vector<std::string> names;
    for (EditorDef* mode = EditorModeFirst(); mode; mode = mode->next) names.push_back(mode->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Fake A", "Fake B", "Fake C", "Object Editor", "Particle Positioner",
                                               "Anim Editor", "PART Editor", "Realtime Light Editor"}));
    EXPECT_EQ(EditorModeFind(EditorTag("rtl.")), &RtlEditorDef);
    EXPECT_EQ(EditorModeFind(EditorTag("fkeb")), &FakeB);
    EXPECT_EQ(EditorModeFind(EditorTag("none")), nullptr);
    EditorModeRegister(&FakeA);
    EditorModesInit();
    int count = 0;
    for (EditorDef* mode = EditorModeFirst(); mode; mode = mode->next) ++count;
    EXPECT_EQ(count, 8) << "a linked mode is not linked twice";
    EditorModesReset();
    EXPECT_EQ(EditorModeFirst(), nullptr);
    EXPECT_EQ(RtlEditorDef.previous, nullptr);
}

TEST_F(EdModeTest, F9OpensTheChooserAndWithholdsPlayerOnesPad) {
    Frame({KEY_F9, KEY_D});
    ASSERT_EQ(EditorOpen, 1);
    EdUiWindow* root = EditorRootWindow();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->title, "Editors");
    EXPECT_EQ(root->x, 70);
    EXPECT_EQ(root->y, 70);
    std::vector<std::string> labels;
    for (EdUiItem* item = root->first; item; item = item->next) labels.push_back(item->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Fake A", "Fake B", "Fake C"}));
    EXPECT_EQ(root->first->next->flags & EDUI_INACTIVE, EDUI_INACTIVE) << "no update: inactive";
    EXPECT_EQ(root->first->flags & EDUI_INACTIVE, 0);
    EXPECT_EQ(root->width, 5 + int(7 * 3.75f)) << "fitted to its title with a margin of 5";

    // While open the game reads player 1 neutral; the editors read it live.
    Frame({KEY_D, KEY_J});
    EXPECT_EQ(ZePadRecord(0)->analog[ZE_PAD_ANALOG_STICK1_X], 128);
    EXPECT_EQ(ZePadRecord(0)->buttons, 0);
    EXPECT_EQ(ZePadLive(0)->analog[ZE_PAD_ANALOG_STICK1_X], 255);
    // Closing gives it back: a button held through the close is new to the game.
    Frame({KEY_F9, KEY_J});
    EXPECT_EQ(EditorOpen, 0);
    EXPECT_EQ(EditorRootWindow(), nullptr);
    Frame({KEY_J});
    EXPECT_EQ(ZePadRecord(0)->pressed, ZE_PAD_CROSS);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);

    // The key is not the editors' while the controls set-up screen runs.
    ControlSetupState = 0;
    Tap(KEY_F9);
    EXPECT_EQ(EditorOpen, 0);
    ControlSetupState = -1;
}

TEST_F(EdModeTest, EnteringRunsOpenOnceEnterEachTimeAndUpdatesWithTheLivePad) {
    Tap(KEY_F9);
    Frame({KEY_J});  // cross on "Fake A"
    EXPECT_EQ(s_log, (std::vector<std::string>{"A open", "A enter"})) << "the first update comes next frame";
    EXPECT_EQ(EditorModeCurrent(), &FakeA);
    EXPECT_EQ(EditorModeActive(), 1);
    s_log.clear();
    Frame({KEY_D});
    Frame({});
    EXPECT_EQ(s_log, (std::vector<std::string>{"A update", "A further", "A update", "A further"}));
    EXPECT_EQ(s_updatePad, ZePadLive(0));
    EXPECT_EQ(s_updateTime, kFrame);

    // Update 1 leaves to the chooser with its focus on the mode; entering again only enters.
    s_log.clear();
    s_updateResult = 1;
    Frame({});
    EXPECT_EQ(s_log, (std::vector<std::string>{"A update", "A leave"}));
    EXPECT_EQ(EditorModeActive(), 0);
    EXPECT_EQ(ChooserIndex(), 0);
    s_updateResult = 0;
    s_log.clear();
    Frame({KEY_J});
    EXPECT_EQ(s_log, (std::vector<std::string>{"A enter"}));

    // F9 while the mode is active: leave, then the window of every mode opened.
    s_log.clear();
    Frame({KEY_F9});
    EXPECT_EQ(s_log, (std::vector<std::string>{"A leave", "A close window"}));
    EXPECT_EQ(EditorOpen, 0);
    EXPECT_EQ(EditorModeCurrent(), nullptr);

    // Opening again opens the mode again.
    s_log.clear();
    Frame({});
    Tap(KEY_F9);
    Frame({KEY_J});
    EXPECT_EQ(s_log, (std::vector<std::string>{"A open", "A enter"}));
}

TEST_F(EdModeTest, AModeWithoutUpdateIsNotEnteredAndTheChooserMovesOn) {
    Tap(KEY_F9);
    Tap(KEY_O);  // down to "Fake B"
    EXPECT_EQ(ChooserIndex(), 1);
    Tap(KEY_J);
    EXPECT_TRUE(s_log.empty());
    EXPECT_EQ(EditorModeActive(), 0);
    EXPECT_EQ(EditorModeEnter(&FakeB), 0);
    EXPECT_EQ(EditorModeEnter(nullptr), 0);
    Tap(KEY_O);
    Frame({KEY_J});
    EXPECT_EQ(s_log, (std::vector<std::string>{"C enter"}));
    // Triangle on the chooser closes the editors; a mode without leave or close window is simply dropped.
    s_log.clear();
    Tap(KEY_F9);
    EXPECT_EQ(EditorOpen, 0);
    Tap(KEY_F9);
    Tap(KEY_G);
    EXPECT_EQ(EditorOpen, 0);
    EXPECT_EQ(EditorRootWindow(), nullptr);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

TEST_F(EdModeTest, TheOverlayDrawsTheModeTheChooserOrNothing) {
    EditorsOverlayDraw();
    EXPECT_EQ(ZeRndr2DBatchCount(), 0) << "closed: nothing";
    Tap(KEY_F9);
    ZeFontSetSize(30.0f, 30.0f);
    const float scale = ZeFontGetScale();
    EditorsOverlayDraw();
    EXPECT_GT(ZeRndr2DBatchCount(), 0);
    EXPECT_NE(EditorRootWindow()->lastShown, nullptr);
    EXPECT_EQ(ZeFontGetScale(), scale) << "drawn at 12 × 12, the caller's size put back";
    ZeRndr2DFlush();
    Tap(KEY_J);
    s_log.clear();
    EditorsOverlayDraw();
    EXPECT_EQ(s_log, (std::vector<std::string>{"A draw"}));
    EXPECT_EQ(ZeRndr2DBatchCount(), 0) << "the mode draws instead of the chooser";
    // A mode without a draw routine leaves the chooser drawn.
    s_updateResult = 1;
    Frame({});
    s_updateResult = 0;
    Tap(KEY_O);
    Tap(KEY_O);
    Tap(KEY_J);
    ASSERT_EQ(EditorModeCurrent(), &FakeC);
    EditorsOverlayDraw();
    EXPECT_GT(ZeRndr2DBatchCount(), 0);
}

TEST_F(EdModeTest, FileLocationsAndMessages) {
    EditorAltSource = EditorNoBackup = 1;
    EditorFileLocationsSet("chapter01", "c01_a", nullptr);
    EXPECT_STREQ(EditorFileLocations[0].folder, "stuff");
    EXPECT_STREQ(EditorFileLocations[0].name, "general");
    EXPECT_STREQ(EditorFileLocations[0].extension, "");
    EXPECT_STREQ(EditorFileLocations[1].folder, "levels\\chapter01");
    EXPECT_STREQ(EditorFileLocations[1].name, "c01_a");
    EXPECT_EQ(EditorAltSource, 0);
    EXPECT_EQ(EditorNoBackup, 0);
    EXPECT_STREQ(EditorFileField(EditorFileLocations[1].extension, "ptl"), "ptl");
    EXPECT_STREQ(EditorFileField(EditorFileLocations[1].name, "particle"), "c01_a");
    EXPECT_STREQ(EditorFileField(nullptr, "par"), "par");
    EditorFileLocationsSet(nullptr, nullptr, nullptr);
    EXPECT_STREQ(EditorFileLocations[1].folder, "");

    // With no window open a message is only logged; then under the chooser; then under the input window.
    ReportCapture reports;
    EditorMessageShow(1, "Saved OK");
    EXPECT_TRUE(reports.Has("Saved OK"));
    EXPECT_EQ(EdUiMessageWindow(), nullptr);
    Tap(KEY_F9);
    EdUiReset();
    EditorMessageShow(0, "File Save Error %s");
    ASSERT_NE(EdUiMessageWindow(), nullptr);
    EXPECT_EQ(EdUiMessageWindow()->parent, EditorRootWindow());
    EXPECT_STREQ(EdUiMessageWindow()->first->label, "File Save Error %s");
    EXPECT_EQ(EdUiMessageWindow()->first->colours[0], 0x800000c0u);
    Tap(KEY_G);  // triangle closes the message
    EXPECT_EQ(EdUiMessageWindow(), nullptr);
    EXPECT_EQ(EditorOpen, 1);
    EdUiWindow* page = EdUiWindowNew(70, 70, 100, 100, font, nullptr, "Page");
    EdUiOpenChild(EditorRootWindow(), page);
    Frame({});
    EditorMessageShow(1, "Loaded OK");
    ASSERT_NE(EdUiMessageWindow(), nullptr);
    EXPECT_EQ(EdUiMessageWindow()->parent, page);
    EXPECT_EQ(EdUiMessageWindow()->first->colours[0], 0x8000c000u);
    EXPECT_TRUE(reports.Has("Loaded OK"));
    EditorsClose();
    EdUiDelete(page);
}

// The editors print with a font of their own: the loading caption's letter spacing, set on the start-up
// font, leaves the editors' text as wide as it was.
TEST_F(EdModeTest, TheEditorsPrintWithAFontOfTheirOwn) {
    const auto editorsWidth = [] {
        ZeFontSet(EdUiEditorFont());
        ZeFontSetSize(12.0f, 12.0f);
        return ZeFontTextExtent("Editors");
    };
    const float before = editorsWidth();
    ASSERT_GT(before, 0.0f);
    const char* saved = GameTextTable[52];
    GameTextTable[52] = "Loading...";
    StartupLoadingCaption(128);
    GameTextTable[52] = saved;
    ZeRndr2DFlush();
    EXPECT_EQ(editorsWidth(), before);
}

}  // namespace
