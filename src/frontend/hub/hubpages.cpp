/*
 * Runs the hub's menu pages as pairs of update and draw callbacks over state kept in this unit.
 * The updates move s_entry, s_choice or HubCredits on by FrameTime, and the matching draws turn
 * that state into fades, slides and prompts. A control door stores HubPendingPage and
 * HubChosenLevel; the waiting page then pushes the chapter page, which starts the story or runs
 * HubFreePlaySetup and pushes the character choice. That set-up has to come before the push, since
 * the choice page has no other reset here. Both routes into a level end in ChapterStart, while
 * leaving goes through HubModeRequest, directly or by HubPageClose.
 */
#include "frontend/hub/hubpages.h"

#include <cmath>
#include <cstring>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/render/zetext.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "frontend/hub/shop.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/options.h"
#include "frontend/saves/savelayer.h"
#include "frontend/status/status.h"
#include "frontend/text/credits.h"
#include "frontend/text/gametext.h"
#include "game/camera/gamecamera.h"
#include "game/levels/hub.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"

int32_t HubState;
int32_t HubPageMarker;
// Stays set while the waiting page is to go on. Putting it back to -1 from anywhere makes that
// page close at its next update.
int32_t HubPendingPage = -1;
int32_t HubChosenLevel = -1;
// The same values as HubCreditsReset sets. The volume scale of -1 marks "not yet read", so a real
// scale must not be negative.
HubCreditsState HubCredits = {0, 0.0f, 0.0f, 1.0f, -1.0f, 0};

