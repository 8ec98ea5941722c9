// The game's menu rows, indexed by menu id (GameMenuInit installs them behind the save and load menus).
#include "frontend/hub/hubpages.h"
#include "frontend/menus/apimenu.h"

// clang-format off
const GameMenuDef GameMenuTable[GAME_MENU_TABLE_ROWS] = {
    // id  enter    draw     update   close    column item  wrap
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // not part of this game
    // pending: the title, pause, confirmation, options, extras and development menus (the menus issue)
    {1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},   // title
    {2, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},   // pause
    {3, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},   // restart confirmation
    {4, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},     // options
    {5, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},     // extras
    {6, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},   // quit confirmation
    {7, nullptr, nullptr, nullptr, nullptr, 0, 0, 1},     // development menu
    {8, nullptr, nullptr, nullptr, nullptr, -1, -1, 1},   // special levels
    {9, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},   // levels by chapter
    {10, nullptr, nullptr, nullptr, nullptr, 0, 0, 1},    // doors
    {11, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // difficulty
    {12, nullptr, HubSaveOfferDraw, HubSaveOfferUpdate, nullptr, -1, -1, 0},  // save offer after a hub page
    {13, nullptr, HubWaitingDraw, HubWaitingUpdate, nullptr, -1, -1, 0},     // hub page waiting
    {14, HubChapterEnter, HubChapterDraw, HubChapterUpdate, nullptr, -1, -1, 0},  // chapter entry
    {15, nullptr, HubChoiceDraw, HubChoiceUpdate, nullptr, -1, -1, 0},      // free-play character choice
    {16, HubCreditsEnter, HubCreditsDraw, HubCreditsUpdate, nullptr, -1, -1, 0},  // credits
    {17, nullptr, HubStatusDraw, HubStatusUpdate, nullptr, -1, -1, 0},      // status page
    // pending: the video menus and the exit confirmation (the menus issue)
    {18, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // resolution list
    {19, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // keep resolution
    {20, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // resolution and renderer switches
    {21, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // renderer switches
    {22, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // renderer switches, lower
    {23, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},  // exit confirmation
};
// clang-format on
