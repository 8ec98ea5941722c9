// Full-screen movies by number (with the skip test the video player calls every frame), and the level's
// special-object list: the versioned list of the level's marked scene objects that the force system
// moves, read into the world.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"

struct WorldInfo;

// --- Movies ---

// The movie table: one base name per movie number (null: no movie). Content: placeholder names.
enum { MOVIE_COUNT = 16, MOVIE_TITLE_INTRO = 1, MOVIE_STARTUP = 2 };
extern const char* MovieTable[MOVIE_COUNT];
// 1 for PAL (the "pal\" movie folder), 0 for NTSC; this game runs NTSC.
extern int32_t MovieStandardPal;
// Set when the current movie was skipped; the two bytes say which player skipped the titles movie.
extern int32_t MovieSkipped;
extern uint8_t TitleInputBytes[2];
// Plays movie `movie` full screen into the buffer [*cursor, *end); a number outside the table or an
// empty row plays nothing (the sound still stops and the main-module step runs).
void MoviePlay(int movie, uint8_t** cursor, uint8_t** end);
// 1 when the movie's file is there to play; a missing one is reported once a run (as the caller's).
int MovieAvailable(int movie, const char* caller);
// The video player's per-frame callback: 1 to skip. No skip within the movie's first 0.2 s.
int MovieSkipCheck();

// --- The special-object list ---

enum {
    SPECIAL_LIST_RECORDS = 384,
    SPECIAL_LIST_NAME_SIZE = 20,
    SPECIAL_LIST_VERSION_MAX = 18,
};

// One record of the level's list (in the world's memory).
struct SpecialObjectRecord {
    int32_t specialIndex;  // the level scene's special of the record's name; -1 none, and -1 marks a free record
    int32_t type;          // type 6 is counted in the world
    int32_t value;         // type 3: a multiple of 10
    float pair[2];         // version 2 and up (0 before)
    uint8_t flagsA;        // bits 0 to 3
    uint8_t flagsB;        // bits 1, 3, 4, 5, 6, 7
    uint8_t unused[2];
    float times[3];  // the second (the hold time) at least 0.4; the third the return time
    int32_t reward;  // a multiple of 10 in 0..100,000
    uint8_t extra;
    uint8_t flagsC;  // bits 0 to 7
    uint8_t nibble;  // a 4-bit value (version 18)
    uint8_t unused2;
    float reach;    // clamped to 0.25..100.0; 3.0 before version 4
    float range;    // 100.0 before version 11
    ZeVec3 vector;  // version 10 and up
    float scale;    // 1.0 before version 13
    float delay;    // 0.0 before version 17
};

// Reads a list image of size bytes into the world's records (carved, all free, at the world's first
// read). The count read is cut to the free records. -> the records read (0 with the world unchanged for
// a version outside 1-18 or an image shorter than its records, reported naming `name`).
int SpecialObjectsReadImage(struct WorldInfo* world, const uint8_t* image, int size, const char* name);
// Reads the list file whole through the file layer. -> 1 read, 0 not opened or refused.
int SpecialObjectsRead(const char* name, struct WorldInfo* world);
// The level's list, "<level path>_specials.bin" (a missing one is traced once per run).
int SpecialObjectsReadLevel(struct WorldInfo* world);
