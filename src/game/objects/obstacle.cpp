// Level objects and doors (see obstacle.h).
//
// A part's motion is its special's scene animation: time runs from frame 1 to the clip's length, forward
// opens, the backward bit closes. A part is "open" once its animation stands stopped at the last frame.
#include "game/objects/obstacle.h"

#include <cstring>

#include "actors/control.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/audio.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/objects/force.h"
#include "game/objects/levelextras.h"
#include "game/objects/levelsave.h"
#include "game/objects/objectsounds.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

// Instance animation flags.
constexpr uint32_t ANIM_RUNNING = 0x1;
// A set bit keeps PartOpened false even for a part standing still, makes DoorEndState leave the
// door's flags alone, and makes CloseLevelObject pass over the part as already closing.
constexpr uint32_t ANIM_BACKWARD = 0x2;
constexpr uint32_t ANIM_LOOP = 0x8;
constexpr uint32_t ANIM_PING_PONG = 0x10;

// The gap between the two factors stops a door from flapping at its edge: with r = 2 it opens
// below 1.8 and closes from 2.2 on, and in between it goes on with what it was doing.
constexpr float OPEN_FACTOR = 0.9f;   // a door opens for a candidate within 0.9 r
constexpr float CLOSE_FACTOR = 1.1f;  // and closes once it is at or beyond 1.1 r
// A squared distance, the search's start value when the camera does not count: a character must be
// nearer than 10000 units to be chosen at all.
constexpr float NO_CANDIDATE = 100000000.0f;
// Put in place of a squared distance to force the close branch. It lies beyond 1.1 r for any r
// below about 909.
constexpr float OUT_OF_REACH = 1000000.0f;
constexpr int LEVEL_DOOR_SET = 20;  // the level whose three doors open one at a time

// Character-type flags the door filters test.
constexpr uint32_t TYPE_FLAG_0x10 = 0x10;
constexpr uint32_t TYPE_FLAG_0x20 = 0x20;
constexpr uint8_t CARRY_NONE = 255;

// Null means AllPlayersRule runs the "all_players" doors.
LevelDoorHandler s_doorHandler = nullptr;

// Parts of door logic: those not excluded by their options, with an animation.
bool InDoorLogic(const LevelObjectPart& part) { return (part.options & LOP_NO_DOOR_LOGIC) != LOP_NO_DOOR_LOGIC; }

// Null also for an animation without a clip, so callers may read the clip's length and pose from
// it without a further test.
ZeGScnInstAnim* PartAnim(const LevelObjectPart& part) { return part.anim && part.anim->clip ? part.anim : nullptr; }

// A length below 1 counts as 1, so the last frame never lies before the first, where PartToFrame
// puts a reset part.
float ClipLength(const ZeGScnInstAnim* anim) { return anim->clip->length > 1.0f ? anim->clip->length : 1.0f; }

// Stopped at its last frame, forward: the part is fully open ("time above 1.0").
bool PartOpened(const ZeGScnInstAnim* anim) {
    // Both bits must be clear: a part still running at its last frame is not open yet, nor is one
    // on its way back. The >= also accepts a time past the end.
    return !(anim->flags & (ANIM_RUNNING | ANIM_BACKWARD)) && anim->time >= ClipLength(anim);
}
// Moved away from its first frame.
bool PartMoved(const ZeGScnInstAnim* anim) { return anim->time > 1.0f; }

// Stops the animation at the frame and poses its matrix at once, so that the part stands right
// without being played. With both direction and running bits cleared, a snap to ClipLength makes
// PartOpened true.
void PartToFrame(ZeGScnInstAnim* anim, float frame) {
    anim->flags &= ~(ANIM_RUNNING | ANIM_BACKWARD | 0x4u);
    anim->delayTimer = 0.0f;
    anim->time = frame;
    anim->speed = anim->baseSpeed;
    ZeGScnAnimPose(anim->clip, anim->time, &anim->matrix);
}

// Every part of door logic snapped to its last frame (an object restored or completed, silently).
void PartsToEnd(LevelObject* object) {
    for (int i = 0; i < object->partCount; ++i) {
        // InDoorLogic leaves a part out only when both option bits are set (0x8 | 0x10 = 0x18). A
        // part with 0x8 alone still moves with the door.
        ZeGScnInstAnim* anim = InDoorLogic(object->parts[i]) ? PartAnim(object->parts[i]) : nullptr;
        if (anim) PartToFrame(anim, ClipLength(anim));
    }
}

// SOUND_NONE and SOUND_SILENT are both negative, so neither plays here; only CloseLevelObject
// tells them apart.
void PlaySound(int sound, const ZeVec3* position) {
    if (sound >= 0) ObjectSounds.playAt(sound, &position->x);
}

// A name wins over the object passed beside it and is looked up in the current WorldInfo. The
// result may be null, which each caller tests.
LevelObject* Resolve(const char* name, LevelObject* object) { return name ? FindLevelObject(WorldInfo, name) : object; }

