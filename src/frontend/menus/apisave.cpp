#include "frontend/menus/apisave.h"

#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "frontend/saves/savelayer.h"
#include "game/world/gameservices.h"
#include "platform/paths.h"

// The built-in texts, worded for the save folder that stands in for a memory card. Slots 2, 35, 43 and
// 44 are printf formats; a translation of 2 or 35 must keep the conversion (gametext.cpp checks it).
#define SAVE_MESSAGE_TEXTS(X) \
    X("Yes") \
    X("No") \
    X("Please make sure the save folder has at least %iKB free, or you will be unable to Save.") \
    X("The save folder cannot be written.") \
    X("No Save data present in the save folder") \
    X("Saving game...") \
    X("Game Saved") \
    X("Failed to Save") \
    X("Loading game...") \
    X("Game Loaded") \
    X("Failed to Load") \
    X("Load Corrupted") \
    X("The save folder is ready") \
    X("OK") \
    X("Cancel") \
    X("Overwriting data...") \
    X("Failed to Overwrite") \
    X("Failed to prepare the save folder") \
    X("Do not close the game or switch off the computer while it saves.") \
    X("Save Game") \
    X("Preparing the save folder...") \
    X("The save folder cannot be written.") \
    X("Insufficient space in the save folder.") \
    X("Checking the save folder") \
    X("The save folder is not prepared") \
    X("Prepare the save folder?") \
    X("Confirm Save?") \
    X("Do you wish to overwrite previous Save?") \
    X("Saving") \
    X("Load Game") \
    X("Confirm Load?") \
    X("Slot") \
    X("Present") \
    X("Empty") \
    X("No Space") \
    X("Autosave will now use Game %i in the save folder") \
    X("Do not close the game or switch off the computer whenever you see the saving sign on screen.") \
    X("The save folder can no longer be written.") \
    X("Autosave has now been disabled.") \
    X("Autosave will be re-enabled when you Load or Save any game.") \
    X("Do you want to start the game?") \
    X("No Save data present") \
    X("There is not enough free space to save games. Continue without saving, or free some space first.") \
    X("%d%s units free in the save folder") \
    X("%d%s units free in the save folder") \
    X("Damaged")
#define SAVE_MESSAGE_ENTRY(text) text,

namespace {
const char* const kSaveMessageBuiltIns[SAVE_MESSAGE_COUNT] = {SAVE_MESSAGE_TEXTS(SAVE_MESSAGE_ENTRY)};
}  // namespace

const char* SaveMenuMessageTable[SAVE_MESSAGE_COUNT] = {SAVE_MESSAGE_TEXTS(SAVE_MESSAGE_ENTRY)};

void SaveMenuMessagesReset() {
    for (int slot = 0; slot < SAVE_MESSAGE_COUNT; ++slot) SaveMenuMessageTable[slot] = kSaveMessageBuiltIns[slot];
}

// ---- The save and load menus' rows ----

