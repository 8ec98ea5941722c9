// Character controls: the pool of 64 pads through which players and the AI steer characters, the control
// record's reset, pad rumble, the control routines of the character types (one per family, called by
// CreatureUpdate once a frame) and the steps they share: reading a player's pad, steering, jumping, the
// force power, grabbing and operating panels.
#pragma once

#include <cstdint>

#include "actors/chartypes.h"
#include "engine/core/VuMath.h"

struct GameObject;
struct CharacterControl;
struct CharacterPad;
struct ForceObject;

enum { CHARACTER_PAD_COUNT = 64 };

// --- The pad pool ---

// The pool's pads (CHARACTER_PAD_COUNT of them).
CharacterPad* CharacterPadPool();
// Takes the first pad whose taken bit is clear (taken and active set), or null when all are taken.
CharacterPad* CharacterPadTake();
// Gives every pad back (start-up and tests).
void CharacterPadsReset();

// --- The control record ---

// Resets the action state; returns -1.
int CreatureControlReset(CharacterControl* control);
// Lets go of what the current action holds and ends it (action -1), before CreatureControlReset.
void CharacterActionReset(GameObject* object);
// The set-up of a new control record: the reset, the pad's animation speed 1.0.
void CharacterControlInit(GameObject* object);

// --- The big jump ---

// Throws the character from from (null: where it stands) onto to, landing there after 1.0 s x factor (at
// least 0.25 s) under its type's air gravity: the big-jump action (36) until it lands; slam marks a landing
// that judders the camera and rumbles the players' pads.
void CharacterBigJump(const ZeVec3* from, GameObject* character, const ZeVec3* to, int slam, float factor);
// The launch velocity of that flight under gravity (negative: downwards).
ZeVec3 CharacterBigJumpVelocity(const ZeVec3* from, const ZeVec3* to, float gravity, float factor);
// Moves the character straight to the point in time seconds, without gravity (action 36 with a time; the
// movement step steers it there); after the time it falls, and the landing ends the action.
void CharacterMoveTo(GameObject* character, const ZeVec3* point, float time);
// The action phase of such a move until it arrives (the big jump's are 0 and 1).
constexpr int8_t CHARACTER_MOVE_TO_PHASE = 2;
// The special-move step of the zip-up types (type flag bit 24): SPECIAL pressed, by a player or by the
// AI's traversal of a zip-up connection, within 1.0 (in the horizontal plane, and within 2.0 in height) of
// an active zip-up's first point rides the character to its third point in the spline's length / 8.0
// seconds; not taken in a special action or when no ground lies within 5.0 below the third point.
// -> 1 when a ride started.
int CharacterSpecialMoveStep(GameObject* character, int specialPressed);
// The landing of a big jump ends the action (with a slam's judder and rumble); other actions are left.
void CharacterBigJumpLand(GameObject* character);

// --- What the script conditions ask of a character ---

// Non-zero when the character's type fights with a blade (a bladed control routine).
int CharacterCanSwordFight(const GameObject* character);
// Non-zero while the character holds that force object with the force power (action 9).
int CharacterUsingForceOn(const GameObject* character, const ForceObject* object);
// The character's force-freeze state: 1 while it holds a frozen target, else 0.
int ForceFreezeState(const GameObject* character);

// --- Rumble ---

void PadRumble(int device, float strength);
void PadRumbleAllPlayers(float strength, float duration);
void PadShake(int device, float strength);

// --- The routines by type ---

typedef void (*CharacterRoutine)(GameObject* object);
extern const CharacterRoutine CharacterControlRoutines[CONTROL_ROUTINE_COUNT];
// The type's routine of each kind, null for none (a handle of 0 or beyond its table).
CharacterRoutine CharacterControlRoutineOf(const CharacterType* type);

// --- Pads of players ---

// Fills a player-controlled object's pad from its device (the player's pad record, device - 1): the
// buttons, the stick's angle (up is forward) and magnitude (deflection x the type's run speed).
void CharacterPadRead(GameObject* object);
// With step 0 writes the control record's stick pair from the pad (and in free play acts on the change
// buttons: 0x01 forward, else 0x04 back); 1 and -1 change the character to the next or previous unlocked
// type whose model is loaded, where it stands (no change when none is).
void CharacterPadApply(GameObject* object, int step, int playerControlled);
// The tag step: a player pressing TAG asks to swap with the first living party character of slots 2 to 7
// (slot 1 first when no player steers it).
void CharacterTagStep(GameObject* object, int tagPressed);
// A pad without a device is cleared each frame (its buttons, axes and stick).
void CharacterPadClearUndriven(CharacterPad* pad);

// --- The steps the routines share ---

void ControlFrameBegin(GameObject* object);
void ControlFrameEnd(GameObject* object);
// Writes the control record's stick pair from the pad.
void CharacterSteer(GameObject* object, int zero, int turning, float rate, int flag);
// Turns the character towards a point: the wanted facing becomes the bearing, the facing and yaw seek it
// at rate x weight. The last two arguments are not read.
void CharacterTurnTo(GameObject* object, const ZeVec3* target, float rate, float weight, int unusedA, int unusedB);
// Air gravity every frame (unless flagsB bit 2), a jump on JUMP pressed on the ground; owns the
// animation (slot 7) until the character lands.
void CharacterJumpStep(GameObject* object, int jumpPressed, int jumpHeld, int zero, int actionPressed, int actionHeld,
                       int minusOne);
// True while the jump step owns the character's animation.
int JumpAnimActive(const GameObject* object);
// True while the character is in the air and falling.
int CharacterFallTest(const GameObject* object);
// The force step: with take and hold 0, value -1 and enable 0 it only chooses the candidate. While the
// force power is used the force sound loops at the character and its glow comes on.
void CharacterForceUse(GameObject* object, int take, int hold, int value, int enable);
// Whether the character's type may move the force object's kind: an object with its record's flag bit 0
// needs type flag bit 3, one with bit 3 needs type flag bit 9; types 43 and 100 move every kind.
int CharacterForceKindAllowed(const GameObject* character, const struct ForceObject* object);
// At each level start: every party character gets its attention list (one float per force object of
// the level, all 0) and its tried marks clear.
void CharacterForceAttentionReset();
// The grab step (short: 0.2 s before a grab instead of 3.0 s).
void CharacterGrabStep(GameObject* object, int shortGrab);
// The panel step: trigger mask and the pressed test of the routine.
void CharacterPanelStep(GameObject* object, CharacterControl* control, int trigger, int pressed);
