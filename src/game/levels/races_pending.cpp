// Bodies of the race levels that are not built yet: no race runs.
#include "actors/gameai/gameaiactions.h"
#include "game/levels/levelsteps.h"
#include "game/levels/race.h"

// pending: the race levels (the per-level logic); no race runs
int RaceStage() { return 0; }

// pending: the per-level logic of level kind 3; nothing happens
void LevelKind3Step(GameObject*) {}

// pending: the race rows of the scripts (the per-level logic). The row that runs every frame with a
// character (Zorvak) stays running; the set-up rows are done at once.
int GameAIActZorvak(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    return character ? 0 : 1;
}
int GameAIActSetLapTime(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCreatePod(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActMushroomCollapse(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}

// pending: the race HUD's fades (the races issue); no panel fades in
void RaceHudFadeUpdate() {}
