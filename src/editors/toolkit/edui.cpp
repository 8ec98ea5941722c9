// The editor window toolkit: windows, the common item kinds, navigation, the text field and the sliders,
// the message box and the layout metrics.
#include "editors/toolkit/edui.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "editors/toolkit/eduicolour.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/core/zemissing.h"
#include "engine/pc/zepad.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"

// Builds windows as linked lists of items, sends pad input to the innermost window of a parent and
// child chain, and draws the chain from the outermost in. Each item carries its own update, draw,
// free and callback pointers, so the window code handles the kinds alike. A window owns its items,
// and deleting it first closes the windows opened under it. Drawing records the last item shown,
// which paging and scrolling read later, so they depend on an earlier draw. Repeat timers,
// keyboard case and slider speed are shared by the whole toolkit, as one window takes input at a
// time.
const uint32_t EdUiStandardColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};

float EdUiExtentWidth;
float EdUiExtentHeight;

namespace {

constexpr float kRepeatFirst = 1.0f / 3.0f;  // navigation: the first repeat of a held direction
constexpr float kRepeatNext = 1.0f / 6.0f;
constexpr float kKeyboardFirst = 20.0f;      // the on-screen keyboard's directions
constexpr float kSliderRate = 1.6276e-5f;    // position per unit of pressure per 1/60 s
constexpr float kSliderFineRate = 1.6276e-7f;
constexpr float kSliderFineGrowth = 1.05f;
constexpr float kStepIncrement = 0.05f;      // the step multiplier's growth per step while L1 or R1 is held
constexpr int kSliderHold = 30;              // frames of holding before the steps repeat
constexpr int kDisplayFrames = 60;
constexpr float kFontSize = 12.0f;           // the character size the editors draw at
constexpr uint32_t kWhite = 0x80ffffffu;
constexpr uint32_t kTitleBar = 0x80000000u;
constexpr uint32_t kMessageRed = 0x800000c0u;
constexpr uint32_t kMessageGreen = 0x8000c000u;

const char* const kUpperRows[4] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL_", "ZXCVBNM<>?"};
const char* const kLowerRows[4] = {"1234567890", "qwertyuiop", "asdfghjkl_", "zxcvbnm<>?"};

struct ToolkitState {
    EdUiItem* lastAdded;
    // The window that the last EdUiUpdate served. ForgetWindow clears it when that window is
    // freed, which lets EdUiUpdate notice that a callback deleted the window under it.
    EdUiWindow* inputWindow;
    EdUiWindow* messageBox;
    float upTimer, downTimer;
    float keyTimers[4];  // keyboard: up, down, left, right
    const char* const* rows;
    // Counts down while L1 or R1 is held on a slider; at 0 or below the slider steps every frame.
    int holdCounter;
    float stepMultiplier;
    // The slider speed while circle is held. It grows each frame and starts again once L2 and R2
    // are both released.
    float fineRate;
};
ToolkitState s_state = {nullptr, nullptr, nullptr, 0, 0, {0, 0, 0, 0}, kUpperRows, kSliderHold, 1.0f,
                        kSliderFineRate};

ZeMtl* Material() { return ZeRndr2DDefaultMaterial(); }

int Pressed(const ZePad* pad, int button) { return (pad->pressed & button) != 0; }
int Held(const ZePad* pad, int button) { return (pad->buttons & button) != 0; }

// A copy of text from the allocator (null for null).
char* OwnedCopy(const char* text) {
    if (!text) return nullptr;
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(ZE_ALLOC(int(length + 1)));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

void FreeText(char** text) {
    if (*text) ZE_FREE(*text);
    *text = nullptr;
}

// A format holds exactly one conversion of the wanted family (and any "%%"), so that what it prints
// cannot read an argument it was not given.
bool FormatTakesOne(const char* format, const char* conversions) {
    // "%.2f" passes for the float conversions. "%d %d" fails with two found, "50%%" fails with
    // none, and "%ld" fails because a length modifier is no wanted conversion.
    if (!format) return false;
    int found = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The end of the string is tested first because strchr also matches the terminator.
        // Returning here keeps the loop's step from going past the end after a lone "%".
        if (!*p || !strchr(conversions, *p)) return false;
        ++found;
    }
    return found == 1;
}

const char* const kTextFormat = "%s";
const char* const kFloatFormat = "(%1.03f)";
const char* const kIntFormat = "(%d)";

bool IsIntSlider(const EdUiItem* item) { return item->kind == EDUI_KIND_INT; }

// The slider's value as its format prints it.
void SliderValueText(const EdUiSlider* slider, char* out, int size) {
    // A slider whose format could not be allocated falls back to its kind's default.
    const char* format = slider->format ? slider->format : (IsIntSlider(slider) ? kIntFormat : kFloatFormat);
    // The value is stored as a float for both kinds, so an int slider must pass a real int to
    // match its %d.
    if (IsIntSlider(slider))
        snprintf(out, size_t(size), format, EdUiIntItemValue(slider));
    else
        snprintf(out, size_t(size), format, double(slider->value));
}

void TextValue(const EdUiText* text, char* out, int size) {
    snprintf(out, size_t(size), text->format ? text->format : kTextFormat, text->buffer);
}

float SliderPosition(const EdUiSlider* slider, float value) {
    // A minimum of −10 with a range of 40 puts the value 0 at 10 / 40 = 0.25. A range of 0 would
    // divide by zero, so it gives 0.
    return slider->range > 0.0f ? (value - slider->minimum) / slider->range : 0.0f;
}

void SliderNotify(EdUiWindow* window, EdUiSlider* slider) {
    if (slider->callback) slider->callback(window, slider, 0);
}

// The innermost window of a chain.
EdUiWindow* Innermost(EdUiWindow* window) {
    while (window && window->child) window = window->child;
    return window;
}

// Items from the top item to the last shown item, inclusive (0 when the window was not drawn yet).
int ShownCount(const EdUiWindow* window) {
    // Also 0 when the last shown item no longer follows the top. Callers take 0 as "page size
    // unknown" and do not page by it.
    if (!window->lastShown) return 0;
    int count = 0;
    for (const EdUiItem* item = window->top; item; item = item->next) {
        ++count;
        if (item == window->lastShown) return count;
    }
    return 0;
}

// One direction's repeat: fires on a new press and then while held, first after first, then every next.
bool Repeat(const ZePad* pad, int button, float* timer, float frameTime, float first, float next) {
    if (Pressed(pad, button)) {
        *timer = first;
        return true;
    }
    // The timer test stops a button that was already down before its press was seen from
    // repeating. With frames of 1/60 s, a first delay of 1/3 and a next of 1/6, a held direction
    // fires at once, after about 20 frames, then about every 10.
    if (!Held(pad, button) || *timer <= 0.0f) return false;
    *timer -= frameTime;
    if (*timer > 0.0f) return false;
    *timer = next;
    return true;
}

void PrintAligned(float x, float y, int alignment, const char* text) {
    ZeFontPrintfAligned(x, y, alignment, "%s", text ? text : "");
}

// The pen x (2D units) of a label aligned in a row at x of width toolkit units.
float AlignedX(int x, int width, int alignment) {
    if (alignment == EDUI_ALIGN_RIGHT) return float((x + width) * 16);
    // The same as (x + width / 2) × 16 but without losing the half: x 10 and width 5 give 25 × 8 =
    // 200, where whole division would give 192.
    if (alignment == EDUI_ALIGN_CENTRE) return float((x * 2 + width) * 8);
    return float(x * 16);
}

void RowBackground(int x, int y, int width, int rows, uint32_t colour) {
    // A toolkit unit is 16 2D units across and 8 down, and rows counts text lines. Every position
    // handed to the 2D renderer is scaled this way.
    ZeRndrRect2d(x * 16, y * 8, width * 16, rows * EdUiLineHeight() * 8, colour, Material());
}

// --- Button, choice, toggle, label ---

int MarkerRowDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    const int line = EdUiLineHeight();
    item->x = x;
    item->y = y;
    RowBackground(x, y, width, 1, item->colours[2]);
    ZeFontSetColour(item->colours[0]);
    PrintAligned(float(x * 16), float(y * 8 + EdUiTextOffset()), EDUI_ALIGN_LEFT, item->label);
    // A diamond of side L − 3 whose right corner lies one unit before the row's right end.
    const int side = line - 3 > 0 ? line - 3 : 0;
    const int right = (x + width - 1) * 16, left = right - side * 16, middle = (left + right) / 2;
    const int centre = y * 8 + line * 4, top = centre - side * 4, bottom = centre + side * 4;
    if (item->flags & EDUI_ON) {
        // The strip runs left, top, bottom, right, so its two triangles share the upright diagonal
        // and fill the diamond. The outline below goes round the corners instead and repeats the
        // left one to close.
        const int strip[8] = {left, centre, middle, top, middle, bottom, right, centre};
        ZeRndrTriStrip2d(strip, nullptr, 4, item->colours[0], Material());
    } else {
        const int outline[10] = {left, centre, middle, top, right, centre, middle, bottom, left, centre};
        ZeRndrLineStrip2d(outline, nullptr, 5, item->colours[0], Material());
    }
    return line;
}

