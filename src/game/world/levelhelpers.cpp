// The framework the per-level logic is built on: the shared level state, the callback trampolines, the
// fade specials, the exit choice and the level endings.
#include <cstring>

#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/levels/storylevels.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"
#include "game/objects/pickups.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"

LevelState LevelShared;

void LevelStateClear() {
    // The first seven items; the timer and the sound latches belong to the callbacks that use them.
    memset(&LevelShared, 0, offsetof(LevelState, timer));
    LevelPatternsClear();
    StoryLevelsStateClear();
}

void LevelDrawCall() {
    if (WorldInfo && WorldInfo->levelInfo && WorldInfo->levelInfo->draw2D) WorldInfo->levelInfo->draw2D();
}

void LevelUpdateCall() {
    if (WorldInfo && WorldInfo->levelInfo && WorldInfo->levelInfo->update) WorldInfo->levelInfo->update();
}

void LevelRenderCall() {
    if (WorldInfo && WorldInfo->levelInfo && WorldInfo->levelInfo->render3D) WorldInfo->levelInfo->render3D();
}

// --- Fade specials ---

namespace {

constexpr int kRaysLevel = 40;
constexpr uint32_t kPlatformWorked = 0x101;

const ZeMtx* SpecialMatrix(const ZeSpecial& special) {
    const ZeSpecialObj* object = special.obj.get();
    if (!object) return nullptr;
    if (const ZeGScnInst* instance = object->instance.get())
        return instance->overrideMatrix ? instance->overrideMatrix.get() : &instance->matrix;
    return &object->matrix;
}

}  // namespace

