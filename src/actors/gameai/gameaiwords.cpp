// Helpers the game's movement, fighting, making and world rows share (see gameaiwords.h).
#include "actors/gameai/gameaiwords.h"

#include <cmath>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "game/camera/sockpos.h"
#include "game/world/worldinfo.h"

// Gives the game's script actions their small conversions: argument text to numbers, degrees to
// angle units, steering calls, and points and turns taken from a rail position. Null pointers are
// mostly answered with a fallback, a zero or no action, so callers can pass on what they looked
// up. The turning helper builds on the pitch and yaw getters.
float GameAIValueOr(AIScriptInstance* instance, const char* value, float fallback) {
    if (!value || !*value) return fallback;
    return AIScriptParamValue(instance, value);
}

int GameAIIntInRange(float value, int fallback, int lo, int hi) {
    if (!std::isfinite(value)) return fallback;
    // Tested before truncation, so with a range of 0 to 7 a value of 7.5 gives the fallback, not
    // 7.
    if (value < static_cast<float>(lo) || value > static_cast<float>(hi)) return fallback;
    const double whole = std::trunc(static_cast<double>(value));
    // Large int limits can round when turned into float, for example INT_MAX up to 2147483648.
    // This exact check in double keeps the cast from overflowing.
    if (whole < lo || whole > hi) return fallback;
    return static_cast<int>(whole);
}

int GameAIDegreesToAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    // Whole turns are removed first and the sign is kept: 450 becomes 90 and then 16384, and -90
    // becomes -16384.
    const float wrapped = std::fmod(degrees, 360.0f);
    return static_cast<int>(wrapped * (65536.0f / 360.0f));
}

void GameAISteerTo(AICharacter* character, const ZeVec3* point, int mode, float range) {
    if (character && point) AICharacterSteer(character, point, 0.0f, nullptr, mode, range);
}

void GameAISteerAt(AICharacter* character, GameObject* target, int mode, float range) {
    if (!character || !target) return;
    AICharacterSteer(character, &target->ai.aiPos, target->ai.moveRadius, &target->ai.pathRecord, mode, range);
}

int GameAIInPlay(const GameObject* object) {
    constexpr uint32_t needed = GOS_USED | GOS_ACTIVE;
    return object && (object->stateFlags & needed) == needed && object->lifeState == LIFE_ALIVE;
}

SockSys* GameAIRails() { return WorldInfo ? WorldInfo->rails : nullptr; }

int GameAISockPitch(const SockPos* position) { return position ? position->angles[0] : 0; }
int GameAISockYaw(const SockPos* position) { return position ? position->angles[1] : 0; }

ZeVec3 GameAISockTurn(const ZeVec3& offset, const SockPos* position, int extraYaw) {
    const int pitch = GameAISockPitch(position);
    const float c = ZeCos(pitch), s = ZeSin(pitch);
    // Pitch turns y and z and leaves x alone; it must come before the yaw, as swapping the two
    // turns gives another result. A null position leaves only extraYaw.
    const ZeVec3 pitched = {offset.x, offset.y * c - offset.z * s, offset.y * s + offset.z * c};
    ZeVec3 out;
    ZeVec3RotateY(&out, &pitched, GameAISockYaw(position) + extraYaw);
    return out;
}

ZeVec3 GameAISockPoint(const SockPos* position) {
    return position ? ZeVec3{position->mid[0], position->mid[1], position->mid[2]} : ZeVec3{0.0f, 0.0f, 0.0f};
}

float GameAIRandomBetween(float lo, float hi) {
    const float first = ZeRandFloat();
    const float second = ZeRandFloat();
    return second * hi + (1.0f - first) * lo;
}

void GameAICapacityReport::Full() {
    // Only the first call on a report object logs, so a loop may call this for every item that
    // doesn't fit.
    if (!reported) ZeErrorAt("gameaiscript", __LINE__)("%s: more than %d %s; the rest ignored", row, limit, what);
    reported = true;
}