EdUiButton* ButtonNew(int32_t kind, intptr_t id, const uint32_t colours[4], int on, int group,
                      EdUiCallback callback, const char* label) {
    EdUiButton* button = static_cast<EdUiButton*>(EdUiItemAlloc(sizeof(EdUiButton), kind, id, colours));
    if (!button) return nullptr;
    if (on) button->flags |= EDUI_ON;
    button->group = group;
    button->update = EdUiButtonUpdate;
    // Choices and toggles show their state by a filled or empty diamond; the other kinds made here
    // show it by the row's colours.
    button->draw = kind == EDUI_KIND_CHOICE || kind == EDUI_KIND_TOGGLE ? MarkerRowDraw : EdUiPlainRowDraw;
    button->callback = callback;
    EdUiItemSetText(button, label);
    return button;
}

// --- Text field ---

void TextFree(EdUiWindow* window, EdUiItem* item) {
    // The format goes first because EdUiItemFree releases the item that points to it.
    if (EdUiText* text = EdUiAsText(item)) FreeText(&text->format);
    EdUiItemFree(window, item);
}

int TextLength(const EdUiText* text) { return int(strnlen(text->buffer, EDUI_TEXT_BUFFER - 1)); }

// The editing copy's keys; returns 1 (it takes all input) or 0 when it was given back and freed.
int TextEdit(EdUiWindow* window, EdUiText* text, float frameTime, const ZePad* pad) {
    float* timers = s_state.keyTimers;
    const char* const* rows = s_state.rows;
    if (Repeat(pad, EDUI_PAD_DOWN, &timers[1], frameTime, kKeyboardFirst, kRepeatNext)) text->row = (text->row + 1) & 3;
    // Adding 3 and masking moves one row up with wrapping and no negative value: row 0 gives 3,
    // row 2 gives 1.
    if (Repeat(pad, EDUI_PAD_UP, &timers[0], frameTime, kKeyboardFirst, kRepeatNext)) text->row = (text->row + 3) & 3;
    const int rowLength = int(strlen(rows[text->row]));
    // The column is brought inside the new row before left and right use it, so the key lookup
    // below cannot run past the row's end.
    if (text->column >= rowLength) text->column = rowLength - 1;
    if (Repeat(pad, EDUI_PAD_LEFT, &timers[2], frameTime, kKeyboardFirst, kRepeatNext))
        text->column = text->column > 0 ? text->column - 1 : rowLength - 1;
    if (Repeat(pad, EDUI_PAD_RIGHT, &timers[3], frameTime, kKeyboardFirst, kRepeatNext))
        text->column = text->column + 1 < rowLength ? text->column + 1 : 0;

    int length = TextLength(text);
    // Holding both clears the text. With cursor and length at 0, the single L1 and R1 moves below
    // then do nothing.
    if (Held(pad, EDUI_PAD_L1) && Held(pad, EDUI_PAD_R1)) {
        text->buffer[0] = 0;
        text->cursor = length = 0;
    }
    if (text->cursor > length) text->cursor = length;
    if (Pressed(pad, EDUI_PAD_L1) && text->cursor > 0) --text->cursor;
    if (Pressed(pad, EDUI_PAD_R1) && text->cursor < length) ++text->cursor;
    if (Pressed(pad, EDUI_PAD_CROSS) && length < text->maxLength) {
        // The count includes the terminator. To put C into "ABD" at cursor 2, the two bytes "D"
        // and the end mark move up one, and the key is written into the gap.
        memmove(text->buffer + text->cursor + 1, text->buffer + text->cursor, size_t(length - text->cursor + 1));
        text->buffer[text->cursor++] = rows[text->row][text->column];
        ++length;
    }
    if (Pressed(pad, EDUI_PAD_SQUARE) && text->cursor > 0) {
        // The character before the cursor is overwritten by the tail, terminator included. The
        // length is not lowered, as nothing below reads it.
        memmove(text->buffer + text->cursor - 1, text->buffer + text->cursor, size_t(length - text->cursor + 1));
        --text->cursor;
    }
    if (Pressed(pad, EDUI_PAD_CIRCLE)) s_state.rows = s_state.rows == kUpperRows ? kLowerRows : kUpperRows;
    if (Pressed(pad, EDUI_PAD_TRIANGLE) && text->callback) {
        // The accept gives the copy back and deletes its window: nothing of it is touched afterwards.
        text->callback(window, text, pad->buttons);
        return 1;
    }
    return 1;
}

int TextUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad) {
    EdUiText* text = EdUiAsText(item);
    if (!text) return 0;
    // Field and editing copy share this routine. The copy returns 1, so EdUiUpdate skips its own
    // navigation and the directions move over the keys; a field returns 0 and leaves navigation
    // running.
    if (text->editing) return TextEdit(window, text, frameTime, pad);
    if (Pressed(pad, EDUI_PAD_CROSS)) EdUiTextEditStart(window, text);
    return 0;
}

int TextDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    EdUiText* text = EdUiAsText(item);
    const int line = EdUiLineHeight(), offset = EdUiTextOffset();
    item->x = x;
    item->y = y;
    const int on = (item->flags & EDUI_ON) != 0;
    if (text->editing) {
        // The keyboard: four rows of ten keys, a key a cell L wide; the edit text and its cursor below.
        RowBackground(x, y, width, 5, item->colours[2]);
        for (int row = 0; row < 4; ++row) {
            const char* keys = s_state.rows[row];
            for (int column = 0; keys[column]; ++column) {
                const char key[2] = {keys[column], 0};
                const bool chosen = row == text->row && column == text->column;
                ZeFontSetColour(item->colours[chosen ? 1 : 0]);
                PrintAligned(float((x + column * line) * 16), float((y + row * line) * 8 + offset), EDUI_ALIGN_LEFT,
                             key);
            }
        }
        const float penY = float((y + 4 * line) * 8 + offset);
        ZeFontSetColour(item->colours[1]);
        PrintAligned(float(x * 16), penY, EDUI_ALIGN_LEFT, text->buffer);
        // The XOR inverts the three colour bytes and keeps the top byte, so the cursor stands out
        // from the text at the same alpha.
        EdUiTextCursorDraw(text->buffer, text->cursor, float(x * 16), penY, item->colours[1] ^ 0x00ffffffu);
        return 5 * line;
    }
    // The 64 bytes over the text buffer leave room for what the format adds round the text;
    // snprintf cuts anything longer.
    char value[EDUI_TEXT_BUFFER + 64];
    TextValue(text, value, sizeof value);
    if (text->twoLine) {
        RowBackground(x, y, width, 2, item->colours[on ? 3 : 2]);
        ZeFontSetColour(item->colours[on ? 1 : 0]);
        PrintAligned(AlignedX(x, width, EDUI_ALIGN_CENTRE), float(y * 8 + offset), EDUI_ALIGN_CENTRE, item->label);
        PrintAligned(AlignedX(x, width, EDUI_ALIGN_CENTRE), float((y + line) * 8 + offset), EDUI_ALIGN_CENTRE, value);
        return 2 * line;
    }
    RowBackground(x, y, width, 1, item->colours[on ? 3 : 2]);
    ZeFontSetColour(item->colours[on ? 1 : 0]);
    ZeFontPrintfAligned(float(x * 16), float(y * 8 + offset), EDUI_ALIGN_LEFT, "%s%s", item->label ? item->label : "",
                        value);
    return line;
}

// The editing window: its close routine deletes it.
void EditWindowClose(EdUiWindow* window, EdUiWindow*) { EdUiDelete(window); }

// --- Sliders ---

void SliderFree(EdUiWindow* window, EdUiItem* item) {
    if (EdUiSlider* slider = EdUiAsSlider(item)) FreeText(&slider->format);
    EdUiItemFree(window, item);
}

// Value and position are two views of one setting and must change together: drawing and the
// triggers read the position, the steps and the text read the value.
void SliderSetValue(EdUiSlider* slider, float value) {
    slider->value = value;
    slider->position = SliderPosition(slider, value);
    slider->displayCounter = kDisplayFrames;
}

// One step down (direction −1) or up (+1), snapped to a multiple of the step and kept in range.
void SliderStep(EdUiWindow* window, EdUiSlider* slider, int direction) {
    const float delta = s_state.stepMultiplier * slider->step;
    if (delta == 0.0f || !std::isfinite(delta)) return;  // a step of 0 leaves the value
    const float maximum = slider->minimum + slider->range;
    float value = slider->value + float(direction) * delta;
    value = direction < 0 ? (value < slider->minimum ? slider->minimum : value)
                          : (value > maximum ? maximum : value);
    // Adding half a step away from zero before truncating rounds to the nearest multiple. From
    // 0.0104 with a step of 0.001, up gives 0.0114, then 0.0119 / 0.001 truncates to 11, so the
    // value becomes 0.011.
    const double snapped = std::trunc((value > 0.0f ? value + delta / 2.0f : value - delta / 2.0f) / delta);
    value = float(snapped * double(delta));
    // Snapping can leave the range again, hence the second clamp. With a minimum of 0, a range of
    // 10 and a step of 4, going up from 8 is cut to 10, snaps to 12 and is brought back to 10.
    if (value < slider->minimum) value = slider->minimum;
    if (value > maximum) value = maximum;
    SliderSetValue(slider, value);
    SliderNotify(window, slider);
    // Each step makes the next 5% of the base step larger, so a long hold speeds up. It goes back
    // to 1 on a frame with neither L1 nor R1 held.
    s_state.stepMultiplier += kStepIncrement;
}

int SliderUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad) {
    EdUiSlider* slider = EdUiAsSlider(item);
    if (!slider) return 0;
    const bool l1 = Held(pad, EDUI_PAD_L1), r1 = Held(pad, EDUI_PAD_R1);
    if (l1 && r1) {
        // L1 and R1 together set the value to zero, but only when the range contains it; otherwise
        // the value stays as it is.
        if (slider->minimum <= 0.0f && 0.0f <= slider->minimum + slider->range) {
            SliderSetValue(slider, 0.0f);
            SliderNotify(window, slider);
        }
        s_state.holdCounter = kSliderHold;
        return 0;
    }
    if (l1 || r1) {
        --s_state.holdCounter;
        // The press steps at once. The counter starts at 30 and drops on each held frame, so from
        // the thirtieth frame on the slider steps every frame.
        if (Pressed(pad, l1 ? EDUI_PAD_L1 : EDUI_PAD_R1) || s_state.holdCounter <= 0)
            SliderStep(window, slider, l1 ? -1 : 1);
        return 0;
    }
    s_state.holdCounter = kSliderHold;
    s_state.stepMultiplier = 1.0f;
    // With L1 and R1 up, the pressures of L2 and R2 move the position smoothly; pressing both
    // equally cancels out.
    const int down = pad->pressure[ZE_PAD_PRESSURE_L2], up = pad->pressure[ZE_PAD_PRESSURE_R2];
    if (!down && !up) {
        s_state.fineRate = kSliderFineRate;
        return 0;
    }
    float rate = kSliderRate;
    if (Held(pad, EDUI_PAD_CIRCLE)) {
        // The slow rate is used first and then grown by 5%, so fine movement starts at a hundredth
        // of the normal speed and gains while the trigger stays down.
        rate = s_state.fineRate;
        s_state.fineRate *= kSliderFineGrowth;
    }
    // Scaling by frameTime × 60 makes the speed independent of the frame rate. A net pressure of
    // 100 for 1/60 s moves the position by about 0.0016, which on a range of 1000 is a change of
    // about 1.6.
    float position = slider->position + float(up - down) * (frameTime * 60.0f) * rate;
    position = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
    if (slider->range <= 0.0f) position = 0.0f;
    slider->position = position;
    slider->value = slider->range * position + slider->minimum;
    slider->displayCounter = kDisplayFrames;
    SliderNotify(window, slider);
    return 0;
}

int SliderDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    EdUiSlider* slider = EdUiAsSlider(item);
    const int line = EdUiLineHeight();
    const int on = (item->flags & EDUI_ON) != 0;
    item->x = x;
    item->y = y;
    RowBackground(x, y, width, 2, item->colours[on ? 3 : 2]);
    char value[128];
    SliderValueText(slider, value, sizeof value);
    ZeFontSetColour(item->colours[on ? 1 : 0]);
    ZeFontPrintfAligned(AlignedX(x, width, EDUI_ALIGN_CENTRE), float(y * 8 + EdUiTextOffset()), EDUI_ALIGN_CENTRE,
                        "%s%s", item->label ? item->label : "", value);
    // EdUiFloatItemSet does not clamp, so a value outside the range is possible. It is printed as
    // it is, but its marker is left out.
    if (slider->position >= 0.0f && slider->position <= 1.0f) {
        const int px = int((float(x + 1) + slider->position * float(width - 2)) * 16.0f);
        const int top = (y + line) * 8, bottom = (y + 2 * line) * 8;
        // Three lines one unit apart make the marker thick. The inset of 1 and the width less 2
        // keep the outer lines within the row at both ends: position 0 starts at x and position 1
        // ends at x + width.
        for (int dx = -16; dx <= 16; dx += 16) ZeRndrLine2d(px + dx, top, px + dx, bottom, item->colours[0], Material());
    }
    if (slider->displayCounter > 0) --slider->displayCounter;
    return 2 * line;
}

EdUiSlider* SliderNew(int32_t kind, intptr_t id, const uint32_t colours[4], int group, EdUiCallback callback,
                      float minimum, float range, float value, const char* label) {
    EdUiSlider* slider = static_cast<EdUiSlider*>(EdUiItemAlloc(sizeof(EdUiSlider), kind, id, colours));
    if (!slider) return nullptr;
    slider->group = group;
    slider->update = SliderUpdate;
    slider->draw = SliderDraw;
    slider->free = SliderFree;
    slider->callback = callback;
    slider->minimum = minimum;
    slider->range = range;
    slider->step = kind == EDUI_KIND_INT ? 1.0f : 0.001f;
    slider->format = OwnedCopy(kind == EDUI_KIND_INT ? kIntFormat : kFloatFormat);
    EdUiItemSetText(slider, label);
    SliderSetValue(slider, value);
    // The callback already runs while the slider is being made, with a null window and before the
    // caller has the pointer. Slider callbacks must cope with both.
    SliderNotify(nullptr, slider);
    return slider;
}

// --- Windows ---

// Forgets every toolkit pointer into a window about to be freed.
void ForgetWindow(EdUiWindow* window) {
    if (s_state.inputWindow == window) s_state.inputWindow = nullptr;
    if (s_state.messageBox == window) s_state.messageBox = nullptr;
    // The picker's item pointers belong to its window, so they are dropped along with it.
    if (EdUiPicker.window == window) {
        EdUiPicker.window = nullptr;
        EdUiPicker.field = nullptr;
        EdUiPicker.label = nullptr;
        EdUiPicker.swatch = nullptr;
    }
}

void MessageBoxClose(EdUiWindow* window, EdUiWindow*) { EdUiDelete(window); }

int ItemWidth(EdUiItem* item) {
    const int line = EdUiLineHeight();
    switch (item->kind) {
        // Ten cells a line high and wide, the room one row of the on-screen keyboard takes.
        case EDUI_KIND_TEXT: return 10 * line;
        case EDUI_KIND_CHOICE:
        case EDUI_KIND_TOGGLE: return line + int(ZeFontTextExtent(item->label ? item->label : ""));
        case EDUI_KIND_FLOAT:
        case EDUI_KIND_INT: {
            EdUiSlider* slider = EdUiAsSlider(item);
            char text[EDUI_TEXT_BUFFER + 128];
            const float saved = slider->value;
            // Measured with the value at 0 so that the width does not depend on the present
            // setting. The value is put back at once, with no callback and no change of position.
            slider->value = 0.0f;
            char value[128];
            SliderValueText(slider, value, sizeof value);
            slider->value = saved;
            snprintf(text, sizeof text, "%s%s", item->label ? item->label : "", value);
            return int(ZeFontTextExtent(text));
        }
        default: return int(ZeFontTextExtent(item->label ? item->label : ""));
    }
}

// Sets the window's font current at the editors' size, and puts back the font and scale it found.
class FontScope {
public:
    // The members are set before the body runs, so the font and scale are saved before Use changes
    // them.
    explicit FontScope(const EdUiWindow* window) : font_(ZeFontGetCurrent()), scale_(ZeFontGetScale()) {
        Use(window);
    }
    ~FontScope() {
        ZeFontSet(font_);
        ZeFontSetScale(scale_);
    }
    // Static so that a chain can switch fonts window by window under one scope, which restores the
    // caller's font at the end.
    static void Use(const EdUiWindow* window) {
        ZeFontSet(window->font);
        ZeFontSetSize(kFontSize, kFontSize);
    }

private:
    ZeFont* font_;
    float scale_;
};

// Items from item forward to target (0 for the item itself), or -1 when target does not follow it.
int Distance(const EdUiItem* item, const EdUiItem* target) {
    for (int count = 0; item; item = item->next, ++count)
        if (item == target) return count;
    return -1;
}

// Keeps the current item in view: one before the top becomes the top; one that lies after the last item
// shown at the previous draw moves the top on by as many items as it lies beyond.
void KeepCurrentInView(EdUiWindow* window, EdUiItem* current) {
    if (!current || !window->top) return;
    if (Distance(window->top, current) < 0) {
        window->top = current;
        return;
    }
    if (!window->lastShown || Distance(window->top, window->lastShown) < 0) return;
    // With items 0 to 9, top 2 and last shown 6, moving to item 7 gives a distance of 1, so the
    // top goes to 3. An item still in view gives −1 or 0 and moves nothing.
    for (int beyond = Distance(window->lastShown, current); beyond > 0 && window->top->next; --beyond)
        window->top = window->top->next;
}