namespace {

constexpr float CAMERA_RETURN = 0.6f;
constexpr float AREA_CAMERA_BLEND = 1.5f;
constexpr float PAGE_FADE = 0.6f;
constexpr float PANEL_SLIDE = 0.3f;
constexpr float CHOICE_COOLDOWN = 0.25f;
constexpr float CHOICE_SLIDE_IN = 0.5f;
constexpr float CHOICE_CONFIRMED_WAIT = 1.0f, CHOICE_START_WAIT = 1.5f, CHOICE_FADE_OUT = 0.8f;
constexpr int CREDITS_PRESSES = HUB_PAD_START | HUB_PAD_ACCEPT | HUB_PAD_BACK;  // 0x850
constexpr float CREDITS_TIME = 120.0f;
constexpr int SAVE_OFFER_MENU = 1000;

// Content: the icons of the players and the texts of the pages.
constexpr float PLAYER_ICON_X = 0.775f, PLAYER_ICON_Y = 0.745f;
// Player 1's number, then player 2's. The corner icons and the grid cursors share them, so a
// player has the same backing in both places.
constexpr int PLAYER_BACKGROUNDS[2] = {201, 200};
constexpr int TEXT_SELECT = 726, TEXT_BACK = 727, TEXT_LEAVE = 709, TEXT_CONFIRM = 717, TEXT_UNDO = 721,
              TEXT_WAIT_OTHER = 728;
constexpr int PANEL_TEXTS[2] = {713, 714};  // story, free play
// The choices stand under the chapter's model the page's camera frames (in the middle of the screen).
constexpr float PANEL_Y = -0.45f, PANEL_STEP = 0.15f;
constexpr int GRID_COLUMNS = 14;
constexpr float GRID_Y = 0.1f, GRID_SCALE = CHARACTER_GRID_SCALE;
// Each player's cursor: its frame a little larger than a cell's and just behind it, wandering about the cell
// by two of the wander angles, grown by the highlight pulse and lit by the move pulse.
constexpr float CURSOR_SCALE = 0.0026f, CURSOR_DEPTH = 0.17f, CURSOR_WANDER = 0.008f, CURSOR_DIM = 0.5f;
// The index is the direction number HubGridMove takes (0 up, 1 right, 2 down, 3 left), so the
// order must not change. It also decides which direction wins when several are pressed.
const int DIRECTION_BITS[4] = {HUB_PAD_UP, HUB_PAD_RIGHT, HUB_PAD_DOWN, HUB_PAD_LEFT};

struct ChapterEntry {
    // Also 3, once the start or the way back has been carried out: no branch of HubChapterUpdate
    // matches it, so neither happens twice.
    int32_t state;  // 0 choosing, 1 starting the story, 2 backing out
    float timer;
    float delay;
    int32_t choice;  // 0 story, 1 free play
};

struct CharacterChoice {
    // Also 5, set when the page has left or started its level: the update has no case for it, so
    // the request is made once.
    int32_t state;  // 0 sliding in, 1 choosing, 2 leaving, 3 confirmed, 4 starting
    // Timer and limit are shared by the timed states, so a change into one of them must set both.
    // State 1 uses neither.
    float timer;
    float limit;
    int32_t cursor[2];
    // The stage belongs to one player, the state above to the page: the page moves on to 3 when
    // every present player's stage is 2.
    int32_t stage[2];  // 0 none, 1 chosen, 2 confirmed
    float cooldown[2];
    // Either 0 or 1 here: set to 1 when the highlight arrives at 1, and back to 0 by
    // CursorRestart. It lights the cursor from half to full brightness.
    float movePulse[2];
    // The cursor's size factor; at 0 the cursor is not drawn.
    float highlight[2];
    // Follows the cursor as it moves, before anything is chosen. It feeds the corner icon, the
    // cell the other player skips, and finally FreePlayChoice.
    int16_t shown[2];  // the character type shown for each player
    ZeAngle wander[4];  // player 1's cursor x and y, then player 2's
    // Angle units per second, where a quarter turn is 16,384 units; the range of plus or minus
    // 131,072 is two turns a second either way.
    float wanderRate[4];
    float wanderTimer[4];
};

ChapterEntry s_entry;
CharacterChoice s_choice;
// Set just before the save menus are pushed over the save offer. The offer's next update means
// they have returned, and closes the page.
int32_t s_offerLeave;

void Sound(const char* name) { PlaySfxByName(name, nullptr); }

// A fade of 0 does not count as clear yet; pages that test this wait until the value has gone down
// to -0.1.
bool ScreenClear() { return ScreenFade <= -0.1f; }

// Null for an id outside the table, so callers must test before printing.
const char* Text(int id) { return id >= 0 && id < GAME_TEXT_COUNT ? GameTextTable[id] : nullptr; }

float QuarterSine(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Eases out: t = 0.5 gives 8,192 units, an eighth of a turn, so about 0.71 of the way at half
    // the time.
    return ZeSin(static_cast<int>(t * 16384.0f));
}

const AreaInfo* ChosenArea() { return AreaInfoGet(LevelArea(HubChosenLevel)); }

bool StoryOnly() {
    // Without an area row the answer is false; FreePlayUnlocked therefore makes its own range test
    // on the area.
    const AreaInfo* area = ChosenArea();
    return area && (area->flags & AREAF_NO_FREE_PLAY);
}

bool FreePlayUnlocked() {
    const int area = LevelArea(HubChosenLevel);
    // The range test has to come before the index into GameState.areas, because the chosen level
    // may be -1.
    return !StoryOnly() && area >= 0 && area < AREA_COUNT && GameState.areas[area].completed;
}

int CurrentType(int player) {
    const GameObject* character = PlayerSlots[player];
    return character ? character->typeNumber : -1;
}

// Each player's icon in their corner, where the HUD shows it: the character they play, or on the characters'
// grid the one their cursor is on (shown, null elsewhere).
void PlayerIconsDraw(float alpha, const int16_t* shown = nullptr) {
    for (int p = 0; p < 2; ++p) {
        // An absent player's icon stays visible at a quarter of the strength.
        const float a = alpha * (HubPlayerPads[p].present ? 1.0f : 0.25f);
        // A negative entry in shown falls back to the character being played, so the -1 that
        // HubChapterEnter writes is harmless to draw.
        const int type = shown && shown[p] >= 0 ? shown[p] : CurrentType(p);
        IconDraw(type, p == 0 ? -PLAYER_ICON_X : PLAYER_ICON_X, PLAYER_ICON_Y, 0.16f, 0.002f, PLAYER_BACKGROUNDS[p], a,
                 a, 1);
    }
}

// A story or free-play chapter starts: the flags, the level and the screen covered.
void ChapterStart(int freePlay) {
    FreePlay = 0;
    // The mode goes into FreePlayNext, while FreePlay itself is cleared until the change of level.
    FreePlayNext = freePlay;
    const AreaInfo* area = ChosenArea();
    // Slot 1 is for an area flagged as an ending, slot 0 for the others and for a missing area
    // row.
    ChapterStartFlags[area && (area->flags & AREAF_ENDING) ? 1 : 0] = 1;
    RequestLevelChange(HubChosenLevel);
    // Covering the screen at once also makes ScreenClear false, which stops the chapter and choice
    // pages from drawing.
    ScreenFade = 1.0f;
}

// The grid's cells are the unlock table's rows.
int GridCount() {
    // Counts up to the 0xff row or the cell limit, whichever is first. A null table gives 0, which
    // the grid functions accept.
    int count = 0;
    while (CharacterUnlockTable && count < CHARACTER_GRID_CELLS_MAX && CharacterUnlockTable[count].type != 0xff)
        ++count;
    return count;
}

int GridType(int cell) { return cell >= 0 && cell < GridCount() ? CharacterUnlockTable[cell].type : -1; }

int GridCellOf(int type) {
    for (int cell = 0; cell < GridCount(); ++cell)
        if (CharacterUnlockTable[cell].type == type) return cell;
    // A type that is not on the grid, -1 included, gives cell 0.
    return 0;
}

void ChoiceWander(float frameTime) {
    CharacterChoice& c = s_choice;
    for (int k = 0; k < 4; ++k) {
        // The timers are zero after the set-up, so the first update draws a rate for each angle at
        // once. A rate then holds for 1 to 3 seconds.
        c.wanderTimer[k] -= frameTime;
        if (c.wanderTimer[k] <= 0.0f) {
            // Maps 0..65,535 onto -131,072..131,072. A draw of 49,151 gives about 65,536, one full
            // turn a second.
            c.wanderRate[k] = static_cast<float>(GameRand()) / 65535.0f * 262144.0f - 131072.0f;
            c.wanderTimer[k] = 1.0f + 2.0f * (static_cast<float>(GameRand()) / 65535.0f);
        }
        c.wander[k] = ZeAngleAdd(c.wander[k], static_cast<ZeAngle>(static_cast<int>(c.wanderRate[k] * frameTime)));
    }
}

// A player's cursor starts over: dim, and growing in again until its highlight comes back to 1, which lights
// it (the highlight's step in HubChoiceUpdate).
void CursorRestart(int p) {
    s_choice.movePulse[p] = 0.0f;
    s_choice.highlight[p] = 0.0f;
}

// One player's turn on the grid. -> 1 when the player asks to leave.
int ChoicePlayerStep(int p) {
    CharacterChoice& c = s_choice;
    const HubPlayerPad& pad = HubPlayerPads[p];
    const HubPlayerPad& other = HubPlayerPads[p ^ 1];
    const bool ready = c.cooldown[p] <= 0.0f;
    // Accept is tested before back and back before the directions, and each returns, so a player
    // does one thing per frame.
    if (pad.pressed & HUB_PAD_ACCEPT) {
        if (c.stage[p] == 0 && ready) {
            if (UnlockedCharacterHas(GridType(c.cursor[p]))) {
                c.stage[p] = 1;
                // The pause keeps a quick second press from confirming the choice just made: stage
                // 1 takes accept again only after 0.25 s.
                c.cooldown[p] = CHOICE_COOLDOWN;
                Sound("MenuSelect");
            } else {
                Sound("MenuNoEntry");
            }
        } else if (c.stage[p] == 1 && ready) {
            c.stage[p] = 2;
            Sound("MenuSelect");
        }
        return 0;
    }
    if (pad.pressed & HUB_PAD_BACK) {
        if (c.stage[p] == 1 && ready) {
            c.stage[p] = 0;
            CursorRestart(p);
            c.cooldown[p] = CHOICE_COOLDOWN;
            Sound("MenuBack");
        } else if (c.stage[p] == 2 && other.present && c.stage[p ^ 1] != 2) {
            // Taking back a confirmation is possible only while a present partner has yet to
            // confirm. Otherwise everyone is confirmed and the page moves on in the same update.
            c.stage[p] = 1;
            Sound("MenuBack");
        } else if (c.stage[p] == 0 && ready) {
            return 1;
        }
        return 0;
    }
    // Once a character is chosen the cursor is locked until the player goes back to stage 0.
    if (c.stage[p] != 0) return 0;
    const int moves = pad.pressed | pad.second;
    for (int d = 0; d < 4; ++d) {
        if (!(moves & DIRECTION_BITS[d])) continue;
        // An absent partner's last character must not block a cell, so -1 turns the skipping off.
        const int taken = other.present ? c.shown[p ^ 1] : -1;
        const int cell = HubGridMoveSkipping(c.cursor[p], d, GridCount(), GRID_COLUMNS, taken);
        // A move that comes back to the same cell, as in a grid of one row moved up, makes no
        // sound and does not restart the cursor.
        if (cell != c.cursor[p]) {
            c.cursor[p] = cell;
            c.shown[p] = static_cast<int16_t>(GridType(cell));
            CursorRestart(p);
            Sound("MenuMove");
        }
        // Only the first pressed direction is followed, even if it led nowhere.
        break;
    }
    return 0;
}

}  // namespace

