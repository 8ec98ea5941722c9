// The hub over the sample world as a player meets it, on the real window (run under Xvfb by ctest, each case in
// a process of its own; skipped without a display), its words read back with OCR: nothing is printed over
// the hub a player arriving from the titles did not ask for, and the shop tells each item's name and price,
// the coins to spend and what a purchase did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/d3dcore.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shop.h"
#include "frontend/hub/shoptables.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/menu.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/devroutines.h"
#include "game/world/levelinfo.h"
#include "sampleworld/layout.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "support/flowrecorder.h"
#include "support/gl_window_2d.h"
#include "support/ocr.h"
#include "sampleworld/sampleworld.h"

namespace {

// Key codes of player 1's default map: walk forward, left, right, and the menus' select (jump).
enum { KEY_W = 0x11, KEY_A = 0x1E, KEY_D = 0x20, KEY_J = 0x24 };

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

// A key pressed in the shop: down for the one frame, that many frames after the shop opened.
struct ShopKey {
    int at, key;
};

// The party character's colour, lit: its red well above its green, its blue lowest.
bool CharacterColoured(GlWindowPixel p) { return p.r > 120 && p.r > p.g + 50 && p.g > p.b; }

class SampleWorldHubScreens : public SampleWorldWindowTest<> {
protected:
    void SetUp() override {
        SampleWorldWindowTest<>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_OCR_AVAILABLE();
    }