void DrawWindow(EdUiWindow* window) {
    FontScope::Use(window);
    const int line = EdUiLineHeight(), offset = EdUiTextOffset();
    int y = window->y;
    if (window->title) {
        ZeRndrRect2d(window->x * 16, y * 8, window->width * 16, line * 8, kTitleBar, Material());
        ZeFontSetColour(kWhite);
        PrintAligned(AlignedX(window->x, window->width, EDUI_ALIGN_CENTRE), float(y * 8 + offset), EDUI_ALIGN_CENTRE,
                     window->title);
        y += line;
    }
    // With no current item the first is framed, the same one that EdUiUpdate will choose, but the
    // window itself is not changed here.
    EdUiItem* focused = window->current ? window->current : window->first;
    KeepCurrentInView(window, focused);
    const int bottom = window->y + window->height;
    EdUiItem* item = window->top;
    // The height is tested before a row is drawn, so the last row may reach below the bottom when
    // it does not fit whole.
    for (; item && y < bottom; item = item->next) {
        y += EdUiDrawItem(item, window->x, y, window->width, item == focused);
        window->lastShown = item;
        // Rows without height would never reach the bottom, so the loop stops after one item.
        if (line <= 0) break;  // without a font nothing has a height
    }
    // The window fits what it shows: with every item shown the frame closes under the last row; items left
    // over fill the height given.
    const int height = item ? window->height : y - window->y;
    ZeRndrRectFrame2d(window->x * 16, window->y * 8, window->width * 16, height * 8, kWhite, Material());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Casts.

EdUiButton* EdUiAsButton(EdUiItem* item) {
    // The kind decides whether the downcast is valid, so a new kind built on EdUiButton must be
    // added here, or its callback is never reached through EdUiButtonUpdate.
    if (!item) return nullptr;
    switch (item->kind) {
        case EDUI_KIND_BUTTON:
        case EDUI_KIND_CHOICE:
        case EDUI_KIND_TOGGLE:
        case EDUI_KIND_LABEL:
        case EDUI_KIND_SWATCH:
        case EDUI_KIND_GREY_SWATCH:
        case EDUI_KIND_PRESET:
        case EDUI_KIND_GREY_PRESET: return static_cast<EdUiButton*>(item);
        default: return nullptr;
    }
}

EdUiText* EdUiAsText(EdUiItem* item) {
    return item && item->kind == EDUI_KIND_TEXT ? static_cast<EdUiText*>(item) : nullptr;
}

EdUiSlider* EdUiAsSlider(EdUiItem* item) {
    return item && (item->kind == EDUI_KIND_FLOAT || item->kind == EDUI_KIND_INT) ? static_cast<EdUiSlider*>(item)
                                                                                    : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Windows.

EdUiWindow* EdUiWindowNew(int x, int y, int width, int height, ZeFont* font, EdUiCloseRoutine close,
                          const char* title) {
    const size_t titleBytes = title ? strlen(title) + 1 : 0;
    // The title is copied behind the window in the same block, so one free releases both and the
    // caller's string need not last.
    void* block = ZE_ALLOC(int(sizeof(EdUiWindow) + titleBytes));
    if (!block) return nullptr;
    EdUiWindow* window = new (block) EdUiWindow{};
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->font = font;
    window->close = close;
    if (title) {
        char* text = reinterpret_cast<char*>(window + 1);
        memcpy(text, title, titleBytes);
        window->title = text;
    }
    return window;
}

EdUiItem* EdUiAddItem(EdUiWindow* window, EdUiItem* item) {
    if (!item) return nullptr;
    if (!window) {
        // Without a window the item is freed here. The caller must not use its pointer after a
        // null result.
        if (item->free) item->free(nullptr, item);
        return nullptr;
    }
    item->next = nullptr;
    item->previous = window->last;
    if (window->last)
        window->last->next = item;
    else
        window->first = item;
    window->last = item;
    // A new item makes the old scroll position stale: the view starts at the first item again, and
    // paging waits for the next draw.
    window->top = window->first;
    window->lastShown = nullptr;
    s_state.lastAdded = item;
    return item;
}

int EdUiOpenChild(EdUiWindow* window, EdUiWindow* child) {
    // A child that already has a parent is refused, so a window stands in one chain at a time. It
    // is hung under the innermost window, which need not be the one passed in.
    if (!window || !child || child->parent || child == window) return 0;
    EdUiWindow* innermost = Innermost(window);
    child->parent = innermost;
    innermost->child = child;
    return 1;
}

int EdUiCloseChild(EdUiWindow* window) {
    if (!window) return 0;
    // Takes the chain apart from the inner end. It only unlinks: no window is freed and no close
    // routine is called. The result is 0 for a window without a parent, even when its children
    // were detached.
    if (window->child) EdUiCloseChild(window->child);
    if (!window->parent) return 0;
    if (window->parent->child == window) window->parent->child = nullptr;
    window->parent = nullptr;
    return 1;
}

void EdUiFreeItems(EdUiWindow* window) {
    if (!window) return;
    EdUiItem* item = window->first;
    while (item) {
        // Read before the free routine releases the item.
        EdUiItem* next = item->next;
        if (s_state.lastAdded == item) s_state.lastAdded = nullptr;
        if (item->free) item->free(window, item);
        item = next;
    }
    // Cleared after the loop because EdUiItemFree sets the top to the first item again at each
    // call.
    window->first = window->last = window->current = window->top = window->lastShown = nullptr;
}

void EdUiDelete(EdUiWindow* window) {
    if (!window) return;
    // The child chain first, innermost first: each detached and handed to its close routine.
    while (window->child) {
        EdUiWindow* innermost = Innermost(window);
        EdUiWindow* parent = innermost->parent;
        // Unlinking before the close routine makes the loop end even when that routine is null or
        // keeps its window for later use. The parent is saved above because this call clears it.
        EdUiCloseChild(innermost);
        if (innermost->close) innermost->close(innermost, parent);
    }
    EdUiCloseChild(window);
    EdUiFreeItems(window);
    ForgetWindow(window);
    ZE_FREE(window);
}

void EdUiWindowFitWidth(EdUiWindow* window, int margin) {
    if (!window) return;
    // Text widths depend on the current font, so the window's own font must be set while its items
    // are measured.
    FontScope scope(window);
    int widest = window->title ? int(ZeFontTextExtent(window->title)) : 0;
    for (EdUiItem* item = window->first; item; item = item->next) {
        const int width = ItemWidth(item);
        if (width > widest) widest = width;
    }
    window->width = margin + widest;
}

int EdUiUpdate(EdUiWindow* window, float frameTime, const ZePad* pad) {
    if (!pad || !window) return 0;
    window = Innermost(window);
    s_state.inputWindow = window;
    if (!window->current) window->current = window->first;
    EdUiItem* current = window->current;
    if (!current) return 0;
    // An inactive item can still be reached and framed, but its own input and update are skipped;
    // moving on and going back still work from it.
    const bool active = !(current->flags & EDUI_INACTIVE);
    if (current->input && pad->buttons && active && current->input(window, current, pad->buttons, pad->pressed))
        return 0;
    // Checked in this order on purpose: if the item's callback freed the window, ForgetWindow has
    // cleared inputWindow, and the first test ends the call before the window is read.
    if (active && current->update && current->update(window, current, frameTime, pad)) return 0;
    // The item may have closed the window's chain or opened a child: only an unchanged window goes on.
    if (s_state.inputWindow != window || window->child || window->current != current) return 0;

    const bool up = Repeat(pad, EDUI_PAD_UP, &s_state.upTimer, frameTime, kRepeatFirst, kRepeatNext);
    // Both repeats are evaluated each frame, before the branches below, so each timer keeps
    // running whichever direction is acted on.
    const bool down = Repeat(pad, EDUI_PAD_DOWN, &s_state.downTimer, frameTime, kRepeatFirst, kRepeatNext);
    if (!(window->flags & EDUI_WINDOW_PINNED)) {
        if (Held(pad, EDUI_PAD_LEFT)) {
            // A harder press moves the window faster: a pressure of 160 gives 10 units a frame,
            // and anything below 32 gives 1.
            const int step = pad->pressure[ZE_PAD_PRESSURE_LEFT] / 16;
            window->x -= step > 1 ? step : 1;
        }
        if (Held(pad, EDUI_PAD_RIGHT)) {
            const int step = pad->pressure[ZE_PAD_PRESSURE_RIGHT] / 16;
            window->x += step > 1 ? step : 1;
        }
    }
    const bool l2 = Held(pad, EDUI_PAD_L2), r2 = Held(pad, EDUI_PAD_R2);
    const int shown = ShownCount(window);
    if ((up || down) && r2 && shown > 0) {
        if (down) {
            // Moves only the current item, by one page or to the end. The top follows at the next
            // draw through KeepCurrentInView.
            for (int i = 0; i < shown && window->current->next; ++i) window->current = window->current->next;
        } else {
            // Paging up counts from the top item, not the current one, and takes the top along.
            // With item 10 on top and five shown, both go to item 5.
            window->current = window->top;
            for (int i = 0; i < shown && window->current->previous; ++i) {
                window->current = window->current->previous;
                window->top = window->current;
            }
        }
    } else if (up) {
        while (window->current->previous) {
            const bool wasTop = window->current == window->top;
            window->current = window->current->previous;
            // The view scrolls up only when the current item was already at its top. With L2 held
            // the loop goes on to the first item.
            if (wasTop) window->top = window->current;
            if (!l2) break;
        }
    } else if (down) {
        if (window->current->next) {
            window->current = window->current->next;
            if (l2) {
                // The last page: the top as many items before the last as the window showed.
                window->current = window->last;
                EdUiItem* top = window->last;
                // Counting starts at 1 because the last item itself fills one row: with five shown
                // out of twenty, the top goes back four, to the sixteenth.
                for (int i = 1; i < shown && top->previous; ++i) top = top->previous;
                if (shown > 0) window->top = top;
            }
        }
    } else if (Pressed(pad, EDUI_PAD_TRIANGLE)) {
        EdUiWindow* parent = window->parent;
        if (parent) EdUiCloseChild(window);
        // Input is handed to the parent before the close routine may free the window. A routine
        // that opens a message then finds a live window to put it under.
        if (s_state.inputWindow == window) s_state.inputWindow = parent;
        if (window->close) window->close(window, parent);
    }
    return 0;
}

void EdUiDraw(EdUiWindow* window) {
    if (!window) return;
    FontScope scope(window);
    // Parents come first, so each child is painted over the window it was opened from.
    for (; window; window = window->child) DrawWindow(window);
}

int EdUiDrawItem(EdUiItem* item, int x, int y, int width, int focused) {
    if (!item || !item->draw) return 0;
    const int height = item->draw(nullptr, item, x, y, width);
    if (focused)
        ZeRndrRectFrame2d((x + 1) * 16, y * 8, width * 16 - 16, height * 8 - 8, kWhite, Material());
    EdUiDrawItemFinish(item, x, y, width, height);
    return height;
}

void EdUiDrawItemFinish(EdUiItem*, int, int, int, int) {}

// ---------------------------------------------------------------------------------------------------
// Items.

EdUiItem* EdUiItemAlloc(int size, int32_t kind, intptr_t id, const uint32_t colours[4]) {
    // A smaller block could not hold the common fields written below.
    if (size < int(sizeof(EdUiItem))) return nullptr;
    void* block = ZE_ALLOC(size);
    if (!block) return nullptr;
    // Callers rely on the zero fill: flags are clear, and routines, links and texts are null until
    // set.
    memset(block, 0, size_t(size));
    EdUiItem* item = static_cast<EdUiItem*>(block);
    item->kind = kind;
    item->id = id;
    item->alignment = EDUI_ALIGN_CENTRE;
    if (colours) memcpy(item->colours, colours, sizeof item->colours);
    item->free = EdUiItemFree;
    return item;
}

void EdUiItemFree(EdUiWindow* window, EdUiItem* item) {
    if (!item) return;
    FreeText(&item->label);
    if (s_state.lastAdded == item) s_state.lastAdded = nullptr;
    ZE_FREE(item);
    // The list links are not mended here, so an item still in a window must be freed along with
    // the rest through EdUiFreeItems.
    if (window) window->top = window->first;
}

EdUiButton* EdUiItemNew(intptr_t id, const uint32_t colours[4], int on, int group, EdUiCallback callback,
                        const char* label) {
    return ButtonNew(EDUI_KIND_BUTTON, id, colours, on, group, callback, label);
}

EdUiButton* EdUiChoiceItemNew(intptr_t id, const uint32_t colours[4], int on, int group, EdUiCallback callback,
                              const char* label) {
    return ButtonNew(EDUI_KIND_CHOICE, id, colours, on, group, callback, label);
}

EdUiButton* EdUiToggleItemNew(intptr_t id, const uint32_t colours[4], int on, int group, EdUiCallback callback,
                              const char* label) {
    return ButtonNew(EDUI_KIND_TOGGLE, id, colours, on, group, callback, label);
}

EdUiButton* EdUiLabelItemNew(intptr_t id, const uint32_t colours[4], const char* label) {
    EdUiButton* item = ButtonNew(EDUI_KIND_LABEL, id, colours, 0, 0, nullptr, label);
    // Without an update a label ignores cross, though navigation still stops on it.
    if (item) item->update = nullptr;
    return item;
}

EdUiText* EdUiTextItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label) {
    EdUiText* text = static_cast<EdUiText*>(EdUiItemAlloc(sizeof(EdUiText), EDUI_KIND_TEXT, id, colours));
    if (!text) return nullptr;
    text->update = TextUpdate;
    text->draw = TextDraw;
    text->free = TextFree;
    text->callback = callback;
    text->maxLength = EDUI_TEXT_MAX;
    text->format = OwnedCopy(kTextFormat);
    EdUiItemSetText(text, label);
    // The case is shared by all fields. Since EdUiTextEditStart makes its copy through this
    // routine, each edit begins in upper case.
    s_state.rows = kUpperRows;
    return text;
}

EdUiSlider* EdUiFloatItemNew(intptr_t id, const uint32_t colours[4], int group, EdUiCallback callback,
                             float minimum, float range, float value, const char* label) {
    return SliderNew(EDUI_KIND_FLOAT, id, colours, group, callback, minimum, range, value, label);
}

EdUiSlider* EdUiIntItemNew(intptr_t id, const uint32_t colours[4], int group, EdUiCallback callback, int minimum,
                           int range, int value, const char* label) {
    return SliderNew(EDUI_KIND_INT, id, colours, group, callback, float(minimum), float(range), float(value), label);
}

void EdUiFloatItemSetFormat(EdUiItem* item, const char* format) {
    EdUiSlider* slider = EdUiAsSlider(item);
    if (!slider) return;
    const bool whole = IsIntSlider(slider);
    // An unsuitable format is replaced by the default for the kind, so SliderValueText can pass
    // its one argument without checking again.
    if (!FormatTakesOne(format, whole ? "di" : "fFeEgG")) format = whole ? kIntFormat : kFloatFormat;
    FreeText(&slider->format);
    slider->format = OwnedCopy(format);
}

void EdUiFloatItemSetStep(EdUiItem* item, float step) {
    if (EdUiSlider* slider = EdUiAsSlider(item)) slider->step = step;
}

void EdUiFloatItemSet(EdUiItem* item, float value, int show, int notify) {
    EdUiSlider* slider = EdUiAsSlider(item);
    if (!slider) return;
    // Set as given, with no clamp to the range. The null window passed on notify is the same as at
    // creation.
    slider->value = value;
    slider->position = SliderPosition(slider, value);
    if (show) slider->displayCounter = kDisplayFrames;
    if (notify) SliderNotify(nullptr, slider);
}

int EdUiIntItemValue(const EdUiItem* item) {
    const EdUiSlider* slider = EdUiAsSlider(const_cast<EdUiItem*>(item));
    // A NaN does not equal itself, and it gives 0.
    if (!slider || !(slider->value == slider->value)) return 0;
    // A cast of a float outside the int range is undefined, so both ends are caught first. As a
    // float 2147483647 rounds up to 2147483648, so every value below the test fits.
    if (slider->value >= 2147483647.0f) return 2147483647;
    if (slider->value <= -2147483648.0f) return -2147483647 - 1;
    return int(slider->value);
}

void EdUiItemSetText(EdUiItem* item, const char* text) {
    if (!item) return;
    FreeText(&item->label);
    item->label = OwnedCopy(text);
}

void EdUiTextItemSetText(EdUiItem* item, const char* text) {
    EdUiText* field = EdUiAsText(item);
    if (!field) return;
    // The precision cuts the text to the field's maximum, and the buffer size bounds it as well.
    // The cursor is then pulled back if the new text is shorter.
    snprintf(field->buffer, sizeof field->buffer, "%.*s", int(field->maxLength), text ? text : "");
    const int length = TextLength(field);
    if (field->cursor > length) field->cursor = length;
}

void EdUiTextItemSetMax(EdUiItem* item, int maxLength) {
    EdUiText* field = EdUiAsText(item);
    if (!field) return;
    field->maxLength = int16_t(maxLength < 0 ? 0 : (maxLength > EDUI_TEXT_MAX ? EDUI_TEXT_MAX : maxLength));
    // Lowering the maximum cuts text already in the field; the callback is not told.
    if (TextLength(field) > field->maxLength) field->buffer[field->maxLength] = 0;
    const int length = TextLength(field);
    if (field->cursor > length) field->cursor = length;
}

void EdUiTextItemSetFormat(EdUiItem* item, const char* format) {
    EdUiText* field = EdUiAsText(item);
    if (!field) return;
    FreeText(&field->format);
    field->format = OwnedCopy(FormatTakesOne(format, "s") ? format : kTextFormat);
}

void EdUiItemSelect(EdUiWindow* window, EdUiItem* item) {
    if (!item) return;
    // A toggle flips. A choice turns on and clears the other choices of its group, so pressing the
    // chosen one again keeps it on. Other kinds keep their flags.
    if (item->kind == EDUI_KIND_TOGGLE) {
        item->flags ^= EDUI_ON;
    } else if (item->kind == EDUI_KIND_CHOICE) {
        item->flags |= EDUI_ON;
        if (window)
            for (EdUiItem* other = window->first; other; other = other->next)
                if (other != item && other->kind == EDUI_KIND_CHOICE && other->group == item->group)
                    other->flags &= uint8_t(~EDUI_ON);
    }
}

void EdUiOpenSubmenu(EdUiWindow* window, EdUiItem* item, int) {
    if (!window || !item) return;
    // The item's id holds the submenu's address. A submenu that is already open somewhere is
    // refused by EdUiOpenChild and keeps its place.
    EdUiWindow* submenu = reinterpret_cast<EdUiWindow*>(item->id);
    if (!submenu || !EdUiOpenChild(window, submenu)) return;
    submenu->x = item->x + EDUI_CHILD_DX;
    // The top sits at 50, or higher when the submenu would otherwise run past the foot of the
    // screen.
    submenu->y = EDUI_SCREEN_HEIGHT - submenu->height < 50 ? EDUI_SCREEN_HEIGHT - submenu->height : 50;
    item->flags &= uint8_t(~EDUI_ON);
}

void EdUiCloseSubmenu(EdUiWindow* window, EdUiItem*, int) { EdUiCloseChild(window); }

// Edits a copy in a window of its own, with the field's address as the copy's id. The field keeps
// its old text until the copy is accepted; if the window is deleted another way, the edit is
// dropped.
EdUiWindow* EdUiTextEditStart(EdUiWindow* window, EdUiItem* item) {
    EdUiText* field = EdUiAsText(item);
    if (!window || !field) return nullptr;
    EdUiWindow* edit = EdUiWindowNew(window->x + EDUI_CHILD_DX, window->y + EDUI_CHILD_DY, 0, 0, window->font,
                                     EditWindowClose, field->label ? field->label : "Edit");
    EdUiText* copy = edit ? EdUiTextItemNew(reinterpret_cast<intptr_t>(field), field->colours, EdUiTextEditAccept,
                                            nullptr)
                          : nullptr;
    if (!copy) {
        if (edit) EdUiDelete(edit);
        return nullptr;
    }
    copy->editing = 1;
    copy->maxLength = field->maxLength;
    // The whole buffer is copied and then ended by hand, so the length taken next stays inside it.
    memcpy(copy->buffer, field->buffer, sizeof copy->buffer);
    copy->buffer[EDUI_TEXT_BUFFER - 1] = 0;
    copy->cursor = TextLength(copy);
    EdUiAddItem(edit, copy);
    edit->current = copy;
    int line = 0;
    {
        FontScope scope(edit);
        line = EdUiLineHeight();
    }
    EdUiWindowFitWidth(edit, EDUI_MARGIN);
    // The keyboard's ten keys need ten cells, even when the title is narrower.
    if (edit->width < 10 * line + EDUI_MARGIN) edit->width = 10 * line + EDUI_MARGIN;
    // One line for the title, four for the keys and one for the text being edited.
    edit->height = 6 * line;
    if (!EdUiOpenChild(window, edit)) {
        EdUiDelete(edit);
        return nullptr;
    }
    return edit;
}

void EdUiTextEditAccept(EdUiWindow* window, EdUiItem* item, int held) {
    EdUiText* copy = EdUiAsText(item);
    if (!window || !copy) return;
    EdUiText* field = EdUiAsText(reinterpret_cast<EdUiItem*>(copy->id));
    // Saved first because EdUiCloseChild clears it, and the field's callback must get the field's
    // own window.
    EdUiWindow* parent = window->parent;
    // Detached before the field's callback runs, so that a callback that closes the field's window cannot
    // free the editing window under this call.
    EdUiCloseChild(window);
    if (field) {
        EdUiTextItemSetText(field, copy->buffer);
        field->cursor = TextLength(field);
        if (field->callback) field->callback(parent, field, held);
    }
    EdUiDelete(window);
}

void EdUiTextCursorDraw(const char* text, int cursor, float x, float y, uint32_t colour) {
    char before[EDUI_TEXT_BUFFER];
    const int length = text ? int(strnlen(text, EDUI_TEXT_BUFFER - 1)) : 0;
    if (cursor < 0) cursor = 0;
    if (cursor > length) cursor = length;
    memcpy(before, text ? text : "", size_t(cursor));
    before[cursor] = 0;
    // Only the text before the cursor is measured, so the line stands at the left edge of the
    // character it points to.
    const int penX = int(x + ZeFontTextWidth(before));
    ZeRndrLine2d(penX, int(y), penX, int(y) + EdUiLineHeight() * 8, colour, Material());
}

int EdUiButtonUpdate(EdUiWindow* window, EdUiItem* item, float, const ZePad* pad) {
    if (!item || !Pressed(pad, EDUI_PAD_CROSS)) return 0;
    // The state changes before the callback runs, so the callback reads the new setting. It may
    // delete the item, so nothing of it is read afterwards.
    EdUiItemSelect(window, item);
    EdUiButton* button = EdUiAsButton(item);
    if (button && button->callback) button->callback(window, item, pad->buttons);
    return 0;
}

int EdUiPlainRowDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    const int on = (item->flags & EDUI_ON) != 0;
    item->x = x;
    item->y = y;
    RowBackground(x, y, width, 1, item->colours[on ? 3 : 2]);
    ZeFontSetColour(item->colours[on ? 1 : 0]);
    PrintAligned(AlignedX(x, width, item->alignment), float(y * 8 + EdUiTextOffset()), item->alignment, item->label);
    return EdUiLineHeight();
}

