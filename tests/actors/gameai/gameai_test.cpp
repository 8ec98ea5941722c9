// The game's AI answers, its part of the ".ai2" file, the stuck recovery, the AI frame step and the level
// start's script assignment.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aiconditions.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"

namespace {

// Exercises the game's side of the AI system: name and slot answers, the game chunk of an AI file,
// the recovery of stuck characters, and the work done at each frame and at level start. The base
// fixture builds an object table in its own memory and makes it current; tests add objects with
// Object and write the cast list with Cast. The frame tests add a cleared AI level with one
// trigger area and a buffer for parsed scripts. Cast writes to the shared world record, so SetUp
// copies that record first and TearDown puts it back.
class GameAITest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CharacterTypeTableInit(), 1);
        ASSERT_EQ(CharacterTypesContentInit(), 1);
        // The word struct is needed because the pointer WorldInfo hides the type of the same name.
        savedWorld_ = std::make_unique<struct WorldInfo>(*WorldInfo);
        GameFlowReset();
        memory_.assign(sizeof(GameObject) * GAME_OBJECT_COUNT + 4096, 0);
        uint8_t* cursor = memory_.data();
        // The table lies inside memory_, so the vector must not be resized while the table is
        // current. The 4096 bytes beyond the objects leave room for what the table needs besides
        // them.
        table_ = GameObjectTableCreate(int(sizeof(GameObject)), &cursor, memory_.data() + memory_.size());
        ASSERT_NE(table_, nullptr);
        GameObjectTableSetCurrent(table_);
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
    }
    void TearDown() override {
        GameObjectTableSetCurrent(nullptr);
        *WorldInfo = *savedWorld_;
        GameFlowReset();
        AISysGameHooksSet(nullptr);
        AIScriptRegistryReset();
        CharacterTypeTableInit();
    }

    // A used, active, living object at a position.
    GameObject* Object(const ZeVec3& pos, uint32_t kind = 0) {
        GameObject* object = GameObjectAlloc();
        object->stateFlags |= GOS_ACTIVE;
        object->lifeState = LIFE_ALIVE;
        object->pos = pos;
        object->kindFlags |= kind;
        object->ai.gameObject = object;
        return object;
    }
    // The list is made of byte pairs, a type and a 1, and ends with 255 in a type's place.
    // Cast({12, 40}) writes 12, 1, 40, 1, 255, and a full cast of 64 puts the 255 at index 128.
    void Cast(const std::vector<int>& types) {
        for (size_t i = 0; i < types.size(); ++i) {
            WorldInfo->castList[2 * i] = uint8_t(types[i]);
            WorldInfo->castList[2 * i + 1] = 1;
        }
        WorldInfo->castList[2 * types.size()] = 255;
    }

    std::unique_ptr<struct WorldInfo> savedWorld_;
    std::vector<uint8_t> memory_;
    GameObjectTableRecord* table_ = nullptr;
};

