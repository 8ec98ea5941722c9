// The editor toolkit driven by the fuzzer's bytes (no file is read here): every 8 bytes are one frame of
// player 1's pad (held buttons, the left stick, the shoulder pressures) given to a window holding one item
// of each kind (a text field at 250 characters, a slider of no range, a ramp of 8 keys) under a colour
// picker over a packed colour only, drawn on the null device every frame. Afterwards every window and item
// is walked: links both ways, terminated texts, positions in 0 to 1, the packed colour's top byte kept, and
// nothing left allocated. The raw bytes are also measured as a text.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editors/toolkit/edui.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/pc/zepad.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "platform/backend.h"
#include "support/font_file.h"

namespace {

// Made once at start-up and shared by every input, so it is already allocated when an input takes
// its memory total.
ZeFont* s_font;

// Traps rather than returning a failure, so a broken rule ends the run at the frame that broke it.
void Check(bool good) {
    if (!good) __builtin_trap();
}

// A NaN fails both comparisons, so it is refused along with values outside the range.
bool Unit(float value) { return value >= 0.0f && value <= 1.0f; }

void Noop(EdUiWindow*, EdUiItem*, int) {}

// The page: one item of every kind the pages make.
EdUiWindow* Page(uint32_t* packed) {
    EdUiWindow* window = EdUiWindowNew(70, 70, 200, 400, s_font, nullptr, "Fuzz");
    const uint32_t* colours = EdUiStandardColours;
    EdUiAddItem(window, EdUiItemNew(0, colours, 0, 0, Noop, "Button"));
    EdUiText* text = EdUiTextItemNew(1, colours, Noop, "Text ");
    // A long starting text, so that the length and cursor checks in WalkItem do not run only on a
    // nearly empty field.
    EdUiTextItemSetText(text, std::string(250, 'a').c_str());
    EdUiAddItem(window, text);
    EdUiAddItem(window, EdUiChoiceItemNew(2, colours, 1, 1, Noop, "Choice"));
    EdUiAddItem(window, EdUiToggleItemNew(3, colours, 0, 2, Noop, "Toggle"));
    EdUiAddItem(window, EdUiLabelItemNew(4, colours, "Label"));
    EdUiAddItem(window, EdUiColourFieldNew(5, colours, Noop, nullptr));
    // With a range of zero, a position found by dividing by the range would be NaN, which Unit
    // refuses; the value must then equal the minimum.
    EdUiAddItem(window, EdUiFloatItemNew(6, colours, 0, Noop, 1.0f, 0.0f, 1.0f, "No range"));
    EdUiAddItem(window, EdUiSwatchItemNew(EDUI_KIND_SWATCH, 7, colours, Noop, "Swatch"));
    EdUiAddItem(window, EdUiSwatchItemNew(EDUI_KIND_GREY_SWATCH, 8, colours, Noop, "Grey"));
    EdUiAddItem(window, EdUiIntItemNew(9, colours, 0, Noop, -5, 10, 2, "Whole"));
    EdUiAddItem(window, EdUiBarItemNew(12, colours, Noop, "Bar"));
    EdUiRamp* ramp = EdUiRampItemNew(13, colours, Noop, "Ramp");
    // Keys sit at sevenths, so both ends are used: key 0 is at 0 and key 7 at 1, with components
    // 1, 0.5 and 0.
    for (int key = 0; key < 8; ++key) EdUiRampInsertKeyRgb(ramp, key / 7.0f, key / 7.0f, 0.5f, 1.0f - key / 7.0f);
    EdUiAddItem(window, ramp);
    EdUiAddItem(window, EdUiValueRampItemNew(13, colours, Noop, "Value ramp"));
    EdUiAddItem(window, EdUiPointPadItemNew(14, colours, Noop, "Pad"));
    EdUiAddItem(window, EdUiTextureSelectItemNew(15, colours, Noop, "Texture"));
    // The picker is given the address of the caller's colour, which must therefore outlive the
    // window.
    EdUiColourPickerOpen(window, window->first, nullptr, nullptr, nullptr, packed);
    return window;
}

// At most one branch runs for an item; kinds without a branch, such as the button and the label,
// have only their links checked, by Walk.
void WalkItem(EdUiItem* item) {
    if (EdUiText* text = EdUiAsText(item)) {
        // The bounded length comes first: the strlen calls below would run past a buffer with no
        // terminator.
        Check(strnlen(text->buffer, EDUI_TEXT_BUFFER) < EDUI_TEXT_BUFFER);
        // The cursor may equal the length, which is the place just after the last character.
        Check(text->cursor >= 0 && text->cursor <= int(strlen(text->buffer)));
        Check(text->row >= 0 && text->row < 4 && text->column >= 0 && text->column < 10);
        Check(int(strlen(text->buffer)) <= text->maxLength);
    } else if (EdUiSlider* slider = EdUiAsSlider(item)) {
        Check(Unit(slider->position));
        // The range is a width, not an upper limit: a minimum of 2 with a range of 3 allows 2 to
        // 5, ends included.
        Check(slider->value >= slider->minimum && slider->value <= slider->minimum + slider->range);
    } else if (EdUiRamp* ramp = EdUiAsRamp(item)) {
        float last = 0.0f;
        for (EdUiRampKey* key = ramp->firstKey; key; key = key->next) {
            // Two keys may share a time, but the list must never step backwards.
            Check(Unit(key->t) && key->t >= last);
            Check(!key->next || key->next->previous == key);
            last = key->t;
        }
    } else if (EdUiPointPad* pad = EdUiAsPointPad(item)) {
        Check(Unit(pad->x0) && Unit(pad->x1) && Unit(pad->y0) && Unit(pad->y1));
        Check(pad->zoom >= 1.0f && pad->zoom <= 16.0f);
    } else if (EdUiColourField* field = EdUiAsColourField(item)) {
        Check(Unit(field->huePosition) && Unit(field->brightnessPosition) && Unit(field->saturation));
    } else if (EdUiBar* bar = EdUiAsBar(item)) {
        Check(Unit(bar->position));
    }
}

void Walk(EdUiWindow* window) {
    for (EdUiWindow* w = window; w; w = w->child) {
        Check(!w->child || w->child->parent == w);
        EdUiItem* previous = nullptr;
        for (EdUiItem* item = w->first; item; item = item->next) {
            Check(item->previous == previous);
            WalkItem(item);
            previous = item;
        }
        // In an empty window previous is still null, so last must be null too.
        Check(w->last == previous);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    // The null device is chosen before the core starts, so that start-up does not need a real one.
    PlatBackEndSelect(PLAT_D3D, "null");
    ZeD3DCoreInit();
    ZeMtlInit();
    ZeTexInit();
    ZeFontInit(nullptr, nullptr);
    // Begun once here and left open, because the inputs draw without beginning a scene themselves.
    ZedxFw_BeginScene(1);
    const SolidFont solid = BuildSolidFont(24);
    s_font = ZeFontFromMemory(solid.fnt.data(), int(solid.fnt.size()), solid.dds.data(), int(solid.dds.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // At 8 bytes a frame this allows 4096 frames, which bounds the time one input takes.
    if (size > 8 * 4096) return 0;
    ZeFontSet(s_font);
    ZeFontSetSize(12.0f, 12.0f);
    EdUiReset();
    // Taken after the reset and before the page is built, so everything the page and its picker
    // allocate must be gone at the end.
    const int memory = ZeMemTotal();
    // The top byte is neither 0 nor 255, so a picker that cleared or filled it would be caught
    // after the last frame.
    uint32_t packed = 0x40102030u;
    EdUiWindow* window = Page(&packed);
    ZePad pad{};
    // 128 is the stick's centre; the axes not set from the input stay at rest.
    for (uint8_t& byte : pad.analog) byte = 128;
    // Leftover bytes make no frame: 20 bytes give two frames and the last 4 are used only in the
    // text measurement.
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint8_t* frame = data + at;
        pad.previous = pad.buttons;
        pad.buttons = frame[0] | frame[1] << 8;
        // Only newly held buttons count as pressed: 1 held before and 3 held now gives 2.
        pad.pressed = pad.buttons & ~pad.previous;
        pad.analog[ZE_PAD_ANALOG_LEFT_X] = frame[2];
        pad.analog[ZE_PAD_ANALOG_LEFT_Y] = frame[3];
        memset(pad.pressure, 0, sizeof pad.pressure);
        pad.pressure[ZE_PAD_PRESSURE_RIGHT] = (pad.buttons & ZE_PAD_RIGHT) ? 255 : 0;
        // Left alone takes its pressure from the input, so it can be held at any strength, even 0;
        // the other directions are at full pressure when held.
        pad.pressure[ZE_PAD_PRESSURE_LEFT] = (pad.buttons & ZE_PAD_LEFT) ? frame[4] : 0;
        pad.pressure[ZE_PAD_PRESSURE_UP] = (pad.buttons & ZE_PAD_UP) ? 255 : 0;
        pad.pressure[ZE_PAD_PRESSURE_DOWN] = (pad.buttons & ZE_PAD_DOWN) ? 255 : 0;
        pad.pressure[ZE_PAD_PRESSURE_L1] = frame[4];
        pad.pressure[ZE_PAD_PRESSURE_R1] = frame[5];
        pad.pressure[ZE_PAD_PRESSURE_L2] = frame[6];
        pad.pressure[ZE_PAD_PRESSURE_R2] = frame[7];
        EdUiUpdate(window, 1.0f / 60.0f, &pad);
        EdUiDraw(window);
        // Flushing at half full leaves the other half for the next frame's drawing, as batches
        // build up over many frames.
        if (ZeRndr2DBatchCount() > ZE_2D_BATCHES / 2) ZeRndr2DFlush();
        Walk(window);
    }
    Check((packed & 0xff000000u) == 0x40000000u);
    EdUiDelete(window);
    // The picker is global state, so deleting the page must also let go of its window.
    Check(EdUiPicker.window == nullptr);
    Check(ZeMemTotal() == memory);
    std::string text(reinterpret_cast<const char*>(data), size);
    // The text is passed as a C string, so measuring ends at the first zero byte in the input.
    const float width = ZeFontTextExtent(text.c_str());
    Check(width >= 0.0f && width == width);
    // Draws what is still queued, so the next input does not inherit this one's batches.
    ZeRndr2DFlush();
    return 0;
}