// ---------------------------------------------------------------------------------------------------
// The message box.

EdUiWindow* EdUiMessageBox(EdUiWindow* parent, const char* text, int kind) {
    if (EdUiWindow* previous = s_state.messageBox) {
        // The request may come from the old box itself, as the window that last took input. Its
        // parent is taken over before the box is freed.
        if (parent == previous) parent = previous->parent;
        EdUiDelete(previous);
    }
    const uint32_t colours[4] = {kind == 1 ? kMessageGreen : kMessageRed, EdUiStandardColours[1],
                                 EdUiStandardColours[2], EdUiStandardColours[3]};
    EdUiWindow* window = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 180, 250, parent ? parent->font : nullptr,
                                       MessageBoxClose, "Message");
    if (!window) return nullptr;
    EdUiAddItem(window, EdUiItemNew(1, colours, 0, 0, nullptr, text));
    // Without a parent there is no chain to show the box in, so it is freed and the caller gets
    // null.
    if (!parent || !EdUiOpenChild(parent, window)) {
        EdUiDelete(window);
        return nullptr;
    }
    // Placed from the window it was really hung under, which is the innermost one and may lie
    // deeper than the parent passed in.
    window->x = window->parent->x + EDUI_CHILD_DX;
    window->y = window->parent->y + EDUI_CHILD_DY;
    s_state.messageBox = window;
    return window;
}

