// Making characters: AddCreature's refusals and first animation, the flags a type gives, colour classes,
// the status arrays, the unlock list and grid, and the party made at a level start.
#include <cfloat>

#include "actors/ai/aisys.h"
#include "actors_fixture.h"
#include "game/world/areainfo.h"
#include "game/world/gamestate.h"
#include "engine/core/zemath.h"
#include "support/capacity_cases.h"
#include "support/capture.h"

namespace {

using Creature = ActorsTest;

TEST_F(Creature, AddCreatureRefusesWhatItCannotMake) {
    LoadType(0, {ANIMSLOT_IDLE});
    EXPECT_EQ(Make(-1), nullptr);
    EXPECT_EQ(Make(133), nullptr);
    EXPECT_EQ(Make(5), nullptr);  // no model loaded
    EXPECT_EQ(GameObjectsUsed, 0);

    // A full table: the 65th is refused.
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) ASSERT_NE(Make(0), nullptr) << i;
    EXPECT_EQ(Make(0), nullptr);

    // No free pad: reported, and the slot it took is free again.
    for (int i = 32; i < GAME_OBJECT_COUNT; ++i) table[i].stateFlags = 0;
    GameObjectsCountUsed();
    for (int p = 0; p < CHARACTER_PAD_COUNT; ++p) CharacterPadPool()[p].padFlags |= PADF_TAKEN;
    reports.Clear();
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_TRUE(reports.Has("AddCreature: unable to allocator gamepad")) << reports.All();
    EXPECT_EQ(GameObjectsUsed, 32);
    EXPECT_FALSE(table[32].stateFlags & GOS_USED);
}

TEST_F(Creature, ANewCharacterStandsWhereItWasAskedWithItsTypesValues) {
    LoadType(0, {ANIMSLOT_IDLE, ANIMSLOT_RUN});
    CharacterTypeTable[0].params->hitPoints = 7;
    CharacterTypeExtraMutable(0)->weaponByte = 3;
    GameObject* object = Make(0, {1, 2, 3});
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->controlPtr, &object->control);
    EXPECT_EQ(object->maxHealth, 7);
    EXPECT_EQ(object->health, 7);
    EXPECT_EQ(object->control.weaponByte, 3);
    EXPECT_EQ(object->control.stanceByte, 4);
    EXPECT_EQ(object->control.action, -1);
    EXPECT_EQ(object->control.indexByte, object->index);
    ASSERT_NE(object->control.pad, nullptr);
    EXPECT_EQ(object->control.pad->active, 1);
    EXPECT_EQ(object->kindFlags, GOK_CREATED | GOK_RESPAWNABLE | GOK_GROUND_MATRIX);
    EXPECT_EQ(object->ai.levelCharacterIndex, 0xff);
    EXPECT_FLOAT_EQ(object->pos.y, 2.0f);
    EXPECT_FLOAT_EQ(object->spawnPos.z, 3.0f);
    EXPECT_FLOAT_EQ(object->downDuration, 0.5f);
    EXPECT_EQ(object->partySlot, 0xff);
    EXPECT_GE(object->anim.idleLimit, 8.0f);
    EXPECT_LT(object->anim.idleLimit, 15.0f);
    EXPECT_EQ(object->anim.reqSlot, ANIMSLOT_IDLE);
    EXPECT_EQ(object->anim.reqSlot2, -1);
}

TEST_F(Creature, TheFirstAnimationIsIdleElseTheLowestAnimatedSlot) {
    struct Case {
        int type;
        std::vector<int> slots;
        int first;
    };
    const Case cases[] = {
        {0, {ANIMSLOT_RUN, ANIMSLOT_IDLE}, ANIMSLOT_IDLE},
        {1, {ANIMSLOT_FALL, ANIMSLOT_RUN}, ANIMSLOT_RUN},
        {2, {}, ANIMSLOT_IDLE},
    };
    for (const Case& c : cases) {
        LoadType(c.type, c.slots);
        GameObject* object = Make(c.type);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->anim.playSlot, c.first) << c.type;
        EXPECT_EQ(object->anim.curSlot, c.first) << c.type;
    }
}

