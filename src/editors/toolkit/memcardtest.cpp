// The card test bed: a page of buttons that run the card operations one at a time and show each result in
// the message box under the page.
#include <cstdio>
#include <cstring>

#include "editors/toolkit/card.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zeerror.h"

namespace {

// Saving and loading must use the same size. The longest text here, "This is slot 1", takes 14 of
// the 32 bytes and the rest stay zero.
enum { TEST_BLOCK = 32 };

// The open test page, or null. It is set only once the page is attached to its parent, and while
// it is set a second open is ignored.
EdUiWindow* s_menu;

void Show(int success, const char* text) {
    ZE_TRACE("Memory card test: %s", text);
    EdUiMessageBox(s_menu, text, success ? 1 : 0);
}

void ShowResult(int result, const char* success, const char* failure) { Show(result != 0, result ? success : failure); }

// The slot number travels in the item's id, so one callback serves the buttons of both slots.
int SlotOf(const EdUiItem* item) { return int(item->id); }

void PresentTest(EdUiWindow*, EdUiItem*, int) { ShowResult(CardIsPresent(), "Present", "Not Present"); }
void TypeTest(EdUiWindow*, EdUiItem*, int) { ShowResult(CardIsOwnType(), "Own Card Type", "Not Own Card Type"); }
void FormatTest(EdUiWindow*, EdUiItem*, int) { ShowResult(CardIsFormatted(), "Formatted", "Not Formatted"); }

void FreeSpace(EdUiWindow*, EdUiItem*, int) {
    char text[32];
    // Pads to at least five digits, so 42 shows as "Space = 00042"; a larger number is shown in
    // full.
    snprintf(text, sizeof text, "Space = %05d", CardFreeSpace(0));
    Show(1, text);
}

void SlotsUsed(EdUiWindow*, EdUiItem*, int) {
    char text[32];
    snprintf(text, sizeof text, "Slots Used = %02d", CardSlotsUsed());
    Show(1, text);
}

void SaveSlot(EdUiWindow*, EdUiItem* item, int) {
    // Zeroed first, because all 32 bytes go to the card and not just the text.
    char block[TEST_BLOCK] = {};
    snprintf(block, sizeof block, "This is slot %d", SlotOf(item));
    ShowResult(CardSaveSlot(SlotOf(item), block, TEST_BLOCK), "Save OK", "Save Error");
}

void LoadSlot(EdUiWindow*, EdUiItem* item, int) {
    // One byte more than is read, so that the text shown always ends.
    char block[TEST_BLOCK + 1] = {};
    if (CardLoadSlot(SlotOf(item), block, TEST_BLOCK))
        Show(1, block);
    else
        Show(0, "Load Error");
}

void DeleteSlot(EdUiWindow*, EdUiItem* item, int) {
    ShowResult(CardDeleteSlot(SlotOf(item)), "Delete OK", "Delete Error");
}

void Format(EdUiWindow*, EdUiItem*, int) { ShowResult(CardFormat(), "Format OK", "Format Fail"); }
void Unformat(EdUiWindow*, EdUiItem*, int) { ShowResult(CardUnformat(), "Unformat OK", "Unformat Fail"); }

struct TestButton {
    const char* label;
    int slot;
    EdUiCallback run;
};
// Tests that never call SlotOf carry slot 0 as a filler.
const TestButton kButtons[] = {
    {"Card Present Test", 0, PresentTest}, {"Card Type Test", 0, TypeTest},   {"Card Format Test", 0, FormatTest},
    {"Card Free Space", 0, FreeSpace},     {"Card Slots Used", 0, SlotsUsed}, {"Card Save Slot 0", 0, SaveSlot},
    {"Card Load Slot 0", 0, LoadSlot},     {"Card Delete Slot 0", 0, DeleteSlot},
    {"Card Save Slot 1", 1, SaveSlot},     {"Card Load Slot 1", 1, LoadSlot}, {"Card Delete Slot 1", 1, DeleteSlot},
    {"Format Card", 0, Format},            {"Unformat Card", 0, Unformat},
};

// Forgets the page before deleting it, so that s_menu never points at a deleted window and the
// page can be opened again.
void MenuClose(EdUiWindow* window, EdUiWindow*) {
    if (window == s_menu) s_menu = nullptr;
    EdUiDelete(window);
}

}  // namespace

void MemoryCardTestBedOpen(EdUiWindow* window, EdUiItem*, int) {
    if (s_menu || !window) return;
    EdUiWindow* menu =
        EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 250, 250, window->font, MenuClose, "Memory Card Test Menu");
    if (!menu) return;
    for (const TestButton& button : kButtons)
        EdUiAddItem(menu, EdUiItemNew(button.slot, EdUiStandardColours, 0, 0, button.run, button.label));
    // The page has no parent yet when this fails, so it is deleted here; s_menu is still null and
    // a later try can succeed.
    if (!EdUiOpenChild(window, menu)) {
        EdUiDelete(menu);
        return;
    }
    // Must follow EdUiOpenChild: the position is an offset from the parent and replaces the one
    // given at creation.
    menu->x = menu->parent->x + EDUI_CHILD_DX;
    menu->y = menu->parent->y + EDUI_CHILD_DY;
    menu->current = menu->first;
    s_menu = menu;
}

EdUiWindow* MemoryCardTestMenu() { return s_menu; }
