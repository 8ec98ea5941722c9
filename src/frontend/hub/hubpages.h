// The hub's pages, rows 12 to 17 of the game's menu table: the save offer that hosts the shop, the
// waiting page of a chapter's control door, the chapter entry (story or free play), both players'
// free-play character choice, the credits and the status page. Both players act on these pages at once,
// each with its own pad (hubplayers.h). Also the hub routines the pages share: the pause for a page, the
// page close, the free-play set-up and choice and the choice panel. The pages run the shop (shop.h); the
// shop never calls back into them.
#pragma once

#include <cstdint>

#include "frontend/hub/hubplayers.h"

struct GameMenuLevel;

enum {
    HUB_PAGE_SAVE_OFFER = 12,
    HUB_PAGE_WAITING = 13,
    HUB_PAGE_CHAPTER = 14,
    HUB_PAGE_CHOICE = 15,
    HUB_PAGE_CREDITS = 16,
    HUB_PAGE_STATUS = 17,
    HUB_STATE_PAGE_CLOSED = 2,
};

// The hub's state word: a page closed sets 2 (the HUD's counters read it); cleared at an area change
// unless the hub stays.
extern int32_t HubState;
// Set while a hub page holds the game paused (the overlay reads it).
extern int32_t HubPageMarker;
// The page the waiting page goes on to (-1 none), and the level the chapter's pages start.
extern int32_t HubPendingPage;
extern int32_t HubChosenLevel;

// --- The hub routines ---

// Pauses the game for a page and sets the page marker.
void HubPagePause();
// The words a page clears when the shop opens.
void HubPageWordsClear();
// The control door's page: the waiting page goes on to the chapter entry of the area's first level.
void HubChapterPageRequest(int area);
// The area of the chapter the pages are about while pages 13 to 15 are open, -1 otherwise.
int HubPageArea();
// Back to play: every menu closed, the game unpaused, the marker cleared, the camera blended back.
void HubModeRequest();
// A page closed: back to play, the hub's state 2 and the shop latched until the players step away.
void HubPageClose(GameMenuLevel* level);
// The free-play set-up before the character choice opens.
void HubFreePlaySetup();
// Both players' choices kept for the free-play party.
void HubChoiceApply();
// The story or free-play panel of the chapter entry (settled: at rest, else sliding in).
void HubChoicePanelDraw(int settled, float alpha);
// The chapter-entry choice: 0 story, 1 free play.
int HubChapterChoice();

// --- The character grid of the free-play choice ---

// The cell a move leads to on a grid of count cells in rows of columns: 0 up, 1 right, 2 down, 3 left.
int HubGridMove(int cell, int direction, int count, int columns);
// The cell reached by moving from cell in a direction, stepping over the cells whose character is
// taken (the other player's), at most count steps.
int HubGridMoveSkipping(int cell, int direction, int count, int columns, int takenType);

// --- The rows' callbacks ---
void HubSaveOfferDraw(GameMenuLevel* level);
void HubSaveOfferUpdate(GameMenuLevel* level);
void HubWaitingDraw(GameMenuLevel* level);
void HubWaitingUpdate(GameMenuLevel* level);
void HubChapterEnter(GameMenuLevel* level);
void HubChapterDraw(GameMenuLevel* level);
void HubChapterUpdate(GameMenuLevel* level);
void HubChoiceDraw(GameMenuLevel* level);
void HubChoiceUpdate(GameMenuLevel* level);
// The credits page starts from the top each time it opens.
void HubCreditsEnter(GameMenuLevel* level);
void HubCreditsDraw(GameMenuLevel* level);
void HubCreditsUpdate(GameMenuLevel* level);
void HubStatusDraw(GameMenuLevel* level);
void HubStatusUpdate(GameMenuLevel* level);

// The credits page's state, and the page back to its start (each credits level start).
struct HubCreditsState {
    int32_t state;  // 0 scrolling, 1 ending, 2 holding, 3 leaving
    float clock;
    float endTimer;
    float fade;
    float volumeScale;  // the music's volume scale when the page started; -1 not yet read
    int32_t audioStopped;
};
extern HubCreditsState HubCredits;
void HubCreditsReset();
