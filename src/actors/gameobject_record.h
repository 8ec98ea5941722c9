// The record of one character or creature in play, with the pad and control records it steers by. These
// records live only in memory (no file or save holds them): natural structs, carved by sizeof. A vector is
// three 32-bit floats, a mask 64 bits with bit n for the object of index n.
#pragma once

#include <cstddef>
#include <cstdint>

#include "actors/ai/aicharacter.h"
#include "engine/core/VuMath.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zepose.h"
#include "game/camera/sockpos.h"
#include "game/camera/splinefollow.h"

struct CharacterType;
struct GameObject;
struct ForceObject;
struct LevelObject;
struct RtlLightSet;

// --- The pad record: players and the AI steer a character through one (64 in the creatures' pool) ---

struct CharacterPad {
    int32_t device;    // the player's number (1 or 2); 0 for an AI-driven character
    uint32_t held;     // PAD_* buttons held this frame
    uint32_t pressed;  // PAD_* buttons pressed this frame
    int32_t axes[6];   // analog values, cleared every frame for a pad without a device
    uint8_t active;    // 1 once the pad belongs to an object
    uint8_t pad0;
    int16_t stickAngle;  // the stick's direction relative to the camera
    float stick;         // stick magnitude: the movement request
    float animSpeed;     // handed to the animation player
    int32_t frameWord;   // cleared at the end of every creature update
    uint8_t padFlags;    // PADF_*
    uint8_t pad1[3];
};

// Buttons of the held and pressed words; players and the AI press the same bits.
enum : uint32_t {
    PAD_CHANGE_NEXT = 0x01,  // the free-play character change (pressed with PAD_CHANGE_PREV)
    PAD_CHANGE_PREV = 0x04,
    PAD_TAG = 0x10,
    PAD_SPECIAL = 0x20,
    PAD_JUMP = 0x40,
    PAD_ACTION = 0x80,
};

// padFlags
enum : uint8_t {
    PADF_TAKEN = 0x01,         // the pad belongs to an object
    PADF_FRAME = 0x02,         // cleared at the end of every creature update
    PADF_SPECIAL_HELD = 0x04,  // the force step's special-held bit; also cleared at the end of the update
};

// --- The control record: the character's action state, embedded in every object ---

enum {
    CONTROL_LOCATORS = 16,          // locator matrices of the model, and shadow records
    CONTROL_TRIED_FORCE_WORDS = 6,  // one bit per force object of a level (384)
};

// A blob shadow under one locator: its ground height is 2,000,000.0 when there is none.
struct CharacterShadow {
    float x;
    float groundY;
    float z;
    uint32_t words[2];  // the ground's light values
};

