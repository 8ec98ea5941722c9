// The frame's AI pass: sorts the living characters into goodies and baddies, runs each character's AI
// step and turns its decisions into presses of its pad (the bits a player's pad sets), keeps the character
// pairs, separates the AI characters and ends with the target pass.
#include "actors/interact.h"

#include <cfloat>
#include <cmath>

#include "actors/ai/aigotopoint.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "actors/heads.h"
#include "actors/pairs.h"
#include "actors/targets.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/objects/force.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

int32_t CharPairBudget = 2;
// The storage that Lists fills directly, so it keeps the result after the pass returns. Entries at
// or beyond a count are leftovers of earlier frames and must not be read.
InteractLists InteractLastLists = {};

namespace {

// Stands for "no target": every finite distance compares below it or equal, so a cleared field
// loses to a real candidate.
constexpr float FAR = FLT_MAX;
constexpr uint32_t PAD_KEPT_IN_CUT_SCENE = 0x800;     // the one button a cut scene leaves an overridden pad
constexpr uint32_t TYPE_REACHES_ALL = CHARF_BLASTER;  // a player of such a type reaches every opponent
// The aim windows of a shooting character, as cosines: 75 degrees below 0.5, 45 below 1.0, else 15.
constexpr float AIM_NEAR = 0.5f, AIM_MID = 1.0f;
// The windows are kept as cosines so that a dot product can be compared without an arc cosine. A
// larger cosine is a narrower window: about 0.26, 0.71 and 0.97.
const float AIM_COS_NEAR = std::cos(75.0f * 3.14159265f / 180.0f);
const float AIM_COS_MID = std::cos(45.0f * 3.14159265f / 180.0f);
const float AIM_COS_FAR = std::cos(15.0f * 3.14159265f / 180.0f);
constexpr float STICK_67_LIMIT = 0.5f;
constexpr float STICK_67_PHASE_HOLD = 0.1f;
constexpr float STICK_67_HOLD = 1.0f;
constexpr uint32_t MARK_COUNTER = GOA_MARK_COUNTER_LOW | GOA_MARK_COUNTER_HIGH;
constexpr uint32_t AIF_STUCK = AIF_PATH_BLOCKED;      // bit 22: stuck
constexpr uint32_t AIF_CYCLE_CLEAR = AIF_NO_END_YET;  // bit 20: no special route; the cycle ends

// Distinct only for indices 0 to 63; the mask wraps index 64 round to bit 0.
uint64_t Bit(const GameObject* object) { return uint64_t(1) << (object->index & 63); }
bool UsedActive(const GameObject* object) {
    return object && (object->stateFlags & (GOS_USED | GOS_ACTIVE)) == (GOS_USED | GOS_ACTIVE);
}
bool Living(const GameObject* object) { return UsedActive(object) && object->lifeState == LIFE_ALIVE; }
bool PlayerControlled(const GameObject* object) { return (object->stateFlags & GOS_PLAYER) != 0; }
GameObject* OwnerOf(GameObject* object) { return object->owner ? object->owner : object; }

// The frame's lists; a full list is reported once per frame.
struct Lists {
    // A reference to the global, so a new Lists starts with the old counts and GameObjectsInteract
    // has to zero them. The two fields below do start fresh with each instance.
    InteractLists& out = InteractLastLists;
    uint64_t sorted = 0;
    bool reported = false;