namespace {

constexpr int kSlotRow = 0;     // the slot row is item 0 of the slot menus
constexpr float kSlotY = -0.5f;
constexpr float kCancelY = -0.8f;
constexpr float kTextScale = 0.5f;
// The one-row slots' labels and states: at half a line they are a few pixels high at 640 x 480, too small to
// read; at 0.8 the widest state still fits the slots' spacing.
constexpr float kSlotTextScale = 0.8f;
// The slots' labels are narrower than the widest state and take a full line.
constexpr float kSlotLabelScale = 1.0f;
// The messages and questions: near the items' size, so that they read as easily as the lines they ask
// about (at half a line they were about ten pixels high at 1024 x 768).
constexpr float kMessageScale = 0.8f;
// The line that names the save folder: long, so a little smaller than the messages.
constexpr float kFolderScale = 0.6f;
constexpr float kMessageWidth = 1.5f;
constexpr float kResultTime = 1.5f;
constexpr float kCheckingTime = 2.0f;
// The one-row slot layout spreads the six slots over 1.6 of the screen's 2.0 width, centred: spaced 0.5
// apart, the first and the last would lie past the screen's edges.
constexpr float kSlotSpan = 1.6f;
constexpr float kSlotSpacing = kSlotSpan / (SAVE_SLOT_COUNT - 1);
constexpr float kStateAbove = 0.25f;
constexpr int kOrange[3] = {255, 127, 0};

// The menus' own state: the overwrite flag, the three result-shown flags, and whether the autosave-off
// notice was opened by a removed card.
int s_overwrite;
int s_formatShown, s_saveShown, s_loadShown;
int s_offByRemoval;

bool Counting() { return GameMenuCounting != 0; }

void Title(int message) {
    GameMenuTitleSet(SaveMenuMessageTable[message]);
    GameMenuTitleColour[0] = 0;
    GameMenuTitleColour[1] = 127;
    GameMenuTitleColour[2] = 255;
}

// A question or message line: centred, boxed, orange, on the menu's panel.
void MessageLine(const char* text, float y, float width = kMessageWidth) {
    if (Counting() || !text) return;
    const ZeTextBox printed = ZeTextPrintBoxed(text, 0.0f, y, 1.0f, kMessageScale, kMessageScale, 0.0f, 0, kOrange[0],
                                               kOrange[1], kOrange[2], width, 0, 0, 0, GameMenuAlpha);
    GameMenuPanelIncludeText(printed, GameMenuAlpha);
}

void Item(GameMenuLevel* level, int message, float y) {
    level->y = y;
    GameMenuPrintItem(level, SaveMenuMessageTable[message], GameMenuAlpha);
}

// An item list that starts below the centre line by offset, less half the list's height.
void ItemsFrom(GameMenuLevel* level, float offset, int first, int second) {
    level->y = -offset - level->halfHeight;
    GameMenuPrintItem(level, SaveMenuMessageTable[first], GameMenuAlpha);
    GameMenuPrintItem(level, SaveMenuMessageTable[second], GameMenuAlpha);
}

void Sound(GameMenuLevel* level, int which) { level->sound = GameMenuSoundIds[which]; }

// A menu that closes by itself (a check that ended, a result shown long enough) plays no sound: the pop's
// back sound is for the player's back and cancel.
void CloseBySelf() {
    GameMenuLevel* closing = GameMenuCurrentLevel();
    GameMenuPop();
    if (closing) closing->sound = -1;
}

// The player closed a message and the slots under it: the back sound.
void CloseTwo(GameMenuLevel* level) {
    GameMenuPopQuiet();
    GameMenuPop();
    Sound(level, MENU_SOUND_BACK);
}

int SaveBusy() { return SaveLayer.saveRequested || SaveLayer.saveRunning || SaveLayer.saveBusy > 0.0f; }
int LoadBusy() { return SaveLayer.loadRequested || SaveLayer.loadRunning || SaveLayer.loadBusy > 0.0f; }
int FormatBusy() { return SaveLayer.formatRequested || SaveLayer.formatRunning || SaveLayer.formatBusy > 0.0f; }

// A result shown for the first time fades in afresh.
void FreshFade(int* shown) {
    if (*shown || Counting()) return;
    *shown = 1;
    GameMenuFade = 0.0f;
    GameMenuAlpha = 0;
}

// The slot row: drawn by the installed slot drawer, counted as one item by hand.
void SlotRow(GameMenuLevel* level) {
    if (GameMenuSlotDraw && !Counting()) GameMenuSlotDraw(level, kSlotY);
    ++level->drawCounter;
}

void SaveRequest() {
    SaveLayer.saveRequested = 1;
    SaveLayer.saveRunning = 0;
    SaveLayer.saveFailed = 0;
}

// --- The flow entries ---

// The slot in use: the autosave slot (the last saved or loaded in this run); else the slot saved last,
// by the number each save stores; else the first.
int SlotInUse() {
    if (SaveLayer.autosaveSlot >= 0 && SaveLayer.autosaveSlot < SAVE_SLOT_COUNT) return SaveLayer.autosaveSlot;
    int newest = 0;
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
        if (SaveSlots.slots[slot].present &&
            (!SaveSlots.slots[newest].present || SaveSlots.slots[slot].summary > SaveSlots.slots[newest].summary))
            newest = slot;
    return newest;
}

// A slot list just opened (not shown again as the menu above it closes) starts on the slot in use.
void SlotCursorStart(GameMenuLevel* level) {
    if (level->openTime == 0.0f && level->idleTime == 0.0f) level->column = static_cast<int16_t>(SlotInUse());
}

void SaveFlowEntry(GameMenuLevel* level) {
    if (!level) return;
    SaveCardProbe();
    SaveSlotScan();
    level->lastColumn = SAVE_SLOT_COUNT - 1;
    SlotCursorStart(level);
    if (SaveLayer.freshlyFormatted) {
        SaveLayer.chosenSlot = 0;
        SaveRequest();
        GameMenuPush(1009, 0);
        return;
    }
    level->lastItem = 1;
    if (SaveLayer.checking) GameMenuPush(1001, -1);
    else if (SaveLayer.cardState != SAVE_CARD_USABLE) GameMenuPush(1002, -1);
    else if (!SaveLayer.formatted) GameMenuPush(1006, 1);
    else if (!SaveSlots.anyPresent && SaveLayer.freeSpace < SaveLayer.newFileSpace) GameMenuPush(1003, -1);
}

void LoadFlowEntry(GameMenuLevel* level) {
    if (!level) return;
    level->lastColumn = SAVE_SLOT_COUNT - 1;
    level->lastItem = 1;
    SaveCardProbe();
    SaveSlotScan();
    SlotCursorStart(level);
    if (SaveLayer.checking) GameMenuPush(1001, -1);
    else if (SaveLayer.cardState != SAVE_CARD_USABLE) GameMenuPush(1004, -1);
    else if (!SaveSlots.anyPresent) GameMenuPush(1005, -1);
}

// Closes this level quietly and runs a flow entry on the level below.
void PopToSaveFlow() {
    GameMenuPopQuiet();
    SaveFlowEntry(GameMenuCurrentLevel());
}

void PopToLoadFlow() {
    GameMenuPopQuiet();
    LoadFlowEntry(GameMenuCurrentLevel());
}

// --- 1000 and 1012: the slots ---

void SaveSlotsMenuDraw(GameMenuLevel* level) {
    Title(SAVE_MSG_SAVE_TITLE);
    SlotRow(level);
    Item(level, SAVE_MSG_CANCEL, kCancelY);
}

void LoadSlotsMenuDraw(GameMenuLevel* level) {
    Title(SAVE_MSG_LOAD_TITLE);
    SlotRow(level);
    Item(level, SAVE_MSG_CANCEL, kCancelY);
}

int OnCancel(const GameMenuLevel* level) { return level->itemCount == 2 && level->itemNow == level->lastItem; }

void SaveSlotsMenuUpdate(GameMenuLevel* level) {
    if (SaveLayer.checking) {
        SaveFlowEntry(level);
        return;
    }
    if (level->selectPressed) {
        if (OnCancel(level)) {
            GameMenuPop();
        } else if (level->itemNow == kSlotRow) {
            const int slot = level->columnNow;
            if (SaveSlots.slots[slot].present || SaveLayer.freeSpace >= SaveLayer.saveSpace) {
                SaveLayer.chosenSlot = slot;
                Sound(level, MENU_SOUND_ACCEPT);
                GameMenuPush(1008, 1);
            } else {
                Sound(level, MENU_SOUND_REFUSE);
            }
        }
    } else if (level->backPressed && level->itemCount == 2) {
        GameMenuPop();
    }
}

void LoadSlotsMenuUpdate(GameMenuLevel* level) {
    if (SaveLayer.checking) {
        LoadFlowEntry(level);
        return;
    }
    if (level->selectPressed && level->itemNow == kSlotRow && !OnCancel(level)) {
        SaveLayer.chosenSlot = level->columnNow;
        // A slot marked damaged would only fail to load after its question: it is refused as an empty one is,
        // and the player stays on the slots to choose another.
        const SaveSlotInfo::Slot& slot = SaveSlots.slots[level->columnNow];
        if (slot.present && !slot.damaged) {
            Sound(level, MENU_SOUND_ACCEPT);
            GameMenuPush(1013, 1);
        } else {
            if (slot.damaged) {
                char name[16];
                SaveSlotName(name, sizeof name, level->columnNow);
                ZE_WARNING("LoadSlotsMenu - slot %d's file \"%s\" would not load (cut short, or not matching its "
                           "checksum): it is not loaded",
                           level->columnNow + 1, name);
            }
            Sound(level, MENU_SOUND_REFUSE);
        }
    } else if (level->selectPressed || level->backPressed) {
        GameMenuPop();
    }
}

// --- 1001 to 1005: messages ---

// The card information line under 1002 and 1003: where the saves go.
void CardInformation(float y) {
    if (Counting()) return;
    const ZeTextBox printed =
        ZeTextPrint(PlatUserRoot(), 0.0f, y, 1.0f, kFolderScale, kFolderScale, 0.0f, 0, 127, 127, 127, GameMenuAlpha);
    GameMenuPanelIncludeText(printed, GameMenuAlpha);
}

void MessageMenuDraw(GameMenuLevel* level, int message, int information) {
    MessageLine(SaveMenuMessageTable[message], 0.3f);
    if (information) CardInformation(0.2f);
    Item(level, SAVE_MSG_CANCEL, kCancelY);
}

void CheckingDraw(GameMenuLevel*) { MessageLine(SaveMenuMessageTable[SAVE_MSG_CHECKING], 0.3f); }
void NoCardInformationDraw(GameMenuLevel* level) { MessageMenuDraw(level, SAVE_MSG_NO_CARD, 1); }
void NoCardDraw(GameMenuLevel* level) { MessageMenuDraw(level, SAVE_MSG_NO_CARD, 0); }
void NoSpaceDraw(GameMenuLevel* level) { MessageMenuDraw(level, SAVE_MSG_NO_SPACE, 1); }
void NoSavesDraw(GameMenuLevel* level) { MessageMenuDraw(level, SAVE_MSG_NO_SAVES, 0); }

void CheckingUpdate(GameMenuLevel* level) {
    if (level->openTime > kCheckingTime) CloseBySelf();
}

void MessageUpdate(GameMenuLevel* level) {
    level->item = level->lastItem;
    if (SaveLayer.checking) CloseBySelf();
    else if (level->selectPressed || level->backPressed) CloseTwo(level);
}

// --- 1006 and 1007: formatting ---

void UnformattedDraw(GameMenuLevel* level) {
    Title(SAVE_MSG_SAVE_TITLE);
    MessageLine(SaveMenuMessageTable[SAVE_MSG_UNFORMATTED], 0.0f, 1.2f);
    MessageLine(SaveMenuMessageTable[SAVE_MSG_FORMAT_ASK], -0.3f, 1.2f);
    ItemsFrom(level, 0.7f, SAVE_MSG_YES, SAVE_MSG_CANCEL);
}

void UnformattedUpdate(GameMenuLevel* level) {
    if (SaveLayer.checking) {
        PopToSaveFlow();
    } else if (level->selectPressed && level->itemNow == 0) {
        SaveLayer.formatRequested = 1;
        GameMenuPopQuiet();
        GameMenuPush(1007, 0);
        Sound(level, MENU_SOUND_ACCEPT);
    } else if (level->selectPressed || level->backPressed) {
        CloseTwo(level);
    }
}

void FormattingDraw(GameMenuLevel*) {
    Title(SAVE_MSG_SAVE_TITLE);
    if (FormatBusy()) {
        MessageLine(SaveMenuMessageTable[SAVE_MSG_FORMATTING], 0.0f);
        s_formatShown = 0;
        return;
    }
    FreshFade(&s_formatShown);
    MessageLine(SaveMenuMessageTable[SaveLayer.formatFailed ? SAVE_MSG_FORMAT_FAILED : SAVE_MSG_FORMATTED], 0.0f);
}

void FormattingUpdate(GameMenuLevel*) {
    if (FormatBusy()) {
        SaveLayer.formatResult = kResultTime;
    } else if (SaveLayer.formatResult <= 0.0f) {
        if (SaveLayer.formatFailed) PopToSaveFlow();
        else CloseBySelf();
    }
}

// --- 1008 and 1009: saving ---

void ConfirmSaveEnter(GameMenuLevel*) {
    const int slot = SaveLayer.chosenSlot;
    s_overwrite = slot >= 0 && slot < SAVE_SLOT_COUNT && SaveSlots.slots[slot].present;
}

void ConfirmSaveDraw(GameMenuLevel* level) {
    Title(SAVE_MSG_SAVE_TITLE);
    MessageLine(SaveMenuMessageTable[s_overwrite ? SAVE_MSG_CONFIRM_OVERWRITE : SAVE_MSG_CONFIRM_SAVE], -0.3f);
    ItemsFrom(level, 0.7f, SAVE_MSG_YES, SAVE_MSG_NO);
}

void ConfirmSaveUpdate(GameMenuLevel* level) {
    if (SaveLayer.checking) {
        PopToSaveFlow();
    } else if (level->selectPressed && level->itemNow == 0) {
        SaveRequest();
        GameMenuPopQuiet();
        GameMenuPush(1009, 0);
        Sound(level, MENU_SOUND_ACCEPT);
    } else if (level->selectPressed || level->backPressed) {
        GameMenuPop();
    }
}

void SavingDraw(GameMenuLevel*) {
    Title(SAVE_MSG_SAVE_TITLE);
    if (SaveBusy()) {
        MessageLine(SaveMenuMessageTable[SAVE_MSG_SAVING], -0.2f);
        s_saveShown = 0;
        return;
    }
    FreshFade(&s_saveShown);
    const int result = SaveLayer.saveFailed ? (s_overwrite ? SAVE_MSG_OVERWRITE_FAILED : SAVE_MSG_SAVE_FAILED)
                                            : SAVE_MSG_SAVED;
    MessageLine(SaveMenuMessageTable[result], -0.2f);
}

// The autosave notice follows a manual save or load that made its slot the autosave slot.
int NoticeDue(int failed) { return SaveLayer.noticePending && SaveLayer.autosaveSlot >= 0 && !failed; }

// Once the result has been shown: the autosave notice when it is due; after a save the slots close too
// and the game goes on from where they were opened; after a failure the slots come back for another try.
void SavingUpdate(GameMenuLevel*) {
    if (SaveBusy()) {
        SaveLayer.saveResult = kResultTime;
    } else if (SaveLayer.saveResult <= 0.0f) {
        if (NoticeDue(SaveLayer.saveFailed)) {
            GameMenuPopQuiet();
            GameMenuPopQuiet();
            GameMenuPush(1010, 1);
        } else if (!SaveLayer.saveFailed) {
            GameMenuPopQuiet();
            GameMenuPop();
        } else {
            PopToSaveFlow();
        }
    }
}

// --- 1010 and 1011: the autosave notices ---

void AutosaveOnEnter(GameMenuLevel*) {
    SaveLayer.autosaveSwitch = 1;
    SaveLayer.noticePending = 0;
}

void AutosaveOnDraw(GameMenuLevel* level) {
    if (GameMenuMessageHook && !Counting()) GameMenuMessageHook(level->drawArgument);
    char text[512];
    SaveAutosaveNoticeText(text, sizeof text);
    MessageLine(text, 0.45f);
    Item(level, SAVE_MSG_OK, kCancelY);
}

void AutosaveOnUpdate(GameMenuLevel* level) {
    if (SaveLayer.checking) CloseBySelf();
    else if (level->selectPressed || level->backPressed) GameMenuPop();
}

void AutosaveOffEnter(GameMenuLevel*) {
    s_offByRemoval = SaveLayer.disabledByRemoval;
    SaveLayer.autosaveSwitch = 0;
    SaveLayer.disabledByRemoval = 0;
}

void AutosaveOffDraw(GameMenuLevel* level) {
    float y = 0.45f;
    if (s_offByRemoval) {
        MessageLine(SaveMenuMessageTable[SAVE_MSG_CARD_REMOVED], y);
        y -= 0.25f;
    }
    MessageLine(SaveMenuMessageTable[SAVE_MSG_AUTOSAVE_DISABLED], y);
    MessageLine(SaveMenuMessageTable[SAVE_MSG_AUTOSAVE_RETURNS], y - 0.25f);
    Item(level, SAVE_MSG_OK, kCancelY);
}

void AutosaveOffUpdate(GameMenuLevel* level) {
    if (level->selectPressed || level->backPressed) {
        GameMenuPop();
        GameMenuResult = 1;
    }
}

// --- 1013 and 1014: loading ---

void ConfirmLoadDraw(GameMenuLevel* level) {
    Title(SAVE_MSG_LOAD_TITLE);
    MessageLine(SaveMenuMessageTable[SAVE_MSG_CONFIRM_LOAD], -0.3f);
    ItemsFrom(level, 0.5f, SAVE_MSG_YES, SAVE_MSG_NO);
}

void ConfirmLoadUpdate(GameMenuLevel* level) {
    if (SaveLayer.checking) {
        PopToLoadFlow();
    } else if (level->selectPressed && level->itemNow == 0) {
        SaveLayer.loadRequested = 1;
        SaveLayer.loadRunning = SaveLayer.loadFailed = SaveLayer.loadCorrupted = 0;
        GameMenuPopQuiet();
        GameMenuPush(1014, 0);
        Sound(level, MENU_SOUND_ACCEPT);
    } else if (level->selectPressed || level->backPressed) {
        GameMenuPop();
    }
}

void LoadingDraw(GameMenuLevel*) {
    Title(SAVE_MSG_LOAD_TITLE);
    if (LoadBusy()) {
        MessageLine(SaveMenuMessageTable[SAVE_MSG_LOADING], -0.4f);
        s_loadShown = 0;
        return;
    }
    FreshFade(&s_loadShown);
    const int result = SaveLayer.loadFailed      ? SAVE_MSG_LOAD_FAILED
                       : SaveLayer.loadCorrupted ? SAVE_MSG_LOAD_CORRUPTED
                                                 : SAVE_MSG_LOADED;
    MessageLine(SaveMenuMessageTable[result], -0.5f);
}

void LoadingUpdate(GameMenuLevel*) {
    if (LoadBusy()) {
        SaveLayer.loadResult = kResultTime;
    } else if (SaveLayer.loadResult <= 0.0f) {
        if (NoticeDue(SaveLayer.loadFailed || SaveLayer.loadCorrupted)) {
            GameMenuPopQuiet();
            GameMenuPopQuiet();
            GameMenuPush(1010, 1);
        } else {
            GameMenuPopQuiet();
            GameMenuPop();
        }
    }
}

// The slot's state under its label: damaged (it would not load), present, empty with room, or no room.
void SlotState(int slot, int* message, int* red, int* green) {
    if (SaveSlots.slots[slot].damaged) {
        *message = SAVE_MSG_DAMAGED, *red = 255, *green = 0;
    } else if (SaveSlots.slots[slot].present) {
        *message = SAVE_MSG_PRESENT, *red = 0, *green = 255;
    } else if (SaveLayer.freeSpace >= SaveLayer.saveSpace) {
        *message = SAVE_MSG_EMPTY, *red = 0, *green = 255;
    } else {
        *message = SAVE_MSG_SLOT_NO_SPACE, *red = 255, *green = 0;
    }
}

int SlotUnderCursor(const GameMenuLevel* level, int slot) {
    return level->item == level->firstItem && level->column == slot;
}

void SlotLabel(char* out, int size, int slot) {
    snprintf(out, size, "%s %i", SaveMenuMessageTable[SAVE_MSG_SLOT], slot + 1);
}

}  // namespace

