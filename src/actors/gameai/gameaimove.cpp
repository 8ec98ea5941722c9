// The game's movement rows: following scene splines and socks (camera rails), pacing characters along a
// sock in race-like levels, circling and formation behaviour, and turning towards the camera or a
// character.
#include <cstdio>
#include <cstring>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaimove.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/scene/zespecial.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/camera/splinefollow.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// Each row below writes movement state on its character: a steering point passed to GameAISteerTo
// or GameAISteerAt, a speed factor in pushFactor, a place in railPos or a flag. The started
// argument marks a row's first run, where arguments are parsed into actionFloats, actionOptions or
// actionTarget so that later frames can reuse them. A row returns 0 to run again next frame and 1
// when it is done. The sock rows steer at a point this many units further along the sock, so the
// character follows the curve instead of chasing its own position.
float RailLookAhead = 10.0f;

namespace {

// Seconds of travel, multiplied by the speed to give a distance: at speed 4 the steering point
// lies 1 unit ahead of the follower.
constexpr float SPLINE_LOOK_AHEAD_TIME = 0.25f;
constexpr float NEAREST_SPLINE_LIMIT_SQ = 900.0f;  // 30 units, horizontally
// The size includes the two digits and the terminator, so a base name may have at most 29
// characters.
constexpr int SPLINE_NAME_SIZE = 32;
constexpr int SPLINE_SUFFIXES = 10;  // base00 to base09

// The scene spline named base + two digits, when the name fits and the spline has points.
const ZeSpline* NumberedSpline(const char* base, int number) {
    if (!base || !WorldInfo || !WorldInfo->scene) return nullptr;
    char name[SPLINE_NAME_SIZE];
    const int written = snprintf(name, sizeof name, "%s%02d", base, number);
    // snprintf returns the length the full name needs, so 32 or more means it was cut short. A cut
    // name is refused because it could match a different spline.
    if (written < 0 || written >= SPLINE_NAME_SIZE) return nullptr;
    const ZeSpline* spline = ZeSplineFind(WorldInfo->scene, name);
    // Splines without points count as missing, which lets callers read point 0 without checking.
    return spline && spline->count > 0 ? spline : nullptr;
}

// Only the second argument is examined, since the first is the base name of the spline.
bool Looping(char* const* args, int count) { return count >= 2 && AIScriptArgIs(args[1], "looping"); }

// The speed a follower moves at: the current speed with "use current speed", else the AI's speed override,
// else the type's walk speed.
float FollowSpeed(const GameObject* object) {
    // The order decides: the flag set by "use current speed" beats an override, and an override
    // must be above zero to count. A character with no type parameters gets 0 and its follower
    // stays where it is.
    if (object->flagsA & GOA_CURRENT_SPEED) return CreatureCurrentSpeed(object);
    if (object->ai.speedOverride > 0.0f) return object->ai.speedOverride;
    return object->type && object->type->params ? object->type->params->walkSpeed : 0.0f;
}

// The point look-ahead along the object's sock (behind it when backwards), turned offset added.
ZeVec3 SockAheadPoint(const SockSys* rails, const GameObject* object, float ahead, const ZeVec3& offset,
                      int backwards) {
    SockPos forward;
    // The result goes into a local position, so looking ahead leaves the object's own railPos
    // unchanged.
    SockMoveAlong(rails, &object->railPos, backwards ? -ahead : ahead, &forward);
    ZeVec3 point = GameAISockPoint(&forward);
    // Forward travel turns the offset by half a turn and backward travel does not.
    // GameAIActPlaceOnSock makes the same choice; if the two differed, a character would be placed
    // on one side of the sock and then steered to the other.
    const ZeVec3 turned = GameAISockTurn(offset, &forward, backwards ? 0 : static_cast<int>(HALF_TURN));
    ZeVec3Add(&point, &point, &turned);
    return point;
}

float DistanceAlong(const GameObject* object) {
    const SockSys* rails = GameAIRails();
    // An object that is off the rails, or in a level without them, counts as distance 0, and the
    // pacing rows use that number as it is.
    return rails && object->railPos.sock >= 0 ? SockDistanceAlong(rails, &object->railPos) : 0.0f;
}

// The sideways offset of the object from its point on the sock, in the sock's frame there.
float Sideways(const GameObject* object) {
    const ZeVec3 point = GameAISockPoint(&object->railPos);
    ZeVec3 offset;
    ZeVec3Sub(&offset, &object->pos, &point);
    ZeVec3 turned;
    // Turning by minus the sock's yaw undoes its heading, which leaves x as the distance across
    // the sock and z as the distance along it.
    ZeVec3RotateY(&turned, &offset, -GameAISockYaw(&object->railPos));
    return turned.x;
}

// The first run of the pacing rows: play type 1, the rotational control system, the sock position kept
// up to date, the current speed at factor 1.0, and the pacing distance (10 unless "distance" gives one).
void PacingStart(AIScriptInstance* instance, AICharacter* character, GameObject* object, char* const* args,
                 int count) {
    // The position of a key is also its index in actionFloats: 0 holds the distance and 1 the
    // tolerance. Reordering the keys would swap the two values for both pacing rows.
    static const char* const keys[] = {"distance", "tolerance", nullptr};
    // controlPtr is used unchecked, so the object must have come through Pacer.
    object->controlPtr->railByteOverride = 1;
    character->controlSystem = 1;
    // Neither pacing row clears these flags again. They go on affecting FollowSpeed and
    // GameAIActFollowSock after the row has ended, until something else removes them.
    object->flagsA |= GOA_UPDATE_SOCK_POS | GOA_CURRENT_SPEED;
    object->pushFactor = 1.0f;
    // The defaults go in before the arguments are read, because each one is also the fallback
    // passed to GameAIValueOr.
    character->actionFloats[0] = 10.0f;
    character->actionFloats[1] = 1.0f;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        // An argument that matches neither key leaves which at -1 and is ignored.
        if (which >= 0) character->actionFloats[which] = GameAIValueOr(instance, value, character->actionFloats[which]);
    }
}

