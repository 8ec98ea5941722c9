// Builds tagged-block images (8-byte {tag, size} headers, nested) for the file-layer tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>

// The four characters of a tag as the int the file layer compares (bytes in file order).
int32_t BlockTag(const char* fourCharacters);
// A block: header + body. The size is the header plus the body unless sizeOverride is given.
std::string Block(const char* tag, const std::string& body, bool overrideSize = false, int32_t sizeOverride = 0);
