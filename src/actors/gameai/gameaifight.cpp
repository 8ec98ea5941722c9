// The game's fighting rows: closing in and attacking, keeping a shooting distance and firing, shooting at
// scene objects and at players passing a sniper, using and releasing the force power on force objects,
// freezing, pushing back and striking with lightning, and dealing damage.
#include <cmath>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/combat/combat.h"
#include "actors/combat/forceback.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/thrown.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/scene/zespecial.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/objects/force.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

// Serves as goal range and also as the radius of SetForceBack when none is given.
constexpr float DEFAULT_RANGE = 1.5f;
constexpr float DEFAULT_FIRE_INTERVAL = 1.5f;
// Half the width of the band around the goal range in which EngageOpponent does not close in or
// back away, and also what its fire range adds to the goal.
constexpr float RANGE_SLACK = 0.5f;
constexpr float REACH_SLACK = 0.2f;
// Used when the goal is 0, where goal plus slack would leave a standing shooter a fire range of
// just 0.5.
constexpr float STATIC_FIRE_RANGE = 9999.9f;
constexpr float CHANGE_INTERVAL = 0.5f;
// Squared distances, so a sniper fires at players more than 1 and less than 8 units away, and no
// root has to be taken.
constexpr float SNIPE_MIN_SQ = 1.0f, SNIPE_MAX_SQ = 64.0f;
constexpr int SNIPE_HALF_ARC = 10922;  // 60 degrees of the 65,536-step circle
constexpr int FORCE_NAMES_MAX = 16;
constexpr int SPECIALS_MAX = 50;
constexpr int CLOSE_RANGE_TYPE = 93;
// Squared as well: about 1.41 units.
constexpr float CLOSE_RANGE_SQ = 2.0f;

// The action's values kept in the AI record between frames.
enum { FIRE_RANGE = 0, FIRE_INTERVAL = 1 };
// EngageOpponent's option bits (option byte 0).
enum : uint8_t { OPT_KEEP_DISTANCE = 1, OPT_CIRCLE = 2, OPT_OFFSCREEN = 4, OPT_NO_FIRE_IN_MINICUT = 8 };

// Acts through the pad, as a player's button would, so the character's control code does the rest.
// The bits are added to those already set, and an object without a control or pad is left alone.
void Press(GameObject* object, uint32_t buttons) {
    if (!object || !object->controlPtr || !object->controlPtr->pad) return;
    object->controlPtr->pad->held |= buttons;
    object->controlPtr->pad->pressed |= buttons;
}

bool HasAI(const GameObject* object) { return object && object->aiPtr; }

bool Alive(const GameObject* object) { return object && object->lifeState == LIFE_ALIVE; }

// Without a world there is no table of pairs, and nobody sees anybody.
bool Sees(const GameObject* viewer, const GameObject* seen) {
    return WorldInfo && CharPairsCanSee(WorldInfo->charPairs, viewer, seen);
}

// A party member in free play that cannot fight with a sword changes character every half second.
void ChangeCharacterTimer(AIScriptInstance* instance, GameObject* object, float frameTime) {
    if (!instance) return;
    // The countdown lives in the script instance and so lasts between frames. It restarts at the
    // full interval and does not carry over the time by which it was late.
    instance->actionScratch -= frameTime;
    if (instance->actionScratch < 0.0f) {
        instance->actionScratch = CHANGE_INTERVAL;
        Press(object, PAD_CHANGE_NEXT | PAD_CHANGE_PREV);
    }
}

// Membership of either category 0 or category 1 is enough.
bool SwordFighter(const GameObject* object) {
    return CharacterInCategory(object, 0) || CharacterInCategory(object, 1);
}

float RandomTimes(float value) { return ZeRandFloat() * value; }

}  // namespace

int GameAIActTakeDamage(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int, float) {
    // A row without words does nothing, so damage is not dealt by accident to a default target.
    if (count == 0) return 1;
    static const char* const keys[] = {"hitter", "damage", nullptr};
    GameObject* target = GameAIArgTarget(level, character, args, count);
    GameObject* hitter = nullptr;
    // One point when the word is missing, unreadable or out of range. The lower limit in the loop
    // is the negative of the upper one, which keeps out the one int whose negation would overflow.
    int damage = 1;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == 0 && value && *value)
            hitter = GameCharacterFind(level, value, 0);
        else if (which == 1)
            damage = GameAIIntInRange(GameAIValueOr(instance, value, 1.0f), 1, -0x7fffffff, 0x7fffffff);
    }
    // The hitter may be null, either because none was named or because the name was not found; the
    // damage is dealt all the same.
    if (target) CharacterDamage(hitter, target, damage);
    return 1;
}

