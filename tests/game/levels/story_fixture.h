// The story levels on the null back ends: world A set to a level with a scene of the row's named pieces
// (support/force_scene.h: animated ones with a clip whose frames a test sets), their force objects from a
// special-object list, an AI level a test fills with its areas and locators, level objects a test makes,
// a table of characters, and every game sound configured, so that the flow recorder hears each sound a
// row plays by its name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "engine/pc/zesound.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/gamesounds.h"
#include "game/levels/storylevels.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/levels_fixture.h"
#include "game/world/movies.h"
#include "platform/backend.h"
#include "support/audio_files.h"
#include "support/force_scene.h"

class StoryTest : public LevelsTest {
protected:
    static constexpr float DT = 1.0f / 60.0f;

    void SetUp() override {
        LevelsTest::SetUp();
        LevelSaveTableReset();
        ForceModuleReset();
        ObstacleModuleReset();
        FrameTime = DT;
        GameTimerReset(&LevelClock);
        GameTimerReset(&PlayTimers[0]);
        // Every game sound is configured: a row's sounds play by their ids and are heard by name.
        PlatBackEndSelect(PLAT_SOUND, "null");
        std::vector<AudioCfgSample> samples;
        for (const char* name : GameSoundNames) samples.push_back({name, name, ""});
        AudioFilesWrite(dir.Path(), AudioConfigText(samples, {}), AudioBankImage(samples));
        ZeSoundInit(0, 0);
        uint8_t* cursor = carve_.data();
        ASSERT_EQ(AudioInit(&cursor, carve_.data() + carve_.size(), "Audio\\Audio.cfg"), 1);
        characters_.assign(16, GameObject{});
        GameObjectTable = characters_.data();
        GameObjectsUsed = 0;
        ai_ = std::make_unique<AISysLevel>();
        // Room for every area and locator a test adds: the pointers handed out stay valid.
        areas_.reserve(8);
        locators_.reserve(8);
        variables_.assign(32, ScriptMessage{});
        variableTable_ = ScriptMessageTable{0, static_cast<int32_t>(variables_.size()), variables_.data()};
        savedVariables_ = AIBuffer;
        AIBuffer = &variableTable_;
    }
    void TearDown() override {
        AIBuffer = savedVariables_;
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        LeadCharacter = LeadCharacter2 = nullptr;
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        WorldA.ai = nullptr;
        AudioTablesForget();
        ZeSoundShutdown();
        ZeSoundSetFileTable(nullptr);
        PlatBackEndSelect(PLAT_SOUND, nullptr);
        LevelStateClear();
        LevelsTest::TearDown();
    }