// A game object that takes part in the frame.
bool Present(const GameObject* character) {
    return (character->stateFlags & GOS_USED) && (character->stateFlags & GOS_ACTIVE) && !character->removed;
}

bool PlayerControlled(const GameObject* character) { return (character->stateFlags & GOS_PLAYER) != 0; }

// A character without a type has no type flags, so it fails the doors that ask for one.
uint32_t TypeFlags(const GameObject* character) { return character->type ? character->type->flags : 0; }

// Left squared to spare the root; callers therefore square their factor and radius too.
float DistanceSquared(const ZeVec3& a, const ZeVec3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The door filters of the candidate search; a required character is tested by the caller.
bool KeyFits(const LevelObject* door, const GameObject* character) {
    if (!(door->flags & LOF_KEY_DOOR)) return true;
    // A nonzero key state opens every key door, whatever keys its parts name.
    if (character->keyState) return true;
    // One matching part is enough. The test against -1 keeps a character whose key is -1 from
    // matching a part that has none.
    for (int i = 0; i < door->partCount; ++i)
        if (door->parts[i].keyId != -1 && door->parts[i].keyId == character->keyId) return true;
    return false;
}

bool TypeFits(const LevelObject* door, const GameObject* character) {
    // A "door_become_normal" door drops its type limits once it is unlocked.
    if ((door->flags & LOF_DOOR_BECOME_NORMAL) && !(door->flags & LOF_LOCKED)) return true;
    const uint32_t flags = TypeFlags(character);
    // Each flag can reject on its own, so a door with both (0x600) needs a type with both 0x20 and
    // 0x10.
    if ((door->flags & LOF_TYPE_0x20_ONLY) && !(flags & TYPE_FLAG_0x20)) return false;
    if ((door->flags & LOF_TYPE_0x10_ONLY) && !(flags & TYPE_FLAG_0x10)) return false;
    return true;
}

// The flags add up: a character must pass the test of each one that is set. Carry state 255 fails
// all three.
bool CarryFits(const LevelObject* door, const GameObject* character) {
    const uint8_t carry = character->carryState;
    if ((door->flags & LOF_PLAYERS_ONLY) && carry == CARRY_NONE) return false;
    if ((door->flags & LOF_PLAYERS_1_AND_2_ONLY) && carry != 0 && carry != 1) return false;
    if ((door->flags & LOF_ACTIVE_PLAYERS_ONLY) && (!PlayerControlled(character) || carry == CARRY_NONE)) return false;
    return true;
}

// Compares pointers, so unfilled (null) places of the set match no door.
bool InDoorSet(const LevelObject* door) {
    for (const LevelObject* member : ObstacleDoorSet)
        if (member == door) return true;
    return false;
}

// The built-in rule of "all_players" doors: open when every present player is within 0.9 r, close when
// one is at or beyond 1.1 r.
void AllPlayersRule(struct WorldInfo*, LevelObject* door) {
    const float r = door->range > 0.0f ? door->range : door->radius;
    int players = 0, inside = 0, outside = 0;
    // Empty slots and players not present are not counted, so one player alone can open the door.
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        if (!player || !Present(player)) continue;
        ++players;
        const float d2 = DistanceSquared(player->pos, door->centre);
        if (d2 < OPEN_FACTOR * OPEN_FACTOR * r * r) ++inside;
        if (d2 >= CLOSE_FACTOR * CLOSE_FACTOR * r * r) ++outside;
    }
    // With r = 4 the limits are 3.6 and 4.4. Players at 3 and 4 give inside 1 of 2 and outside 0,
    // so the door is left as it is. With no player present nothing happens either, which is why
    // players is tested first.
    if (players && inside == players)
        OpenLevelObject(nullptr, door, 0, 1, 0);
    else if (outside)
        CloseLevelObject(nullptr, door);
}

// The door update's end state: with no part reversing, fully opened once every part stands open, else
// opening. The close delay restarts at each full open.
void DoorEndState(LevelObject* door) {
    // Stays true when no part has an animation, so such a door counts as fully opened.
    bool opened = true;
    for (int i = 0; i < door->partCount; ++i) {
        const ZeGScnInstAnim* anim = InDoorLogic(door->parts[i]) ? PartAnim(door->parts[i]) : nullptr;
        if (!anim) continue;
        // One reversing part ends the check: a closing door is neither marked as opening nor as
        // fully opened.
        if (anim->flags & ANIM_BACKWARD) return;
        if (!PartOpened(anim)) opened = false;
    }
    if (!opened) {
        door->flags |= LOF_OPENING;
    } else if (!(door->flags & LOF_FULLY_OPENED)) {
        // Done only on the change to fully opened. Refilling the countdown each frame would undo
        // what CloseLevelObject takes from it, and the door would never close.
        door->flags |= LOF_FULLY_OPENED;
        door->closeCountdown = door->closeDelay;
    }
}

// The characters a door pass considers: the present ones, gathered once per pass with their positions
// side by side, so that each door's search reads a short array.
struct Candidates {
    // Entry i of both arrays belongs to the same character. Each array has room for the whole
    // object table, so gathering cannot overrun them.
    GameObject* characters[GAME_OBJECT_COUNT];
    ZeVec3 positions[GAME_OBJECT_COUNT];
    int count;
};

