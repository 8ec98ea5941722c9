// The AI system's own action rows (see aiactions.h). Keyword arguments are read by the one rule of
// aiscriptargs.h, numbers through AIScriptParamValue, movement words through the game's hook. The steering
// rows steer on every call and last until an IF line leaves the state.
#include "actors/ai/aiactions.h"

#include <cstring>

#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/animslot.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/scene/apiobject.h"
#include "game/config/chartype.h"

namespace {

constexpr float kShortWait = 0.01f;        // a wait without its own time
constexpr float kRetreatRange = 1.0f;      // the retreat rows' default range
constexpr float kOriginRange = 0.2f;       // GoToOrigin's default range
// This is compared with a squared distance, so a locator without a range counts as reached within
// about 0.224 units, the square root of 0.05.
constexpr float kLocatorArrival = 0.05f;   // GoToLocator without a range: squared distance below it
// Bits of the object's stateFlags, switched by the four terrain rows below through StateSwitch.
constexpr uint32_t kNoTerrain = 0x20, kFlatTerrain = 0x10, kShadowTerrain = 0x8, kNoShadowTerrain = 0x40;

// Option bytes of the current action.
enum { OPT_FACE = 0, OPT_TIMED = 0, OPT_ON_GROUND = 0, OPT_XZ = 1 };

// The one signature shared by the rows. A non-zero started marks the call that reads the
// arguments; later calls work from what that call stored in the character or the instance. A row
// returns 0 to be called again and non-zero when it is done.
#define ACTION(name)                                                                                               \
    int name([[maybe_unused]] AISysLevel* level, [[maybe_unused]] AIScriptInstance* instance,                      \
             [[maybe_unused]] AICharacter* c, [[maybe_unused]] char* const* args, [[maybe_unused]] int count,      \
             [[maybe_unused]] int started, [[maybe_unused]] float dt)

bool AnyFalse(char* const* args, int count) {
    for (int i = 0; i < count; ++i)
        if (AIScriptArgIs(args[i], "false")) return true;
    return false;
}

// A movement word ("RUN", "WALK", "TIPTOE") sets the character's movement mode through the game's hook.
bool MovementWord(AICharacter* c, const char* word) {
    // The hook is optional. Without it no word counts as a movement word, so "RUN" falls through
    // to whatever the calling row tries next, which is often the number reader.
    const AISysGameHooks* hooks = AISysGameHooksGet();
    return hooks->movementMode && hooks->movementMode(word, &c->moveMode);
}

// The range goes along from the character, so a row must have stored c->range before it steers.
void Steer(AICharacter* c, const ZeVec3* target, float radius, AIPathPos* pathPos, int mode) {
    AICharacterSteer(c, target, radius, pathPos, mode, c->range);
}

// A character as a target: its AI position, move radius and path record.
void SteerAt(AICharacter* c, GameObject* target, int mode) {
    // Without a target no steering is given on this call, but the rows built on this still return
    // 0 and pick up a target that appears later.
    if (target) Steer(c, &target->ai.aiPos, target->ai.moveRadius, &target->ai.pathRecord, mode);
}

// Reads movement words, a number (the range) and the words of a row's switches (their bits in option
// byte 0) on start.
void SteeringArgs(AICharacter* c, char* const* args, int count, float range, const char* const* switches = nullptr) {
    // The default goes in first and each number found replaces it, so the last one wins. With the
    // "face" switch, the arguments RUN, face and 3 set the movement mode, set option bit 0 and
    // leave a range of 3.
    c->range = range;
    for (int i = 0; i < count; ++i) {
        if (MovementWord(c, args[i])) continue;
        bool taken = false;
        for (int k = 0; switches && switches[k]; ++k)
            if (AIScriptArgIs(args[i], switches[k])) {
                // The place of a word in the switch list is its bit number. Bits are only added
                // here, so those of an earlier action stay until AICharacterActionReset clears
                // them.
                c->actionOptions[0] |= uint8_t(1u << k);
                taken = true;
            }
        // Whatever is neither a movement word nor a switch is taken as a number, so a word unknown
        // to both also replaces the range.
        if (!taken) c->range = AIScriptParamValue(&c->instance, args[i]);
    }
}

// Rows that need a place in the path network test this first. A path without a current connection
// is not enough, and a null character gives false.
bool OnConnection(const AICharacter* c) { return c && c->gameObject && c->pathRecord.path && c->pathRecord.cnx; }

// Finds the level's own record of the character, which holds its start position, yaw and
// perception values. Index 0xff means there is none, and an index past the count is refused too,
// so callers must handle null.
const AILevelCharacter* PlacementOf(const AISysLevel* level, const AICharacter* c) {
    if (!level || !c || c->levelCharacterIndex == 0xff || c->levelCharacterIndex >= level->levelCharacterCount)
        return nullptr;
    return &level->levelCharacters[c->levelCharacterIndex];
}

// A point one unit along the yaw from a position.
void FacingFrom(ZeVec3* out, const ZeVec3* position, int yaw) {
    // Yaw 0 looks along +Z. Callers store the result in the character's facingPoint because lookAt
    // keeps only a pointer, which a local point would not outlive.
    const ZeVec3 ahead = {0.0f, 0.0f, 1.0f};
    ZeVec3RotateY(out, &ahead, yaw);
    ZeVec3Add(out, out, position);
}

// --- Waiting and state ---

ACTION(Idle) {
    static const char* const kKeys[] = {"mintime", "maxtime", nullptr};
    if (started) {
        float wait = 0.0f, minimum = 0.0f, maximum = 0.0f;
        for (int i = 0; i < count; ++i) {
            int which = -1;
            const char* value = AIScriptArgValue(args[i], kKeys, &which);
            if (which == 0)
                minimum = AIScriptParamValue(instance, value);
            else if (which == 1)
                maximum = AIScriptParamValue(instance, value);
            else
                wait = AIScriptParamValue(instance, args[i]);
        }
        // A non-zero time of its own wins over the limits, and a time of 0 counts as not given.
        // With mintime 1, maxtime 3 and a random value of 0.5 the wait is 1 + 0.5 * 2 = 2. If
        // either limit is missing or 0, the short wait is used.
        if (wait == 0.0f)
            wait = minimum != 0.0f && maximum != 0.0f ? minimum + ZeRandFloat() * (maximum - minimum) : kShortWait;
        instance->actionScratch = wait;
        return 0;
    }
    // The start call returned 0 without counting, so time runs from the second call. The default
    // 0.01 with a dt of 1/60 drops below zero at once, and the row ends on that call.
    if (instance->actionScratch > 0.0f) instance->actionScratch -= dt;
    if (instance->actionScratch > 0.0f) return 0;
    instance->actionScratch = 0.0f;
    return 1;
}

// Only records the wanted state in pendingState and does not switch by itself. It returns 0 on
// every call, found or not, so the row never reports itself done and holds its place until the
// script leaves the state.
ACTION(SetState) {
    if (started) {
        instance->pendingState = AIScriptStateFind(instance->currentScript, count ? args[0] : nullptr);
        if (!instance->pendingState)
            ZE_WARNING("SetState: script \"%s\" has no state \"%s\"; the action waits for ever",
                       instance->currentScript && instance->currentScript->name ? instance->currentScript->name : "?",
                       count ? args[0] : "");
    }
    return 0;
}

ACTION(ResetTimer) {
    if (started) instance->stateTimer = 0.0f;
    return 1;
}

// --- Steering ---

ACTION(RetreatFromNearestOpponent) {
    // Arguments are read once, but the target is read again on every call, so a change of nearest
    // opponent is followed without restarting the row.
    if (!c || !c->gameObject) return 1;
    if (started) SteeringArgs(c, args, count, kRetreatRange);
    SteerAt(c, c->nearestOpponent, AIF_STEER_AWAY);
    return 0;
}

ACTION(RetreatFromOpponent) {
    if (!c || !c->gameObject) return 1;
    if (started) SteeringArgs(c, args, count, kRetreatRange);
    SteerAt(c, c->opponent, AIF_STEER_AWAY);
    return 0;
}

// "face" must stay first: its index becomes the option bit, and MoveAway tests that bit as
// OPT_FACE.
const char* const kFace[] = {"face", nullptr};

int MoveAway(AICharacter* c, GameObject* target, char* const* args, int count, int started) {
    if (!c || !c->gameObject) return 1;
    if (started) SteeringArgs(c, args, count, 0.0f, kFace);
    SteerAt(c, target, AIF_STEER_AWAY);
    // lookAt points into the target object itself, so the gaze follows as the target moves,
    // without a copy to refresh.
    if (target && (c->actionOptions[0] & (1u << OPT_FACE))) c->lookAt = &target->pos;
    return 0;
}

ACTION(MoveAwayFromPlayer) { return MoveAway(c, level->player1, args, count, started); }
ACTION(MoveAwayFromOpponent) { return MoveAway(c, c ? c->opponent : nullptr, args, count, started); }

int Circle(AICharacter* c, GameObject* target, char* const* args, int count, int started) {
    if (!c || !c->gameObject) return 1;
    if (started) {
        // Words act in the order given: CLOCKWISE followed by REVERSE ends anticlockwise. The
        // direction lives in c->flags, which AICharacterActionReset leaves alone, so a later
        // circling row without a direction word keeps the last one, and REVERSE alone turns it
        // round.
        c->range = 0.0f;
        for (int i = 0; i < count; ++i) {
            if (MovementWord(c, args[i])) continue;
            if (AIScriptArgIs(args[i], "ANTICLOCKWISE"))
                c->flags &= ~AIF_CLOCKWISE;
            else if (AIScriptArgIs(args[i], "CLOCKWISE"))
                c->flags |= AIF_CLOCKWISE;
            else if (AIScriptArgIs(args[i], "REVERSE"))
                c->flags ^= AIF_CLOCKWISE;
            else if (AIScriptArgIs(args[i], "facing"))
                c->actionOptions[0] |= 1u << OPT_FACE;
            else
                c->range = AIScriptParamValue(&c->instance, args[i]);
        }
    }
    SteerAt(c, target, AIF_STEER_CIRCLE);
    if (target && (c->actionOptions[0] & (1u << OPT_FACE))) c->lookAt = &target->pos;
    return 0;
}

ACTION(CircleOpponent) { return Circle(c, c ? c->opponent : nullptr, args, count, started); }
// Without a player this row is done at once, whereas CircleOpponent goes on returning 0 until an
// opponent turns up.
ACTION(CirclePlayer) { return level->player1 ? Circle(c, level->player1, args, count, started) : 1; }

ACTION(FollowPlayer) {
    if (!c || !c->gameObject || !level->player1) return 1;
    if (started) SteeringArgs(c, args, count, 0.0f);
    SteerAt(c, level->player1, AIF_STEER_TOWARDS);
    return 0;
}

ACTION(FollowOpponent) {
    if (!c || !c->gameObject) return 1;
    if (started) SteeringArgs(c, args, count, 0.0f);
    SteerAt(c, c->opponent, AIF_STEER_TOWARDS);
    return 0;
}

int Face(AIScriptInstance* instance, AICharacter* c, GameObject* target, char* const* args, int count, int started,
         float dt) {
    if (!c) return 1;
    if (started) {
        instance->actionScratch = count ? AIScriptParamValue(instance, args[0]) : 0.0f;
        // The option bit remembers that a time was given, because the countdown itself reaches
        // zero and could not tell a spent time from none. Without a positive time the row faces
        // its target for as long as the state lasts.
        if (instance->actionScratch > 0.0f) c->actionOptions[0] |= 1u << OPT_TIMED;
    }
    if (target) c->lookAt = &target->pos;
    if (!(c->actionOptions[0] & (1u << OPT_TIMED))) return 0;
    // The start call counts as well, unlike in Idle: a time of 0.5 with a dt of 0.25 leaves 0.25
    // on the start call and 0 on the next, which ends the row. Time runs on even when there is no
    // target.
    instance->actionScratch -= dt;
    return instance->actionScratch <= 0.0f;
}

ACTION(FacePlayer) { return Face(instance, c, level->player1, args, count, started, dt); }
ACTION(FaceOpponent) { return Face(instance, c, c ? c->opponent : nullptr, args, count, started, dt); }

// --- Switches: set on start, cleared again by a "false" argument ---

int AIFlagSwitch(AICharacter* c, char* const* args, int count, int started, uint32_t bit) {
    // The bit is set first and taken away again if any argument is "false", wherever it stands.
    // Nothing restores it when the row or the state ends, so the switch lasts until another row
    // changes it.
    if (started && c) {
        c->flags |= bit;
        if (AnyFalse(args, count)) c->flags &= ~bit;
    }
    return 1;
}

// Works as AIFlagSwitch does, but on the game object's stateFlags, so a character without an
// object is left as it is and the row still ends.
int StateSwitch(AICharacter* c, char* const* args, int count, int started, uint32_t bit) {
    if (started && c && c->gameObject) {
        c->gameObject->stateFlags |= bit;
        if (AnyFalse(args, count)) c->gameObject->stateFlags &= ~bit;
    }
    return 1;
}

ACTION(IgnoreWallSplines) { return AIFlagSwitch(c, args, count, started, AIF_IGNORE_WALL_SPLINES); }
ACTION(RequiresLOS) { return AIFlagSwitch(c, args, count, started, AIF_LINE_OF_SIGHT); }
ACTION(NoTerrain) { return StateSwitch(c, args, count, started, kNoTerrain); }
ACTION(FlatTerrain) { return StateSwitch(c, args, count, started, kFlatTerrain); }
ACTION(ShadowTerrain) { return StateSwitch(c, args, count, started, kShadowTerrain); }
// Sets its own bit 0x40 and leaves ShadowTerrain's 0x8 alone, so both can be set at once.
ACTION(DontUseShadowTerrain) { return StateSwitch(c, args, count, started, kNoShadowTerrain); }
ACTION(DontPush) { return StateSwitch(c, args, count, started, GOS_DONT_PUSH); }
ACTION(CanSeeBehind) { return StateSwitch(c, args, count, started, GOS_SEES_BEHIND); }
ACTION(NoLosCheck) { return StateSwitch(c, args, count, started, GOS_SEES_THROUGH); }

// --- Perception and the move radius ---

enum Perception { VIEW, HEARING, MAX_HEIGHT, MIN_HEIGHT };

// Gives the address of the live field so that SetPerception can write the default and then a given
// number through the same pointer.
float* PerceptionField(GameObject* object, Perception which) {
    switch (which) {
        case VIEW: return &object->reach;
        case HEARING: return &object->alertRadius;
        case MAX_HEIGHT: return &object->heightTop;
        default: return &object->heightBottom;
    }
}

float PerceptionDefault(const AISysLevel* level, const AICharacter* c, Perception which) {
    if (const AILevelCharacter* placement = PlacementOf(level, c)) {
        // Indexed by Perception, as is the hook array below, so both must keep the order of the
        // enum: view, hearing, highest, lowest. A new value in the enum needs an entry in each.
        const float values[] = {placement->viewDistance, placement->hearingDistance, placement->maxViewHeight,
                                placement->minViewHeight};
        return values[which];
    }
    const AISysGameHooks* hooks = AISysGameHooksGet();
    float (*const hook[])(int) = {hooks->viewDistance, hooks->hearingDistance, hooks->maxViewHeight,
                                  hooks->minViewHeight};
    // Characters without a placement take the value of their type from the game. A hook that is
    // not installed gives 1.
    return hook[which] ? hook[which](c->gameObject->typeNumber) : 1.0f;
}

int SetPerception(AISysLevel* level, AICharacter* c, char* const* args, int count, int started, Perception which) {
    if (!started || !OnConnection(c)) return 1;
    float* field = PerceptionField(c->gameObject, which);
    *field = PerceptionDefault(level, c, which);
    // The default is already in place, so no argument and the word "default" come to the same.
    // Only the first argument is looked at.
    if (count && !AIScriptArgIs(args[0], "default")) *field = AIScriptParamValue(&c->instance, args[0]);
    return 1;
}

ACTION(SetViewDistance) { return SetPerception(level, c, args, count, started, VIEW); }
ACTION(SetMaxViewHeight) { return SetPerception(level, c, args, count, started, MAX_HEIGHT); }
ACTION(SetMinViewHeight) { return SetPerception(level, c, args, count, started, MIN_HEIGHT); }
ACTION(SetHearDistance) { return SetPerception(level, c, args, count, started, HEARING); }

ACTION(SetMoveRadius) {
    if (!started || !OnConnection(c)) return 1;
    // The default is twice the object's radius: a radius of 0.3 gives a move radius of 0.6.
    c->moveRadius = count && !AIScriptArgIs(args[0], "default") ? AIScriptParamValue(instance, args[0])
                                                               : 2.0f * c->gameObject->radius;
    return 1;
}

// --- Nodes, the origin and locators ---

float HorizontalDistSqr(const ZeVec3* a, const ZeVec3* b) { return ZeVec3DistSqrXZ(a, b, nullptr); }

int NodeAction(AICharacter* c, char* const* args, int count, int started, int mode) {
    if (started) {
        // A missing node name, an unknown node, a node without connections or a character off the
        // network ends the row on its start call, with range and target untouched.
        if (!OnConnection(c) || !count) return 1;
        AIPath* path = c->pathRecord.path;
        AIPathNode* node = AIPathNodeFind(path, args[0]);
        if (!node || !node->cnxCount || !node->cnxList) return 1;
        c->range = 0.0f;
        for (int i = 1; i < count; ++i)
            if (!MovementWord(c, args[i])) c->range = AIScriptParamValue(&c->instance, args[i]);
        // Kept for the later calls, which do not look the name up again. Finding it null there
        // ends the row.
        c->actionTarget = node;
        if (mode == AIF_STEER_AWAY) AICharacterSetPath(c, path);
        AIPathCnx* first = node->cnxList[0];
        // The goal is built inside the character because steering is handed its address again on
        // later calls. It is described by the node's first connection and a fraction along it.
        c->goalPos = AIPathPos{};
        c->goalPos.path = path;
        c->goalPos.cnx = first;
        // The fraction is 0 when the node is the connection's a end; otherwise the node is taken
        // to be the other end, at 1.
        c->goalPos.fraction = &path->nodes[first->a] == node ? 0.0f : 1.0f;
        c->goalPos.flags = AIPOS_VALID;
        Steer(c, &node->pos, 0.0f, &c->goalPos, mode);
        return 0;
    }
    const auto* node = static_cast<const AIPathNode*>(c ? c->actionTarget : nullptr);
    if (!node) return 1;
    // Squares are compared, so no root is needed, and height is left out: a character directly
    // above or below the node counts as inside.
    const bool inside = HorizontalDistSqr(&c->aiPos, &node->pos) < node->radiusSq;
    if (mode == AIF_STEER_TOWARDS || !inside) Steer(c, &node->pos, 0.0f, &c->goalPos, mode);
    return inside;
}

ACTION(GoToNode) { return NodeAction(c, args, count, started, AIF_STEER_TOWARDS); }
ACTION(MoveAwayFromNode) { return NodeAction(c, args, count, started, AIF_STEER_AWAY); }

ACTION(GoToOrigin) {
    const AILevelCharacter* placement = PlacementOf(level, c);
    // Tested on every call, not just the first, so the row also ends if the character loses its
    // connection or its placement.
    if (!OnConnection(c) || !(c->gameObject->kindFlags & GOK_CREATURE) || !placement) return 1;
    AIPathPos* target = const_cast<AIPathPos*>(&placement->pathPos);
    if (started) {
        SteeringArgs(c, args, count, kOriginRange);
        FacingFrom(&c->facingPoint, &placement->pos, placement->yaw);
    }
    Steer(c, &placement->pos, 0.0f, target, AIF_STEER_TOWARDS);
    // Only the horizontal distance counts. With the default range of 0.2 the limit is 0.04, so a
    // character 0.15 away (0.0225) has arrived.
    if (c->range * c->range > HorizontalDistSqr(&c->aiPos, &placement->pos)) {
        c->lookAt = &c->facingPoint;
        // A character that is already in place still gets 0 on the start call and finishes on the
        // next one.
        return !started;
    }
    return 0;
}

// The locator of a name built from a base and the options, looked up at once.
AILocator* LocatorBuilt(AISysLevel* level, const AICharacter* c, const char* base, uint32_t options, int random) {
    // A character without an object, or a type without a name, still gets a look-up, with index -1
    // or a null type name. The random number is drawn for every name, whether or not the random
    // option is set.
    const GameObject* object = c->gameObject;
    const char* typeName = object && object->type && object->type->name ? object->type->name.get() : nullptr;
    char name[AI_LOCATOR_NAME_SIZE];
    AIScriptLocatorName(name, int(sizeof name), base, options, object ? object->index : -1, typeName, random,
                        uint32_t(ZeRandInt()));
    return AILocatorFind(level, name);
}

ACTION(GoToLocator) {
    static const char* const kKeys[] = {"name",    "personal", "indexed",   "random",        "waittime",
                                        "mintime", "maxtime",  "on_ground", "xz_rangecheck", nullptr};
    if (started) {
        if (!OnConnection(c)) return 1;
        // Without a "name" argument the row goes to the locator chosen earlier by SetLocator.
        AILocator* target = c->currentLocator;
        uint32_t options = 0;
        int random = 0;
        float wait = 0.0f, minimum = 0.0f, maximum = 0.0f;
        bool waitGiven = false;
        c->range = 0.0f;
        for (int i = 0; i < count; ++i) {
            if (MovementWord(c, args[i])) continue;
            int which = -1;
            const char* value = AIScriptArgValue(args[i], kKeys, &which);
            switch (which) {
                case 0:
                    // The name is the argument after the keyword, and the look-up happens on the
                    // spot. Only options that stand before it take part: "personal" placed after
                    // the name no longer changes which locator is found.
                    if (i + 1 < count) target = LocatorBuilt(level, c, args[++i], options, random);
                    break;
                case 1: options |= AILOCNAME_PERSONAL; break;
                case 2: options |= AILOCNAME_INDEXED; break;
                case 3:
                    options |= AILOCNAME_RANDOM;
                    random = AIScriptParamInt(instance, value);
                    break;
                case 4:
                    wait = AIScriptParamValue(instance, value);
                    waitGiven = true;
                    break;
                case 5: minimum = AIScriptParamValue(instance, value); break;
                case 6: maximum = AIScriptParamValue(instance, value); break;
                // Here the option constants are indexes of whole bytes, not bit numbers as in the
                // facing and timed rows.
                case 7: c->actionOptions[OPT_ON_GROUND] = 1; break;
                case 8: c->actionOptions[OPT_XZ] = 1; break;
                default: c->range = AIScriptParamValue(instance, args[i]); break;
            }
        }
        // A waittime of 0 is honoured, unlike in Idle, because waitGiven records that it was
        // given; the row then ends as soon as the character arrives.
        if (!waitGiven)
            wait = minimum != 0.0f && maximum != 0.0f ? minimum + ZeRandFloat() * (maximum - minimum) : kShortWait;
        instance->actionScratch = wait;
        // A locator that was not found is stored as null, and the next call ends the row because
        // of it.
        c->actionTarget = target;
        if (target) {
            Steer(c, &target->pos, 0.0f, &target->pathPos, AIF_STEER_TOWARDS);
            FacingFrom(&c->facingPoint, &target->pos, target->yaw);
        }
        return 0;
    }
    auto* target = static_cast<AILocator*>(c ? c->actionTarget : nullptr);
    if (!target) return 1;
    Steer(c, &target->pos, 0.0f, &target->pathPos, AIF_STEER_TOWARDS);
    const GameObject* object = c->gameObject;
    // With on_ground, a character in the air that stands on no object has not arrived, however
    // close it is. Steering was already given above, so it keeps homing in.
    if (c->actionOptions[OPT_ON_GROUND] && object && !object->groundContact && !object->onObject) return 0;
    const float d2 = c->actionOptions[OPT_XZ] ? HorizontalDistSqr(&c->aiPos, &target->pos)
                                              : ZeVec3DistSqr(&c->aiPos, &target->pos, nullptr);
    // A range of 2 is met while the squared distance is below 4. Without a range the fixed squared
    // limit applies.
    const bool arrived = c->range == 0.0f ? d2 < kLocatorArrival : c->range * c->range > d2;
    if (!arrived) return 0;
    c->lookAt = &c->facingPoint;
    // The wait runs down only on calls that find the character in place, so one pushed away keeps
    // the rest for its return. The row ends on the call after the wait reaches zero, since the
    // call that uses it up still returns 0.
    if (instance->actionScratch <= 0.0f) return 1;
    instance->actionScratch -= dt;
    if (instance->actionScratch < 0.0f) instance->actionScratch = 0.0f;
    return 0;
}

ACTION(SetLocator) {
    static const char* const kKeys[] = {"name", "personal", "indexed", "random", nullptr};
    if (!started || !OnConnection(c)) return 1;
    // Cleared before the arguments are read, so a missing or unknown name leaves no current
    // locator rather than the previous one.
    c->currentLocator = nullptr;
    const char* base = nullptr;
    uint32_t options = 0;
    int random = 0;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], kKeys, &which);
        if (which == 0) base = value;
        else if (which == 1) options |= AILOCNAME_PERSONAL;
        else if (which == 2) options |= AILOCNAME_INDEXED;
        else if (which == 3) {
            options |= AILOCNAME_RANDOM;
            random = AIScriptParamInt(instance, value);
        }
    }
    // The look-up waits until all arguments are read, so unlike in GoToLocator the options may
    // stand before or after the name.
    if (base && *base) c->currentLocator = LocatorBuilt(level, c, base, options, random);
    return 1;
}