int GameAIActAttackOpponent(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const*, int,
                            int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    // Slot 0 holds the reach slack in this row and the fire range in EngageOpponent, so each row
    // has to set it on its first run.
    if (started) character->actionFloats[0] = REACH_SLACK;
    GameObject* opponent = character->opponent;
    // Having no opponent does not end the row: it returns 0 and looks again on the next run, so it
    // picks up an opponent assigned later.
    if (!HasAI(opponent)) return 0;
    GameAISteerAt(character, opponent, AIF_STEER_TOWARDS, character->range);
    object->flagsA |= GOA_ENGAGED;
    // The change timer runs only if all three hold: free play, no sword fighter, and a place in
    // the party (a slot other than 0xff). In every other case the character attacks.
    if (!FreePlay || SwordFighter(object) || object->partySlot == 0xff) {
        // Bodies of radius 0.3 and 0.4 give a reach of 0.9, and the squared distance is compared
        // with 0.81.
        const float reach = opponent->ai.moveRadius + character->moveRadius + character->actionFloats[0];
        if (ZeVec3DistSqr(&object->pos, &opponent->pos, nullptr) < reach * reach) Press(object, PAD_ACTION);
    } else {
        ChangeCharacterTimer(instance, object, frameTime);
    }
    return 0;
}

int GameAIActUseForce(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                      int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !object->controlPtr) return 1;
    // Indexes of option bytes in the AI record, where the words read on the first run stay for the
    // later runs.
    enum { THROWABLE, IN_RANGE };
    CharacterControl& control = *object->controlPtr;
    if (started) {
        // The pointer is untyped: Snipe keeps a GameObject in it, this row a ForceObject. It is
        // cleared before the words are read so that the cast below cannot take up another row's
        // object.
        character->actionTarget = nullptr;
        static const char* const keys[] = {"name", nullptr};
        ForceObject* found[FORCE_NAMES_MAX];
        int foundCount = 0, named = 0;
        GameAICapacityReport full{"UseForce", "force objects", FORCE_NAMES_MAX};
        for (int i = 0; i < count; ++i) {
            if (AIScriptArgIs(args[i], "throwable")) {
                character->actionOptions[THROWABLE] = 1;
                continue;
            }
            if (AIScriptArgIs(args[i], "inrange")) {
                character->actionOptions[IN_RANGE] = 1;
                continue;
            }
            const char* value = AIScriptArgValue(args[i], keys);
            // An object can be given as "name" with a value or as a bare word, so any word not
            // matched above is taken as a name.
            const char* name = value ? value : args[i];
            if (!*name) continue;
            // Counted before the search, so that a row whose names are all unknown differs from a
            // row without names.
            ++named;
            ForceObject* forceObject = WorldInfo ? ForceObjectFind(WorldInfo, name, nullptr) : nullptr;
            if (!forceObject) continue;
            if (foundCount == FORCE_NAMES_MAX)
                full.Full();
            else
                found[foundCount++] = forceObject;
        }
        // Names none of which is found leave no object (and draw no number).
        if (foundCount > 0)
            character->actionTarget = found[ZeRandInt() % foundCount];
        else if (named == 0)
            character->actionTarget = ForceObjectPick(object);
    }
    auto* forceObject = static_cast<ForceObject*>(character->actionTarget);
    // No object, or one whose special is in no scene, ends the row. On later runs this tests the
    // same object again, since the choice is made on the first run only.
    if (!forceObject || !forceObject->special.scene) return 1;
    if (SwordFighter(object)) {
        if (!forceObject->sceneObject) return 0;
        // The position is copied into the AI record because lookAt keeps a pointer, which must
        // stay good after this call.
        if (ZeVec3* position = ZeSpecialPosition(&forceObject->special)) {
            character->actionPoint = *position;
            character->lookAt = &character->actionPoint;
        }
        if (control.pad) control.pad->padFlags |= PADF_SPECIAL_HELD;
        control.forceObject = forceObject;
        if (character->actionOptions[THROWABLE] && character->nearestOpponent) return 1;
        if (control.pad) control.pad->padFlags &= static_cast<uint8_t>(~PADF_SPECIAL_HELD);
        control.forceObject = nullptr;
        return 1;
    }
    // A character that is no sword fighter keeps the row going, and in free play it presses the
    // change buttons at each interval. The object chosen on the first run is kept meanwhile.
    // Unlike AttackOpponent, this does not ask for a party slot.
    if (FreePlay) ChangeCharacterTimer(instance, object, frameTime);
    return 0;
}

