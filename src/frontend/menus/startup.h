// The start-up screens: before the first level, in a loop of its own, the font and the language text are
// loaded, the player may choose a language (when none was given), the save folder is checked (a warning
// when it cannot be used), the legal screen of the language fades in and out, the intro movie plays, and a
// short loading caption ends the sequence. The sequence plays only when no level was chosen (the titles
// come next); a chosen level gets the font, the text and the card state, and no pictures.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zecamera.h"
#include "engine/scene/zespecial.h"

struct ZeFont;
struct ZeGScn;
struct WorldInfo;

enum StartupStateId {
    STARTUP_DECIDING = 0,
    STARTUP_LANGUAGES = 1,
    STARTUP_CARD_WARNING = 2,
    STARTUP_LEGAL = 3,
    STARTUP_AFTER_MOVIE = 4,
    STARTUP_DONE = 5,
};

// The sequence's state; its passes read and write it, and tests look at it.
struct StartupRecord {
    int32_t state;       // StartupStateId
    float clock;         // seconds in the state
    float q;             // the fade, 0 to 1
    int32_t row;         // the language list's selected row
    int32_t cardProblem; // the card check's message slot (no folder, no space), -1 when the folder is usable
    int32_t choice;      // the card warning's selected answer: 0 "Yes", 1 "No"
    int32_t loadingDone; // the loading step at 0.6 s of the legal screen ran
    int32_t passes;      // passes run
    ZeGScn* legalScene;
    ZeSpecial legalSpecial;
    int32_t legalFound;  // the scene has its "legal" special
    ZeCamera camera;     // the legal screen's camera
    uint8_t** cursor;    // the long-lived tables the texts are carved from
    uint8_t* end;
    uint8_t* textStart;  // where the first load's texts began, for a reload
    uint8_t* textEnd;
    WorldInfo* world;    // the world pointer cleared for the sequence
};
extern StartupRecord StartupSequence;

// The start-up font "stuff\tamo_font_06": loaded once a run (by the start-up screens, or by the first
// caller) and kept; null when the file is missing (reported once).
ZeFont* StartupFont();

// 1 when a level was chosen (-level, or a level set before the start): the sequence shows no pictures.
int StartupLevelChosen();
// The whole sequence; main passes the long-lived tables for the language text.
void StartupScreensRun(uint8_t** cursor, uint8_t* end);
// The sequence in three parts, so tests drive it pass by pass: enter -> 1 when the pictures play (no level
// was chosen); each pass -> 0 once the sequence is done or the program is quitting; leave frees the scene
// and gives the world pointer back.
int StartupEnter(uint8_t** cursor, uint8_t* end);
int StartupPass();
void StartupLeave();

// The input of the language list and the card warning (player 1's pad, as the menus read it).
void StartupInput();
// The loading step at 0.6 s of the legal screen: the shared files were read before; it only says so.
void StartupLoad();
// Probes the save folder: -1 when it can be used, else the message slot of its problem.
int SaveCardCheck();
// The loading caption: text 52 with the start-up font, sized by the language (alpha 0 to 128).
void StartupLoadingCaption(int alpha);
// The legal scene of a language index ("stuff\pc_legal.gsc" for any index outside 1 to 6).
const char* StartupLegalSceneName(int language);
