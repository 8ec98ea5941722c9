// The position-on-rail record: where a camera or a creature stands on the level's camera rails (socks).
// Filled by the rails' snap and kept by the game camera and by every game object (railPos).
#pragma once

#include <cstddef>
#include <cstdint>

struct SockPos {
    uint8_t byte0;
    int8_t sock;            // -1 on no sock
    int16_t segment;
    float fraction;         // 0 to 1
    float mid[3];
    float rail[3];
    uint16_t angles[4];     // the first, second and fourth turn the camera offsets
    int16_t nextSegment;
    uint8_t valid;
    uint8_t byte43;
    uint32_t words[2];
    uint32_t sockBit;       // 1 << sock
};
static_assert(sizeof(SockPos) == 56, "a rail position is 56 bytes");
static_assert(offsetof(SockPos, sock) == 1 && offsetof(SockPos, segment) == 2, "sock and segment lead");
static_assert(offsetof(SockPos, sockBit) == 52, "the sock bit closes the record");