// The category the game's AI hook answers for every name.
int g_category = 255;

TEST_F(Creature, TypeFlagsGiveTheAIFlagsAndMasks) {
    LoadType(0, {ANIMSLOT_IDLE});
    AISysGameHooks hooks{};
    hooks.category = [](const char*) { return g_category; };
    AISysGameHooksSet(&hooks);
    struct Case {
        uint32_t typeFlags;
        uint32_t kind;
        int category;
        int freePlay;
        uint32_t capabilities;
        uint64_t mask;
    };
    const uint64_t all = ~uint64_t(0);
    const Case cases[] = {
        {0, 0, 255, 0, 0x20000040u | 0x80, 0},
        {0, GOK_BADDIE, 5, 0, 0x20000040u | 0x100, uint64_t(1) << 5},
        {CHARF_VANTOR, 0, 64, 0, 0x20000040u | 0x80 | 0x1000, all},
        {CHARF_VANTOR | CHARF_CANNOTBIGJUMP, 0, 0, 0, 0x20000040u | 0x80, 1},
        {CHARF_HIGH_JUMP | CHARF_TELEPORT | 0x40 | CHARF_ZIPUP, 0, 63, 0, 0x20000040u | 0x80 | 0x20 | 0x10 | 4 | 8,
         uint64_t(1) << 63},
        {0, 0, 7, 1, 0x20000040u | 0x80, all},                 // free play: the party takes every category
        {0, GOK_CREATURE, 7, 1, 0x20000040u | 0x80, 1u << 7},  // but not the creatures
    };
    for (const Case& c : cases) {
        GameObject* object = Make(0);
        ASSERT_NE(object, nullptr);
        CharacterTypeTable[0].flags = c.typeFlags;
        CharacterTypeExtraMutable(0)->aiCapabilities = 0;
        object->kindFlags |= c.kind;
        object->flagsA = 0xFFFFFFFFu;
        object->flagsB = 0xFFFFFFFFu;
        object->runSpeedOverride = 3.0f;
        object->markByte = 0;
        g_category = c.category;
        FreePlay = c.freePlay;
        CreatureTypeFlagsApply(object);
        EXPECT_EQ(object->ai.allowedCnxFlags, c.capabilities) << c.typeFlags;
        EXPECT_EQ(object->ai.categoryMask, c.mask) << c.typeFlags << " " << c.category;
        EXPECT_EQ(object->flagsB, 0xFFCE6C00u);
        EXPECT_EQ(object->flagsA, ((0x3FFFFE11u | 6u) & ~(3u << 21) & ~GOA_SCRIPT_RESPAWN) & 0xC6FFE3FEu);
        EXPECT_EQ(object->runSpeedOverride, 0.0f);
        EXPECT_EQ(object->markByte, 0xff);
        EXPECT_EQ(object->gravityHeight, FLT_MAX);
        EXPECT_EQ(object->pushFactor, 1.0f);
    }
    FreePlay = 0;
    // Neutral objects but type 43 respawn by script; a type that does not push is pushed by nobody unless
    // it is in the party.
    GameObject* neutral = Make(0);
    neutral->kindFlags |= GOK_NEUTRAL;
    CharacterTypeTable[0].flags = CHARF_DONTPUSH;
    CreatureTypeFlagsApply(neutral);
    EXPECT_TRUE(neutral->flagsA & GOA_SCRIPT_RESPAWN);
    EXPECT_TRUE(neutral->stateFlags & GOS_DONT_PUSH);
    neutral->partySlot = 0;
    CreatureTypeFlagsApply(neutral);
    EXPECT_FALSE(neutral->stateFlags & GOS_DONT_PUSH);
    AISysGameHooksSet(nullptr);
}