    // The three lists share one reported flag, so only the first overflow of a pass is logged,
    // whichever list it hits. The count stops at the limit and never runs past the array.
    void Add(GameObject** list, int32_t& count, GameObject* object, const char* name) {
        if (count < INTERACT_LIST_MAX) {
            list[count++] = object;
        } else if (!reported) {
            ZE_ERROR("GameObjectsInteract: the %s list holds %d characters; the rest are left out", name,
                     INTERACT_LIST_MAX);
            reported = true;
        }
    }
    // May be called repeatedly for one object: the first call decides and later ones return.
    // PartySides and CharacterStep rely on this, as a party member can come through both. Baddie
    // is tested before neutral, so an object with both flags is a baddie; neutrals are only
    // counted.
    void Side(GameObject* object) {
        if (sorted & Bit(object)) return;
        sorted |= Bit(object);
        if (object->kindFlags & GOK_BADDIE)
            Add(out.baddies, out.baddieCount, object, "baddie");
        else if (object->kindFlags & GOK_NEUTRAL)
            ++out.neutralCount;
        else
            Add(out.goodies, out.goodieCount, object, "goodie");
    }
};

void TargetFieldsClear(AICharacter& ai) {
    ai.nearestOpponent = ai.opponent = ai.previousNearest = ai.target = ai.chosenTarget = nullptr;
    ai.nearestOpponentDist = ai.opponentDist = ai.previousNearestDist = ai.targetDist = ai.chosenTargetDist = FAR;
    ai.flags &= ~AIF_TARGET_MARK;
}

// The party's sides, in slot order (slot 1 first when it holds the lead), by their sticks and the leash.
void PartySides(Lists& lists) {
    // With the lead in slot 1 the order becomes 1, 0, 2, 3 and so on; otherwise it is plain slot
    // order.
    const bool leadSecond = PlayerSlots[1] && PlayerSlots[1] == LeadCharacter;
    for (int n = 0; n < 8; ++n) {
        const int slot = leadSecond && n < 2 ? 1 - n : n;
        GameObject* c = PlayerSlots[slot];
        if (!UsedActive(c) || !c->controlPtr) continue;
        // A fallen member with respawn time left still takes part.
        if (c->lifeState != LIFE_ALIVE && !(c->respawnTimer > 0.0f)) continue;
        const CharacterControl& control = *c->controlPtr;
        const bool still =
            std::fabs(control.stickX) <= INTERACT_SIDE_STICK && std::fabs(control.stickY) <= INTERACT_SIDE_STICK;
        // A member pushing its stick past 0.85 on either axis gets no side here and loses its
        // targets, unless it is not taggable or the leash is off. CharacterStep may still sort it
        // if it is a creature.
        if (still || (c->flagsA & GOA_NOT_TAGGABLE) || GameObjectsLeashStrength <= 0.0f)
            lists.Side(c);
        else
            TargetFieldsClear(c->ai);
    }
}

// Takes down last frame's combat state before the new decisions. It has to run before AIButtons,
// which sets shotTarget and may raise GOA_ATTACKS again in the same frame; run afterwards, it
// would wipe them.
void FlagsAStep(GameObject* o) {
    uint32_t a = o->flagsA;
    a = (a & ~GOA_ATTACKS) | ((a & GOA_CAN_ATTACK) ? GOA_ATTACKS : 0u);
    a &= ~GOA_ENGAGED;
    o->shotTarget = nullptr;
    if (a & GOA_AIMING_AT_POINT) {
        a &= ~(GOA_AIMING_AT_POINT | GOA_ENGAGED);
        o->aimPointSaved = o->aimPoint;
    }
    a &= ~(GOA_HAS_SHOT_TARGET | GOA_PREDICTIVE_AIM);
    o->flagsA = a;
}

bool InStuckJumpCategory(const GameObject* o) {
    for (int category : {0, 1, 3, 4, 5, 6})
        if (CharacterInCategory(o, category)) return true;
    return false;
}

// Sets the held and the pressed bits together and keeps those already there. A null pad is
// ignored, so callers need not test for one.
void Press(CharacterPad* pad, uint32_t buttons) {
    if (!pad) return;
    pad->held |= buttons;
    pad->pressed |= buttons;
}

void StuckStep(GameObject* o, CharacterPad* pad) {
    if (PlayerControlled(o)) {
        if (o->stuckTime > INTERACT_STUCK_LIMIT) {
            Press(pad, PAD_JUMP);
            o->stuckTime = 0.0f;
        }
        return;
    }
    if (o->aiSteered) return;  // a special connection steers it, not its path
    const bool onConnection = (o->ai.pathRecord.flags & AIPOS_VALID) != 0;
    // Being stuck counts only on a valid path position, while GOA_JUMPING is enough by itself.
    if (!(o->flagsA & GOA_JUMPING) && !(onConnection && o->stuckTime > INTERACT_STUCK_LIMIT)) return;
    if (InStuckJumpCategory(o)) {
        Press(pad, PAD_JUMP);
        // Clearing the time spaces the jumps: another 0.1 s has to build up before the next one
        // caused by being stuck. A character that cannot jump gets the stuck flag instead, which
        // CharacterStep turns into a new route or a change of character.
        o->stuckTime = 0.0f;
    } else {
        o->ai.flags |= AIF_STUCK;
    }
}

void CycleReset(GameObject* o) {
    // -1 means that no cycle is running, which makes FreePlayCycle record a new starting type.
    o->cycleStartType = -1;
    o->cycleRoute = 0;
}

// A free-play party member that the AI cannot get past an obstacle changes character until one can.
void FreePlayCycle(GameObject* o) {
    AICharacter& ai = o->ai;
    CharacterControl& control = *o->controlPtr;
    if (ai.flags & AIF_CYCLE_CLEAR) {
        ai.specialRoute = 255;
        CycleReset(o);
    }
    if (ai.flags & AIF_STUCK) {
        const int32_t blocked = int32_t(ai.blockedByFlags);
        // After giving up, nothing is tried while the same obstacle blocks. A different one lifts
        // the mark, and the new cycle begins on the next frame.
        if (o->flagsB & GOB_GAVE_UP_CYCLE) {
            if (blocked != o->cycleRoute) {
                o->flagsB &= ~GOB_GAVE_UP_CYCLE;
                CycleReset(o);
            }
            return;
        }
        // A new cycle remembers the type and route step it began with. The zero timer makes the
        // first change happen in this same frame.
        if (o->cycleStartType == -1 || blocked != o->cycleRoute) {
            o->cycleStartType = o->typeNumber;
            o->cycleRouteByte = ai.routeStep;
            control.cycleTimer = 0.0f;
            o->cycleRoute = blocked;
        }
        control.cycleTimer -= FrameTime;
        if (control.cycleTimer > 0.0f) return;
        CharacterPadApply(o, 1, 0);
        // On screen the changes come 0.25 s apart; off screen there is one each frame.
        control.cycleTimer = o->onScreen ? INTERACT_CYCLE_ON_SCREEN : 0.0f;
        // Getting the starting type back means the round is complete and no type helped. One step
        // is then taken back, that type becomes the new start, and another route is asked for. If
        // the route step is still the one the cycle began with, the character gives up.
        if (o->typeNumber != o->cycleStartType) return;
        CharacterPadApply(o, -1, 0);
        o->cycleStartType = o->typeNumber;
        AICharacterRouteChoose(&ai);
        if (ai.routeStep == o->cycleRouteByte) o->flagsB |= GOB_GAVE_UP_CYCLE;
    } else if (!(ai.flags & AIF_CYCLE_CLEAR)) {
        o->flagsB &= ~GOB_GAVE_UP_CYCLE;
        CycleReset(o);
    }
}

// Whether the opponent lies within the aim window around the wanted facing (distance 0 always does).
bool InAimWindow(const GameObject* o, const GameObject* opponent, float distance) {
    // Works in the ground plane only; height is ignored. With facing 0 the forward vector is (0,
    // 1), so an opponent at dx 0.5, dz 2 gives 2 / 2.06 = 0.97 and is just inside the far window,
    // while dx 1, dz 2 gives 0.89 and is outside. The window is picked by the distance passed in,
    // not by this length.
    const float dx = opponent->at.x - o->at.x, dz = opponent->at.z - o->at.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 0.0f)) return true;
    const ZeAngle facing = ZeAngle(o->facingWanted);
    const float cosine = (dx * ZeSin(facing) + dz * ZeCos(facing)) / length;
    const float window = distance < AIM_NEAR ? AIM_COS_NEAR : distance < AIM_MID ? AIM_COS_MID : AIM_COS_FAR;
    return cosine > window;
}

