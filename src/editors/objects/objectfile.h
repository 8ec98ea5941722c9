// The editable objects' file: "<level path>.obj" (or "<base>\Objects.dat"), written to the user folder.
//
// Little-endian: "TQOB", version 1 (32 bits), a 64-bit in-use mask (bit k: slot k), then for each slot
// in use, in slot order, 928 bytes: type, anim speed, oscillate, continuous at start, anim pause,
// waypoint count, particle count, sound count, start offset (32 bits each; ints s32, floats f32); the
// waypoints' positions (8 × 3 floats), speeds (8), rotations (8 × 3) and times (8 ints); switch type, id,
// var, delay; the particle names (8 × 16 bytes), rates, only-on-moving flags, offsets (8 × 3 floats),
// first and second angles (8 × s16 each); the sound names (8 × 16), modes, values, offsets; player
// gravity, tension, damping. The file is exactly 16 + 928 × (slots in use) bytes. What the game works out
// (total time, terrain instance, type ids, previous sample time) is not stored.
#pragma once

#include <cstdint>

struct EdUiWindow;
struct EdUiItem;

enum {
    OBJECT_FILE_HEADER = 16,
    OBJECT_FILE_SLOT = 928,
    OBJECT_FILE_VERSION = 1,
    OBJECT_FILE_MAX = OBJECT_FILE_HEADER + 64 * OBJECT_FILE_SLOT,
};

// The objects in use, in the file's form, into out. -> bytes written, or -1 when capacity is too small.
int ObjectEditEncode(uint8_t* out, int capacity);
// Reads a file's bytes (name for reports). Every slot is checked before anything changes: a truncated,
// oversized or inconsistent file is reported (file, slot and field) and gives -1 with the objects as they
// were. Otherwise the objects are replaced by the file's (cleared first), not yet set up. -> slots read.
int ObjectEditDecode(const uint8_t* bytes, int size, const char* name);
// Writes the objects to path by a replacing write (temporary, flush, rename): -> 1, or 0 when a write or
// the close failed (reported; the old file is kept).
int ObjectEditWrite(const char* path);
// Reads path with ObjectEditDecode. -> slots read, or -1 when the file is missing or bad (the objects are
// kept).
int ObjectEditRead(const char* path);
// Sets up every object in use and puts them back to their start offsets (after a read).
void ObjectEditSetupAll();
// The file of the editor data location: mode 1 "<base>\Objects.dat", modes 2 and 3 "<base>.obj". -> 1,
// or 0 for any other mode or a path that does not fit (nothing may be touched).
int ObjectEditPath(char* out, int size);

// The options window's "Save Objects" and "Load Objects": the result in a message under the window.
void ObjectEditSave(EdUiWindow* window, EdUiItem* item, int held);
void ObjectEditLoad(EdUiWindow* window, EdUiItem* item, int held);
