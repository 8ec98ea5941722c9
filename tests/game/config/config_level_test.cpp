// ConfigureLevel over level texts that end at the end of their allocation, and the level text's load.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "game/config/configlevel.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/level_text.h"
#include "support/settings_text.h"

namespace {

// Indexes both LevelTable and LevelClips. The text loading tests also rely on the file names of
// this row and of row 8.
constexpr int LEVEL = 9;  // chapter02\c02_b

// Samples in the order they were announced. The callback is a plain function without a context
// argument, so its record has to live at file scope, and each set-up clears it.
std::vector<int> s_announced;

// Stands in for the sound lookup, with two known names. Other names give -1, the value the level
// code treats as no sound.
int FindSound(const char* name) {
    if (strcmp(name, "Boom") == 0) return 5;
    if (strcmp(name, "Bell_2") == 0) return 7;
    return -1;
}

void AnnounceSound(struct WorldInfo*, const float* position, int zero, int sample) {
    EXPECT_EQ(position, nullptr);
    EXPECT_EQ(zero, 0);
    s_announced.push_back(sample);
}

// The level table, the clip table and the sound services are global, so the fixture copies what it
// changes before a test and puts it back afterwards. Tests that alter another row have to restore
// it themselves.
class ConfigLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = LevelTable[LEVEL];
        savedClip_ = LevelClips[LEVEL];
        savedSounds_ = ConfigSounds;
        // Replaces the lookup and the announcement together, so no test here depends on loaded
        // sound data.
        ConfigSounds = {FindSound, AnnounceSound};
        s_announced.clear();
        WorldsReset();
        WorldSetLevel(&WorldA, LEVEL);
    }
    void TearDown() override {
        LevelTable[LEVEL] = saved_;
        LevelClips[LEVEL] = savedClip_;
        ConfigSounds = savedSounds_;
        WorldA.settingsText = nullptr;
        WorldA.settingsSize = 0;
    }
    LevelInfo& Level() { return LevelTable[LEVEL]; }
    LevelSettings& Settings() { return LevelTable[LEVEL].settings; }

    // Configures world A from the text; the text must read as before afterwards.
    void Configure(const std::string& text) {
        // The text ends where its allocation ends, so a read beyond settingsSize leaves the
        // allocation instead of quietly finding more bytes.
        TextAtEnd fixture(text);
        WorldA.settingsText = fixture.Data();
        WorldA.settingsSize = fixture.Length();
        ConfigureLevel(&WorldA);
        EXPECT_TRUE(fixture.Unchanged());
        // The fixture text is gone once this returns, so the world must not keep a pointer to it.
        WorldA.settingsText = nullptr;
    }

    LevelInfo saved_;
    LevelClip savedClip_;
    ConfigSoundServices savedSounds_;
};

