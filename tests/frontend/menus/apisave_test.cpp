// The save and load menus as scenarios over a scripted card: what each menu opens on a button, with what
// sound, how long results stay, and what the save layer is asked to do.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/pc/zepad.h"
#include "engine/render/zetext.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/apisave.h"
#include "frontend/saves/savelayer.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/save_file.h"

namespace {

constexpr int kAccept = 5, kRefuse = 6;
constexpr int kBase = 30;
constexpr int kBlock = 32;

// The card the test scripts: its state and formatting, its free space, and six slots in memory (each saved one
// also a file in the user folder).
struct Card {
    int state = SAVE_CARD_USABLE;
    int formatted = 1;
    int freeSpace = SAVE_FREE_SPACE;
    bool present[SAVE_SLOT_COUNT] = {};
    std::string saved[SAVE_SLOT_COUNT];
    bool corrupt = false;
    bool fail = false;
    int checking = 0;
    int formatting = 0;
};
Card g_card;

// The slot's file in the user folder, where the flow entries' scan looks (the block as the layer stages it).
void SlotFileWrite(int slot, const std::string& staged) {
    const std::string path = std::string(PlatUserRoot()) + "/tqv_" + std::to_string(slot);
    const std::string bytes = SaveFileWrite(staged.substr(0, kBlock)).bytes;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void Finish(int error) {
    SaveLayer.status = SAVE_STATUS_RUNNING;
    SaveLayer.error = error;
}

const SaveDevice kCard = {
    [] {
        SaveLayer.cardState = g_card.state;
        SaveLayer.formatted = g_card.formatted;
        SaveLayer.freeSpace = g_card.freeSpace;
        SaveLayer.checking = g_card.checking;
    },
    [](int slot, void* buffer, int length) {
        if (!g_card.present[slot] || g_card.fail) return Finish(SAVE_ERROR_FAILED);
        memcpy(buffer, g_card.saved[slot].data(), length);
        Finish(g_card.corrupt ? SAVE_ERROR_DAMAGED : SAVE_ERROR_NONE);
    },
    [](int slot, const void* buffer, int length, int32_t) {
        if (g_card.fail) return Finish(SAVE_ERROR_FAILED);
        g_card.saved[slot].assign(static_cast<const char*>(buffer), length);
        g_card.present[slot] = true;
        SlotFileWrite(slot, g_card.saved[slot]);
        Finish(SAVE_ERROR_NONE);
    },
    SaveChecksum,
    [](int) { Finish(SAVE_ERROR_NONE); },
    [] {
        Finish(SAVE_ERROR_NONE);
        g_card.formatting = 1;
        g_card.formatted = 1;
    },
    [] { return 0; },
    [] {
        if (SaveLayer.status == SAVE_STATUS_RUNNING) {
            SaveLayer.status = g_card.formatting ? SAVE_STATUS_FORMATTED : SAVE_STATUS_IDLE;
            g_card.formatting = 0;
        } else if (SaveLayer.status == SAVE_STATUS_FORMATTED) {
            SaveLayer.status = SAVE_STATUS_IDLE;
        }
    },
};

void BaseDraw(GameMenuLevel* level) { GameMenuPrintItem(level, "base", GameMenuAlpha); }

class SaveMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flow entries scan the user folder's slot files: the card's saves are written there too.
        PlatUserRootSet(dir.Path().c_str());
        PlatDataRootSet(dir.Path().c_str());
        GameFlowReset();
        GameMenuInterfaceReset();
        g_card = Card{};
        block.fill(7);
        uint8_t* cursor = tables;
        SaveLayerInit(block.data(), kBlock, &cursor, tables + sizeof tables);
        SaveDeviceSet(&kCard);
        GameMenuSoundIds[MENU_SOUND_ACCEPT] = kAccept;
        GameMenuSoundIds[MENU_SOUND_REFUSE] = kRefuse;
        static const GameMenuDef base[1] = {{kBase, nullptr, BaseDraw, nullptr, nullptr, -1, -1, 0}};
        GameMenuInit(base, 1, 0, nullptr, 0);
        GameMenuPush(kBase, 0);
    }
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
        SaveDeviceSet(nullptr);
        PlatUserRootSet(nullptr);
        PlatDataRootSet(nullptr);
    }
    // A saved slot on the card (its block and checksum as the layer stages them).
    void Present(int slot) {
        std::string staged(kBlock + 4, 3);
        const uint32_t sum = SaveChecksum(staged.data(), kBlock);
        memcpy(&staged[kBlock], &sum, 4);
        g_card.saved[slot] = staged;
        g_card.present[slot] = true;
        SlotFileWrite(slot, staged);
    }
    // A card without saves.
    void Empty() {
        g_card = Card{};
        for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) std::remove(dir.File("tqv_" + std::to_string(slot)).c_str());
    }
    // One frame: the layer's step, the scan the real card's flow entries make, the menus' update and draw.
    static void Step(int32_t pressed = 0) {
        SaveLayerStep(1.0f / 60.0f);
        GameMenuUpdate(nullptr, pressed, pressed, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, ZE_PAD_SQUARE,
                       ZE_PAD_CIRCLE);
        GameMenuDraw(0);
    }
    // A button, after a frame without one (the first update after a push or a cursor move ignores select).
    static void Tap(int32_t button) {
        Step();
        Step(button);
    }
    static void Steps(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    static int Open() { return GameMenuOpenId(); }
    static void OpenMenu(int id) { GameMenuPush(id, -1); }

    TempDir dir;
    std::array<uint8_t, kBlock> block{};
    uint8_t tables[256] = {};
};