// The level's waiting creatures take their type's AI flags when they are made, as a revived one does: a
// baddie type that jumps high may take the high jump connections from its first life on.
TEST_F(Creature, TheLevelsCreaturesTakeTheirTypesAIFlagsWhenMade) {
    for (int t : {0, 5}) LoadType(t, {ANIMSLOT_IDLE});
    CharacterTypeTable[5].flags = CHARF_BADDIE | CHARF_HIGH_JUMP;
    CharacterTypeExtraMutable(5)->aiCapabilities = 0;
    AILevelCharacter placement{};
    placement.type = 5;
    AISysLevel ai{};
    ai.levelCharacters = &placement;
    ai.levelCharacterCount = 1;
    LevelInfo level{};
    WorldInfo->levelNumber = 1;
    WorldInfo->levelInfo = &level;
    WorldInfo->ai = &ai;
    for (int32_t& carried : CarriedPlayerBytes) carried = -1;
    for (uint8_t& t : PlayerStatusArrays.type) t = 0xff;
    CreaturesLevelStart(WorldInfo);
    WorldInfo->ai = nullptr;
    const GameObject* creature = nullptr;
    for (int i = 0; i < GameObjectsUsed; ++i)
        if ((table[i].stateFlags & GOS_USED) && table[i].ai.levelCharacterIndex == 0) creature = &table[i];
    ASSERT_NE(creature, nullptr);
    EXPECT_FALSE(creature->stateFlags & GOS_ACTIVE);
    EXPECT_EQ(creature->ai.allowedCnxFlags, 0x20000040u | 0x100 | AICNX_JUMP3);
    EXPECT_EQ(creature->pushFactor, 1.0f);
}

TEST_F(Creature, ColourClassesByType) {
    struct Case {
        int type, alternative, colourClass, effect;
    };
    const Case cases[] = {{3, 0, 1, 236},  {109, 0, 1, 236}, {4, 0, 2, 240},   {111, 0, 2, 240}, {6, 0, 0, 238},
                          {74, 0, 0, 238}, {35, 0, 3, 242},  {113, 0, 3, 242}, {117, 1, 1, 236}, {117, 0, 2, 240},
                          {2, 0, -1, -1},  {118, 0, -1, -1}, {7, 1, -1, -1}};
    for (const Case& c : cases) {
        int colourClass = 99, effect = 99;
        CharacterColourClass(c.type, &colourClass, &effect, c.alternative);
        EXPECT_EQ(colourClass, c.colourClass) << c.type;
        EXPECT_EQ(effect, c.effect) << c.type;
    }
}

TEST_F(Creature, HealthIsCappedByTheMaximum) {
    LoadType(0, {ANIMSLOT_IDLE});
    GameObject* object = Make(0);
    object->maxHealth = 10;
    CreatureHealthSet(object, 12);
    EXPECT_EQ(object->health, 10);
    CreatureHealthSet(object, -3);
    EXPECT_EQ(object->health, -3);
    CreatureHealthSet(object, 4);
    EXPECT_EQ(object->health, 4);
}

TEST_F(Creature, StatusOfOnlySlotOneFillsTheFirstEntry) {
    LoadType(4, {ANIMSLOT_IDLE});
    GameObject* object = Make(4);
    object->control.collected = 12;
    object->control.weaponOut = 1;
    object->health = 3;
    object->stateFlags |= GOS_PLAYER;
    PlayerSlots[1] = object;
    EXPECT_EQ(PlayerStatusCollect(2), 1);
    EXPECT_EQ(PlayerStatusArrays.type[0], 4);
    EXPECT_EQ(PlayerStatusArrays.playerControlled[0], 1);
    EXPECT_EQ(PlayerStatusArrays.weaponOut[0], 1);
    EXPECT_EQ(PlayerStatusArrays.collected[0], 12u);
    EXPECT_EQ(PlayerStatusArrays.health[0], 3);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(PlayerStatusArrays.type[i], 0xff) << i;
        EXPECT_EQ(PlayerStatusArrays.health[i], 0xff) << i;
    }
    // A count above 8 reads 8 slots.
    EXPECT_EQ(PlayerStatusCollect(40), 1);
}

