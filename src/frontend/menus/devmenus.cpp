// The development menu and its lists: special levels, levels by chapter, doors and difficulty.
#include "actors/gameobject.h"
#include "engine/render/zetext.h"
#include "frontend/hub/shoptables.h"
#include "frontend/menus/menuprint.h"
#include "frontend/menus/menus.h"
#include "game/objects/obstacle.h"
#include "game/world/areainfo.h"
#include "game/world/devroutines.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

// The list scrolls so that the current item sits on the centre line, as far as the list's ends allow: a list
// that fits between the edges stays whole on the screen, a longer one shows no empty space past its ends.
void ScrollToItem(GameMenuLevel* level) {
    // The line step is negative, as y falls down the screen, so -step is the distance between
    // lines. The two limits put the first item on the top edge or the last on the bottom edge; a
    // short list swaps their order, hence the sorting. Say the edge is 1 and 31 lines lie 0.1
    // apart: span is 3 and y stays within 1 to 2. Item 0 asks for 0 and gets 1, item 15 gets 1.5,
    // item 30 asks for 3 and gets 2.
    const float step = GAME_MENU_LINE_STEP * level->itemScale;
    const float centred = -level->item * step;
    const float span = (level->lastItem - level->firstItem) * -step;  // first centre to last centre
    const float highest = GAME_MENU_LIST_EDGE, lowest = -GAME_MENU_LIST_EDGE + span;
    const float low = lowest < highest ? lowest : highest, high = lowest < highest ? highest : lowest;
    level->y = centred < low ? low : centred > high ? high : centred;
}
// The development menu's twenty items, like its lists' items, at 0.8: so they fit on the screen whole.
constexpr float kListScale = 0.8f;

const char* OnOff(int on) { return on ? "ON" : "OFF"; }

// Ends every menu and resumes play (the development entries that act and close).
void CloseAll() {
    GameMenuPush(MENU_ID_NONE, -1);
    MenuBackAction();
}

// --- The development menu (7) ---

enum {
    // These values are compared with itemNow, the index of the chosen line, so their order must
    // match the order of the MenuItem calls in DevelopmentDraw. A line added or moved in one place
    // has to change in the other.
    DEV_GO_TO_SCENE,
    DEV_GO_TO_LEVEL,
    DEV_GO_TO_DOOR,
    DEV_RESTART,
    DEV_OPEN_ALL_DOORS,
    DEV_GAME_MODE,
    DEV_PANEL,
    DEV_LIFT_PLAYER,
    DEV_FPS,
    DEV_DIFFICULTY,
    DEV_STREAMING,
    DEV_STREAMING_DISPLAY,
    DEV_OPEN_ALL_LEVELS,
    DEV_COLLECT_PIECES,
    DEV_COLLECT_KIT,
    DEV_STORY_CHARACTERS,
    DEV_ALL_CHARACTERS,
    DEV_UNLOCK_EXTRAS,
    DEV_SETTING,
    DEV_BUY_SHOP,
};
// Text numbers for the three values of the debug setting, indexed by the value itself.
// DevelopmentUpdate steps the value modulo 3, so the table's size and that modulo belong together.
constexpr int kSettingTexts[3] = {723, 827, 826};

// The special levels the development menu offers.
constexpr int kSpecialLevels[] = {LEVEL_TITLES, LEVEL_CREDITS};
constexpr int kSpecialLevelCount = static_cast<int>(sizeof kSpecialLevels / sizeof kSpecialLevels[0]);

// Gives -1 for a level the list does not offer; GameMenuPush then takes the remembered item, or
// the first.
int SpecialLevelIndex(int level) {
    for (int i = 0; i < kSpecialLevelCount; ++i)
        if (kSpecialLevels[i] == level) return i;
    return -1;
}

// Counts up to the row whose type is 0xff, or to the maximum if no such row comes first. Without a
// table the count is 0.
int CharacterRowCount() {
    int rows = 0;
    while (CharacterUnlockTable && rows < CHARACTER_UNLOCK_ROWS_MAX && CharacterUnlockTable[rows].type != 0xff) ++rows;
    return rows;
}