TEST_F(SaveMenusTest, SavingAnEmptySlotAsksWritesShowsTheResultThenTheAutosaveNotice) {
    OpenMenu(1000);
    ASSERT_EQ(Open(), 1000);
    EXPECT_EQ(GameMenuCurrentLevel()->lastColumn, 5);
    EXPECT_EQ(GameMenuCurrentLevel()->lastItem, 1);
    Tap(ZE_PAD_RIGHT);
    Tap(ZE_PAD_RIGHT);
    GameMenuLevel* slots = GameMenuCurrentLevel();
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(Open(), 1008);
    EXPECT_EQ(slots->sound, kAccept);
    EXPECT_EQ(SaveLayer.chosenSlot, 2);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 1);  // "No" first
    Tap(ZE_PAD_UP);
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(Open(), 1009);
    EXPECT_EQ(SaveMenuBusy(), 1);
    // Busy for 1.5 s, then the result for 1.5 s, then the notice of the new autosave slot.
    Steps(170);
    EXPECT_EQ(Open(), 1009);
    Steps(20);
    ASSERT_EQ(Open(), 1010);
    EXPECT_TRUE(g_card.present[2]);
    EXPECT_EQ(SaveLayer.autosaveSwitch, 1);
    EXPECT_EQ(SaveLayer.noticePending, 0);
    char notice[256];
    SaveAutosaveNoticeText(notice, sizeof notice);
    EXPECT_STREQ(notice, "Autosave will now use Game 3 in the save folder");
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(Open(), kBase);
}

// What a frame of the menus printed: each line's text and place.
struct PrintedLine {
    std::string text;
    float x, y;
};
std::vector<PrintedLine> g_printed;
void RecordPrint(const char* text, float x, float y, float, int, int, int, int, int, void*) {
    g_printed.push_back({text, x, y});
}
// The line printed with this text, or null.
const PrintedLine* PrintedOf(const std::string& text) {
    for (const PrintedLine& line : g_printed)
        if (line.text == text) return &line;
    return nullptr;
}

// The slot row as the save menu draws it: "Slot 1" to "Slot 6", each inside the screen's width (x within -1
// to 1, with room for the label) and with its state above it in its own column. A save to slot 3 shows
// "Present" in slot 3's column, the others "Empty", as soon as the slots come back after the save.
TEST_F(SaveMenusTest, TheSlotRowShowsEverySlotWithItsStateInsideTheScreen) {
    ZeTextSetListener(RecordPrint, nullptr);
    const auto row = [](int presentSlot) {
        for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
            const PrintedLine* label = PrintedOf("Slot " + std::to_string(slot + 1));
            ASSERT_NE(label, nullptr) << slot;
            EXPECT_GT(label->x, -0.9f) << slot;
            EXPECT_LT(label->x, 0.9f) << slot;
            int states = 0;
            for (const PrintedLine& line : g_printed) {
                if (line.x != label->x || line.y <= label->y) continue;
                ++states;
                EXPECT_EQ(line.text, slot == presentSlot ? "Present" : "Empty") << slot;
            }
            EXPECT_EQ(states, 1) << slot;
        }
    };
    OpenMenu(1000);
    g_printed.clear();
    Step();
    row(-1);
    Tap(ZE_PAD_RIGHT);
    Tap(ZE_PAD_RIGHT);
    Tap(ZE_PAD_CROSS);
    Tap(ZE_PAD_UP);
    Tap(ZE_PAD_CROSS);
    Steps(190);
    ASSERT_EQ(Open(), 1010);
    Tap(ZE_PAD_CROSS);
    // Opened again: slot 3 shows its save.
    OpenMenu(1000);
    ASSERT_EQ(Open(), 1000);
    g_printed.clear();
    Step();
    row(2);
    ZeTextSetListener(nullptr, nullptr);
}

