// The save-card operations that the card test bed exercises, over a test card of its own: the user
// folder's "cardtest" folder, with one file a slot ("cardtest\slot0" to "cardtest\slot5"). The test card
// is never the save folder: the game's saves are not touched. Each operation returns non-zero on success,
// or the value asked for. Main thread only.
#pragma once

struct EdUiWindow;
struct EdUiItem;

enum {
    CARD_SLOTS = 6,
    CARD_CAPACITY = 2048,  // the card's units; a slot takes two
    CARD_SLOT_UNITS = 2,
};

// 1 when the test card's folder exists or can be made.
int CardIsPresent();
int CardIsOwnType();
int CardIsFormatted();
// Card 0's free units: 2,048 − 2 × the slots used; any other card 0.
int CardFreeSpace(int card);
// The slots that hold a file.
int CardSlotsUsed();
// Writes size bytes to the slot (0 to 5) with a replacing write. 1, or 0 (no such slot, a failed write).
int CardSaveSlot(int slot, const void* data, int size);
// Reads size bytes of the slot into buffer. 1, or 0 (no such slot, no file, a shorter file).
int CardLoadSlot(int slot, void* buffer, int size);
// Removes the slot's file. 1, or 0 (no such slot, no file).
int CardDeleteSlot(int slot);
// Removes every slot's file: 1 when none is left.
int CardFormat();
// Touches nothing: 0.
int CardUnformat();

// An item callback: opens the "Memory Card Test Menu" as the window's child (one at a time), whose buttons
// run the card operations one by one and show each result in the message box.
void MemoryCardTestBedOpen(EdUiWindow* window, EdUiItem* item, int held);
// The test menu while it is open, else null.
EdUiWindow* MemoryCardTestMenu();