void DevelopmentDraw(GameMenuLevel* level) {
    // The scale must be set before ScrollToItem, which multiplies the line step by it.
    level->itemScale = kListScale;
    ScrollToItem(level);
    const int a = GameMenuAlpha;
    MenuItem(level, "Go To Scene", a);
    MenuItem(level, "Go To Level", a);
    MenuItem(level, "Go To Door", a);
    MenuItem(level, "Restart", a);
    MenuItem(level, "Open All Doors", a);
    MenuItemf(level, a, "Game Mode: %s", FreePlay ? "FreePlay" : "Story");
    // The word says hidden while the line says shown, so the two texts are the reverse of OnOff's.
    MenuItemf(level, a, "Panel: %s", HudHidden ? "OFF" : "ON");
    MenuItemf(level, a, "Lift Player: %s", OnOff(LiftPlayer));
    MenuItemf(level, a, "FPS Display: %s", OnOff(FpsDisplay));
    MenuItem(level, "Difficulty", a);
    MenuItemf(level, a, "Level Streaming: %s", OnOff(KeepWorldsInArea));
    MenuItemf(level, a, "Streaming display: %s", OnOff(StreamingDisplay));
    MenuItem(level, "Open All Levels", a);
    MenuItem(level, "Collect All Zindles", a);
    MenuItem(level, "Collect All Trovel Pieces", a);
    MenuItem(level, "Collect Story Characters", a);
    MenuItem(level, "Collect All Characters", a);
    MenuItem(level, "Unlock All Cheats", a);
    MenuItemf(level, a, "%s: %s", MenuText(825), MenuText(kSettingTexts[DebugSettingGet()]));
    MenuItem(level, "Buy All Shop Characters", a);
}

// Any non-zero value becomes 0, and 0 becomes 1.
void Flip(int32_t* word) { *word = !*word; }

void DevelopmentUpdate(GameMenuLevel* level) {
    // Back is handled first, so a pass in which it leaves the menu ignores a select press.
    if (GameMenuBackLeaves(level) || !level->selectPressed) return;
    MenuSound(level, "MenuSelect");
    const struct WorldInfo* world = WorldInfo;
    switch (level->itemNow) {
        case DEV_GO_TO_SCENE: GameMenuPush(MENU_ID_CHAPTERS, -1); break;
        case DEV_GO_TO_LEVEL: GameMenuPush(MENU_ID_SPECIAL_LEVELS, SpecialLevelIndex(CurrentLevel)); break;
        case DEV_GO_TO_DOOR:
            // In a world without doors the choice opens nothing and this menu stays.
            if (world && world->levelDoorCount > 0) GameMenuPush(MENU_ID_DOORS, -1);
            break;
        case DEV_RESTART: GameMenuPush(MENU_ID_RESTART, 1); break;
        case DEV_OPEN_ALL_DOORS:
            // The hub has its own meaning for this entry: there it opens the levels instead of
            // doors.
            if (CurrentArea == AREA_HUB) OpenAllLevels();
            else OpenAllDoors();
            CloseAll();
            break;
        case DEV_GAME_MODE:
            // The new mode is copied to FreePlayNext as well before the leave is requested, so
            // both words agree when the level ends.
            FreePlay = !FreePlay;
            FreePlayNext = FreePlay;
            LevelLeaveRequested = 1;
            break;
        case DEV_PANEL: Flip(&HudHidden); break;
        case DEV_LIFT_PLAYER: Flip(&LiftPlayer); break;
        case DEV_FPS: Flip(&FpsDisplay); break;
        // Difficulty counts from 1 and items from 0: difficulty 4 opens the list on item 3.
        case DEV_DIFFICULTY: GameMenuPush(MENU_ID_DIFFICULTY, Difficulty - 1); break;
        case DEV_STREAMING: Flip(&KeepWorldsInArea); break;
        case DEV_STREAMING_DISPLAY: Flip(&StreamingDisplay); break;
        case DEV_OPEN_ALL_LEVELS:
            OpenAllLevels();
            CloseAll();
            break;
        case DEV_COLLECT_PIECES:
            CollectAllPieces();
            CloseAll();
            break;
        case DEV_COLLECT_KIT:
            CollectAllKitPieces();
            CloseAll();
            break;
        case DEV_STORY_CHARACTERS:
            // The unlock table is split at ShopFirstRow: this entry's range ends there, and the
            // shop entry's starts there with -1 as its end.
            CharacterUnlockRange(0, ShopFirstRow);
            CloseAll();
            break;
        case DEV_ALL_CHARACTERS:
            CharacterUnlockRange(0, CharacterRowCount());
            CloseAll();
            break;
        case DEV_UNLOCK_EXTRAS:
            // Sets all 32 bits at once, without regard to how many of them have an extra.
            GameState.extras = 0xFFFFFFFFu;
            CloseAll();
            break;
        // Cycles 0, 1, 2 and back to 0, which keeps the value inside kSettingTexts.
        case DEV_SETTING: DebugSettingSet((DebugSettingGet() + 1) % 3); break;
        case DEV_BUY_SHOP:
            CharacterUnlockRange(ShopFirstRow, -1);
            CloseAll();
            break;
        default: break;
    }
}

