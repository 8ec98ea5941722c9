// The card test bed: each of its buttons over a writable user folder, one that cannot be written and short
// slot files, the message each shows, and the game's saves untouched.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "edui_fixture.h"
#include "editors/toolkit/card.h"
#include "platform/paths.h"
#include "support/capture.h"

namespace {

// SCOPED_TRACE prints a condition as its number, so a failure "in condition 1" means NOT_WRITABLE.
enum Condition { WRITABLE, NOT_WRITABLE, SHORT_SLOTS };

// text must equal the label of the message's first item. success chooses the colour word expected
// for that item, 0x8000c000 for 1 and 0x800000c0 for 0.
struct Expected {
    const char* text;
    int success;
};

// One expectation for each Condition, picked by EachButtonShowsItsResult. In kRows a user folder
// that cannot be written still gives full space, no slots used and "Format OK", while two short
// slot files count as used and take 4 off the 2048.
struct Row {
    const char* button;
    Expected writable, notWritable, shortSlots;
};

// Each button pressed alone on a card that holds nothing (or two 10-byte slot files).
const Row kRows[] = {
    {"Card Present Test", {"Present", 1}, {"Not Present", 0}, {"Present", 1}},
    {"Card Type Test", {"Own Card Type", 1}, {"Not Own Card Type", 0}, {"Own Card Type", 1}},
    {"Card Format Test", {"Formatted", 1}, {"Not Formatted", 0}, {"Formatted", 1}},
    {"Card Free Space", {"Space = 02048", 1}, {"Space = 02048", 1}, {"Space = 02044", 1}},
    {"Card Slots Used", {"Slots Used = 00", 1}, {"Slots Used = 00", 1}, {"Slots Used = 02", 1}},
    {"Card Save Slot 0", {"Save OK", 1}, {"Save Error", 0}, {"Save OK", 1}},
    {"Card Load Slot 0", {"Load Error", 0}, {"Load Error", 0}, {"Load Error", 0}},
    {"Card Delete Slot 0", {"Delete Error", 0}, {"Delete Error", 0}, {"Delete OK", 1}},
    {"Card Save Slot 1", {"Save OK", 1}, {"Save Error", 0}, {"Save OK", 1}},
    {"Card Load Slot 1", {"Load Error", 0}, {"Load Error", 0}, {"Load Error", 0}},
    {"Card Delete Slot 1", {"Delete Error", 0}, {"Delete Error", 0}, {"Delete OK", 1}},
    {"Format Card", {"Format OK", 1}, {"Format OK", 1}, {"Format OK", 1}},
    {"Unformat Card", {"Unformat Fail", 0}, {"Unformat Fail", 0}, {"Unformat Fail", 0}},
};

// These stand for the game's own saves. Prepare writes them straight into the user folder, beside
// the cardtest folder that holds the test bed's slots, so a button that strays outside cardtest
// shows up as a changed file.
const char kSave0[] = "the game's first save";
const char kSave1[] = "the game's second save";

// Prepare must run before Press, because Press works through the test menu that Prepare opens. The
// font, the pad and dir come from the base fixture.
class CardTestBed : public EdUiTest {
protected:
    // The user root is pointed back at dir because the folder it names belongs to user, which goes
    // away with the fixture. The page goes first, while the base fixture is still set up.
    void TearDown() override {
        if (page) EdUiDelete(page);
        PlatUserRootSet(dir.Path().c_str());
        EdUiTest::TearDown();
    }
    // A fresh user folder in the condition, the game's two saves in it (when it can hold them), and the
    // test menu opened from a page.
    void Prepare(Condition condition) {
        // A test may call this many times, so the page of the last round is deleted before a new
        // one is made.
        if (page) EdUiDelete(page);
        user = std::make_unique<TempDir>();
        // The root is placed below a regular file, so no folder can be created there. Unlike
        // permission bits, this also holds when the tests run as a privileged user.
        if (condition == NOT_WRITABLE) {
            user->Write("file", "a file where the user folder's parent should be");
            PlatUserRootSet(user->File("file/user").c_str());
        } else {
            user->Write("tqv_0", kSave0);
            user->Write("tqv_1", kSave1);
            PlatUserRootSet(user->Path().c_str());
        }
        // A full slot is 32 bytes. With 10 bytes the file exists, so it counts as used and can be
        // deleted, but loading it gives "Load Error".
        if (condition == SHORT_SLOTS) {
            user->Write("cardtest/slot0", "0123456789");
            user->Write("cardtest/slot1", "0123456789");
        }
        page = EdUiWindowNew(70, 70, 200, 250, font, nullptr, "Anim Editor");
        EdUiAddItem(page, EdUiItemNew(0, EdUiStandardColours, 0, 0, MemoryCardTestBedOpen, "Memory Card Test Bed..."));
        pad.Frame(0);
        EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(ZE_PAD_CROSS));
        // ASSERT_NE needs a function that returns void, so Prepare hands its results over through
        // the fixture's fields.
        ASSERT_NE(MemoryCardTestMenu(), nullptr);
    }
    // Presses the button of that label in the test menu; returns the message box.
    EdUiWindow* Press(const char* label) {
        if (EdUiMessageWindow()) {
            // The last message is closed with triangle first.
            EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(ZE_PAD_TRIANGLE));
            EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(0));
            EXPECT_EQ(EdUiMessageWindow(), nullptr);
        }
        // The item is made current directly instead of being reached with the pad. An unknown
        // label leaves current as it was, and the check below the loop then fails.
        EdUiWindow* menu = MemoryCardTestMenu();
        for (EdUiItem* item = menu->first; item; item = item->next)
            if (strcmp(item->label, label) == 0) menu->current = item;
        EXPECT_STREQ(menu->current->label, label);
        pad.Frame(0);
        EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(ZE_PAD_CROSS));
        EdUiWindow* message = EdUiMessageWindow();
        // The closing frame with no buttons leaves the pad released for the next press. When no
        // message opened the result is null, which callers can assert on.
        if (message) {
            EXPECT_EQ(message->parent, menu) << "under the test menu";
            EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(0));
        }
        return message;
    }
    // Not for NOT_WRITABLE, where Prepare writes no saves to compare with.
    void ExpectSavesUntouched() {
        EXPECT_EQ(TempDir::Read(user->File("tqv_0")), kSave0);
        EXPECT_EQ(TempDir::Read(user->File("tqv_1")), kSave1);
    }

    std::unique_ptr<TempDir> user;
    EdUiWindow* page = nullptr;
};

