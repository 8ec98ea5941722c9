// Creatures and character models: loading the models of character types, making a character of a type
// (AddCreature) with its control record and pad, the flags a character takes from its type, idle timing,
// the party made at each level start, and the small services the front end reads (player status,
// unlocked characters, the shop's grid). The per-frame update, placement and drawing are in
// creatureupdate.h and creaturedraw.h.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;
struct WorldInfo;
struct CharacterControl;
struct VehicleModel;

enum {
    UNLOCKED_CHARACTERS_MAX = 63,
    PLAYER_STATUS_SLOTS = 8,
    CHARACTER_GRID_CELLS_MAX = 65,
};

// --- Model stores ---

// The permanent store (the start-up tables' {cursor, end}, handed over by the main routine) and the
// temporary store (the current world's memory share). Either may be unset (null): loads then fail.
void CreatureStoresSet(uint8_t** permanentCursor, uint8_t* permanentEnd);
// Traces "GameLoadCharacterModels(%s)" and loads the listed types' models and animations into the chosen
// store. -> what APICharacterLoadModels returns.
int GameLoadCharacterModels(const uint8_t* list, int permanent);
// The type of the one model CharacterSingleModelLoad loads.
extern uint8_t CharacterSingleModelType;
// Loads that type's model into the temporary store; sets CharacterSingleModelLoaded and records the
// loaded model (and -1) in CharacterSingleModel.
void CharacterSingleModelLoad(int ignored);
extern int32_t CharacterSingleModelLoaded;
extern void* CharacterSingleModel[2];

// --- Making characters ---

// The start position of the character being made: set by the caller before AddCreature.
void CreatureStartPositionSet(const ZeVec3* position);
ZeVec3 CreatureStartPosition(GameObject* object);
// Makes a character of the type at the start position: null for a type outside 0 to 132, a type whose
// model is not loaded, a full table or (reported) no free pad.
GameObject* AddCreature(int typeNumber, int respawnable);
void CreatureTypeFlagsApply(GameObject* character);
// The character becomes one of another type where it stands: the type's row, number, model, sizes and
// flags. The caller has checked that the type's model is loaded.
void CreatureTypeAdopt(GameObject* character, int typeNumber);
// The character of type oldType changes to newType, its animation restarting; refused (reported, 0) when
// the character is not of oldType or newType's model is not loaded. -> 1 when it changed.
int CreatureChangeType(GameObject* character, int newType, int oldType);
// The speed of a character that keeps the current speed (flagsA GOA_CURRENT_SPEED): its sock's rail
// speed (the type's walk speed on no sock) x its speed factor.
float CreatureCurrentSpeed(const GameObject* character);
// The velocity's x and z become the facing times the speed the character's movement would reach now;
// y is kept. The last two arguments are not read.
void CreatureSnapToSpeed(GameObject* character, int unusedA, int unusedB);
void CreatureHealthSet(GameObject* object, int value);
void IdleTimerUpdate(GameObject* object);
void GameObjectDirectionSet(int ignored, GameObject* object, const ZeVec3* direction);
// Counts the directions set with a component above 0.1.
extern int32_t GameObjectDirectionCount;
// Colour class and effect of a type (-1, -1 for none).
void CharacterColourClass(int typeNumber, int* colourClass, int* effect, int alternative);
// The speed every new character's AI record takes (0: the AI's default).
extern float CreatureAISpeed;
// Settles an object just put at a new position: ground, room, lastPos and matrices.
void GameObjectPlace(GameObject* object);
// After a snap: lastPos, the contact point, the low point, room and matrix follow the new position (the
// ground is left as it was).
void CreatureSnapRefresh(GameObject* object);
// Stands the object's feet on the ground found from GROUND_PROBE_ABOVE above them to GROUND_PROBE_BELOW
// below (the positions a snap set move with it); no ground found leaves it where it is.
constexpr float GROUND_PROBE_ABOVE = 1.0f;
constexpr float GROUND_PROBE_BELOW = 5.0f;
void CreatureGroundProbe(GameObject* object);
// The type values beside the type row: the size factor, and the parameter block's weapon and weapon-set
// bytes.
float CharacterTypeSizeFactor(int typeNumber);
int CharacterTypeWeaponByte(int typeNumber);
int CharacterTypeWeaponSet(int typeNumber);

// --- Tagging: the party's characters changing places ---

// Brings the players' records (LeadCharacter, LeadCharacter2) up to date after a tag; every frame.
void PlayerCharactersRefresh();
// The character exchanges places with tagTo (null: the next party character that may take its place).
// -> 1 when it did, else 0.
int CharacterTagTo(GameObject* character, GameObject* tagTo);
// The two exchange their party slots and PlayerSlots entries, the player bit, their pads' devices and the
// players' lead pointers.
void CharacterSwapPlaces(GameObject* first, GameObject* second);

// --- Level start ---

// A party member of the type made in party slot `slot` at `at`, player-controlled (by the slot's player) or
// steered by its AI, on the level path from there. -> null when the character cannot be made.
GameObject* PartyMemberMake(struct WorldInfo* world, int type, int slot, const ZeVec3& at, bool player);
// 1 when player 2 plays: they played at the last level end, or the party carried in says so.
bool TwoPlayerPlay();
// How far apart along x two party members stand side by side, given their contact radii: their bodies
// clear of each other by a small gap, and never nearer than the party's spacing of 1.0.
float PartyBesideDistance(float radius, float otherRadius);

