// The program: turns the Linux command line into the engine's start-up.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "platform/paths.h"

static void PrintHelp() {
    puts("tamoquorvex [options]\n"
         "  -data DIR       read the game's data from DIR (default: the program's folder)\n"
         "  -user DIR       keep the log, saves and screenshots in DIR\n"
         "                  (default: $XDG_DATA_HOME/tamoquorvex or ~/.local/share/tamoquorvex)\n"
         "  -headless       no window, sound or pads (also chosen when there is no display)\n"
         "  -frames N       quit after N frames\n"
         "  -step SECONDS   use a fixed frame time\n"
         "  -pads FILE      read scripted pad and key input from FILE\n"
         "  -lang N         language: 0 English, 1 French, 2 German, 3 Italian, 4 Spanish, 5 Danish, 6 Dutch\n"
         "  -window WxH     window client size (default 1024x768)\n"
         "  -fullscreen     full screen\n"
         "  -help           this list");
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-help") == 0 || strcmp(argv[i], "--help") == 0) {
            PrintHelp();
            return 0;
        }
        if (strcmp(argv[i], "-data") == 0 && i + 1 < argc) PlatDataRootSet(argv[++i]);
        else if (strcmp(argv[i], "-user") == 0 && i + 1 < argc) PlatUserRootSet(argv[++i]);
    }
    ZeConsoleCreate(1);
    ZeConsoleInstallPlatformHook();
    // pending: the entry point and the game's main routine (the main-loop issue) run here
    ZeTraceAt(__FILE__, __LINE__)("tamoquorvex: the game's main routine is not built yet");
    ZeConsoleDestroy();
    return 0;
}