int GameAIActDeflectPlayersPart(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                                int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!started || !object) return 1;
    // The flag stays on the object after the row has ended, until another row with "FALSE" clears
    // it.
    if (GameAIArgHas(args, count, "FALSE"))
        object->flagsB &= ~GOB_DEFLECTS_PARTS;
    else
        object->flagsB |= GOB_DEFLECTS_PARTS;
    return 1;
}

int GameAIActSnipe(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const*, int,
                   int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !instance || !level) return 1;
    // Only an AI-placed creature has a placement to rest on; an index outside the level's ends the row.
    const int index = character->levelCharacterIndex;
    if (index >= level->levelCharacterCount || !level->levelCharacters) return 1;
    const AILevelCharacter& placement = level->levelCharacters[index];
    if (started) {
        // A random first wait keeps snipers that start together from firing in step.
        instance->actionScratch = RandomTimes(DEFAULT_FIRE_INTERVAL);
        // The resting point to look at lies one unit in front of the placement, along its yaw. It
        // depends on the placement alone, so the sniper returns to the same view after each
        // target.
        const ZeVec3 ahead = {0.0f, 0.0f, 1.0f};
        ZeVec3 turned;
        ZeVec3RotateY(&turned, &ahead, placement.yaw);
        ZeVec3Add(&character->actionPoint, &placement.pos, &turned);
        character->actionTarget = nullptr;
    }
    object->flagsA |= GOA_ENGAGED;
    instance->actionScratch -= frameTime;
    // Players are looked for only when the timer runs out. Between searches the last target is
    // kept and followed with the eyes, and a search that finds nobody sends the look back to the
    // resting point.
    if (instance->actionScratch <= 0.0f) {
        instance->actionScratch = DEFAULT_FIRE_INTERVAL;
        character->actionTarget = nullptr;
        for (GameObject* player : PlayerSlots) {
            if (!player) continue;
            const AITriggerArea* area = character->currentArea;
            // Inside a trigger area, only players whose bit is set in that area count. The mask
            // has 64 bits, and the & 63 keeps the shift in range. A sniper in no area skips this
            // test.
            if (area && !(area->occupancy & (1ull << (player->index & 63)))) continue;
            const float d2 = ZeVec3DistSqrXZ(&player->pos, &object->pos, nullptr);
            // Height is left out of the distance. A player 5 units off gives 25 and passes; one 9
            // units off gives 81 and is skipped. Written as a negation, the test also rejects a
            // distance that is not a number.
            if (!(d2 > SNIPE_MIN_SQ && d2 < SNIPE_MAX_SQ)) continue;
            // x before z makes 0 point along +z, the same zero as the yaw used for the resting
            // point.
            const int bearing = ZeAtan2Angle(player->pos.x - object->pos.x, player->pos.z - object->pos.z);
            // Measured from the placement's yaw and not the present facing, so turning to follow a
            // player does not swing the arc along. 60 degrees to each side makes 120 in all.
            const int off = ZeAngleDiff(bearing, placement.yaw);
            if (off >= SNIPE_HALF_ARC || off <= -SNIPE_HALF_ARC) continue;
            character->actionTarget = player;
            object->shotTarget = player;
            Press(object, PAD_ACTION);
            // The first player in slot order who passes all tests is taken, even if another is
            // nearer.
            break;
        }
    }
    auto* target = static_cast<GameObject*>(character->actionTarget);
    // A target can leave play between two searches. It is dropped before lookAt is set, so the
    // look does not follow a record that is no longer in play.
    if (target && !GameAIInPlay(target)) character->actionTarget = target = nullptr;
    character->lookAt = target ? &target->pos : &character->actionPoint;
    return 0;
}