// The creature step of the level start (main thread): loads the models of the world's cast, the party's
// and the level characters' types, makes the party and, once per world, the waiting level creatures.
void CreaturesLevelStart(struct WorldInfo* world);

// --- The front end's services ---

// Per-player status arrays, filled by PlayerStatusCollect (0xff: no character).
struct PlayerStatus {
    uint8_t type[PLAYER_STATUS_SLOTS];
    uint8_t playerControlled[PLAYER_STATUS_SLOTS];
    uint8_t weaponOut[PLAYER_STATUS_SLOTS];
    uint32_t collected[PLAYER_STATUS_SLOTS];
    uint8_t phase[PLAYER_STATUS_SLOTS];
    uint8_t health[PLAYER_STATUS_SLOTS];
};
extern PlayerStatus PlayerStatusArrays;
// The game flow's status override: per party slot a type that replaces the character's in the arrays.
extern uint8_t StatusOverrideTypes[PLAYER_STATUS_SLOTS];
extern uint8_t StatusOverrideFlag;
// Fills the arrays for party slots 0 to count - 1 (count at most 8). -> the entries filled.
int PlayerStatusCollect(int count);
// Empties the entries from first on (0xff in every array).
void PlayerStatusClearFrom(int first);
// The party's lights: each party character's, or one character's (a member made during the level).
void PlayerLightsAttach();
void PlayerLightAttach(GameObject* character);

extern uint32_t UnlockedCharacterSet[5];
extern uint8_t UnlockedCharacters[UNLOCKED_CHARACTERS_MAX + 1];
extern int32_t UnlockedCharacterCount;
void UnlockedCharacterList();
// 1 when the character type is in UnlockedCharacterSet.
int UnlockedCharacterHas(int typeNumber);
void UnlockedCharacterAdd(int typeNumber);

// The shop's character grid: one {x, y} per cell, in row-major order.
extern float CharacterGridPositions[CHARACTER_GRID_CELLS_MAX][2];
extern int32_t CharacterGridColumns;  // 14
// The unlock rows the grid shows: {type, 3 bytes, price, code}, ended by a row of type 0xff.
struct CharacterUnlockRow {
    uint8_t type;
    uint8_t bytes[3];
    int32_t price;
    const char* code;
};
extern const CharacterUnlockRow* CharacterUnlockTable;
// Lays out (and draws the icons of) the grid. -> the number of cells laid out.
int CharacterGridLayout(float y, float scale, const uint8_t* set, float alpha, int hideListed);
// The scale the front end lays the grid out at: its 14 columns, with a player's cursor frame about the
// outer cells, stay inside the narrowest screen the video menu offers (5:4).
inline constexpr float CHARACTER_GRID_SCALE = 0.85f;

// --- Other characters' steps the game flow runs ---

void CreaturesMatrixUpdate();
void CreatureShadowProbesUpdate();
void GameObjectsDraw();
int LevelVehicleModelDraw(struct WorldInfo* world, int type, const float* matrix, const float* matrix2);
// A creature of the type made during play at the position (null: the origin) with the yaw: active, alive
// and in play, of no placement, on the start path (an AIPathPos; null: the level path), in the group (an
// AIGroup; null none) and running the named script (null or unknown, reported: none). The racer flag is
// not read. Null when AddCreature refuses.
GameObject* GameCreatureCreate(int type, const float* position, int yaw, const char* scriptName, void* startPath,
                               void* group, int racerFlag);
void CharacterLevelPassStep();
void CharacterModeStartStep();
void CharacterTypesUpdate();
void ZipUpsUpdate();
void ZipUpPointsDraw(struct WorldInfo* world);
// During a cut scene: the pad step of each player-controlled party character whose pad is set.
void CharacterCutScenePadsStep();
void CharacterDrawStep();
// The characters' draw of the main pass (outside a cut scene's view).
void CharactersDraw();
// The party steps: start-up, the hub party, the free-play party (-1, -1, area, level), the chapter
// continuation (new level).
void PartyStartup();
void HubPartySetup();
void FreePlayPartyChoose(int a, int b, int area, int level);
void ChapterContinuation(int level);
// A story chapter entered from another area in story play: the party the hub or the last chapter carried
// is dropped, so that the chapter's first level with a party takes the chapter's character list, as it
// does when the chapter is started with -level. Who plays stays (the carried player flags).
void StoryChapterPartyTake();
// The players get out of their craft at a level that drives none: when the level is no vehicle level and
// a type the players carry, or one the last level end collected, is a craft (a race craft, a fighter),
// the carried party is dropped as StoryChapterPartyTake drops it, so that the level makes its own (the
// hub: the first character the player has; a chapter: its list). A level that makes no party (a cut
// scene, a status screen) keeps the carried party for the level after it.
void PartyCraftLeave(int level);

// What the game camera reads of a character: its camera state byte (CHARACTER_CAMERA_MODEL_AXES: the
// camera takes the three axes its model provides) and its lean angle (a 16-bit angle).
enum { CHARACTER_CAMERA_MODEL_AXES = 4 };
int CharacterCameraState(const GameObject* character);
void CharacterModelAxes(const GameObject* character, ZeVec3 axes[3]);
int CharacterLeanAngle(const GameObject* character);