// Positions are copied as they stand at the start of the pass. A missing table gives a count of 0.
void GatherCandidates(Candidates* out) {
    out->count = 0;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed && i < GAME_OBJECT_COUNT; ++i) {
        GameObject* character = &GameObjectTable[i];
        if (!Present(character)) continue;
        out->characters[out->count] = character;
        out->positions[out->count++] = character->pos;
    }
}

// The flags that filter a door's candidates; a door without them takes the nearest character.
constexpr uint32_t FILTER_FLAGS = LOF_KEY_DOOR | LOF_TYPE_0x10_ONLY | LOF_TYPE_0x20_ONLY | LOF_PLAYERS_ONLY |
                                  LOF_ACTIVE_PLAYERS_ONLY | LOF_PLAYERS_1_AND_2_ONLY;

// The candidate search and the hysteresis of one door. doorSetOpened: one of level 20's
// doors opened earlier in this pass.
void DoorProximity(struct WorldInfo* world, LevelObject* door, const Candidates& candidates, bool* doorSetOpened) {
    const struct GameCamera* camera = GameCamera;
    // The camera stands in as one more candidate, and only while there is a lead character. Doors
    // with LOF_NO_CAMERA_TEST, key doors among them, answer to characters alone.
    const bool cameraCounts = camera && LeadCharacter && door->partCount > 0 && !(door->flags & LOF_NO_CAMERA_TEST);
    // Stays -1 when the camera is the nearest, and the door then opens with a null opener.
    int chosen = -1;
    bool found = cameraCounts;
    float best = cameraCounts ? DistanceSquared(camera->position, door->centre) : NO_CANDIDATE;
    // Worked out once per door so that plain doors skip the tests for each character.
    const bool filtered = (door->flags & FILTER_FLAGS) || door->requiredCharacter != LEVEL_OBJECT_ANY_CHARACTER;
    for (int i = 0; i < candidates.count; ++i) {
        if (filtered) {
            GameObject* character = candidates.characters[i];
            if (!KeyFits(door, character) || !TypeFits(door, character)) continue;
            // The required character opens the door wherever it stands: the return comes before
            // any distance is measured, and the carry flags are not asked. Key and type must still
            // fit.
            if (door->requiredCharacter != LEVEL_OBJECT_ANY_CHARACTER) {
                if (character->typeNumber != door->requiredCharacter) continue;
                door->opener = character;
                OpenLevelObject(nullptr, door, 0, 1, 0);
                return;
            }
            if (!CarryFits(door, character)) continue;
        }
        const float d2 = DistanceSquared(candidates.positions[i], door->centre);
        // Strictly nearer, so on a tie the camera or the earlier character keeps its place.
        if (d2 < best) {
            best = d2;
            chosen = i;
            found = true;
        }
    }
    // With neither camera nor fitting character there is no distance to judge, and the door is
    // neither opened nor closed.
    if (!found) return;
    // Only one door of the set may be open: once one was opened in this pass, or while the camera
    // runs a miniCut, the others are treated as out of reach and so are told to close. Doors
    // earlier in the level's list win.
    if (world->levelNumber == LEVEL_DOOR_SET && InDoorSet(door) && (*doorSetOpened || (camera && camera->miniCut)))
        best = OUT_OF_REACH;
    const float r = door->range > 0.0f ? door->range : door->radius;
    // Compared squared: with r = 2 the door opens below 3.24 and closes from 4.84.
    if (best < OPEN_FACTOR * OPEN_FACTOR * r * r) {
        door->opener = chosen >= 0 ? candidates.characters[chosen] : nullptr;
        OpenLevelObject(nullptr, door, 0, 1, 0);
        // Also set when the door was open already, so a door that is being held open keeps the
        // later doors of the set shut.
        if (InDoorSet(door)) *doorSetOpened = true;
    } else if (best >= CLOSE_FACTOR * CLOSE_FACTOR * r * r) {
        CloseLevelObject(nullptr, door);
    }
}

}  // namespace

// The players must stand in the order of the record's fields.
ObjectSoundServices ObjectSounds = {PlaySfxAt, PlaySfxByName, PlaySfxNamedVolume, PlaySfxLoop};

DoorTrigger* FindDoorTrigger(struct WorldInfo* world, const char* name) {
    if (!world || !name) return nullptr;
    DoorTrigger* trigger = world->doorTriggers;
    // Records are walked with DoorTriggerNext, not indexed. Triggers without a door are passed
    // over.
    for (int i = 0; trigger && i < world->doorTriggerCount; ++i, trigger = DoorTriggerNext(trigger))
        if (trigger->door && ZeStrICmp(trigger->door->name, name) == 0) return trigger;
    return nullptr;
}

Tube* FindTube(struct WorldInfo* world, const char* name) {
    if (!world || !name || !world->tubes) return nullptr;
    for (int i = 0; i < world->tubeCount; ++i)
        if (ZeStrICmp(world->tubes[i].name, name) == 0) return &world->tubes[i];
    return nullptr;
}

