// The sound-effect bank as the sound device reads it: the directory of an archive in the data
// archive's format, and the bank file read at a member's offset.
#pragma once

#include <cstdint>

struct ZeSoundBankMember {
    int32_t offset;      // of the member's bytes in the bank file
    int32_t storedSize;  // bytes stored
};

// Opens the bank named relative to the data folder, once, and loads its directory through that handle.
// 1 on success; 0 when the bank is missing or cannot be loaded (reported).
int ZeSoundBankOpen(const char* name);
void ZeSoundBankClose();
// The member index of a name (any case, either separator), -1 when absent or no bank is open.
int ZeSoundBankFind(const char* name);
// 1 and the member's record for an index inside the directory, else 0.
int ZeSoundBankMemberGet(int member, ZeSoundBankMember* out);
// Reads count bytes at offset of the bank file; returns the bytes read, -1 on failure.
int ZeSoundBankRead(int32_t offset, void* buffer, int32_t count);
