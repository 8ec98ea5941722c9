// The sample world's route as a player sees it in the program's window (run under Xvfb by ctest; skipped
// without a display), driven by the same walk as the headless route (route_driver.h) from a fresh user
// folder. A first run: the titles' New Game, the hub, chapter one's cut scene and story level with the coin,
// the exit, the status screen, the save to a slot and back to the hub. A second run over the same user
// folder: the titles' Load Game, the saved slot shown and chosen, and the hub with the coins and the piece
// kept. At each place the game's state is checked through the flow recorder, and the picture where the
// screen's own layout draws it: the HUD's icon, hearts and counter, the status screen's figures and the
// slots' labels and states read with OCR, and the cursor's colour on the chosen slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/pc/pcapi.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/status/statusstate.h"
#include "game/world/gamestate.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/winuser.h"
#include "route_driver.h"
#include "sample_figures.h"
#include "support/flowrecorder.h"
#include "support/ocr.h"

namespace {

// Large enough for the menus' half-size text to read back; the same steps as the headless route.
constexpr int kWidth = 640, kHeight = 480;
// The slot row of the save and load menus: six labels spread over 1.6 of the screen's width at y -0.5,
// each slot's state 0.25 above its label, printed at half size.
constexpr float kSlotY = -0.5f, kSlotStateAbove = 0.25f, kSlotSpan = 1.6f;
constexpr int kSlots = 6;

// A picture read back from the window: 0xRRGGBB per pixel, rows from the top.
struct Picture {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    bool Empty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // The column and row of a point of the HUD's and the text layer's screen (-1 to 1, y up).
    int Column(float x) const { return int((x + 1.0f) * 0.5f * width); }
    int Row(float y) const { return int((1.0f - y) * 0.5f * height); }
    // The box around a point of that screen, half-width w and half-height h in the same units.
    OcrBox Around(float x, float y, float w, float h) const { return {Column(x - w), Row(y + h), Column(x + w), Row(y - h)}; }
};

Picture ReadPicture() {
    GlWindowReadBackBuffer();
    Picture picture;
    picture.pixels = WindowPicture(&picture.width, &picture.height);
    return picture;
}

int Red(uint32_t p) { return p >> 16 & 0xFF; }
int Green(uint32_t p) { return p >> 8 & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

// What OCR reads in a box of the picture; the input it was given is kept beside the tests' temporary folders
// (named in the message) when the read does not hold what was wanted.
struct Reading {
    std::string text, kept;
};
Reading ReadWords(const Picture& picture, OcrBox box, const std::string& name, const OcrOptions& options = {}) {
    Reading reading;
    if (picture.Empty()) return reading;
    reading.text = OcrRead(picture.pixels, picture.width, picture.height, box, options);
    const char* base = std::getenv("ZE_TEST_TMP");
    const std::filesystem::path folder = base && base[0] ? base : std::filesystem::temp_directory_path();
    reading.kept = (folder / ("route_picture_" + name + ".pgm")).string();
    OcrWriteInput(picture.pixels, picture.width, picture.height, box, options, reading.kept);
    return reading;
}
::testing::AssertionResult Says(const Reading& reading, const std::string& phrase, int maxDistance = 0) {
    if (OcrHasPhrase(reading.text, phrase, maxDistance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << phrase << "\" not read in \"" << reading.text << "\" (the box: "
                                         << reading.kept << ")";
}

// Whether the reading names the slot: the word "Slot" (one letter's leeway) followed by the slot's own
// number, read exactly, so that a label with another number does not pass.
::testing::AssertionResult SaysSlot(const Reading& reading, int number) {
    if (OcrHasFigure(reading.text, "Slot", std::to_string(number))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"Slot " << number << "\" not read in \"" << reading.text
                                         << "\" (the box: " << reading.kept << ")";
}

float SlotX(int slot) { return -kSlotSpan / 2.0f + kSlotSpan / (kSlots - 1) * slot; }

// The slot menu as the picture shows it: each slot's label and state read with OCR, and for each label how
// many frames showed the cursor's cyan on it (the labels are blue; the one under the cursor blinks cyan).
struct SlotsLook {
    Picture picture;  // a frame with the cursor on the chosen slot
    int cursorFrames[kSlots] = {};
    int frames = 0;

    void Frame(const Picture& shown) {
        ++frames;
        for (int slot = 0; slot < kSlots; ++slot) {
            const OcrBox box = shown.Around(SlotX(slot), kSlotY, 0.14f, 0.06f);
            int cyan = 0;
            for (int y = box.top; y <= box.bottom; ++y)
                for (int x = box.left; x <= box.right; ++x) {
                    const uint32_t p = shown.At(x, y);
                    cyan += Red(p) < 100 && Green(p) > 150 && Blue(p) > 150;
                }
            cursorFrames[slot] += cyan > 3;
        }
        picture = shown;
    }
    // The label (magenta, or cyan under the cursor) and the state (green) read on their own colours: the
    // slots lie partly over the menu's panel and partly over the level, which no one threshold separates.
    Reading Label(int slot, const char* name) const {
        return ReadKeyed(
            picture.Around(SlotX(slot), kSlotY, 0.15f, 0.07f), name, "_label", slot,
            [](uint32_t p) { return Blue(p) > 100 && (Red(p) > 100) != (Green(p) > 100); }, kLabelSymbols);
    }
    Reading State(int slot, const char* name) const {
        return ReadKeyed(picture.Around(SlotX(slot), kSlotY + kSlotStateAbove, 0.15f, 0.07f), name, "_state", slot,
                         [](uint32_t p) { return Green(p) > 100 && Red(p) < 100 && Blue(p) < 100; });
    }
    // A label is a word and a number.
    static constexpr const char* kLabelSymbols = "&%$#@!?";
    template <class Text>
    Reading ReadKeyed(OcrBox box, const char* name, const char* what, int slot, Text text,
                      const char* blacklist = nullptr) const {
        Picture keyed = picture;
        for (uint32_t& p : keyed.pixels) {
            const int bright = std::max({Red(p), Green(p), Blue(p)});
            p = text(p) ? uint32_t(bright) * 0x010101u : 0u;
        }
        OcrOptions line;
        line.pageMode = 7;
        line.text = 1;
        line.blacklist = blacklist;
        return ReadWords(keyed, box, std::string(name) + what + std::to_string(slot), line);
    }
};

// The slots as a player should see them: all six labels, each slot's state, and the cursor on the chosen
// slot alone.
void ExpectSlots(const SlotsLook& look, int chosen, int present, const char* name) {
    ASSERT_GT(look.frames, 0) << name << ": the slots were never shown with the cursor on slot " << chosen + 1;
    for (int slot = 0; slot < kSlots; ++slot) {
        EXPECT_TRUE(SaysSlot(look.Label(slot, name), slot + 1)) << name;
        EXPECT_TRUE(Says(look.State(slot, name), slot == present ? "Present" : "Empty")) << name;
        if (slot == chosen)
            EXPECT_GT(look.cursorFrames[slot], 0) << name << ": no cursor on slot " << slot + 1;
        else
            EXPECT_EQ(look.cursorFrames[slot], 0) << name << ": a cursor on slot " << slot + 1;
    }
}

class SampleWorldRoutePicture : public SampleWorldWindowTest<> {
protected:
    void SetUp() override {
        SampleWorldWindowTest<>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_OCR_AVAILABLE();
    }

    // Runs the program from the titles in a 640 x 480 window, in English, the driver pressing the keys and
    // look called at each frame after the driver.
    template <class Look>
    void Run(RouteDriver& driver, int frames, Look look) {
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int) {
            if (step != "Frame") return;
            driver.Frame();
            look();
        };
        ReportCapture capture;
        GameRunOptions options = WindowRun(frames, "titles");
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.language = 0;
        options.step = 1.0f / 30.0f;
        // A pads script, even empty, puts the keys on the null input the driver presses.
        const std::string pads = user.Write("pads.txt", "");
        options.padsFile = pads.c_str();
        ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }

    // Ends the run as closing the window does.
    static void Quit() {
        ze_quit_flag = 1;
        PostQuitMessage(0);
    }
};

// The party's character types, slot by slot.
std::vector<int> PartyTypes() {
    std::vector<int> types;
    for (const GameObject* member : PlayerSlots)
        if (member) types.push_back(member->typeNumber);
    return types;
}

// The story level's HUD once the coin is counted and the panel has come in: player 1's icon at its
// place on the counter's row, red hearts on the hearts' row under it, and the counter's digits read there.
struct HudLook {
    bool looked = false;
    int collected = 0;
    uint32_t icon = 0;
    int heartPixels = 0;
    Reading counter;

    void Frame(const Picture& shown, int coins) {
        looked = true;
        collected = coins;
        icon = shown.At(shown.Column(HudPlayerIconX(0)), shown.Row(HUD_COUNTER_Y));
        for (int x = shown.Column(HudPlayerIconX(0) - 0.2f); x <= shown.Column(HudPlayerIconX(0) + 0.2f); ++x) {
            const uint32_t p = shown.At(x, shown.Row(HUD_HEARTS_Y));
            heartPixels += Red(p) > Green(p) + 80 && Red(p) > Blue(p) + 80;
        }
        OcrOptions line;
        line.pageMode = 7;
        line.text = 1;  // white digits over the level
        counter = ReadWords(shown, shown.Around(HudCounterX(0) + 0.08f, HUD_COUNTER_Y, 0.1f, 0.06f), "hud_counter", line);
    }
};

// The status screen's figures: the last picture of each figure's item (its count finished), read where the
// screen prints it.
// The coins' item also shows each shown player's portrait over their coins: whether a frame of the item had
// the icon of the player's character (the types the story level's party had) at the portrait's place.
struct StatusLook {
    Picture coins, pieces;
    int piecesShown = -1;
    std::vector<int> partyTypes;  // set by the test from the story level
    bool portraitSeen[2] = {false, false};

    // Called each frame of the status level: reads the picture while a figure's item shows.
    void Frame() {
        const StatusScreen& s = StatusScreenRecord;
        const uint8_t item = s.active ? s.items[s.currentItem] : 0xFF;
        if (item == STATUS_COINS) {
            coins = ReadPicture();
            for (int p = 0; p < 2 && p < int(partyTypes.size()); ++p) {
                const float x = p == 0 ? -STATUS_PLAYER_X : STATUS_PLAYER_X;
                portraitSeen[p] |= ShowsIconOf(coins.At(coins.Column(x), coins.Row(STATUS_PORTRAIT_Y)), partyTypes[p]);
            }
        }
        if (item == STATUS_PIECES) pieces = ReadPicture(), piecesShown = s.zindleShown;
    }
};

// New Game from a fresh user folder to the end of chapter one and its save to slot 3, then Load Game of that
// slot in a second run of the program.
TEST_F(SampleWorldRoutePicture, NewGameToTheSaveAndLoadGameBackToTheHub) {
    constexpr int kSlot = 2;
    // The first run.
    RouteDriver driver;
    driver.slot = kSlot;
    HudLook hud;
    StatusLook status;
    SlotsLook saveSlots;
    int hudSettled = 0;  // the frames the panel has shown in whole since the coin
    std::vector<int> partyTypes, hubParty;
    Run(driver, 6000, [&] {
        const GameObject* player = PlayerSlots[0];
        if (CurrentLevel == kRouteChapterOneStory && player) {
            if (partyTypes.empty()) partyTypes = PartyTypes();
            // A few frames after the panel and the counter's own fade have come in whole, so that the picture
            // read back shows the counter as it stays (half faded in, its white digits hardly stand out from a
            // light backdrop).
            hudSettled = player->control.collected > 0 && HudCounters.counterPanel >= 1.0f &&
                                 HudCounters.coinPanel >= 1.0f
                             ? hudSettled + 1
                             : 0;
            if (!hud.looked && hudSettled == 5) hud.Frame(ReadPicture(), int(player->control.collected));
        }
        if (CurrentLevel == kRouteChapterOneStatus) {
            status.partyTypes = partyTypes;
            status.Frame();
        }
        const GameMenuLevel* menu = GameMenuCurrentLevel();
        if (GameMenuOpenId() == MENU_ID_SAVE_SLOTS && menu && menu->columnNow == kSlot && !driver.saveConfirmed)
            saveSlots.Frame(ReadPicture());
        if (CurrentLevel == LEVEL_HUB && driver.saveConfirmed && driver.LevelFrame() == 60) {
            hubParty = PartyTypes();
            Quit();
        }
    });
    std::string levels;
    for (int level : driver.levels) levels += std::to_string(level) + " ";
    SCOPED_TRACE("the levels played: " + levels + "in " + std::to_string(driver.FrameCount()) + " frames");
    EXPECT_EQ(partyTypes, (std::vector<int>{0, 3})) << "chapter one's party";

    EXPECT_TRUE(hud.looked) << "no coin was counted under the HUD";
    EXPECT_EQ(hud.collected, kChapterOneFirstCoin);
    EXPECT_TRUE(ShowsIconOf(hud.icon, partyTypes.empty() ? -1 : partyTypes[0])) << "player 1's icon: " << std::hex << hud.icon;
    EXPECT_GT(hud.heartPixels, 0) << "no heart on the hearts' row";
    EXPECT_TRUE(Says(hud.counter, std::to_string(kChapterOneFirstCoin))) << "the HUD's counter";

    // The coins: player 1's count gone into the total; the pieces: the one found of the chapter's.
    OcrOptions line;
    line.pageMode = 7;
    line.text = 1;
    EXPECT_FALSE(status.coins.Empty()) << "the status screen showed no coins";
    EXPECT_TRUE(status.portraitSeen[0]) << "player 1's portrait over their coins";
    EXPECT_TRUE(Says(ReadWords(status.coins, status.coins.Around(STATUS_COIN_TOTAL_X, STATUS_COIN_TOTAL_Y, 0.2f, 0.07f),
                               "status_coin_total", line),
                     std::to_string(kChapterOneFirstCoin)))
        << "the status screen's coin total";
    EXPECT_FALSE(status.pieces.Empty()) << "the status screen showed no pieces";
    EXPECT_EQ(status.piecesShown, 1);
    // The digits of "found/total" (the slash reads as often as not).
    const auto digits = [](std::string text) {
        std::erase_if(text, [](char c) { return c == '/' || c == ' ' || c == '\n'; });
        return text;
    };
    const Reading pieces = ReadWords(status.pieces, status.pieces.Around(0.0f, 0.3f, 0.2f, 0.07f), "status_pieces", line);
    EXPECT_EQ(digits(pieces.text), std::to_string(1) + std::to_string(kChapterPieces))
        << "the status screen's pieces, read in " << pieces.kept;

    ExpectSlots(saveSlots, kSlot, -1, "save");
    EXPECT_TRUE(driver.saveConfirmed);
    ASSERT_FALSE(driver.levels.empty());
    EXPECT_EQ(driver.levels.back(), LEVEL_HUB) << "after the status screen";
    EXPECT_EQ(GameState.coinTotal, 10);
    EXPECT_EQ(GameState.areas[0].piecesCollected, 1);
    EXPECT_TRUE(std::filesystem::exists(user.Path() + "/tqv_" + std::to_string(kSlot))) << "the save's file";

    // The second run over the same user folder: the title menu's current item is Load Game.
    RouteDriver loading;
    loading.slot = kSlot;
    loading.enterChapter = false;
    SlotsLook loadSlots, loadOpening;
    std::vector<int> loadedParty;
    int hubCoins = -1, hubPieces = -1, loadFrames = 0;
    Run(loading, 3000, [&] {
        const GameMenuLevel* menu = GameMenuCurrentLevel();
        // Before the driver's first key (it waits half a second): where the list starts.
        if (GameMenuOpenId() == MENU_ID_LOAD_SLOTS && ++loadFrames > 3 && loadFrames <= kRouteMenuSettle)
            loadOpening.Frame(ReadPicture());
        if (GameMenuOpenId() == MENU_ID_LOAD_SLOTS && menu && menu->columnNow == kSlot && !loading.loadConfirmed)
            loadSlots.Frame(ReadPicture());
        if (CurrentLevel == LEVEL_HUB && loading.LevelFrame() == 60) {
            loadedParty = PartyTypes();
            hubCoins = GameState.coinTotal;
            hubPieces = GameState.areas[0].piecesCollected;
            Quit();
        }
    });
    ExpectSlots(loadSlots, kSlot, kSlot, "load");
    // In the new run the load list opens on the slot saved last.
    ASSERT_GT(loadOpening.frames, 0);
    for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(loadOpening.cursorFrames[slot] > 0, slot == kSlot) << "the load list opened with the cursor on slot "
                                                                       << slot + 1;
    EXPECT_TRUE(loading.loadConfirmed);
    EXPECT_EQ(loading.levels, (std::vector<int>{LEVEL_TITLES, LEVEL_HUB}));
    EXPECT_EQ(hubCoins, 10) << "the coins kept";
    EXPECT_EQ(hubPieces, 1) << "the piece kept";
    // The hub's party after the load is the one the chapter's end brought to the hub.
    EXPECT_EQ(hubParty, (std::vector<int>{0, 3})) << "the hub after chapter one";
    EXPECT_EQ(loadedParty, hubParty) << "the hub after Load Game";
}

// The same way with two players: player 2 presses their right arrow at the title menu before New Game, and
// stands while player 1 plays chapter one to its end (the two-player leash brings player 2 along). The
// status screen shows both players: each one's coins on their own side, over the total. After the save, a
// second run's Load Game with player 2 pressing their key at the titles again brings both into the hub, with
// the coins and the piece kept (the save keeps the game, not who played it: without the key at the titles
// the loaded game is player 1's alone).
TEST_F(SampleWorldRoutePicture, TwoPlayersNewGameToTheSaveAndLoadGameBringsBothBack) {
    constexpr int kSlot = 4;
    constexpr int kPlayerTwoRight = 0xCD;  // player 2's right arrow
    constexpr int kJoinAt = 150;           // the titles' frame of the press: past the title menu's 3 seconds
    const auto bothPlaying = [] {
        return PlayerSlots[0] && (PlayerSlots[0]->stateFlags & GOS_PLAYER) && PlayerSlots[1] &&
               (PlayerSlots[1]->stateFlags & GOS_PLAYER);
    };
    RouteDriver driver;
    driver.slot = kSlot;
    StatusLook status;
    bool storyBoth = false, statusBoth = false, hubBoth = false;
    Run(driver, 6000, [&] {
        if (CurrentLevel == LEVEL_TITLES && driver.LevelFrame() == kJoinAt)
            driver.Tap(driver.FrameCount() + 1, kPlayerTwoRight);
        if (CurrentLevel == kRouteChapterOneStory && driver.LevelFrame() == 60) {
            storyBoth = bothPlaying();
            status.partyTypes = PartyTypes();
        }
        if (CurrentLevel == kRouteChapterOneStatus) {
            status.Frame();
            const StatusScreen& s = StatusScreenRecord;
            if (s.active) statusBoth = s.playerShown[0] && s.playerShown[1];
        }
        if (CurrentLevel == LEVEL_HUB && driver.saveConfirmed && driver.LevelFrame() == 60) {
            hubBoth = bothPlaying();
            Quit();
        }
    });
    std::string levels;
    for (int level : driver.levels) levels += std::to_string(level) + " ";
    SCOPED_TRACE("the levels played: " + levels + "in " + std::to_string(driver.FrameCount()) + " frames");
    EXPECT_TRUE(storyBoth) << "chapter one's story level with both players";
    EXPECT_TRUE(statusBoth) << "the status screen's record shows both players";
    ASSERT_FALSE(status.coins.Empty()) << "the status screen showed no coins";
    EXPECT_EQ(status.partyTypes, (std::vector<int>{0, 3})) << "chapter one's party";
    EXPECT_TRUE(status.portraitSeen[0] && status.portraitSeen[1]) << "each player's portrait over their coins";
    // Each player's coins on their own side, all counted into the total by the item's end; the total under
    // them.
    OcrOptions figure;
    figure.pageMode = 7;
    figure.text = 1;
    figure.blacklist = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|";
    for (int p = 0; p < 2; ++p) {
        const float x = p == 0 ? -STATUS_PLAYER_X : STATUS_PLAYER_X;
        const Reading coins = ReadWords(status.coins, status.coins.Around(x, STATUS_PLAYER_COINS_Y, 0.12f, 0.07f),
                                        "two_players_coins_" + std::to_string(p + 1), figure);
        std::string read = coins.text;
        std::erase_if(read, [](char c) { return c == ' ' || c == '\n'; });
        EXPECT_EQ(read, "0") << "player " << p + 1 << "'s coins, read in " << coins.kept;
    }
    EXPECT_TRUE(Says(ReadWords(status.coins, status.coins.Around(STATUS_COIN_TOTAL_X, STATUS_COIN_TOTAL_Y, 0.2f, 0.07f),
                               "two_players_coin_total", figure),
                     std::to_string(kChapterOneFirstCoin)))
        << "the status screen's coin total";
    EXPECT_TRUE(driver.saveConfirmed);
    EXPECT_TRUE(hubBoth) << "the hub after the status screen with both players";
    EXPECT_TRUE(std::filesystem::exists(user.Path() + "/tqv_" + std::to_string(kSlot))) << "the save's file";

    RouteDriver loading;
    loading.slot = kSlot;
    loading.enterChapter = false;
    bool loadedBoth = false;
    int hubCoins = -1, hubPieces = -1;
    Run(loading, 3000, [&] {
        if (CurrentLevel == LEVEL_TITLES && loading.LevelFrame() == kJoinAt)
            loading.Tap(loading.FrameCount() + 1, kPlayerTwoRight);
        if (CurrentLevel == LEVEL_HUB && loading.LevelFrame() == 60) {
            loadedBoth = bothPlaying();
            hubCoins = GameState.coinTotal;
            hubPieces = GameState.areas[0].piecesCollected;
            Quit();
        }
    });
    EXPECT_TRUE(loading.loadConfirmed);
    EXPECT_EQ(loading.levels, (std::vector<int>{LEVEL_TITLES, LEVEL_HUB}));
    EXPECT_TRUE(loadedBoth) << "the hub after Load Game with both players";
    EXPECT_EQ(hubCoins, 10) << "the coins kept";
    EXPECT_EQ(hubPieces, 1) << "the piece kept";
}

}  // namespace