// --- Opening, closing, triggering ---

void OpenLevelObject(const char* name, LevelObject* object, int, int announce, int stay) {
    object = Resolve(name, object);
    if (!object) return;
    // started: at least one part was set in motion. animated: the object has a part that can move
    // at all.
    bool started = false, animated = false;
    for (int i = 0; i < object->partCount; ++i) {
        ZeGScnInstAnim* anim = InDoorLogic(object->parts[i]) ? PartAnim(object->parts[i]) : nullptr;
        if (!anim) continue;
        animated = true;
        // Parts already opening or open are left alone. Door logic calls this every frame while
        // someone stands near, and without this test the sounds would start again each time.
        const bool forward = (anim->flags & ANIM_RUNNING) && !(anim->flags & ANIM_BACKWARD);
        if (forward || PartOpened(anim)) continue;
        // The time is kept, so a door caught while closing turns round from the frame it has
        // reached.
        anim->flags = (anim->flags & ~ANIM_BACKWARD) | ANIM_RUNNING;
        anim->speed = anim->baseSpeed;
        started = true;
    }
    // Without animated parts LOF_TRIGGERED tells whether the object was opened before. It must be
    // read before the next line sets it.
    if (!animated) started = !(object->flags & LOF_TRIGGERED);
    object->flags |= LOF_OPENING | LOF_TRIGGERED;
    if (stay) object->flags |= LOF_STAY_OPEN;
    // The latch makes UpdateDoors skip the distance rules for a door with a range, so it no longer
    // closes when the character leaves.
    if (object->flags & LOF_STAY_OPEN) object->flags |= LOF_FINISHED;
    if (object->kind == LEVEL_OBJECT_GADGET) object->state = 1;
    // The flags and the gadget's state above are set even when nothing started to move; only the
    // sounds and the flow note depend on it.
    if (!started) return;
    if (announce) {
        PlaySound(object->sounds[LOS_OPEN], &object->centre);
        PlaySound(object->sounds[LOS_OPEN_SECOND], &object->centre);
    }
    ZeFlowNote("LevelObjectOpen", object->kind);
}

void CloseLevelObject(const char* name, LevelObject* object) {
    object = Resolve(name, object);
    if (!object) return;
    // The delay is spent by the calls themselves, one FrameTime each, so a close must be asked for
    // again every frame. With 0.25 left and frames of 0.125, two calls count down and the third
    // closes. A door that was not fully opened does not wait.
    if ((object->flags & LOF_FULLY_OPENED) && object->closeCountdown > 0.0f) {
        object->closeCountdown -= FrameTime;
        return;
    }
    object->flags &= ~(LOF_FULLY_OPENED | LOF_FINISHED | LOF_TRIGGERED);
    bool closing = false;
    for (int i = 0; i < object->partCount; ++i) {
        ZeGScnInstAnim* anim = InDoorLogic(object->parts[i]) ? PartAnim(object->parts[i]) : nullptr;
        // Parts already reversing are skipped, so repeated calls do not play the close sound
        // again.
        if (!anim || (anim->flags & ANIM_BACKWARD)) continue;
        // Normally only a fully open part turns back, and one still opening first plays to its
        // end. With LOF_REVERSE_ALWAYS any part past frame 1 turns back at once.
        if (!(PartOpened(anim) || ((object->flags & LOF_REVERSE_ALWAYS) && PartMoved(anim)))) continue;
        anim->flags |= ANIM_BACKWARD | ANIM_RUNNING;
        anim->speed = anim->baseSpeed;
        closing = true;
    }
    if (!closing) return;
    // An id from 0 up is the object's own sound, -2 plays nothing, and -1 falls back to a named
    // sound: "DPanelDis" for a paired panel, else "DoorClose". A key door with a range below 0.25
    // gets no fallback.
    const int16_t sound = object->sounds[LOS_CLOSE];
    if (sound >= 0)
        ObjectSounds.playAt(sound, &object->centre.x);
    else if (sound != SOUND_NONE) {  // silent
    } else if (object->flags & LOF_PAIRED_PANEL)
        ObjectSounds.playByName("DPanelDis", &object->centre.x);
    else if (!((object->flags & LOF_KEY_DOOR) && object->range < 0.25f))
        ObjectSounds.playByName("DoorClose", &object->centre.x);
    ZeFlowNote("LevelObjectClose", object->kind);
}

