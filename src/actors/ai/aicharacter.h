// The AI system's record of one character, embedded in its GameObject, and the place-on-the-path record
// it shares with locators and level characters. In memory only: natural structs. The record's first
// fields are the script instance that runs the character's script; the level's own script runs in an
// instance of the same layout.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;
struct AIScript;
struct AIScriptState;
struct AIScriptAction;
struct AIScriptRef;
struct AIPath;
struct AIPathCnx;
struct AIPathNode;
struct AILocator;
struct AITriggerArea;
struct AIGroup;

// A place on the path network.
struct AIPathPos {
    AIPath* path;
    AIPathCnx* cnx;     // into the path's connections
    uint8_t direction;  // which end is ahead
    uint8_t pad0;
    uint16_t sweepNode;  // used by the path locate
    uint16_t flags;      // AIPOS_*
    uint16_t pad1;
    float fraction;  // 0.0 at node a, 1.0 at node b
    float lateral;
};

// AIPathPos flags and the AI record's route flags
enum : uint16_t {
    AIPOS_VALID = 1u << 0,   // found; on the connection
    AIPOS_NARROW = 1u << 3,  // an end node's radius was too small to be shrunk by the body's radius
};

// The script instance.
struct AIScriptInstance {
    AIScript* ownScript;
    AIScript* currentScript;
    AIScriptState* currentState;
    AIScriptAction* currentAction;
    AIScriptState* pendingState;
    float params[4];
    float stateTimer;  // seconds
    AIScriptRef* refStack[4];
    int32_t refDepth;
    uint32_t instanceFlags;  // AIINST_*
    float actionScratch;     // zeroed when an action starts; the running action's own timer
    uint8_t interruptPriority;
    uint8_t interruptId;
    uint8_t pad0[2];
    float interruptTime;  // time left
    AIScriptState* interruptState;
};

enum : uint32_t { AIINST_NEW_ACTION = 1u << 0 };

struct AICharacter {
    AIScriptInstance instance;
    GameObject* gameObject;  // the object that holds this record
    GameObject* nearestOpponent;
    float nearestOpponentDist;
    GameObject* opponent;
    float opponentDist;
    GameObject* opponent3;        // the third opponent reference: the level logic sets and clears it
    GameObject* previousNearest;  // the target pass's own pairs
    float previousNearestDist;
    GameObject* target;
    float targetDist;
    GameObject* chosenTarget;
    float chosenTargetDist;
    ZeVec3 moveTarget;
    float moveTargetSlack;
    ZeVec3 movePoint;
    float moveRadius;
    int16_t currentNode;       // -1 none
    int16_t animOverrideFrom;  // -1 none (96: any wanted slot)
    int16_t animOverrideTo;
    uint8_t levelCharacterIndex;  // the AILevelCharacter this character was made from; 0xff none
    uint8_t routeProgress;
    uint64_t categoryMask;  // the categories the character belongs to, for special routes
    uint8_t moveMode;       // AIMOVE_*
    uint8_t actionOptions[2];
    uint8_t pad0;
    void* actionTarget;  // a node or locator
    int32_t actionWords[2];
    ZeVec3 facingPoint;
    AIPathPos goalPos;  // the current action's goal; flag AIPOS_VALID: on a path
    uint64_t pushMask;  // the objects this character pushes aside
    AIGroup* group;
    uint8_t groupSlot;
    uint8_t subGroup;
    uint8_t pad1[2];
    AITriggerArea* currentArea;
    AILocator* currentLocator;
    ZeVec3 aiPos;          // arrival and locator tests measure from here
    AIPathPos pathRecord;  // where the character is on the path network; copied and passed whole
    ZeVec3 trackedPos;     // the character's position on its path corridor
    AIPathNode* targetNode;
    float range;  // arrival range or move distance of the current action
    AIPathNode* jumpNode;
    int32_t followWord;  // cleared by FollowPath
    float avoidTimer;
    ZeVec3 corners[2];
    uint16_t usableRoutes;
    uint8_t specialRoute;  // 255 none
    uint8_t routeStep;
    ZeVec3 targetPoint;
    float targetSlack;
    float steerRange;  // 0 none
    AIPathPos targetPathPos;
    const ZeVec3* lookAt;  // cleared every frame
    uint32_t flags;        // AIF_*
    uint32_t flags2;       // AIF2_*
    float moveRange;
    uint32_t allowedCnxFlags;  // the capability flags: which flagged connections the character may use
    uint32_t blockedByFlags;   // the flag word of the connection that stopped it
    // Kept for the game's script vocabulary, the object passes and the lighting.
    uint8_t spawnState;     // AISPAWN_*
    uint8_t controlSystem;  // 0 default, 1 rotational
    uint8_t pathPosValid;
    uint8_t stateByte;    // set to 4 at a level start
    uint8_t spawnedOnce;  // a level creature that came into play once: later activations are returns
    uint8_t pad3[3];
    int32_t unlimitedRespawn;
    AILocator* respawnLocator;
    AILocator* escapeLocator;  // where a doomed character runs to, null none
    float speedOverride;     // 0: the default
    float height;            // the height the AI measures the character by
    int32_t holdWord;        // while set the character is never at rest
    uint64_t awarenessMask;  // the objects this character has noticed
    float blinkTimer;
    float darkening;
    float brightening;
    int32_t handle;  // -1 none; AIHandleRelease sets it to -1
    // The game's actions' own values, zeroed with the other per-action fields when an action starts.
    float actionFloats[2];
    ZeVec3 actionPoint;
};