// --- Special levels (8) ---

void SpecialLevelsDraw(GameMenuLevel* level) {
    level->itemScale = kListScale;
    ScrollToItem(level);
    for (int level_ : kSpecialLevels) {
        const LevelInfo* info = LevelInfoGet(level_);
        const int area = LevelArea(level_);
        // The colour has to be set before MenuItem prints the row. A level without an area is
        // green and one in an odd area amber; the others keep the menu's own colour. Since -1 is
        // odd too, each component tests for it first.
        if (area == -1 || (area & 1)) {
            GameMenuOverrideOn = 1;
            GameMenuOverrideColour[0] = area == -1 ? 0 : 255;
            GameMenuOverrideColour[1] = area == -1 ? 255 : 191;
            GameMenuOverrideColour[2] = area == -1 ? 127 : 0;
        }
        // The level rows carry no text of their own: the table's name is shown.
        MenuItem(level, info && info->file ? info->file : "?", GameMenuAlpha);
    }
}

void SpecialLevelsUpdate(GameMenuLevel* level) {
    if (GameMenuBackLeaves(level)) return;
    // The item indexes kSpecialLevels directly, so it is checked against both ends before use.
    if (level->selectPressed && level->itemNow >= 0 && level->itemNow < kSpecialLevelCount) {
        RequestLevelChange(kSpecialLevels[level->itemNow]);
        MenuSound(level, "MenuSelect");
    }
}

// --- Levels by chapter (9) ---

constexpr int kLastArea = AREA_COUNT - 1;
// Distance between two neighbouring areas' columns; the selected column stands at x = 0 and the
// others move around it.
constexpr float kColumnWidth = 0.85f;
constexpr float kGridTop = 0.5f;
constexpr float kGridScale = 0.8f;

// The level list ends with -1. An area without a record or without a list counts as 0 levels.
int AreaLevelCount(int area) {
    const AreaInfo* info = AreaInfoGet(area);
    int count = 0;
    while (info && info->levels && info->levels[count] != -1) ++count;
    return count;
}

// Any index outside the area's list gives -1, so callers may pass the cursor's item unchecked,
// even in an area without levels.
int AreaLevel(int area, int index) {
    const AreaInfo* info = AreaInfoGet(area);
    return info && info->levels && index >= 0 && index < AreaLevelCount(area) ? info->levels[index] : -1;
}

