/*
 * Copies a run's frames, step, language and level into the engine options, resets game-flow and
 * world state, runs the entry point, then restores the default options so these do not reach a
 * later run.
 */
#include "game/loop/game_run.h"

#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "game/loop/main.h"
#include "game/world/gameflow.h"

int RunGameHeadless(const GameRunOptions& run) {
    ZeOptions options;
    ZeOptionsDefaults(&options);
    options.headless = 1;
    options.frames = run.frames;
    options.step = run.step;
    options.language = run.language;
    options.level = run.level;
    ZeOptionsSet(&options);
    GameFlowReset();
    WorldsReset();
    CurrentLevel = run.currentLevel;
    GameHooksInstall();
    char program[] = "tamoquorvex";
    char* argv[] = {program, nullptr};
    const int result = ZeEntryRun(1, argv, SW_SHOWDEFAULT);
    ZeOptionsDefaults(&options);
    ZeOptionsSet(&options);
    return result;
}
