#include "actors/blobshadow.h"

#include "actors/animslot.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zeshadow.h"
#include "game/config/chartype.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float SHADOW_LIFT = 0.005f;       // above the ground, clear of its faces
constexpr float SIZE_IS_RADIUS = 99.0f;     // a parameter-block size from which the radius is used
constexpr float HOVER_SHADOW_SCALE = 1.5f;  // type 15 hovering

// The eight corners of a unit octagon in strip order: 0, 1, 7, 2, 6, 3, 5, 4 of the corners counter-
// clockwise from +x.
constexpr float kR = 0.70710678f;
constexpr float kStrip[8][2] = {{1, 0}, {kR, kR}, {kR, -kR}, {0, 1}, {0, -1}, {-kR, kR}, {-kR, -kR}, {-1, 0}};

// The shadows waiting to be queued: their octagons joined into one strip by degenerate triangles, so
// that a frame's shadows take one dynamic geometry (the renderer has few a frame) rather than one each.
constexpr int STORE_VERTICES = 2000;
ZeVtxTC1 s_store[STORE_VERTICES];
int s_stored = 0;

}  // namespace

void BlobShadowDraw(const ZeVec3* ground, float size, int alpha) {
    if (!ground || !ZeShadowsLocatorMaterial() || alpha <= 0 || !(size > 0.0f)) return;
    if (alpha > 255) alpha = 255;
    if (s_stored + 10 > STORE_VERTICES) BlobShadowsFlush();
    const uint32_t colour = static_cast<uint32_t>(alpha) << 24;
    const float y = ground->y + SHADOW_LIFT;
    ZeVtxTC1* out = s_store + s_stored;
    if (s_stored > 0) {
        // Two degenerate triangles from the last octagon's end to this one's start.
        out[0] = out[-1];
        out[1] = {{ground->x + kStrip[0][0] * size, y, ground->z + kStrip[0][1] * size}, {0.0f, 1.0f, 0.0f}, colour,
                  0.0f, 0.0f};
        out += 2;
        s_stored += 2;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = {{ground->x + kStrip[i][0] * size, y, ground->z + kStrip[i][1] * size},
                  {0.0f, 1.0f, 0.0f},
                  colour,
                  0.0f,
                  0.0f};
    s_stored += 8;
}

void BlobShadowsFlush() {
    ZeShadowsQueueStrip(s_store, s_stored);
    s_stored = 0;
}

float BlobShadowFade(const ZeVec3* point, float fadeNear, float fadeFar) {
    ZeVec3 eye;
    ZeCameraGetPos(&eye);
    const float distance = ZeFSqrt(ZeVec3DistSqr(&eye, point, nullptr));
    if (distance <= fadeNear) return 1.0f;
    if (fadeFar <= fadeNear) return 1.0f;
    if (distance >= fadeFar) return 0.0f;
    return 1.0f - (distance - fadeNear) / (fadeFar - fadeNear);
}

float CharacterShadowSize(const GameObject* object) {
    const int slot = object->anim.playSlot;
    if (object->typeNumber == 1 && (slot == ANIMSLOT_RUN || slot == ANIMSLOT_FALL)) return object->radius;
    if (object->typeNumber == 15 && (slot == ANIMSLOT_IDLE2 || slot == ANIMSLOT_HOVERMOVE || slot == ANIMSLOT_HOVERIN ||
                                     slot == ANIMSLOT_HOVERUSEFORCE))
        return HOVER_SHADOW_SCALE * object->radius;
    const float size = object->type && object->type->params ? object->type->params->blobShadowSize : 0.0f;
    return size >= SIZE_IS_RADIUS ? object->radius : size;
}

void CharacterShadowsDraw() {
    const struct WorldInfo* world = WorldInfo;
    const LevelInfo* level = world ? world->levelInfo : nullptr;
    const float fadeNear = level ? level->settings.blobShadowFadeNear : 0.0f;
    const float fadeFar = level ? level->settings.blobShadowFadeFar : 0.0f;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        const GameObject& object = GameObjectTable[i];
        const CharacterControl* control = object.controlPtr;
        // A character the frame does not place (a craft parked for its player) keeps the last on-screen word
        // it had, but casts nothing.
        if ((object.stateFlags & (GOS_USED | GOS_ACTIVE)) != (GOS_USED | GOS_ACTIVE) || object.lifeState != 0 ||
            !control || !object.onScreen || (object.kindFlags & GOK_NOT_PLACED) || !object.type || !object.type->params)
            continue;
        int alpha = object.type->params->blobShadowAlpha;
        if (alpha == 255) alpha = level ? level->blobShadowAlpha : 0;
        const float size = CharacterShadowSize(&object);
        for (const CharacterShadow& record : control->shadows) {
            if (record.groundY == TERRAIN_NO_GROUND) continue;
            const ZeVec3 ground = {record.x, record.groundY, record.z};
            BlobShadowDraw(&ground, size, static_cast<int>(alpha * BlobShadowFade(&ground, fadeNear, fadeFar) + 0.5f));
        }
    }
    BlobShadowsFlush();
}
