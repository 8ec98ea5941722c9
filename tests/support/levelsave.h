// Builds the bytes of a level progress record (448 bytes, little-endian) from a description, with the
// offset of each field by name, for the level-object, pickup and force-object tests and the fuzz seeds.
// Masks are given as the indices of their set bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace LevelSaveOffsets {
constexpr int PROGRESS = 0;
constexpr int LEVEL_FLAGS = 4;
constexpr int CHARACTER_FLAGS = 8;
constexpr int PICKUP_COLLECTED = 72;
constexpr int PICKUP_KIND5 = 104;
constexpr int LEVEL_OBJECTS = 108;
constexpr int CHAIN_PHASES = 140;
constexpr int FORCE_USED = 204;
constexpr int FORCE_SECOND = 252;
constexpr int FORCE_GROUPS = 300;
constexpr int FORCE_GROUP_SIZE = 18;  // 8 16-bit ids, a count byte, a spare byte
constexpr int FLAGS = 444;
constexpr int SIZE = 448;
}  // namespace LevelSaveOffsets

struct LevelSaveGroupDesc {
    std::vector<uint16_t> ids;  // at most 8, bottom of the stack first
    int count = -1;             // -1: the number of ids
};

struct LevelSaveDesc {
    uint16_t progress = 0;
    uint32_t levelFlags = 0;
    std::array<uint8_t, 64> characterFlags{};
    std::vector<int> pickupCollected;  // bits 0 .. 255
    std::vector<int> pickupKind5;      // bits 0 .. 15
    std::vector<int> levelObjects;     // bits 0 .. 255
    std::array<uint8_t, 64> chainPhases{};
    std::vector<int> forceUsed;    // bits 0 .. 383
    std::vector<int> forceSecond;  // bits 0 .. 383
    std::array<LevelSaveGroupDesc, 8> forceGroups;
    uint32_t flags = 0;
};

// The record's bytes; bit indices outside a mask are left out.
std::string LevelSaveBytes(const LevelSaveDesc& desc);