bool DefensiveType(const GameObject* o) {
    return CharacterInCategory(o, 0) || o->typeNumber == 74 || o->typeNumber == 113;
}

// The presses of a character the AI drives (or a script overrides).
void AIButtons(GameObject* o, CharacterPad* pad) {
    CharacterControl& control = *o->controlPtr;
    AICharacter& ai = o->ai;
    uint32_t pressed = 0;
    // Mashing presses the action every frame and skips the aiming and the defensive rules.
    if (o->flagsA & GOA_BUTTON_MASH) {
        pressed |= PAD_ACTION;
        o->flagsA |= GOA_ATTACKS;
    } else {
        GameObject* opponent = ai.opponent;
        // The range is 2.0 * 4.0 = 8 units, and the aim window has to hold as well.
        if ((o->flagsA & GOA_SHOOTS_OPPONENTS) && opponent &&
            ai.opponentDist < INTERACT_ATTACK_RANGE * INTERACT_ATTACK_FACTOR &&
            InAimWindow(o, opponent, ai.opponentDist)) {
            pressed |= PAD_ACTION;
            o->shotTarget = OwnerOf(opponent);
        }
        if ((o->flagsA & GOA_DEFENSIVE) && DefensiveType(o)) {
            const bool hub = WorldLevelKind(WorldInfo) == AREA_HUB;
            // In a hub an opponent alone does not restart the timer; a lit blade does so anywhere.
            if ((opponent && !hub) || control.bladeLit) o->thirdTimer = INTERACT_DEFENSIVE_TIME;
            if (o->thirdTimer > 0.0f && control.weaponOut && control.bladeLit) pressed |= PAD_ACTION;
        }
    }
    if (o->flagsB & GOB_USE_WEAPON) {
        pressed |= PAD_ACTION;
        // The request is used up by one press.
        o->flagsB &= ~GOB_USE_WEAPON;
    }
    if (!pressed && !control.weaponOut && control.action == ACTION_NONE) pressed |= PAD_ACTION;
    // Has to follow every rule that can press the action, so that it sees the final decision.
    if (o->typeNumber == 1 && (pressed & PAD_ACTION) && ai.opponent) o->seenMask |= Bit(ai.opponent);
    if (o->typeNumber == 15) {
        const bool onGround = o->groundContact != 0;
        if (onGround == (ai.opponent != nullptr)) pressed |= PAD_JUMP;  // up to hover, down to land
    }
    if (o->typeNumber == 67) {
        const float stick = pad ? pad->stick : 0.0f;
        const bool phase1 = control.actionPhase == 1;
        // In phase 1 the stick must stay below 0.5 for 0.1 s, otherwise above 0.5 for 1 s. One
        // frame on the wrong side, or at exactly 0.5, starts the count again.
        const bool holding = phase1 ? stick < STICK_67_LIMIT : stick > STICK_67_LIMIT;
        control.stickHoldTime = holding ? control.stickHoldTime + FrameTime : 0.0f;
        if (control.stickHoldTime >= (phase1 ? STICK_67_PHASE_HOLD : STICK_67_HOLD)) {
            pressed |= PAD_JUMP;
            control.stickHoldTime = 0.0f;
        }
    }
    Press(pad, pressed);
}

