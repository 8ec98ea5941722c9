// The big jump: a character thrown from where it stands (or a given point) onto a destination, landing
// there after a flight time under the jump step's gravity. The flight is the big-jump action (36); the
// landing ends it, and a slam landing judders the camera and rumbles the players' pads. The same action
// with a time is the straight move to a point (the zip-up ride, the AI's game move).
#include "actors/control.h"
#include "actors/gameobject.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"

namespace {

constexpr float BIG_JUMP_TIME = 1.0f;  // seconds of flight at a jump factor of 1
constexpr float BIG_JUMP_MIN_TIME = 0.25f;
constexpr float SLAM_JUDDER_TIME = 0.2f;
constexpr float SLAM_RUMBLE = 0.7f;
constexpr float SLAM_RUMBLE_TIME = 0.2f;
constexpr int8_t PHASE_SLAM = 1;

}  // namespace

ZeVec3 CharacterBigJumpVelocity(const ZeVec3* from, const ZeVec3* to, float gravity, float factor) {
    const float time = BIG_JUMP_TIME * factor > BIG_JUMP_MIN_TIME ? BIG_JUMP_TIME * factor : BIG_JUMP_MIN_TIME;
    // The height after the flight time is vy t + g t^2 / 2, so vy makes up the rest of the rise.
    return ZeVec3{(to->x - from->x) / time, (to->y - from->y - 0.5f * gravity * time * time) / time,
                  (to->z - from->z) / time};
}

void CharacterBigJump(const ZeVec3* from, GameObject* character, const ZeVec3* to, int slam, float factor) {
    CharacterControl* control = character ? character->controlPtr : nullptr;
    if (!control || !to) return;
    if (from) character->pos = character->lastPos = *from;
    const float gravity = character->type && character->type->params ? character->type->params->airGravity : 0.0f;
    character->vel = CharacterBigJumpVelocity(&character->pos, to, gravity, factor);
    control->action = ACTION_BIG_JUMP;
    control->actionTime = 0.0f;
    control->actionPhase = slam ? PHASE_SLAM : 0;
    control->jumpTimer = 0.0f;  // a flight under gravity, not a timed move
    control->zipUpPoint = *to;
}

void CharacterMoveTo(GameObject* character, const ZeVec3* point, float time) {
    if (!character || !character->controlPtr || !point) return;
    character->controlPtr->action = ACTION_BIG_JUMP;
    character->controlPtr->actionPhase = CHARACTER_MOVE_TO_PHASE;
    character->controlPtr->zipUpPoint = *point;
    character->controlPtr->jumpTimer = time;
}

void CharacterBigJumpLand(GameObject* character) {
    CharacterControl* control = character ? character->controlPtr : nullptr;
    if (!control || control->action != ACTION_BIG_JUMP) return;
    if (control->actionPhase == PHASE_SLAM) {
        if (GameCamera) GameCameraJudder(GameCamera, SLAM_JUDDER_TIME, 0, 0);
        PadRumbleAllPlayers(SLAM_RUMBLE, SLAM_RUMBLE_TIME);
    }
    CharacterActionReset(character);
}
