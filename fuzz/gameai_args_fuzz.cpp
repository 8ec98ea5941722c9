// The game's script words from the fuzzer's bytes: the input, cut at blanks and line ends into at most 64
// words kept in a bounded buffer, is handed to the first run of every action row of the character
// switches, values, paths, locators and snaps (for a character and in the level script), and each word
// to every condition's parameter parser and then to its evaluation, over a small fixed level (locators,
// one placement) and object table (two players, two types of creature). Each run starts from the same
// table, so a run is the same for the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameaiactions.h"
#include "actors/ai/gameaiscript.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

extern GameObject* GameObjectTable;
extern int32_t GameObjectsUsed;

namespace {

constexpr int kWords = 64;
constexpr int kTextBytes = 2048;
constexpr int kObjects = 8;
constexpr int kScriptCharacter = 2;  // the placed guard

using Action = int (*)(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float);

const Action kActions[] = {
    GameAIActActivate, GameAIActDeActivate, GameAIActResetContext, GameAIActTagCharacter, GameAIActSetSide,
    GameAIActKill, GameAIActSetScriptState, GameAIActSetLastSafePathPos, GameAIActSetRespawnLocator,
    GameAIActSetFlag, GameAIActSetLevelFlag, GameAIActSetAreaFlag, GameAIActSetPlayType,
    GameAIActPressSpecialButton, GameAIActPressTagButton, GameAIActPressActionButton, GameAIActUseWeapon,
    GameAIActPressJumpButton, GameAIActAddToSet, GameAIActSetControlSystem, GameAIActSetSpeed,
    GameAIActSetRunSpeed, GameAIActSetWalkSpeed, GameAIActSetHitPoints, GameAIActSetHoverPhase,
    GameAIActSetMaxMovementRange, GameAIActSetDefaultMovementRange, GameAIActSetGravityHeight,
    GameAIActCycleCharacter, GameAIActSetPath, GameAIActGoToLevelPath, GameAIActGoToOriginalPath,
    GameAIActSetLevelPath, GameAIActDumpCollectables, GameAIActSnapToLocator,
    GameAIActSetLocator, GameAIActSetCounterLocator, GameAIActSetTableLocator, GameAIActCallObrin,
    GameAIActSnapToOrigin, GameAIActSetDoomedEscapeLocator, GameAIActSnapToPosition, GameAIActSnapToSockPosition,
    GameAIActResetDoorTrigger, GameAIActPlaceAheadOfPlayer, GameAIActGoToCollectable, GameAIActGoToDoorTrigger,
    GameAIActCanOpenDoors, GameAIActCanShootOffScreen, GameAIActCanCollectCoins, GameAIActKeepWeaponOut,
    GameAIActSnapWeaponOut, GameAIActPrefersPlayers, GameAIActSetBoltsDontGetDeflectedBack,
    GameAIActAttackButtonMash, GameAIActCanShootObstructions, GameAIActSetTaggable, GameAIActCannotDropIn,
    GameAIActCanAttack, GameAIActCanHitForceObjects, GameAIActSetDefensive, GameAIActSetShootOpponents,
    GameAIActSetBoss, GameAIActSetJumping, GameAIActUpdateSockPos, GameAIActSetAIOverrideControl,
    GameAIActSetIgnoreAntinodes, GameAIActSetDontMove, GameAIActCantDie, GameAIActDontSetStoppedFlag,
    GameAIActSetInvulnerable, GameAIActDontPush, GameAIActApplyGravity, GameAIActIgnoreShoveSystem,
    GameAIActCannotBeSeen, GameAIActImmuneToKillTerrain, GameAIActRespawnable, GameAIActDontRaycastLOS,
};

GameObject s_table[64];  // the size of the game-object table
GameObject s_pristine[kObjects];
CharacterPad s_pads[kObjects];
AISysLevel s_level;
AILocator s_locators[4];
AILevelCharacter s_placements[1];
LevelSaveRecord s_record;

// "typeNNN" names type NNN (0 to 99); anything else is unknown.
int TypeFromName(const char* name) {
    if (!name || strncmp(name, "type", 4) != 0) return 255;
    int value = 0, digits = 0;
    for (const char* p = name + 4; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 3) return 255;
        value = value * 10 + (*p - '0');
    }
    return digits && value < 100 ? value : 255;
}

