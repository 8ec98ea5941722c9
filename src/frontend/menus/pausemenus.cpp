// The pause menu with its restart and quit questions, and the pause opener of the frame's menu step.
#include "frontend/menus/pausemenus.h"

#include "actors/gameobject.h"
#include "engine/pc/d3dinput.h"
#include "engine/render/zetext.h"
#include "frontend/menus/controlsetup.h"
#include "frontend/menus/menuprint.h"
#include "frontend/menus/menus.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/objects/levelsave.h"
#include "game/world/areainfo.h"
#include "game/world/devroutines.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"

int32_t PauseSlot = -1;

namespace {

enum { PAUSE_RESUME, PAUSE_OPTIONS, PAUSE_CONTROLS, PAUSE_VIDEO, PAUSE_EXTRAS, PAUSE_QUIT, PAUSE_DEVELOPMENT };
constexpr int kPauseTexts[] = {706, 712, 911, 1247, 663};
// Dropping player 2 clears the leash of every party character.
constexpr uint32_t kLeashBit = GOB_LEASHED;
static_assert(kLeashBit == 0x04000000u, "the pause's drop clears the leash bit");

bool PlayerControlled(int slot) {
    const GameObject* character = PlayerSlots[slot];
    return character && (character->stateFlags & GOS_PLAYER);
}

// --- The pause menu (2) ---

int QuitText(const GameMenuLevel* level) {
    if (level->parameter) return 819;
    return CurrentArea == AREA_HUB ? 716 : 55;
}

void PauseDraw(GameMenuLevel* level) {
    for (int text : kPauseTexts) MenuItem(level, MenuText(text), GameMenuAlpha);
    MenuItem(level, MenuText(QuitText(level)), GameMenuAlpha);
    if (DebugMenuEnabled) MenuItem(level, "TAMO Options", GameMenuAlpha);
}

void PauseUpdate(GameMenuLevel* level) {
    // Back resumes play, as the first item does: the pause menu is the bottom of its stack.
    if (level->backPressed) {
        MenuBackAction();
        return;
    }
    if (!level->selectPressed) return;
    switch (level->itemNow) {
        case PAUSE_RESUME: MenuBackAction(); return;
        case PAUSE_OPTIONS: GameMenuPush(MENU_ID_OPTIONS, -1); break;
        case PAUSE_CONTROLS: ControlSetupScreen(0, 0, 0, 0, 1, 0); break;
        case PAUSE_VIDEO: GameMenuPush(MENU_ID_SWITCHES, -1); break;
        case PAUSE_EXTRAS: GameMenuPush(MENU_ID_EXTRAS, -1); break;
        case PAUSE_QUIT:
            if (!level->parameter) {
                GameMenuPush(MENU_ID_QUIT, 1);
            } else {
                // Player 2 drops out: no question. The pause was theirs and goes with them: play goes on
                // for player 1, as the drop through the quit question resumes it.
                PlayerRelease(PauseSlot);
                for (GameObject* character : PlayerSlots)
                    if (character) character->flagsB &= ~kLeashBit;
                MenuBackAction();
                return;
            }
            break;
        case PAUSE_DEVELOPMENT: GameMenuPush(MENU_ID_DEVELOPMENT, -1); break;
        default: return;
    }
    MenuSound(level, "MenuSelect");
}

// --- The restart and quit questions (3 and 6) ---

// The question prints at the items' scale, in a box 1.7 wide.
constexpr float kQuestionScale = GAME_MENU_TEXT_SCALE;
constexpr float kQuestionBox = 1.7f;

void QuestionDraw(GameMenuLevel* level) {
    const int id = GameMenuLevelRow(level)->id;
    const int question = id == MENU_ID_RESTART ? 708 : CurrentArea == AREA_HUB ? 710 : 56;
    const float step = level->lineStep != 0.0f ? level->lineStep : GAME_MENU_LINE_STEP;
    level->y += 0.5f * step;
    const float questionY = level->y - 1.5f * step;
    const ZeTextBox printed =
        ZeTextPrintBoxed(MenuText(question), 0.0f, questionY, level->z, kQuestionScale, kQuestionScale, 0.0f, 0, 255,
                         191, 0, kQuestionBox, 0, 0, 0, GameMenuAlpha);
    GameMenuPanelIncludeText(printed, GameMenuAlpha);
    MenuItem(level, MenuText(717), GameMenuAlpha);
    MenuItem(level, MenuText(721), GameMenuAlpha);
}

// "No" or back closes the question. -> 1 when it did.
int QuestionDeclined(GameMenuLevel* level) {
    if (!(level->backPressed || (level->selectPressed && level->itemNow == 1))) return 0;
    GameMenuPop();
    return 1;
}

void RestartUpdate(GameMenuLevel* level) {
    if (QuestionDeclined(level) || !level->selectPressed) return;
    LevelLeavePrepare();
    WorldRestart();
    GameStateRestore();
    RestartFlag = 1;
    RestartMask |= 1;
    MenuSound(level, "MenuSelect");
}

void QuitUpdate(GameMenuLevel* level) {
    if (QuestionDeclined(level) || !level->selectPressed) return;
    MenuSound(level, "MenuSelect");
    if (level->parameter) {
        if (PauseSlot >= 0 && PauseSlot <= 1 && PlayerSlots[PauseSlot])
            PlayerSlots[PauseSlot]->stateFlags &= ~GOS_PLAYER;
        PlayerDrop(PauseSlot);
        if (GameCamera && GameCamera->mode != CAMERA_MODE_CUT) GameCameraBlend(GameCamera, 1.0f, 0.0f);
        MenuBackAction();
        return;
    }
    RequestLevelChange(CurrentArea == AREA_HUB ? LEVEL_TITLES : LEVEL_HUB);
}

}  // namespace

