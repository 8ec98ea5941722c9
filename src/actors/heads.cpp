/*
 * Turns a character's head a step at a time toward a point of interest. LookPoint picks the point,
 * and CharacterHeadTurn converts it to a yaw and tilt relative to the body and limits both. Follow
 * then eases the stored headYaw and headTilt toward them. Those two fields carry over between
 * calls, while the draw override is rebuilt from them on each call that finds character
 * parameters.
 */
#include "actors/heads.h"

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/scene/apiobject.h"
#include "game/config/chartype.h"
#include "game/objects/force.h"
#include "game/world/gameservices.h"

namespace {

constexpr float kAngleUnitsPerRadian = 65536.0f / 6.2831853f;
constexpr float kRadiansPerAngleUnit = 6.2831853f / 65536.0f;

int Clamp(int value, int limit) { return value < -limit ? -limit : value > limit ? limit : value; }

// Wraps to -32768..32767, so 50000 becomes -15536 and a difference reads as the shorter way round.
int SignedAngle(int angle) {
    angle &= 0xFFFF;
    return angle >= 0x8000 ? angle - 0x10000 : angle;
}

// The point the head looks at, false for none.
bool LookPoint(const GameObject* character, ZeVec3* point) {
    // A target wins over the force candidate and has no distance limit here.
    if (const GameObject* target = character->ai.target) {
        *point = target->at;
        point->y += target->topNow * target->scale;
        return true;
    }
    const ForceObject* candidate = character->controlPtr ? character->controlPtr->forceCandidate : nullptr;
    if (candidate && ZeVec3Dist(&character->at, &candidate->centre, nullptr) <= HEAD_FORCE_REACH) {
        *point = candidate->centre;
        return true;
    }
    return false;
}

// The played animation's entry forbids head turning (its no-head-turn flag).
bool HeadTurnForbidden(const GameObject* character) {
    const auto* slot = static_cast<const APICharacterModel*>(character->model);
    const APICharacterSys* sys = APICharacterSysGet();
    const int played = character->anim.playSlot;
    // The slot number is checked at both ends before it indexes entries; with no animation data,
    // turning stays allowed.
    if (!slot || !slot->entries || !sys || played < 0 || played >= sys->animationsPerModel) return false;
    const CharacterAnimEntry* entry = slot->entries[played];
    return entry && (entry->flags & ANIMF_NO_HEAD_TURN);
}

// One frame of the follow; the last few units, which the seek's step rounds away, are taken at once.
int16_t Follow(int16_t current, int wanted, float rate) {
    int next = SignedAngle(AngleSeek(current, wanted, rate));
    // Without this the head would stall just short of the wanted angle and never return to exactly
    // 0.
    if (next == current) next = wanted;
    return static_cast<int16_t>(next);
}

}  // namespace

void CharacterHeadTurn(GameObject* character) {
    if (!character) return;
    const CharacterParams* params = character->type ? character->type->params.get() : nullptr;
    if (!params) return;
    // Zero is the rest pose, so with no point the Follow calls below ease the head back.
    int wantedYaw = 0, wantedTilt = 0;
    ZeVec3 point;
    if (!HeadTurnForbidden(character) && LookPoint(character, &point)) {
        ZeVec3 head = character->at;
        head.y += character->topNow * character->scale;
        const float dx = point.x - head.x, dy = point.y - head.y, dz = point.z - head.z;
        const int turn = static_cast<int>(params->maxHeadTurn * kAngleUnitsPerRadian);
        const int tilt = static_cast<int>(params->maxHeadTilt * kAngleUnitsPerRadian);
        // Wrapping must precede the clamp: direction 61440 against yaw 4096 gives 57344, which
        // wraps to -8192.
        wantedYaw = Clamp(SignedAngle(ZeAtan2Angle(dx, dz) - character->yaw), turn);
        wantedTilt = Clamp(SignedAngle(ZeAtan2Angle(dy, ZeFSqrt(dx * dx + dz * dz))), tilt);
    }
    character->headYaw = Follow(character->headYaw, wantedYaw, params->headTurnRate);
    character->headTilt = Follow(character->headTilt, wantedTilt, params->headTurnRate);
    // The pose override: about the joint's y for the turn and its x for the tilt (x turns z downward).
    character->draw.overrides = nullptr;
    character->draw.overrideCount = 0;
    // The override was cleared above, so leaving here draws the head as animated; joint 255 means
    // no head joint.
    if (params->headJoint == 255 || (character->headYaw == 0 && character->headTilt == 0)) return;
    character->headPose.jointId = params->headJoint;
    character->headPose.rotation = {-static_cast<float>(character->headTilt) * kRadiansPerAngleUnit,
                                    static_cast<float>(character->headYaw) * kRadiansPerAngleUnit, 0.0f};
    // Points into the character itself, so the pose outlives this call.
    character->draw.overrides = &character->headPose;
    character->draw.overrideCount = 1;
}