// The pacing rows' character: a script character with its control record and AI record.
GameObject* Pacer(AICharacter* character) {
    GameObject* object = GameAIScriptCharacter(character);
    return object && object->controlPtr ? object : nullptr;
}

// A frame of a pacing row: its first run's set-up, then the point ahead on the character's sock. Off the
// rails the character holds where it is this frame (-> 0).
bool PacingFrame(AIScriptInstance* instance, AICharacter* character, GameObject* object, char* const* args, int count,
                 int started, ZeVec3* ahead) {
    // Set-up comes before the rails test because started is given only on the first run. A
    // character that begins off the rails still has its distance and tolerance when it gets onto a
    // sock.
    if (started) PacingStart(instance, character, object, args, count);
    const SockSys* rails = GameAIRails();
    if (!rails || object->railPos.sock < 0) {
        GameAISteerTo(character, &object->pos, AIF_STEER_TOWARDS, 0.0f);
        return false;
    }
    *ahead = SockAheadPoint(rails, object, RailLookAhead, {0.0f, 0.0f, 0.0f}, 0);
    return true;
}

// FaceCamera's and FaceCharacter's timer: the script's action timer, counted down; 1 once it runs out.
int FacingTimer(AIScriptInstance* instance, float frameTime) {
    // A timer of zero means no time limit: the row keeps returning 0 and does not end through the
    // timer.
    if (!instance || !(instance->actionScratch > 0.0f)) return 0;
    // With 0.05 left and frames of 0.03, the first call leaves 0.02 and returns 0. The second goes
    // below zero, resets the timer to 0 and returns 1.
    instance->actionScratch -= frameTime;
    if (instance->actionScratch > 0.0f) return 0;
    instance->actionScratch = 0.0f;
    return 1;
}

}  // namespace