const GameMenuDef PauseMenuRow = {MENU_ID_PAUSE, nullptr, PauseDraw, PauseUpdate, nullptr, -1, -1, 0};
const GameMenuDef RestartMenuRow = {MENU_ID_RESTART, nullptr, QuestionDraw, RestartUpdate, nullptr, -1, -1, 0};
const GameMenuDef QuitMenuRow = {MENU_ID_QUIT, nullptr, QuestionDraw, QuitUpdate, nullptr, -1, -1, 0};

void PauseMenuOpen(int slot, int parameter) {
    GamePaused = 1;
    PauseSlot = slot;
    GameMenuPush(MENU_ID_PAUSE, -1);
    GameMenuPlayerSet(slot);
    if (GameMenuLevel* level = GameMenuCurrentLevel()) level->parameter = parameter;
}

void PauseMenuStep() {
    // The pausing player's start closes the pause menu again, as it opened it.
    if (GamePaused && GameMenuOpenId() == MENU_ID_PAUSE) {
        const ZePad* pad = ZePadRecord(PauseSlot);
        if (pad && (pad->pressed & ZE_PAD_START)) MenuBackAction();
        return;
    }
    if (GamePaused || GameMenuOpenId() != -1 || CutScenePlaying() || ScreenFade > -0.1f || NextLevel != -1) return;
    if (CurrentLevel == LEVEL_TITLES || CurrentLevel == LEVEL_CREDITS || LevelIsStatus(CurrentLevel)) return;
    // A level without a party (a cut-scene level whose cut scene cannot play: its files are missing) pauses
    // on player 1's start, so that the player can always quit it.
    const bool noParty = !PlayerSlots[0] && !PlayerSlots[1];
    for (int slot = 0; slot < 2; ++slot) {
        const ZePad* pad = ZePadRecord(slot);
        const bool pauses = PlayerControlled(slot) || (noParty && slot == 0);
        if (!pauses || !pad || !(pad->pressed & ZE_PAD_START)) continue;
        PauseMenuOpen(slot, slot == 1 && PlayerControlled(0) ? 1 : 0);
        return;
    }
}
