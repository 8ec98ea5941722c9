// A character type set up for the character text tests: its names, animation list and own parameter
// block in the engine arena (the records' reference slots can name nothing else), level memory from
// world A's share, and a sound lookup the tests control.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "game/config/chartype.h"
#include "game/config/config.h"
#include "game/config/configchar.h"
#include "game/world/worldinfo.h"
#include "support/settings_text.h"

class CharacterConfigTest : public ::testing::Test {
protected:
    static constexpr int OWN = 5;     // a type with its own parameter block
    static constexpr int SHARED = 6;  // a type sharing the default block

    static int FindSound(const char* name) {
        if (strcmp(name, "Boom") == 0) return 5;
        if (strcmp(name, "Bell two") == 0) return 9;
        return -1;
    }

    void SetUp() override {
        ASSERT_EQ(CharacterTypeTableInit(), 1);
        WorldsReset();
        savedSounds_ = ConfigSounds;
        ConfigSounds.find = FindSound;
        params_ = static_cast<CharacterParams*>(Keep(ZE_ALLOC(sizeof(CharacterParams))));
        *params_ = CHARACTER_PARAMS_DEFAULT;
        animations_ = static_cast<CharacterAnimEntry*>(Keep(ZE_ALLOC(4 * sizeof(CharacterAnimEntry))));
        const char* names[3] = {"walk", "run", "attack"};
        for (int i = 0; i < 4; ++i) {
            CharacterAnimEntry& row = animations_[i];
            row = CharacterAnimEntry{};
            row.name = i < 3 ? Text(names[i]) : nullptr;
            row.slot = static_cast<uint16_t>(10 + i);
            row.flags = ANIMF_STATIC_DEFAULT;
            row.blendIn = row.blendOut = 0.2f;
            row.framesPerSecond = 30.0f;
        }
        for (int type : {OWN, SHARED}) {
            CharacterTypeTable[type].number = type;
            CharacterTypeTable[type].animations = animations_;
        }
        CharacterTypeTable[OWN].params = params_;
    }
    void TearDown() override {
        ConfigSounds = savedSounds_;
        CharacterTypeTableInit();
        for (void* block : blocks_) ZE_FREE(block);
    }

    void* Keep(void* block) {
        blocks_.push_back(block);
        return block;
    }
    // A text in the arena, for the records' name slots.
    const char* Text(const char* text) {
        char* copy = static_cast<char*>(Keep(ZE_ALLOC(static_cast<int>(strlen(text)) + 1)));
        strcpy(copy, text);
        return copy;
    }

    // Configures a type from the text, collecting effects into world A's share; the text must read as
    // before afterwards.
    void Configure(int type, const std::string& text, uint8_t** cursor = &WorldA.memCursor,
                   uint8_t* end = WorldA.memEnd) {
        TextAtEnd fixture(text);
        ConfigureCharacter(type, nullptr, cursor, end, animations_, 1, fixture.Data(), fixture.Length());
        EXPECT_TRUE(fixture.Unchanged());
    }

    CharacterType& Type(int type) { return CharacterTypeTable[type]; }
    CharacterAnimEntry& Anim(int row) { return animations_[row]; }

    CharacterParams* params_ = nullptr;
    CharacterAnimEntry* animations_ = nullptr;
    std::vector<void*> blocks_;
    ConfigSoundServices savedSounds_{};
};