// Compares only the first point of each numbered spline with the character, so a spline that
// passes close by but starts far away is not chosen. When none is in range, the follower keeps
// whatever spline it had.
int GameAIActSetNearestSpline(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                              int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || count < 1) return 1;
    const ZeSpline* best = nullptr;
    float bestDist = NEAREST_SPLINE_LIMIT_SQ;
    for (int n = 0; n < SPLINE_SUFFIXES; ++n) {
        const ZeSpline* spline = NumberedSpline(args[0], n);
        // Gaps in the numbering are allowed here, since each number is looked up separately.
        if (!spline) continue;
        const ZeVec3 first = ZeSplinePoint(spline, 0);
        const float d = ZeVec3DistSqrXZ(&first, &object->pos, nullptr);
        // The limit doubles as the first best distance, so a start exactly 30 units away is
        // already too far. On equal distances the lower number wins.
        if (d < bestDist) {
            bestDist = d;
            best = spline;
        }
    }
    if (best) SplineFollowerStart(&object->splineFollower, best, 0.0f, Looping(args, count));
    return 1;
}

// Counts the splines first and then uses a random share of that count as the number to look up.
// This relies on the numbers running from 00 without gaps.
int GameAIActSetRandomSpline(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                             int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || count < 1) return 1;
    int existing = 0;
    for (int n = 0; n < SPLINE_SUFFIXES; ++n)
        if (NumberedSpline(args[0], n)) ++existing;
    // The cast drops the fraction: with 4 splines, a random value of 0.6 gives 2.4 and so picks
    // number 2.
    const int pick = static_cast<int>(ZeRandFloat() * static_cast<float>(existing));
    const ZeSpline* spline = NumberedSpline(args[0], pick);
    // If no spline exists the pick is 0, the lookup fails, and the row ends with the old follower
    // untouched.
    if (!spline) {
        ZeErrorAt("gameaiscript", __LINE__)("No random spline found!");
        return 1;
    }
    SplineFollowerStart(&object->splineFollower, spline, 0.0f, Looping(args, count));
    return 1;
}

// Moves the follower along its spline by the distance covered this frame and steers the character
// at a point slightly further on. The spline must have been set by an earlier row.
int GameAIActFollowSpline(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                          int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    enum { KILL_AT_END, CLEAR_SPLINE };
    if (started) {
        // Stored on the first run because the options are needed only at the end of the spline,
        // many frames later.
        character->actionOptions[KILL_AT_END] = uint8_t(GameAIArgHas(args, count, "kill_at_end"));
        character->actionOptions[CLEAR_SPLINE] = uint8_t(GameAIArgHas(args, count, "clear_spline"));
    }
    SplineFollower& follower = object->splineFollower;
    // This is also how the row ends after "clear_spline": the frame that clears the spline still
    // returns 0, and the next run finds none and returns 1.
    if (!follower.spline) return 1;
    const float speed = FollowSpeed(object);
    SplineFollowerAdvance(&follower, frameTime * speed);
    if (!follower.finished) {
        // The look-ahead advances a copy. Advancing the real follower would add a quarter second
        // of travel to its progress every frame.
        SplineFollower ahead = follower;
        SplineFollowerAdvance(&ahead, speed * SPLINE_LOOK_AHEAD_TIME);
        GameAISteerTo(character, &ahead.point, AIF_STEER_TOWARDS, 0.0f);
        return 0;
    }
    // Without "kill_at_end" the character is steered at its own position, which holds it at the
    // end of the spline.
    if (character->actionOptions[KILL_AT_END])
        GameObjectKill(object, 5);
    else
        GameAISteerTo(character, &object->pos, AIF_STEER_TOWARDS, 0.0f);
    if (character->actionOptions[CLEAR_SPLINE]) SplineFollowerStart(&follower, nullptr, 0.0f, 0);
    return 0;
}