struct CharacterControl {
    uint32_t collected;   // items collected
    int16_t counterIcon;  // the kind of the last coin counted (the HUD's counter icon), -1 none
    float counterBump;    // the HUD counter's bump: 1.5 when a coin arrives, relaxing to 1
    float pickupScale;    // 1.0; 1.5 after a drop of collected items
    int16_t animRequest;  // -1 none
    int16_t pad0;
    SockPos railState;  // rail-following state of the camera rails
    ZeMtx locators[CONTROL_LOCATORS];
    ZeMtx heldMatrix;      // rotation orders 4 and 5; the reset sets its first value to 1000.0
    float stickX, stickY;  // the stick in camera space, -1 to 1
    CharacterPad* pad;
    ForceObject* forceObject;      // moved with the force power
    SockPos* railCopy;             // a copy of the object's railPos, when set
    GameObject* grabbed;           // held by the grab step
    GameObject* heldObject;        // held in action 31: the partner link
    LevelObject* panel;            // being operated
    ForceObject* forceCandidate;   // would be taken now
    ForceObject* lastForceObject;  // last taken
    float forceHold;               // seconds the force power is held at least
    float knock;                   // knock-back value; 1.0 blocks the knock-back
    float timer1;
    float weaponScale;   // 1.0 while the weapon is out, else 0
    float swapTimer;     // 2.0 after a character swap
    float actionTime;    // time left (or spent) in the current action
    float releaseDelay;  // before a grab ends
    int32_t railValue;   // the value of the camera rail the character stands on
    float grabTime;
    float partyTimer;
    float panelRefusal;  // before the refusal sound can play again
    float forceGlow;     // 0 to 1
    float cycleTimer;    // the free-play character cycle
    float pullTime;      // the two-player leash
    float fallTime;
    int16_t forceSound;
    int16_t actionSlot;      // animation slot of actions 11 and 24
    int16_t actionAnim;      // animation slot requested by actions 12, 25 and 27
    int16_t extraAngles[3];  // extra rotations of the world matrix
    uint8_t frameFlags;      // CTLF_*
    uint8_t indexByte;       // the owning object's index
    uint8_t weaponOut;       // 1 while the weapon is out
    uint8_t shadowIndex;     // the shadow locator probed next, 0 to 15
    int8_t subState;         // of action 18
    int8_t actionPhase;
    int8_t drawState;    // 0, 1 or 2
    int8_t fallState;    // 0 not falling; 1, 2 or 3
    uint8_t weaponByte;  // from the parameter block
    uint8_t stanceByte;  // 4 at creation and respawn
    uint8_t forceLock;   // 1 while a force object or a grabbed character is held
    uint8_t drawnFlag;   // the drawn flag of the last frame
    int8_t action;       // -1 none; 0 plain movement; 9 to 40 special actions (9 the force power)
    uint8_t randomBit;   // 0 or 1, drawn at each reset
    uint8_t railByte;
    uint8_t railByteOverride;                        // 0xff none
    uint64_t triedForce[CONTROL_TRIED_FORCE_WORDS];  // force objects the force step already tried
    float* attention;               // one float per force object: how long the character has looked at it
    int32_t lightId;                // the character's dynamic light, -1 none
    float speedBefore, speedAfter;  // in a vehicle level
    // Combat. Pointers kept across frames are used only while what they name is still in play.
    // The melee attack and its combo.
    int16_t baseSlot;        // 50 or 58
    int16_t attackSlot;      // baseSlot + variant
    int16_t forcedMoveSlot;  // the animation of actions 13 and 28
    int16_t throwSlot;       // 25 or 66
    uint8_t comboStage;      // 0, 1, 2
    uint8_t stanceToggle;
    uint8_t variant;  // 1 to 7
    uint8_t queued;   // the combo window is open
    uint8_t pendingPress;  // a press in the attack's last moments, taken when the window opens
    uint8_t hitEvents[4];  // COMBAT_EVENT_*: first hit applied, second event, late mark, end event reached
    uint8_t attackEnded;   // cleared at every call of the melee step
    uint8_t hitFired;      // cleared at every call of the melee step
    uint8_t airAttack;     // an attack may start in the air
    uint8_t counterCount;
    uint8_t deflectDone;
    uint8_t lungeFlag;
    uint8_t launched;   // the thrown saber has left
    uint8_t jumpsLeft;  // set by the jump start
    float comboWindow;  // seconds
    float deflectTimer;
    float lungeTime, lungeDuration;
    int16_t lungeYaw;
    int16_t markerPlayer;  // the force marker's player word, -1 none
    float armRaiseTime;
    float throwCooldown, throwTimeLeft;
    float holdTimer;  // seconds in a holding animation
    float fireTimer;  // the blaster step's and the AI's firing timer
    // Threats found each frame while the weapon is out, and the ones being handled.
    struct Bolt* incomingBolt;
    GameObject* meleeAttacker;
    struct Part* thirdThreat;
    struct Bolt* deflectedBolt;
    GameObject* counteredAttacker;
    struct Part* thirdTarget;
    // Force powers: the lightning cast, the freeze, the piece held.
    GameObject* lightningTarget;
    float lightningTimer;
    float lightningParticles;  // the particle count's fraction kept for the next frame
    GameObject* frozenTarget;
    float freezeTime;
    struct Part* heldPiece;
    // The force marker: targets (COMBAT_MARKER_* kinds), its level, hold, delay, size and centre.
    void* markerTarget;
    void* markerNext;
    uint8_t markerKind, markerNextKind;
    uint8_t shieldUsed;      // shield blocks spent
    uint8_t bladeColour[4];  // colour index of each blade, 0 not chosen
    float markerLevel, markerTargetLevel, markerHold, markerDelay, markerSize;
    ZeVec3 markerCentre;
    struct Trail* bladeTrails[4][2];  // each blade's trail and its mirror below the water
    // The shadow probes under the model's locators.
    CharacterShadow shadows[CONTROL_LOCATORS];
    // The movement step's state.
    uint16_t wantedDirection;
    int16_t pendingDirection;
    uint8_t moved;
    uint8_t bladeLit;  // BLADE_*
    int16_t forceAimAngle;
    float turnPause;
    float grip;  // 1.0 normally
    // The jump step's state: 1 from a jump's start until the character lands (the jump owns the
    // animation meanwhile).
    uint8_t jumpState;
    uint8_t craftGun;  // the weapon shoot locator (0 or 1) a craft fires from next
    uint8_t pad2[2];
    float shadowGroundY;       // groundY when the shadows were last placed, to follow a moving floor
    GameObject* forcedTarget;  // the opponent the combat code forces on the target pass
    // What level code keeps in the record.
    uint8_t carry;
    uint8_t pad1[3];
    float objectHoldTimer;  // the hold time of a plain object, counted down while it is held
    int32_t levelWord;      // kept by the logic of level kind 3; a player's kill clears it
    // Zip-ups and the AI's move to a point: where action 36 goes, and its time.
    ZeVec3 zipUpPoint;
    float jumpTimer;
    // Type 67's stick hold: how long its stick has stayed on one side of 0.5 (the AI pass's jump).
    float stickHoldTime;
};