// The module's fixed lists filled through the public calls to their capacity and one past: the unlocked
// characters' list (63 and its end mark; the rest are left out) and the character grid's 65 cells (an
// unlock table of more lays out 65). The address sanitizer watches both arrays.
TEST_F(Creature, TheModulesListsAtTheirCapacityAndOnePast) {
    std::vector<CharacterUnlockRow> rows;
    const std::vector<CapacityCase> cases = {
        // The first n types unlocked; every type unlocked too.
        {"the unlocked characters", UNLOCKED_CHARACTERS_MAX, nullptr,
         [](int n) {
             for (uint32_t& word : UnlockedCharacterSet) word = 0;
             for (int t = 0; t < n; ++t) UnlockedCharacterSet[t / 32] |= 1u << (t % 32);
             UnlockedCharacterList();
             EXPECT_EQ(UnlockedCharacterCount, 63);  // the list stops at 63
             EXPECT_EQ(UnlockedCharacters[62], 62);
             EXPECT_EQ(UnlockedCharacters[63], 0xff);
         },
         {63, 64, CHARACTER_TYPE_COUNT}},
        {"the character grid's cells", CHARACTER_GRID_CELLS_MAX, nullptr,
         [&](int n) {
             rows.assign(size_t(n), CharacterUnlockRow{});
             for (int i = 0; i < n; ++i) rows[size_t(i)].type = static_cast<uint8_t>(i);
             rows.push_back(CharacterUnlockRow{0xff, {}, 0, nullptr});
             CharacterUnlockTable = rows.data();
             ScreenFade = -0.1f;
             EXPECT_EQ(CharacterGridLayout(0.5f, 1.0f, nullptr, 1.0f, 0), CHARACTER_GRID_CELLS_MAX);
             // The last cell: the fifth row's ninth column of fourteen.
             EXPECT_FLOAT_EQ(CharacterGridPositions[64][0], (8 - 6.5f) * 0.15f);
             CharacterUnlockTable = nullptr;
         }},
    };
    RunCapacityCases(cases, reports);
    for (uint32_t& word : UnlockedCharacterSet) word = 0;
    UnlockedCharacterList();
}

TEST_F(Creature, TheCharacterGrid) {
    std::vector<CharacterUnlockRow> rows;
    ScreenFade = -0.1f;
    for (int count : {14, 15, 0}) {
        rows.assign(count, CharacterUnlockRow{});
        for (int i = 0; i < count; ++i) rows[i].type = static_cast<uint8_t>(i);
        rows.push_back(CharacterUnlockRow{0xff, {}, 0, nullptr});
        CharacterUnlockTable = rows.data();
        EXPECT_EQ(CharacterGridLayout(0.5f, 1.0f, nullptr, 1.0f, 0), count);
    }
    // 15 cells: two rows, the first at y + 0.1 and the second 0.2 lower; columns 0.15 apart, centred.
    rows.assign(15, CharacterUnlockRow{});
    rows.push_back(CharacterUnlockRow{0xff, {}, 0, nullptr});
    CharacterUnlockTable = rows.data();
    CharacterGridLayout(0.5f, 1.0f, nullptr, 1.0f, 0);
    EXPECT_FLOAT_EQ(CharacterGridPositions[0][0], -13 * 0.15f * 0.5f);
    EXPECT_FLOAT_EQ(CharacterGridPositions[0][1], 0.6f);
    EXPECT_FLOAT_EQ(CharacterGridPositions[13][0], 13 * 0.15f * 0.5f);
    EXPECT_FLOAT_EQ(CharacterGridPositions[14][0], -13 * 0.15f * 0.5f);
    EXPECT_FLOAT_EQ(CharacterGridPositions[14][1], 0.4f);
    // A grid of under one column lays out one.
    CharacterGridColumns = 0;
    CharacterGridLayout(0.5f, 1.0f, nullptr, 1.0f, 0);
    EXPECT_FLOAT_EQ(CharacterGridPositions[1][1], CharacterGridPositions[0][1] - 0.2f);
    CharacterGridColumns = 14;
    // Nothing is laid out while the screen is not clear.
    ScreenFade = 0.0f;
    EXPECT_EQ(CharacterGridLayout(0.5f, 1.0f, nullptr, 1.0f, 0), 0);
    CharacterUnlockTable = nullptr;
}

