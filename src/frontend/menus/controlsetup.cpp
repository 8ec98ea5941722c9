// The controls screen.
#include "frontend/menus/controlsetup.h"

#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemissing.h"
#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "frontend/menus/apimenu.h"
#include "game/world/gameflow.h"

namespace {

// Indices into the keyboard record's held and pressed arrays, in the same numbering as the key
// codes of a control map.
enum {
    KEY_ESCAPE = 0x01,
    KEY_RETURN = 0x1C,
    KEY_F1 = 0x3B,
    KEY_F2 = 0x3C,
    KEY_UP = 0xC8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_DOWN = 0xD0,
};

// A full fade from 0 to 255 takes 255 / 0.15 = 1,700 ms, on opening as on leaving.
constexpr float kFadeSpeed = 0.15f;  // overlay alpha per millisecond
constexpr float kRowTop = 0.2f;
// Eleven rows run down from 0.2 to 0.2 - 10 * 0.08 = -0.6, which keeps the last one above the help
// lines starting at -0.72.
constexpr float kRowStep = 0.08f;
constexpr float kLabelX = -0.85f;
constexpr float kBindingX = 0.85f;
constexpr float kTitleY = 0.75f;
constexpr float kWarningY = 0.35f;
constexpr float kHelpTop = -0.72f;
constexpr float kHelpStep = -0.06f;
constexpr float kTextScale = 0.5f;
constexpr float kHelpScale = 0.4f;
constexpr const char* kBackdropName = "pc\\configbackdrop.dds";

// A key counts as down by the top bit of its byte. The index is not checked, so key must lie
// within the array.
bool Down(const uint8_t* keys, int key) { return (keys[key] & 0x80) != 0; }

// A row is not a map index: the map has 24 codes and the screen offers eleven of them, so the row
// goes through the position table.
int Position(const ControlScreen* screen) { return ControlActionPositions[screen->row]; }

// The binding a waiting screen takes this pass: the lowest newly pressed key that may be bound, else a
// control of joystick 0, else of joystick 1; -1 for none.
int NewBinding(const ControlScreen* screen, const ZeKeyboardState* keys) {
    // Starts at 1 because code 0 means unbound. Keys that may not be bound are passed over, so
    // Escape stays free for LeaveStep while the screen waits.
    for (int key = 1; key < ZE_INPUT_KEYS; ++key)
        if (Down(keys->pressed, key) && ControlKeyBindable(key)) return key;
    // Joystick controls count from 0 and -1 means none, hence >= 0. Control 5 of joystick 1 gives
    // 512 + 5 = 517.
    if (screen->joystick[0] >= 0) return ZE_CONTROL_CONTROLLER0 + screen->joystick[0];
    if (screen->joystick[1] >= 0) return ZE_CONTROL_CONTROLLER1 + screen->joystick[1];
    return -1;
}

// Moves the overlay by its signed speed and stops it at either end. A 16 ms pass changes alpha by
// 2.4, so opening goes from 255 to 252.6. The clamp also keeps alpha within the one byte that
// ControlSetupDraw shifts into the colour.
void OverlayStep(ControlScreen* screen, uint32_t elapsedMs) {
    if (screen->alphaSpeed == 0.0f) return;
    screen->alpha += screen->alphaSpeed * static_cast<float>(elapsedMs);
    if (screen->alpha <= 0.0f) {
        screen->alpha = 0.0f;
        screen->alphaSpeed = 0.0f;
    } else if (screen->alpha >= 255.0f) {
        screen->alpha = 255.0f;
        screen->alphaSpeed = 0.0f;
    }
}

// Escape leaves once the maps pass the exit check; otherwise the offending entry is selected and marked.
void LeaveStep(ControlScreen* screen, const ZeKeyboardState* keys) {
    // Escape has to be seen up once before it can leave, so an Escape still held from before the
    // screen opened does not close it at once.
    if (!Down(keys->held, KEY_ESCAPE) && screen->exitState != CONTROL_EXIT_LEAVING)
        screen->exitState = CONTROL_EXIT_ARMED;
    // Once the state is leaving, this return keeps a second Escape from storing the maps and
    // starting the fade again.
    if (screen->exitState != CONTROL_EXIT_ARMED || !Down(keys->pressed, KEY_ESCAPE)) return;
    const int offending = ControlMapsCheck(ZeControlMaps);
    if (offending == -1) {
        // The result is not looked at: the screen closes even when the write fails, and the maps
        // in memory stay in use.
        ControlMapsStore();
        screen->exitState = CONTROL_EXIT_LEAVING;
        screen->alphaSpeed = kFadeSpeed;
        return;
    }
    // The check numbers both players' entries in one run. Entry 14 gives player 14 / 11 = 1 and
    // row 14 % 11 = 3, the second player's fourth row.
    screen->player = offending / CONTROL_ACTIONS;
    screen->row = offending % CONTROL_ACTIONS;
    screen->warning = 1;
}

void Browse(ControlScreen* screen, const ZeKeyboardState* keys) {
    const bool cross = (screen->pad.pressed & ZE_PAD_CROSS) != 0;
    // Enter is tested as held, so without the released flag the press that opened the screen would
    // start a binding. Returning here also keeps the row and player fixed for the binding that
    // follows.
    if (screen->released && (cross || Down(keys->held, KEY_RETURN))) {
        screen->bindState = CONTROL_SELECT_HELD;
        return;
    }
    if (Down(keys->pressed, KEY_UP)) screen->row = screen->row == 0 ? CONTROL_ACTIONS - 1 : screen->row - 1;
    if (Down(keys->pressed, KEY_DOWN)) screen->row = screen->row == CONTROL_ACTIONS - 1 ? 0 : screen->row + 1;
    if (Down(keys->pressed, KEY_LEFT) || Down(keys->pressed, KEY_RIGHT)) screen->player = 1 - screen->player;
    if (Down(keys->pressed, KEY_F1)) {
        // F1 undoes every change since the screen opened, for both players. F2 leaves entryMaps
        // alone, so F1 can take the defaults back too. Either acts on the maps in memory, and the
        // file changes when Escape leaves.
        ZeControlMaps[0] = screen->entryMaps[0];
        ZeControlMaps[1] = screen->entryMaps[1];
    }
    if (Down(keys->pressed, KEY_F2)) {
        ZeControlMaps[0] = ControlSetupDefaults[0];
        ZeControlMaps[1] = ControlSetupDefaults[1];
    }
}

void Print(const char* text, float x, float y, float scale, int flags, const int* colour, int alpha) {
    ZeTextPrint(text, x, y, 1.0f, scale, scale, 0.0f, flags, colour[0], colour[1], colour[2], alpha);
}

}  // namespace