TEST_F(GameAITest, TheHooksAnswerFromTheCastListAndTheTypeTable) {
    Cast({12, 40});
    // A slot is a position in the cast list, not a type number: with 12 and 40 cast, type040 is
    // slot 1. Names match in either case, 64 stands for everyone, one past the last slot 63, and
    // 255 means no slot.
    EXPECT_EQ(CharacterSlotFromName("Everyone"), 64);
    EXPECT_EQ(CharacterSlotFromName("EVERYONE"), 64);
    EXPECT_EQ(CharacterSlotFromName("type040"), 1);
    EXPECT_EQ(CharacterSlotFromName("TYPE012"), 0);
    EXPECT_EQ(CharacterSlotFromName("type041"), 255);  // a type, but not in the cast
    EXPECT_EQ(CharacterSlotFromName("nobody"), 255);
    EXPECT_STREQ(CharacterNameFromSlot(1), "type040");
    EXPECT_EQ(CharacterNameFromSlot(2), nullptr);  // past the list's end
    EXPECT_EQ(CharacterNameFromSlot(255), nullptr);
    EXPECT_EQ(CharacterTypeFromSlot(0), 12);
    EXPECT_EQ(CharacterTypeFromSlot(2), 255);
    // Ids come from the type table and not from the cast, so type132 has an answer although it is
    // not cast.
    EXPECT_EQ(CharacterIdFromName("type132"), 132);
    EXPECT_EQ(CharacterNameFromId(133), nullptr);
    EXPECT_EQ(CharacterNameFromId(255), nullptr);

    // A full cast list: 64 pairs, the terminator after the last.
    std::vector<int> full;
    for (int i = 0; i < 64; ++i) full.push_back(i);
    // Slots and type numbers are equal here, so type063 checks the last slot. Slot 64, the value
    // for everyone, must not yield a name.
    Cast(full);
    EXPECT_EQ(CharacterSlotFromName("type063"), 63);
    EXPECT_STREQ(CharacterNameFromSlot(63), "type063");
    EXPECT_EQ(CharacterNameFromSlot(64), nullptr);
    EXPECT_EQ(CharacterSlotFromName("type064"), 255);

    // The world being loaded answers in place of the current one.
    struct WorldInfo loading = *WorldInfo;
    // The copy's list is cut to one entry, type 99, by the 255 in the second pair's place. Setting
    // null later brings back the current world, whose cast of 0 to 63 has no 99.
    loading.castList[0] = 99;
    loading.castList[2] = 255;
    GameAILoadingWorldSet(&loading);
    EXPECT_EQ(CharacterSlotFromName("type099"), 0);
    GameAILoadingWorldSet(nullptr);
    EXPECT_EQ(CharacterSlotFromName("type099"), 255);

    const struct {
        const char* word;
        int answer;
        uint8_t mode;
    } words[] = {{"RUN", 1, 0}, {"walk", 1, 1}, {"TipToe", 1, 2}, {"SPRINT", 0, 7}, {"", 0, 7}};
    for (const auto& w : words) {
        // Starting from 7 shows that an unknown or empty word leaves the mode untouched.
        uint8_t mode = 7;
        EXPECT_EQ(MoveModeParse(w.word, &mode), w.answer) << w.word;
        EXPECT_EQ(mode, w.mode) << w.word;
    }
    EXPECT_FLOAT_EQ(CharacterViewDistance(200), 1.0f);
    EXPECT_FLOAT_EQ(CharacterViewDistance(12), CharacterTypeTable[12].params->viewRange);
    EXPECT_FLOAT_EQ(CharacterMinViewHeight(12), CharacterTypeTable[12].params->minViewHeight);
}

