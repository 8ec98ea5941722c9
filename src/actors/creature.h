// Creatures and character models: the per-frame matrices and drawing of every game object, and the
// character steps the game flow runs. The characters code builds them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;
struct WorldInfo;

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

// What the game camera reads of a character: its camera state byte (CHARACTER_CAMERA_MODEL_AXES: the
// camera takes the three axes its model provides) and its lean angle (a 16-bit angle).
enum { CHARACTER_CAMERA_MODEL_AXES = 4 };
int CharacterCameraState(const GameObject* character);
void CharacterModelAxes(const GameObject* character, ZeVec3 axes[3]);
int CharacterLeanAngle(const GameObject* character);