// The high byte holds the reasons, weightiest bit first, and the low byte settles ties in favour
// of a lower index. With 40 objects used, index 3 gives 37 (0x25); with GOS_DONT_PUSH and
// AIF2_ONTO_FLAGGED set the high byte is 0x90, so the result is 0x9025.
uint16_t SeparationPriority(const GameObject* o) {
    const AICharacter& ai = o->ai;
    uint16_t high = 0;
    if (o->stateFlags & GOS_DONT_PUSH) high |= 0x80;
    if (ai.flags & (1u << 31)) high |= 0x40;
    if (ai.flags & (1u << 30)) high |= 0x20;
    if (ai.flags2 & AIF2_ONTO_FLAGGED) high |= 0x10;
    const CharacterPad* pad = o->controlPtr ? o->controlPtr->pad : nullptr;
    if (pad && (pad->padFlags & PADF_FRAME)) high |= 0x08;
    if (!(ai.pathRecord.flags & AIPOS_VALID) || !ai.pathRecord.cnx) high |= 0x04;
    if (ai.speedOverride == 0.0f) high |= 0x02;
    const int low = (GameObjectsUsed - o->index) & 0xff;
    return uint16_t((high << 8) | low);
}

void ListStep(Lists& lists, GameObject* o, CharacterPad* pad) {
    AICharacter& ai = o->ai;
    o->pushedPriority = 0;
    o->pairFlags = SeparationPriority(o);
    ai.flags |= AIF_LISTED;
    // Counts down once per pass in place inside flagsA. Reaching zero resets markByte; a counter
    // already at zero leaves it alone.
    if (const uint32_t counter = o->flagsA & MARK_COUNTER) {
        const uint32_t lowered = counter - GOA_MARK_COUNTER_LOW;
        o->flagsA = (o->flagsA & ~MARK_COUNTER) | lowered;
        if (!lowered) o->markByte = 0xff;
    }
    // The pointer stays, but the distance becomes FAR. A target later in the table still shows its
    // listed flag from an earlier pass here, as its own step has not run yet.
    if (GameObject* target = ai.chosenTarget)
        if (!(target->stateFlags & GOS_USED) || !(target->ai.flags & AIF_LISTED)) ai.chosenTargetDist = FAR;
    if (PlayerControlled(o) && o->groundContact && pad && o->type && o->type->params) {
        const float walk =
            CreatureLevel.specialSpeed ? CharacterTypeExtraOf(o->typeNumber)->specialSpeed : o->type->params->walkSpeed;
        // The stick is compared with a walking speed, so it is in speed units and not a 0 to 1
        // deflection.
        if (pad->stick > walk) o->flagsA |= GOA_MOVING;
    }
    lists.Add(lists.out.ai, lists.out.aiCount, o, "AI");
}