    // The pixels of the party character's colour in a box of the picture (read back at kWidth x kHeight).
    static int CharacterPixels(OcrBox box) {
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(kWidth, kHeight);
        int count = 0;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) {
                const uint32_t p = picture[size_t(y) * kWidth + x];
                count += CharacterColoured({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
            }
        return count;
    }

    template <class Look>
    void RunShop(int coins, const std::vector<ShopKey>& keys, int firstLook, Look look);

    // Reads a box of the window's picture (read back at kWidth x kHeight): one line, or a block of lines;
    // enlarged as much as the text needs (tesseract misreads large digits enlarged further). With whiteAbove
    // the text is the near white pixels, for a box whose lines stand on backdrops of their own.
    std::string Read(OcrBox box, const std::string& shot, bool block = false, int enlarge = 4, int whiteAbove = 0) {
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(kWidth, kHeight);
        OcrOptions options;
        options.pageMode = block ? 6 : 7;
        options.scale = enlarge;
        options.whiteAbove = whiteAbove;
        const std::string read = OcrRead(picture, kWidth, kHeight, box, options);
        if (::testing::Test::HasFailure() || read.empty())
            OcrWriteInput(picture, kWidth, kHeight, box, options, user.File(shot + ".pgm"));
        return read;
    }
};

// New Game from the titles: 5 s after the hub is up the middle of the hub reads no words. The hub prints
// no opening message (the text it would print is the pause menu's quit line, which it once read).
TEST_F(SampleWorldHubScreens, NothingIsPrintedOverTheHubAfterNewGame) {
    constexpr int NEW_GAME = 230;  // the title menu takes input after 3 s
    constexpr int LOOK = 300;      // frames into the hub: 5 s
    FlowRecorder recorder;
    int hubFrames = 0;
    bool looked = false;
    std::string read;
    int player = 0;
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
        player = CharacterPixels(ScreenBox(-0.3f, 0.3f, 0.3f, -0.3f));
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(NEW_GAME + 1200);
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_TRUE(looked) << "New Game did not reach the hub for " << LOOK << " frames (" << hubFrames << ")";
    EXPECT_FALSE(OcrHasPhrase(read, SampleTextOf(716, 0), 3)) << "read: " << read;
    EXPECT_FALSE(HasWord(read)) << "words over the hub: " << read;
    // The same picture shows the hub: player 1's character in its colour, in the middle of the picture, where
    // the camera follows it (about 5,000 of the box's 150,000 pixels).
    EXPECT_GT(player, 1000) << "pixels of player 1's character in the middle of the picture";
}

// The boxes of the shop's page at kWidth x kHeight: where it prints the selected item's name and price,
// what a purchase did above them, and the coins at the top.
const OcrBox kShopItem = ScreenBox(-0.85f, -0.54f, 0.85f, -0.84f), kShopAnswer = ScreenBox(-0.85f, -0.40f, 0.85f, -0.50f),
             kShopCoins = ScreenBox(-0.02f, 0.88f, 0.3f, 0.72f);

// A game with coins: player 1 walks to the shop's counter and the shop opens; the keys are pressed, the
// window is set to kWidth x kHeight 10 frames before the first look, and look is called with the frames
// since the shop opened at every frame until it answers true (the run then ends).
template <class Look>
void SampleWorldHubScreens::RunShop(int coins, const std::vector<ShopKey>& keys, int firstLook, Look look) {
    FlowRecorder recorder;
    int open = -1;
    bool done = false;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB) GameState.coinTotal = coins;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB || done) return;
        if (open < 0 && GameMenuOpenId() == HUB_PAGE_SAVE_OFFER) open = value;
        PlatInputNullKeySet(KEY_W, open < 0);
        if (open < 0) return;
        const int at = value - open;
        for (int key : {KEY_D, KEY_J}) {
            bool down = false;
            for (const ShopKey& k : keys) down |= k.key == key && k.at == at;
            PlatInputNullKeySet(key, down);
        }
        if (at == firstLook - 10) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        if (at < firstLook) return;
        ASSERT_EQ(ZeScreenWidth, kWidth);
        if (look(at)) {
            done = true;
            ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(1200, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_TRUE(done) << "the shop did not open (at frame " << open << ") or the looks did not end";
}

// The hint page steps right from hint 1 to hint 6 (the first on sale): the shop opened, the hints' page
// opened 20 frames later, a step every 15 frames from frame 45.
std::vector<ShopKey> ToHintSix() {
    std::vector<ShopKey> keys = {{20, KEY_J}};
    for (int move = 0; move < 5; ++move) keys.push_back({45 + move * 15, KEY_D});
    return keys;
}
constexpr int kOnHintSix = 140;  // the frame hint 6 is looked at

// A game with 25 coins: the hint page on hint 6 reads its name, its price (10 coins) and the 25 coins;
// select buys it ("Bought!"); one step right, the next hint (20 coins) answers "Too few coins", and 15
// coins are left.
TEST_F(SampleWorldHubScreens, TheShopTellsNamesPricesCoinsAndPurchases) {
    constexpr int BUY = kOnHintSix + 1, LOOK_BOUGHT = BUY + 15, NEXT = LOOK_BOUGHT + 1, BUY_NEXT = NEXT + 15,
                  LOOK_REFUSED = BUY_NEXT + 15;
    std::vector<ShopKey> keys = ToHintSix();
    keys.insert(keys.end(), {{BUY, KEY_J}, {NEXT, KEY_D}, {BUY_NEXT, KEY_J}});
    std::string onSale[2], bought, refused[2];  // the name and price, and the coins; the answers, and the coins
    int coinsLeft = -1;
    RunShop(25, keys, kOnHintSix, [&](int at) {
        if (at == kOnHintSix) {
            onSale[0] = Read(kShopItem, "item", true);
            onSale[1] = Read(kShopCoins, "coins", false, 2);
        } else if (at == LOOK_BOUGHT) {
            bought = Read(kShopAnswer, "bought");
        } else if (at == LOOK_REFUSED) {
            refused[0] = Read(kShopAnswer, "refused");
            refused[1] = Read(kShopCoins, "coins_left", false, 2);
            coinsLeft = GameState.coinTotal;
        }
        return at == LOOK_REFUSED;
    });
    EXPECT_TRUE(OcrHasFigure(onSale[0], "Hint", "6")) << "the name: " << onSale[0];
    EXPECT_TRUE(OcrHasPhrase(onSale[0], "10", 0)) << "the price: " << onSale[0];
    EXPECT_TRUE(OcrHasPhrase(onSale[1], "25", 0)) << "the coins: " << onSale[1];
    EXPECT_TRUE(OcrHasPhrase(bought, "Bought!")) << "the purchase: " << bought;
    EXPECT_TRUE(OcrHasPhrase(refused[0], "Too few coins")) << "the refusal: " << refused[0];
    EXPECT_TRUE(OcrHasPhrase(refused[1], "15", 0)) << "the coins left: " << refused[1];
    EXPECT_EQ(coinsLeft, 15);
}

// The first thing a game with 5 coins tries to buy, hint 6 (10 coins), answers "Too few coins" at once
// and costs nothing.
TEST_F(SampleWorldHubScreens, TheShopsFirstPurchaseWithTooFewCoinsIsAnswered) {
    constexpr int BUY = kOnHintSix + 1, LOOK = BUY + 15;
    std::vector<ShopKey> keys = ToHintSix();
    keys.push_back({BUY, KEY_J});
    std::string refused;
    int coinsLeft = -1;
    RunShop(5, keys, kOnHintSix, [&](int at) {
        if (at != LOOK) return false;
        refused = Read(kShopAnswer, "refused");
        coinsLeft = GameState.coinTotal;
        return true;
    });
    EXPECT_TRUE(OcrHasPhrase(refused, "Too few coins")) << "the refusal: " << refused;
    EXPECT_EQ(coinsLeft, 5);
}

// A new game's hint page opens on hint 1, which costs nothing: its text (the hint itself) shows on the page
// once the hint's delay has run, over the hub the shop holds paused. The name stands over the hub, the text
// on the message box's dark backing: both are read as the white of their letters.
TEST_F(SampleWorldHubScreens, TheHintPageShowsAFreeHintsText) {
    constexpr int LOOK = 70;
    std::string page;
    RunShop(0, {{20, KEY_J}}, LOOK, [&](int at) {
        page = Read(ScreenBox(-0.9f, -0.2f, 0.9f, -0.9f), "free_hint", true, 4, 200);
        return at == LOOK;
    });
    EXPECT_TRUE(OcrHasFigure(page, "Hint", "1")) << "the name: " << page;
    EXPECT_TRUE(OcrHasPhrase(page, SampleTextOf(ShopHintTexts[0], 0), 2)) << "the hint's text: " << page;
}

// The characters' page of a new game (no coins): its first character reads by the name the sample world
// gives it (no folder name "typeNNN") with its price; select answers "Too few coins".
TEST_F(SampleWorldHubScreens, TheShopNamesItsCharactersWithTheirPrices) {
    constexpr int LOOK = 80, BUY = LOOK + 1, LOOK_REFUSED = BUY + 15;
    const int first = ShopFirstRow;
    const int type = CharacterUnlockTable[first].type;
    const std::string name = SampleTextOf(1100 + type, 0);  // the name text the sample world gives the type
    std::string item, refused;
    RunShop(0, {{20, KEY_D}, {40, KEY_J}, {BUY, KEY_J}}, LOOK, [&](int at) {
        if (at == LOOK) item = Read(kShopItem, "character", true);
        if (at == LOOK_REFUSED) refused = Read(kShopAnswer, "character_refused");
        return at == LOOK_REFUSED;
    });
    EXPECT_NE(name, "") << "the sample world names no character of type " << type;
    EXPECT_TRUE(OcrHasFigure(item, "", name)) << "the name: " << item;
    EXPECT_EQ(item.find("type"), std::string::npos) << "a folder name: " << item;
    EXPECT_TRUE(OcrHasPhrase(item, std::to_string(CharacterUnlockTable[first].price), 0)) << "the price: " << item;
    EXPECT_TRUE(OcrHasPhrase(refused, "Too few coins")) << "the refusal: " << refused;
}

// Two players at the shop: which player walks into the counter (player 2 at the keys' table's keys), and
// whether player 2 paused and closed their pause before.
struct ShopWalk {
    const char* name;
    int walker;
    bool pausedBefore;
};

class SampleWorldHubShopTwoPlayers : public SampleWorldHubScreens, public ::testing::WithParamInterface<ShopWalk> {};

// Player 2 joins the hub with F2 (and, in one case, pauses with F2 and closes the pause again); one player
// walks ahead into the counter while the other stands, and the shop opens. The walker's select opens the
// hints and their right key steps to hint 6, the first on sale: its name reads with its price, and each
// player's corner shows the character they play. The other player's right key then leaves the page on
// hint 6.
TEST_P(SampleWorldHubShopTwoPlayers, TheShopAnswersThePlayerWhoWalkedIn) {
    enum { KEY_F2 = 0x3C, KEY_UP = 0xC8, KEY_RIGHT = 0xCD, KEY_KEYPAD_1 = 0x4F };
    constexpr int FORWARD[2] = {KEY_W, KEY_UP}, RIGHT[2] = {KEY_D, KEY_RIGHT}, SELECT[2] = {KEY_J, KEY_KEYPAD_1};
    constexpr int HINT_SIX = 5, OTHER = kOnHintSix + 1, LOOK_AFTER = OTHER + 20;
    const ShopWalk walk = GetParam();
    const int other = 1 - walk.walker;
    std::vector<std::pair<int, int>> taps;  // frame, key
    int frame = 0, playing = 0, joinAt = -1, walkAt = -1, open = -1, types[2] = {-1, -1};
    bool cornersShown[2] = {false, false}, done = false;
    std::string onHintSix, afterOther;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "StartLevel" && CurrentLevel == LEVEL_HUB) GameState.coinTotal = 25;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB || done) return;
        ++frame;
        for (const auto& [at, key] : taps)
            if (at == frame || at + 1 == frame) PlatInputNullKeySet(key, at == frame);
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        if (playing == 60 && joinAt < 0) {
            joinAt = frame + 1;
            taps.push_back({joinAt, KEY_F2});
            if (walk.pausedBefore) taps.insert(taps.end(), {{joinAt + 30, KEY_F2}, {joinAt + 60, KEY_F2}});
            walkAt = joinAt + 90;
        }
        if (open < 0 && GameMenuOpenId() == HUB_PAGE_SAVE_OFFER) {
            open = frame;
            for (int p = 0; p < 2; ++p) types[p] = PlayerSlots[p] ? PlayerSlots[p]->typeNumber : -1;
            taps.push_back({open + 20, SELECT[walk.walker]});
            for (int move = 0; move < HINT_SIX; ++move) taps.push_back({open + 45 + move * 15, RIGHT[walk.walker]});
            taps.push_back({open + OTHER, RIGHT[other]});
        }
        PlatInputNullKeySet(FORWARD[walk.walker], walkAt >= 0 && frame >= walkAt && open < 0 && frame < walkAt + 600);
        if (open < 0) return;
        const int at = frame - open;
        if (at == kOnHintSix - 10) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        if (at == kOnHintSix) {
            ASSERT_EQ(ZeScreenWidth, kWidth);
            onHintSix = Read(kShopItem, "two_players_item", true);
            GlWindowReadBackBuffer();
            const std::vector<uint32_t> picture = GlWindowPixels(kWidth, kHeight);
            for (int p = 0; p < 2; ++p) {
                const int x = int((HudPlayerIconX(p) + 1.0f) / 2.0f * float(kWidth));
                const int y = int((1.0f - HUD_COUNTER_Y) / 2.0f * float(kHeight));
                cornersShown[p] = ShowsIconOf(picture[size_t(y) * kWidth + x], types[p]);
            }
        }
        if (at == LOOK_AFTER) {
            afterOther = Read(kShopItem, "two_players_item_after", true);
            done = true;
            ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the players get to each place
    GameRunOptions options = WindowRun(1500, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GE(open, 0) << "the shop did not open";
    ASSERT_TRUE(done) << "the shop closed before the looks";
    ASSERT_GE(types[1], 0) << "F2 did not bring player 2 in";
    const std::string price = std::to_string(ShopHintPrices[HINT_SIX]);
    EXPECT_TRUE(OcrHasFigure(onHintSix, "Hint", std::to_string(HINT_SIX + 1))) << "the name: " << onHintSix;
    EXPECT_TRUE(OcrHasPhrase(onHintSix, price, 0)) << "the price: " << onHintSix;
    for (int p = 0; p < 2; ++p)
        EXPECT_TRUE(cornersShown[p]) << "player " << p + 1 << "'s corner, of type " << types[p];
    EXPECT_TRUE(OcrHasFigure(afterOther, "Hint", std::to_string(HINT_SIX + 1)))
        << "after the other's key: " << afterOther;
}

INSTANTIATE_TEST_SUITE_P(Walkers, SampleWorldHubShopTwoPlayers,
                         ::testing::Values(ShopWalk{"PlayerOneAfterPlayerTwosPause", 0, true},
                                           ShopWalk{"PlayerTwo", 1, false}),
                         [](const ::testing::TestParamInfo<ShopWalk>& info) { return std::string(info.param.name); });

// How far apart two pixels' colours are: the sum of their channels' differences.
int ColourDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) sum += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    return sum;
}