// --- The hub routines ---

void HubPagePause() {
    GamePaused = 1;
    HubPageMarker = 1;
}

void HubPageWordsClear() {
    s_offerLeave = 0;
    HubPendingPage = -1;
}

void HubChapterPageRequest(int area) {
    const AreaInfo* row = AreaInfoGet(area);
    HubPendingPage = HUB_PAGE_CHAPTER;
    // The area's first level, or -1 when the area has no row or no levels. Nothing opens here; the
    // waiting page reads both words.
    HubChosenLevel = row && row->levels ? row->levels[0] : -1;
}

int HubPageArea() {
    const int id = GameMenuOpenId();
    // Relies on the waiting, chapter and choice pages having consecutive ids.
    if (id < HUB_PAGE_WAITING || id > HUB_PAGE_CHOICE) return -1;
    return LevelArea(HubChosenLevel);
}

void HubModeRequest() {
    // Leaves HubState and the shop's latch alone; HubPageClose is the variant that also sets
    // those.
    GameMenuReset();
    GamePaused = 0;
    HubPageMarker = 0;
    GameCameraBlend(GameCamera, CAMERA_RETURN, 0.0f);
}

void HubPageClose(GameMenuLevel* level) {
    // The level is released before the menus are reset, and callers return straight afterwards
    // without using it again. A null level is accepted.
    if (level) GameMenuLevelRelease(level);
    HubModeRequest();
    HubState = HUB_STATE_PAGE_CLOSED;
    HubShop.latch = 1;
    HubShop.inShop = 0;
}

