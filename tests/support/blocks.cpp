/*
 * Puts an 8-byte header of tag and size before a body; a 3-byte body gives size 11, with no
 * padding added.
 */
#include "support/blocks.h"

#include <cstring>

int32_t BlockTag(const char* fourCharacters) {
    int32_t tag = 0;
    memcpy(&tag, fourCharacters, 4);
    return tag;
}

std::string Block(const char* tag, const std::string& body, bool overrideSize, int32_t sizeOverride) {
    int32_t header[2] = {BlockTag(tag), overrideSize ? sizeOverride : (int32_t)(8 + body.size())};
    return std::string(reinterpret_cast<const char*>(header), 8) + body;
}