// A game with every character of the grid available and chapter one played with two pieces found: player 1
// walks right to chapter one's control door, takes free play on its entry page, and the characters' grid
// comes up. At each size the video menu offers, the picture at each cell (where the grid's layout puts it)
// shows the cell's character's own icon colour, the icon whole inside the window, and no two characters'
// icons alike; player 1's cursor frame about its character's cell (the top row's first) is whole inside the
// window too.
TEST_F(SampleWorldHubScreens, TheCharacterGridFitsTheWindowAtEverySizeWithPicturesApart) {
    struct Size {
        int width, height;
    };
    constexpr Size kSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    constexpr int ENTRY_SETTLE = 40, CHOICE_SETTLE = 60, PER_ROUND = 3;
    const int rounds = int(std::size(kSizes));
    FlowRecorder recorder;
    int frame = 0, entry = -1, choice = -1, looked = 0;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB) {
            GameState.areas[0].completed = 1;
            GameState.areas[0].piecesCollected = 2;
            CharacterUnlockRange(0, -1);
        }
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        PlatInputNullKeySet(KEY_D, player && GameMenuOpenId() == -1 && player->pos.x < HUB.controlDoor.x - 1.0f);
        if (entry < 0 && GameMenuOpenId() == HUB_PAGE_CHAPTER) entry = frame;
        PlatInputNullKeySet(KEY_J, entry >= 0 && frame == entry + ENTRY_SETTLE);
        if (choice < 0 && GameMenuOpenId() == HUB_PAGE_CHOICE) choice = frame;
        if (choice < 0 || frame < choice + CHOICE_SETTLE) return;
        const int at = frame - choice - CHOICE_SETTLE, turn = at / PER_ROUND;
        if (turn >= rounds) {
            ZeD3DCoreRequestClose();
            return;
        }
        const Size size = kSizes[turn];
        if (at % PER_ROUND == 0) ZeD3DSetResolution(size.width, size.height, 0, 1);
        if (at % PER_ROUND != PER_ROUND - 1) return;
        ++looked;
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        ASSERT_EQ(ZeScreenWidth, size.width) << where;
        ASSERT_EQ(GameMenuOpenId(), HUB_PAGE_CHOICE) << where;
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(size.width, size.height);
        const auto at_ = [&](int x, int y) { return picture[size_t(y) * size.width + x]; };
        const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(size.width)); };
        const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(size.height)); };
        const auto near = [](uint32_t p, uint32_t colour) { return ColourDistance(p, colour) < 60; };
        std::vector<uint32_t> shown;  // the icons' colours as the picture shows them, the players' cells aside
        int cells = 0;
        while (CharacterUnlockTable[cells].type != 0xff) ++cells;
        for (int cell = 0; cell < cells; ++cell) {
            const int type = CharacterUnlockTable[cell].type;
            const int x = column(CharacterGridPositions[cell][0]), y = row(CharacterGridPositions[cell][1]);
            ASSERT_TRUE(x >= 0 && x < size.width && y >= 0 && y < size.height)
                << where << ": cell " << cell << " at " << x << "," << y << " outside the window";
            if (type == player->typeNumber) continue;  // player 1's own cell, dimmed under its cursor
            const uint32_t icon = CharacterIconColour(type) & 0xFFFFFF;
            EXPECT_TRUE(near(at_(x, y), icon)) << where << ": cell " << cell << " (type " << type << ") shows "
                                                << std::hex << at_(x, y) << ", not its icon's " << icon << std::dec;
            int left = x, right = x;
            while (left > 0 && near(at_(left - 1, y), icon)) --left;
            while (right < size.width - 1 && near(at_(right + 1, y), icon)) ++right;
            EXPECT_GT(left, 0) << where << ": cell " << cell << "'s icon cut at the window's left edge";
            EXPECT_LT(right, size.width - 1) << where << ": cell " << cell << "'s icon cut at the right edge";
            shown.push_back(at_(x, y));
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_GE(ColourDistance(shown[i], shown[j]), 60)
                    << where << ": two characters' icons look alike: " << std::hex << shown[i] << " and " << shown[j];
        // Player 1's cursor: its frame's colour along the row and the column through its cell.
        const int cursorCell = 0;
        ASSERT_EQ(CharacterUnlockTable[cursorCell].type, player->typeNumber);
        const uint32_t frameColour = HUD_LOOK.playerFrameColours[0] & 0xFFFFFF;
        const int cx = column(CharacterGridPositions[cursorCell][0]), cy = row(CharacterGridPositions[cursorCell][1]);
        int first = -1, top = -1;
        for (int x = 0; x <= cx && first < 0; ++x)
            if (near(at_(x, cy), frameColour)) first = x;
        for (int y = 0; y <= cy && top < 0; ++y)
            if (near(at_(cx, y), frameColour)) top = y;
        EXPECT_GT(first, 0) << where << ": player 1's cursor frame " << (first < 0 ? "not found" : "cut") << " left of its cell";
        EXPECT_GT(top, 0) << where << ": player 1's cursor frame " << (top < 0 ? "not found" : "cut") << " above its cell";
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the player gets to each place
    GameRunOptions options = WindowRun(1200, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_EQ(looked, rounds) << "the grid did not come up for every size (the entry page at frame " << entry
                              << ", the grid at " << choice << ")";
}

// How many words of a read are within an edit of word.
int WordCount(const std::string& read, const std::string& word) {
    int count = 0;
    std::string current;
    for (size_t i = 0; i <= read.size(); ++i) {
        const char c = i < read.size() ? read[i] : ' ';
        if (std::isalpha(static_cast<unsigned char>(c))) {
            current += c;
            continue;
        }
        if (!current.empty() && OcrEditDistance(current, word) <= 1) ++count;
        current.clear();
    }
    return count;
}

// The hub paused, at the window sizes the pause was seen doubled at: over the hub above the pause menu its
// counter reads once, with the game's coins ("Coins 37"), and no coin target (the hub has none).
TEST_F(SampleWorldHubScreens, TheHubsPauseShowsEachCounterOnce) {
    struct Size {
        int width, height;
    };
    constexpr Size kSizes[] = {{1024, 768}, {640, 480}};
    constexpr int COINS = 37;      // the game's coins: a figure nothing else in the hub prints
    constexpr int PER_ROUND = 3;   // frames of a size: set, drawn at it, read
    constexpr int KEY_ESCAPE = 0x01;
    const int rounds = int(std::size(kSizes));
    FlowRecorder recorder;
    int frame = 0, pauseAt = -1, settled = -1;
    std::vector<std::string> reads(rounds);
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB) GameState.coinTotal = COINS;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        ++frame;
        if (pauseAt < 0 && HudCounters.counterPanel >= 1.0f) pauseAt = frame + 1;
        PlatInputNullKeySet(KEY_ESCAPE, frame == pauseAt);
        // The paused HUD's panels fade in: the look waits until every one of them would show in full.
        if (settled < 0 && GamePaused && HudCounters.coinPanel >= 1.0f && HudCounters.targetPanel >= 1.0f)
            settled = frame;
        if (settled < 0) return;
        const int at = frame - settled, turn = at / PER_ROUND;
        if (turn >= rounds) {
            ZeD3DCoreRequestClose();
            return;
        }
        const Size size = kSizes[turn];
        if (at % PER_ROUND == 0) ZeD3DSetResolution(size.width, size.height, 0, 1);
        if (at % PER_ROUND != PER_ROUND - 1) return;
        ASSERT_EQ(ZeScreenWidth, size.width);
        ASSERT_TRUE(GamePaused);
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(size.width, size.height);
        const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(size.width)); };
        const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(size.height)); };
        // The middle of the HUD's band, between player 1's row and player 2's corner, above the pause menu:
        // the HUD's white letters over their shadow (enlarged four times, tesseract reads the small digits of
        // 640 x 480 as letters).
        OcrOptions white;
        white.whiteAbove = 140;
        white.scale = 3;
        const OcrBox box = {column(-0.3f), row(0.95f), column(0.5f), row(0.5f)};
        reads[turn] = OcrRead(picture, size.width, size.height, box, white);
        if (WordCount(reads[turn], SampleTextOf(852, 0)) != 1)
            OcrWriteInput(picture, size.width, size.height, box, white,
                          user.File("pause_" + std::to_string(size.width) + ".pgm"));
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the key is set once the hub's counter shows
    GameRunOptions options = WindowRun(1200, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GE(settled, 0) << "the hub's pause did not come up (Escape at frame " << pauseAt << ")";
    const std::string coins = SampleTextOf(852, 0), target = SampleTextOf(850, 0);
    for (int turn = 0; turn < rounds; ++turn) {
        const std::string where = std::to_string(kSizes[turn].width) + "x" + std::to_string(kSizes[turn].height);
        EXPECT_EQ(WordCount(reads[turn], coins), 1) << where << " read: " << reads[turn];
        EXPECT_TRUE(OcrHasPhrase(reads[turn], coins + " " + std::to_string(COINS))) << where << " read: " << reads[turn];
        EXPECT_FALSE(OcrHasPhrase(reads[turn], target)) << where << " read: " << reads[turn];
    }
}

