// The game's menu rows, indexed by menu id (GameMenuInit installs them behind the save and load menus).
#include "frontend/hub/hubpages.h"
#include "frontend/menus/menus.h"

namespace {
constexpr GameMenuDef kNoRow = {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0};
}  // namespace

const GameMenuDef GameMenuTable[GAME_MENU_TABLE_ROWS] = {
    kNoRow,  // not part of this game
    TitleMenuRow,
    PauseMenuRow,
    RestartMenuRow,
    OptionsMenuRow,
    ExtrasMenuRow,
    QuitMenuRow,
    DevelopmentMenuRow,
    SpecialLevelsMenuRow,
    ChaptersMenuRow,
    DoorsMenuRow,
    DifficultyMenuRow,
    // The hub's pages, the credits and the status page.
    {MENU_ID_SAVE_OFFER, nullptr, HubSaveOfferDraw, HubSaveOfferUpdate, nullptr, -1, -1, 0},
    {MENU_ID_HUB_WAITING, nullptr, HubWaitingDraw, HubWaitingUpdate, nullptr, -1, -1, 0},
    {MENU_ID_CHAPTER_ENTRY, HubChapterEnter, HubChapterDraw, HubChapterUpdate, nullptr, -1, -1, 0},
    {MENU_ID_CHARACTER_CHOICE, nullptr, HubChoiceDraw, HubChoiceUpdate, nullptr, -1, -1, 0},
    {MENU_ID_CREDITS, HubCreditsEnter, HubCreditsDraw, HubCreditsUpdate, nullptr, -1, -1, 0},
    {MENU_ID_STATUS, nullptr, HubStatusDraw, HubStatusUpdate, nullptr, -1, -1, 0},
    ResolutionMenuRow,
    KeepResolutionMenuRow,
    VideoMenuRow,
    SwitchesMenuRow,
    SwitchesLowerMenuRow,
    ExitMenuRow,
};
