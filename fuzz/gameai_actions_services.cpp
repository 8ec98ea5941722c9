// The characters', combat's, parts', camera's, HUD's and audio's services the game's script actions call,
// stood in for the fuzz build (which has none of them): nobody is made, damaged, turned or seen; no part,
// debris, controller, cut scene, camera cut, message or sound starts; no explosion kind or connection flag
// is known; the per-level rows do nothing and are done.
#include <cstdint>

#include "actors/ai/gameai.h"
#include "engine/core/zemath.h"
#include "actors/ai/gameaiactions.h"
#include "actors/combat/combat.h"
#include "actors/combat/forceback.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/hits.h"
#include "actors/pairs.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "frontend/audio.h"
#include "frontend/hud.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/objects/obstacle.h"

// Creation yields null whatever path or names it is given, so a caller in this build gets no
// controller to pass to AIPathCnxControllerAddFrames.
AIPathCnxController* AIPathCnxControllerCreate(AIPathCnxControllerSet*, struct WorldInfo*, AISysLevel*, AIPath*,
                                               const char*, const char*, const char*, int, int) {
    return nullptr;
}
int AIPathCnxControllerAddFrames(AIPathCnxController*, float, float) { return 0; }
// Zero has no bits set, so combining it into a flag word with OR changes nothing.
uint32_t GameAICnxFlagFromName(const char*) { return 0; }
int CharPairsCanSee(const CharPairs*, const GameObject*, const GameObject*) { return 0; }
int CharacterDamage(GameObject*, GameObject*, int) { return 0; }
void CharacterTurnTo(GameObject*, const ZeVec3*, float, float, int, int) {}
int CreatureChangeType(GameObject*, int, int) { return 0; }
// Stays zero even after CreatureSnapToSpeed, which stores nothing.
float CreatureCurrentSpeed(const GameObject*) { return 0.0f; }
void CreatureSnapToSpeed(GameObject*, int, int) {}
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
void CrateDrop(GameObject*, float, float) {}
int CutScenePlay(int) { return 0; }
void ForceBackStart(GameObject*, float) {}
void ForceBackStop() {}
void ForceFreezeNotify(GameObject*, GameObject*) {}
void ForceObjectPartLanded(Part*) {}
void ThrownPieceHitTest(Part*) {}
// Minus one cannot be mistaken for a table index, as 0 could; PartDebrisTypeFind answers the same
// way.
int ExplosionKindFind(const EffectList*, const char*) { return -1; }
Part* PartPool() {
    // Static storage gives each call the same PART_POOL_SIZE entries, so a caller can walk the
    // whole pool without a null check. Anything written to an entry stays for later inputs, since
    // PartKill leaves the pool untouched.
    static Part pool[PART_POOL_SIZE];
    return pool;
}
Part* PartSpawn(const PartSpawnDesc*) { return nullptr; }
void PartKill(Part*, int) {}
// The result goes out through the pointer, so it has to be written even here: an empty body would
// leave the caller reading an unset matrix.
void PartMatrixFromSource(ZeMtx* out, const ZeVec3*, const ZeVec3*) { ZeMtxIdentity(out); }
ZeGobj* PartModelOfSpecial(const ZeSpecial*) { return nullptr; }
int PartDebrisTypeFind(const char*) { return -1; }
void GameCameraCut(const ZeVec3*, const ZeVec3*, float, float, float, float, int, int) {}
void GameCameraJudder(struct GameCamera*, float, int, int) {}
void GameCameraReset(struct GameCamera*) {}
void ShowMessageText(int, int) {}
void HideMessageText() {}
void HintSetComplete(int) {}
ObjectController* ObjectControllerCreate(ObjectControllerPool*, const char*) { return nullptr; }
int ObjectControllerAddFrames(ObjectController*, float, float) { return 0; }
void SfxPlayScheduled(const char*, float, int, float, const float*) {}

// The parameter list has to match the handler type of the action table. Returning 1 makes
// RunFrames in gameai_actions_fuzz.cpp stop after frame 0; returning 0 would have the row called
// for all four frames.
#define GAME_AI_DONE_ROW(name)                                                                        \
    int name(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
// These rows ignore their argument words, so different arguments give the same result.
GAME_AI_DONE_ROW(GameAIActZorvak)
GAME_AI_DONE_ROW(GameAIActSetLapTime)
GAME_AI_DONE_ROW(GameAIActCreatePod)
GAME_AI_DONE_ROW(GameAIActMushroomCollapse)
GAME_AI_DONE_ROW(GameAIActBoulderSection)