int GameAIActEngageOpponent(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !instance) return 1;
    // These references write straight into the AI record and the script instance, which is how
    // values read on the first run last for later ones. The goal is the character's own range, the
    // same field AttackOpponent steers by.
    float& fireRange = character->actionFloats[FIRE_RANGE];
    float& interval = character->actionFloats[FIRE_INTERVAL];
    float& goal = character->range;
    uint8_t& options = character->actionOptions[0];
    float& timer = instance->actionScratch;
    if (started) {
        enum { FIRERANGE, GOALRANGE, MINRANGE, FIREINTERVAL };
        static const char* const keys[] = {"firerange", "goalrange", "minrange", "fireinterval", nullptr};
        interval = DEFAULT_FIRE_INTERVAL;
        goal = DEFAULT_RANGE;
        // Drawn before the words are read; "instant" replaces it with 0, so the first shot needs
        // no wait.
        float r = ZeRandFloat();
        bool fireRangeGiven = false;
        for (int i = 0; i < count; ++i) {
            int which = -1;
            const char* value = AIScriptArgValue(args[i], keys, &which);
            if (which == FIRERANGE) {
                fireRange = GameAIValueOr(instance, value, 0.0f);
                fireRangeGiven = true;
            } else if (which == GOALRANGE) {
                goal = GameAIValueOr(instance, value, DEFAULT_RANGE);
            } else if (which == MINRANGE) {
                // Sets the goal like "goalrange", but the option bit stops the character from
                // closing in: it backs away when too near and otherwise holds its ground or
                // circles.
                goal = GameAIValueOr(instance, value, DEFAULT_RANGE);
                options |= OPT_KEEP_DISTANCE;
            } else if (which == FIREINTERVAL) {
                interval = GameAIValueOr(instance, value, DEFAULT_FIRE_INTERVAL);
            } else if (AIScriptArgIs(args[i], "static")) {
                // A goal of 0 marks a character that does not steer. Words are taken in order, so
                // a range word after this one puts a goal back.
                goal = 0.0f;
            } else if (AIScriptArgIs(args[i], "offscreen")) {
                options |= OPT_OFFSCREEN;
            } else if (AIScriptArgIs(args[i], "no_fire_in_minicut")) {
                options |= OPT_NO_FIRE_IN_MINICUT;
            } else if (AIScriptArgIs(args[i], "circle")) {
                // The direction is flipped, not set, so one use after another of the row circles
                // the opposite way.
                character->flags ^= AIF_CLOCKWISE;
                options |= OPT_CIRCLE;
            } else if (AIScriptArgIs(args[i], "instant")) {
                r = 0.0f;
            }
        }
        // Worked out after the loop because "fireinterval" may follow "instant" in the row. An
        // interval of 1.5 with a draw of 0.4 waits 0.6.
        timer = r * interval;
        // A goal of 4 gives a fire range of 4.5, the outer edge of the band the character stays
        // in. A given fire range is kept as it is.
        if (!fireRangeGiven) fireRange = goal == 0.0f ? STATIC_FIRE_RANGE : goal + RANGE_SLACK;
    }
    GameObject* opponent = character->opponent;
    if (!HasAI(opponent) || !(opponent->stateFlags & GOS_USED)) return 0;
    const float d2 = ZeVec3DistSqr(&object->pos, &opponent->pos, nullptr);
    const bool seen = Sees(object, opponent);
    const bool closeRangeRule = object->typeNumber == CLOSE_RANGE_TYPE && (object->flagsB & GOB_CLOSE_RANGE_93);

    if (goal == 0.0f) {
        if (object->typeNumber != CLOSE_RANGE_TYPE || closeRangeRule) character->lookAt = &opponent->pos;
    } else {
        // An opponent out of sight is approached to almost no distance, which brings the character
        // round whatever hides it; the goal applies again once it is seen.
        const float reach = seen ? goal : 0.1f;
        const float radius = reach < opponent->ai.moveRadius ? reach : opponent->ai.moveRadius;
        int mode = 0;
        // With a goal of 4 the character backs away below 3.5 and closes in above 4.5. In between
        // it circles if told to, or gets no steering from this row.
        if ((reach - RANGE_SLACK) * (reach - RANGE_SLACK) > d2)
            mode = AIF_STEER_AWAY;
        else if ((reach + RANGE_SLACK) * (reach + RANGE_SLACK) < d2 && !(options & OPT_KEEP_DISTANCE))
            mode = AIF_STEER_TOWARDS;
        else if (options & OPT_CIRCLE)
            mode = AIF_STEER_CIRCLE;
        if (mode)
            AICharacterSteer(character, &opponent->ai.aiPos, radius, &opponent->ai.pathRecord, mode, reach);
    }

    object->flagsA |= GOA_ENGAGED;
    // From here on each test that fails also leaves the fire timer standing, so time spent out of
    // sight, off screen or out of range does not bring the next shot nearer.
    if (!seen) return 0;
    if (!object->onScreen && !(options & OPT_OFFSCREEN)) return 0;
    if (!(fireRange * fireRange > d2)) return 0;
    const GameObject* owner = opponent->owner ? opponent->owner : opponent;
    // A fallen opponent still passes while its owner, or the opponent itself if it has none, waits
    // to respawn. The timer and the look then go on, but the later test for life holds back the
    // shot.
    if (!Alive(opponent) && !(owner->respawnTimer > 0.0f)) return 0;

    // The timer is set anew on every frame of the cut, so after it ends there are about 2 seconds
    // and a random part of the interval before a shot.
    if ((options & OPT_NO_FIRE_IN_MINICUT) && GameCamera && GameCamera->miniCut)
        timer = RandomTimes(interval) + 2.0f;
    else
        timer -= frameTime;

    if (closeRangeRule) {
        character->lookAt = &opponent->pos;
        if (!(d2 < CLOSE_RANGE_SQ)) return 0;
    } else {
        character->lookAt = &opponent->pos;
    }
    if (!Alive(opponent)) return 0;
    if (timer <= 0.0f) {
        // Half the interval is certain and the rest random: an interval of 2 with a draw of 0.25
        // waits 1.5.
        timer = RandomTimes(interval) + interval * 0.5f;
        Press(object, PAD_ACTION);
        object->shotTarget = opponent->owner ? opponent->owner : opponent;
    }
    return 0;
}

