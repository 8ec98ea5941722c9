// The game's script words from the fuzzer's bytes: the input, cut at blanks and line ends into at most 64
// words kept in a bounded buffer, is handed to the first run of every action row of the character
// switches, values, paths, locators and snaps (for a character and in the level script), and each word
// to every condition's parameter parser and then to its evaluation, over a small fixed level (locators,
// one placement) and object table (two players, two types of creature). Each run starts from the same
// table, so a run is the same for the same bytes.
#include <cstdint>

#include "actors/ai/aiscript.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiscript.h"
#include "gameai_fuzz_common.h"

namespace {

using namespace gameaifuzz;

constexpr int kWords = 64;

using Action = int (*)(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float);

const Action kActions[] = {
    GameAIActActivate,
    GameAIActDeActivate,
    GameAIActResetContext,
    GameAIActTagCharacter,
    GameAIActSetSide,
    GameAIActKill,
    GameAIActSetScriptState,
    GameAIActSetLastSafePathPos,
    GameAIActSetRespawnLocator,
    GameAIActSetFlag,
    GameAIActSetLevelFlag,
    GameAIActSetAreaFlag,
    GameAIActSetPlayType,
    GameAIActPressSpecialButton,
    GameAIActPressTagButton,
    GameAIActPressActionButton,
    GameAIActUseWeapon,
    GameAIActPressJumpButton,
    GameAIActAddToSet,
    GameAIActSetControlSystem,
    GameAIActSetSpeed,
    GameAIActSetRunSpeed,
    GameAIActSetWalkSpeed,
    GameAIActSetHitPoints,
    GameAIActSetHoverPhase,
    GameAIActSetMaxMovementRange,
    GameAIActSetDefaultMovementRange,
    GameAIActSetGravityHeight,
    GameAIActCycleCharacter,
    GameAIActSetPath,
    GameAIActGoToLevelPath,
    GameAIActGoToOriginalPath,
    GameAIActSetLevelPath,
    GameAIActDumpCollectables,
    GameAIActSnapToLocator,
    GameAIActSetLocator,
    GameAIActSetCounterLocator,
    GameAIActSetTableLocator,
    GameAIActCallObrin,
    GameAIActSnapToOrigin,
    GameAIActSetDoomedEscapeLocator,
    GameAIActSnapToPosition,
    GameAIActSnapToSockPosition,
    GameAIActResetDoorTrigger,
    GameAIActPlaceAheadOfPlayer,
    GameAIActGoToCollectable,
    GameAIActGoToDoorTrigger,
    GameAIActCanOpenDoors,
    GameAIActCanShootOffScreen,
    GameAIActCanCollectCoins,
    GameAIActKeepWeaponOut,
    GameAIActSnapWeaponOut,
    GameAIActPrefersPlayers,
    GameAIActSetBoltsDontGetDeflectedBack,
    GameAIActAttackButtonMash,
    GameAIActCanShootObstructions,
    GameAIActSetTaggable,
    GameAIActCannotDropIn,
    GameAIActCanAttack,
    GameAIActCanHitForceObjects,
    GameAIActSetDefensive,
    GameAIActSetShootOpponents,
    GameAIActSetBoss,
    GameAIActSetJumping,
    GameAIActUpdateSockPos,
    GameAIActSetAIOverrideControl,
    GameAIActSetIgnoreAntinodes,
    GameAIActSetDontMove,
    GameAIActCantDie,
    GameAIActDontSetStoppedFlag,
    GameAIActSetInvulnerable,
    GameAIActDontPush,
    GameAIActApplyGravity,
    GameAIActIgnoreShoveSystem,
    GameAIActCannotBeSeen,
    GameAIActImmuneToKillTerrain,
    GameAIActRespawnable,
    GameAIActDontRaycastLOS,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (Setup(), true);
    (void)ready;
    char* words[kWords];
    const int count = SplitWords(data, size, words, kWords);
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
    Clear();
    return 0;
}
