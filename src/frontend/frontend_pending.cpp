// Bodies of the front end's services that are not built yet: no menu opens, nothing is drawn; loads that
// read nothing say so and fail. The status steps the loops' tests watch announce themselves
// (engine/core/zeflow.h).
#include "engine/core/zeflow.h"
#include "engine/core/zepending.h"
#include "frontend/audio.h"
#include "frontend/hub.h"
#include "frontend/hud.h"
#include "frontend/menu.h"
#include "frontend/options.h"

// pending: the menu interface and the game's menus (the front-end issue)
void GameMenuPush(int, int) {}
void GameMenuPop() {}
int GameMenuOpenId() { return -1; }
void GameMenuReset() {}
void MenuScene3D() {}
void MenuSceneStep(float) {}

// pending: the HUD, the overlay, the start-up screens and the status screen (the front-end issue)
const char* const GameIconList[] = {"icons", nullptr};
void HudModeStart() {}
void HudUpdate() {}
void HudPanelSlotsUpdate() {}
void HudCountersUpdate() {}
void IconSetLoad(const char* const*, int, float) {}
void DrawOverlay() {}
void StartupScreensRun() {}
void StatusScreenReset(int area, int) { ZeFlowNote("StatusScreenReset", area); }
void StatusPartyHook(int, int, int) { ZeFlowNote("StatusPartyHook"); }

// pending: the HUD's icons (the front-end issue); nothing is drawn
void IconDraw(int, float, float, float, float, int, float, float, int) {}

// pending: the menu stack's quiet pop and the level request (the front-end issue)
void GameMenuPopQuiet() {}
void RequestLevelChange(int) {}

// pending: the HUD's draws and hints, the language text (the front-end issue)
const char* GameTextTable[1252] = {};
void HudRacePanelDraw(int, float) {}
void HudBossHeartsDraw(GameObject*) {}
void HudIconRowDraw(const int*, const int*, int) {}
void HudCountdownDraw(int, int, int) {}
void HudMarkerText(const float*) {}
void ShowMessageText(int, int) {}
void HideMessageText() {}
int HintCurrentId() { return -1; }
void HintSetComplete(int) {}
int HintIsAvailable(int) { return 0; }
int HintIsComplete(int) { return 0; }

// pending: the hub pages, the shop, the status screen, the credits and the save layer
void CreditsLoad(uint8_t**, uint8_t**) {}
void StatusSceneObjectsFind(ChapterModel*, uint8_t**) {}
void BuildHubChapterList(struct WorldInfo*, uint8_t**) {}
void UpdateHubDoors() {}
void ShopIconsSetup() {}
void ShopRender3D() {}
void ShopDraw2D() {}
int SaveSlotScan() { return 0; }

// pending: the options' apply steps (the front-end issue)
void OptionsApply(const OptionsRecord*) {}