TEST_F(GameAITest, TheFileHookKeepsTheWordAfterTheGameTag) {
    AISysGameHooks hooks{};
    hooks.extraData = AIPathFileGameHook;
    AISysGameHooksSet(&hooks);
    struct Case {
        const char* name;
        Ai2GameChunk chunk;
        int cut;  // bytes taken off the end
        int loads;
        bool kept;
    };
    // The tag counts in 4 bytes, in either case, or in 8 with zero padding, but not when other
    // letters follow it. A chunk that is absent, empty or tagged otherwise keeps no data, yet the
    // level still loads. The padded string is given its length because a plain literal would end
    // at the first zero.
    const Case cases[] = {
        {"no chunk", {}, 0, 1, false},
        {"length -1", {-1, "Tamo", true, 5}, 0, 1, false},
        {"length 0", {0, "", true, 5}, 0, 1, false},
        {"Tamo", {4, "Tamo", true, 77}, 0, 1, true},
        {"TAMO", {4, "TAMO", true, 77}, 0, 1, true},
        {"another tag", {4, "Tomb", true, 77}, 0, 1, false},
        {"8 bytes", {8, std::string("Tamo\0\0\0\0", 8), true, 77}, 0, 1, true},
        {"8 letters", {8, "TamoTamo", true, 77}, 0, 1, false},
        {"9 bytes", {9, "TamoTamo!", true, 77}, 0, 1, false},
        {"cut in the tag", {4, "Tamo", false, 0}, 2, 0, false},
        {"cut in the word", {4, "Tamo", true, 77}, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ai2Description d = Ai2SampleLevel(14);
        d.game = c.chunk;
        std::string bytes = Ai2Write(d).bytes;
        // The game chunk ends the file, so bytes taken off the end cut into it. With the word
        // present, losing 2 bytes damages the word; the tag case leaves the word out so that the
        // same cut reaches the tag.
        bytes.resize(bytes.size() - size_t(c.cut));
        // A new level and capture for each case keep an earlier case's data or report from
        // satisfying this one.
        TestAILevel ai;
        ReportCapture reports;
        EXPECT_EQ(ai.Load(bytes, "g.ai2"), c.loads);
        EXPECT_EQ(ai.level->gameData != nullptr, c.kept);
        if (c.kept) {
            EXPECT_EQ(static_cast<GameAIFileData*>(ai.level->gameData)->word, 77);
        }
        if (!c.loads) {
            EXPECT_TRUE(reports.Has("the file ends early")) << reports.All();
        }
    }
}

TEST_F(GameAITest, AStuckCharacterIsPutBackAfterTwoSeconds) {
    // The flags decide who is moved. With CHARF_CANNOTBIGJUMP the character itself goes back, with
    // no flags its owner does, and adding CHARF_NO_OFFPATH_RESPAWN prevents the move.
    CharacterType putBack{}, handsOver{}, neverBack{};
    putBack.flags = CHARF_CANNOTBIGJUMP;
    neverBack.flags = CHARF_CANNOTBIGJUMP | CHARF_NO_OFFPATH_RESPAWN;
    struct Case {
        const char* name;
        CharacterType* type;
        float stuck;
        int32_t hold;
        uint8_t progress;
        uint32_t flagsA;
        bool back;
    };
    // The first two rows lie either side of the 2 second limit. The next four each change one
    // thing in the 2.1 s row, and any one of them is enough to stop the recovery: a hold, route
    // progress, no jump held, or the type's extra flag.
    const Case cases[] = {
        {"1.9 s", &putBack, 1.9f, 0, 0, GOA_JUMP_HELD, false},
        {"2.1 s", &putBack, 2.1f, 0, 0, GOA_JUMP_HELD, true},
        {"held", &putBack, 2.1f, 1, 0, GOA_JUMP_HELD, false},
        {"on its way", &putBack, 2.1f, 0, 3, GOA_JUMP_HELD, false},
        {"no jump held", &putBack, 2.1f, 0, 0, 0, false},
        {"never put back", &neverBack, 2.1f, 0, 0, GOA_JUMP_HELD, false},
        {"hands over its owner", &handsOver, 2.1f, 0, 0, GOA_JUMP_HELD, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* object = Object({5, 0, 5});
        GameObject* owner = Object({6, 0, 6});
        // The object owns itself except in the hand-over row, so object->owner names whichever
        // object has to move.
        object->owner = c.type == &handsOver ? owner : object;
        object->type = c.type;
        object->stuckTime = c.stuck;
        object->ai.holdWord = c.hold;
        object->ai.routeProgress = c.progress;
        object->flagsA = c.flagsA;
        object->vel = {1, 2, 3};
        // Both objects get the same return point, x = 1, and start elsewhere, at 5 and 6, so a
        // single comparison works whichever one is moved.
        object->lastSafePos = owner->lastSafePos = {1, 0, 1};
        EXPECT_EQ(GameAIStuckRecover(object), 0);
        GameObject* moved = object->owner;
        EXPECT_EQ(moved->pos.x == 1.0f, c.back);
        if (!c.back) continue;
        EXPECT_EQ(moved->pos.z, 1.0f);
        EXPECT_EQ(moved->vel.x, 0.0f);
        // The time is cleared on the stuck object even when its owner is the one moved. The glow
        // of 0.5 appears on the owner in that row alone.
        EXPECT_EQ(object->stuckTime, 0.0f);
        EXPECT_FLOAT_EQ(owner->respawnGlow, c.type == &handsOver ? 0.5f : 0.0f);
    }
}

class GameAIFrameTest : public GameAITest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the object table that the frame step walks.
        GameAITest::SetUp();
        level_ = std::make_unique<AISysLevel>();
        // Clearing the level makes its counts zero and its pointers null, so a test has to attach
        // just the parts it needs.
        memset(level_.get(), 0, sizeof(AISysLevel));
        areas_[0] = AITriggerArea{};
        strcpy(areas_[0].name, "box");
        // The smallest x, y and z come first, then the largest, which gives a unit cube.
        const float box[6] = {0, 0, 0, 1, 1, 1};
        memcpy(areas_[0].box, box, sizeof box);
        level_->areas = areas_;
        level_->areaCount = 1;
        scriptMemory_.assign(64 * 1024, 0);
    }
    std::unique_ptr<AISysLevel> level_;
    AITriggerArea areas_[1];
    std::vector<uint8_t> scriptMemory_;
};

