// The characters' and the game's services the game's script words call, stood in for the fuzz build
// (which has no characters, camera, HUD or per-level logic): nobody is found by name, tagged, activated,
// killed or moved by the snap's refresh; no path is found; categories, swords and force answer no.
#include <cstdint>

#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "engine/core/VuMath.h"
#include "game/cutscene/cut.h"

struct GameObject;
struct CharacterControl;
struct ForceObject;
struct ZeCamera;
struct AILocator;

GameObject* GameCharacterFind(AISysLevel*, const char*, int) { return nullptr; }
const char* CharacterNameFromId(int) { return nullptr; }
int CharacterTagTo(GameObject*, GameObject*) { return 0; }
void PlayerCharactersRefresh() {}
void CreatureActivate(GameObject*, AISysLevel*) {}
int CreatureControlReset(CharacterControl*) { return -1; }
void CreatureSnapRefresh(GameObject*) {}
void CreatureGroundProbe(GameObject*) {}
int GameObjectKill(GameObject*, int) { return 0; }
int CharacterCanSwordFight(const GameObject*) { return 0; }
int CharacterUsingForceOn(const GameObject*, const ForceObject*) { return 0; }
int ForceFreezeState(const GameObject*) { return 0; }
int CratesFallingWithBaddies() { return 0; }
float GameObjectsLeashStrength = 0.0f;
uint64_t GameObjectsLiveSetMask = 0;
int HintCurrentId() { return 0; }
int HintIsAvailable(int) { return 0; }
int HintIsComplete(int) { return 0; }
int RaceStage() { return 0; }
AILocator* HubCounterLocatorPick(int) { return nullptr; }
AILocator* HubTableLocatorPick() { return nullptr; }
void HubCallObrin(GameObject*) {}
ZeVec3 SnapPoint = {0.0f, 0.0f, 0.0f};
AIPath* AIPathFind(AISysLevel*, const char*) { return nullptr; }
int AIPathLocate(AISysLevel*, const ZeVec3*, AIPath*, AIPathPos* pos, int) {
    if (pos) pos->flags &= static_cast<uint16_t>(~AIPOS_VALID);
    return 0;
}
void CharacterBigJump(const ZeVec3*, GameObject*, const ZeVec3*, int, float) {}
// No cut scene plays or has started; there is no game camera.
int32_t CutScenePlayingIds[2] = {-1, -1};
uint8_t CutSceneStartedFlags[CUT_SCENE_COUNT];
struct GameCamera* GameCameraGet() { return nullptr; }