// Puts the character on the sock at a distance from the camera's own rail position, with an
// optional offset, and faces it along the sock or against it. All of the work happens in the first
// run, and the row ends at once.
int GameAIActPlaceOnSock(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    const SockSys* rails = GameAIRails();
    // The camera's rail position is the starting point for the move, so nothing is placed while
    // the camera is off the rails.
    if (!started || !object || !rails || !GameCamera || GameCamera->railPos.sock < 0) return 1;
    enum { DISTANCE, MINDX, MAXDX, MINDY, MAXDY, DX, DY, KEYS };
    static const char* const keys[] = {"distance", "mindx", "maxdx", "mindy", "maxdy", "dx", "dy", nullptr};
    float values[KEYS] = {};
    bool given[KEYS] = {};
    bool backwards = false;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which >= 0) {
            values[which] = GameAIValueOr(instance, value, 0.0f);
            // Remembers that the key was present, because a value of 0 alone could not tell
            // "mindx=0" from no mindx at all.
            given[which] = true;
        } else if (AIScriptArgIs(args[i], "backwards")) {
            backwards = true;
        }
    }
    float dx = values[DX], dy = values[DY];
    // A random range needs both ends and then replaces dx. With mindx -2, maxdx 2 and dx 5, the
    // result lies between -2 and 2; with mindx alone, dx stays 5.
    if (given[MINDX] && given[MAXDX]) dx = GameAIRandomBetween(values[MINDX], values[MAXDX]);
    if (given[MINDY] && given[MAXDY]) dy = GameAIRandomBetween(values[MINDY], values[MAXDY]);
    // Cleared first, so that a character once placed backwards can be placed forwards again.
    object->flagsA &= ~GOA_RAIL_BACKWARDS;
    if (backwards) object->flagsA |= GOA_RAIL_BACKWARDS;
    // Kept on the object because GameAISockFollowPoint adds the same offset later, which holds the
    // character in its lane while it follows the sock.
    object->sockOffset[0] = dx;
    object->sockOffset[1] = dy;

    SockMoveAlong(rails, &GameCamera->railPos, values[DISTANCE], &object->railPos);
    // By now the direction flag, the offset and railPos have already been changed; only the
    // position, velocity and facing keep their old values.
    if (object->railPos.sock < 0) return 1;
    ZeVec3 p = GameAISockPoint(&object->railPos);
    const ZeVec3 turned = GameAISockTurn({dx, dy, 0.0f}, &object->railPos, backwards ? 0 : int(HALF_TURN));
    ZeVec3Add(&p, &p, &turned);
    const int yaw = GameAISockYaw(&object->railPos) + (backwards ? int(HALF_TURN) : 0);
    // The current, view and last positions change together, so the jump does not look like
    // movement from the old place.
    object->pos = object->viewPos = object->at = object->lastPos = p;
    SnapPoint = p;
    object->vel = {0.0f, 0.0f, 0.0f};
    object->yaw = static_cast<int16_t>(yaw);
    object->facingNow = object->facingWanted = static_cast<uint16_t>(yaw);
    return 1;
}

// Off the rails this gives the object's own position, so a caller that steers at the result holds
// the character still.
ZeVec3 GameAISockFollowPoint(const GameObject* object) {
    const SockSys* rails = GameAIRails();
    if (!rails || object->railPos.sock < 0) return object->pos;
    const ZeVec3 offset = {object->sockOffset[0], object->sockOffset[1], 0.0f};
    return SockAheadPoint(rails, object, RailLookAhead, offset, (object->flagsA & GOA_RAIL_BACKWARDS) != 0);
}

