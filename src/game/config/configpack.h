// The character texts' pack "chars\charstxt.fpk": an ".fpk" pack (engine/core/zefilepak.h) whose payload
// is a directory of named texts. Payload layout (little-endian):
//   0   uint32 member count
//   4   one 64-byte CharacterPackEntry per member
//   ... the texts, each at its entry's offset from the payload's start
// Every entry must lie inside the payload; a pack that breaks that is refused whole.
#pragma once

#include <cstdint>

#define CHARACTER_PACK_NAME "chars\\charstxt.fpk"

enum { CHARACTER_PACK_NAME_SIZE = 56 };

struct CharacterPackEntry {
    char name[CHARACTER_PACK_NAME_SIZE];  // "<directory>\<name>.txt", zero-padded (no terminator when full)
    uint32_t offset;                      // from the payload's start
    uint32_t length;
};
static_assert(sizeof(CharacterPackEntry) == 64, "a pack entry is 64 bytes");

// 1 when the directory and every member lie inside the payload's size bytes; else 0 after a report that
// names the pack.
int CharacterPackCheck(const uint8_t* payload, uint32_t size, const char* packName);
// The member of a checked payload whose name equals name (case-insensitively), with its length; null
// when there is none.
const char* CharacterPackFind(const uint8_t* payload, const char* name, int* length);

// The member of the game's pack, which is loaded and checked (with FpkCharacterKey) at the first call
// on any thread; a missing or bad pack is reported once and gives no members.
const char* CharacterPackMember(const char* name, int* length);
// Forgets the loaded pack, so that the next call loads it again (tests).
void CharacterPackReset();
