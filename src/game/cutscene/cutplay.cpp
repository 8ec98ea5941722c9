// Playing cut scenes: the start, the per-frame update, the end actions and the letterbox, and the level's
// set-up and release.
#include "game/cutscene/cut.h"
#include "game/world/flowservices.h"

int32_t CutScenePlayingIds[2] = {-1, -1};
uint8_t CutSceneStartedFlags[CUT_SCENE_COUNT];
uint8_t CutSceneSeen[2][CUT_SCENE_COUNT];
int32_t CutSceneQueued = -1;

// pending: the cut-scene playback (this module); none plays, none starts
int CutScenePlaying() { return 0; }
int CutSceneOwnsView() { return 0; }
int CutSceneAllowsSky() { return 0; }
int CutSceneWipeFlag() { return 0; }
int CutScenePlay(int) { return 0; }
void CutScenesUpdate(int) {}
void CutSceneLetterbox(struct WorldInfo*) {}
void CutSceneItemsDraw() {}
void CutSceneModeEnd(struct WorldInfo*) {}
void CutSceneModuleStep() {}
// pending: the level's cut scenes (this module); the level gets none
void CutSceneLevelSetup(struct WorldInfo*) {}
void CutScenesRelease(struct WorldInfo*) {}