int GameAIActFollowSock(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    const SockSys* rails = GameAIRails();
    // Without the flag this row has to refresh railPos itself, or the look-ahead would start from
    // an outdated place. The search is given the current sock and segment.
    if (rails && !(object->flagsA & GOA_UPDATE_SOCK_POS))
        SockPosUpdate(rails, &object->pos, object->railPos.sock, object->railPos.segment, &object->railPos);
    const ZeVec3 point = GameAISockFollowPoint(object);
    GameAISteerTo(character, &point, AIF_STEER_TOWARDS, 0.0f);
    // The row has no end of its own; while the character exists, it keeps asking for another run.
    return 0;
}

int GameAIActSetZeroAcceleration(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                                 int, float) {
    // The script's own character is the default. A player word replaces it, and with several the
    // last one counts.
    GameObject* target = GameAIScriptCharacter(character);
    bool on = true;
    for (int i = 0; i < count; ++i) {
        if (AIScriptArgIs(args[i], "player1") || AIScriptArgIs(args[i], "player"))
            target = PlayerSlots[0];
        else if (AIScriptArgIs(args[i], "player2"))
            target = PlayerSlots[1];
        // Tested on every argument apart from the player words, so FALSE may stand before or after
        // them. Without it the flag is switched on.
        if (ZeStrIStr(args[i], "FALSE")) on = false;
    }
    // A named player's slot may be empty, in which case there is nothing to change.
    if (!target) return 1;
    if (on)
        target->ai.flags |= AIF_ZERO_ACCELERATION;
    else
        target->ai.flags &= ~AIF_ZERO_ACCELERATION;
    return 1;
}

int GameAIActBreakFormation(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    // The flag belongs to the group, so one member running this row affects the whole formation.
    // GameAIActFormationMove sets the same flag again.
    if (character && character->group) character->group->flags &= ~AIGROUP_MOVING;
    return 1;
}

int GameAIActFormationMove(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    if (character && character->group) character->group->flags |= AIGROUP_MOVING;
    return 1;
}

int GameAIActUseCurrentSpeed(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!started || !object) return 1;
    static const char* const keys[] = {"multiplier", nullptr};
    // Switched on with factor 1.0 before the arguments are read, so a line with no arguments means
    // "on" and FALSE or a multiplier only corrects that.
    object->flagsA |= GOA_CURRENT_SPEED;
    object->pushFactor = 1.0f;
    bool snap = false;
    for (int i = 0; i < count; ++i) {
        if (AIScriptArgIs(args[i], "FALSE")) {
            object->flagsA &= ~GOA_CURRENT_SPEED;
        } else if (AIScriptArgIs(args[i], "snaptospeed")) {
            snap = true;
        } else if (const char* value = AIScriptArgValue(args[i], keys)) {
            object->pushFactor = GameAIValueOr(instance, value, 1.0f);
        }
    }
    // Runs only when the sock position was not being kept up to date before. A character that
    // already has the flag keeps its railPos, even with "snaptospeed".
    if ((object->flagsA & GOA_CURRENT_SPEED) && !(object->flagsA & GOA_UPDATE_SOCK_POS)) {
        object->flagsA |= GOA_UPDATE_SOCK_POS;
        const SockSys* rails = GameAIRails();
        if (snap && rails) {
            // Brings railPos up to date at once, starting from the object's present position.
            SockPosUpdate(rails, &object->pos, object->railPos.sock, object->railPos.segment, &object->railPos);
            if (object->controlPtr) SockFollowReset(object->controlPtr);
        }
    }
    if (snap) CreatureSnapToSpeed(object, 1, 1);
    return 1;
}