void HubFreePlaySetup() {
    CharacterChoice& c = s_choice;
    // Clears the stages, cooldowns, pulses and wander timers left by an earlier visit. The
    // cursors' cells are found only when the slide-in ends.
    c = CharacterChoice{};
    c.limit = CHOICE_SLIDE_IN;
    for (int p = 0; p < 2; ++p) c.shown[p] = static_cast<int16_t>(CurrentType(p));
}

void HubChoiceApply() {
    // An absent player gets -1 whatever their icon shows.
    for (int p = 0; p < 2; ++p) FreePlayChoice[p] = HubPlayerPads[p].present ? s_choice.shown[p] : -1;
}

int HubChapterChoice() { return s_entry.choice; }

void HubChoicePanelDraw(int settled, float alpha) {
    // While sliding in, the offset shrinks as the alpha grows: 0.5 at alpha 0, 0.25 at alpha 0.5,
    // 0 at the end.
    const float slide = settled ? 0.0f : (1.0f - alpha) * 0.5f;
    const int a = static_cast<int>(alpha * 128.0f);
    for (int item = 0; item < 2; ++item) {
        const char* text = Text(PANEL_TEXTS[item]);
        if (!text) continue;
        const bool chosen = s_entry.choice == item;
        // Free play is still listed when it is locked, at half the alpha; HubChapterUpdate refuses
        // to move onto it.
        const bool offered = item == 0 || FreePlayUnlocked();
        const int shown = offered ? a : a / 2;
        const float y = PANEL_Y - PANEL_STEP * static_cast<float>(item);
        const ZeTextBox printed = ZeTextPrint(text, slide, y, 1.0f, 0.8f, 0.8f, 0.0f, 0, chosen ? 255 : 200,
                                              chosen ? 255 : 200, chosen ? 0 : 200, shown);
        // The menu's dark panel behind each choice: the chapter's model and the sky show behind the page.
        GameMenuPanelIncludeText(printed, shown);
    }
}

// --- The grid ---

