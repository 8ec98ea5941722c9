// The title menu, the options and the extras: the game's own rows over the null sound device with the
// menu sounds configured, driven one frame at a time by pad words given by hand.
#include <cstring>
#include <string>
#include <vector>

#include "engine/pc/d3dinput.h"
#include "engine/pc/zepad.h"
#include "frontend/audio/audio_fixture.h"
#include "frontend/hub/shoptables.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/options.h"
#include "frontend/menus/titlemenus.h"
#include "frontend/saves/savelayer.h"
#include "frontend/text/gametext.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "support/flowrecorder.h"

namespace {

class GameMenusTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_EQ(Start({{"MenuSelect", "select", ""},
                         {"MenuBack", "back", ""},
                         {"MenuMove", "move", ""},
                         {"MenuNoEntry", "noentry", ""},
                         {"StatusAward", "award", ""},
                         {"PickupCoinB", "coin", ""}}),
                  1);
        SfxSampleSet all{};
        for (int row = 0; row < AUDIO_FILE_ROWS; ++row) SfxSampleSetAdd(&all, row);
        ZeSoundLoadSampleSet(all.words, SFX_SAMPLE_SET_WORDS);
        GameMenuStartup();
        TitleStateReset();
        // Both pads at rest: the title's wait for the intro movie starts again at any key or pushed stick.
        ZePadSetup(0, 0);
        ZePadSetup(1, 0);
        SaveLayer.loaded = 0;
        SaveLayer.autosaveSwitch = 1;
        SaveLayer.autosaveSlot = 2;
        NewGameFlags[0] = NewGameFlags[1] = 0;
        GameState.extras = 0;
        for (int row = 0; row < SHOP_EXTRAS_COUNT; ++row) ShopExtrasTable[row].active = 0;
        FrameTime = kFrame;
    }
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
        GameState.extras = 0;
        for (int row = 0; row < SHOP_EXTRAS_COUNT; ++row) ShopExtrasTable[row].active = 0;
        AudioTest::TearDown();
        // The sound tables lay in this case's buffer: later cases find no sound rather than freed memory.
        static uint8_t empty[SFX_HASH_BUCKETS * 2 + 64];
        uint8_t* cursor = empty;
        ReportCapture quiet;
        AudioInit(&cursor, empty + sizeof empty, "Audio\\none.cfg");
    }
    static constexpr float kFrame = 1.0f / 60.0f;

    static int Frame(int32_t pressed = 0, float frameTime = kFrame) {
        FrameTime = frameTime;
        return GameMenuUpdate(nullptr, pressed, pressed, 0, 0, frameTime, ZE_PAD_CROSS, ZE_PAD_TRIANGLE,
                              ZE_PAD_SQUARE, ZE_PAD_CIRCLE);
    }
    // Opens a menu and lets its first frame pass (which takes no select).
    static GameMenuLevel* Open(int id, int item = -1) {
        GameMenuPush(id, item);
        Frame();
        return GameMenuCurrentLevel();
    }
    // Moves the cursor to an item with down presses from the first.
    static void Down(int times) {
        for (int i = 0; i < times; ++i) Frame(ZE_PAD_DOWN);
    }
    static int Sound(const char* name) { return SfxFindByName(name); }
    static int LastPlayed() { return LastVoice() ? LastVoice()->sample : -1; }
};

// --- Title ---

// The items begin to show at 2.5 s of the title clock: a select before that is not taken, one as they show
// starts a new game.
TEST_F(GameMenusTest, TitleTakesNoSelectBeforeItsItemsShowThenStartsANewGame) {
    CurrentLevel = LEVEL_TITLES;
    Open(MENU_ID_TITLE);
    GameTitleClock.time = 2.4f;
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(NextLevel, -1);
    GameTitleClock.time = 2.5f;
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(NextLevel, LEVEL_HUB);
    EXPECT_EQ(LevelLeaveFlag, 1);
    EXPECT_EQ(NewGameFlags[0], 1);
    EXPECT_EQ(NewGameFlags[1], 1);
    EXPECT_EQ(SaveLayer.autosaveSwitch, 0);
    EXPECT_EQ(SaveLayer.autosaveSlot, -1);
    EXPECT_EQ(LastPlayed(), RowOf("StatusAward"));
}