ACTION(FollowPath) {
    if (!c || !c->gameObject) return 1;
    if (started) {
        c->followWord = 0;
        for (int i = 0; i < count; ++i) MovementWord(c, args[i]);
    }
    // The target is the character's own position and no path position is given, so the steering
    // mode alone decides where it goes. Numbers among the arguments are not read as a range here.
    Steer(c, &c->aiPos, 0.0f, nullptr, AIF_STEER_FOLLOW_PATH);
    return 0;
}

ACTION(ResetToOrigin) {
    const AILevelCharacter* placement = PlacementOf(level, c);
    // Moves the object straight to its start position. Only creatures are moved, and the path
    // record is not changed here.
    if (started && placement && c->gameObject && (c->gameObject->kindFlags & GOK_CREATURE))
        c->gameObject->pos = placement->pos;
    return 1;
}

// --- Animation ---

ACTION(OverrideAnimation) {
    static const char* const kKeys[] = {"from", "to", nullptr};
    if (!started || !c || !c->gameObject) return 1;
    const int type = c->gameObject->typeNumber;
    int from = -1, to = -1;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], kKeys, &which);
        if (which == 0)
            from = AIScriptArgIs(value, "All") ? ANIMSLOT_ANY : CharacterAnimSlotFind(type, value);
        else if (which == 1)
            to = CharacterAnimSlotFind(type, value);
        else
            instance->actionScratch = AIScriptParamValue(instance, args[i]);
    }
    // An override needs a slot to change to. Without one both ends become -1, so a row without
    // arguments takes an earlier override away.
    if (to < 0) from = to = -1;
    c->animOverrideFrom = int16_t(from);
    c->animOverrideTo = int16_t(to);
    return 1;
}