int HubGridMove(int cell, int direction, int count, int columns) {
    if (count <= 0 || columns <= 0) return 0;
    // A cell outside the grid restarts at 0, whichever direction was asked for.
    if (cell < 0 || cell >= count) return 0;
    // Rounded up, so a short last row counts. With 30 cells in 14 columns that is 3 rows, the last
    // holding 2 cells.
    const int rows = (count + columns - 1) / columns;
    const int row = cell / columns, column = cell % columns;
    auto rowLength = [&](int r) { return r == rows - 1 ? count - r * columns : columns; };
    switch (direction) {
        case 0: {  // up: the row above, from the top into the last row, inside the cells
            // With 30 cells in 14 columns, up from cell 5 wraps to the last row, which has no
            // column 5, and so lands on its last cell, 29.
            const int r = row == 0 ? rows - 1 : row - 1;
            return r * columns + (column < rowLength(r) ? column : rowLength(r) - 1);
        }
        case 2: {  // down: the row below, from the last row (or past a short one) to the top
            // In the same grid, down from cell 20 (row 1, column 6) would be 34, past the end, so
            // it goes to cell 6 in the top row.
            const int r = row + 1 >= rows || (row + 1) * columns + column >= count ? 0 : row + 1;
            return r * columns + column;
        }
        case 3:  // left, within the row
            // Wraps at the row's own length, so in a last row of cells 28 and 29, left from 28
            // gives 29.
            return row * columns + (column == 0 ? rowLength(row) - 1 : column - 1);
        case 1:  // right, within the row
            return row * columns + (column + 1 >= rowLength(row) ? 0 : column + 1);
        default: return cell;
    }
}

int HubGridMoveSkipping(int cell, int direction, int count, int columns, int takenType) {
    // The first move is made here, so the loop starts at 1 and the total is at most count moves.
    // With cell 4 taken, left from 5 gives 3. The bound ends the search when the path holds
    // nothing but the taken type, and that cell is then returned.
    int at = HubGridMove(cell, direction, count, columns);
    for (int step = 1; step < count && takenType >= 0 && GridType(at) == takenType; ++step)
        at = HubGridMove(at, direction, count, columns);
    return at;
}

// --- Row 12: the save offer that hosts the shop ---

void HubSaveOfferDraw(GameMenuLevel*) {
    PlayerIconsDraw(1.0f);
    ShopPromptsDraw();
}

void HubSaveOfferUpdate(GameMenuLevel* level) {
    HubPlayerPadsRead(FrameTime);
    if (s_offerLeave) {
        s_offerLeave = 0;
        HubPageClose(level);
        return;
    }
    if (ShopPageUpdate(level) != SHOP_LEAVE) return;
    Sound("menuBack");
    HubShop.inShop = 0;
    HubPendingPage = -1;
    // If the state is byte for byte the undo copy there is nothing to save and the write is
    // skipped. Otherwise the page closes only when the autosave returns 1.
    if (std::memcmp(&GameState, &GameStateUndo, sizeof GameState) == 0 || SaveAutosaveWrite() == 1) {
        HubPageClose(level);
        return;
    }
    // The save menus decide; the page closes when they return to it.
    ZeFlowNote("HubSaveOffer");
    // Set before the push, so that the offer's next update closes the page instead of running the
    // shop again.
    s_offerLeave = 1;
    GameMenuPush(SAVE_OFFER_MENU, -1);
    // Without the save menus nothing would ever close the page.
    if (GameMenuOpenId() != SAVE_OFFER_MENU) {
        s_offerLeave = 0;
        HubPageClose(level);
    }
}

// --- Row 13: waiting for the area camera ---

void HubWaitingDraw(GameMenuLevel*) {
    PlayerIconsDraw(1.0f);
    PromptsDrawBoth(TEXT_LEAVE, -1, 1.0f);
}

void HubWaitingUpdate(GameMenuLevel* level) {
    HubPlayerPadsRead(FrameTime);
    bool back = false;
    // Either present player can call the wait off.
    for (const HubPlayerPad& pad : HubPlayerPads) back |= pad.present && (pad.pressed & HUB_PAD_BACK);
    if (HubPendingPage == -1 || back) {
        if (back) Sound("MenuBack");
        HubPendingPage = -1;
        HubPageClose(level);
        return;
    }
    if (level && level->openTime >= AREA_CAMERA_BLEND) {
        // Copied and cleared before the push: if the waiting page ever comes back on top, it finds
        // -1 and closes rather than opening the chapter page again.
        const int page = HubPendingPage;
        HubPendingPage = -1;
        GameMenuPush(page, -1);
    }
}

// --- Row 14: the chapter entry ---

void HubChapterEnter(GameMenuLevel*) {
    s_entry = ChapterEntry{};
    // Free play is preselected for a completed chapter that allows it, story otherwise.
    s_entry.choice = FreePlayUnlocked() ? 1 : 0;
    s_choice.shown[0] = s_choice.shown[1] = -1;
}

