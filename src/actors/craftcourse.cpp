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

// The unit direction along the rail where a craft is (seen from above), or none.
bool AlongCourse(const GameObject* craft, ZeVec3* along) {
    ZeVec3 a, b;
    if (!SockSpanAt(Rails(), &craft->railPos, &a, &b)) return false;
    const float acrossX = b.x - a.x, acrossZ = b.z - a.z;
    const float span = std::sqrt(acrossX * acrossX + acrossZ * acrossZ);
    if (!(span > 0.0f)) return false;
    *along = {acrossZ / span, 0.0f, -acrossX / span};
    return true;
}

// The resting craft keeps the flying one's pace along the course; its own way across it is left to it.
void CarryAlong(GameObject* resting, const GameObject* flying) {
    ZeVec3 along;
    if (!AlongCourse(flying, &along)) return;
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
    ZeVec3 a, b;
    if (SockSpanAt(Rails(), &other->railPos, &a, &b)) {
        const float acrossX = b.x - a.x, acrossZ = b.z - a.z;
        const float span = std::sqrt(acrossX * acrossX + acrossZ * acrossZ);
        if (span > 0.0f) {
            // Toward the course's middle: the side with the more room.
            const float from = ((other->pos.x - a.x) * acrossX + (other->pos.z - a.z) * acrossZ) / span;
            const float sign = from > span / 2.0f ? -1.0f : 1.0f;
            way = {sign * acrossX / span, 0.0f, sign * acrossZ / span};
        }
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
