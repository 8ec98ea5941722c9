// The story levels of the third episode and of the bonus area: their level-table callbacks (rows 88 to
// 94, 98, 100 to 102, 108, 109, 112 to 114, 120 and 121; row 103's are the boulders').
#pragma once

void Level88Init();
void Level88Update();
void Level90ModeStart();
void Level90Update();
void Level90Draw();
void Level91Init();
void Level91ModeStart();
void Level91Update();
void Level93Init();
void Level93Update();
void Level94Init();
void Level94Update();
void Level98Init();
void Level98ModeStart();
void Level98Update();
void Level98Draw();
void Level100Init();
void Level100ModeStart();
void Level100Update();
void Level100Draw();
void Level101Init();
void Level101Update();
void Level102Init();
void Level102Update();
void Level108Init();
void Level109Init();
void Level109Update();
void Level112Init();
void Level112ModeStart();
void Level112Update();
void Level112Draw();
void Level113ModeStart();
void Level113Update();
void Level114Init();
void Level114ModeStart();
void Level114Update();
void Level114LateUpdate();
void Level114Draw();
void Level120ModeStart();
void Level120Update();
void Level121Init();
void Level121Update();

// Level 112's collapsing roof as the update runs it: the stage (0 to 3) and the stage timer (seconds).
int Level112Stage();
float Level112Timer();
// Level 114's stood-on word (bit 0 player 1, bit 1 player 2) and level 121's stack word (bits 8, 4, 2, 1).
int Level114StoodOn();
int Level121StackWord();

// Each level start: the module's per-level state cleared. The area change: level 91's wall forgets its
// direction and frame.
void EpisodeThreeClear();
void EpisodeThreeAreaReset();
