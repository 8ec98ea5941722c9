// Creatures and character models: the per-frame matrices and drawing of every game object, and the
// character steps the game flow runs. The characters code builds them.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;
struct VehicleModel;

// Matrices, portal rooms and visibility of every object, each frame before drawing.
void CreaturesMatrixUpdate();
void CreatureShadowProbesUpdate();
// The creature draw of the main pass.
void GameObjectsDraw();
void CreatureTypeFlagsApply(GameObject* character);
// Fills the per-player status arrays for the carry-over between levels; returns the count filled.
int PlayerStatusCollect(int count);
void PlayerLightsAttach();
int LevelVehicleModelDraw(struct WorldInfo* world, int type, const float* matrix, const float* matrix2);
GameObject* GameCreatureCreate(int type, const float* position, int yaw, const char* scriptName,
                               void* startPath, void* group, int spawnFlag);

// The character steps of the game flow (their working is the characters code's).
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

// Loads one of a level's vehicle models into the world's record (level load; may run on the worker).
// -> 1 when loaded.
int LevelVehicleModelLoad(uint8_t** cursor, uint8_t* end, VehicleModel** record, const char* name, int flag);
// The creature step of the level start: the cast's models, the party, the level's waiting creatures.
void CreaturesLevelStart(struct WorldInfo* world);
