// Cut-scene texts and the level extras' readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/zemem.h"
#include "game/config/configcut.h"
#include "game/cutscene/cut.h"
#include "game/objects/levelextras.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"

namespace {

// The tests feed settings text to the cut-scene and ripple readers and compare the records that
// come out. Cut-scene texts are mostly applied to a copy of the table's first row, so expected
// values can be taken from the untouched original. A range made here only points into its string,
// which must outlive the reader's call. The ripple tests give a world a small block of memory,
// from which the reader takes its records between cursor and end.
ConfigRange Text(const std::string& text) { return {text.data(), text.data() + text.size()}; }

CutSceneInfo Configured(const std::string& text) {
    // Each call starts from a fresh copy, so settings from one text never carry over into the
    // next.
    CutSceneInfo row = CutSceneTable[0];
    ConfigureCutSceneText(Text(text), &row);
    return row;
}

TEST(ConfigCutScene, KeysSetTheirFields) {
    struct Case {
        const char* text;
        uint32_t flagsSet;
    };
    // Each key is tried alone. A space before the number keeps "translate" from counting, while
    // burnout_flare sets its flag even with a negative number.
    const Case flags[] = {
        {"lock_fog=on", CUTF_LOCK_FOG},
        {"no_fog", CUTF_NO_FOG},
        {"translate 1.5", 0},
        {"translate1.5", CUTF_TRANSLATE},
        {"draw_world", CUTF_DRAW_WORLD},
        {"deb_page=level", CUTF_DEBRIS_LEVEL},
        {"snap_out", CUTF_SNAP_OUT},
        {"wipe_out", CUTF_WIPE_OUT},
        {"new_mode", CUTF_NEW_MODE},
        {"cam_only", CUTF_CAMERA_ONLY},
        {"replace_players", CUTF_REPLACE_PLAYERS},
        {"looping", CUTF_LOOPING},
        {"burnout_flare=-2", CUTF_BURNOUT},
    };
    // Comparing the whole flag word against the row's own flags also catches a key that sets a
    // flag it should not.
    const uint32_t base = CutSceneTable[0].flags;
    for (const Case& c : flags) EXPECT_EQ(Configured(c.text).flags, base | c.flagsSet) << c.text;
    // "translate" needs a number right behind it.
    EXPECT_EQ(Configured("translate").flags & CUTF_TRANSLATE, 0u);
    // With both settings in one text, off wins.
    EXPECT_EQ(Configured("lock_fog=on lock_fog=off").flags & CUTF_LOCK_FOG, 0u);

    const CutSceneInfo row = Configured(
        "fpsec=25 blobshadow_alpha=300 blobshadow_fadenear=8 blobshadow_fadefar=4 reflect_range=-3 "
        "render_group=258 burnout_threshold=-0.5 go_through_door=\"door_to_the_hub_x\" rotate=90");
    EXPECT_EQ(row.framesPerSecond, 25.0f);
    // 300 is limited to 254, which differs from the 255 a row gets when the key is absent.
    EXPECT_EQ(row.blobShadowAlpha, 254);
    EXPECT_EQ(row.blobFadeNear, 4.0f);  // lowered to the far value
    EXPECT_EQ(row.blobFadeFar, 4.0f);
    EXPECT_EQ(row.reflectRange, 0.0f);
    // Only the low byte is kept: 258 - 256 = 2.
    EXPECT_EQ(row.renderGroup, 2);
    // The sign is dropped, whereas the negative reflect_range above becomes 0.
    EXPECT_EQ(row.burnoutThreshold, 0.5f);
    // The name is cut to 15 characters, losing the final "_x".
    EXPECT_STREQ(row.doorName, "door_to_the_hub");
    // A full turn is 65536 units, so 90 * 65536 / 360 = 16384.
    EXPECT_EQ(row.rotation, 16384);
    EXPECT_EQ(Configured("rotate=-90").rotation, uint16_t(-16384));
    // The product needs about 47 bits, so it must be formed in 64 bits before it narrows to 16.
    EXPECT_EQ(Configured("rotate=2147483647").rotation, uint16_t(int64_t(2147483647) * 65536 / 360));
}

TEST(ConfigCutScene, DefaultsNamesAndTheSoundBlocks) {
    const CutSceneInfo row = Configured("sfx_start no_fog sfx_end next_cut_scene=\"CUT07\" goto_level=\"c01_a\"");
    EXPECT_EQ(row.flags & CUTF_NO_FOG, 0u);  // inside the sound block
    // Neither blob shadow key is in the text, so this and the next line show the defaults.
    EXPECT_EQ(row.blobShadowAlpha, 255);
    EXPECT_EQ(row.blobFadeNear, -1.0f);
    // The number comes from the digits of the name: "CUT07" gives 7.
    EXPECT_EQ(row.next, 7);
    EXPECT_EQ(row.gotoLevel, 2);
    EXPECT_EQ(Configured("goto_level=\"MAP\"").gotoLevel, LEVEL_HUB);
    EXPECT_EQ(Configured("goto_level=\"nowhere\"").gotoLevel, -1);
    CutSceneInfo locked = CutSceneTable[0];
    // With this flag set the row is left as it is: no_fog has no effect and the alpha keeps the
    // table's value.
    locked.flags |= CUTF_NOT_CONFIGURED;
    ConfigureCutSceneText(Text("no_fog"), &locked);
    EXPECT_EQ(locked.flags & CUTF_NO_FOG, 0u);
    EXPECT_EQ(locked.blobShadowAlpha, CutSceneTable[0].blobShadowAlpha);
}

TEST(ConfigCutScene, ATextOverTheLimitIsNotApplied) {
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    PlatUserRootSet(dir.Path().c_str());
    ReportCapture reports;
    // The key stands in front of the padding, so a reader that cut the text at the limit would
    // still set the flag. The text is 7 bytes too long.
    dir.Write("cutscenes/big.txt", "no_fog " + std::string(CUT_SCENE_TEXT_SIZE, ' '));
    dir.Write("cutscenes/small.txt", "no_fog");
    CutSceneInfo row = CutSceneTable[0];
    ConfigureCutSceneRow("cutscenes\\big.txt", &row);
    EXPECT_EQ(row.flags & CUTF_NO_FOG, 0u);
    EXPECT_TRUE(reports.Has("longer than 32768 bytes"));
    // The same row is used again, showing that a refused text does not stop a later one from
    // applying.
    ConfigureCutSceneRow("cutscenes\\small.txt", &row);
    EXPECT_NE(row.flags & CUTF_NO_FOG, 0u);
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}

// Gives each test a cleared world whose level memory is a 4096-byte block. Tests may move the end
// closer to force a shortage; the block is freed through its start, not through the cursor that
// the reader advances.
class LevelExtras : public ::testing::Test {
protected:
    void SetUp() override {
        memory = static_cast<uint8_t*>(ZE_ALLOC(kBytes));
        world = {};
        world.memCursor = memory;
        world.memEnd = memory + kBytes;
    }
    void TearDown() override { ZE_FREE(memory); }
    static constexpr int kBytes = 4096;
    uint8_t* memory = nullptr;
    struct WorldInfo world;
    ReportCapture reports;
};

TEST_F(LevelExtras, RippleBlocksKeepTwoRecordsAndTheLastBlockWins) {
    // The first block alone would give two records, but only "d" from the second remains. Its life
    // is 2, not the 3 of the first block, so no value leaks between blocks.
    const std::string text =
        "rippleeffects_start texture_name=\"a\" effect_type=\"1\" life=3 start_colour_r=300 "
        "texture_name=\"b\" texture_name=\"c\" rippleeffects_end "
        "rippleeffects_start texture_name=\"d\" end_radius=4 rippleeffects_end";
    EXPECT_EQ(ConfigureRippleEffects(&world, Text(text)), 1);
    ASSERT_EQ(world.rippleEffectCount, 1);
    EXPECT_STREQ(world.rippleEffects[0].textureName, "d");
    EXPECT_EQ(world.rippleEffects[0].endRadius, 4.0f);
    EXPECT_EQ(world.rippleEffects[0].life, 2.0f);
    EXPECT_EQ(world.rippleTypes[1], 0);
    EXPECT_EQ(world.rippleEffects[0].material, nullptr);  // no texture file

    // A second world takes the upper half of the block, leaving the records made above in the
    // lower half alone.
    struct WorldInfo other {};
    other.memCursor = memory + 2048;
    other.memEnd = memory + kBytes;
    const std::string one =
        "rippleeffects_start texture_name=\"a\" effect_type=\"3\" life=3 start_colour_r=300 "
        "texture_name=\"b\" texture_name=\"c\" rippleeffects_end";
    ConfigureRippleEffects(&other, Text(one));
    ASSERT_EQ(other.rippleEffectCount, 2);  // the third name is not read
    EXPECT_EQ(other.rippleEffects[0].life, 3.0f);
    // The colour keeps the low byte, 300 - 256 = 44, and is not limited to 255.
    EXPECT_EQ(other.rippleEffects[0].startColour[0], 300 & 0xFF);
    // The text gives only the first colour component, so 64 is the default for the second.
    EXPECT_EQ(other.rippleEffects[1].startColour[1], 64);
    EXPECT_EQ(other.rippleTypes[3], 0);
    // An empty range with null ends is accepted and reports that nothing was configured.
    EXPECT_EQ(ConfigureRippleEffects(&other, ConfigRange{nullptr, nullptr}), 0);
}

TEST_F(LevelExtras, AListKeepsWhatFitsAndReportsTheRest) {
    // There is room for one record and 4 bytes more, so the second name cannot get a record while
    // the first one stays.
    world.memEnd = memory + sizeof(RippleEffect) + 4;
    const std::string text = "rippleeffects_start texture_name=\"a\" texture_name=\"b\" rippleeffects_end";
    ConfigureRippleEffects(&world, Text(text));
    EXPECT_EQ(world.rippleEffectCount, 1);
    EXPECT_TRUE(reports.Has("Ran out of buffer space in ConfigureRippleEffects."));
    // The cursor must not pass the end even when a record is turned down.
    EXPECT_LE(world.memCursor, world.memEnd);
}

TEST(RippleEffectTypeFind, TheQuotedDigit) {
    EXPECT_EQ(RippleEffectTypeFind("0"), 0);
    EXPECT_EQ(RippleEffectTypeFind("7"), 7);
    EXPECT_EQ(RippleEffectTypeFind("8"), -1);
    // The whole text must be one digit from 0 to 7; reading just the first character would turn
    // "12" into 1.
    EXPECT_EQ(RippleEffectTypeFind("12"), -1);
    EXPECT_EQ(RippleEffectTypeFind("water"), -1);
    EXPECT_EQ(RippleEffectTypeFind(""), -1);
}

}  // namespace
