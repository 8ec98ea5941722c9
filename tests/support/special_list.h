// Fixture writer for the level's special-object list ("<level>_specials.bin"): a version, a record count
// and the records, each with the fields its version holds. Returns the bytes and the offset of every
// field it wrote, by name ("version", "count", "record[2].reach", ...), so a test can corrupt one field.
// Test code only: no test-framework calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SpecialListEntry {
    std::string name;  // written into 20 bytes: cut at 20, zero-padded below (no terminator needed)
    int32_t type = 0;
    int32_t value = 0;
    float pair[2] = {0.0f, 0.0f};          // version 2 and up
    uint8_t flagsA[4] = {0, 0, 0, 0};      // version 3 and up: a byte of 1 sets the bit
    uint8_t flagB1 = 0;                    // version 3 and up
    float times[3] = {0.0f, 0.4f, 0.0f};   // version 3 and up
    int32_t reward = 0;                    // version 3 and up
    uint8_t extra = 0;                     // version 3 and up
    float reach = 3.0f;                    // version 4 and up
    uint8_t flagsC[4] = {0, 0, 0, 0};      // version 5 and up: bits 0 to 3
    uint8_t flagC4 = 0;                    // version 6 and up
    uint8_t flagsC56[2] = {0, 0};          // version 7 and up
    uint8_t flagC7 = 0;                    // version 14 and up
    uint8_t flagsB45[2] = {0, 0};          // version 15 and up
    uint8_t flagsB67[2] = {0, 0};          // version 16 and up
    float vector[3] = {0.0f, 0.0f, 0.0f};  // version 10 and up
    float range = 100.0f;                  // version 11 and up
    uint8_t flagB3 = 0;                    // version 12 and up
    float scale = 1.0f;                    // version 13 and up
    float delay = 0.0f;                    // version 17 and up
    uint8_t nibble = 0;                    // version 18 and up
};

struct SpecialListFile {
    std::string bytes;
    std::map<std::string, size_t> fields;
    size_t recordSize = 0;
};

// The bytes of one record of the version.
size_t SpecialListRecordSize(int version);
// A list of the version with these records; declaredCount, when not -1, is written as the count instead.
SpecialListFile SpecialListWrite(int version, const std::vector<SpecialListEntry>& entries, int declaredCount = -1);
