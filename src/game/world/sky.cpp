/*
 * Takes the level's sky special out of the scene's own draw and draws it by hand at the camera's
 * position, so that moving never brings the viewer closer to it.
 */
#include "game/world/sky.h"

#include "engine/render/zecamera.h"
#include "game/world/flowservices.h"
#include "game/world/worldinfo.h"

namespace {

// The content name of the sky special.
constexpr const char* kSkyName = "sky";

}  // namespace

int SkyFind(ZeGScn* scene, ZeSpecial* sky) {
    *sky = ZeSpecial{};
    if (!scene || !ZeSpecialFind(scene, sky, kSkyName, 0)) {
        *sky = ZeSpecial{};
        return 0;
    }
    ZeSpecialSetVisible(sky, 0);
    return 1;
}

void SkyDrawAtEye(const ZeSpecial* sky) {
    if (!sky || !sky->scene) return;
    const ZeMtx* own = ZeSpecialMatrix(sky);
    if (!own) return;
    // The copy keeps the special's own rotation and scale; only its translation row is replaced.
    ZeMtx matrix = *own;
    ZeVec3 eye;
    ZeCameraGetPos(&eye);
    matrix.m[3][0] = eye.x;
    matrix.m[3][1] = eye.y;
    matrix.m[3][2] = eye.z;
    ZeSpecialDraw(sky, &matrix);
}

void SkyDraw(struct WorldInfo* world) {
    if (world) SkyDrawAtEye(&world->sky);
}
