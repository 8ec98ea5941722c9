// The zip-up ride: the special-move step of the zip-up types takes a character standing at an active
// zip-up's first point straight to its third point, from where it falls to the ground and lands.
#include "actors/control.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/scene/zespecial.h"
#include "game/camera/splinefollow.h"
#include "game/objects/levelextras.h"
#include "game/terrain/terraincollide.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float ZIPUP_REACH = 1.0f;         // from the first point, in the horizontal plane
constexpr float ZIPUP_REACH_HEIGHT = 2.0f;  // the most the first point may lie above or below the character
constexpr float ZIPUP_SPEED = 8.0f;         // the ride takes the spline's length / this
constexpr float ZIPUP_GROUND_RANGE = 5.0f;  // ground must lie this close below the third point

}  // namespace

int CharacterSpecialMoveStep(GameObject* character, int specialPressed) {
    const struct WorldInfo* world = WorldInfo;
    CharacterControl* control = character ? character->controlPtr : nullptr;
    if (!specialPressed || !control || !world || !world->zipUps || control->action > ACTION_MOVE) return 0;
    for (int i = 0; i < world->zipUpCount; ++i) {
        const ZipUp& zip = world->zipUps[i];
        if (!zip.state || !zip.spline || zip.spline->count < 3) continue;
        const ZeVec3 first = ZeSplinePoint(zip.spline, 0);
        const float dx = first.x - character->pos.x, dz = first.z - character->pos.z;
        if (dx * dx + dz * dz > ZIPUP_REACH * ZIPUP_REACH || ZeFAbs(first.y - character->pos.y) > ZIPUP_REACH_HEIGHT)
            continue;
        const ZeVec3 end = ZeSplinePoint(zip.spline, 2);
        // A ride that would leave the character over nothing is not taken.
        if (GroundProbe(&end, nullptr, ZIPUP_GROUND_RANGE, -1) == TERRAIN_NO_GROUND) continue;
        CharacterMoveTo(character, &end, SplineLength(zip.spline, 0) / ZIPUP_SPEED);
        return 1;
    }
    return 0;
}
