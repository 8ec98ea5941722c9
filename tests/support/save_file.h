// Writes save slot files ("tqv_N") for the save layer's tests, benchmarks and fuzz seeds: a 16-byte
// header (summary word, "TQVS", version 1, the block's length), the block, and its CRC-32. Every field's
// offset is given by name, so a test can damage exactly one. Test code only: no test-framework calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct SaveFileImage {
    std::string bytes;
    std::map<std::string, size_t> fields;  // "summary", "magic", "version", "length", "block", "checksum"
};

// A slot file holding block with the summary word.
SaveFileImage SaveFileWrite(const std::string& block, int32_t summary = -1);
// CRC-32 (reflected 0xEDB88320, start and final xor 0xFFFFFFFF), computed bit by bit.
uint32_t SaveFileCrc(const std::string& bytes);