int ControlSetupEnter(ControlScreen* screen, int filter) {
    // This test comes before any write, so a refused entry leaves the screen, the selection word
    // and the maps as they were.
    if (!screen || !ZeInputKeyboardState()) return 0;
    *screen = ControlScreen{};
    screen->texts = ControlTexts(LanguageIndex);
    screen->filter = filter;
    screen->joystick[0] = screen->joystick[1] = -1;
    ZeInputPlayerFilter = -1;
    ControlSetupState = CONTROL_BROWSING;
    // The stored maps must be in place before the copy below, or F1 would go back to maps older
    // than the bindings file.
    ControlMapsFirstUse();
    screen->entryMaps[0] = ZeControlMaps[0];
    screen->entryMaps[1] = ZeControlMaps[1];
    screen->alpha = 255.0f;
    screen->alphaSpeed = -kFadeSpeed;
    screen->exitState = CONTROL_EXIT_ESC_HELD;
    // The texture is loaded only if this call returns non-zero. Otherwise backdrop stays 0, and
    // drawing and leaving both skip it.
    if (ZeMissingFileReport("ControlSetupScreen", kBackdropName, ZE_MISSING_TRACE))
        screen->backdrop = ZeTexLoadDDS(kBackdropName);
    ZeRndrFlush(6);
    return 1;
}

// Gathers what ControlSetupStep reads, so it has to run before it in every pass. The joystick
// entries are overwritten each time, so a press does not linger into the next pass.
void ControlSetupInput(ControlScreen* screen) {
    ZeInputKeyboardPoll();
    PadMapRead(&screen->pad, 0);
    screen->joystick[0] = ZeJoystickPressedControl(0);
    screen->joystick[1] = ZeJoystickPressedControl(1);
}

int ControlSetupStep(ControlScreen* screen, uint32_t elapsedMs) {
    const ZeKeyboardState* keys = ZeInputKeyboardState();
    if (!keys) return 0;
    screen->ms += elapsedMs;
    OverlayStep(screen, elapsedMs);
    const bool anyDown = keys->lastKey != 0;
    // Set once and not cleared again while the screen is open; Browse takes no confirmation before
    // it.
    if (!anyDown) screen->released = 1;
    // Tested right after the overlay step: at 255 the speed is 0 and drawing would omit the
    // overlay, so one more frame would flash the screen uncovered.
    if (screen->exitState == CONTROL_EXIT_LEAVING && screen->alpha >= 255.0f) return 0;
    LeaveStep(screen, keys);
    switch (screen->bindState) {
        case CONTROL_BROWSING:
            if (screen->exitState != CONTROL_EXIT_LEAVING) Browse(screen, keys);
            break;
        case CONTROL_SELECT_HELD:
            // Waits until the confirming press is over. Enter may itself be bound, and going on
            // too early could take that same press as the new binding.
            if (!Down(keys->held, KEY_RETURN) && !(screen->pad.pressed & ZE_PAD_CROSS)) screen->bindState = CONTROL_WAITING;
            break;
        case CONTROL_WAITING: {
            const int code = NewBinding(screen, keys);
            if (code == -1) break;
            // The code goes straight into the live map, then duplicates are cleared. If another
            // entry held the same key it is now 0, and the exit check will select it at the next
            // Escape.
            ZeControlMaps[screen->player].code[Position(screen)] = code;
            ControlConflictsClear(ZeControlMaps, screen->player, screen->row);
            screen->warning = 0;
            screen->bindState = CONTROL_BOUND;
            break;
        }
        case CONTROL_BOUND:
            // Browsing resumes when no key is down. A newly bound Enter, still held, would
            // otherwise open the next selection at once.
            if (!anyDown) screen->bindState = CONTROL_BROWSING;
            break;
        default: screen->bindState = CONTROL_BROWSING; break;
    }
    ControlSetupState = screen->bindState;
    return 1;
}

