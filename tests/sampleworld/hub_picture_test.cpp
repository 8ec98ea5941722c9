// The hub over the sample world as a player meets it, on the real window (run under Xvfb by ctest, each case in
// a process of its own; skipped without a display), its words read back with OCR: nothing is printed over
// the hub a player arriving from the titles did not ask for, and the shop tells each item's name and price,
// the coins to spend and what a purchase did.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/d3dcore.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shop.h"
#include "frontend/menus/menu.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "platform/input/input_null.h"
#include "support/flowrecorder.h"
#include "support/gl_window_2d.h"
#include "support/ocr.h"

namespace {

// Key codes of player 1's default map: walk forward, right, and the menus' select (jump).
enum { KEY_W = 0x11, KEY_D = 0x20, KEY_J = 0x24 };

// The size the hub is read at: the text large enough to read back.
constexpr int kWidth = 1280, kHeight = 1024;

// A box of the window at kWidth x kHeight round a stretch of the screen (-1 to 1 across, y up).
OcrBox ScreenBox(float left, float top, float right, float bottom) {
    const auto column = [](float x) { return int((x + 1.0f) / 2.0f * kWidth); };
    const auto row = [](float y) { return int((1.0f - y) / 2.0f * kHeight); };
    return {column(left), row(top), column(right), row(bottom)};
}

// Whether text read holds a word: three letters in a row (a speck of the scene reads as a stray mark at
// most).
bool HasWord(const std::string& read) {
    int run = 0;
    for (char c : read) {
        run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run >= 3) return true;
    }
    return false;
}

class SampleWorldHubScreens : public SampleWorldWindowTest<> {
protected:
    void SetUp() override {
        SampleWorldWindowTest<>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_OCR_AVAILABLE();
    }

    // Reads a box of the window's picture (read back at kWidth x kHeight): one line, or a block of lines;
    // enlarged as much as the text needs (tesseract misreads large digits enlarged further).
    std::string Read(OcrBox box, const std::string& shot, bool block = false, int enlarge = 4) {
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(kWidth, kHeight);
        OcrOptions options;
        options.pageMode = block ? 6 : 7;
        options.scale = enlarge;
        const std::string read = OcrRead(picture, kWidth, kHeight, box, options);
        if (::testing::Test::HasFailure() || read.empty())
            OcrWriteInput(picture, kWidth, kHeight, box, options, user.File(shot + ".pgm"));
        return read;
    }
};

// New Game from the titles: once the hub is up, over the seconds the hub's opening message would show
// (2 to 8 s after the hub starts), the middle of the hub reads no words (it read "Quit to the titles").
TEST_F(SampleWorldHubScreens, NothingIsPrintedOverTheHubAfterNewGame) {
    constexpr int NEW_GAME = 230;  // the title menu takes input after 3 s
    constexpr int LOOK = 300;      // frames into the hub: 5 s
    FlowRecorder recorder;
    int hubFrames = 0;
    bool looked = false;
    std::string read;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame") return;
        PlatInputNullKeySet(KEY_J, CurrentLevel == LEVEL_TITLES && value == NEW_GAME);
        if (CurrentLevel != LEVEL_HUB) return;
        ++hubFrames;
        if (hubFrames == LOOK - 3) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        if (hubFrames != LOOK) return;
        looked = true;
        ASSERT_EQ(ZeScreenWidth, kWidth);
        read = Read(ScreenBox(-1.0f, 0.2f, 1.0f, -0.2f), "middle");
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(NEW_GAME + 1200);
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_TRUE(looked) << "New Game did not reach the hub for " << LOOK << " frames (" << hubFrames << ")";
    EXPECT_FALSE(OcrHasPhrase(read, "Quit to the titles", 3)) << "read: " << read;
    EXPECT_FALSE(HasWord(read)) << "words over the hub: " << read;
}

// A game with 25 coins: player 1 walks to the shop's counter, opens the hints and steps right to the first
// hint on sale ("Hint 6", 10 coins). The page reads its name, its price and the 25 coins; select buys it
// ("Bought!"); one step right, the next hint (20 coins) answers "Too few coins", and 15 coins are left.
TEST_F(SampleWorldHubScreens, TheShopTellsNamesPricesCoinsAndPurchases) {
    // Frames after the shop opened: a key is down for the one frame it is pressed.
    constexpr int OPEN_HINTS = 20, FIRST_MOVE = 45, MOVE_EVERY = 15, MOVES = 5;
    constexpr int SIZE = FIRST_MOVE + MOVES * MOVE_EVERY + 5, LOOK_ON_SALE = SIZE + 10;
    constexpr int BUY = LOOK_ON_SALE + 1, LOOK_BOUGHT = BUY + 15, NEXT = LOOK_BOUGHT + 1, BUY_NEXT = NEXT + 15,
                  LOOK_REFUSED = BUY_NEXT + 15;
    FlowRecorder recorder;
    int open = -1, looks = 0, coinsLeft = -1;
    std::string onSale[2], bought, refused[2];  // the name and price, and the coins; the answers, and the coins
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB) GameState.coinTotal = 25;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        if (open < 0 && GameMenuOpenId() == HUB_PAGE_SAVE_OFFER) open = value;
        PlatInputNullKeySet(KEY_W, open < 0);
        if (open < 0) return;
        const int at = value - open;
        const bool move = at >= FIRST_MOVE && at < FIRST_MOVE + MOVES * MOVE_EVERY && (at - FIRST_MOVE) % MOVE_EVERY == 0;
        PlatInputNullKeySet(KEY_D, move || at == NEXT);
        PlatInputNullKeySet(KEY_J, at == OPEN_HINTS || at == BUY || at == BUY_NEXT);
        if (at == SIZE) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        // Where the shop prints an item's name and price under it, what a purchase did above them, and the
        // coins at the top.
        const OcrBox item = ScreenBox(-0.85f, -0.54f, 0.85f, -0.84f), answer = ScreenBox(-0.85f, -0.40f, 0.85f, -0.50f),
                     coins = ScreenBox(-0.02f, 0.88f, 0.3f, 0.72f);
        if (at == LOOK_ON_SALE) {
            ++looks;
            ASSERT_EQ(ZeScreenWidth, kWidth);
            onSale[0] = Read(item, "item", true);
            onSale[1] = Read(coins, "coins", false, 2);
        } else if (at == LOOK_BOUGHT) {
            ++looks;
            bought = Read(answer, "bought");
        } else if (at == LOOK_REFUSED) {
            ++looks;
            refused[0] = Read(answer, "refused");
            refused[1] = Read(coins, "coins_left", false, 2);
            coinsLeft = GameState.coinTotal;
            ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(1200, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_EQ(looks, 3) << "the shop did not open (at frame " << open << ")";
    EXPECT_TRUE(OcrHasPhrase(onSale[0], "Hint 6")) << "the name: " << onSale[0];
    EXPECT_TRUE(OcrHasPhrase(onSale[0], "10", 0)) << "the price: " << onSale[0];
    EXPECT_TRUE(OcrHasPhrase(onSale[1], "25", 0)) << "the coins: " << onSale[1];
    EXPECT_TRUE(OcrHasPhrase(bought, "Bought!")) << "the purchase: " << bought;
    EXPECT_TRUE(OcrHasPhrase(refused[0], "Too few coins")) << "the refusal: " << refused[0];
    EXPECT_TRUE(OcrHasPhrase(refused[1], "15", 0)) << "the coins left: " << refused[1];
    EXPECT_EQ(coinsLeft, 15);
}

}  // namespace