// frameFlags
enum : uint8_t {
    CTLF_GROUND_FOUND = 1u << 1,
    CTLF_SLID = 1u << 3,
    CTLF_NOT_CONTROLLED = 1u << 5,
    CTLF_NO_ATTACK = 1u << 2,  // no melee attack starts
    CTLF_STANCE = 1u << 6,     // the strong variant of the next hit
};

// bladeLit: the attack-active and blade-active bits.
enum : uint8_t {
    BLADE_SHOWS = 0x1,   // the blade shows (while weaponScale is 1.0)
    BLADE_TRAILS = 0x2,  // it leaves a trail
};

// The melee step's hit-event bytes.
enum {
    COMBAT_EVENT_FIRST_HIT,  // the first hit was applied
    COMBAT_EVENT_SECOND,     // the second event was reached
    COMBAT_EVENT_LATE,       // the late mark: less than 0.1 s of the attack left
    COMBAT_EVENT_END,        // the end event was reached
};

// The force marker's target kinds.
enum : uint8_t {
    COMBAT_MARKER_NONE = 0,
    COMBAT_MARKER_CHARACTER = 1,  // a GameObject
    COMBAT_MARKER_BOXED = 2,      // a GameObject with its box
    COMBAT_MARKER_FORCE = 3,      // a ForceObject
};

// Actions the game objects and the level code name.
enum : int8_t {
    ACTION_NONE = -1,
    ACTION_MOVE = 0,
    ACTION_MELEE = 5,
    ACTION_WEAPON_AWAY = 7,  // also the raised arm
    ACTION_WEAPON_OUT = 8,
    ACTION_FORCE = 9,
    ACTION_LUNGE = 10,
    ACTION_SABER_THROW = 11,
    ACTION_DEFLECT = 13,  // deflect or counter
    ACTION_PANEL = 12,
    ACTION_HATCH = 21,  // lifted through a hatch at the rail speed
    ACTION_POD = 18,
    ACTION_TIMED = 25,
    ACTION_STUNNED = 27,
    ACTION_RECOVERY = 28,  // the recovery strike
    ACTION_HOLDING = 31,
    ACTION_HOLD_END = 32,
    ACTION_GRABBING = 34,
    ACTION_GRABBED = 35,
    ACTION_BIG_JUMP = 36,   // the big jump, a throw, the zip-up ride and the AI's move to a point
    ACTION_LIGHTNING = 39,  // casting force lightning
    ACTION_FIRST_SPECIAL = 9,  // actions below are no special action
};

// --- The object's light record: three lights, the ambient, and the light set frozen for a disabled
// character ---

struct GameObjectLight {
    ZeVec3 direction[3];
    ZeVec3 colour[3];
    ZeVec3 ambient;
    RtlLightSet* storedSet;
    ZeVec3 storedAmbient;
    // The lights chosen where the object last gathered (gatheredAt), built into the record every frame it
    // is drawn; gatherWait counts the frames it has waited for a new gathering since it moved away.
    RtlCharacterLights chosen;
    ZeVec3 gatheredAt;
    int32_t gatherWait;
};

struct GameObjectGround {
    ZeVec3 position;
    ZeVec3 normal;
    int32_t kind;
};
static_assert(sizeof(GameObjectGround) == 28, "the ground contact is seven words");