// --- Path connections ---

const char* const kFromTo[] = {"from", "to", "bothways", "FALSE", "open", "length", nullptr};
// These are the indexes of the words in kFromTo, so the two lists must change together.
enum { ARG_FROM, ARG_TO, ARG_BOTH, ARG_FALSE, ARG_OPEN, ARG_LENGTH };

// A null text means the argument was not given, which the rows test before they use a name.
struct CnxArgs {
    const char* from = nullptr;
    const char* to = nullptr;
    const char* length = nullptr;
    bool both = false, unblock = false, open = false;
};

CnxArgs ReadCnxArgs(char* const* args, int count) {
    CnxArgs out;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], kFromTo, &which);
        switch (which) {
            case ARG_FROM: out.from = value; break;
            case ARG_TO: out.to = value; break;
            case ARG_BOTH: out.both = true; break;
            // Matching the key is not enough: the argument must also compare equal to the word,
            // and the same holds for "open".
            case ARG_FALSE: out.unblock = AIScriptArgIs(args[i], "FALSE"); break;
            case ARG_OPEN: out.open = AIScriptArgIs(args[i], "open"); break;
            case ARG_LENGTH: out.length = value; break;
            default: break;
        }
    }
    return out;
}

AIPath* LevelPath(const AISysLevel* level) { return level && level->pathSet ? level->pathSet->levelPath : nullptr; }

