// What the game flow, the HUD and the level logic call of the menus: the menu stack, the frame's menu
// step, the level request and the menus' 3D scene. The whole interface is frontend/menus/apimenu.h.
#pragma once

// Opens menu id on the stack; item -1 (or any item the menu does not have) takes the remembered item, else
// the first. An id without a row closes the current menu and ends all menu activity until the next push.
void GameMenuPush(int id, int item);
// Closes the top menu (calling the one below's enter callback); nothing happens at the bottom level.
void GameMenuPop();
// The same without the enter callback of the level below.
void GameMenuPopQuiet();
// The id of the menu open on the current level, -1 when there is none.
int GameMenuOpenId();
// Closes every level from the top down to no level (each level end, and resuming play).
void GameMenuReset();
// Draws the top menu (the 2D overlay, once a frame); the argument is handed to its draw callback.
void GameMenuDraw(int argument);
// The frame's menu step, once a frame right after the pad-record step of the world update: the save
// layer's step, the pause opener, then GameMenuUpdate with the pad of the menus' player.
void GameMenuFrameStep();
// The player whose pad drives the menus: player 1 (0) unless a player opened a menu of their own (their
// pause, the shop they walked into), set by its opener after the push; back to player 1 as soon as no menu
// is left open.
void GameMenuPlayerSet(int player);
int GameMenuPlayer();
// The 3D part of the menus in the main pass, and the menu scene's step (titles, hub, credits, status).
void MenuScene3D();
void MenuSceneStep(float frameTime);
// The title fade on the titles level (the logo fades with the title menu), 1.0 elsewhere.
float MenuSceneFade();
// The front end's current mode for the game camera: the id of the menu on screen.
// The hub's chapter pages (13 to 15) all count as 13, the page the area camera waits for.
inline int GameModeQuery() {
    const int id = GameMenuOpenId();
    return id >= 13 && id <= 15 ? 13 : id;
}
// Whether the menu open is the development menu or one of its lists (ids 7 to 11): lists that run from the
// screen's top to its bottom, which the level's HUD steps aside for.
inline bool GameMenuDevelopmentOpen() {
    const int id = GameMenuOpenId();
    return id >= 7 && id <= 11;
}
// Asks for a level as a menu request: NextLevel and the leave flag; the first request of a leave also sets
// LevelLoadAbort and prepares the leave.
void RequestLevelChange(int level);
