// The story levels of the second episode: their level-table callbacks (rows 54 to 58, 66 to 70, 76, 77
// and 81), the level flag bytes the level music asks about, and the cut-scene events of level 77.
#pragma once

void Level54Init();
void Level54Update();
void Level54LateUpdate();
void Level55Init();
void Level55ModeStart();
void Level55Update();
void Level56Init();
void Level56Update();
void Level57Init();
void Level57ModeStart();
void Level57Update();
void Level57LateUpdate();
void Level57Draw();
void Level58Update();
void Level66Init();
void Level66ModeStart();
void Level66Update();
void Level66Render();
void Level67Init();
void Level67Update();
void Level69Init();
void Level69LateUpdate();
void Level70Init();
void Level70ModeStart();
void Level70Update();
void Level76Init();
void Level76ModeStart();
void Level76Update();
void Level77Init();
void Level77ModeStart();
void Level77Update();
void Level77Draw();
void Level81ModeStart();
void Level81Update();
void Level81LateUpdate();
void Level81Draw();

// What the level music asks: level 54's progress (its flag byte), level 55's first phase (until its
// force field went off) and its fight (a turret hit).
int Level54Progress();
int Level55PhaseRuns();
int Level55Fight();

// Level 69's gate has moved up (for good).
int Level69GateRaised();

// Cut scene 59 starts: level 77's first globe hides and its cage's state step runs with 0.
void Level77CutSceneStart();

// The floor puzzle of level 55 as the update runs it, for tests and the benchmark: the puzzle state (0
// waiting, 1 running, 2 complete), the two targets (-1 none), the tile count and a tile's state.
int Level55PuzzleState();
int Level55Target(int which);
int Level55TileCount();
int Level55TileState(int tile);

// Each level start: the module's per-level state cleared. The area change: level 54's coins forgotten.
void EpisodeTwoClear();
void EpisodeTwoAreaReset();