// Starts at 1 so that ChaptersEnter, which subtracts 1, cannot set a negative last item.
int LargestAreaLevelCount() {
    int largest = 1;
    for (int area = 0; area < AREA_COUNT; ++area)
        if (AreaLevelCount(area) > largest) largest = AreaLevelCount(area);
    return largest;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Sets the cursor's limits for the whole grid and puts it on the current level. lastItem comes
// from the longest column, so in a shorter one the cursor can run past the end until
// ChaptersUpdate pulls it back.
void ChaptersEnter(GameMenuLevel* level) {
    level->lastColumn = kLastArea;
    level->lastItem = static_cast<int16_t>(LargestAreaLevelCount() - 1);
    // The titles, credits and status levels have no area: the grid starts on the first.
    const int area = Clamp(CurrentArea, 0, kLastArea);
    level->column = static_cast<int16_t>(area);
    int position = 0;
    // If the current level is not in this area's list, position stays 0, the column's first level.
    for (int i = 0; i < AreaLevelCount(area); ++i)
        if (AreaLevel(area, i) == CurrentLevel) position = i;
    level->item = static_cast<int16_t>(Clamp(position, 0, AreaLevelCount(area) - 1));
}

const char* EpisodeNumeral(int area) {
    int place = 0;
    switch (EpisodeOfArea(area, &place)) {
        case 0: return "I";
        case 1: return "II";
        case 2: return "III";
        default: return "?";
    }
}

void GridPrint(const char* text, float x, float y, const int* colour) {
    ZeTextPrintPlain(text, x, y, 1.0f, 0.5f * kGridScale, 0.5f * kGridScale, 0.0f, 0, colour[0], colour[1], colour[2],
                     GameMenuAlpha);
}

void ChaptersDraw(GameMenuLevel* level) {
    // The grid prints through the plain printer, which the counting pass does not silence.
    if (GameMenuCounting) return;
    const float step = GAME_MENU_LINE_STEP * kGridScale;
    for (int area = 0; area <= kLastArea; ++area) {
        // With column 3 selected, area 5 stands at (5 - 3) * 0.85 = 1.7 and area 2 at -0.85.
        const float x = (area - level->column) * kColumnWidth;
        const AreaInfo* info = AreaInfoGet(area);
        const char* name = info && info->textNumber > 0 ? MenuText(info->textNumber) : "";
        char header[MENU_LINE_SIZE];
        // Areas count from 0 but are shown from 1. A name too long for the buffer is cut off by
        // snprintf.
        snprintf(header, sizeof header, "%s: %i: %s", EpisodeNumeral(area), area + 1, name[0] ? name : "?");
        GridPrint(header, x, kGridTop, GameMenuItemColour(0, 0));
        for (int i = 0; i < AreaLevelCount(area); ++i) {
            const LevelInfo* row = LevelInfoGet(AreaLevel(area, i));
            const bool current = area == level->column && i == level->item;
            // The header takes the top line, so level i stands i + 1 steps below it.
            GridPrint(row && row->file ? row->file : "?", x, kGridTop + (i + 1) * step,
                      GameMenuItemColour(current, GameBlinkFlag));
        }
    }
}

void ChaptersUpdate(GameMenuLevel* level) {
    const int count = AreaLevelCount(level->column);
    // Runs before the selection is read. If the longest column has 6 levels the cursor may reach
    // item 5; in a column of 4 it is set back to 3.
    if (count > 0 && level->item > count - 1) level->item = static_cast<int16_t>(count - 1);
    if (GameMenuBackLeaves(level)) return;
    if (level->selectPressed) {
        const int chosen = AreaLevel(level->column, level->item);
        // An empty column gives -1 here, so selecting in it requests nothing and makes no sound.
        if (chosen != -1) {
            RequestLevelChange(chosen);
            MenuSound(level, "MenuSelect");
        }
    }
}

// --- Doors (10) ---

void DoorsDraw(GameMenuLevel* level) {
    level->itemScale = kListScale;
    ScrollToItem(level);
    const struct WorldInfo* world = WorldInfo;
    if (!world || !world->levelDoors) return;
    // The lines follow the order of the world's door array, so DoorsUpdate can use the chosen line
    // as an index into it.
    for (int i = 0; i < world->levelDoorCount; ++i) MenuItem(level, world->levelDoors[i].name, GameMenuAlpha);
}

void DoorsUpdate(GameMenuLevel* level) {
    const struct WorldInfo* world = WorldInfo;
    if (GameMenuBackLeaves(level)) return;
    // The world pointer and the door count are tested again here, since drawing simply shows no
    // lines without a world.
    if (level->selectPressed && world && level->itemNow >= 0 && level->itemNow < world->levelDoorCount) {
        GoToDoor(&world->levelDoors[level->itemNow], 0);
        MenuSound(level, "MenuSelect");
    }
}

// --- Difficulty (11) ---

void DifficultyDraw(GameMenuLevel* level) {
    for (int value = 1; value <= 10; ++value) MenuItemf(level, GameMenuAlpha, "Difficulty: %d", value);
}

void DifficultyUpdate(GameMenuLevel* level) {
    if (GameMenuBackLeaves(level)) return;
    if (level->selectPressed) {
        Difficulty = static_cast<uint8_t>(level->itemNow + 1);
        // Item -1 brings the development menu up on its remembered line.
        GameMenuPush(MENU_ID_DEVELOPMENT, -1);
        MenuSound(level, "MenuSelect");
    }
}

}  // namespace

// The functions above are local to this file, and these rows are how the menu system reaches them.
// A null enter callback means the menu sets up nothing on opening.
const GameMenuDef DevelopmentMenuRow = {MENU_ID_DEVELOPMENT, nullptr, DevelopmentDraw, DevelopmentUpdate, nullptr,
                                        0, 0, 1};
const GameMenuDef SpecialLevelsMenuRow = {MENU_ID_SPECIAL_LEVELS, nullptr, SpecialLevelsDraw, SpecialLevelsUpdate,
                                          nullptr, -1, -1, 1};
// The one row here with an enter callback: the grid prints nothing in the counting pass, so
// ChaptersEnter has to supply the last column and item.
const GameMenuDef ChaptersMenuRow = {MENU_ID_CHAPTERS, ChaptersEnter, ChaptersDraw, ChaptersUpdate, nullptr, -1, -1, 0};
const GameMenuDef DoorsMenuRow = {MENU_ID_DOORS, nullptr, DoorsDraw, DoorsUpdate, nullptr, 0, 0, 1};
const GameMenuDef DifficultyMenuRow = {MENU_ID_DIFFICULTY, nullptr, DifficultyDraw, DifficultyUpdate, nullptr, -1, -1,
                                       0};
