// A parsed AI level with characters of its own for the steering, separation and traversal tests: each
// character a zeroed GameObject standing on the ground (foot point 1.0 below its centre), a creature in
// play with its AI record bound to it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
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
        memset(o, 0, sizeof(GameObject));
        o->index = uint8_t(objects_.size() - 1);
        o->radius = 0.3f;
        o->scale = 1.0f;
        o->bottomNow = -1.0f;
        o->topNow = 1.0f;
        o->platformId = -1;
        o->groundContact = 1;
        o->stateFlags = GOS_USED | GOS_ACTIVE;
        o->kindFlags = GOK_CREATURE;
        o->ai.gameObject = o;
        o->aiPtr = &o->ai;
        o->ai.levelCharacterIndex = 0xff;
        o->ai.currentNode = -1;
        o->ai.specialRoute = 255;
        o->ai.moveRadius = 0.5f;
        Place(o, x, y, z);
        return o;
    }
    static void Place(GameObject* o, float x, float y, float z) {
        o->pos = {x, y, z};
        o->lowPoint = y - 1.0f;
        o->ai.aiPos = {x, y - 1.0f, z};
    }
    void Update(GameObject* o, float dt = 1.0f / 30.0f, AISysUpdateHook hook = nullptr, int flat = 0) {
        AISysUpdateCharacter(level_, o, &o->ai, o->groundContact, dt, hook, flat);
    }

    TestAILevel ai_;
    AISysLevel* level_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> objects_;
};