// The slot lists open on the slot in use; once "Game Saved" has been shown the game goes on from where the
// slots were opened (the notice first when autosave takes a new slot), and a failed save comes back to the
// slots for another try.
TEST_F(SaveMenusTest, AfterASaveTheGameGoesOnAndTheListsStartOnTheSlotInUse) {
    const auto saveHere = [] {
        Tap(ZE_PAD_CROSS);
        ASSERT_EQ(Open(), 1008);
        Tap(ZE_PAD_UP);
        Tap(ZE_PAD_CROSS);
        ASSERT_EQ(Open(), 1009);
        Steps(190);
    };
    OpenMenu(1000);
    EXPECT_EQ(GameMenuCurrentLevel()->column, 0) << "no slot in use";
    for (int i = 0; i < 3; ++i) Tap(ZE_PAD_RIGHT);
    saveHere();
    ASSERT_EQ(Open(), 1010);
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(Open(), kBase);
    // Slot 4 is in use: both lists start on it, and saving to it again goes straight on.
    OpenMenu(1012);
    EXPECT_EQ(GameMenuCurrentLevel()->column, 3);
    GameMenuPop();
    OpenMenu(1000);
    EXPECT_EQ(GameMenuCurrentLevel()->column, 3);
    saveHere();
    EXPECT_EQ(Open(), kBase);
    EXPECT_TRUE(g_card.present[3]);
    // A save that fails shows its result and comes back to the slots, on the slot chosen.
    OpenMenu(1000);
    Tap(ZE_PAD_RIGHT);
    g_card.fail = true;
    saveHere();
    EXPECT_EQ(Open(), 1000);
    EXPECT_EQ(GameMenuCurrentLevel()->column, 4);
}

// Leaving a save or load menu with back, "Cancel" or "No" plays the back sound, as every menu does; a message
// and the slots closed together play it once.
TEST_F(SaveMenusTest, BackCancelAndNoPlayTheBackSound) {
    constexpr int kBack = 7;
    GameMenuSoundIds[MENU_SOUND_BACK] = kBack;
    Present(0);
    struct Case {
        const char* what;
        int menu, item;  // opened on the item
        int32_t press;
        int below;  // the menu open after
    };
    const Case cases[] = {
        {"save slots, back", 1000, 0, ZE_PAD_TRIANGLE, kBase},
        {"save slots, Cancel", 1000, 1, ZE_PAD_CROSS, kBase},
        {"load slots, back", 1012, 0, ZE_PAD_TRIANGLE, kBase},
        {"confirm save, back", 1008, 1, ZE_PAD_TRIANGLE, 1000},
        {"confirm load, No", 1013, 1, ZE_PAD_CROSS, 1012},
        {"no card, Cancel", 1002, 0, ZE_PAD_CROSS, kBase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameMenuReset();
        GameMenuPush(kBase, 0);
        if (c.below != kBase) OpenMenu(c.below);
        if (c.menu == 1002) OpenMenu(1000);
        GameMenuPush(c.menu, c.item);
        ASSERT_EQ(Open(), c.menu);
        GameMenuLevel* leaving = GameMenuCurrentLevel();
        Tap(c.press);
        EXPECT_EQ(Open(), c.below);
        EXPECT_EQ(leaving->sound, kBack);
    }
}

TEST_F(SaveMenusTest, OverwritingNeedsNoSpaceAndAFullCardRefusesAnEmptySlot) {
    Present(0);
    g_card.freeSpace = 0;
    OpenMenu(1000);
    ASSERT_EQ(Open(), 1000);  // a save exists: no "insufficient space" message
    GameMenuLevel* slots = GameMenuCurrentLevel();
    Tap(ZE_PAD_RIGHT);
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(Open(), 1000);
    EXPECT_EQ(slots->sound, kRefuse);
    Tap(ZE_PAD_LEFT);
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(Open(), 1008);
    Tap(ZE_PAD_UP);
    Tap(ZE_PAD_CROSS);
    Steps(200);
    EXPECT_EQ(Open(), 1010);
    // With no save at all and no room, the entry says so at once; "Cancel" closes back to the opener.
    Empty();
    g_card.freeSpace = 0;
    GameMenuReset();
    GameMenuPush(kBase, 0);
    OpenMenu(1000);
    ASSERT_EQ(Open(), 1003);
    Tap(ZE_PAD_CROSS);
    EXPECT_EQ(Open(), kBase);
}

TEST_F(SaveMenusTest, ACheckDuringAConfirmationRunsTheFlowAgain) {
    OpenMenu(1000);
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(Open(), 1008);
    g_card.checking = 1;
    SaveCardProbe();
    Step();
    EXPECT_EQ(Open(), 1001);
    // The check's message closes itself after 2 s, back on the slots.
    g_card.checking = 0;
    Steps(122);
    EXPECT_EQ(Open(), 1000);
}

TEST_F(SaveMenusTest, AFreshlyFormattedCardSavesIntoSlotZeroUnasked) {
    g_card.formatted = 0;
    OpenMenu(1000);
    ASSERT_EQ(Open(), 1006);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 1);  // "Cancel" first
    Tap(ZE_PAD_UP);
    Tap(ZE_PAD_CROSS);
    ASSERT_EQ(Open(), 1007);
    EXPECT_EQ(SaveMenuBusy(), 1);
    Steps(185);
    // Formatted: the slots' entry sees the fresh card and saves into slot 0 at once.
    ASSERT_EQ(Open(), 1009);
    EXPECT_EQ(SaveLayer.chosenSlot, 0);
    Steps(10);
    EXPECT_TRUE(g_card.present[0]);
}