// A walk sideways from the hub's start: the key held (A to the left, D to the right) and the wall it ends
// at (-1 the left, +1 the right).
struct SideWalk {
    const char* name;
    int key;
    float side;
};

class SampleWorldHubEdge : public SampleWorldHubScreens, public ::testing::WithParamInterface<SideWalk> {};

// The key held from the hub's start long enough to cross the floor twice over: the player walks to the
// floor's edge and stays on the floor against the wall there (never below the floor, as a fall into the
// void and its respawn take it), and every third of a second the picture shows the player's character in
// its middle, where the camera keeps it.
TEST_P(SampleWorldHubEdge, AWallHoldsThePlayerWalkingSidewaysInView) {
    constexpr int START = 60, HOLD = 600;  // frames into the hub: the fade-in over; 10 s held
    constexpr int LOOK_EVERY = 20;
    constexpr int IN_VIEW = 1000;  // pixels of the character in the middle: about 5,000 at the start
    const SideWalk walk = GetParam();
    FlowRecorder recorder;
    int frame = 0, looks = 0;
    float lowest = 0.0f, farthest = 0.0f;
    std::string unseen;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        ++frame;
        if (frame == 1) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        PlatInputNullKeySet(walk.key, frame >= START && frame < START + HOLD);
        const GameObject* player = PlayerSlots[0];
        if (!player || frame < START) return;
        lowest = std::min(lowest, player->pos.y);
        farthest = std::max(farthest, walk.side * player->pos.x);
        if ((frame - START) % LOOK_EVERY) return;
        ++looks;
        const int seen = CharacterPixels(ScreenBox(-0.3f, 0.3f, 0.3f, -0.3f));
        if (seen < IN_VIEW && unseen.empty())
            unseen = "frame " + std::to_string(frame - START) + " of the walk, at x " + std::to_string(player->pos.x) +
                     ": " + std::to_string(seen) + " pixels";
        if (frame >= START + HOLD) ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the key is set as the walk goes
    GameRunOptions options = WindowRun(START + HOLD + 300, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GE(looks, HOLD / LOOK_EVERY) << "the walk did not run its time in the hub";
    EXPECT_GT(lowest, -0.1f) << "the player fell below the floor";
    EXPECT_GT(farthest, HUB.floorHalf - 1.5f) << "the player did not reach the floor's edge";
    EXPECT_LE(farthest, HUB.floorHalf) << "the player went past the floor's edge";
    EXPECT_TRUE(unseen.empty()) << "the player's character left the middle of the picture: " << unseen;
}

INSTANTIATE_TEST_SUITE_P(Sides, SampleWorldHubEdge,
                         ::testing::Values(SideWalk{"Left", KEY_A, -1.0f}, SideWalk{"Right", KEY_D, 1.0f}),
                         [](const ::testing::TestParamInfo<SideWalk>& info) { return std::string(info.param.name); });

// A lone player's free play of chapter one, from the chapter's pages to the chapter's end: player 1 walks
// right to the chapter's control door, takes free play (offered first) and the grid's first character, and
// in the story level walks back through its exit. Free play's exit is the chapter's status screen, and it
// reads as one: the coins under their caption, then the way back to the hub.
TEST_F(SampleWorldHubScreens, FreePlaysExitReadsAsTheChaptersStatusScreen) {
    constexpr int LEVEL_C01_A = 2, LEVEL_C01_STATUS = 6;
    constexpr int KEY_S = 0x1F;
    constexpr int LOOK_EVERY = 15, CHOICE_LOOKS = 4;
    FlowRecorder recorder;
    int frame = 0, entry = -1, choice = -1, statusFrames = 0, choiceLooks = 0;
    bool freePlay = false;
    std::string read;  // every look at the status screen, one after another
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "StartLevel" && CurrentLevel == LEVEL_HUB && frame == 0) {
            GameState.areas[0].completed = 1;
            GameState.areas[0].piecesCollected = 2;
        }
        if (step != "Frame") return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        const bool hub = CurrentLevel == LEVEL_HUB;
        PlatInputNullKeySet(KEY_D, hub && player && GameMenuOpenId() == -1 && player->pos.x < HUB.controlDoor.x - 1.0f);
        if (hub && entry < 0 && GameMenuOpenId() == HUB_PAGE_CHAPTER) entry = frame;
        if (hub && choice < 0 && GameMenuOpenId() == HUB_PAGE_CHOICE) choice = frame;
        // Select on the entry page, then twice on the grid: the character, then confirmed.
        PlatInputNullKeySet(KEY_J, hub && ((entry >= 0 && choice < 0 && frame == entry + 40) ||
                                           (choice >= 0 && (frame == choice + 60 || frame == choice + 90))));
        PlatInputNullKeySet(KEY_S, CurrentLevel == LEVEL_C01_A);
        if (CurrentLevel != LEVEL_C01_STATUS) return;
        if (statusFrames++ == 0) {
            freePlay = FreePlay != 0;
            ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        }
        if (statusFrames % LOOK_EVERY || ZeScreenWidth != kWidth) return;
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(kWidth, kHeight);
        OcrOptions options;
        options.text = 1;
        options.scale = 2;
        read += OcrRead(picture, kWidth, kHeight, ScreenBox(-0.9f, 0.9f, 0.9f, -0.9f), options) + "\n";
        const StatusScreen& s = StatusScreenRecord;
        if (s.active && s.items[s.currentItem] == STATUS_CHOICE && ++choiceLooks == CHOICE_LOOKS) ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the player gets to each place
    GameRunOptions options = WindowRun(4000, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GT(statusFrames, 0) << "free play did not reach the status screen (the entry page at frame " << entry
                               << ", the grid at " << choice << ")";
    EXPECT_TRUE(freePlay) << "the chapter was not played in free play";
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(STATUS_TEXT_COINS, 0))) << "read: " << read;
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(STATUS_TEXT_RETURN, 0))) << "read: " << read;
}

