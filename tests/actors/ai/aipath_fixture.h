// A ring of six nodes (radius 4, chords of 4) with a spur from node 0 to node 6 and special route 0 over
// nodes 1, 2, 3 with exits at 1 and 3, loaded by the real reader; and a character record on it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/ai/ai_parsed_level.h"
#include "actors/gameobject_record.h"
#include "support/ai2_file.h"

// The ring with its spur and route, its chords' travel exactly 4.0: ties stay ties.
inline Ai2Path RingWithSpur() { return Ai2RingWithSpurPath(4.0f); }

// The ring with its spur whose route 0 also names node 4 in its mask and its exits while the route's node
// list lacks it: the bytes of a ".ai2" file whose masks and lists disagree (the ".ai2" fuzz target is
// seeded with it too).
inline std::string RouteExitOffItsListFile() {
    Ai2Path ring = RingWithSpur();
    ring.nodes[4].routeMask |= 1;
    ring.nodes[4].routeExitMask |= 1;
    ring.routes[0].exitNodes.push_back(4);
    Ai2Description d;
    d.paths = {ring};
    return Ai2Write(d).bytes;
}

class AIPathTest : public ::testing::Test {
protected:
    void SetUp() override { AISysGameHooksSet(nullptr); }
    void TearDown() override { AISysGameHooksSet(nullptr); }

    // Loads one path (version 14); fails the test when the reader refuses it.
    AIPath* Load(const Ai2Path& path) {
        Ai2Description d;
        d.paths = {path};
        return LoadFile(Ai2Write(d).bytes);
    }
    AIPath* LoadFile(const std::string& bytes) {
        EXPECT_EQ(ai_.Load(bytes), 1);
        return ai_.level->pathSet ? ai_.level->pathSet->paths[0] : nullptr;
    }
    AISysLevel* Level() { return ai_.level.get(); }

    // An object in table slot 5 at a foot point, radius 0, whose AI record is on the path.
    GameObject* Character(AIPath* path, float x, float y, float z) {
        object_ = std::make_unique<GameObject>();
        memset(static_cast<void*>(object_.get()), 0, sizeof(GameObject));
        object_->aiPtr = &object_->ai;
        object_->ai.gameObject = object_.get();
        object_->index = 5;
        object_->platformId = -1;
        object_->pos = ZeVec3{x, y + 0.5f, z};
        object_->lowPoint = y;
        object_->ai.specialRoute = AI_ROUTE_NONE;
        object_->ai.currentNode = -1;
        AICharacterSetPath(&object_->ai, path);
        return object_.get();
    }
    // Puts the character on connection c heading for its node b (direction 0) or a (1).
    void OnCnx(AIPath* path, int c, int direction, float fraction = 0.5f) {
        AIPathPos& record = object_->ai.pathRecord;
        AIOccupancyMove(&object_->ai, record.cnx, &path->cnxs[c]);
        record.cnx = &path->cnxs[c];
        record.direction = uint8_t(direction);
        record.fraction = fraction;
        record.flags |= AIPOS_VALID;
    }

    TestAILevel ai_;
    std::unique_ptr<GameObject> object_;
};
