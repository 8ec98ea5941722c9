// The program: reads its options from the Linux command line, sets up the folders and the log, and
// hands the argument vector to the engine's entry point with the game's main routine.
#include <cstdio>
#include <string>

#include "engine/core/zearena.h"
#include "engine/core/zeconsole.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "game/loop/main.h"
#include "game/world/levels.h"
#include "platform/paths.h"
#include "platform/winuser.h"

int main(int argc, char** argv) {
    // Before anything allocates: every engine block, and every image used in place, lives in the arena.
    ZeArenaCreate(ZE_ARENA_PROGRAM_BYTES);
    // The options are reported on before the user folder, and so the log, is known: the log gets those
    // lines once it opens.
    ZeConsoleHoldEarlyLines();
    ZeOptions options;
    ZeOptionsDefaults(&options);
    if (!ZeOptionsParse(argc, argv, &options)) {
        ZeOptionsPrintHelp(stderr);
        return 2;
    }
    if (options.help) {
        ZeOptionsPrintHelp(stdout);
        return 0;
    }
    if (options.level && LevelFromName(options.level) == -1) {
        fprintf(stderr, "tamoquorvex: -level \"%s\" names no level\n", options.level);
        ZeOptionsPrintHelp(stderr);
        return 2;
    }
    // Relative names are taken from the folder the program was started in, before the entry point makes
    // the program's folder current.
    if (!ZeOptionsAnchorPaths(&options)) return 2;
    ZeOptionsSet(&options);
    if (options.dataFolder) PlatDataRootSet(options.dataFolder);
    if (options.userFolder) PlatUserRootSet(options.userFolder);
    // Without a user folder to write in there is no log to tell: say it here, once.
    std::string reason;
    const int writable = PlatUserRootWritable(&reason);
    if (!writable)
        fprintf(stderr, "tamoquorvex: the user folder %s cannot be written (%s): nothing will be logged or saved\n",
                PlatUserRoot(), reason.c_str());
    ZeConsoleCreate(writable);
    ZeConsoleInstallPlatformHook();
    // Ctrl+C and SIGTERM close the window, so the program leaves through its quit path.
    PlatWindowCloseOnSignals();
    GameHooksInstall();
    const int result = ZeEntryRun(argc, argv, SW_SHOWDEFAULT);
    ZeConsoleDestroy();
    return result;
}
