// The PART file reader (".par"): a version word (1 to 10), the type records and the emitter records
// that place them. Type record (170 bytes, little-endian, unaligned): name 16 bytes; instances 8 x int16;
// instance scenes 8 x u8; instance count, distribution u8; life, emitter velocity, gravity, emits per
// second, bounce f32; random start 3 x f32; random emit 3 x f32; on, random on, off, random off f32;
// base rotation 3 x int16; rotation variation 3 x int16; flags u32; trail 1, 2 debris int32; trail 1, 2
// rates f32; emitter, impact, die debris int32; sounds 4 x int32; sound controls 4 x u8; cut-off radius
// f32. Emitter record (34 bytes): position 3 x f32, type name 16 bytes, rotation X, Y, Z int16.
//
// The whole file is read and checked before anything is taken into the tables; a bad file is reported
// (file, record, field) and loads nothing. Types and emitters beyond the tables' room are dropped and
// reported.
#pragma once

#include <cstdint>

struct ZeGScn;

enum {
    PART_FILE_VERSION_MIN = 1,
    PART_FILE_VERSION_MAX = 10,
    PART_FILE_TYPE_BYTES = 170,
    PART_FILE_EMITTER_BYTES = 34,
    PART_FILE_MAX_BYTES = 1 << 20,
};

// Reads one file into a file slot: slot 0 for the General list (levelList 0), otherwise the first free
// slot of 1 to 7 with levelList 1; scene is the world scene the slot's types name. -> the slot used, or
// -1 (no free slot, a missing or bad file).
int PartFileRead(const char* path, int levelList, ZeGScn* scene);
// The same on bytes in memory; name names them in reports.
int PartFileReadImage(const uint8_t* bytes, int size, const char* name, int levelList, ZeGScn* scene);
// Reads the file whole and checks it; only then, under the tables' lock, releases the slot's records and
// takes the file into it (a slot that was in use keeps its enabled flag). Slot -1 (or outside 0 to 7):
// the slot PartFileRead picks. A missing or bad file changes nothing. -> the slot, or -1.
int PartFileReload(const char* path, int levelList, ZeGScn* scene, int slot);
int PartFileReloadImage(const uint8_t* bytes, int size, const char* name, int levelList, ZeGScn* scene, int slot);