// ---------------------------------------------------------------------------------------------------
// Metrics, fonts and state.

int EdUiLineHeight() {
    const int height = int(ZeFontHeight2D(ZeFontGetCurrent()));
    // A line is the font height plus a quarter, turned into toolkit units: a height of 96 gives 96
    // + 24 = 120, and 120 / 8 = 15.
    return (height + (height >> 2)) >> 3;
}

int EdUiTextOffset() {
    const int height = int(ZeFontHeight2D(ZeFontGetCurrent()));
    // Half of what the line leaves over, in 2D units, which centres the text in its row: for a
    // height of 96, (15 × 8 − 96) / 2 = 12.
    return (EdUiLineHeight() * 8 - height) >> 1;
}

float ZeFontTextExtent(const char* text) {
    float height = 0.0f;
    // Converts 2D units to toolkit units, 16 across and 8 down. Null text or a missing font
    // measures 0, and the globals are then set to 0 too.
    const float width = text && ZeFontGetCurrent() ? ZeFontTextWidth(text, &height) / 16.0f : 0.0f;
    EdUiExtentWidth = width;
    EdUiExtentHeight = height / 8.0f;
    return width;
}

// The editor font: the toolkit's own copy of the game's font file, loaded at its first use in a run.
namespace {

constexpr char kEditorFontName[] = "stuff\\tamo_font_06";
ZeFont* s_editorFont;
int s_editorFontTried;

}  // namespace