void HubChapterDraw(GameMenuLevel* level) {
    if (!ScreenClear()) return;
    float alpha = 1.0f;
    if (s_entry.state != 0) {
        // Falls quickly at first: 0.3 s into the 0.6 s fade about 0.29 is left. A delay of 0
        // counts as finished and avoids the division.
        alpha = 1.0f - QuarterSine(s_entry.delay > 0.0f ? s_entry.timer / s_entry.delay : 1.0f);
        if (alpha <= 0.0f) return;
    }
    PlayerIconsDraw(alpha);
    // Without a level the panel is drawn as already at rest.
    const float open = level ? level->openTime : PANEL_SLIDE;
    const bool settled = open >= PANEL_SLIDE;
    HubChoicePanelDraw(settled ? 1 : 0, settled ? alpha : alpha * QuarterSine(open / PANEL_SLIDE));
    if (alpha >= 1.0f && settled) PromptsDrawBoth(TEXT_SELECT, TEXT_BACK, 1.0f);
}

void HubChapterUpdate(GameMenuLevel*) {
    HubPlayerPadsRead(FrameTime);
    if (!ScreenClear()) return;
    ChapterEntry& e = s_entry;
    if (e.state == 0) {
        int accept = 0, back = 0, up = 0, down = 0;
        // The first present player with accept or back decides, so player 1 wins when both press.
        // Directions from both are gathered until then.
        for (const HubPlayerPad& pad : HubPlayerPads) {
            if (!pad.present) continue;
            if (pad.pressed & HUB_PAD_ACCEPT) {
                accept = 1;
                break;
            }
            if (pad.pressed & HUB_PAD_BACK) {
                back = 1;
                break;
            }
            if (!StoryOnly()) {
                up |= ((pad.pressed | pad.second) & HUB_PAD_UP) != 0;
                down |= ((pad.pressed | pad.second) & HUB_PAD_DOWN) != 0;
            }
        }
        if (accept) {
            Sound("MenuSelect");
            if (e.choice == 0) {
                // The story fades the page out before the level starts. Free play opens the next
                // page at once and leaves this one in state 0, ready to be used again.
                e.state = 1;
                e.timer = 0.0f;
                e.delay = PAGE_FADE;
            } else {
                HubFreePlaySetup();
                GameMenuPush(HUB_PAGE_CHOICE, -1);
            }
        } else if (back) {
            Sound("MenuBack");
            e.state = 2;
            e.timer = 0.0f;
            e.delay = PAGE_FADE;
        } else if (up && e.choice > 0) {
            Sound("MenuMove");
            --e.choice;
        } else if (down && e.choice < 1 && FreePlayUnlocked()) {
            Sound("MenuMove");
            ++e.choice;
        }
        return;
    }
    e.timer += FrameTime;
    // The timer keeps running in state 3 as well, which keeps the draw's alpha at 0.
    if (e.timer < e.delay) return;
    if (e.state == 1) {
        e.state = 3;  // started: nothing more to do while the screen covers
        ChapterStart(0);
    } else if (e.state == 2) {
        e.state = 3;
        HubModeRequest();
    }
}

// --- Row 15: both players choose their characters ---

namespace {

void ChoiceCursorsDraw(float alpha) {
    const CharacterChoice& c = s_choice;
    const int count = GridCount();
    for (int p = 0; p < 2; ++p) {
        const int cell = c.cursor[p];
        // The cell test protects the position table when the grid is empty or shorter than the
        // cursor's cell.
        if (!HubPlayerPads[p].present || cell < 0 || cell >= count || c.highlight[p] <= 0.0f) continue;
        // Wander angles are stored in pairs, x then y: 0 and 1 for player 1, 2 and 3 for player 2.
        const float x = CharacterGridPositions[cell][0] + CURSOR_WANDER * ZeSin(c.wander[2 * p]);
        const float y = CharacterGridPositions[cell][1] + CURSOR_WANDER * ZeSin(c.wander[2 * p + 1]);
        const float lit = alpha * (CURSOR_DIM + (1.0f - CURSOR_DIM) * c.movePulse[p]);
        IconDraw(-1, x, y, CURSOR_DEPTH * GRID_SCALE, CURSOR_SCALE * GRID_SCALE * c.highlight[p], PLAYER_BACKGROUNDS[p],
                 lit, lit, 0);
    }
}

}  // namespace

