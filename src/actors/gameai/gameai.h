// The game's side of the AI system: the answers it gives through the AI hooks (character slots, types,
// movement modes and speeds, perception defaults, stuck recovery, special nodes, its part of the ".ai2"
// file), the registration of its hooks and script words, its per-frame AI step, and the path-connection
// controllers that tie AI path connections to obstacles and cut scenes.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zelist.h"
#include "engine/scene/zespecial.h"

struct AISysLevel;
struct AIPath;
struct AIPathCnx;
struct AIFileReader;
struct AICharacter;
struct GameObject;
struct WorldInfo;
struct ZeGScn;

// --- Registration and the frame step ---

// The first call (start-up, main thread) registers the game's condition and action tables and every hook
// the game answers; later calls (each level load) change nothing.
void GameAIScriptRegister(AISysLevel* level);
// Lets the next registration run again (tests).
void GameAIScriptRegisterReset();
// The world whose cast list the category hook reads while a level loads on this thread (null: the
// current world's).
void GameAILoadingWorldSet(struct WorldInfo* world);
// The game's per-frame AI step, every frame that is not paused: the path and group steps, the players,
// the trigger areas' occupancy, the opponents that left play, one step of the level's script.
void GameAIFrameUpdate(AISysLevel* level);

// --- The hooks' answers ---

// The traversal of flagged path connections (connection-traversal hook) and the jump steering (steering
// hook).
int GameAIConnectionTraverse(AICharacter* character, GameObject* object, float frameTime);
int GameAIJumpSteer(AISysLevel* level, AICharacter* character, GameObject* object);
// Whether the character gives up a special connection: a player's character (without the AI override
// bit), a dead one, or one in a special action other than the move to a point. -> 1, with its route
// progress and jump target cleared.
int GameAICnxLeave(AICharacter* character);
// Moves the object straight to a point in the given time (action 36).
void GameAIMoveTo(GameObject* object, const ZeVec3* point, float time);

// The cast slot of the character type of that name in the current (or loading) world's cast list:
// "Everyone" 64; 255 unknown.
int CharacterSlotFromName(const char* name);
// The type name of the character in a cast slot; null for slot 255 or an empty slot.
const char* CharacterNameFromSlot(int slot);
// The type number of a cast slot; 255 none.
int CharacterTypeFromSlot(int slot);
// The loaded model of a character type through the character model interface; null none.
void* CharacterModelFromId(int type);
// "RUN" 0, "WALK" 1, "TIPTOE" 2 (case ignored) into *mode, -> 1; any other word -> 0, mode kept.
int MoveModeParse(const char* word, uint8_t* mode);
// The distance the object moves this frame in its AI movement mode: AICharacterModeSpeed x frame time;
// 0 without an AI record.
float MoveModeSpeed(GameObject* object);
// The character type's perception defaults (1.0 for a number outside the table).
float CharacterViewDistance(int type);
float CharacterHearingDistance(int type);
float CharacterMaxViewHeight(int type);
float CharacterMinViewHeight(int type);
// Draws a character type's model at a position, turned by yaw plus half a turn; nothing on the one
// level where previews are suppressed unless flag is set.
void CharacterPreviewDraw(int type, int yaw, const float* position, int flag);
// The update-override hook: the stuck recovery. Always 0.
int GameAIStuckRecover(GameObject* object);
// The special-node hook: replaces a hidden special by its visible twin or a visible special of the level's
// list at the same place. -> 1 when replaced.
int GameAISpecialNode(ZeSpecial* handle);
// The extra-data hook: a tag chunk after the AI data; the word after a "Tamo" tag is kept at gameData.
void AIPathFileGameHook(AISysLevel* level, int version, ZeGScn* scene, uint8_t** cursor, uint8_t** end,
                        AIFileReader* file);

// The record at gameData of a level whose file carried the game's chunk.
struct GameAIFileData {
    int32_t word;
};

// --- Path-connection controllers ---

enum {
    AI_CNX_CONTROLLER_RANGES = 8,
    AI_CNX_CONTROLLERS = 32,  // per level
};

// AIPathCnxController options
enum : uint32_t {
    AICNXCTL_INVERT = 1u << 0,
    AICNXCTL_BOTH_WAYS = 1u << 1,
    AICNXCTL_CHECK_VISIBLE = 1u << 2,
    AICNXCTL_ON_WHEN_OPEN = 1u << 3,
    AICNXCTL_OFF_WHEN_OPEN = 1u << 4,
};

struct AIPathCnxControllerSet;

struct AIPathCnxController {
    ZeListLink link;  // the set's free or used list
    AIPathCnx* cnx;
    uint8_t direction;  // 0 the flag word from node a, 1 from node b
    uint8_t pad0[3];
    AIPathCnxControllerSet* set;
    struct WorldInfo* world;
    AISysLevel* level;
    ZeSpecial obstacle;   // null scene: none
    struct ZeGScnInstAnim* anim;      // the obstacle's animation, null none
    struct LevelObject* levelObject;  // the level object one of whose parts is the obstacle; null none
    int32_t cutScene;     // -1 none
    int32_t lastOpen;     // the open state applied last; -1 before the first update
    uint32_t flags;       // AICNXCTL_*
    uint32_t onMask;      // flag bits set while open equals the on-when-open option
    uint32_t offMask;     // flag bits cleared while open equals the off-when-open option
    int32_t rangeCount;
    float ranges[AI_CNX_CONTROLLER_RANGES][2];  // first and last frame; -1 the last frame
};

struct AIPathCnxControllerSet {
    int32_t count;
    AIPathCnxController* controllers;
    ZeList freeList;
    ZeList usedList;
};

// Carves a set of count controllers from the world's memory and resets it; null (reported) when it does
// not fit.
AIPathCnxControllerSet* AIPathCnxControllerSetCreate(uint8_t** cursor, uint8_t* end, int count);
// Clears both lists and every controller, then puts every controller on the free list.
void AIPathCnxControllerSetReset(AIPathCnxControllerSet* set);
// Binds the connection from one named node to the other of a path (null: the level path) to the scene's
// special of that name (obstacle) or to a cut scene (-1: none). Null when the connection, the special or
// the cut scene is not found, or (reported) when the set's controllers are all in use.
AIPathCnxController* AIPathCnxControllerCreate(AIPathCnxControllerSet* set, struct WorldInfo* world,
                                               AISysLevel* level, AIPath* path, const char* from, const char* to,
                                               const char* obstacle, int cutScene, int invert);
// Adds a frame range in which the obstacle counts as open (-1: its last frame). -> 0 when its 8 are full.
int AIPathCnxControllerAddFrames(AIPathCnxController* controller, float first, float last);
// Opens and closes the controlled connections as their obstacles and cut scenes require.
void AIPathCnxControllersUpdate(AIPathCnxControllerSet* set);
// The connection flag of a name (JUMP, JUMP2, LONGJUMP, ZIPUP, GLIDE, JUMP3, HATCH, IGNOREOCCUPIED,
// NOWAIT, WALK, GAMEMOVE, OBSTACLE, NOSPECIAL, NEVER; case ignored); 0 for any other name.
uint32_t GameAICnxFlagFromName(const char* name);
// On level 66 a character type slower than its walk (speed factor below 1.0) stops at an obstacle
// connection instead of waiting to cross it (the caller tests free play).
int SlowTypeStopsAtObstacle(const GameObject* character);