int GameAIActEngageObject(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !instance) return 1;
    // Option bytes kept between runs. FOUND tells later runs whether the first run got a point to
    // shoot at.
    enum { FOUND = 0, PREDICTIVE = 1 };
    float& interval = character->actionFloats[FIRE_INTERVAL];
    float& timer = instance->actionScratch;
    if (started) {
        enum { NAME, FIREINTERVAL };
        static const char* const keys[] = {"name", "fireinterval", nullptr};
        character->range = DEFAULT_RANGE;
        interval = DEFAULT_FIRE_INTERVAL;
        const char* name = nullptr;
        bool nearest = false;
        for (int i = 0; i < count; ++i) {
            int which = -1;
            const char* value = AIScriptArgValue(args[i], keys, &which);
            if (which == NAME)
                name = value;
            else if (which == FIREINTERVAL)
                interval = GameAIValueOr(instance, value, DEFAULT_FIRE_INTERVAL);
            else if (AIScriptArgIs(args[i], "nearest"))
                nearest = true;
            else if (AIScriptArgIs(args[i], "predictive"))
                character->actionOptions[PREDICTIVE] = 1;
        }
        timer = RandomTimes(interval);
        ZeSpecial chosen{};
        bool found = false;
        ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
        if (scene && name && *name) {
            if (nearest) {
                // One more than kept, to know when some were left out.
                ZeSpecial handles[SPECIALS_MAX + 1];
                int n = ZeSpecialFindMulti(scene, handles, name, SPECIALS_MAX + 1, 0);
                if (n > SPECIALS_MAX) {
                    GameAICapacityReport{"EngageObject", "special objects", SPECIALS_MAX}.Full();
                    n = SPECIALS_MAX;
                }
                // No large starting value is needed, because the first object is taken whatever
                // its distance. Of two equally near objects the earlier stays.
                float best = 0.0f;
                for (int i = 0; i < n; ++i) {
                    ZeVec3 p;
                    ZeSpecialGetPosition(&handles[i], &p);
                    const float d = ZeVec3DistSqr(&p, &object->pos, nullptr);
                    if (!found || d < best) {
                        best = d;
                        chosen = handles[i];
                        found = true;
                    }
                }
            } else {
                found = ZeSpecialFind(scene, &chosen, name, 0) != 0;
            }
        }
        if (found) {
            // The position is copied once, so the shooter aims at where the object stood on the
            // first run.
            ZeSpecialGetPosition(&chosen, &character->actionPoint);
            character->actionOptions[FOUND] = 1;
            object->flagsA |= GOA_HAS_SHOT_TARGET;
            object->controlPtr->fireTimer = RandomTimes(interval);
        }
    }
    // Without an object the row idles and does not finish, so the script stays on it.
    if (!character->actionOptions[FOUND]) return 0;
    character->lookAt = &character->actionPoint;
    object->aimPoint = character->actionPoint;
    timer -= frameTime;
    object->flagsA |= GOA_ENGAGED | GOA_AIMING_AT_POINT;
    if (timer <= 0.0f) {
        // Set or cleared just before the press, so the shot does not take over the aiming mode of
        // an earlier row.
        if (character->actionOptions[PREDICTIVE])
            object->flagsA |= GOA_PREDICTIVE_AIM;
        else
            object->flagsA &= ~GOA_PREDICTIVE_AIM;
        timer = RandomTimes(interval) + interval * 0.5f;
        Press(object, PAD_ACTION);
    }
    return 0;
}