// The script actions' collectable and door-trigger search: the pickup or door-trigger part a character
// heads for and the state of the route search towards it, spread over frames.
struct CollectSearch {
    void* target;        // a Pickup, or with targetKind 1 a door trigger's part (LevelObject); null none
    uint8_t targetKind;  // COLLECT_TARGET_*
    uint8_t giveUp;      // set: the target is dropped at the next look
    uint8_t routeFound;  // the route start has found the target on the path network
    uint8_t pad0;
    int32_t stepLimit;    // the sweep node the search began at: coming round to it ends the search
    int32_t stepCounter;  // the sweep node the search has reached
    AIPathPos routeStart;  // the route search's state
};
enum : uint8_t { COLLECT_TARGET_PICKUP = 0, COLLECT_TARGET_DOOR_TRIGGER = 1 };

enum : uint32_t { GAME_OBJECT_LIFE_WORDS = 26 };

struct GameObject {
    GameObject* owner;   // answers for this record in contacts (normally itself)
    AICharacter* aiPtr;  // points to ai
    CharacterAnimState anim;
    APICharacterDrawState draw;  // the event and root-motion fields the model interface reads
    void* model;                 // the loaded model of the type; null: no idle timing and no drawing
    CharacterType* type;
    ZeVec3 pos;        // the centre of the body
    ZeVec3 vel;        // units per second
    float pairVel[2];  // x, z: the push-apart response
    ZeVec3 at;         // the contact position: contacts, pairs, effects and sounds
    ZeVec3 lastPos;    // before this frame's move
    ZeVec3 viewPos;
    float size;         // scale x the type's size factor
    float scale;        // the type's scale x lifeScale
    float radius;       // typeRadius x scale
    float radiusOuter;  // radius x radiusFactor
    float height;       // (top - bottom) x lifeScale
    ZeMtx matrix;       // world matrix
    ZeMtx matrix2;      // ground matrix
    ZeMtx reflectMatrix;
    float lowPoint;
    ZeVec3 spawnPos;  // where the object respawns
    ZeVec3 lastSafePos;
    float stuckTime;
    float contactRadius;
    float contactHeight;
    uint64_t contactBits;  // the bits this object sets in others' contactSet
    uint64_t contactSet;   // the objects touched
    uint32_t kindFlags;    // GOK_*
    uint32_t stateFlags;   // GOS_*
    ZeVec3 push;           // a one-frame push
    float groundY;         // 2,000,000.0 none
    float surfaceY;        // 2,000,000.0 none
    float reach;
    float alertRadius;
    float heightTop, heightBottom;
    float reachBonus;
    ZeVec3 dir;
    int16_t pitch, yaw, roll;
    // The head turn against the facing (16-bit angles; tilt up positive), followed at the type's head turn
    // rate, and the head joint's pose override that carries it into the draw.
    int16_t headYaw, headTilt;
    ZePoseOverride headPose;
    int16_t platformId;     // -1 none
    uint8_t partySlot;      // 0 and 1 the players, 2 to 7 the party; 0xff outside the party
    uint8_t groundContact;  // bit 0 on the ground, bit 1 on an object
    uint8_t onObject;
    int8_t surfaceKind;
    uint8_t groundKind;  // of the last contact, 0 to 29
    uint8_t surfaceBytes[2];
    uint8_t onScreen;
    uint8_t lifeState;  // LIFE_*
    uint8_t drawnFlag;
    uint8_t index;  // the place in the table, 0 to 63
    uint8_t pad0;
    uint16_t pairFlags;  // separation priority of the frame
    uint16_t pushedPriority;
    GameObject* linkedTo;  // never tested for contact with this one
    AICharacter ai;
    uint32_t respawnCount;  // returns of a level creature
    float respawnDelay;     // seconds until a waiting level creature comes back
    GameObjectLight lightRec;
    SockPos railPos;
    GameObjectGround groundRec;
    uint64_t seenMask;  // excluded from this character's targeting
    CollectSearch collectSearch;
    ZeVec3 aimPoint;
    ZeVec3 aimPointSaved;
    SplineFollower splineFollower;
    CharacterControl control;
    CharacterControl* controlPtr;  // points to control
    GameObject* shotTarget;
    void (*deadCallback)(GameObject* object);  // every frame while dying or dead
    GameObject* moveLock;
    GameObject* alerted;
    float alertTime;
    float pushFactor;
    float thirdTimer;                           // the defensive timer
    float runSpeedOverride, walkSpeedOverride;  // 0: the type's own
    float sockOffset[2];
    uint32_t flagsA;  // GOA_*
    uint32_t flagsB;  // GOB_*
    int32_t cycleRoute;
    // The AI's special connections: who steers this frame (GOSTEER_*, cleared at the update's start)
    // and the jump being taken.
    uint8_t aiSteered;
    uint8_t jumpKind;
    uint8_t jumpPhase;
    float jumpTimer;
    AIPathNode* jumpNode;
    float jumpDistance;
    GameObject* groundObject;
    ZeVec3 groundNormal;
    ZeVec3 facing;  // horizontal unit vector from yaw
    uint32_t lifeBlock[GAME_OBJECT_LIFE_WORDS];
    ZeVec3 wantVelocity;
    float bottom, top;  // offsets from pos.y before scaling, from the type
    float bottomNow, topNow;
    float lifeScale;  // 1.0 alive; shrinks while dying
    float typeRadius;
    float respawnGlow;  // seconds of the respawn glow (the protection timer)
    float radiusFactor;
    float downTime;
    float downDuration;  // 0.5 dying, 0 dead
    float respawnTimer;
    float reflectY;  // 2,000,000.0 none
    float hitTimer;  // the hit-flash timer
    float gravityHeight;
    uint32_t abilityFlags;
    int32_t perTypeWord;
    uint8_t collisionRec[2];
    uint16_t facingNow, facingWanted;
    uint16_t groundPitch, groundRoll;
    int16_t typeNumber;      // 0 to 132
    int16_t cycleStartType;  // -1 none
    int16_t roomId;
    int16_t groundPlatform;  // -1 none
    uint8_t contactFlag;
    uint8_t frameCounter;
    uint8_t rotationOrder;  // 0 to 5
    uint8_t reflectKind;
    uint8_t reflectFlag;
    uint8_t markByte;  // 0xff clear
    uint8_t setMask;
    uint8_t attackCounter;
    uint8_t maxHealth;
    int8_t health;
    uint8_t weaponSet;
    uint8_t cycleRouteByte;
    int16_t ownPlatform;  // -1 none
    // Fields the level code and the game audio read beside the characters' own.
    uint8_t disabled;
    uint8_t carryState;
    int16_t keyId;
    int16_t keyState;
    uint8_t removed;
    uint8_t landSuppress[2];                  // either set: no landing sound
    uint8_t releasedFromMasks;                // a finished object has left every mask and its group
    ZeVec3 soundPos;                          // where the character's own sounds play
    void (*removalHook)(GameObject* object);  // called once when the object is released
};