const GameMenuDef SaveMenuTable[GAME_MENU_BUILT_IN_ROWS] = {
    {1000, SaveFlowEntry, SaveSlotsMenuDraw, SaveSlotsMenuUpdate, nullptr, -1, -1, 0},
    {1001, nullptr, CheckingDraw, CheckingUpdate, nullptr, -1, -1, 0},
    {1002, nullptr, NoCardInformationDraw, MessageUpdate, nullptr, -1, -1, 0},
    {1004, nullptr, NoCardDraw, MessageUpdate, nullptr, -1, -1, 0},
    {1003, nullptr, NoSpaceDraw, MessageUpdate, nullptr, -1, -1, 0},
    {1005, nullptr, NoSavesDraw, MessageUpdate, nullptr, -1, -1, 0},
    {1006, nullptr, UnformattedDraw, UnformattedUpdate, nullptr, -1, -1, 0},
    {1007, nullptr, FormattingDraw, FormattingUpdate, nullptr, -1, -1, 0},
    {1008, ConfirmSaveEnter, ConfirmSaveDraw, ConfirmSaveUpdate, nullptr, -1, -1, 0},
    {1009, nullptr, SavingDraw, SavingUpdate, nullptr, -1, -1, 0},
    {1010, AutosaveOnEnter, AutosaveOnDraw, AutosaveOnUpdate, nullptr, -1, -1, 0},
    {1011, AutosaveOffEnter, AutosaveOffDraw, AutosaveOffUpdate, nullptr, -1, -1, 0},
    {1012, LoadFlowEntry, LoadSlotsMenuDraw, LoadSlotsMenuUpdate, nullptr, -1, -1, 0},
    {1013, nullptr, ConfirmLoadDraw, ConfirmLoadUpdate, nullptr, -1, -1, 0},
    {1014, nullptr, LoadingDraw, LoadingUpdate, nullptr, -1, -1, 0},
};