TEST_F(GameAIFrameTest, AreasCountTheObjectsInPlayEdgesIncluded) {
    struct Place {
        ZeVec3 pos;
        uint32_t kind;
        uint8_t life;
        bool active;
        bool inside;
    };
    const Place places[] = {
        {{0, 0, 0}, 0, LIFE_ALIVE, true, true},           // a corner
        {{1, 1, 1}, GOK_BADDIE, LIFE_ALIVE, true, true},  // the far corner
        {{1.001f, 0.5f, 0.5f}, GOK_BADDIE, LIFE_ALIVE, true, false},
        {{0.5f, -0.001f, 0.5f}, 0, LIFE_ALIVE, true, false},
        {{0.5f, 0.5f, 0.5f}, GOK_BADDIE, LIFE_DYING, true, false},  // not living
        {{0.5f, 0.5f, 0.5f}, 0, LIFE_ALIVE, false, false},          // not active
    };
    uint64_t expected = 0;
    // An object's bit is the one at its table index. The dying and the inactive objects stand in
    // the middle of the box, so nothing but their state keeps them out. With indices given out
    // from 0, the two corner objects make bits 0 and 1, a mask of 3.
    for (const Place& p : places) {
        GameObject* object = Object(p.pos, p.kind);
        object->lifeState = p.life;
        if (!p.active) object->stateFlags &= ~GOS_ACTIVE;
        if (p.inside) expected |= uint64_t(1) << object->index;
    }
    // With all bits set beforehand, the check passes only if the frame builds the mask anew and
    // does not add to the old one.
    areas_[0].occupancy = ~uint64_t(0);  // last frame's
    GameAIFrameUpdate(level_.get());
    EXPECT_EQ(areas_[0].occupancy, expected);
    EXPECT_EQ(areas_[0].flags, AIAREA_GOODY_INSIDE | AIAREA_BADDY_INSIDE);
    // Only the goody left inside.
    GameObjectTable[1].pos = ZeVec3{5, 5, 5};
    // Index 1 is the baddie from the far corner. Once it has moved out, its flag must go too, so
    // flags are not carried over from the last frame.
    GameAIFrameUpdate(level_.get());
    EXPECT_EQ(areas_[0].flags, AIAREA_GOODY_INSIDE);
}

TEST_F(GameAIFrameTest, PlayersAndOpponentsFollowThePlay) {
    GameObject* self = Object({0, 0, 0});
    GameObject* foe = Object({3, 0, 4});
    GameObject* gone = Object({1, 0, 0});
    self->ai.opponent = foe;
    // This distance is out of date. The frame has to replace it with the real one to (3, 0, 4),
    // which is the square root of 9 + 16, or 5.
    self->ai.opponentDist = 1.0f;
    self->ai.nearestOpponent = gone;
    gone->lifeState = LIFE_DYING;
    LeadCharacter = foe;
    // The lead characters are taken over whatever their life state, so the dying object becomes
    // player2. As an opponent it is dropped, and its distance goes to AI_MAXF.
    LeadCharacter2 = gone;
    GameAIFrameUpdate(level_.get());
    EXPECT_EQ(level_->player1, foe);
    EXPECT_EQ(level_->player2, gone);
    EXPECT_EQ(self->ai.opponent, foe);
    EXPECT_FLOAT_EQ(self->ai.opponentDist, 5.0f);  // measured again
    EXPECT_EQ(self->ai.nearestOpponent, nullptr);
    EXPECT_EQ(self->ai.nearestOpponentDist, AI_MAXF);
    // The foe is still alive, so this shows that being inactive is reason enough to drop it.
    foe->stateFlags &= ~GOS_ACTIVE;
    GameAIFrameUpdate(level_.get());
    EXPECT_EQ(self->ai.opponent, nullptr);
    EXPECT_EQ(self->ai.opponentDist, AI_MAXF);
}

