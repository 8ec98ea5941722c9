// Level objects over a scene from the scene writer, on the null back ends: world A set to a level, its
// scene loaded into its own memory, a level text from the level-text writer configured into it, a small
// table of characters, and the sounds the objects play written down by name.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/scene/zegscn.h"
#include "game/camera/gamecamera.h"
#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/objects/levelextras.h"
#include "game/objects/levelsave.h"
#include "game/objects/objectsounds.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "support/level_text.h"
#include "support/render_fixture.h"
#include "support/scene_files.h"

// A thing of the test scene (FixtureThingScene).
struct SceneThing {
    std::string name;
    ZeVec3 position;
    bool animated = false;
};

class ObjectsTest : public RenderTest {
protected:
    static constexpr int LEVEL = 2;  // "c01_a", a story level
    static constexpr int CHARACTERS = 8;
    static constexpr float DT = 1.0f / 60.0f;

    void SetUp() override {
        RenderTest::SetUp();
        GameFlowReset();
        WorldsReset();
        ASSERT_EQ(LevelTableAreasFill(), 1);
        LevelSaveTableReset();
        LevelStateClear();
        ObstacleModuleReset();
        ZeGScnModuleReset(0);
        savedSounds_ = ObjectSounds;
        ObjectSounds = {PlayAt, PlayByName, PlayNamedVolume, PlayLoop};
        savedConfig_ = ConfigSounds;
        ConfigSounds.find = FindSound;
        ConfigSounds.levelAdd = AddSound;
        Played().clear();
        Announced().clear();
        WorldSetLevel(&WorldA, LEVEL);
        WorldInfo = &WorldA;
        FrameTime = DT;
        // The game camera stands far away, so only the characters a test places are near its doors.
        if (GameCamera) {
            savedCamera_ = GameCamera->position;
            GameCamera->position = {1000.0f, 1000.0f, 1000.0f};
        }
        characters_.assign(CHARACTERS, GameObject{});
        GameObjectTable = characters_.data();
        GameObjectsUsed = 0;
    }
    void TearDown() override {
        if (GameCamera) GameCamera->position = savedCamera_;
        ZeGScnFreeAll();
        ObjectSounds = savedSounds_;
        ConfigSounds = savedConfig_;
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        LeadCharacter = LeadCharacter2 = nullptr;
        ObstacleModuleReset();
        RenderTest::TearDown();
    }

    // The sound ids the tests' names stand for.
    static int FindSound(const char* name) {
        static const char* const names[] = {"Creak", "Clunk", "Slam", "Buzz", "Whirr", "Rewind", "Bang"};
        for (int i = 0; i < 7; ++i)
            if (strcmp(name, names[i]) == 0) return 10 + i;
        return -1;
    }
    static void AddSound(struct WorldInfo*, const float*, int, int sample) { Announced().push_back(sample); }
    static void PlayAt(int sample, const float*) { Played().push_back(std::string("#").append(std::to_string(sample))); }
    static void PlayByName(const char* name, const float*) { Played().push_back(name); }
    static void PlayNamedVolume(const char* name, const float*, float) { Played().push_back(name); }
    static void PlayLoop(const char* name, const float*, float) { Played().push_back(std::string("loop:") + name); }
    static std::vector<std::string>& Played() {
        static std::vector<std::string> played;
        return played;
    }
    static std::vector<int>& Announced() {
        static std::vector<int> announced;
        return announced;
    }

    static FixtureScene SceneOf(const std::vector<SceneThing>& things, const std::vector<FixtureSpline>& splines = {}) {
        std::vector<FixtureThing> fixtures;
        for (const SceneThing& thing : things)
            fixtures.push_back({thing.name, {thing.position.x, thing.position.y, thing.position.z}, thing.animated});
        return FixtureThingScene(fixtures, splines);
    }

    ZeGScn* LoadScene(const FixtureScene& scene) {
        dir.Write("level.gsc", WriteGsc(scene).bytes);
        WorldA.scene = ZeGScnLoad(&WorldA.memCursor, WorldA.memEnd, "level.gsc");
        EXPECT_NE(WorldA.scene, nullptr) << reports.All();
        return WorldA.scene;
    }

    // The level left: its scene released and the world freed, then set to the level again (nothing
    // loaded).
    void ReleaseWorld() {
        if (WorldA.scene) ZeGScnFree(WorldA.scene);
        WorldFree(&WorldA, -1);
        WorldSetLevel(&WorldA, LEVEL);
    }

    // The object blocks of the text into world A (kept alive for the world's lists), then the pairing.
    void Configure(const std::string& text) {
        text_ = text;
        const ConfigRange range = ConfigTextRange(text_.data(), static_cast<int>(text_.size()));
        ConfigureObstacles(&WorldA, range);
        ConfigureEquivalentObjects(&WorldA, range);
        ConfigureTeleports(&WorldA, range);
        ConfigureTurrets(&WorldA, range);
        ConfigureDoors(&WorldA, range);
        LevelObjectsPair(&WorldA);
    }
    void Configure(const LevelTextDesc& desc) { Configure(WriteLevelText(desc).text); }
    // Obstacle blocks, each named after its scene object ("name locked": the block says "locked" too).
    static std::string NamedObstacles(std::initializer_list<const char*> names) {
        std::string text;
        for (const char* entry : names) {
            std::string name = entry, extra;
            const size_t space = name.find(' ');
            if (space != std::string::npos) {
                extra = name.substr(space);
                name.resize(space);
            }
            text += "obstacle_start obj=\"" + name + "\" name=\"" + name + "\"" + extra + " obstacle_end ";
        }
        return text;
    }

    LevelObject* Object(int index) {
        LevelObject* object = WorldA.levelObjects;
        for (int i = 0; object && i < index; ++i) object = LevelObjectNext(object);
        return index < WorldA.levelObjectCount ? object : nullptr;
    }

    GameObject* AddCharacter(ZeVec3 position, bool player = true) {
        GameObject* character = &characters_[GameObjectsUsed];
        *character = GameObject{};
        character->index = static_cast<uint8_t>(GameObjectsUsed++);
        character->stateFlags = GOS_USED | GOS_ACTIVE | (player ? GOS_PLAYER : 0u);
        character->pos = position;
        character->keyId = -1;
        character->control.pickupScale = 1.0f;
        if (player) {
            for (GameObject*& slot : PlayerSlots) {
                if (!slot) {
                    slot = character;
                    break;
                }
            }
            if (!LeadCharacter) LeadCharacter = character;
        }
        return character;
    }

    // Frames of the door logic: the scene's animations, then the doors, door triggers and tubes.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            ZeGScnAnimateScene(WorldA.scene, FrameTime * 60.0f);
            UpdateDoors(&WorldA);
            DoorTriggersUpdate(&WorldA);
            TubesUpdate(&WorldA);
        }
    }

    // A part's animation frame.
    static float PartFrame(const LevelObject* object, int part = 0) {
        const ZeGScnInstAnim* anim = ZeSpecialAnimation(&object->parts[part].special);
        return anim ? anim->time : -1.0f;
    }

    std::vector<GameObject> characters_;
    ZeVec3 savedCamera_{};
    std::string text_;
    ObjectSoundServices savedSounds_{};
    ConfigSoundServices savedConfig_{};
};
