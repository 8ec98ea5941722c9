// A written AI level file parsed into a record and buffer of its own, for the tests that run script rows
// and the game's hooks against a small level.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aisys.h"
#include "support/field_file.h"

struct TestAILevel {
    ExactBlock file;  // the file's bytes in a block of exactly their length
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> memory;  // the level memory the game's chunk is carved from
    std::unique_ptr<AISysLevel> level;

    // Parses the bytes into a fresh record; the reader's result (1: loaded).
    int Load(std::string bytes, const char* name = "t.ai2") {
        file = ExactBytes(bytes);
        buffer.assign(AI_LEVEL_BUFFER_SIZE, 0);
        memory.assign(1024, 0);
        level = std::make_unique<AISysLevel>();
        memset(level.get(), 0, sizeof(AISysLevel));
        level->bufferStart = buffer.data();
        level->bufferEnd = buffer.data() + buffer.size();
        level->bufferSize = int(buffer.size());
        uint8_t* cursor = memory.data();
        uint8_t* end = memory.data() + memory.size();
        return AIFileParse(level.get(), file.data(), int(file.size()), name, &cursor, &end);
    }
};