// Holds a lead of the pacing distance over the opponent by running slightly slower or faster. The
// factor is worked out afresh each frame, with a dead band of half the pacing distance on either
// side.
int GameAIActRaceOpponent(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float) {
    GameObject* object = Pacer(character);
    if (!object) return 1;
    ZeVec3 point;
    if (!PacingFrame(instance, character, object, args, count, started, &point)) return 0;
    GameObject* opponent = character->opponent;
    object->pushFactor = 1.0f;
    if (opponent && opponent->aiPtr) {
        const float pacing = character->actionFloats[0];
        // With pacing 10 and the opponent at 110, a character at 130 gives d = 10, above 5, and
        // slows to 0.9. At 118 d is -2 and the factor stays 1.0. At 100 d is -20 and it speeds up
        // to 1.1.
        const float d = (DistanceAlong(object) - DistanceAlong(opponent)) - pacing;
        if (d > pacing * 0.5f)
            object->pushFactor = 0.9f;
        else if (d < -pacing * 0.5f)
            object->pushFactor = 1.1f;
        point.x += (Sideways(object) + Sideways(opponent)) * 0.5f;
    }
    GameAISteerTo(character, &point, AIF_STEER_TOWARDS, 0.0f);
    return 0;
}

// Keeps the character the pacing distance ahead of the players' average place on the sock. Unlike
// the race row, it carries its speed factor over from frame to frame.
int GameAIActPellMovement(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float) {
    GameObject* object = Pacer(character);
    if (!object) return 1;
    ZeVec3 point;
    if (!PacingFrame(instance, character, object, args, count, started, &point)) return 0;
    const GameObject* player1 = PlayerSlots[0];
    const GameObject* player2 = PlayerSlots[1];
    // Player 1 is the reference; without one the character runs at normal speed, even if player 2
    // is present.
    if (!player1) {
        object->pushFactor = 1.0f;
    } else {
        float players = DistanceAlong(player1);
        if (player2) players = (players + DistanceAlong(player2)) * 0.5f;
        // Positive when the character is behind its goal. Players at 100 and 120 average 110, so
        // with distance 10 the goal is 120, and a character at 115 gives d = 5.
        const float d = players + character->actionFloats[0] - DistanceAlong(object);
        const float tolerance = character->actionFloats[1];
        // The stored factor is itself the memory for the hysteresis, so it must not be reset each
        // frame. PacingStart sets it to 1.0 on the first run.
        float& factor = object->pushFactor;
        // Hysteresis: a changed factor holds until the gap has closed, not merely until it is within the
        // tolerance again.
        if (factor < 1.0f) {
            if (d > 0.0f) factor = 1.0f;
        } else if (factor > 1.0f) {
            // With tolerance 1, a character 5 behind its goal gets 1.2 and still has it at 0.5
            // behind; the factor returns to 1.0 only once the character has passed the goal.
            if (d < 0.0f) factor = 1.0f;
        } else if (d > tolerance) {
            factor = 1.2f;
        } else if (d < -tolerance) {
            factor = 0.8f;
        }
    }
    GameAISteerTo(character, &point, AIF_STEER_TOWARDS, 0.0f);
    return 0;
}

// Arguments are applied in order, each to the result of the one before, so "Clockwise" followed by
// "Reverse" ends up anticlockwise. Unknown words change nothing.
int GameAIActSetCircleDirection(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                                int, float) {
    if (!character) return 1;
    uint32_t& flags = character->flags;
    for (int i = 0; i < count; ++i) {
        if (AIScriptArgIs(args[i], "Clockwise"))
            flags |= AIF_CLOCKWISE;
        else if (AIScriptArgIs(args[i], "AntiClockwise"))
            flags &= ~AIF_CLOCKWISE;
        else if (AIScriptArgIs(args[i], "Reverse"))
            flags ^= AIF_CLOCKWISE;
        else if (AIScriptArgIs(args[i], "Random"))
            flags = ZeRandFloat() > 0.5f ? flags | AIF_CLOCKWISE : flags & ~AIF_CLOCKWISE;
    }
    return 1;
}