TEST_F(GameMenusTest, TitleItemsOpenTheirMenusWithTheSelectSound) {
    const struct {
        int item, menu;
    } cases[] = {{2, MENU_ID_OPTIONS}, {4, MENU_ID_RESOLUTION}, {5, MENU_ID_EXIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        GameMenuReset();
        GameMenuLevel* title = Open(MENU_ID_TITLE);
        GameTitleClock.time = 5.0f;
        Down(c.item);
        Frame(ZE_PAD_CROSS);
        EXPECT_EQ(GameMenuOpenId(), c.menu);
        EXPECT_EQ(title->sound, Sound("MenuSelect"));
    }
}

TEST_F(GameMenusTest, TitleLeftIdleFadesOutPlaysTheMovieAndComesBack) {
    FlowRecorder recorder;
    CurrentLevel = LEVEL_TITLES;
    GameMenuLevel* title = Open(MENU_ID_TITLE);
    GameTitleClock.time = 40.0f;
    Frame(0, 29.9f);
    EXPECT_EQ(TitleState.state, TITLE_IDLE);
    Frame(0, 0.2f);
    EXPECT_EQ(TitleState.state, TITLE_FADING_OUT);
    // Half a second of fading, then the tenth of a second of silence.
    for (int i = 0; i < 40 && TitleState.state == TITLE_FADING_OUT; ++i) Frame();
    EXPECT_EQ(TitleState.state, TITLE_AFTER_MOVIE);
    EXPECT_EQ(recorder.Count("AudioStopAll"), 1);
    EXPECT_EQ(GameTitleClock.time, 0.0f);
    EXPECT_LT(title->openTime, 0.1f);
    EXPECT_EQ(MusicVolumeScale, 0.0f);
    // Half a second's wait, then half a second's fade back in.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(TitleState.fade, 0.0f);
    for (int i = 0; i < 31; ++i) Frame();
    EXPECT_EQ(TitleState.state, TITLE_IDLE);
    EXPECT_EQ(TitleState.fade, 1.0f);
    // The options' music volume is back once the menu applies them.
    EXPECT_FLOAT_EQ(MusicVolumeScale, 0.8f);
}

// The movie waits for thirty seconds without a key: a key half a minute into the menu keeps it up, and a
// select after it starts a new game.
TEST_F(GameMenusTest, TitleWithAKeyPressedStaysUpPastHalfAMinute) {
    CurrentLevel = LEVEL_TITLES;
    Open(MENU_ID_TITLE);
    GameTitleClock.time = 40.0f;
    Frame(0, 29.5f);
    Frame(ZE_PAD_RIGHT, 0.2f);
    Frame(0, 1.0f);
    EXPECT_EQ(TitleState.state, TITLE_IDLE);
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(NextLevel, LEVEL_HUB);
    // Left alone for thirty seconds after the last key, it fades out.
    Frame(0, 30.0f);
    EXPECT_EQ(TitleState.state, TITLE_FADING_OUT);
}

TEST_F(GameMenusTest, ALoadedGameStartsInTheHubWithItsOptions) {
    Open(MENU_ID_TITLE);
    OptionsSaved.live[0] = -3;
    OptionsSaved.live[1] = 4;
    OptionsSaved.levelA = 5;
    SaveLayer.loaded = 1;
    Frame();
    EXPECT_EQ(SaveLayer.loaded, 0);
    EXPECT_EQ(NextLevel, LEVEL_HUB);
    EXPECT_EQ(LiveOptionSettings[0], -3);
    EXPECT_EQ(LiveOptionSettings[1], 4);
    EXPECT_FLOAT_EQ(MusicVolumeScale, 0.5f);
    EXPECT_EQ(TitleState.fade, 0.0f);
}

// --- Options ---

TEST_F(GameMenusTest, OptionsStartFromTheSavedCopyOnlyWhenOpenedFromTitleOrPause) {
    const struct {
        int below;
        bool reset;
    } cases[] = {{MENU_ID_TITLE, true}, {MENU_ID_PAUSE, true}, {MENU_ID_EXTRAS, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        GameMenuReset();
        OptionsReset();
        OptionsWorking.heartDrop = 7;
        GameMenuPush(c.below, -1);
        Open(MENU_ID_OPTIONS);
        EXPECT_EQ(OptionsWorking.heartDrop, c.reset ? 0 : 7);
    }
}

TEST_F(GameMenusTest, LeavingKeepsTheChangesWithTheRightSoundAndBackDropsThem) {
    GameMenuPush(MENU_ID_TITLE, -1);
    GameMenuLevel* options = Open(MENU_ID_OPTIONS);
    // Nothing changed: the last item leaves with the back sound.
    Down(4);
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_TITLE);
    EXPECT_EQ(options->sound, Sound("MenuBack"));
    // The music switch flipped, then the last item: kept, with the select sound.
    options = Open(MENU_ID_OPTIONS);
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(OptionsWorking.music, 0);
    EXPECT_EQ(OptionsSaved.music, 1);
    Down(4);
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(OptionsSaved.music, 0);
    EXPECT_EQ(options->sound, Sound("MenuSelect"));
    // A flip left by back is not kept, and the next opening starts from the saved copy.
    options = Open(MENU_ID_OPTIONS);
    Frame(ZE_PAD_CROSS);
    Frame(ZE_PAD_TRIANGLE);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_TITLE);
    EXPECT_EQ(options->sound, Sound("MenuBack"));
    EXPECT_EQ(OptionsSaved.music, 0);
    Open(MENU_ID_OPTIONS);
    EXPECT_EQ(OptionsWorking.music, 0);
}