ACTION(BlockPath) {
    if (!started) return 1;
    const CnxArgs a = ReadCnxArgs(args, count);
    AIPath* path = LevelPath(level);
    if (!path || !a.from || !a.to || !*a.from || !*a.to) return 1;
    // The last argument is 1 to block and 0 to free. From A to B with bothways and FALSE makes two
    // calls, A to B and B to A, each with 0. It runs only on the start call.
    AIPathBlock(level->pathSet, path, a.from, a.to, !a.unblock);
    if (a.both) AIPathBlock(level->pathSet, path, a.to, a.from, !a.unblock);
    return 1;
}

ACTION(PathConnectionObstacle) {
    if (!started || !LevelPath(level)) return 1;
    const CnxArgs a = ReadCnxArgs(args, count);
    int direction = 0;
    AIPathCnx* cnx = a.from && a.to ? AIPathCnxFind(level->pathSet, nullptr, a.from, a.to, &direction) : nullptr;
    // Only a connection marked as an obstacle in the direction found is changed; the mask keeps
    // the index at 0 or 1. Leaving out "open" closes the connection.
    if (cnx && (cnx->flags[direction & 1] & AICNX_OBSTACLE)) cnx->open = a.open ? 1 : 0;
    return 1;
}

ACTION(PathConnectionMaxLength) {
    if (!started) return 1;
    AIPath* path = LevelPath(level);
    const CnxArgs a = ReadCnxArgs(args, count);
    int direction = 0;
    AIPathCnx* cnx = path && a.from && a.to ? AIPathCnxFind(level->pathSet, path, a.from, a.to, &direction) : nullptr;
    if (!cnx) return 1;
    cnx->maxLength = AIScriptParamValue(instance, a.length);
    // Must follow the new length, since the update is given only the path and the connection and
    // has to find the length there.
    AIPathCnxTooLongUpdate(path, cnx);
    return 1;
}

