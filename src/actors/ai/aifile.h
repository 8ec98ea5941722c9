// The ".ai2" reader: the level's AI data parsed field by field from a file image in memory into the
// level record and its AI buffer. Every read is checked against the image's end and every count, length
// and index against what it names; the first fault is reported with the file and the field, and the
// load fails as a whole (the record is left zeroed, nothing of the file kept). Nothing here keeps state
// between calls, so a load on the background worker shares nothing with the main thread.
#pragma once

#include <cstdint>

struct AISysLevel;
struct ZeGScn;

// A bounded reader over the image. A read past the end fails the reader (reported once) and yields
// zeros; the game's extra-data hook reads its optional chunk through it and tests AIFileRemaining first.
struct AIFileReader {
    const uint8_t* start;
    const uint8_t* at;
    const uint8_t* end;
    const char* name;     // the file, for reports
    const char* section;  // what is being read: "path", "node", "character" ...
    int path;             // the path being read, -1 none
    int item;             // the item of the section being read, -1 none
    int failed;
};

int AIFileRemaining(const AIFileReader* reader);
// Reports "<file>: <field>: <what>" with the place being read and fails the reader; returns 0.
int AIFileFail(AIFileReader* reader, const char* field, const char* what);
// Copies count bytes (0 with the reader failed and the bytes zeroed when they are not all there).
int AIFileRead(AIFileReader* reader, void* out, int count, const char* field);
int AIFileSkip(AIFileReader* reader, int count, const char* field);
uint8_t AIFileReadByte(AIFileReader* reader, const char* field);
int8_t AIFileReadInt8(AIFileReader* reader, const char* field);
uint16_t AIFileReadShort(AIFileReader* reader, const char* field);
int32_t AIFileReadInt(AIFileReader* reader, const char* field);
float AIFileReadFloat(AIFileReader* reader, const char* field);

// Parses an image of size bytes into level, whose buffer fields (start, end, size) and scene are set and
// whose other fields are zero; arrays are carved from the AI buffer. -> 1 when the file was read whole, 0
// when it was refused (reported; the record and the buffer are zeroed again).
int AIFileParse(AISysLevel* level, const uint8_t* bytes, int size, const char* name, uint8_t** cursor, uint8_t** end);

// Old connection flags (files of version 11 or older) in the current layout: 0x1 and 0x2 stay, 0x8 no
// special handling, 0x10 never used, 0x20 long jump, 0x40 zip-up, 0x80 glide, 0x100 the third jump; every
// other old bit is dropped. width: the bytes the file stored (1 or 2), so sign extension adds no bits.
uint32_t AIFileOldCnxFlags(int32_t stored, int width);
