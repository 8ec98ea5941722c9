/*
 * Writes the member count and a table of 64-byte entries, then the texts end to end. Text offsets
 * count from the payload's start, so with two members the first text is at 4 + 128 = 132.
 */
#include "support/charpack_builder.h"

#include <cstdint>
#include <cstring>

std::string BuildCharacterPackPayload(const CharacterPackMembers& members) {
    const uint32_t count = static_cast<uint32_t>(members.size());
    std::string directory(4 + 64 * members.size(), '\0');
    memcpy(&directory[0], &count, 4);
    std::string texts;
    uint32_t offset = static_cast<uint32_t>(directory.size());
    for (size_t i = 0; i < members.size(); ++i) {
        char* entry = &directory[4 + 64 * i];
        // A name of 56 bytes or more fills the field without a terminator.
        memcpy(entry, members[i].first.data(), members[i].first.size() < 56 ? members[i].first.size() : 56);
        const uint32_t length = static_cast<uint32_t>(members[i].second.size());
        memcpy(entry + 56, &offset, 4);
        memcpy(entry + 60, &length, 4);
        texts += members[i].second;
        offset += length;
    }
    return directory + texts;
}
