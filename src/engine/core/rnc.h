// RNC method 2 packed data (a published format). A packed image is an 18-byte big-endian header followed
// by the packed bytes:
//   0-3   "RNC" and the method byte 2
//   4-7   unpacked size            8-11  packed size (bytes after the header)
//   12-13 CRC-16 of the unpacked bytes   14-15 CRC-16 of the packed bytes
//   16    leeway (how far the output may run ahead when unpacking in place)
//   17    number of pack chunks
// The packed bytes are an LZ stream: a bit stream, read most significant bit first one byte at a time,
// interleaved with raw bytes (literals, offset low bytes, lengths) taken from the same input at the point
// the decoder needs them.
#pragma once

#include <cstdint>

enum {
    ZE_RNC_HEADER_SIZE = 18,
    ZE_RNC_METHOD = 2,
    ZE_RNC_MAX_OFFSET = 4096,  // how far back a match may reach
};

struct ZeRncHeader {
    uint32_t unpackedSize;
    uint32_t packedSize;
    uint16_t unpackedCrc;
    uint16_t packedCrc;
    uint8_t leeway;
    uint8_t chunks;
};

// 1 when the bytes start with "RNC" and the method byte 2.
int ZeRncIsPacked(const void* data, int size);
// Decodes the header of a method 2 image of at least 18 bytes. Returns 1, or 0 when it is not one.
int ZeRncReadHeader(const void* data, int size, ZeRncHeader* header);
// CRC-16 (polynomial 0xA001 reflected, start 0) as the header stores it.
uint16_t ZeRncCrc16(const void* data, int size);
uint16_t ZeRncCrc16Update(uint16_t crc, const void* data, int size);

// Unpacks the method 2 image of sourceSize bytes at source into destination (destinationSize bytes).
// Both checksums are checked, and nothing outside [source, source + sourceSize) is read nor outside
// [destination, destination + destinationSize) written, whatever the bytes say. The destination may
// overlap the source's tail when it starts at least as early as the source (an in-place unpack).
// Returns the unpacked size, or -1 after reporting why the image is refused.
int ZeRncUnpack(const void* source, int sourceSize, void* destination, int destinationSize);
