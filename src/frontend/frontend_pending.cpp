// Bodies of the front end's and the game audio's services that are not built yet: no sound plays, no
// menu opens, nothing is drawn; loads that read nothing say so and fail. The sound and status steps the
// loops' tests watch announce themselves (engine/core/zeflow.h).
#include "frontend/audio.h"
#include "frontend/hub.h"
#include "frontend/hud.h"
#include "frontend/menu.h"
#include "frontend/music.h"
#include "engine/core/zepending.h"
#include "engine/core/zeflow.h"

// pending: sound effects and the audio configuration (the game-audio issue)
int32_t AudioRequestPending = 1;
int AudioInit(uint8_t**, uint8_t*, const char* configName) {
    ZePendingLoadReport("AudioInit", configName);
    return 0;
}
void AudioStopAll() { ZeFlowNote("AudioStopAll"); }
void AudioStopVoices() {}
void AudioRequestStep() { AudioRequestPending = 0; }
void SfxModuleStep() {}
void SfxGameStep() {}
void SfxEventStep(LevelInfo*, int) {}
int SfxFindByName(const char*) { return -1; }
void PlaySfxByName(const char*, const float*) { ZeFlowNote("PlaySfxByName"); }
void LevelSfxListBuild(struct WorldInfo*) {}

// pending: music tracks (the game-audio issue)
const StreamedAudioRow* const MusicTrackTable = nullptr;
void MusicTrackTableSet(const StreamedAudioRow*) {}
void MusicStart(int) {}
void MusicUpdate(float) { ZeFlowNote("MusicUpdate"); }
int DynamicMusicUpdate() { return 0; }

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

// pending: the rest of the sound effects and the music layer (the game-audio issue)
float SfxNearDistance = 2.0f;
float SfxFarDistance = 15.0f;
void PlaySfxAt(int, const float*) {}
void PlaySfxEx(int, const float*, float, float) {}
void PlaySfxNamedVolume(const char*, const float*, float) {}
void PlaySfxLoop(const char*, const float*, float) {}
// pending: the HUD's icons (the front-end issue); nothing is drawn
void IconDraw(int, float, float, float, float, int, float, float, int) {}
void LevelSfxAdd(struct WorldInfo*, const float*, int, int) {}
void CountdownTickSound() {}
void PlayJumpSound(GameObject*, int) {}
void PlayLandSound(GameObject*, int) {}
void CharacterDeathSound(GameObject*) {}
void DynamicMusicReset() {}
void MusicOptionChanged() {}
int MusicCurrentState() { return 0; }
void CutSceneMusicStart(int, int, void*) {}
void CutSceneNoMusicStart(void*, int) {}
// pending: never ready, so a cut scene that waits for its music would wait; none starts yet
int CutSceneMusicReady() { return 0; }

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

// pending: the hub pages, the shop, the status screen, the credits and the save layer
void CreditsLoad(uint8_t**, uint8_t**) {}
void StatusSceneObjectsFind(ChapterModel*, uint8_t**) {}
void BuildHubChapterList(struct WorldInfo*, uint8_t**) {}
void UpdateHubDoors() {}
void ShopIconsSetup() {}
void ShopRender3D() {}
void ShopDraw2D() {}
int SaveSlotScan() { return 0; }
