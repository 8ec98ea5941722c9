// The game's event sounds (the countdown's beats, characters' jumps, landings and deaths) and the set of
// sound-effect files a level holds in memory.
#pragma once

struct GameObject;
struct WorldInfo;

// One beat of a countdown: "CountdownTimerTock" and "CountdownTimerTick" in turn, a tock first.
void CountdownTickSound();
// A character's jump sound as a jump (0), double jump (1), back flip (2), lunge (3) or slam (4) starts.
void PlayJumpSound(GameObject* character, int kind);
// A character's landing: kind 0 a plain jump's end, 1 a lunge, 2 a slam, 3 the angry jump.
void PlayLandSound(GameObject* character, int kind);
// The character type's death sound at the character's sound position.
void CharacterDeathSound(GameObject* character);
// Builds the level's sound list and marks its files to be loaded at the next mode start. Main thread,
// from the level start only.
void LevelSfxListBuild(struct WorldInfo* world);