void LevelObjectTrigger(LevelObject* object, GameObject* character) {
    if (!object) return;
    object->active = 1;
    // This flag is what DoorTriggersUpdate counts towards firing the door trigger.
    object->flags |= LOF_TRIGGERED;
    for (int i = 0; i < object->partCount; ++i) {
        LevelObjectPart& part = object->parts[i];
        if (!InDoorLogic(part)) continue;
        // Not every special yields a position, hence the null test.
        if (ZeVec3* position = ZeSpecialPosition(&part.special)) *position = part.storedPosition;
        if (part.forceObject) part.linked = 1;
    }
    PlaySound(object->sounds[LOS_OPEN], &object->centre);
    PlaySound(object->sounds[LOS_OPEN_SECOND], &object->centre);
    ZeFlowNote("LevelObjectTrigger", object->kind);
    // LevelObjectActivate passes no character and so causes neither rumble nor shake.
    if (!character) return;
    // A character with a pad feels a rumble, for doors only; one without a pad shakes the camera,
    // for any kind of object.
    if (character->control.pad) {
        if (object->kind == LEVEL_OBJECT_DOOR) PadRumble(character->control.pad->device, 0.5f);
    } else if (GameCamera) {
        GameCameraShake(GameCamera, 1.0f, 0.5f, 1.0f);
    }
}

void LevelObjectResetState(LevelObject* object, const char* name) {
    object = name ? FindLevelObject(WorldInfo, name) : object;
    if (!object) return;
    for (int i = 0; i < object->partCount; ++i) {
        LevelObjectPart& part = object->parts[i];
        // Every animated part goes back to frame 1, including those that take no part in door
        // logic.
        if (ZeGScnInstAnim* anim = PartAnim(part)) PartToFrame(anim, 1.0f);
        if (ZeVec3* position = ZeSpecialPosition(&part.special)) *position = part.storedPosition;
        part.linked = 0;
    }
    // Only the run-time opening states go. LOF_LOCKED, LOF_DISABLED and the configured flags stay,
    // so callers that need a lock or a hidden object set it themselves.
    object->flags &= ~(LOF_FINISHED | LOF_TRIGGERED | LOF_FULLY_OPENED | LOF_OPENING);
    object->opener = nullptr;
    object->openCountdown = object->startWait;
    object->closeCountdown = object->closeDelay;
    object->active = 0;
    object->state = 0;
}

// Touches only the visibility of the parts. LOF_DISABLED is the caller's to set, as
// SetLevelObjectChainPhase does.
void LevelObjectHide(LevelObject* object) {
    for (int i = 0; object && i < object->partCount; ++i) ZeSpecialSetVisible(&object->parts[i].special, 0);
}

void LevelObjectShow(LevelObject* object) {
    for (int i = 0; object && i < object->partCount; ++i) ZeSpecialSetVisible(&object->parts[i].special, 1);
}

void LevelObjectSetOpen(LevelObject* object) {
    if (!object) return;
    PartsToEnd(object);
    // Setting LOF_FULLY_OPENED here keeps DoorEndState from treating the restored door as newly
    // opened.
    object->flags |= LOF_FINISHED | LOF_FULLY_OPENED;
    object->closeCountdown = object->closeDelay;
}

void LevelObjectSetActive(LevelObject* object) {
    if (!object) return;
    PartsToEnd(object);
    // Written directly rather than through LevelObjectTrigger, which would play the open sounds.
    object->active = 1;
}

void LevelObjectChainComplete(struct WorldInfo*, LevelObject* object, int) {
    if (!object) return;
    PartsToEnd(object);
    // SaveLevelObjectStates reads this state to decide whether a gadget is saved as done.
    object->state = 1;
    ZeFlowNote("LevelObjectChainComplete", object->chainGroup);
}

// --- Per frame ---

void LevelDoorHandlerSet(LevelDoorHandler handler) { s_doorHandler = handler; }

void UpdateDoors(struct WorldInfo* world) {
    if (!world) return;
    // Lives for one pass only, shared by the doors of the set through DoorProximity.
    bool doorSetOpened = false;
    Candidates candidates;
    GatherCandidates(&candidates);
    LevelObject* door = world->levelObjects;
    for (int i = 0; door && i < world->levelObjectCount; ++i, door = LevelObjectNext(door)) {
        if (door->kind != LEVEL_OBJECT_DOOR || (door->flags & LOF_DISABLED)) continue;
        // The opener holds for one pass: it is null again unless DoorProximity opens the door in
        // this one.
        door->opener = nullptr;
        // A relocking door snaps shut as soon as it has stood fully open, without playing its
        // close. It is locked in the same step, so the locked branch below can take it in this
        // very pass.
        if ((door->flags & LOF_FULLY_OPENED) && (door->flags & LOF_RELOCK)) {
            LevelObjectResetState(door, nullptr);
            door->flags &= ~(LOF_FULLY_OPENED | LOF_TRIGGERED | LOF_FINISHED);
            door->flags |= LOF_OPENING | LOF_LOCKED;
        }
        if (door->range == 0.0f) {
            // A door of range 0 ignores who is near: something else must open it, and it closes by
            // itself once its close delay is spent.
            if (door->flags & LOF_FULLY_OPENED) CloseLevelObject(nullptr, door);
        } else if (door->flags & LOF_FINISHED) {
        } else if (door->flags & LOF_LOCKED) {
            // Asked again every pass, since the close delay may still be running. The continue
            // skips DoorEndState, so a locked door is not marked as opened again and its delay is
            // not refilled.
            CloseLevelObject(nullptr, door);
            continue;
        } else if (door->openCountdown > 0.0f && !(door->flags & LOF_TRIGGER_PART)) {
            // While the start wait runs, nobody near can open the door. When it ends the door
            // opens with announce 0, so without its open sounds. Trigger parts are left out
            // because their countdown serves as a claim timer.
            door->openCountdown -= FrameTime;
            if (door->openCountdown <= 0.0f) OpenLevelObject(nullptr, door, 0, 0, 0);
            continue;
        } else if (door->flags & LOF_ALL_PLAYERS) {
            (s_doorHandler ? s_doorHandler : AllPlayersRule)(world, door);
        } else {
            DoorProximity(world, door, candidates, &doorSetOpened);
        }
        // Runs after the rules above so that it sees the directions they have just given the
        // parts.
        DoorEndState(door);
    }
}