    // World A on the level with a scene of the pieces and the force objects of the entries; the level's
    // shared state cleared as the level start clears it. The init callback is the test's to call.
    void Load(int level, const std::vector<ForcePiece>& pieces, const std::vector<SpecialListEntry>& forces = {},
              const std::vector<FixtureSpline>& splines = {}) {
        // A level loaded before in this test goes first: its scene leaves the live scenes with it.
        if (WorldA.scene) {
            WorldRelease(&WorldA);
            WorldFree(&WorldA, -1);
        }
        WorldSetLevel(&WorldA, level);
        WorldInfo = &WorldA;
        FixtureScene scene = ForceScene(pieces);
        scene.splines = splines;
        dir.Write("story.gsc", WriteGsc(scene).bytes);
        WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "story.gsc");
        ASSERT_NE(WorldA.scene, nullptr);
        ForceArenaInit(&WorldA);
        if (!forces.empty()) {
            const SpecialListFile file = SpecialListWrite(18, forces);
            SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                    static_cast<int>(file.bytes.size()), "story.bin");
        }
        ForceObjectsReset(&WorldA);
        ForceObjectsRestart(&WorldA);
        WorldA.ai = ai_.get();
        LevelStateClear();
        LevelTimer = 0.0f;
        LevelSoundLatches = 0;
        recorder.Clear();
    }

    // Load with a plain piece and a force object (kind 5) of each name.
    void LoadForces(int level, const std::vector<std::string>& names) {
        std::vector<ForcePiece> pieces;
        std::vector<SpecialListEntry> forces;
        for (const std::string& name : names) {
            pieces.push_back({name});
            forces.push_back(ForceEntry(name, 5));
        }
        Load(level, pieces, forces);
    }

    // A special of the scene, and its animation (its clip's last frame set to the given one).
    ZeSpecial Special(const char* name) {
        ZeSpecial handle{};
        EXPECT_TRUE(ZeSpecialFind(WorldA.scene, &handle, name, 0)) << name;
        return handle;
    }
    ZeGScnInstAnim* Anim(const char* name, float lastFrame = 0.0f) {
        ZeSpecial handle = Special(name);
        ZeGScnInstAnim* anim = ZeSpecialAnimation(&handle);
        EXPECT_NE(anim, nullptr) << name;
        if (anim && lastFrame > 0.0f) anim->clip->length = lastFrame;
        return anim;
    }
    static void Play(ZeGScnInstAnim* anim, float frame, bool playing = true) {
        anim->time = frame;
        anim->flags = playing ? (anim->flags | 0x1u) : (anim->flags & ~0x1u);
    }
    ForceObject* Force(const char* name) { return ForceObjectFind(&WorldA, name, nullptr); }

    // A character of the table: used, active and alive, of the type, at the position.
    GameObject* Character(int type, ZeVec3 at = {}) {
        GameObject& object = characters_[GameObjectsUsed];
        object = GameObject{};
        object.index = static_cast<uint8_t>(GameObjectsUsed++);
        object.typeNumber = static_cast<int16_t>(type);
        object.stateFlags = GOS_USED | GOS_ACTIVE;
        object.lifeState = LIFE_ALIVE;
        object.health = object.maxHealth = 3;
        object.partySlot = 0xff;
        object.platformId = -1;
        object.pos = at;
        object.controlPtr = &object.control;
        return &object;
    }
    // A character in a party slot (0 and 1 the players, player-controlled).
    GameObject* Member(int slot, ZeVec3 at = {}) {
        GameObject* member = Character(3, at);
        member->partySlot = static_cast<uint8_t>(slot);
        if (slot < 2) member->stateFlags |= GOS_PLAYER;
        member->groundContact = 1;
        PlayerSlots[slot] = member;
        if (slot == 0) LeadCharacter = member;
        return member;
    }

    // An AI trigger area or locator of the level (at most 8 each).
    AITriggerArea* Area(const char* name) {
        areas_.push_back(AITriggerArea{});
        strncpy(areas_.back().name, name, AI_NAME_SIZE);
        ai_->areas = areas_.data();
        ai_->areaCount = static_cast<int32_t>(areas_.size());
        return &areas_.back();
    }
    AILocator* Locator(const char* name, ZeVec3 at, int yaw = 0) {
        locators_.push_back(AILocator{});
        strncpy(locators_.back().name, name, AI_NAME_SIZE);
        locators_.back().pos = at;
        locators_.back().yaw = yaw;
        ai_->locators = locators_.data();
        ai_->locatorCount = static_cast<int32_t>(locators_.size());
        return &locators_.back();
    }
    static void Enter(AITriggerArea* area, const GameObject* object) {
        area->occupancy |= uint64_t(1) << object->index;
    }

    // A level object a test hands to a row's slot.
    LevelObject* Object(const char* name) {
        objects_.push_back(std::make_unique<LevelObject>());
        LevelObject* object = objects_.back().get();
        strncpy(object->name, name, LEVEL_OBJECT_NAME_SIZE - 1);
        object->chainGroup = -1;
        return object;
    }

    ScriptMessage* Var(const char* name) { return ScriptVarFind(AIBuffer, name, 0); }
    void SetVar(const char* name, float value) { ScriptVarSet(AIBuffer, name, value, nullptr); }

    // One frame of a row: its update and late update, the frame time on the clocks.
    void Frame(const LevelInfo& row) {
        if (row.update) row.update();
        if (row.lateUpdate) row.lateUpdate();
        GameTimerUpdate(&LevelClock);
        GameTimerUpdate(&PlayTimers[0]);
    }

    // The sounds played since the last clear, by name: one-shots ("name") and loops ("loop:name").
    std::vector<std::string> Heard() const {
        std::vector<std::string> names;
        for (const auto& [step, value] : recorder.steps) {
            if (step != "PlaySfxAt" && step != "PlaySfxLoop") continue;
            const char* name = value >= 0 && value < AudioSampleCount ? AudioSampleTable[value].name : "?";
            names.push_back(step == "PlaySfxLoop" ? std::string("loop:") + name : std::string(name));
        }
        return names;
    }
    int HeardCount(const std::string& name) const {
        int count = 0;
        for (const std::string& heard : Heard()) count += heard == name;
        return count;
    }

    std::vector<GameObject> characters_;
    std::unique_ptr<AISysLevel> ai_;
    std::vector<AITriggerArea> areas_;
    std::vector<AILocator> locators_;
    std::vector<std::unique_ptr<LevelObject>> objects_;
    std::vector<ScriptMessage> variables_;
    ScriptMessageTable variableTable_{};
    ScriptMessageTable* savedVariables_ = nullptr;
    std::vector<uint8_t> carve_ = std::vector<uint8_t>(1 << 20);
};