// --- Interrupts ---

ACTION(SetInterrupt) {
    static const char* const kKeys[] = {"priority", "id", "state", "time", nullptr};
    if (!started) return 1;
    int priority = 0, id = 0;
    const char* state = nullptr;
    float time = 0.0f;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], kKeys, &which);
        // Priority and id are cut to one byte, so 300 becomes 44 and 256 becomes 0.
        if (which == 0) priority = AIScriptParamInt(instance, value) & 0xff;
        else if (which == 1) id = AIScriptParamInt(instance, value) & 0xff;
        else if (which == 2) state = value;
        else if (which == 3) time = AIScriptParamValue(instance, value);
    }
    // Without a state to go to, nothing is set and the other arguments are dropped.
    if (state && *state) AIScriptSetInterrupt(instance, priority, id, state, time);
    return 1;
}

ACTION(ClearInterrupt) {
    static const char* const kKeys[] = {"state", nullptr};
    if (!started) return 1;
    const char* state = nullptr;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], kKeys, &which);
        if (which == 0) state = value;
    }
    // Called even when no state was named; the null then stands for a missing name.
    AIScriptClearInterrupt(instance, state);
    return 1;
}

#undef ACTION

}  // namespace

// Clears what a row keeps in the character between calls, so that option bits, targets and gaze
// pointers of one action do not leak into the next. The flags, move radius, current locator and
// animation override are left alone, because rows set those to outlast themselves. The countdown
// in the instance's actionScratch is not touched either.
void AICharacterActionReset(AICharacter* c) {
    if (!c) return;
    c->moveMode = 0;
    c->actionOptions[0] = c->actionOptions[1] = 0;
    c->actionTarget = nullptr;
    c->actionWords[0] = c->actionWords[1] = 0;
    c->targetNode = nullptr;
    c->range = 0.0f;
    c->lookAt = nullptr;
    c->facingPoint = ZeVec3{};
    c->actionFloats[0] = c->actionFloats[1] = 0.0f;
    c->actionPoint = ZeVec3{};
}

