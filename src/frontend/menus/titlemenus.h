// The title menu's state and clock, and what a new game from the title menu tells the game flow.
#pragma once

#include <cstdint>

#include "game/world/gameservices.h"

// The title menu's own state: idle, after the intro movie, or fading out toward the movie.
enum { TITLE_IDLE = 0, TITLE_AFTER_MOVIE = 1, TITLE_FADING_OUT = 2 };
struct TitleMenuState {
    int32_t state;
    float fade;   // 0 to 1: the menu's and the logo's visibility
    float timer;  // seconds
    float keyAt;  // the menu's open time when either player last pressed or held a key
};
extern TitleMenuState TitleState;
// Ticked by GameTimersTick every frame; reset when the titles level opens its menu and when the intro
// movie ends.
extern GameTimer GameTitleClock;
// The new-game flags of the game flow: both set by the title menu's New Game while the new game starts, and
// cleared by the start of its first level (TitleNewGameStarted), so that the game a new game plays is the
// one every other start plays (the HUD's counters hide only while a new game starts). The pads that joined
// at the title.
extern int32_t NewGameFlags[2];
extern int32_t TitlePadJoined[2];
// The line the title menu shows on player 2's side once their key has counted (a language text).
enum { TITLE_TEXT_PLAYER_TWO_IN = 859 };

// The titles level's opening: state idle, fade 1.0, timer 0, no key yet, and the title clock from 0.
void TitleStateReset();
// A level other than the titles has started: a new game begun on the title menu is under way.
void TitleNewGameStarted();
