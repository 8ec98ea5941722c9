// Game audio: the sound tables, sound effects by name and the game's sound steps. The front-end issue
// builds them.
#pragma once

#include <cstdint>

#include "frontend/gamesounds.h"

struct LevelInfo;
struct WorldInfo;

// Reads the audio configuration and carves the sound tables; 1 when it was read.
int AudioInit(uint8_t** cursor, uint8_t* end, const char* configName);
void AudioStopAll();
void AudioStopVoices();
// The audio module's pending request (set at program start), run at a mode start while it is set.
extern int32_t AudioRequestPending;
void AudioRequestStep();
// The per-frame steps of the game audio layer.
void SfxModuleStep();
void SfxGameStep();
void SfxEventStep(LevelInfo* level, int paused);
int SfxFindByName(const char* name);
void PlaySfxByName(const char* name, const float* position);
void PlaySfxAt(int sample, const float* position);
// Volume and pitch scales; above 1.0 they act as 1.0.
void PlaySfxEx(int sample, const float* position, float volume, float pitch);
void PlaySfxNamedVolume(const char* name, const float* position, float volume);
// Keeps a looping sound going while called every frame (value: its pitch scale).
void PlaySfxLoop(const char* name, const float* position, float value);
// Tells the level's sound set that the level uses a sound.
void LevelSfxAdd(struct WorldInfo* world, const float* position, int zero, int sample);
// The near and far distances of positional sound effects.
extern float SfxNearDistance;
extern float SfxFarDistance;
