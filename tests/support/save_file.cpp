/*
 * Builds a save slot image in memory as little-endian words around the caller's block, with a
 * bitwise CRC-32 over the block alone.
 */
#include "support/save_file.h"

#include <cstring>

namespace {

void Put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

uint32_t SaveFileCrc(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

SaveFileImage SaveFileWrite(const std::string& block, int32_t summary) {
    SaveFileImage image;
    // The checksum follows the block without padding, so a 5-byte block puts it at 21.
    image.fields = {{"summary", 0}, {"magic", 4}, {"version", 8}, {"length", 12}, {"block", 16},
                    {"checksum", 16 + block.size()}};
    Put32(image.bytes, static_cast<uint32_t>(summary));
    image.bytes += "TQVS";
    Put32(image.bytes, 1);
    Put32(image.bytes, static_cast<uint32_t>(block.size()));
    image.bytes += block;
    Put32(image.bytes, SaveFileCrc(block));
    return image;
}
