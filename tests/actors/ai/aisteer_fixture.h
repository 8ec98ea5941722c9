// A parsed AI level with characters of its own for the steering, separation and traversal tests, each a
// standing character (ai_standing_character.h).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/ai_standing_character.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "support/ai2_file.h"

class SteerFixture : public ::testing::Test {
protected:
    void TearDown() override {
        AISysGameHooksSet(nullptr);
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
    }

    void Load(const Ai2Description& d) {
        AISysGameHooksSet(nullptr);
        ASSERT_EQ(ai_.Load(Ai2Write(d).bytes, "steer.ai2"), 1);
        level_ = ai_.level.get();
    }

    // A character whose body centre is at pos.
    GameObject* Add(float x, float y, float z) {
        objects_.push_back(std::make_unique<GameObject>());
        GameObject* o = objects_.back().get();
        AIStandingCharacterInit(o, int(objects_.size() - 1), x, y, z);
        return o;
    }
    static void Place(GameObject* o, float x, float y, float z) { AIStandingCharacterPlace(o, x, y, z); }
    void Update(GameObject* o, float dt = 1.0f / 30.0f, AISysUpdateHook hook = nullptr, int flat = 0) {
        AISysUpdateCharacter(level_, o, &o->ai, o->groundContact, dt, hook, flat);
    }

    TestAILevel ai_;
    AISysLevel* level_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> objects_;
};
