// The data folder's check before the start-up screens: a run that is to show them (no level chosen) needs
// the files they and the titles are drawn from. A folder that holds none of them (an empty folder, or -data
// naming the wrong one) is not the game's data: the program says so, naming the folder and the files it
// looked for, on standard error, in the log and in its window, and ends with a failure status instead of
// showing a black screen. A folder holding some of them plays on, each missing file named once by its
// loader.
#pragma once

enum {
    STARTUP_DATA_FILES = 4,  // the start-up font, the language's texts and legal screen, the titles' scene
    STARTUP_DATA_NAME_SIZE = 128,
};

// The files looked for, in the order the message lists them, with what each is to the player.
struct StartupDataFile {
    char name[STARTUP_DATA_NAME_SIZE];
    const char* what;
};
// Fills files with the names looked for (the texts and legal screen of the current language). -> how many.
int StartupDataFiles(StartupDataFile files[STARTUP_DATA_FILES]);

// 1 when the run may go on: a level was chosen, or the data folder holds at least one of the files.
// Otherwise the refusal is reported on one line and the result is 0: the caller ends the run with a
// failure status. Made before any device starts, so the refusal is the first line a player reads.
int StartupDataCheck();
// The refusal in the window, after the hardware start, until a key is pressed, the window is closed or
// eight seconds of game time pass (slept through frame by frame, not spun).
void StartupDataRefusalShow();