void ControlSetupDraw(const ControlScreen* screen) {
    const int width = Ze2DVirtualWidth * 16;
    const int height = Ze2DVirtualHeight * 16;
    if (screen->backdrop > 0) {
        static ZeMtl material;
        material = ZeMtl{};
        material.attrib.setCull(2);
        material.attrib.setZmode(3);
        material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 1.0f;
        material.alpha = 1.0f;
        material.tid = static_cast<int16_t>(screen->backdrop);
        ZeRndrRect2d(0, 0, width, height, 0xFF808080u, &material);
    }
    const ControlScreenTexts* texts = screen->texts ? screen->texts : ControlTexts(0);
    const int white[3] = {255, 255, 255};
    Print(texts->title[screen->player], 0.0f, kTitleY, kTextScale * 1.4f, 0, white, 128);
    if (screen->warning) {
        // Bit 0x100 of the clock changes every 256 ms, so the warning alternates between white and
        // blue.
        const int level = (screen->ms & 0x100) ? 15 : 255;
        const int colour[3] = {level, level, 255};
        Print(texts->warning, 0.0f, kWarningY, kTextScale, 0, colour, 128);
    }
    for (int i = 0; i < CONTROL_HELP_LINES; ++i)
        Print(texts->help[i], 0.0f, kHelpTop + i * kHelpStep, kHelpScale, 0, white, 128);
    for (int row = 0; row < CONTROL_ACTIONS; ++row) {
        const bool selected = row == screen->row;
        // The game's clocks stand still under the screen: the selected row blinks on the screen's own.
        const bool blink = screen->ms % 200 < 100;
        const int* colour = GameMenuItemColour(selected, blink);
        const float y = kRowTop - row * kRowStep;
        Print(texts->labels[row], kLabelX, y, kTextScale, ZE_TEXT_LEFT, colour, 128);
        const int code = ZeControlMaps[screen->player].code[ControlActionPositions[row]];
        // While the screen waits, the dots stand in for the old binding, which is still in the map
        // until a new code is taken.
        const char* binding = selected && screen->bindState == CONTROL_WAITING ? "..." : ControlBindingName(code);
        Print(binding, kBindingX, y, kTextScale, ZE_TEXT_RIGHT, colour, 128);
    }
    // A speed of 0 means the opening fade is over and alpha is 0, so there is nothing to cover.
    if (screen->alphaSpeed != 0.0f) {
        const uint32_t alpha = static_cast<uint32_t>(std::lround(screen->alpha));
        ZeRndrRect2d(0, 0, width, height, alpha << 24, nullptr);
    }
}

void ControlSetupLeave(ControlScreen* screen) {
    ControlSetupState = -1;
    ZeInputPlayerFilter = screen->filter;
    if (screen->backdrop > 0) ZeTexDelete(screen->backdrop);
    screen->backdrop = 0;
}

// Runs the screen as a nested loop: input, step, then drawing, until the step returns 0 or the
// program quits. Both ways out pass through ControlSetupLeave, which gives back the selection word
// and the backdrop. The screen record is static, but ControlSetupEnter clears it on every opening.
int ControlSetupScreen(int, int b, int, int, int e, int filter) {
    if (b != 0 || e == 0) return 0;
    static ControlScreen screen;
    if (!ControlSetupEnter(&screen, filter)) return 0;
    float frameTime = ReferenceFrameTime;
    for (;;) {
        if (!ZePumpMessages() || ze_quit_flag) {
            // The maps stay as they are for the rest of the run; only leaving with Escape stores them.
            ze_quit_flag = 1;
            break;
        }
        ControlSetupInput(&screen);
        frameTime = ZeFrameTimeNext(frameTime, ReferenceFrameTime * 5.0f);
        // The frame time is in seconds and the step takes whole milliseconds: 0.0167 becomes 17.
        if (!ControlSetupStep(&screen, static_cast<uint32_t>(std::lround(frameTime * 1000.0f)))) break;
        // An inactive window skips the drawing alone; input, fades and the exit go on.
        if (WindowActive) {
            if (ZeRndrBeginFrame(1)) {
                ZeRndrClear(15, 0u, 1.0f);
                ControlSetupDraw(&screen);
                ZeRndrEndFrame();
            }
            ZeRndrPresentFrame(1);
        }
        ZeFrameLimitStep();
    }
    ControlSetupLeave(&screen);
    return 0;
}