TEST_F(GameMenusTest, HeartDropLevelStaysWithinZeroAndTen) {
    GameMenuPush(MENU_ID_TITLE, -1);
    Open(MENU_ID_OPTIONS);
    Down(2);
    Frame(ZE_PAD_LEFT);
    EXPECT_EQ(OptionsWorking.heartDrop, 0);
    for (int i = 0; i < 12; ++i) Frame(ZE_PAD_RIGHT);
    EXPECT_EQ(OptionsWorking.heartDrop, 10);
    EXPECT_EQ(GameMenuCurrentLevel()->column, 0);
}

TEST_F(GameMenusTest, ItemFourOnlyInAreaThirteen) {
    CurrentArea = 13;
    GameMenuPush(MENU_ID_TITLE, -1);
    GameMenuLevel* options = Open(MENU_ID_OPTIONS);
    EXPECT_EQ(options->lastItem, 5);
    Down(4);
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(OptionsWorking.item4, 1);
    GameMenuReset();
    CurrentArea = 2;
    EXPECT_EQ(Open(MENU_ID_OPTIONS)->lastItem, 4);
}

TEST_F(GameMenusTest, SoundTestPlaysEveryOneAndAHalfSecondsOnItemOneWithItsSwitchOn) {
    GameMenuPush(MENU_ID_TITLE, -1);
    Open(MENU_ID_OPTIONS);
    OptionsWorking.soundTest = 1;
    const struct {
        int item;
        int plays;
    } cases[] = {{0, 0}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        GameMenuCurrentLevel()->item = static_cast<int16_t>(c.item);
        StopVoices();
        int plays = 0;
        for (int frame = 0; frame < 31; ++frame) {
            Frame(0, 0.1f);
            if (LiveVoices() > 0) {
                EXPECT_EQ(LastPlayed(), RowOf("PickupCoinB"));
                EXPECT_EQ(LastVoice()->positional, 1);
                ++plays;
                StopVoices();
            }
        }
        EXPECT_EQ(plays, c.plays);
    }
}

// --- Extras ---

TEST_F(GameMenusTest, ExtrasFlipOwnedRowsKeepSevenToNineExclusiveAndRefuseLockedOnes) {
    GameState.extras = (1u << 7) | (1u << 8) | (1u << 2);
    GameMenuPush(MENU_ID_PAUSE, -1);
    GameMenuLevel* extras = Open(MENU_ID_EXTRAS);
    EXPECT_EQ(extras->lastItem, SHOP_EXTRAS_COUNT);
    const struct {
        int row;
        int sound;  // chosen on the level; -1: the locked sound plays at once
    } steps[] = {{7, Sound("MenuSelect")}, {8, Sound("MenuSelect")}, {3, -1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        extras->item = static_cast<int16_t>(step.row);
        StopVoices();
        Frame(ZE_PAD_CROSS);
        if (step.sound == -1) {
            EXPECT_EQ(LastPlayed(), RowOf("MenuNoEntry"));
        } else {
            EXPECT_EQ(extras->sound, step.sound);
        }
    }
    EXPECT_EQ(ShopExtrasTable[7].active, 0);
    EXPECT_EQ(ShopExtrasTable[8].active, 1);
    EXPECT_EQ(ShopExtrasTable[3].active, 0);
    // Switching row 2 leaves rows 7 to 9 as they are.
    extras->item = 2;
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(ShopExtrasTable[2].active, 1);
    EXPECT_EQ(ShopExtrasTable[8].active, 1);
    extras->item = static_cast<int16_t>(extras->lastItem);
    Frame(ZE_PAD_CROSS);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_PAUSE);
}

}  // namespace