float SaveSlotX(int slot) { return -(SAVE_SLOT_COUNT - 1) * kSlotSpacing / 2.0f + kSlotSpacing * slot; }

float SaveSlotSpacing() { return kSlotSpacing; }

void SaveSlotsDraw(GameMenuLevel* level, float y) {
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        const float x = SaveSlotX(slot);
        char label[128];
        SlotLabel(label, sizeof label, slot);
        const int lit = SlotUnderCursor(level, slot) && GameBlinkFlag;
        const ZeTextBox labelled = ZeTextPrint(label, x, y, 1.0f, kSlotLabelScale, kSlotLabelScale, 0.0f, 0,
                                               lit ? 0 : 255, lit ? 255 : 0, 255, GameMenuAlpha);
        GameMenuPanelIncludeText(labelled, GameMenuAlpha);
        int message, red, green;
        SlotState(slot, &message, &red, &green);
        const ZeTextBox stated = ZeTextPrint(SaveMenuMessageTable[message], x, y + kStateAbove, 1.0f, kSlotTextScale,
                                             kSlotTextScale, 0.0f, 0, red, green, 0, GameMenuAlpha);
        GameMenuPanelIncludeText(stated, GameMenuAlpha);
    }
}

void SaveSlotBoxDraw(float x, float y, int current, int slot) {
    // The box: the current item's colour under the cursor, else dark; a 2D rectangle in 1/16 virtual pixels.
    const float width = 0.45f, height = 0.3f;
    const int left = static_cast<int>((x - width / 2 + 1.0f) * 0.5f * Ze2DVirtualWidth * 16);
    const int top = static_cast<int>((1.0f - (y + height / 2)) * 0.5f * Ze2DVirtualHeight * 16);
    const int w = static_cast<int>(width * 0.5f * Ze2DVirtualWidth * 16);
    const int h = static_cast<int>(height * 0.5f * Ze2DVirtualHeight * 16);
    const uint32_t alpha = static_cast<uint32_t>(GameMenuAlpha > 127 ? 255 : GameMenuAlpha * 2) << 24;
    const uint32_t colour = current ? (GameBlinkFlag ? 0x0000FFFFu : 0x007F00FFu) : 0x00202020u;
    ZeRndrRect2d(left, top, w, h, Ze2DSwapRedBlue(colour) | alpha, nullptr);
    char label[128];
    SlotLabel(label, sizeof label, slot);
    ZeTextPrint(label, x, y + 0.05f, 1.0f, kTextScale, kTextScale, 0.0f, 0, 255, 255, 255, GameMenuAlpha);
    int message, red, green;
    SlotState(slot, &message, &red, &green);
    ZeTextPrint(SaveMenuMessageTable[message], x, y - 0.07f, 1.0f, 0.4f, 0.4f, 0.0f, 0, red, green, 0, GameMenuAlpha);
}