// The side, AI step and buttons of one living object with a control record.
void CharacterStep(Lists& lists, GameObject* o, AISysLevel* level, bool flat) {
    CharacterControl& control = *o->controlPtr;
    CharacterPad* pad = control.pad;
    const bool creature = o->kindFlags & GOK_CREATURE;
    const bool player = PlayerControlled(o);
    if (creature) lists.Side(o);
    // Has to come before the steps below, which add this frame's presses to the pad.
    if (pad && !pad->device) CharacterPadClearUndriven(pad);
    FlagsAStep(o);
    if (level) AISysUpdateCharacter(level, o, &o->ai, o->groundContact, FrameTime, nullptr, flat ? 1 : 0);
    StuckStep(o, pad);
    if (!FreePlay || creature) {
        // Read after both the AI step and StuckStep, since StuckStep may have just raised the
        // flag.
        if (o->ai.flags & AIF_STUCK) AICharacterRouteChoose(&o->ai);
    } else if (o->partySlot != 0xff && !player && control.action != ACTION_PANEL) {
        FreePlayCycle(o);
    }
    if (player && !(o->stateFlags & GOS_SCRIPT_OVERRIDE)) {
        // Worked out anew each frame, so a player who changes character gains or loses the reach
        // with the type.
        if (o->type && (o->type->flags & TYPE_REACHES_ALL))
            o->stateFlags |= GOS_REACHES_ALL;
        else
            o->stateFlags &= ~GOS_REACHES_ALL;
        o->flagsB &= ~GOB_PLAYER_CLEARED;
    } else {
        o->stateFlags &= ~GOS_REACHES_ALL;
    }
    if (!player || (o->stateFlags & GOS_SCRIPT_OVERRIDE)) AIButtons(o, pad);
    CharacterHeadTurn(o);
    // A character under a move lock stays off the AI list, so this pass neither separates it nor
    // hands it to the target pass.
    if (!o->moveLock) ListStep(lists, o, pad);
}

}  // namespace

