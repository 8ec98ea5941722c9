// What the status screen's modules share: its sounds and texts, the reward objects that slide into view,
// and the steps of the sequence the drawing and the update both use. Main thread.
#pragma once

#include "engine/scene/zespecial.h"
#include "frontend/hud/hud.h"
#include "frontend/status/status.h"

// The sounds the status screen names by role (content of the status levels' sound set).
struct StatusSoundNames {
    const char* emptyResult;
    const char* award;
    const char* jump;
    const char* ending;
    const char* characterCue;  // a new character is on its way
};
extern const StatusSoundNames StatusSounds;

// Language texts of the screen.
enum {
    STATUS_TEXT_PERCENT = HUD_TEXT_COIN_TARGET,  // the captions over the figures: the words of the HUD's counters
    STATUS_TEXT_PIECES = HUD_TEXT_PIECES,
    STATUS_TEXT_COINS = HUD_TEXT_COINS,
    STATUS_TEXT_SELECT = 726,
    STATUS_TEXT_CONTINUE = 853,  // the choice list's two lines
    STATUS_TEXT_RETURN = 869,  // 854 and 855 are save messages
    STATUS_TEXT_FIRST_COMPLETION = 828,  // and 829 under it
    STATUS_TEXT_ALL_AWARDS = 846,
    STATUS_TEXT_EPISODE_1 = 573,  // 573 to 575: episodes 1 to 3 completed
    STATUS_TEXT_ENDING = 53,
};
// Every language text the screen prints.
inline constexpr int StatusScreenTexts[] = {
    STATUS_TEXT_PERCENT,          STATUS_TEXT_PIECES,       STATUS_TEXT_COINS,         STATUS_TEXT_SELECT,
    STATUS_TEXT_CONTINUE,         STATUS_TEXT_RETURN,       STATUS_TEXT_FIRST_COMPLETION,
    STATUS_TEXT_FIRST_COMPLETION + 1, STATUS_TEXT_ALL_AWARDS, STATUS_TEXT_EPISODE_1,     STATUS_TEXT_EPISODE_1 + 1,
    STATUS_TEXT_EPISODE_1 + 2,    STATUS_TEXT_ENDING,
};

enum {
    STATUS_AWARD_OBJECTS = 24,
    STATUS_AXES = 6,  // minus X, plus X, minus Y, plus Y, minus Z, plus Z
    STATUS_AXIS_POS_Y = 3,
};

// A reward object of the status level's scene: its special, its place and the axis it slides along.
struct StatusRewardObject {
    ZeSpecial special;
    ZeMtx matrix;
    int axis;
};
// The award objects of the screen ("award_<axis>_<nn>", else "award_<nn>" sliding along plus Y), n from 1
// to the award maximum, found at the page's first frame; and how many were found.
extern StatusRewardObject StatusAwardObjects[STATUS_AWARD_OBJECTS];
extern int StatusAwardObjectCount;
// Looks the award objects up, and takes the pieces of the screen's area from the chapter model the level
// loader filled (the world's chapter list); both are hidden until the screen draws them.
void StatusRewardObjectsFind();

// The next award or piece moves from its slide place to its panel over the phase's duration (eased in):
// 1 once elapsed has reached it, when it is counted as shown.
int StatusAwardFly(StatusScreen& s);
int StatusZindleFly(StatusScreen& s);
// The award's burst: a physical part thrown from each reward object, five effect bursts 0.1 s apart, and
// its payment: ten slots of 5,000 coins flying to the coin total 0.1 s apart.
void StatusAwardBurst(StatusScreen& s);
// The burst's effects still to come, stepped with the screen.
void StatusBurstStep(StatusScreen& s, float dt);
// The objects drawn: the awards shown, the pieces shown, and the next one sliding in.
void StatusObjectSlideDraw(const StatusScreen& s);
void StatusObjectSlideDrawB(const StatusScreen& s);
// Pulses relax, the mode clock grows, and a screen without two players leaves after 5 seconds.
void StatusScreenTick(StatusScreen& s, float dt);
