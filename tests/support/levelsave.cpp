/*
 * Fills a zeroed record of fixed size field by field at the offsets of LevelSaveOffsets, low byte
 * first, so whatever the description leaves out stays zero.
 */
#include "support/levelsave.h"

namespace {

void Put16(std::string& bytes, int offset, uint32_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& bytes, int offset, uint32_t value) {
    Put16(bytes, offset, value & 0xFFFF);
    Put16(bytes, offset + 2, value >> 16);
}

void PutMask(std::string& bytes, int offset, int bitCount, const std::vector<int>& bits) {
    for (int bit : bits) {
        if (bit < 0 || bit >= bitCount) continue;
        // Bits count from the lowest of each byte: index 10 sets bit 2 of the second byte (value
        // 4). The bit is ORed in, so earlier bits stay and a repeated index changes nothing.
        bytes[offset + bit / 8] = static_cast<char>(static_cast<uint8_t>(bytes[offset + bit / 8]) | (1u << (bit % 8)));
    }
}

}  // namespace

std::string LevelSaveBytes(const LevelSaveDesc& desc) {
    using namespace LevelSaveOffsets;
    std::string bytes(SIZE, '\0');
    Put16(bytes, PROGRESS, desc.progress);
    Put32(bytes, LEVEL_FLAGS, desc.levelFlags);
    for (int i = 0; i < 64; ++i) bytes[CHARACTER_FLAGS + i] = static_cast<char>(desc.characterFlags[i]);
    PutMask(bytes, PICKUP_COLLECTED, 256, desc.pickupCollected);
    PutMask(bytes, PICKUP_KIND5, 16, desc.pickupKind5);
    PutMask(bytes, LEVEL_OBJECTS, 256, desc.levelObjects);
    for (int i = 0; i < 64; ++i) bytes[CHAIN_PHASES + i] = static_cast<char>(desc.chainPhases[i]);
    PutMask(bytes, FORCE_USED, 384, desc.forceUsed);
    PutMask(bytes, FORCE_SECOND, 384, desc.forceSecond);
    for (int g = 0; g < 8; ++g) {
        const LevelSaveGroupDesc& group = desc.forceGroups[g];
        const int base = FORCE_GROUPS + g * FORCE_GROUP_SIZE;
        for (size_t i = 0; i < group.ids.size() && i < 8; ++i)
            Put16(bytes, base + 2 * static_cast<int>(i), group.ids[i]);
        // Only a negative count falls back to the number of ids; a given one is written as it
        // stands, so the count byte can differ from the ids stored.
        const int count = group.count >= 0 ? group.count : static_cast<int>(group.ids.size());
        bytes[base + 16] = static_cast<char>(count & 0xFF);
    }
    Put32(bytes, FLAGS, desc.flags);
    return bytes;
}