void HubChoiceDraw(GameMenuLevel*) {
    if (!ScreenClear()) return;
    const CharacterChoice& c = s_choice;
    float alpha = 1.0f;
    // Fully visible halfway through the slide: with a limit of 0.5 s, the alpha is 0.5 at 0.125 s
    // and 1 at 0.25 s.
    if (c.state == 0) alpha = c.limit > 0.0f ? c.timer / (c.limit * 0.5f) : 1.0f;
    if (c.state == 2) alpha = c.limit > 0.0f ? 1.0f - c.timer / c.limit : 0.0f;
    if (c.state == 3) alpha = 1.0f - c.timer / CHOICE_FADE_OUT;
    if (c.state == 4) alpha = 0.0f;
    // The clamp is needed because the formulas overrun: the slide-in reaches 2 at its end, and the
    // confirmed wait goes to 1 - 1.0 / 0.8 = -0.25.
    alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    PlayerIconsDraw(alpha, c.shown);
    // Pairs of type and 0, closed by 255. The five bytes hold two pairs and the end mark; with one
    // player present the mark moves up to index 2.
    uint8_t listed[5] = {255, 0, 255, 0, 255};
    for (int p = 0, n = 0; p < 2; ++p)
        if (HubPlayerPads[p].present && c.shown[p] >= 0) {
            listed[2 * n] = static_cast<uint8_t>(c.shown[p]);
            listed[2 * n + 1] = 0;
            listed[2 * ++n] = 255;
        }
    // The grid starts a whole unit lower, at -0.9, and rises to 0.1.
    const float slide = c.state == 0 && c.limit > 0.0f ? 1.0f - c.timer / c.limit : 0.0f;
    CharacterGridLayout(GRID_Y - slide, GRID_SCALE, listed, alpha, 0);
    // Not during the slide-in, because the cursors' cells are set only when it ends.
    if (c.state != 0) ChoiceCursorsDraw(alpha);
    if (c.state != 1) return;
    for (int p = 0; p < 2; ++p) {
        const bool ready = c.cooldown[p] <= 0.0f;
        const bool present = HubPlayerPads[p].present != 0;
        if (c.stage[p] == 0 && ready) PromptDraw(p, present, TEXT_SELECT, TEXT_LEAVE, 1.0f, -1);
        else if (c.stage[p] == 1 && ready) PromptDraw(p, present, TEXT_CONFIRM, TEXT_UNDO, 1.0f, -1);
        else if (c.stage[p] == 2 && HubPlayerPads[p ^ 1].present && c.stage[p ^ 1] != 2)
            PromptDraw(p, present, -1, TEXT_WAIT_OTHER, 1.0f, -1);
    }
}

void HubChoiceUpdate(GameMenuLevel*) {
    HubPlayerPadsRead(FrameTime);
    CharacterChoice& c = s_choice;
    const float dt = FrameTime;
    for (float& cooldown : c.cooldown)
        if (cooldown > 0.0f) cooldown -= dt;
    ChoiceWander(dt);
    switch (c.state) {
        case 0:
            c.timer += dt;
            if (c.timer >= c.limit) {
                c.state = 1;
                // The characters being played decide where the cursors start.
                c.timer = c.limit = 0.0f;
                for (int p = 0; p < 2; ++p) {
                    c.cursor[p] = GridCellOf(c.shown[p]);
                    c.stage[p] = 0;
                }
            }
            break;
        case 1: {
            int leave = 0;
            for (int p = 0; p < 2; ++p)
                if (HubPlayerPads[p].present) leave |= ChoicePlayerStep(p);
            // Somebody must be present, or two absent players would count as all confirmed.
            bool all = HubPlayerPads[0].present || HubPlayerPads[1].present;
            for (int p = 0; p < 2; ++p) all = all && (!HubPlayerPads[p].present || c.stage[p] == 2);
            if (all) {
                // The choices are fixed at this moment; a pad that joins or drops out during the
                // waits does not change them.
                HubChoiceApply();
                c.state = 3;
                c.timer = 0.0f;
                c.limit = CHOICE_CONFIRMED_WAIT;
            } else if (leave) {
                // One player's leave takes both out, back to play and not to the chapter page.
                c.state = 2;
                c.timer = 0.0f;
                c.limit = PAGE_FADE;
                Sound("MenuBack");
            }
            // The highlight pulses ease toward 1; one that gets there stays, and lights its cursor.
            for (int p = 0; p < 2; ++p) {
                float& pulse = c.highlight[p];
                if (pulse == 1.0f) continue;
                // Remembering the side catches a step past 1: from 0.98, a step of 0.03 crosses to
                // 1.01 and is set to exactly 1, which the equality test above relies on. From 0
                // this takes half a second.
                const bool above = pulse > 1.0f;
                pulse += above ? -2.0f * dt : 2.0f * dt;
                if (above != (pulse > 1.0f) || pulse == 1.0f) {
                    pulse = 1.0f;
                    c.movePulse[p] = 1.0f;
                }
            }
            break;
        }
        case 2:
            c.timer += dt;
            if (c.timer >= c.limit) {
                c.state = 5;
                HubModeRequest();
            }
            break;
        case 3:
            c.timer += dt;
            if (c.timer >= c.limit) {
                c.state = 4;
                c.timer = 0.0f;
                c.limit = CHOICE_START_WAIT;
            }
            break;
        case 4:
            c.timer += dt;
            if (c.timer >= c.limit) {
                c.state = 5;
                ChapterStart(1);
            }
            break;
        default: break;
    }
}