TEST_F(SaveMenusTest, CancelOnEachMessageClosesTheSaveAndLoadMenus) {
    struct Case {
        int opened;     // the menu the test opens
        int message;    // the message it shows
        int state;      // the card
        bool present;   // a save on it
        int freeSpace;
    } cases[] = {
        {1000, 1002, 0, false, SAVE_FREE_SPACE},
        {1000, 1003, SAVE_CARD_USABLE, false, 10},
        {1012, 1004, 0, false, SAVE_FREE_SPACE},
        {1012, 1005, SAVE_CARD_USABLE, false, SAVE_FREE_SPACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Empty();
        g_card.state = c.state;
        g_card.freeSpace = c.freeSpace;
        if (c.present) Present(1);
        GameMenuReset();
        GameMenuPush(kBase, 0);
        OpenMenu(c.opened);
        ASSERT_EQ(Open(), c.message);
        Tap(ZE_PAD_UP);  // the cursor stays on "Cancel"
        EXPECT_EQ(GameMenuCurrentLevel()->item, GameMenuCurrentLevel()->lastItem);
        Tap(ZE_PAD_CROSS);
        EXPECT_EQ(Open(), kBase);
    }
}

TEST_F(SaveMenusTest, LoadingShowsItsResultForOneAndAHalfSeconds) {
    struct Case {
        const char* what;
        bool corrupt, fail;
        int loaded, failed, corrupted;
    } cases[] = {{"passed", false, false, 1, 0, 0}, {"failed", false, true, 0, 1, 0}, {"corrupted", true, false, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Empty();
        Present(4);
        g_card.corrupt = c.corrupt;
        g_card.fail = c.fail;
        SaveLayer.loaded = 0;
        SaveLayer.autosaveSlot = 4;
        SaveLayer.autosaveSwitch = 1;
        GameMenuReset();
        GameMenuPush(kBase, 0);
        OpenMenu(1012);
        ASSERT_EQ(Open(), 1012);
        // The list starts on slot 5, the autosave slot; the empty slot 1 is refused; slot 5 asks.
        GameMenuLevel* slots = GameMenuCurrentLevel();
        EXPECT_EQ(slots->column, 4);
        for (int i = 0; i < 4; ++i) Tap(ZE_PAD_LEFT);
        Tap(ZE_PAD_CROSS);
        EXPECT_EQ(slots->sound, kRefuse);
        for (int i = 0; i < 4; ++i) Tap(ZE_PAD_RIGHT);
        Tap(ZE_PAD_CROSS);
        ASSERT_EQ(Open(), 1013);
        Tap(ZE_PAD_UP);
        Tap(ZE_PAD_CROSS);
        ASSERT_EQ(Open(), 1014);
        Steps(178);
        EXPECT_EQ(Open(), 1014);
        EXPECT_EQ(SaveLayer.loaded, c.loaded);
        EXPECT_EQ(SaveLayer.loadFailed, c.failed);
        EXPECT_EQ(SaveLayer.loadCorrupted, c.corrupted);
        Steps(6);
        EXPECT_EQ(Open(), kBase);
        EXPECT_EQ(SaveLayer.autosaveSlot, c.corrupted ? -1 : 4);
    }
}

TEST_F(SaveMenusTest, TheAutosaveOffNoticeSaysWhyAndSetsTheResult) {
    SaveLayer.disabledByRemoval = 1;
    SaveLayer.autosaveSwitch = 1;
    OpenMenu(1011);
    ASSERT_EQ(Open(), 1011);
    EXPECT_EQ(SaveLayer.autosaveSwitch, 0);
    EXPECT_EQ(SaveLayer.disabledByRemoval, 0);
    Step();
    EXPECT_EQ(GameMenuUpdate(nullptr, ZE_PAD_CROSS, ZE_PAD_CROSS, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE,
                             ZE_PAD_SQUARE, ZE_PAD_CIRCLE),
              1);
    EXPECT_EQ(Open(), kBase);
}

}  // namespace