void FadeSpecialsDraw() {
    const int level = WorldInfo ? WorldInfo->levelNumber : -1;
    const float nearDistance = level == kRaysLevel ? 1.0f : 0.5f;
    const float farDistance = 2.0f;
    ZeVec3 camera;
    if (const float* matrix = GameCameraMatrix())
        camera = ZeVec3{matrix[12], matrix[13], matrix[14]};
    else
        ZeCameraGetPos(&camera);
    for (int i = 0; i < 8; ++i) {
        ZeSpecial& special = FadeSpecials[i];
        if (!special.scene) continue;
        // Level 40's two rays show only while their platform (force slots 1 and 2) is worked.
        if (level == kRaysLevel && i < 2 &&
            !(LevelForceSlots[1 + i] && (LevelForceSlots[1 + i]->flags & kPlatformWorked)))
            continue;
        const ZeMtx* matrix = SpecialMatrix(special);
        if (!matrix) continue;
        const ZeVec3 at{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
        const float distance = ZeVec3Dist(&camera, &at, nullptr);
        if (distance < nearDistance) continue;
        const float alpha = distance >= farDistance ? 1.0f : (distance - nearDistance) / (farDistance - nearDistance);
        if (alpha > 0.0f) ZeSpecialDrawAlpha(&special, matrix, alpha);
    }
}

void RippleEffectsRelease(struct WorldInfo* world) {
    if (!world || !world->rippleEffects) return;
    for (int i = 0; i < world->rippleEffectCount; ++i) {
        RippleEffect& ripple = world->rippleEffects[i];
        if (!ripple.material) continue;
        // The texture entry was made for this material alone. Deleting the material only drops its
        // reference (a count of zero frees nothing), so the entry goes too: otherwise every load of a
        // level with ripples would keep one more texture for the rest of the run.
        const int tid = ripple.material->tid;
        ZeMtlDelete(ripple.material);
        if (tid > 0) ZeTexDelete(tid);
        ripple.material = nullptr;
    }
}

namespace {

constexpr int kRippleTypeSplash = 1;
constexpr int kRippleEffectKind = 15;
constexpr float kSplashSpread = 3.0f;
constexpr float kSplashProbeRange = 5.0f;

// A matrix at point whose up axis is the ground's normal.
ZeMtx GroundMatrix(const ZeVec3& point, const ZeVec3& up) {
    const ZeVec3 ahead{0.0f, 0.0f, 1.0f};
    ZeVec3 right{up.y * ahead.z - up.z * ahead.y, up.z * ahead.x - up.x * ahead.z, up.x * ahead.y - up.y * ahead.x};
    if (ZeVec3Normalise(&right, &right) <= 0.0f) right = ZeVec3{1.0f, 0.0f, 0.0f};
    const ZeVec3 forward{right.y * up.z - right.z * up.y, right.z * up.x - right.x * up.z,
                         right.x * up.y - right.y * up.x};
    ZeMtx m;
    ZeMtxIdentity(&m);
    m.m[0][0] = right.x, m.m[0][1] = right.y, m.m[0][2] = right.z;
    m.m[1][0] = up.x, m.m[1][1] = up.y, m.m[1][2] = up.z;
    m.m[2][0] = forward.x, m.m[2][1] = forward.y, m.m[2][2] = forward.z;
    m.m[3][0] = point.x, m.m[3][1] = point.y, m.m[3][2] = point.z;
    return m;
}

}  // namespace

void RippleSplashSpawn() {
    const struct WorldInfo* world = WorldInfo;
    if (!world || !world->rippleEffects) return;
    const int ripple = world->rippleTypes[kRippleTypeSplash];
    if (ripple < 0 || ripple >= world->rippleEffectCount) return;
    // An offset of up to 3 units each way, turned by the camera's yaw.
    const float* camera = GameCameraMatrix();
    ZeVec3 offset;
    for (float* axis : {&offset.x, &offset.y, &offset.z})
        *axis = static_cast<float>(GameRand()) / 65535.0f * 2.0f * kSplashSpread - kSplashSpread;
    if (camera) ZeVec3RotateY(&offset, &offset, ZeAtan2Angle(camera[8], camera[10]));
    ZeVec3 centre;
    if (CutScenePlaying()) {
        if (!camera) return;
        centre = ZeVec3{camera[12] + camera[8], camera[13] + camera[9], camera[14] + camera[10]};
    } else if (!LevelExitQuery(&centre, nullptr)) {
        return;
    }
    ZeVec3 point;
    ZeVec3Add(&point, &centre, &offset);
    const float height = GroundProbe(&point, nullptr, kSplashProbeRange, -1);
    if (height == TERRAIN_NO_GROUND) return;
    // Only over water (kinds 24 and 25) with nothing beneath its surface.
    const int kind = TerrainLastSurfaceKind();
    if ((kind != 24 && kind != 25) || TerrainSecondHeight() != TERRAIN_NO_GROUND) return;
    point.y = height + 0.01f;
    const ZeMtx ground = GroundMatrix(point, TerrainLastGroundNormal());
    ZeFlowNote("RippleSplash", ripple);
    RippleEffectSpawn(&ground, &world->rippleEffects[ripple], kRippleEffectKind);
}

// --- Exits ---

int LevelExitQuery(ZeVec3* position, LevelExitRecord* record) {
    const GameObject* lead = LeadCharacter ? LeadCharacter : PlayerSlots[0];
    if (!lead || !position) return 0;
    *position = lead->pos;
    if (record) {
        // Where the lead stands on the camera rails: its sock (255 off a rail), the position's valid byte
        // and its distance along the sock.
        const SockPos& rail = lead->railPos;
        record->section = rail.sock < 0 ? 255 : static_cast<uint8_t>(rail.sock);
        record->flags = rail.valid;
        record->value = rail.sock < 0 || !WorldInfo ? 0.0f : SockDistanceAlong(WorldInfo->rails, &rail);
    }
    return 1;
}

int PointInRectXZ(float x, float z, float minX, float minZ, float maxX, float maxZ) {
    return x >= minX && x <= maxX && z >= minZ && z <= maxZ ? 1 : 0;
}

void ExitChooseByArea(const ZeVec3* position, int a, int b) {
    const struct WorldInfo* world = WorldInfo;
    if (!world || !world->hasBackExit) return;
    ZeVec3 asked;
    if (!position) {
        if (!LevelExitQuery(&asked, nullptr)) return;
        position = &asked;
    }
    ExitLevelChoice = PointInRectXZ(position->x, position->z, world->backExitMin.x, world->backExitMin.z,
                                    world->backExitMax.x, world->backExitMax.z)
                          ? a
                          : b;
}

// {level, inside, outside, added to outside in free play}: free play skips the chapter's outro.
const LevelBackExitRow LevelBackExitTable[LEVEL_BACK_EXIT_ROWS] = {
    {9, 8, 10, 0},      {10, 9, 11, 0},     {11, 10, 12, 1},    {18, 17, 19, 0},    {19, 18, 20, 0}, {20, 19, 21, 1},
    {37, 36, 38, 0},    {38, 37, 39, 0},    {39, 38, 40, 0},    {40, 39, 41, 0},    {41, 40, 42, 1}, {46, 45, 47, 0},
    {47, 46, 48, 0},    {48, 47, 49, 0},    {55, 56, 58, 0},    {58, 55, 57, 0},    {66, 65, 67, 0}, {67, 66, 68, 0},
    {68, 67, 69, 0},    {69, 68, 70, 0},    {70, 69, 71, 0},    {91, 92, 90, 0},    {93, 92, 95, 2}, {94, 88, 89, 0},
    {101, 100, 102, 0}, {102, 101, 103, 0}, {103, 102, 104, 0}, {108, 109, 107, 0}, {56, 54, 55, 0}, {57, 58, 59, 2},
};

const LevelBackExitRow* LevelBackExitFind(int level) {
    for (const LevelBackExitRow& row : LevelBackExitTable)
        if (row.level == level) return &row;
    return nullptr;
}

int LevelBackExitChoose(int level) {
    const LevelBackExitRow* row = LevelBackExitFind(level);
    if (!row) return 0;
    ExitChooseByArea(nullptr, row->inside, row->outside + (FreePlay ? row->freePlayStep : 0));
    return 1;
}

// --- Endings ---

void LevelEndDirect(int level) {
    NextLevel = level;
    LevelFinished = 1;
    if (StreamLevel != -1) StreamContinue = 1;
}

void LevelCompleteAtExit() {
    if (ExitLevelChoice != -1) {
        NextLevel = ExitLevelChoice;
        return;
    }
    const struct WorldInfo* world = WorldInfo;
    const AreaInfo* area = world ? AreaInfoGet(world->areaNumber) : nullptr;
    if (!area || !area->levels) {
        NextLevel = LEVEL_STATUS;
        return;
    }
    NextLevel = LEVEL_HUB;
    for (int i = 0; area->levels[i] != -1; ++i)
        if (area->levels[i] == world->levelNumber) {
            if (area->levels[i + 1] != -1) NextLevel = area->levels[i + 1];
            break;
        }
}

void PickupGroupReleaseOnce(int group, int condition) {
    if (group < 0 || group >= static_cast<int>(sizeof PickupGroupReleased) || PickupGroupReleased[group] || !condition)
        return;
    PickupGroupReleased[group] = 1;
    PickupGroupRelease(group);
}