TEST_F(GameAIFrameTest, TheLevelScriptStepsOnceAFrame) {
    AiScriptDescription d;
    // Base is left once its timer passes 0.05. At 0.03 a frame, one step gives 0.03 and stays, and
    // two give 0.06 and move on. Stepping twice in one frame would already have left Base at the
    // first check.
    d.states = {AiScriptState("Base", {}, {AiScriptGoto("Timer", ">", "0.05", "Second")}), AiScriptState("Second", {})};
    const AiScriptText text = AiScriptWrite(d);
    uint8_t* cursor = scriptMemory_.data();
    uint8_t* end = scriptMemory_.data() + scriptMemory_.size();
    ASSERT_NE(
        AIScriptParse(&level_->scripts, "level", "level.scp", text.text.data(), int(text.text.size()), &cursor, &end),
        nullptr);
    // The start gives the level's own instance the script named "level", so the parse under that
    // name has to come before it.
    AISysLevelStart(level_.get());
    AIScriptsResolveParams(level_.get());
    AIScriptInstance* instance = AISysLevelInstance(level_.get());
    EXPECT_TRUE(AIScriptStateIs(instance, "Base"));
    FrameTime = 0.03f;
    GameAIFrameUpdate(level_.get());
    EXPECT_TRUE(AIScriptStateIs(instance, "Base"));
    GameAIFrameUpdate(level_.get());
    EXPECT_TRUE(AIScriptStateIs(instance, "Second"));
}

TEST_F(GameAIFrameTest, TheLevelStartGivesEachCharacterItsPlacementsScript) {
    AiScriptDescription guard;
    guard.states = {AiScriptState("InActive", {}), AiScriptState("Idle", {})};
    const AiScriptText text = AiScriptWrite(guard);
    uint8_t* cursor = scriptMemory_.data();
    uint8_t* end = scriptMemory_.data() + scriptMemory_.size();
    AIScript* patrol =
        AIScriptParse(&level_->scripts, "patrol", "patrol.scp", text.text.data(), int(text.text.size()), &cursor, &end);
    AILevelCharacter placements[3]{};
    strcpy(placements[0].scriptName, "patrol");
    // Two placements name the missing script, but only this one has characters, and two of them
    // share it.
    strcpy(placements[1].scriptName, "missing");
    strcpy(placements[2].scriptName, "missing");
    level_->levelCharacters = placements;
    level_->levelCharacterCount = 3;
    GameObject* placed = Object({0, 0, 0});
    placed->ai.levelCharacterIndex = 0;
    GameObject* lost[2] = {Object({0, 0, 0}), Object({0, 0, 0})};
    lost[0]->ai.levelCharacterIndex = lost[1]->ai.levelCharacterIndex = 1;  // a group from one placement
    GameObject* other = Object({0, 0, 0});
    other->ai.levelCharacterIndex = 0xff;
    // With no placement to name a script, this character keeps the one assigned here. The script
    // has no state called Base, and the level start is expected to enter its first state,
    // InActive.
    AIScriptAssign(level_.get(), &other->ai, &other->ai.instance, nullptr, patrol, "Base");
    // The capture begins after the parse and the assignment, so the count covers the level start
    // alone: one report, although two characters lack their script.
    ReportCapture reports;
    AISysLevelStart(level_.get());
    EXPECT_TRUE(AIScriptStateIs(&placed->ai.instance, "InActive"));  // its first state, entered at once
    EXPECT_EQ(placed->ai.instance.ownScript, patrol);
    EXPECT_EQ(lost[0]->ai.instance.currentScript, nullptr);
    EXPECT_EQ(reports.Count("names the script \"missing\""), 1);
    EXPECT_TRUE(AIScriptStateIs(&other->ai.instance, "InActive"));        // restarted in its own script
    EXPECT_EQ(AISysLevelInstance(level_.get())->currentScript, nullptr);  // no "level" script
}

}  // namespace
