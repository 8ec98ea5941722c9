// The game flow's routines that the pause and development menus call: restarting the level, releasing or
// dropping a player, going to a door, and opening and collecting everything for testing. Main thread.
#pragma once

#include <cstdint>

struct LevelDoor;

// Set by the restart question; cleared at each level pass.
extern int32_t RestartFlag;
extern int32_t RestartMask;

// The level again, as a menu request.
void WorldRestart();
// The progress back to where the area started (the block's area-start copy).
void GameStateRestore();
// The player of a slot (0 or 1) stops being player-controlled: the character's AI takes it over again, and
// player 2 leaves the game. A slot without a character is left alone.
void PlayerRelease(int slot);
void PlayerDrop(int slot);
// The door's target level, as a menu request.
void GoToDoor(const LevelDoor* door, int flag);
// Every area unlocked and completed (its free play open).
void OpenAllLevels();
// Outside the hub: every door of the level opened to stay open.
void OpenAllDoors();
// Every area's pieces collected, and the bonus area's tokens.
void CollectAllPieces();
void CollectAllKitPieces();
// Makes the characters of count rows of the character unlock table, from row first, available, and
// rebuilds the unlocked list. A count below 0 takes the rows to the table's end.
void CharacterUnlockRange(int first, int count);
// The three-way development setting (0, 1 or 2).
int DebugSettingGet();
void DebugSettingSet(int value);