namespace {
// ForceFreeze's turn between the two players: flips on every first run, cleared at each level start.
int s_freezeTurn;
}  // namespace

// SetForceBack ends at once and leaves its effect running, so a level start has to stop it here.
void GameAIRowsLevelStart() {
    s_freezeTurn = 0;
    ForceBackStop();
}

int GameAIActForceFreeze(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                         int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !object->controlPtr) return 1;
    if (started) {
        // The first turn goes to player 2 if there is one, and the next to player 1. With no
        // second player every turn falls to player 1.
        GameObject* target = PlayerSlots[1] && !s_freezeTurn ? PlayerSlots[1] : PlayerSlots[0];
        // The turn flips even when a name replaces the chosen player below, so named rows count in
        // the alternation too.
        s_freezeTurn = !s_freezeTurn;
        // A name that is not found leaves the target null, and then nobody is notified, instead of
        // a player being frozen in its place.
        for (int i = 0; i < count; ++i)
            if (const char* name = GameAIArgCharacterName(args[i])) target = GameCharacterFind(level, name, 0);
        if (target) ForceFreezeNotify(object, target);
    }
    // The row follows the character recorded in the control and not the target chosen above, so it
    // ends when the control has none.
    GameObject* frozen = object->controlPtr->frozenTarget;
    // A frozen character that left play ends the row: its record may already hold another.
    if (!frozen || !GameAIInPlay(frozen)) return 1;
    GameAISteerAt(character, frozen, AIF_STEER_AWAY, 0.75f);
    character->lookAt = &frozen->pos;
    return 0;
}

int GameAIActSetForceBack(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int, float) {
    // "FALSE" is looked for first and wins over any radius or character in the same row.
    if (GameAIArgHas(args, count, "FALSE")) {
        ForceBackStop();
        return 1;
    }
    static const char* const keys[] = {"radius", nullptr};
    float radius = DEFAULT_RANGE;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys)) radius = GameAIValueOr(instance, value, DEFAULT_RANGE);
    // If no target is found, a force back already running is left as it is.
    if (GameObject* target = GameAIArgTarget(level, character, args, count)) ForceBackStart(target, radius);
    return 1;
}

int GameAIActSetForceLightningTarget(AISysLevel* level, AIScriptInstance*, AICharacter*, char* const* args, int count,
                                     int, float) {
    static const char* const keys[] = {"target", nullptr};
    GameObject* named = nullptr;
    GameObject* target = nullptr;
    for (int i = 0; i < count; ++i) {
        // The two characters have opposite parts: the bare character word is the one to be struck,
        // and "target" names the one whose control receives it as lightning target. Both must be
        // found or nothing changes.
        if (const char* name = GameAIArgCharacterName(args[i]))
            named = GameCharacterFind(level, name, 0);
        else if (const char* value = AIScriptArgValue(args[i], keys); value && *value)
            target = GameCharacterFind(level, value, 0);
    }
    if (named && target && target->controlPtr) target->controlPtr->lightningTarget = named;
    return 1;
}

int GameAIActRemoveThrownForceObjects(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    Part* parts = PartPool();
    // Thrown force objects are told from other parts by their landing callback, so a part given
    // another callback on impact is passed over. The whole pool is walked because living parts can
    // lie anywhere in it, and a null pool ends the loop at once.
    for (int i = 0; parts && i < PART_POOL_SIZE; ++i)
        if ((parts[i].state & PARTS_ALIVE) && parts[i].callbacks.impact == ForceObjectPartLanded) PartKill(&parts[i], 0);
    return 1;
}