void DoorTriggersUpdate(struct WorldInfo* world) {
    if (!world) return;
    DoorTrigger* trigger = world->doorTriggers;
    for (int i = 0; trigger && i < world->doorTriggerCount; ++i, trigger = DoorTriggerNext(trigger)) {
        LevelObject* door = trigger->door;
        // A latched door has already been opened for good, so its trigger need not be looked at
        // again.
        if (!door || (door->flags & LOF_FINISHED)) continue;
        LevelObject** objects = DoorTriggerObjects(trigger);
        int triggered = 0;
        for (int t = 0; t < trigger->triggerCount; ++t) {
            LevelObject* object = objects[t];
            if (!object) continue;
            // The claim timer runs down to exactly 0 and not below: with frames of 0.02, a value
            // of 0.05 goes to 0.03, 0.01 and 0.
            object->openCountdown = object->openCountdown > FrameTime ? object->openCountdown - FrameTime : 0.0f;
            if (object->flags & LOF_TRIGGERED) ++triggered;
        }
        // In free play a positive freePlayCount replaces the full count: with 4 objects and a
        // count of 2, any two triggered objects will do.
        const int needed = FreePlay && trigger->freePlayCount > 0 ? trigger->freePlayCount : trigger->triggerCount;
        if (triggered < needed) continue;
        // Every force object named must be completed as well; empty places do not count against
        // it.
        bool switched = true;
        for (const ForceObject* force : trigger->forceObjects)
            if (force && !(force->flags & FOF_COMPLETED)) switched = false;
        if (!switched) continue;
        // The lock must go, or UpdateDoors would ask the door to close again in its next pass.
        door->flags &= ~LOF_LOCKED;
        const bool finish = !(trigger->flags & DOOR_TRIGGER_NO_FINISH);
        if (finish) door->flags |= LOF_FINISHED;
        OpenLevelObject(nullptr, door, 0, 1, 0);
        ZeFlowNote("DoorTriggerFired", i);
        // Without the latch the trigger stays live and passes these tests again each frame while
        // its objects remain triggered. OpenLevelObject then leaves a door that is already open
        // alone.
        if (!finish) continue;
        for (int t = 0; t < trigger->triggerCount; ++t) {
            if (!objects[t]) continue;
            // The objects used are latched along with the door, and played open if they were not
            // yet.
            objects[t]->flags |= LOF_FINISHED;
            OpenLevelObject(nullptr, objects[t], 0, 1, 0);
        }
    }
}

void DoorTriggerReset(struct WorldInfo* world, const char* name) {
    DoorTrigger* trigger = FindDoorTrigger(world, name);
    if (!trigger) return;
    LevelObject** objects = DoorTriggerObjects(trigger);
    for (int t = 0; t < trigger->triggerCount; ++t) {
        if (!objects[t]) continue;
        // The count of triggered objects starts from nothing again.
        objects[t]->flags &= ~LOF_TRIGGERED;
        objects[t]->openCountdown = 0.0f;
        objects[t]->closeCountdown = 0.0f;
    }
    // Clears the door's LOF_FINISHED among others, without which DoorTriggersUpdate would keep
    // skipping this trigger.
    LevelObjectResetState(trigger->door, nullptr);
}

void TubesUpdate(struct WorldInfo* world) {
    if (!world || !world->tubes) return;
    for (int i = 0; i < world->tubeCount; ++i) {
        Tube& tube = world->tubes[i];
        // A tube with no trigger counts as switched on.
        const bool switched = !tube.trigger || (tube.trigger->flags & (FOF_COMPLETED | FOF_USED_UP));
        // A chain group outside the world's range puts no condition on the tube. The phase is cast
        // because the world keeps phases as unsigned bytes.
        const bool phased = tube.chainGroup < 0 || tube.chainGroup >= WORLD_CHAIN_GROUPS ||
                            world->chainPhases[tube.chainGroup] == static_cast<uint8_t>(tube.chainPhase);
        // Worked out afresh on each call, so a tube shuts again when its chain moves to another
        // phase.
        tube.open = switched && phased ? 1 : 0;
    }
}

// --- Chains ---