// Pairs each script word with its function. The functions are local to this source, so a row is
// reachable from outside only through its entry here. The pair of nulls marks the end, so new rows
// go above it.
const AIActionDef AISysActionTable[] = {
    {"Idle", Idle},
    {"SetState", SetState},
    {"ResetTimer", ResetTimer},
    {"RetreatFromNearestOpponent", RetreatFromNearestOpponent},
    {"RetreatFromOpponent", RetreatFromOpponent},
    {"MoveAwayFromPlayer", MoveAwayFromPlayer},
    {"CircleOpponent", CircleOpponent},
    {"CirclePlayer", CirclePlayer},
    {"FollowPlayer", FollowPlayer},
    {"MoveAwayFromOpponent", MoveAwayFromOpponent},
    {"FollowOpponent", FollowOpponent},
    {"FacePlayer", FacePlayer},
    {"FaceOpponent", FaceOpponent},
    {"IgnoreWallSplines", IgnoreWallSplines},
    {"NoTerrain", NoTerrain},
    {"FlatTerrain", FlatTerrain},
    {"ShadowTerrain", ShadowTerrain},
    {"DontUseShadowTerrain", DontUseShadowTerrain},
    {"DontPush", DontPush},
    {"CanSeeBehind", CanSeeBehind},
    {"RequiresLOS", RequiresLOS},
    {"SetViewDistance", SetViewDistance},
    {"SetMaxViewHeight", SetMaxViewHeight},
    {"SetMinViewHeight", SetMinViewHeight},
    {"SetHearDistance", SetHearDistance},
    {"SetMoveRadius", SetMoveRadius},
    {"GoToNode", GoToNode},
    {"GoToOrigin", GoToOrigin},
    {"GoToLocator", GoToLocator},
    {"SetLocator", SetLocator},
    {"FollowPath", FollowPath},
    {"MoveAwayFromNode", MoveAwayFromNode},
    {"OverrideAnimation", OverrideAnimation},
    {"BlockPath", BlockPath},
    {"PathConnectionObstacle", PathConnectionObstacle},
    {"PathConnectionMaxLength", PathConnectionMaxLength},
    {"NoLosCheck", NoLosCheck},
    {"ResetToOrigin", ResetToOrigin},
    {"SetInterrupt", SetInterrupt},
    {"ClearInterrupt", ClearInterrupt},
    {nullptr, nullptr},
};