void SaveSlotsDrawTwoRows(GameMenuLevel* level, float y) {
    constexpr float kColumns[3] = {-0.5f, 0.0f, 0.5f};
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        const float rowY = slot < 3 ? y + 0.3f : y + 0.3f - 0.35f;
        SaveSlotBoxDraw(kColumns[slot % 3], rowY, SlotUnderCursor(level, slot), slot);
    }
}

void SaveAutosaveNoticeText(char* out, int size) {
    // The one format of these menus: the loader keeps only a translation that takes one number.
    snprintf(out, size, SaveMenuMessageTable[SAVE_MSG_AUTOSAVE_SLOT], SaveLayer.autosaveSlot + 1);
}

int SaveMenuBusy() {
    const int open = GameMenuOpenId();
    return open == 1001 || open == 1007 || open == 1009 || open == 1014;
}

void SaveMessageDraw(int) {
    int message;
    if (SaveLayer.autosaveActive || SaveLayer.autosaveDelay > 0.0f) message = SAVE_MSG_SAVING;
    else if (SaveLayer.autosaveNotice > 0.0f) message = SaveLayer.saveFailed ? SAVE_MSG_SAVE_FAILED : SAVE_MSG_SAVED;
    else return;
    constexpr float y = -0.2f;
    const ZeTextBox printed =
        ZeTextPrintBoxed(SaveMenuMessageTable[message], 0.0f, y, 1.0f, kMessageScale, kMessageScale, 0.0f, 0,
                         kOrange[0], kOrange[1], kOrange[2], kMessageWidth, 0, 0, 0, 128);
    GameMenuPanelIncludeText(printed, 128);
}