void SetLevelObjectChainPhase(struct WorldInfo* world, int group, int phase, int) {
    if (!world || group < 0 || group >= WORLD_CHAIN_GROUPS) return;
    world->chainPhases[group] = static_cast<uint8_t>(phase);
    LevelObject* shown = nullptr;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object)) {
        if (object->chainGroup != group) continue;
        // Every object of the group starts over, also those about to be hidden, so setting the
        // current phase again restarts it.
        LevelObjectResetState(object, nullptr);
        LevelObjectForceLinksRestart(world, object);
        if (object->chainPhase == phase) {
            object->flags &= ~LOF_DISABLED;
            LevelObjectShow(object);
            // If several objects share the phase, the last one in the list is the one tested for
            // the auto start below.
            shown = object;
        } else {
            // The flag matters as much as the hiding: it keeps UpdateDoors and
            // LevelObjectPanelFind away from an object that cannot be seen.
            object->flags |= LOF_DISABLED;
            LevelObjectHide(object);
        }
    }
    // Phases count from 0, so in a chain of 3 it is phase 2 (2 + 1 = 3) that completes at once,
    // and only when its object is a gadget.
    if (shown && (shown->flags & LOF_AUTO_START) && shown->kind == LEVEL_OBJECT_GADGET &&
        phase + 1 == world->chainPhaseCounts[group])
        LevelObjectChainComplete(world, shown, 0);
}

// --- Force links, reset, save and restore ---

void LevelObjectForceLinksRestart(struct WorldInfo* world, LevelObject* object) {
    if (!object) return;
    for (int i = 0; i < object->partCount; ++i) {
        LevelObjectPart& part = object->parts[i];
        if (!InDoorLogic(part)) continue;
        // The force object is looked up by the part's special, so this does not depend on
        // part.forceObject being filled.
        if (ForceObject* force = ForceObjectFind(world, nullptr, &part.special)) ForceObjectRestart(world, force);
    }
}

void LevelObjectsReset(struct WorldInfo* world) {
    if (!world) return;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object)) {
        LevelObjectResetState(object, nullptr);
        LevelObjectForceLinksRestart(world, object);
    }
    // Must follow the loop: resetting an object after its saved state was restored would undo it.
    RestoreLevelObjectStates(world);
}

void SaveLevelObjectStates(struct WorldInfo* world) {
    if (!world || !world->saveRecord) return;
    LevelSaveRecord* record = world->saveRecord;
    // Bits are only ever set below, so those of an earlier save must be cleared first.
    memset(record->levelObjects, 0, sizeof record->levelObjects);
    LevelObject* object = world->levelObjects;
    // An object's place in the list is its bit number, so saving and restoring must walk the same
    // list in the same order. Objects past LEVEL_SAVE_OBJECT_BITS are not saved.
    for (int i = 0; object && i < world->levelObjectCount && i < LEVEL_SAVE_OBJECT_BITS;
         ++i, object = LevelObjectNext(object)) {
        bool active;
        // A door is saved when it is latched open, or when it is a "door_become_normal" door that
        // has been unlocked, even if it stands shut at the moment.
        if (object->kind == LEVEL_OBJECT_DOOR)
            active = (object->flags & (LOF_DOOR_BECOME_NORMAL | LOF_LOCKED)) == LOF_DOOR_BECOME_NORMAL ||
                     (object->flags & LOF_FINISHED);
        else if (object->kind == LEVEL_OBJECT_GADGET)
            active = object->state != 0;
        else
            active = object->active != 0;
        if (active) LevelSaveBitSet(record->levelObjects, i);
    }
    memcpy(record->chainPhases, world->chainPhases, sizeof record->chainPhases);
}

// The saved chain phases first (each group's phase that its objects reach; the phase reset would undo
// any state restored before it), then each saved object brought to its end state.
void RestoreLevelObjectStates(struct WorldInfo* world) {
    if (!world) return;
    LevelObject* object = world->levelObjects;
    // This pass runs even when there is no save record: it ties the trigger parts to their force
    // objects and clears the gadgets' states.
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object)) {
        for (int p = 0; p < object->partCount; ++p) {
            LevelObjectPart& part = object->parts[p];
            if (part.options & LOP_TRIGGER) part.forceObject = ForceObjectFind(world, nullptr, &part.special);
        }
        if (object->kind == LEVEL_OBJECT_GADGET) object->state = 0;
    }
    const LevelSaveRecord* record = world->saveRecord;
    if (!record) return;
    for (int group = 0; group < WORLD_CHAIN_GROUPS; ++group) {
        const int phase = record->chainPhases[group];
        // Passes over a phase the group does not reach; a group with a phase count of 0 is thus
        // always skipped.
        if (phase >= world->chainPhaseCounts[group]) continue;
        SetLevelObjectChainPhase(world, group, phase, 1);
    }
    object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount && i < LEVEL_SAVE_OBJECT_BITS;
         ++i, object = LevelObjectNext(object)) {
        if (!LevelSaveBit(record->levelObjects, i)) continue;
        if (object->kind == LEVEL_OBJECT_DOOR) {
            // Such a door is only unlocked and then works by distance again. Any other saved door
            // is snapped open and latched.
            if (object->flags & LOF_DOOR_BECOME_NORMAL)
                object->flags &= ~LOF_LOCKED;
            else
                LevelObjectSetOpen(object);
        } else if (object->kind == LEVEL_OBJECT_GADGET) {
            LevelObjectChainComplete(world, object, 0);
        } else {
            LevelObjectSetActive(object);
        }
    }
}