// Each row configures a fresh copy of the level row and checks the row together with its clip
// values. Most rows pin down what a key does with a value out of range or with a second key that
// contradicts it.
TEST_F(ConfigLevelTest, EdgeCasesTable) {
    struct Case {
        std::string text;
        std::function<void(const LevelInfo&, const LevelClip&)> check;
    };
    // The old fog wins over the new one whichever comes first in the text. An other_level name
    // matches in either case and has to be complete: "c02" finds nothing, while "c02_a-x" still
    // gives row 8 because the name stops at the dash.
    const std::vector<Case> cases = {
        {"fog=new fog=old", [](auto& l, auto&) { EXPECT_TRUE(l.flags & LEVELF_OLD_FOG); }},
        {"fog=old fog=new", [](auto& l, auto&) { EXPECT_TRUE(l.flags & LEVELF_OLD_FOG); }},
        {"fog=new", [](auto& l, auto&) { EXPECT_FALSE(l.flags & LEVELF_OLD_FOG); }},
        {"farclip_hack=0.01",
         [](auto& l, auto& clip) {
             EXPECT_FLOAT_EQ(l.settings.farClipFactor, 0.1f);
             EXPECT_EQ(clip.farClipFactorSet, 1) << "given, though the value is the default's";
         }},
        {"farclip_hack=80", [](auto& l, auto&) { EXPECT_FLOAT_EQ(l.settings.farClipFactor, 50.0f); }},
        {"cam_tilt=2", [](auto&, auto& clip) { EXPECT_EQ(clip.farClipFactorSet, 0); }},
        {"blobshadow_alpha=300", [](auto& l, auto&) { EXPECT_EQ(l.blobShadowAlpha, 255); }},
        {"blobshadow_alpha=-4", [](auto& l, auto&) { EXPECT_EQ(l.blobShadowAlpha, 0); }},
        {"blobshadow_fadenear=8 blobshadow_fadefar=3",
         [](auto& l, auto&) {
             // The near distance may not exceed the far one, so 8 is lowered to 3 and the far
             // distance stays as given.
             EXPECT_FLOAT_EQ(l.settings.blobShadowFadeNear, 3.0f);
             EXPECT_FLOAT_EQ(l.settings.blobShadowFadeFar, 3.0f);
         }},
        {"reflect_range=-2", [](auto& l, auto&) { EXPECT_FLOAT_EQ(l.settings.reflectionRange, 0.0f); }},
        // With no rails the broadcast keys still set the level's fields.
        {"current_speed=2.5 playtype=pivot campos_seek=-3 camang_seek=4 burnout_flare=-1",
         [](auto& l, auto&) {
             EXPECT_FLOAT_EQ(l.settings.currentSpeed, 2.5f);
             EXPECT_EQ(l.playType, 2);
             // The seek speeds and the flare drop a minus sign, so -3 is stored as 3.
             EXPECT_FLOAT_EQ(l.settings.cameraPositionSeek, 3.0f);
             EXPECT_FLOAT_EQ(l.settings.cameraAngleSeek, 4.0f);
             EXPECT_FLOAT_EQ(l.settings.burnOutFlare, 1.0f);
         }},
        {"playtype=twist playtype=in", [](auto& l, auto&) { EXPECT_EQ(l.playType, 4); }},
        {"space_based metal flat_terrain .obj .gra use_fog",
         [](auto& l, auto&) {
             // Compares under a mask, because the call sets other flags as well, LEVELF_CONFIGURED
             // among them.
             const uint32_t bits = LEVELF_FLAT | LEVELF_HARD_FLOORS | LEVELF_NO_COLLISION_MOVE | LEVELF_OBJ_MODELS |
                                   LEVELF_GRA_MODELS | LEVELF_USE_FOG;
             EXPECT_EQ(l.flags & bits, bits);
         }},
        {"start_x=1 start_y=-2.5 start_z=3 cam_tilt=12 waterripple_life=4",
         [](auto& l, auto&) {
             EXPECT_FLOAT_EQ(l.settings.start[0], 1.0f);
             EXPECT_FLOAT_EQ(l.settings.start[1], -2.5f);
             EXPECT_FLOAT_EQ(l.settings.start[2], 3.0f);
             EXPECT_FLOAT_EQ(l.settings.cameraTilt, 12.0f);
             EXPECT_FLOAT_EQ(l.settings.rippleLife, 4.0f);
         }},
        {"waterripple_startcol_r=300 waterripple_endcol_a=-1",
         [](auto& l, auto&) {
             // Ripple colours wrap like a byte, 300 - 256 = 44 and -1 to 255, whereas
             // blobshadow_alpha above is limited to 0 to 255.
             EXPECT_EQ(l.settings.rippleStartColour[0], 44);
             EXPECT_EQ(l.settings.rippleEndColour[3], 255);
         }},
        // The settings block.
        {"settings_start=1 foga=200 fogr=300 fognear=2 fogfar=90 farclip=300 nearclip=0.5 settings_end",
         [](auto& l, auto& clip) {
             // The fog alpha has an upper limit of 127 but no lower one: 200 becomes 127, while -3
             // in the next row wraps to 253. The red value has no limit and wraps from 300 to 44.
             EXPECT_EQ(l.settings.fogColour[3], 127);
             EXPECT_EQ(l.settings.fogColour[0], 44);
             EXPECT_FLOAT_EQ(l.settings.fogNear, 2.0f);
             EXPECT_FLOAT_EQ(l.settings.fogFar, 90.0f);
             EXPECT_FLOAT_EQ(clip.farClip, 300.0f);
             EXPECT_FLOAT_EQ(clip.nearClip, 0.5f);
         }},
        {"settings_start=1 foga=-3 settings_end", [](auto& l, auto&) { EXPECT_EQ(l.settings.fogColour[3], 253); }},
        {"settings_start=1 backg_top=40 backg_bottom=90 backr_top=40 settings_end",
         [](auto& l, auto&) {
             // Each colour has a top and a bottom entry side by side. Green gives both, 40 and 90;
             // red gives just the top, so its bottom entry takes the same 40.
             EXPECT_EQ(l.settings.background[2], 40);
             EXPECT_EQ(l.settings.background[3], 90);
             EXPECT_EQ(l.settings.background[0], 40);
             EXPECT_EQ(l.settings.background[1], 40);
         }},
        // A settings block without its number, its end, or with a second start is ignored.
        {"settings_start= fogfar=5 settings_end", [](auto& l, auto&) { EXPECT_FLOAT_EQ(l.settings.fogFar, 20000.0f); }},
        {"settings_start=1 fogfar=5", [](auto& l, auto&) { EXPECT_FLOAT_EQ(l.settings.fogFar, 20000.0f); }},
        {"settings_start=1 fogfar=5 settings_start=2 settings_end",
         [](auto& l, auto&) { EXPECT_FLOAT_EQ(l.settings.fogFar, 20000.0f); }},
        // Top-level keys inside the level's blocks are ignored.
        {"settings_start=1 cam_tilt=4 settings_end sock_start metal sock_end",
         [](auto& l, auto&) {
             // The tilt key sits inside the settings block and the metal key inside a sock block,
             // so neither reaches the level.
             EXPECT_FLOAT_EQ(l.settings.cameraTilt, 0.0f);
             EXPECT_FALSE(l.flags & LEVELF_METAL);
         }},
        {"other_level=\"C02_A\"", [](auto& l, auto&) { EXPECT_EQ(l.defaultExit, 8); }},
        {"OTHER_LEVEL=\"c01_intro2\"", [](auto& l, auto&) { EXPECT_EQ(l.defaultExit, 1); }},
        {"other_level=\"c02\"", [](auto& l, auto&) { EXPECT_EQ(l.defaultExit, -1); }},
        {"other_level=\"c02_a-x\"", [](auto& l, auto&) { EXPECT_EQ(l.defaultExit, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Going back to the saved row makes each case a first load. On a repeated load the
        // settings block would be skipped, and its rows would fail.
        LevelTable[LEVEL] = saved_;
        // A new clip record keeps farClipFactorSet from carrying over; the cam_tilt row expects it
        // to be 0.
        LevelClips[LEVEL] = LevelClip{};
        Configure(c.text);
        EXPECT_TRUE(Level().flags & LEVELF_CONFIGURED);
        c.check(Level(), LevelClips[LEVEL]);
    }
}

// The settings block counts on the first load alone, so values changed since then survive a
// reload. Top-level keys are read each time and overwrite them.
TEST_F(ConfigLevelTest, ASecondLoadAppliesTheKeysButNotTheSettingsBlock) {
    const std::string text = "settings_start=1 fogfar=50 settings_end cam_tilt=2";
    Configure(text);
    EXPECT_FLOAT_EQ(Settings().fogFar, 50.0f);
    // Both fields are moved away from the text's values, so the second call shows which of them it
    // writes: the fog stays at 7 and the tilt returns to 2.
    Settings().fogFar = 7.0f;
    Settings().cameraTilt = 0.0f;
    Configure(text);
    EXPECT_FLOAT_EQ(Settings().fogFar, 7.0f);
    EXPECT_FLOAT_EQ(Settings().cameraTilt, 2.0f);
}

// Row 3 comes before row 9, so a search from the start of the table meets the null name before it
// finds its match.
TEST_F(ConfigLevelTest, OtherLevelSkipsRowsWithoutAFileName) {
    const char* file = LevelTable[3].file;
    LevelTable[3].file = nullptr;
    Configure("other_level=\"c02_b\"");
    // Put back before the check, since the fixture restores just its own row.
    LevelTable[3].file = file;
    EXPECT_EQ(Level().defaultExit, LEVEL);
}

// Default sounds build up over the blocks, and after each block the sounds known so far are
// announced again. The key between the first two blocks is outside any block and has no effect.
TEST_F(ConfigLevelTest, DefaultSoundsComeFromEveryBlockAndAreAnnouncedPerBlock) {
    // An old value that the text does not replace, to show that the slots are reset to -1 before
    // the blocks are read.
    WorldA.defaultSounds[3] = 12;
    Configure(
        "default_sfx_start sfx_default=\"Boom\" sfx_default_switch=\"Nope\" default_sfx_end "
        "sfx_default_form=\"Bell_2\" "
        "default_sfx_start sfx_default_form=\"Bell_2\" default_sfx_end "
        "default_sfx_start sfx_default=\"\" default_sfx_end");
    EXPECT_EQ(WorldA.defaultSounds[0], 5);
    EXPECT_EQ(WorldA.defaultSounds[1], 7);
    EXPECT_EQ(WorldA.defaultSounds[2], -1);
    EXPECT_EQ(WorldA.defaultSounds[3], -1);
    // The first block announces 5. The second adds 7 and announces 5 and 7, and the third brings
    // nothing new and announces the same two again.
    EXPECT_EQ(s_announced, (std::vector<int>{5, 5, 7, 5, 7}));
}

TEST_F(ConfigLevelTest, AnEmptyTextStillMarksTheLevelConfigured) {
    // A run of the text's steps would reset this slot to -1, so the 3 shows that they were passed
    // over.
    WorldA.defaultSounds[0] = 3;
    Configure("");
    EXPECT_TRUE(Level().flags & LEVELF_CONFIGURED);
    EXPECT_EQ(WorldA.defaultSounds[0], 3);  // the text's steps did not run
    EXPECT_TRUE(s_announced.empty());
}

// A cut-scene can leave values open, and these are filled from the level: an alpha of 255 or a
// negative distance means open. 254 and 0 are real values and stay, and each field is filled
// independently of the others.
TEST_F(ConfigLevelTest, CutSceneBackFillTable) {
    struct Case {
        uint8_t alpha;
        float fadeNear, fadeFar, reflect;
        uint8_t alphaOut;
        float fadeNearOut, fadeFarOut, reflectOut;
    };
    const Case cases[] = {
        {255, -1, -1, -1, 100, 6, 6, 9},  // -1 and alpha 255 take the level's values
        {0, 0, 0, 0, 0, 0, 0, 0},         // 0 stays
        {80, 1, 2, 3, 80, 1, 2, 3},
        {254, -0.5f, 4, -3, 254, 6, 4, 9},
    };
    for (const Case& c : cases) {
        // Works on a copy, since the call lowers the fade distance in the level it is given and
        // not just in the outputs.
        LevelInfo level = saved_;
        level.blobShadowAlpha = 100;
        level.settings.blobShadowFadeNear = 8;  // above the fade far: lowered first
        level.settings.blobShadowFadeFar = 6;
        level.settings.reflectionRange = 9;
        uint8_t alpha = c.alpha;
        float fadeNear = c.fadeNear, fadeFar = c.fadeFar, reflect = c.reflect;
        ConfigCutSceneBackFill(&level, &alpha, &fadeNear, &fadeFar, &reflect);
        // The near distance of 8 is lowered to the far distance of 6 in the level itself, which is
        // why the open near distances above come out as 6.
        EXPECT_FLOAT_EQ(level.settings.blobShadowFadeNear, 6.0f);
        EXPECT_EQ(alpha, c.alphaOut);
        EXPECT_FLOAT_EQ(fadeNear, c.fadeNearOut);
        EXPECT_FLOAT_EQ(fadeFar, c.fadeFarOut);
        EXPECT_FLOAT_EQ(reflect, c.reflectOut);
    }
}

// The tables are walked up to a null key, so the end row matters as much as the count. In the play
// type table that row is index 4.
TEST_F(ConfigLevelTest, KeyTablesHaveTheirRowCounts) {
    int rows = 0;
    while (LevelSettingsKeys[rows].key) ++rows;
    EXPECT_EQ(rows, LEVEL_SETTINGS_KEY_COUNT);
    EXPECT_EQ(SockPlayTypeKeys[1].playType, 2);
    EXPECT_EQ(SockPlayTypeKeys[4].key, nullptr);
}

// Adds temporary data and user roots, so texts are read from files that the test writes itself.
class ConfigLevelTextTest : public ConfigLevelTest {
protected:
    void SetUp() override {
        ConfigLevelTest::SetUp();
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
    }
    void TearDown() override {
        // The roots are reset here, while the temporary directories still exist; those are removed
        // later, with the fixture's members.
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        ConfigLevelTest::TearDown();
    }
    TempDir data;
    TempDir user;
};

// A text of exactly LEVEL_TEXT_SIZE bytes loads whole. One byte more is refused with an error and
// a size of 0, not cut to fit, because a cut text could lose its last blocks unnoticed.
TEST_F(ConfigLevelTextTest, TheTextLoadsIntoItsWorldsBufferUpToItsLimit) {
    ReportCapture capture;
    EXPECT_EQ(ConfigLevelTextLoad(&WorldA), 0);
    EXPECT_EQ(WorldA.settingsSize, 0);
    EXPECT_TRUE(capture.Has("no settings text \"levels\\chapter02\\c02_b_settings.txt\""));

    const std::string full(LEVEL_TEXT_SIZE, 'k');
    data.Write("levels/chapter02/c02_b_settings.txt", full);
    EXPECT_EQ(ConfigLevelTextLoad(&WorldA), LEVEL_TEXT_SIZE);
    // The length comes from settingsSize, so the check does not count on a terminator after a full
    // buffer.
    EXPECT_EQ(std::string(WorldA.settingsText, WorldA.settingsSize), full);

    // World B has its own buffer.
    WorldSetLevel(&WorldB, 8);
    data.Write("levels/chapter02/c02_a_settings.txt", "metal");
    EXPECT_EQ(ConfigLevelTextLoad(&WorldB), 5);
    EXPECT_NE(WorldB.settingsText, WorldA.settingsText);
    // World A's text must survive the load for world B, since two levels can be held at once.
    EXPECT_EQ(WorldA.settingsText[0], 'k');

    data.Write("levels/chapter02/c02_b_settings.txt", full + "k");
    // Drops the earlier reports, so the checks below can be met just by what this load says.
    capture.Clear();
    EXPECT_EQ(ConfigLevelTextLoad(&WorldA), 0);
    EXPECT_EQ(WorldA.settingsSize, 0);
    EXPECT_TRUE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_TRUE(capture.Has("c02_b_settings.txt")) << capture.All();
}

// A settings text emptied or cut short is reported by name: the level would otherwise play on without
// the settings or the blocks it lost. Empty: the level keeps its defaults, said once. A block left open (a
// cut through it), or with a second start marker before its end, is skipped as the walk skips it, and
// reported with its offset; a last line without its line end is reported too. A whole text says nothing.
TEST_F(ConfigLevelTextTest, AnEmptiedOrCutTextIsReportedByName) {
    LevelTextDesc desc;
    desc.head = "start_x=1.0\nsettings_start=1\nbackr_top=60\nsettings_end\n";
    desc.blocks = {{"obstacle", {{"obj=", Quoted("ep1")}, {"name=", Quoted("ep1")}}},
                   {"door", {{"spline=", Quoted("door_c01")}, {"level=", Quoted("c01_intro")}}},
                   {"sock", {{"sock=", "0"}, {"position_seek=", "5"}}}};
    const LevelTextFile whole = WriteLevelText(desc);
    const size_t doorAt = whole.fields.at("door[0]");
    std::string doubled = whole.text;
    // "door_start" and its line end take 11 bytes, so the second marker lands directly after the
    // first one's line.
    doubled.insert(doorAt + 11, "door_start\n");
    const std::string file = "\"levels\\chapter02\\c02_b_settings.txt\"";
    const std::string cutLine = file + " ends inside a line (no line end follows its last): the text looks cut short";
    const std::string openDoor =
        file + ": the block \"door_start\" at byte " + std::to_string(doorAt) + " has no \"door_end\"";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> reports;
    } cases[] = {
        {"whole", whole.text, {}},
        {"emptied", "", {file + " is empty"}},
        {"cut inside a block", whole.text.substr(0, doorAt + 20), {openDoor, cutLine}},
        {"cut between blocks, inside a line", whole.text.substr(0, whole.fields.at("sock[0]") + 4), {cutLine}},
        {"cut inside a block, at a line end", whole.text.substr(0, doorAt + 11), {openDoor}},
        {"a second start before the end", doubled,
         {file + ": the block \"door_start\" at byte " + std::to_string(doorAt) +
          " has another \"door_start\" before its \"door_end\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.Write("levels/chapter02/c02_b_settings.txt", c.text);
        ReportCapture capture;
        // A damaged text is still loaded and returns its full size; the reports warn but do not
        // refuse it.
        EXPECT_EQ(ConfigLevelTextLoad(&WorldA), int(c.text.size()));
        // The number of warnings must match too, so an extra report fails the case, and the whole
        // text has to stay silent.
        EXPECT_EQ(capture.Count("ZEWARNING"), int(c.reports.size())) << capture.All();
        for (const std::string& report : c.reports) EXPECT_EQ(capture.Count(report), 1) << capture.All();
    }
}

}  // namespace