// aiSteered
enum : uint8_t {
    GOSTEER_TRAVERSAL = 0x20,  // the connection traversal steers
    GOSTEER_JUMP = 0x40,       // the jump steering steers
};

// lifeState
enum : uint8_t {
    LIFE_ALIVE = 0,
    LIFE_DYING = 1,  // shrinks away over downDuration
    LIFE_DEAD = 3,   // gone at once
};

// kindFlags
enum : uint32_t {
    GOK_BADDIE = 1u << 0,   // side B of the character pairs
    GOK_CREATED = 1u << 1,  // made by AddCreature; not pushed by objects without it
    GOK_NEUTRAL = 1u << 2,
    GOK_GROUND_MATRIX = 1u << 6,  // matrix2 is built at the ground
    GOK_SOLID = 1u << 7,          // never pushed by contacts
    GOK_AT_FEET = 1u << 8,        // placed at the feet
    GOK_CREATURE = 1u << 10,      // updated by the table loops, respawned by the level-creature rules
    GOK_NOT_PLACED = 1u << 11,    // not placed this frame; not drawn
    GOK_RESPAWNABLE = 1u << 12,
    GOK_NO_VIEW_TEST = 1u << 13,  // drawn without the view test
};

// stateFlags
enum : uint32_t {
    GOS_USED = 1u << 0,
    GOS_DONT_PUSH = 1u << 1,
    GOS_AT_REST = 1u << 2,
    GOS_PROBE_MOVE = 1u << 3,   // moves without collision but follows the ground
    GOS_FLYING_MOVE = 1u << 4,  // moves without collision or ground probe
    GOS_BLOCKED = 1u << 5,
    GOS_MOVE_MODES_OFF = 1u << 6,
    GOS_PLAYER = 1u << 7,  // the pad is read from a player's device
    GOS_SCRIPT_OVERRIDE = 1u << 8,
    GOS_REACHES_ALL = 1u << 9,  // reaches every opponent in the character pairs
    GOS_SEES_THROUGH = 1u << 10,
    GOS_SEES_BEHIND = 1u << 11,
    GOS_ACTIVE = 1u << 12,  // takes part in the frame
    GOS_KEPT_OVER_RESPAWN = 1u << 13,
    GOS_ACTION_ZERO = 1u << 14,  // the control record's action is 0
    GOS_IGNORE_ANTINODES = 1u << 17,
};

