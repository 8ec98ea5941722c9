// The game services the level objects, pickups and force objects call, stood in for the fuzz build
// (which has no game tier): no characters or parts, sounds, draws and camera moves that do nothing, the
// game's random numbers and the shared level state (the released pickup groups).
#include <cstdint>

#include "engine/core/VuMath.h"
#include "frontend/options.h"
#include "game/world/levels.h"

struct GameObject;
struct GameCamera;
struct EffectList;

GameObject* GameObjectTable = nullptr;
int32_t GameObjectsUsed = 0;
uint32_t AreaFlagWord = 0;
void PadRumble(int, float) {}
void CharacterActionReset(GameObject*) {}
void ForceFreezeRelease(GameObject*) {}
void PartDebrisSpawn(int, const ZeVec3*, int) {}
void EffectSpawn(EffectList*, int, const ZeVec3*) {}
struct Part;
Part* PartTypeSpawnAt(int, const ZeVec3*) { return nullptr; }
void EffectParticleSpawn(int, const ZeVec3*, const ZeMtx*, float, float) {}
struct GameCamera* GameCamera = nullptr;
void GameCameraShake(struct GameCamera*, float, float, float) {}
void CameraBlendStart(struct GameCamera*, float, float) {}
void PlaySfxAt(int, const float*) {}
void PlaySfxByName(const char*, const float*) {}
void PlaySfxNamedVolume(const char*, const float*, float) {}
void PlaySfxLoop(const char*, const float*, float) {}
void HudMarkerText(const float*) {}
void PickupSparkleEmit(const ZeVec3*, int) {}
int PartCountOfType(int) { return 0; }
int32_t VehicleLevel = 0;
int GameSpecialSlotDraw(int, const ZeMtx*) { return 0; }
OptionsRecord OptionsSaved;
LevelState LevelShared;

namespace {
uint32_t s_rand = 12345;
}
int GameRand() {
    s_rand = (s_rand * 9421u + 1u) & 0xFFFFu;
    return static_cast<int>(s_rand);
}
void MatrixRotateOrdered(ZeMtx*, int, int, int, int) {}