// spawnState
enum : uint8_t {
    AISPAWN_NOT_YET = 0,
    AISPAWN_WAITING = 1,
    AISPAWN_IN_PLAY = 2,  // arrived by crate: stored together with the active bit
    AISPAWN_NEVER = 3,
};

// moveMode
enum : uint8_t {
    AIMOVE_RUN = 0,
    AIMOVE_WALK = 1,
    AIMOVE_TIPTOE = 2,
};

// flags
enum : uint32_t {
    AIF_STEER_MASK = 0x7,  // the steering command
    AIF_STEER_TOWARDS = 1,
    AIF_STEER_AWAY = 2,
    AIF_STEER_CIRCLE = 3,
    AIF_STEER_FOLLOW_PATH = 4,
    AIF_STEER_GAME = 6,
    AIF_CORNER_USABLE = 0x40,
    AIF_IGNORE_WALL_SPLINES = 0x80,
    AIF_CLOCKWISE = 0x100,
    AIF_OPPONENT_THREAT = 0x400,
    AIF_TARGET_MARK = 1u << 11,  // cleared with the target fields
    AIF_LISTED = 1u << 12,       // in this frame's AI list
    AIF_SEPARATION_A = 0x2000,
    AIF_SEPARATION_B = 0x4000,
    AIF_TURN_SIDE = 0x8000,
    AIF_INITIALISED = 0x10000,
    AIF_LINE_OF_SIGHT = 0x20000,
    AIF_ZERO_ACCELERATION = 0x40000,  // the movement step takes the wanted velocity at once
    AIF_INTERMEDIATE = 0x80000,
    AIF_NO_END_YET = 0x100000,
    AIF_FLAGGED_REFUSED = 0x200000,
    AIF_PATH_BLOCKED = 0x400000,
    AIF_NO_STUCK_JUMP = 0x800000,
    AIF_FORMATION_COMMANDER = 0x1000000,
    AIF_SPECIAL = 0x2000000,
    AIF_RANGE_MODE_SHIFT = 26,  // bits 26-27: 1 around the placement, 2 around the current locator
    AIF_RANGE_MODE_MASK = 3u << 26,
    AIF_RETURNING = 0x10000000,
    AIF_NOT_ON_GOAL = 0x20000000,
    AIF_GAME_TRAVERSAL = 0x40000000,
    AIF_GAME_STEERING = 0x80000000,
};

// flags2
enum : uint32_t { AIF2_ONTO_FLAGGED = 1u << 0 };