// The hub drawn as a player's game draws it: with glow and the tone-mapped frame, which brighten the sky and
// the chapter's model behind the chapter pages.
class SampleWorldHubAsPlayed : public SampleWorldHubScreens {
protected:
    int FloatTargets() const override { return 1; }
};

// A game whose first chapter is played with two pieces found (so its pages open, free play offered and
// chosen first): player 1 walks right to chapter one's control door; on the chapter's entry page, over the
// chapter's model and the sky, both choices read: "Story" and "Free play".
TEST_F(SampleWorldHubAsPlayed, TheChapterPageReadsBothChoicesOverTheModel) {
    constexpr int SETTLE = 40;  // frames of the entry page before the look: the panel has slid in
    FlowRecorder recorder;
    int entry = -1, frame = 0;
    std::string read;
    bool looked = false;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB) {
            GameState.areas[0].completed = 1;
            GameState.areas[0].piecesCollected = 2;
        }
        if (step != "Frame" || CurrentLevel != LEVEL_HUB || looked) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        PlatInputNullKeySet(KEY_D, player && GameMenuOpenId() == -1 && player->pos.x < HUB.controlDoor.x - 1.0f);
        if (entry < 0 && GameMenuOpenId() == HUB_PAGE_CHAPTER) entry = frame;
        if (entry < 0) return;
        if (frame == entry + SETTLE - 10) ZeD3DSetResolution(kWidth, kHeight, 0, 1);
        if (frame != entry + SETTLE) return;
        looked = true;
        ASSERT_EQ(ZeScreenWidth, kWidth);
        read = Read(ScreenBox(-0.6f, 0.25f, 0.6f, -0.7f), "chapter_choices", true, 2);
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the key is set as the player gets to the door
    GameRunOptions options = WindowRun(900, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_TRUE(looked) << "the chapter's entry page did not come up (first at frame " << entry << ")";
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(713, 0))) << "read: " << read;
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(714, 0))) << "read: " << read;
}

}  // namespace