// --- The other piece's names ---

void LevelObjectLock(const char* name, LevelObject* object) {
    object = Resolve(name, object);
    if (!object) return;
    // The lock is set before the close: if the close delay holds this call back, UpdateDoors goes
    // on asking until the door shuts.
    object->flags |= LOF_LOCKED;
    CloseLevelObject(nullptr, object);
}

void LevelObjectUnlock(const char* name, LevelObject* object) {
    object = Resolve(name, object);
    // Does not open the door; the distance rules take it up again in the next UpdateDoors.
    if (object) object->flags &= ~LOF_LOCKED;
}

void LevelObjectActivate(LevelObject* object, int) {
    if (!object) return;
    LevelObjectTrigger(object, nullptr);
    // LevelObjectTrigger sets active but not state, which is the byte a gadget is saved by.
    if (object->kind == LEVEL_OBJECT_GADGET) object->state = 1;
}

// Only the repeat bits go. The running bit and the time are kept, so the part is not stopped where
// it stands.
void LevelObjectEndLoop(LevelObject* object, int, int) {
    for (int i = 0; object && i < object->partCount; ++i)
        if (ZeGScnInstAnim* anim = PartAnim(object->parts[i])) anim->flags &= ~(ANIM_LOOP | ANIM_PING_PONG);
}

LevelObject* LevelObjectPanelFind(struct WorldInfo* world, const GameObject* character) {
    if (!world || !character) return nullptr;
    LevelObject* nearest = nullptr;
    float best = 0.0f;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object)) {
        if (!(object->flags & LOF_PAIRED_PANEL) || (object->flags & LOF_DISABLED)) continue;
        const float d2 = DistanceSquared(character->pos, object->centre);
        // The panel's own radius is the limit, its edge included. The nearest test lets the first
        // match through while best is still 0; on a tie the earlier panel stays.
        if (d2 > object->radius * object->radius || (nearest && d2 >= best)) continue;
        nearest = object;
        best = d2;
    }
    return nearest;
}

// --- Module state ---

ZeSpecial ObstacleIndicators[OBSTACLE_INDICATORS];
// Level logic fills these with pointers to the level's objects. Places may be null, and each
// reader allows for it.
LevelObject* ObstacleDoorSet[OBSTACLE_DOOR_SET];

namespace {
ZeSpecial s_markerSpecial;
ZeMtx s_markers[OBSTACLE_MARKERS];
// Only the first s_markerCount matrices are valid; clearing resets the count and leaves the old
// ones in place.
int s_markerCount = 0;
}  // namespace

void ObstacleIndicatorShow(int index) {
    // Checked before anything is hidden, so a bad index leaves the shown indicator as it is.
    if (index < 0 || index >= OBSTACLE_INDICATORS) return;
    for (const ZeSpecial& indicator : ObstacleIndicators) ZeSpecialSetVisible(&indicator, 0);
    ZeSpecialSetVisible(&ObstacleIndicators[index], 1);
}

int ObstacleDoorOpenIndex(const LevelObject* door) {
    for (int i = 0; i < OBSTACLE_DOOR_SET; ++i) {
        const LevelObject* member = ObstacleDoorSet[i];
        // The door passed in is left out, so it can ask whether another one is open; with null
        // every member is looked at.
        if (!member || member == door) continue;
        if (member->flags & LOF_FULLY_OPENED) return i;
    }
    return -1;
}

// Null stores an empty special, and ObstacleMarkersDraw then draws nothing.
void ObstacleMarkerSpecialSet(const ZeSpecial* special) { s_markerSpecial = special ? *special : ZeSpecial{}; }

int ObstacleMarkerAdd(const ZeMtx* matrix) {
    if (!matrix) return 0;
    if (s_markerCount >= OBSTACLE_MARKERS) {
        ZE_ERROR("ObstacleMarkerAdd - all %d markers are used", OBSTACLE_MARKERS);
        return 0;
    }
    // The matrix is copied, so the caller's own need not outlive the call.
    s_markers[s_markerCount++] = *matrix;
    return 1;
}

void ObstacleMarkersClear() { s_markerCount = 0; }

void ObstacleMarkersDraw() {
    if (!s_markerSpecial.scene) return;
    for (int i = 0; i < s_markerCount; ++i) ZeSpecialDraw(&s_markerSpecial, &s_markers[i]);
}

// Must run before level logic fills the door set or installs its door handler, since it wipes
// both. Without it the door set would still point at objects of the previous level.
void ObstacleModuleReset() {
    memset(ObstacleIndicators, 0, sizeof ObstacleIndicators);
    memset(ObstacleDoorSet, 0, sizeof ObstacleDoorSet);
    s_markerSpecial = ZeSpecial{};
    s_markerCount = 0;
    s_doorHandler = nullptr;
}
