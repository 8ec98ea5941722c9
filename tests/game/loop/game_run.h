// Runs the game the way the program does, headless, for the tests of the main routine and its loops.
#pragma once

// Runs the whole program the way the app does, headless (or with its window), on a fresh game-flow state:
// the entry point with the game's main routine and these options (frames, step). Returns the entry
// point's result.
struct GameRunOptions {
    int frames = 10;
    float step = 1.0f / 60.0f;
    int language = -1;
    int currentLevel = 124;
    const char* dataFolder = nullptr;  // -data (null: the folder set with PlatDataRootSet stays)
    const char* userFolder = nullptr;  // -user (null: the folder set with PlatUserRootSet stays)
    const char* padsFile = nullptr;    // scripted pad and key input (null: none)
    const char* level = nullptr;       // -level: names the first level (the option wins over currentLevel)
    bool window = false;               // with the program's window and the OpenGL back end (needs a display)
    int windowWidth = 0;               // -window WxH (0: the program's default size)
    int windowHeight = 0;
};
int RunGameHeadless(const GameRunOptions& options);