TEST_F(Creature, ThePartyComesFromTheCarriedBytesTheAreaListOrTypeZero) {
    for (int t : {0, 3, 4, 5}) LoadType(t, {ANIMSLOT_IDLE});
    static const uint8_t areaList[] = {5, 4, 255};
    AreaInfo area{};
    area.characters = areaList;
    LevelInfo level{};
    level.settings.start[0] = 10.0f;
    level.settings.start[2] = -2.0f;
    struct Case {
        int carried[2];
        AreaInfo* area;
        std::vector<int> types;
    };
    const Case cases[] = {
        {{3, 4}, &area, {3, 4}},
        {{-1, -1}, &area, {5, 4}},
        {{-1, -1}, nullptr, {0}},
    };
    for (const Case& c : cases) {
        WorldsReset();
        struct WorldInfo* world = WorldInfo;
        world->levelNumber = 1;
        world->levelInfo = &level;
        world->areaInfo = c.area;
        for (int i = 0; i < 8; ++i) CarriedPlayerBytes[i] = i < 2 ? c.carried[i] : -1;
        for (uint8_t& t : PlayerStatusArrays.type) t = 0xff;
        CreaturesLevelStart(world);
        for (size_t slot = 0; slot < c.types.size(); ++slot) {
            GameObject* member = PlayerSlots[slot];
            ASSERT_NE(member, nullptr) << slot;
            EXPECT_EQ(member->typeNumber, c.types[slot]);
            EXPECT_EQ(member->partySlot, slot);
            // In a row along x from the start, each member's body clear of the one before it.
            if (slot == 0)
                EXPECT_FLOAT_EQ(member->pos.x, 10.0f);
            else
                EXPECT_GT(member->pos.x - PlayerSlots[slot - 1]->pos.x,
                          member->contactRadius + PlayerSlots[slot - 1]->contactRadius);
            EXPECT_FLOAT_EQ(member->pos.z, -2.0f);
            EXPECT_EQ(member->control.pad->device, slot == 0 ? 1 : 0);
            EXPECT_EQ((member->stateFlags & GOS_PLAYER) != 0, slot == 0);
        }
        EXPECT_EQ(PlayerSlots[c.types.size()], nullptr);
        EXPECT_EQ(LeadCharacter, PlayerSlots[0]);
        EXPECT_EQ(LeadCharacter2, nullptr);
        // The old party is given back at the next start: the table holds one party.
        CreaturesLevelStart(world);
        int used = 0;
        for (int i = 0; i < GameObjectsUsed; ++i) used += (table[i].stateFlags & GOS_USED) != 0;
        EXPECT_EQ(used, static_cast<int>(c.types.size()));
    }
}

}  // namespace

namespace {

// What the camera reads of a character: the state byte 4 for the held-matrix rotation orders (4, 5), the
// model's axes as its world matrix's rows normalised, the lean as its roll.
TEST(CharacterCamera, StateAxesAndLean) {
    GameObject character{};
    for (int order = 0; order < 6; ++order) {
        character.rotationOrder = static_cast<uint8_t>(order);
        EXPECT_EQ(CharacterCameraState(&character), order >= 4 ? CHARACTER_CAMERA_MODEL_AXES : 0) << order;
    }
    EXPECT_EQ(CharacterCameraState(nullptr), 0);
    ZeMtxIdentity(&character.matrix);
    ZeMtxRotateB(&character.matrix, 0x4000);  // a quarter turn about y
    ZeMtx scale;
    ZeMtxIdentity(&scale);
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 3.0f;
    ZeMtxMul(&character.matrix, &scale, &character.matrix);
    ZeVec3 axes[3];
    CharacterModelAxes(&character, axes);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(axes[k].x, character.matrix.m[k][0] / 3.0f, 1e-5f) << k;
        EXPECT_NEAR(axes[k].y, character.matrix.m[k][1] / 3.0f, 1e-5f) << k;
        EXPECT_NEAR(axes[k].z, character.matrix.m[k][2] / 3.0f, 1e-5f) << k;
    }
    EXPECT_NEAR(axes[0].z, -1.0f, 1e-5f);
    character.roll = -1200;
    EXPECT_EQ(CharacterLeanAngle(&character), -1200);
}

}  // namespace