ZeFont* EdUiEditorFont() {
    // The flag records the attempt, not its success, so a missing font is reported once and null
    // is returned from then on.
    if (s_editorFontTried) return s_editorFont;
    s_editorFontTried = 1;
    if (ZeMissingFileReport("EdUiEditorFont", "stuff\\tamo_font_06.fnt", ZE_MISSING_WARNING) &&
        !ZeFontLoad(kEditorFontName, &s_editorFont, nullptr))
        ZE_WARNING("EdUiEditorFont - \"%s\" could not be loaded: the editors print no text", kEditorFontName);
    return s_editorFont;
}

void EdUiEditorFontRelease() {
    ZeFontFree(s_editorFont);
    s_editorFont = nullptr;
    // With the flag cleared, the next EdUiEditorFont call loads the font again.
    s_editorFontTried = 0;
}

EdUiItem* EdUiLastAdded() { return s_state.lastAdded; }
EdUiWindow* EdUiInputWindow() { return s_state.inputWindow; }
EdUiWindow* EdUiMessageWindow() { return s_state.messageBox; }

// Puts the shared state back to its start values. It frees nothing, so windows must be deleted by
// their owners.
void EdUiReset() {
    s_state = ToolkitState{nullptr, nullptr, nullptr, 0, 0, {0, 0, 0, 0}, kUpperRows, kSliderHold, 1.0f,
                           kSliderFineRate};
}
