// The program's command-line options, in the system's single-dash style. The program (src/app) parses
// them once from its argument list before the entry point runs; the entry point and the PC start-up
// read the result.
#pragma once

#include <cstdio>

struct ZeOptions {
    const char* dataFolder;  // -data DIR (null: the program's folder)
    const char* userFolder;  // -user DIR (null: the platform's default user folder)
    const char* padsFile;    // -pads FILE (null: live pads)
    int headless;            // -headless
    int frames;              // -frames N: quit after N frames (0: run until the window closes)
    float step;              // -step SECONDS: fixed frame time (0: measured)
    int language;            // -lang N: 0 to 6, or -1 to take the registry's language
    int windowWidth;         // -window WxH: the client size (default 1024 by 768)
    int windowHeight;
    int fullscreen;          // -fullscreen
    int debugMenu;           // -debugmenu: the pause menu offers the development menu
    int help;                // -help
    const char* level;       // -level NAME|N: the level to start on instead of the titles (null: titles)
    int memoryEvery;         // -memory N: log the resident memory every N frames (0: never)
};

// The defaults: no level, no folders, no limit, measured time, registry language, 1024 by 768 windowed, no
// memory samples.
void ZeOptionsDefaults(ZeOptions* options);
// Parses an argument list whose entry 0 is the program's folder. A malformed value is an error and
// gives 0; an unknown word is a warning and is skipped. Returns 1 otherwise. The texts stay in the list.
int ZeOptionsParse(int count, char** list, ZeOptions* options);
// Makes relative -data, -user and -pads names absolute against the current folder, so that they name
// what they named in the folder the program was started in: call it before anything changes the current
// folder (the entry point makes the program's folder current). The texts are kept in this module.
// Returns 0 when a name cannot be made absolute (reported).
int ZeOptionsAnchorPaths(ZeOptions* options);
// The options the program runs with (defaults until set).
const ZeOptions* ZeOptionsGet();
void ZeOptionsSet(const ZeOptions* options);
// Writes the option list, one line per option.
void ZeOptionsPrintHelp(FILE* out);
