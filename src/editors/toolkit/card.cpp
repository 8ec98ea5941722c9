// The test card: a folder of the user folder with a file a slot.
#include "editors/toolkit/card.h"

#include <cstdio>

#include "engine/core/zefile.h"
#include "platform/hostpath.h"

namespace {

// Keeps the card as plain files, one a slot, and works out its state from the disk at each call,
// with nothing held in memory. The slot routines go through SlotName, which refuses an index
// outside the card before it builds a path. The count of used slots feeds the free space and tells
// whether a format worked.
const char kCardFolder[] = "cardtest";

bool SlotName(int slot, char* name, int size) {
    if (slot < 0 || slot >= CARD_SLOTS) return false;
    snprintf(name, size_t(size), "%s\\slot%d", kCardFolder, slot);
    return true;
}

bool SlotUsed(int slot) {
    char name[32];
    return SlotName(slot, name, sizeof name) && ZeFileExists(name);
}

}  // namespace

int CardIsPresent() {
    // Resolving a name inside it for writing makes the folder when it is missing.
    char path[1024];
    char probe[32];
    snprintf(probe, sizeof probe, "%s\\slot0", kCardFolder);
    return PlatPathResolve(probe, PLAT_PATH_WRITE, path, sizeof path) ? 1 : 0;
}

int CardIsOwnType() { return CardIsPresent(); }
int CardIsFormatted() { return CardIsPresent(); }

// With two slots used, card 0 has 2048 − 2 × 2 = 2044 units free.
int CardFreeSpace(int card) { return card == 0 ? CARD_CAPACITY - CARD_SLOT_UNITS * CardSlotsUsed() : 0; }

int CardSlotsUsed() {
    int used = 0;
    for (int slot = 0; slot < CARD_SLOTS; ++slot)
        if (SlotUsed(slot)) ++used;
    return used;
}

int CardSaveSlot(int slot, const void* data, int size) {
    char name[32];
    if (!SlotName(slot, name, sizeof name) || !data || size < 0) return 0;
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_WRITE);
    if (!file) return 0;
    const int written = ZeFileWrite(file, data, size);
    // The close stands first in the test so that it runs after a short write too; a failed close
    // also fails the save.
    return ZeFileClose(file) && written == size ? 1 : 0;
}

int CardLoadSlot(int slot, void* buffer, int size) {
    char name[32];
    if (!SlotName(slot, name, sizeof name) || !buffer || size < 0 || !ZeFileExists(name)) return 0;
    const ZeFileHandle file = ZeFileOpenHost(name, ZE_FILE_READ);
    if (!file) return 0;
    // A file shorter than size gives −1, which equals no accepted size, so the load fails with the
    // buffer untouched.
    const int read = ZeFileSize(file) >= size ? ZeFileRead(file, buffer, size) : -1;
    ZeFileClose(file);
    return read == size ? 1 : 0;
}

int CardDeleteSlot(int slot) {
    char name[32];
    return SlotName(slot, name, sizeof name) && ZeFileDelete(name) ? 1 : 0;
}

int CardFormat() {
    for (int slot = 0; slot < CARD_SLOTS; ++slot)
        if (SlotUsed(slot)) CardDeleteSlot(slot);
    return CardSlotsUsed() == 0 ? 1 : 0;
}

int CardUnformat() { return 0; }