void GameObjectsInteract() {
    // Without a table the lists of the last pass stay as they were.
    if (!GameObjectTable) return;
    struct WorldInfo* world = WorldInfo;
    AISysLevel* level = world ? world->ai : nullptr;
    const bool flat = world && world->levelInfo && (world->levelInfo->flags & LEVELF_FLAT);
    // The lead characters.
    if (level) {
        level->player1 = LeadCharacter;
        level->player2 = LeadCharacter2;
    }
    // The live sets, the awareness bonus, the pads a cut scene holds.
    const bool padsHeld = CutSceneInputLock >= 2;
    // Rebuilt in a loop of its own, so that the mask and every reach bonus are complete before the
    // first AI step runs.
    GameObjectsLiveSetMask = 0;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* o = &GameObjectTable[i];
        if (!Living(o)) continue;
        GameObjectsLiveSetMask |= o->setMask;
        o->reachBonus = (o->ai.flags & (AIF_SEPARATION_A | AIF_SEPARATION_B)) ? INTERACT_AWARENESS_BONUS : 0.0f;
        CharacterPad* pad = o->controlPtr ? o->controlPtr->pad : nullptr;
        if (padsHeld && (o->stateFlags & GOS_SCRIPT_OVERRIDE) && pad) {
            pad->held &= PAD_KEPT_IN_CUT_SCENE;
            pad->pressed &= PAD_KEPT_IN_CUT_SCENE;
        }
    }
    // The party's sides.
    Lists lists;
    lists.out.goodieCount = lists.out.baddieCount = lists.out.aiCount = lists.out.neutralCount = 0;
    // Runs before the main loop so that party members come first in the side lists.
    PartySides(lists);
    // Every living character: its side, its AI step and buttons, the AI list.
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* o = &GameObjectTable[i];
        if (Living(o) && o->controlPtr) {
            // A living object without a control record takes the other branch and loses its listed
            // flag; a dead one with respawn time left keeps it.
            CharacterStep(lists, o, level, flat);
        } else if ((o->stateFlags & GOS_USED) && !(o->lifeState != LIFE_ALIVE && o->respawnTimer > 0.0f)) {
            o->ai.flags &= ~AIF_LISTED;  // out of play: no longer anyone's target
        }
    }
    InteractLists& out = lists.out;
    // The pairs.
    CharPairsUpdate(world ? world->charPairs : nullptr, CharPairBudget, out.goodieCount, out.goodies, out.baddieCount,
                    out.baddies);
    // The separation.
    if (level) {
        // Needs the finished AI list and the priorities ListStep stored, so it cannot move into
        // the loop above.
        if (flat)
            AICharactersSeparateFlat(level, out.aiCount, out.ai, nullptr, FrameTime);
        else
            AICharactersSeparate(level, out.aiCount, out.ai, nullptr, FrameTime);
    }
    // The targets.
    uint64_t aware = 0;
    // Joins what every listed character is aware of into one mask for the target pass.
    for (int i = 0; i < out.aiCount; ++i) aware |= out.ai[i]->ai.awarenessMask;
    GameObjectsTargetPass(level, out.aiCount, out.ai, out.goodieCount, out.goodies, out.baddieCount, out.baddies, aware,
                          FrameTime);
}
