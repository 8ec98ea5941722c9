// Walking through a level's door: a player's character (or one whose script lets it use doors) that
// crosses a door's plane within its radius between one frame and the next enters it, and the door's level
// follows. In the hub only the doors of the chapters and episodes the player has opened count.
#include <cmath>

#include "actors/ai/aiscriptvars.h"
#include "actors/gameobject.h"
#include "engine/core/zestring.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "frontend/menus/menu.h"
#include "game/camera/gamecamera.h"
#include "game/levels/hub.h"
#include "game/levels/levelsteps.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/worldinfo.h"

namespace {

// Content: the hub's doors to the episodes' wings, and level 112's control-room door and its script
// variable.
const char* const EPISODE_WING_DOORS[3] = {"door_to_e1", "door_to_e2", "door_to_e3"};
constexpr int CONTROL_ROOM_LEVEL = 112;
const char* const CONTROL_ROOM_VAR = "InControlRoom";
const char* const CONTROL_ROOM_DOOR = "door_control";

ZeVec3 Sub(const ZeVec3& a, const ZeVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const ZeVec3& a, const ZeVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whether a door counts for a crossing in the hub.
bool HubDoorCounts(const LevelDoor& door) {
    if (door.targetArea == AREA_HUB && door.targetEpisode == -1) {
        for (int e = 0; e < 3; ++e)
            if (ZeStrICmp(door.name, EPISODE_WING_DOORS[e]) == 0) return HubGateOpen(e) > 0;
        return true;
    }
    if (door.targetArea == AREA_BONUS || door.targetEpisode != -1)
        return door.targetArea >= 0 && door.targetArea < AREA_COUNT && GameState.areas[door.targetArea].unlocked;
    return false;
}

// Whether the move from previous to current crosses the plane (from its back, or either way for a two-way
// door) within its radius.
bool Crossed(const LevelDoorPlane& plane, bool twoWay, const ZeVec3& previous, const ZeVec3& current) {
    if (!plane.valid) return false;
    const float d0 = Dot(plane.normal, Sub(previous, plane.point));
    const float d1 = Dot(plane.normal, Sub(current, plane.point));
    const bool forward = d0 < 0.0f && d1 >= 0.0f;
    const bool backward = twoWay && d0 >= 0.0f && d1 < 0.0f;
    if (!forward && !backward) return false;
    const float t = std::fabs(d0) / (std::fabs(d0) + std::fabs(d1));
    const ZeVec3 at = {previous.x + (current.x - previous.x) * t, previous.y + (current.y - previous.y) * t,
                       previous.z + (current.z - previous.z) * t};
    const ZeVec3 off = Sub(at, plane.point);
    return Dot(off, off) < plane.radiusSq;
}

bool InControlRoom() {
    const ScriptMessage* var = ScriptVarFind(AIBuffer, CONTROL_ROOM_VAR, 0);
    return var && var->value == 1.0f;
}

}  // namespace

int LevelDoorPlaneMake(const ZeSpline* spline, LevelDoorPlane* plane) {
    *plane = LevelDoorPlane{};
    if (!spline || spline->count < 4 || !spline->points) return 0;
    ZeVec3 p[4];
    for (int i = 0; i < 4; ++i) p[i] = ZeSplinePoint(spline, i);
    const ZeVec3 mean = {(p[0].x + p[1].x + p[2].x + p[3].x) * 0.25f, (p[0].y + p[1].y + p[2].y + p[3].y) * 0.25f,
                         (p[0].z + p[1].z + p[2].z + p[3].z) * 0.25f};
    const ZeVec3 u = Sub(p[1], p[0]), v = Sub(p[2], p[0]);
    ZeVec3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = std::sqrt(Dot(n, n));
    float radiusSq = 0.0f;
    for (const ZeVec3& point : p) {
        const ZeVec3 d = Sub(point, mean);
        if (Dot(d, d) > radiusSq) radiusSq = Dot(d, d);
    }
    if (!(length > 1e-6f) || !(radiusSq > 0.0f)) return 0;
    n = {n.x / length, n.y / length, n.z / length};
    *plane = LevelDoorPlane{mean, n, radiusSq, 1};
    return 1;
}

void DoorCrossCheck(GameObject* character) {
    struct WorldInfo* world = WorldInfo;
    if (!character || NextLevel != -1 || !world || !world->levelDoors) return;
    // A player's character, or one whose script lets it use doors ("CanOpenDoors").
    if (!(character->stateFlags & GOS_PLAYER) && !(character->abilityFlags & ABILITY_OPEN_DOORS)) return;
    const bool hub = world->areaNumber == AREA_HUB;
    const bool controlRoom = world->levelNumber == CONTROL_ROOM_LEVEL && InControlRoom();
    // The door planes are met at the body's middle, not at its feet.
    const float raise = (character->heightTop + character->heightBottom) * character->scale * 0.5f;
    const ZeVec3 previous = {character->lastPos.x, character->lastPos.y + raise, character->lastPos.z},
                 current = {character->pos.x, character->pos.y + raise, character->pos.z};
    for (int i = 0; i < world->levelDoorCount; ++i) {
        LevelDoor& door = world->levelDoors[i];
        if (door.flags & LEVEL_DOOR_DO_NOT_USE) continue;
        // The control room's door ends the check where it stands in the list, crossed or not; elsewhere
        // the cheap plane test goes first and only a crossed door asks whether it counts.
        if (controlRoom) {
            if (hub && !HubDoorCounts(door)) continue;
            if (ZeStrICmp(door.name, CONTROL_ROOM_DOOR) == 0) return;
        }
        if (!Crossed(door.plane, !(door.flags & LEVEL_DOOR_ONE_WAY), previous, current)) continue;
        if (!controlRoom && hub && !HubDoorCounts(door)) continue;
        LevelDoorEnter(&door, 1);
        return;
    }
}

void LevelDoorEnter(LevelDoor* door, int) {
    if (!door || NextLevel != -1) return;
    RequestLevelChange(door->targetLevel);
    ScreenFadeRate = 2.0f;
    if (door->cameraSpline && door->cameraSpline->count >= 2) {
        const ZeVec3 eye = ZeSplinePoint(door->cameraSpline, 0);
        const ZeVec3 lookAt = ZeSplinePoint(door->cameraSpline, 1);
        GameCameraFixedView(&eye, &lookAt, door->cameraWait + door->cameraBlendTime, door->cameraBlendTime, 0);
    }
}
