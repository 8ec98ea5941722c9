// ".fpk" packs: one file loaded whole into the caller's buffer and checked in place. The character
// settings texts come in "chars\charstxt.fpk".
//
// Layout (little-endian 32-bit words):
//   0   version: FPK_VERSION_PLAIN, FPK_VERSION_CHECKSUM or FPK_VERSION_SCRAMBLED
//   4   not read here
//   8   total size of the pack in bytes
//   12  checksum of the whole pack, computed with this field set to 0
//   16  flags; FPK_FLAG_SCRAMBLED: the bytes from offset 24 on are scrambled
//   20  checksum of the whole pack after unscrambling, computed with this field and the scrambled flag 0
//   24  the payload
// Scrambling adds to each payload byte the next byte of a repeating key; the check subtracts it again.
#pragma once

#include <cstdint>

enum {
    FPK_VERSION_PLAIN = 0x12345678,
    FPK_VERSION_CHECKSUM = 0x12345679,
    FPK_VERSION_SCRAMBLED = 0x1234567A,
    FPK_FLAG_SCRAMBLED = 1,
    FPK_HEADER_SIZE = 24,
    FILEPAK_MAX_ALIGN = 2048,
};

// The error code FpkCheck leaves for its caller.
enum FpkError {
    FPK_ERROR_NONE = 0,
    FPK_ERROR_READ = 1,       // the pack could not be read
    FPK_ERROR_CHECKSUM = 3,
    FPK_ERROR_VERSION = 4,    // unsupported version
    FPK_ERROR_SIZE = 5,       // size mismatch, pack shorter than its header, or alignment too large
    FPK_ERROR_KEY = 6,        // key missing or wrong
};

struct FpkHeader {
    uint32_t version;
    uint32_t unused;
    uint32_t size;
    uint32_t checksum;
    uint32_t flags;
    uint32_t plainChecksum;
};
static_assert(sizeof(FpkHeader) == FPK_HEADER_SIZE, "pack header is 24 bytes");

struct FpkRequest {
    const char* name;      // the pack's file name
    uint8_t** cursor;      // the caller's buffer cursor, advanced to the aligned start of the pack
    int space;             // bytes left in the buffer from the cursor (before alignment)
    int alignment;         // bytes; 4 or less counts as 4
    const uint8_t* key;    // null when the caller has none
    int keyLength;
};

// Loads and checks the pack. Returns the pack inside the caller's buffer (unscrambled, its scrambled
// flag cleared), or null with the reason in FpkLastError().
FpkHeader* FpkCheck(FpkRequest* request);
// Checks a pack already in memory (bytes read from its file). Same results as FpkCheck.
FpkHeader* FpkCheckLoaded(uint8_t* pack, int bytesRead, const uint8_t* key, int keyLength);
int FpkLastError();

// The pack checksum over size bytes (Adler-32).
uint32_t FpkChecksum(const void* pack, int size);
// Loads the named file whole at cursor (space bytes at most) through the file layer; bytes read or 0.
int FpkRead(const char* name, uint8_t* cursor, int space);

// The key of the character settings pack. A setting: the default is the key the pack tool scrambles
// with, FPK_CHARACTER_KEY_DEFAULT; a build shipping packs scrambled with another key sets that one at
// start-up. The bytes are copied (up to 64); null or an empty key restores the default.
#define FPK_CHARACTER_KEY_DEFAULT "TamoQuorvex/chars"
enum { FPK_MAX_KEY_LENGTH = 64 };
void FpkCharacterKeySet(const uint8_t* key, int length);
const uint8_t* FpkCharacterKey(int* length);
