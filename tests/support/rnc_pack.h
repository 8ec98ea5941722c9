// A small RNC method 2 packer for tests: it makes the packed images the unpacker and the archive loaders
// are tested on. Greedy LZ matching over a 4,096-byte window; literal stretches of 12 bytes or more go
// out as raw runs; the stream is cut into chunks of chunkSize input bytes.
#pragma once

#include <string>

std::string RncPack(const std::string& data, int chunkSize = 0x3000);

// Header fields of a packed image, for tests that forge lying headers.
enum RncHeaderOffset {
    RNC_AT_UNPACKED_SIZE = 4,
    RNC_AT_PACKED_SIZE = 8,
    RNC_AT_UNPACKED_CRC = 12,
    RNC_AT_PACKED_CRC = 14,
};
void RncPutBigEndian32(std::string& image, int at, unsigned value);
void RncPutBigEndian16(std::string& image, int at, unsigned value);
// Recomputes the packed-data CRC after a test has edited the packed bytes.
void RncFixPackedCrc(std::string& image);