namespace {

// A continuing chapter: the players' status slots stay; slots 2 to 7 take the new area's list slot for
// slot, those past its end none.
TEST_F(Creature, AChapterContinuationKeepsThePlayersAndTakesTheNewAreasList) {
    LevelTableAreasFill();
    const int area = LevelArea(1);
    ASSERT_GE(area, 0);
    AreaInfo& row = *AreaInfoGet(area);
    const uint8_t* kept = row.characters;
    static const uint8_t list[] = {9, 9, 21, 22, 23, 255};
    row.characters = list;
    PlayerStatus& s = PlayerStatusArrays;
    for (int slot = 0; slot < PLAYER_STATUS_SLOTS; ++slot) {
        s.type[slot] = static_cast<uint8_t>(40 + slot);
        s.collected[slot] = 100u + slot;
        s.health[slot] = 3;
    }
    ChapterContinuation(1);
    row.characters = kept;
    const uint8_t types[PLAYER_STATUS_SLOTS] = {40, 41, 21, 22, 23, 0xff, 0xff, 0xff};
    for (int slot = 0; slot < PLAYER_STATUS_SLOTS; ++slot) {
        EXPECT_EQ(s.type[slot], types[slot]) << slot;
        EXPECT_EQ(s.collected[slot], slot < 2 ? 100u + slot : 0xffffffffu) << slot;
        EXPECT_EQ(s.health[slot], slot < 2 ? 3 : 0xff) << slot;
    }
}

}  // namespace

namespace {

// Free play's party: the players' choices lead, the area's free-play cast follows without repeats. Player 2's
// slot is a player's only when player 2 chose; a lone player's second member is the AI's.
TEST_F(Creature, FreePlaysPartyMakesPlayerTwoAPlayerOnlyWhenTheyChose) {
    AreaInfo& row = *AreaInfoGet(0);
    const uint8_t* kept = row.freePlayCast;
    static const uint8_t cast[] = {5, 0, 7, 0, 255};
    row.freePlayCast = cast;
    struct Case {
        const char* name;
        int chosen[2];
        int types[4];  // the carried bytes of the first four slots (-1 none)
        int players;   // slots 0..players-1 carry the player flag
    };
    const Case cases[] = {
        {"player 1 alone", {3, -1}, {3, 5, 7, -1}, 1},
        {"player 1 alone on a cast member", {7, -1}, {7, 5, -1, -1}, 1},
        {"both", {3, 4}, {3, 4, 5, 7}, 2},
        {"both, player 2 on a cast member", {3, 5}, {3, 5, 7, -1}, 2},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i) CarriedPlayerBytes[i] = -1, CarriedPlayerFlags[i] = 0;
        FreePlayChoice[0] = c.chosen[0], FreePlayChoice[1] = c.chosen[1];
        FreePlayPartyChoose(-1, -1, 0, 0);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(CarriedPlayerBytes[i], i < 4 ? c.types[i] : -1) << c.name << ", slot " << i;
            EXPECT_EQ(CarriedPlayerFlags[i], i < c.players ? 1 : 0) << c.name << ", slot " << i;
        }
    }
    // Nobody chose: what was carried stays.
    for (int i = 0; i < 8; ++i) CarriedPlayerBytes[i] = -1, CarriedPlayerFlags[i] = 0;
    CarriedPlayerBytes[0] = 9, CarriedPlayerFlags[0] = 1;
    FreePlayChoice[0] = FreePlayChoice[1] = -1;
    FreePlayPartyChoose(-1, -1, 0, 0);
    EXPECT_EQ(CarriedPlayerBytes[0], 9);
    EXPECT_EQ(CarriedPlayerFlags[0], 1);
    EXPECT_EQ(CarriedPlayerBytes[1], -1);
    row.freePlayCast = kept;
}

}  // namespace
