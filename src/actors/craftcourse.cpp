// The course's rules for the players' craft: held on the rail's course, and two players' craft kept together.
#include "actors/craftcourse.h"

#include <cmath>

#include "actors/craft.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/camera/socksys.h"
#include "game/cutscene/cut.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

const SockSys* Rails() { return WorldInfo && !WorldInfo->noRails ? WorldInfo->rails : nullptr; }

bool Flying(const GameObject* craft) {
    return craft && (craft->stateFlags & GOS_PLAYER) && craft->lifeState == LIFE_ALIVE && craft->controlPtr &&
           !craft->controlPtr->fallState && CharacterCraftMotion(craft);
}

// Its player's stick rests: the keys (or the pad) let go.
bool StickAtRest(const GameObject* craft) {
    const CharacterPad* pad = craft->controlPtr->pad;
    return !pad || !(pad->stick > 0.0f);
}

// The course where a craft is, seen from above: the unit direction across it (from its a side to its b
// side), its width and how far across it the craft is.
struct CourseAcross {
    ZeVec3 across;
    float width, from;
};
bool AcrossCourse(const GameObject* craft, CourseAcross* out) {
    ZeVec3 a, b;
    if (!SockSpanAt(Rails(), &craft->railPos, &a, &b)) return false;
    const float x = b.x - a.x, z = b.z - a.z;
    const float width = std::sqrt(x * x + z * z);
    if (!(width > 0.0f)) return false;
    out->across = {x / width, 0.0f, z / width};
    out->width = width;
    out->from = (craft->pos.x - a.x) * out->across.x + (craft->pos.z - a.z) * out->across.z;
    return true;
}

// The resting craft keeps the flying one's pace along the course; its own way across it is left to it.
void CarryAlong(GameObject* resting, const GameObject* flying) {
    CourseAcross course;
    if (!AcrossCourse(flying, &course)) return;
    const ZeVec3 along = {course.across.z, 0.0f, -course.across.x};
    const float change = ZeVec3Dot(&flying->vel, &along) - ZeVec3Dot(&resting->vel, &along);
    ZeVec3 step;
    ZeVec3Scale(&step, &along, change);
    ZeVec3Add(&resting->vel, &resting->vel, &step);
}

}  // namespace

void CraftHoldOnCourse(GameObject* craft) {
    if (!VehicleLevel || !craft || !CharacterCraftMotion(craft)) return;
    // Across a rail's end onto the next rail of the course it passes on.
    SockPos now;
    SockPosUpdate(Rails(), &craft->pos, craft->railPos.sock, craft->railPos.segment, &now);
    if (now.sock >= 0 && now.sock != craft->railPos.sock) return;
    ZeVec3 moved;
    if (!SockHoldInside(Rails(), &craft->railPos, craft->radius, &craft->pos, &moved)) return;
    const float pushed = ZeVec3Dot(&moved, &moved);
    if (!(pushed > 0.0f)) return;
    // Only the part of the velocity into the side (against the push back) goes.
    const float into = ZeVec3Dot(&craft->vel, &moved);
    if (into >= 0.0f) return;
    ZeVec3 part;
    ZeVec3Scale(&part, &moved, into / pushed);
    ZeVec3Sub(&craft->vel, &craft->vel, &part);
}

void CraftPlaceBeside(GameObject* craft, const GameObject* other) {
    if (!craft || !other) return;
    const float beside = PartyBesideDistance(craft->contactRadius, other->contactRadius);
    ZeVec3 way = {1.0f, 0.0f, 0.0f};
    CourseAcross course;
    if (AcrossCourse(other, &course)) {
        // Toward the course's middle: the side with the more room.
        ZeVec3Scale(&way, &course.across, course.from > course.width / 2.0f ? -1.0f : 1.0f);
    }
    craft->pos = {other->pos.x + way.x * beside, other->pos.y, other->pos.z + way.z * beside};
    craft->lastPos = craft->pos;
    craft->vel = other->vel;
    craft->yaw = other->yaw;
    craft->facingNow = other->facingNow;
    craft->facingWanted = other->facingWanted;
    GameObjectPlace(craft);
    SockPosUpdate(Rails(), &craft->pos, other->railPos.sock, other->railPos.segment, &craft->railPos);
}

void CraftsTogetherStep() {
    if (!VehicleLevel || CutScenePlaying() || CutSceneInputLock >= 2 || MenuInputLock >= 2) return;
    GameObject* first = PlayerSlots[0];
    GameObject* second = PlayerSlots[1];
    if (!Flying(first) || !Flying(second)) return;
    const SockSys* rails = Rails();
    if (first->railPos.sock < 0 || first->railPos.sock != second->railPos.sock) return;
    // A player who lets go is carried along by the other.
    const bool firstRests = StickAtRest(first), secondRests = StickAtRest(second);
    if (secondRests && !firstRests)
        CarryAlong(second, first);
    else if (firstRests && !secondRests)
        CarryAlong(first, second);
    float ahead = SockDistanceAlong(rails, &first->railPos) - SockDistanceAlong(rails, &second->railPos);
    // Round a looped rail, the shorter way.
    const Sock* sock = SockGet(rails, first->railPos.sock);
    if (sock && sock->looped && sock->totalLength > 0.0f) ahead = std::remainder(ahead, sock->totalLength);
    if (ahead > CRAFT_TRAIL_REACH)
        CraftPlaceBeside(second, first);
    else if (-ahead > CRAFT_TRAIL_REACH)
        CraftPlaceBeside(first, second);
}