// flagsA: behaviour flags, most set by the script switches
enum : uint32_t {
    GOA_JUST_HIT = 1u << 0,
    GOA_DEFENSIVE = 1u << 2,
    GOA_KEEP_WEAPON_OUT = 1u << 3,
    GOA_ENGAGED = 1u << 4,
    GOA_BUTTON_MASH = 1u << 5,
    GOA_HITS_FORCE_OBJECTS = 1u << 6,
    GOA_SHOOTS_OPPONENTS = 1u << 7,
    GOA_CAN_ATTACK = 1u << 8,
    GOA_ATTACKS = 1u << 9,
    GOA_MARK_COUNTER_LOW = 1u << 10,  // bits 10 and 11: a two-bit counter
    GOA_MARK_COUNTER_HIGH = 1u << 11,
    GOA_MOVING = 1u << 12,
    GOA_JUMP_HELD = 1u << 13,  // the jump button is held for the AI's jump
    GOA_JUMPING = 1u << 14,
    GOA_RAIL_BACKWARDS = 1u << 15,
    GOA_UPDATE_SOCK_POS = 1u << 17,  // keeps railPos up to date
    GOA_AIMING_AT_POINT = 1u << 18,
    GOA_HAS_SHOT_TARGET = 1u << 19,
    GOA_PREDICTIVE_AIM = 1u << 20,
    GOA_CURRENT_SPEED = 1u << 21,
    GOA_IMMUNE_KILL_TERRAIN = 1u << 22,
    GOA_SCRIPT_RESPAWN = 1u << 23,
    GOA_RESPAWN_AT_ORIGIN = 1u << 24,
    GOA_PORTAL_VISIBILITY = 1u << 25,
    GOA_ROOM_EVERY_FRAME = 1u << 26,
    GOA_TARGETS_LEADS_ONLY = 1u << 27,
    GOA_NOT_TAGGABLE = 1u << 28,
    GOA_CANNOT_DROP_IN = 1u << 29,
    GOA_BOSS = 1u << 30,
    GOA_SHOOTS_OBSTRUCTIONS = 1u << 31,
};

// flagsB
enum : uint32_t {
    GOB_USE_WEAPON = 1u << 0,
    GOB_PREFERS_PLAYERS = 1u << 1,
    GOB_NO_GRAVITY = 1u << 2,
    GOB_IGNORE_SHOVE = 1u << 3,
    GOB_CANNOT_BE_SEEN = 1u << 4,
    GOB_PLAYER_CLEARED = 1u << 5,
    GOB_BOLTS_NOT_DEFLECTED = 1u << 6,
    GOB_DONT_MOVE = 1u << 7,
    GOB_CANT_DIE = 1u << 8,
    GOB_NEVER_AT_REST = 1u << 9,
    GOB_GAVE_UP_CYCLE = 1u << 10,
    GOB_CLEARED_ON_RETURN = 1u << 11,
    GOB_DEFLECTS_PARTS = 1u << 12,
    GOB_OBJECT_CHOICE = 1u << 13,
    GOB_SCALED_STEP = 1u << 14,
    GOB_DOOMED_ESCAPE = 1u << 15,
    GOB_HIT_ANIM_INVULNERABLE = 1u << 16,
    GOB_FLYING_TEST = 1u << 18,
    GOB_CLOSE_RANGE_93 = 1u << 19,
    GOB_PROBE_WHILE_DOWN = 1u << 20,
    GOB_DIES_ON_PLAYER = 1u << 21,
    GOB_MATRIX2_DRAWN = 1u << 22,
    GOB_DRAWN_LAST_FRAME = 1u << 23,
    GOB_LEASHED = 1u << 26,
    GOB_INVULNERABLE = 1u << 27,
};

// abilityFlags
enum : uint32_t {
    ABILITY_OPEN_DOORS = 0x1,
    ABILITY_COLLECT_COINS = 0x2,
    ABILITY_SHOOT_OFFSCREEN = 0x4,
};

// The ground and special heights that mean "none".
constexpr float GAME_OBJECT_NO_HEIGHT = 2000000.0f;

static_assert(offsetof(GameObject, owner) == 0, "owner leads the record");