void BuildTable() {
    memset(static_cast<void*>(s_table), 0, sizeof s_table);
    const int types[kObjects] = {1, 2, 5, 5, 6, 6, 7, 8};
    for (int i = 0; i < kObjects; ++i) {
        GameObject& o = s_table[i];
        o.owner = &o;
        o.aiPtr = &o.ai;
        o.ai.gameObject = &o;
        o.ai.levelCharacterIndex = 0xff;
        o.index = uint8_t(i);
        o.partySlot = i < 2 ? uint8_t(i) : 0xff;
        o.typeNumber = int16_t(types[i]);
        o.stateFlags = GOS_USED | GOS_ACTIVE | (i == 0 ? GOS_PLAYER : 0u);
        o.kindFlags = i >= 2 && i < 7 ? GOK_CREATURE : 0u;
        o.controlPtr = &o.control;
        o.control.pad = &s_pads[i];
        o.platformId = -1;
        o.health = 5;
        o.pos = o.at = ZeVec3{float(i), 0.0f, float(i)};
    }
    s_table[kScriptCharacter].ai.levelCharacterIndex = 0;
    memcpy(static_cast<void*>(s_pristine), s_table, sizeof s_pristine);
}

void Reset() {
    memcpy(static_cast<void*>(s_table), s_pristine, sizeof s_pristine);
    for (CharacterPad& pad : s_pads) pad = CharacterPad{};
    s_pads[0].device = 1;
    GameObjectTable = s_table;
    GameObjectsUsed = kObjects;
    PlayerSlots[0] = LeadCharacter = &s_table[0];
    PlayerSlots[1] = &s_table[1];
    LeadCharacter2 = nullptr;
    s_record = LevelSaveRecord{};
    WorldInfo->saveRecord = &s_record;
    WorldInfo->ai = &s_level;
}

bool Setup() {
    ZeConsoleQuietSet(1);
    static AISysGameHooks hooks{};
    hooks.characterType = TypeFromName;
    AISysGameHooksSet(&hooks);
    const char* names[] = {"post_0", "post_1", "post_3", "start"};
    for (int i = 0; i < 4; ++i) {
        snprintf(s_locators[i].name, sizeof s_locators[i].name, "%s", names[i]);
        s_locators[i].pos = ZeVec3{float(10 * i), 0.0f, 0.0f};
    }
    snprintf(s_placements[0].name, sizeof s_placements[0].name, "guard");
    s_placements[0].type = 5;
    s_level.locators = s_locators;
    s_level.locatorCount = 4;
    s_level.levelCharacters = s_placements;
    s_level.levelCharacterCount = 1;
    BuildTable();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    // The words, each ended by a zero, in a buffer the input cannot overrun.
    static char text[kTextBytes];
    char* words[kWords];
    int count = 0;
    size_t used = 0;
    for (size_t i = 0; i < size && count < kWords && used + 1 < sizeof text;) {
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r')) ++i;
        if (i >= size) break;
        words[count++] = &text[used];
        while (i < size && used + 1 < sizeof text && data[i] != ' ' && data[i] != '\t' && data[i] != '\n' &&
               data[i] != '\r')
            text[used++] = data[i] == 0 ? '_' : char(data[i++]);
        text[used++] = 0;
    }
    const float frameTime = 1.0f / 60.0f;
    for (Action action : kActions) {
        Reset();
        AICharacter* c = &s_table[kScriptCharacter].ai;
        action(&s_level, &c->instance, c, words, count, 1, frameTime);
        Reset();
        action(&s_level, nullptr, nullptr, words, count, 1, frameTime);
    }
    Reset();
    AICharacter* c = &s_table[kScriptCharacter].ai;
    for (const AIConditionDef* row = GameAIConditionTable; row->name || row->evaluate; ++row) {
        for (int w = -1; w < count; ++w) {
            const char* word = w < 0 ? nullptr : words[w];
            const intptr_t param = row->parse ? row->parse(&s_level, word) : 0;
            if (!row->evaluate) continue;
            (void)row->evaluate(&s_level, &c->instance, c, word, param);
            (void)row->evaluate(&s_level, nullptr, nullptr, word, param);
        }
    }
    GameObjectTable = nullptr;
    GameObjectsUsed = 0;
    return 0;
}
