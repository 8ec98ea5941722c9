// The menu stack and the menus' 3D scene. The front-end issue builds them.
#pragma once

void GameMenuPush(int id, int item);
void GameMenuPop();
// The id of the menu open on the current level, -1 when there is none.
int GameMenuOpenId();
// Ends all menu activity (each level end).
void GameMenuReset();
// The 3D part of the menus in the main pass, and the menu scene's step (titles, hub, credits, status).
void MenuScene3D();
void MenuSceneStep(float frameTime);
void GameMenuPopQuiet();
// The front end's current mode for the game camera: the id of the menu on screen.
inline int GameModeQuery() { return GameMenuOpenId(); }
// Asks for a level: NextLevel, the leave flags and, once per level pass, LevelLoadAbort.
void RequestLevelChange(int level);