// --- Row 16: the credits ---

void HubCreditsReset() { HubCredits = HubCreditsState{0, 0.0f, 0.0f, 1.0f, -1.0f, 0}; }

void HubCreditsEnter(GameMenuLevel*) { HubCreditsReset(); }

void HubCreditsDraw(GameMenuLevel*) {
    // The lines are drawn only while scrolling; a fade of 1 is an alpha of 128.
    if (HubCredits.state == 0) CreditsDraw(CreditLines, HubCredits.clock, static_cast<int>(HubCredits.fade * 128.0f));
}

void HubCreditsUpdate(GameMenuLevel* level) {
    HubCreditsState& c = HubCredits;
    OptionsApply(&OptionsSaved);
    // The music's own scale, read once: the page lowers the scale itself and gives it back at its end.
    if (c.volumeScale < 0.0f) c.volumeScale = MusicVolumeScale;
    const float dt = FrameTime;
    if (c.state == 0) {
        // The scroll stands still until the screen has fully cleared, so the 120 s limit counts
        // visible time only.
        if (ScreenFade == -0.1f) c.clock += dt;
        const int pressed = level ? level->pressed : 0;
        // The tiny value only marks the ending as begun; being above 0, it keeps later presses
        // from starting it over.
        if (c.endTimer <= 0.0f && ((pressed & CREDITS_PRESSES) || c.clock >= CREDITS_TIME)) c.endTimer = 0.001f;
        if (c.endTimer > 0.0f) {
            c.endTimer += dt;
            // The text and music take 1 s to fade, and the state changes at 1.1 s, after a short
            // silence.
            c.fade = c.fade - dt < 0.0f ? 0.0f : c.fade - dt;
            if (c.endTimer >= 1.1f) {
                c.state = 1;
                c.fade = 0.0f;
                c.clock = 0.0f;
            }
        }
        MusicVolumeScale = c.fade * c.volumeScale;
        return;
    }
    // Keeps the music silent through the ending; the last frame of state 3 and the default case
    // below overwrite it with the original scale.
    MusicVolumeScale = 0.0f;
    c.clock += dt;
    switch (c.state) {
        case 1:
            if (c.clock > 0.1f && !c.audioStopped) {
                // The clock stays above 0.1 for the rest of this state, so the flag is what limits
                // the stop to one call.
                c.audioStopped = 1;
                AudioStopAll();
            }
            c.fade = QuarterSine(c.clock / 0.5f);
            if (c.clock >= 0.5f) {
                PlaySfxByName("StatusAward", nullptr);
                // The clock is not reset here, so the 4.0 s of the next state include this 0.5 s
                // and the hold itself lasts 3.5 s.
                c.state = 2;
                c.fade = 1.0f;
            }
            break;
        case 2:
            c.fade = 1.0f;
            if (c.clock >= 4.0f) {
                c.state = 3;
                c.clock = 0.0f;
            }
            break;
        case 3: {
            const float left = 1.0f - c.clock / 0.5f;
            // Fades out in 0.5 s; the level change follows at 0.6 s.
            c.fade = QuarterSine(left < 0.0f ? 0.0f : left);
            if (c.clock >= 0.6f) {
                c.state = 4;
                RequestLevelChange(LEVEL_HUB);
                ScreenFade = 1.0f;
                // The scale has to be given back after the silencing line above, in the same
                // update that asks for the hub.
                MusicVolumeScale = c.volumeScale;
            }
            break;
        }
        default: MusicVolumeScale = c.volumeScale; break;
    }
}

// --- Row 17: the status page ---

void HubStatusDraw(GameMenuLevel*) { StatusScreenDraw(); }
void HubStatusUpdate(GameMenuLevel*) { StatusScreenUpdate(); }
