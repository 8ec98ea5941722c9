// The animated scenery's parameter file: "<level path>.anm", written to the user folder.
//
// Little-endian: "TQAN", version 1 (32 bits), a record count N (0 to 64), then N records of 648 bytes:
// the scene object's index, particle count, sound count, switch type, switch id, switch var, switch delay
// (32 bits each); the particle names (8 × 16 bytes), particles a second, only-on-moving flags, offsets
// (8 × 3 floats), first and second angles (8 × s16 each); the sound names (8 × 16), modes, values,
// offsets; player gravity, tension, damping. The file is exactly 12 + 648 N bytes. The scene the reader is
// given decides the records' scene slot; type ids, the previous time and the terrain platform are worked
// out again.
#pragma once

#include <cstdint>

struct ZeGScn;
struct EdUiWindow;
struct EdUiItem;

enum {
    ANIM_FILE_HEADER = 12,
    ANIM_FILE_RECORD = 648,
    ANIM_FILE_VERSION = 1,
    ANIM_FILE_MAX = ANIM_FILE_HEADER + 64 * ANIM_FILE_RECORD,
};

// The current scene's records in the file's form. -> bytes, or -1 when capacity is too small.
int AnimParamsEncode(uint8_t* out, int capacity);
// Reads a file's bytes for the scene (which must be in a scene slot). Every record is checked first: a
// truncated, oversized or inconsistent file is reported (file, record and field) and gives -1 with the
// table as it was. Otherwise the slot's records are replaced by the file's, their terrain platforms found
// and given the stored bounce. -> records read.
int AnimParamsDecode(const uint8_t* bytes, int size, const char* name, ZeGScn* scene);
// The replacing write of the current scene's records: -> 1, or 0 (reported; the old file is kept).
int AnimParamsWrite(const char* path);
// -> records read, or -1 when the file is missing or bad (the table is kept).
int AnimParamsRead(const char* path, ZeGScn* scene);
// "<folder>\<name>.<extension>" of the level's file location, each empty field taking ".", "anims",
// "anm". -> 1, or 0 when it does not fit.
int AnimParamsPath(char* out, int size);

// The Anim Editor's "Save Params" and "Load Params".
void AnimParamsSave(EdUiWindow* window, EdUiItem* item, int held);
void AnimParamsLoad(EdUiWindow* window, EdUiItem* item, int held);