// Points the character's look target at the camera and, with "look_at_camera", turns the body as
// well. The row ends when its timer runs out, or keeps running if no time was given.
int GameAIActFaceCamera(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                        int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    enum { LOOK_AT_CAMERA };
    if (started)
        for (int i = 0; i < count; ++i) {
            if (AIScriptArgIs(args[i], "look_at_camera"))
                character->actionOptions[LOOK_AT_CAMERA] = 1;
            else if (instance)
                instance->actionScratch = GameAIValueOr(instance, args[i], 0.0f);
        }
    // The struct keyword is needed because a variable called GameCamera hides the type of the same
    // name.
    if (struct GameCamera* camera = GameCameraGet()) {
        // A pointer is stored, not a copy of the position, so the look target moves with the
        // camera.
        character->lookAt = &camera->position;
        if (character->actionOptions[LOOK_AT_CAMERA]) CharacterTurnTo(object, &camera->position, 4.0f, 1.0f, 0, 0);
    }
    // The timer also counts down while there is no camera, so the row can still end.
    return FacingTimer(instance, frameTime);
}

int GameAIActFaceCharacter(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime) {
    if (!GameAIScriptCharacter(character)) return 1;
    // The target is looked up once and kept in actionTarget, so later frames follow the same
    // character.
    if (started) character->actionTarget = GameAIArgTarget(level, character, args, count);
    auto* target = static_cast<GameObject*>(character->actionTarget);
    // A character that left play ends the row: its record may already hold another.
    if (!GameAIInPlay(target)) {
        // Dropped so that no later run can use the old pointer.
        character->actionTarget = nullptr;
        return 1;
    }
    character->lookAt = &target->pos;
    return FacingTimer(instance, frameTime);
}

// Steers at player 1 each frame and has no end of its own while that player exists.
int GameAIActFollowPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !level || !level->player1) return 1;
    if (started) {
        const AISysGameHooks* hooks = AISysGameHooksGet();
        // Each argument is first offered to the game's movement mode hook. One it does not accept,
        // or any argument when there is no hook, is read as the distance to keep.
        for (int i = 0; i < count; ++i)
            if (!(hooks && hooks->movementMode && hooks->movementMode(args[i], &character->moveMode)))
                character->actionFloats[0] = GameAIValueOr(instance, args[i], 0.0f);
    }
    // While a party member is leashed, the script's distance is replaced by 0.01, which brings the
    // member almost onto the player.
    const bool leashed = object->partySlot != 0xff && GameObjectsLeashStrength > 0.0f;
    GameAISteerAt(character, level->player1, AIF_STEER_TOWARDS, leashed ? 0.01f : character->actionFloats[0]);
    return 0;
}

// Makes the last member of a group a commander when it is the first of a new subgroup, and changes
// certain character types to their commander type with fresh health.
int GameAIActSetFormationCommander(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int,
                                   float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !character->group) return 1;
    const AIGroup& group = *character->group;
    const int members = group.memberCount;
    const int interval = group.subGroupSize;
    // Only the member in the last slot goes on. The zero test also protects the remainder below
    // from a division by zero.
    if (members != character->groupSlot + 1 || interval == 0) return 1;
    // With subgroups of 4, a ninth member leaves remainder 1 and qualifies, while an eighth leaves
    // 0 and does not. Size 1 is exempt because its remainder is always 0.
    if (interval != 1 && members % interval != 1) return 1;
    character->flags |= AIF_FORMATION_COMMANDER;
    const int old = object->typeNumber;
    // Types outside these pairs give -1: they keep their type and health but still carry the
    // commander flag.
    const int promoted = (old == 2 || old == 64 || old == 65) ? 63 : old == 101 ? 103 : -1;
    if (promoted >= 0 && CreatureChangeType(object, promoted, old)) {
        // Read after the type change, so these are the new type's hit points. They should not
        // exceed 127, the most the signed health cast can hold.
        const int hitPoints = object->type->params->hitPoints;
        object->maxHealth = static_cast<uint8_t>(hitPoints);
        object->health = static_cast<int8_t>(hitPoints);
    }
    return 1;
}
