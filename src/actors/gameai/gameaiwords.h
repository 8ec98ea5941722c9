// Helpers the game's movement, fighting, making and world rows share: range-checked integers from script
// numbers, keyword values with defaults, the steering calls the rows make, the in-play test of characters
// kept between frames, and offsets turned into a sock's frame.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct AICharacter;
struct AIScriptInstance;
struct GameObject;
struct SockPos;
struct SockSys;

// The number of a keyword's value (a script parameter's name or a decimal text); fallback for none or an
// empty value (a keyword that is the whole word).
float GameAIValueOr(AIScriptInstance* instance, const char* value, float fallback);
// A script number as an integer: NaN, infinities and values outside lo..hi give fallback.
int GameAIIntInRange(float value, int fallback, int lo, int hi);
// Degrees to a 16-bit angle: wrapped into (-360, 360) first; NaN and infinities give 0.
int GameAIDegreesToAngle(float degrees);

// This frame's steering of the AI character towards (mode 1), away from (2) or around (3) a point, with no
// path record and no radius.
void GameAISteerTo(AICharacter* character, const ZeVec3* point, int mode, float range);
// The same towards another character: its AI position, move radius and path record.
void GameAISteerAt(AICharacter* character, GameObject* target, int mode, float range);

// 1 when the object is used, active and alive: a character a row keeps between frames is dropped once it
// is not.
int GameAIInPlay(const GameObject* object);

// The world's camera rails, null when the level has none.
SockSys* GameAIRails();
// A sock position's pitch and yaw (16-bit angles).
int GameAISockPitch(const SockPos* position);
int GameAISockYaw(const SockPos* position);
// The offset turned by the position's pitch about x and then by its yaw plus extraYaw about y.
ZeVec3 GameAISockTurn(const ZeVec3& offset, const SockPos* position, int extraYaw);
// The position's point on the sock (its mid line).
ZeVec3 GameAISockPoint(const SockPos* position);

// A random float between two bounds the scripts' way: hi x the second draw + (1 - the first draw) x lo,
// the draws taken in that order. It is no interpolation (the two draws are independent), and scripts tuned
// against it rely on its spread.
float GameAIRandomBetween(float lo, float hi);

// One report per script line when a list of the row's is full: "<row>: more than <limit> <what>; the rest
// ignored".
struct GameAICapacityReport {
    const char* row;
    const char* what;
    int limit;
    bool reported = false;
    void Full();
};

// The rows' state kept between frames starts again with each level: the force push-back ends and the
// force freeze's turn goes back to player 2.
void GameAIRowsLevelStart();

enum : uint32_t {
    HALF_TURN = 0x8000,
};
