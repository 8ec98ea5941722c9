// The PART file writer: a file slot's types and emitters as a ".par" file of version 10, in the layout
// the reader takes (actors/parts/partfile.h), so that a file read and written again is the same bytes.
#pragma once

#include <cstdint>

enum {
    PART_FILE_WRITE_VERSION = 10,
    // Version, type count, 16 types, emitter count, 32 emitters.
    PART_FILE_ENCODE_MAX = 4 + 4 + 16 * 170 + 4 + 32 * 34,
};

// The slot's records as a file, under the tables' lock: the version, the slot's types in table order,
// then its emitters, each with its type's current name. A null buffer (or one too small, reported)
// writes nothing. -> the bytes the file takes, -1 for a slot outside 0 to 7.
int PartFileEncode(int slot, uint8_t* buffer, int capacity);
// Why the slot would not read back as it is, or null when it would: its load dropped records, or a
// type has no instance, an empty name, or a name another of its types has (case ignored). Tables locked.
const char* PartFileSlotRefusal(int slot);
// Writes a list to the file: list 0 slot 0, list 1 the played world's slot (none: an empty list). A slot
// that would not read back as it is is refused (logged with the slot and the reason). The file is
// replaced only when every byte and the close succeeded. -> 1 written, 0 not.
int PartFileWrite(const char* path, int list);
// The played world's PART file slot, -1 none.
int PartPlayedSlot();