TEST_F(CardTestBed, EachButtonShowsItsResult) {
    for (Condition condition : {WRITABLE, NOT_WRITABLE, SHORT_SLOTS}) {
        for (const Row& row : kRows) {
            SCOPED_TRACE(std::string(row.button) + " in condition " + std::to_string(condition));
            // Each of the 13 buttons gets a new folder and page in each condition, so no row
            // depends on what an earlier button saved or deleted.
            Prepare(condition);
            const Expected& expected =
                condition == WRITABLE ? row.writable : condition == NOT_WRITABLE ? row.notWritable : row.shortSlots;
            EdUiWindow* message = Press(row.button);
            ASSERT_NE(message, nullptr);
            EXPECT_STREQ(message->title, "Message");
            EXPECT_STREQ(message->first->label, expected.text);
            EXPECT_EQ(message->first->colours[0], expected.success ? 0x8000c000u : 0x800000c0u);
            if (condition != NOT_WRITABLE) ExpectSavesUntouched();
        }
    }
}

TEST_F(CardTestBed, ASavedSlotLoadsBackAndTriangleClosesTheMessage) {
    Prepare(WRITABLE);
    Press("Card Save Slot 0");
    Press("Card Save Slot 1");
    const std::string slot0 = TempDir::Read(user->File("cardtest/slot0"));
    ASSERT_EQ(slot0.size(), 32u);
    // The text has 14 characters, so 18 zero bytes fill the slot up to 32.
    EXPECT_EQ(slot0, std::string("This is slot 0") + std::string(32 - 14, '\0'));
    EXPECT_STREQ(Press("Card Load Slot 0")->first->label, "This is slot 0");
    EXPECT_STREQ(Press("Card Load Slot 1")->first->label, "This is slot 1");
    EXPECT_STREQ(Press("Card Slots Used")->first->label, "Slots Used = 02");
    EXPECT_STREQ(Press("Card Free Space")->first->label, "Space = 02044");
    // Triangle closes the message, then the test menu.
    EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(ZE_PAD_TRIANGLE));
    EXPECT_EQ(EdUiMessageWindow(), nullptr);
    EXPECT_EQ(page->child, MemoryCardTestMenu());
    // The release between the two triangles makes them separate presses, and each press closes one
    // window.
    EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(0));
    EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(ZE_PAD_TRIANGLE));
    EXPECT_EQ(MemoryCardTestMenu(), nullptr);
    EXPECT_EQ(page->child, nullptr);
    // One test menu at a time.
    EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(0));
    EdUiUpdate(page, 1.0f / 60.0f, pad.Frame(ZE_PAD_CROSS));
    EdUiWindow* menu = MemoryCardTestMenu();
    // Calling the opener while the menu is up must leave the same menu in place and put no second
    // one under it.
    MemoryCardTestBedOpen(page, page->first, 0);
    EXPECT_EQ(MemoryCardTestMenu(), menu);
    EXPECT_EQ(menu->child, nullptr);
    Press("Format Card");
    EXPECT_FALSE(std::filesystem::exists(user->File("cardtest/slot0")));
    ExpectSavesUntouched();
}

TEST_F(CardTestBed, AFullSlotWithoutATerminatorShowsItsThirtyTwoCharacters) {
    Prepare(WRITABLE);
    // The file has 38 bytes and no zero among them, so the label can end after 32 characters only
    // if the reader limits the length and adds the terminator itself.
    user->Write("cardtest/slot0", std::string(32, 'x') + "beyond");
    EdUiWindow* message = Press("Card Load Slot 0");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message->first->label), std::string(32, 'x'));
    // Slot numbers on both sides of the range, 6 and -1, are refused with 0, the same result as a
    // failed load or save.
    EXPECT_EQ(CardLoadSlot(6, nullptr, 32), 0) << "no slot 6";
    EXPECT_EQ(CardSaveSlot(-1, "x", 1), 0);
    EXPECT_EQ(CardFreeSpace(1), 0);
}

}  // namespace
