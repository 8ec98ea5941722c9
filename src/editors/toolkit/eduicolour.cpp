// The toolkit's colour controls: HSV, the swatches, the colour field and bar, the picker window, ramps and
// their pop-up, the point pad and the texture selector.
#include "editors/toolkit/eduicolour.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zemem.h"
#include "engine/pc/zepad.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"

// The one shared record behind the colour controls. It holds the colour that swatches without
// their own show, the open picker's window and items, the caller's targets, and the values saved
// for a revert. The item pointers belong to the picker window, and the code below reads a null
// window as "no picker open", so it counts on EdUiDelete clearing these references. Ramp pop-ups
// read and write the hue, saturation, value and grey here, which is how a colour travels from one
// ramp key to another.
EdUiPickerState EdUiPicker = {0.0f, 0.0f, 1.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr,  nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0x80000000u};

namespace {

// A pressure of 255 moves a position by 255 / 4192, about 0.061 an update, so the whole range
// takes 17 updates. The steps do not use the frame time.
constexpr float kFieldRate = 4192.0f;  // pressure units for the whole range of the field, bar and pad
// Slower than the field's rate so that a key can be placed finely: a pressure of 255 moves it
// about 0.017 an update, or 61 updates from 0 to 1.
constexpr float kRampRate = 15360.0f;
// Divides the result of EdUiStickValue, not the raw byte. A stick pushed right to 255 gives 108,
// so it moves a position by about 0.013 an update and crosses the range in 76.
constexpr float kStickScale = 8192.0f;
// Counted in draws of the ramp, not in updates: EdUiRampDraw takes one off each time it shows the
// position.
constexpr int kDisplayFrames = 60;
constexpr uint32_t kWhite = 0x80ffffffu;
constexpr uint32_t kBlack = 0x80000000u;
constexpr uint32_t kGridColours[2] = {0x80808080u, 0x807f7f7fu};
// The field's hues from left to right: red, yellow, green, cyan, blue, magenta and red again.
constexpr uint32_t kFieldHues[7] = {0x800000ffu, 0x8000ffffu, 0x8000ff00u, 0x80ffff00u,
                                    0x80ff0000u, 0x80ff00ffu, 0x800000ffu};
constexpr int kSwatchWidth = 40;
constexpr int kPickerWidth = 160;
constexpr int kPickerHeight = 250;
constexpr int kPopupWidth = 140;
constexpr int kPopupHeight = 250;

// One entry of the ramp pop-up's colour list. The hue is in degrees, saturation and value run from
// 0 to 1, and the kind decides which ramps offer it: a value ramp skips the EDUI_KIND_PRESET
// entries.
struct Preset {
    int kind;
    float h, s, v;
    const char* label;
};
// The pop-up appends these in table order, so this is also their order on screen.
const Preset kPresets[] = {
    {EDUI_KIND_PRESET, 0.0f, 1.0f, 1.0f, "Red"},        {EDUI_KIND_PRESET, 60.0f, 1.0f, 1.0f, "Yellow"},
    {EDUI_KIND_PRESET, 120.0f, 1.0f, 1.0f, "Green"},    {EDUI_KIND_PRESET, 180.0f, 1.0f, 1.0f, "Cyan"},
    {EDUI_KIND_PRESET, 240.0f, 1.0f, 1.0f, "Blue"},     {EDUI_KIND_PRESET, 300.0f, 1.0f, 1.0f, "Magenta"},
    {EDUI_KIND_GREY_PRESET, 0.0f, 0.0f, 1.0f, "White"}, {EDUI_KIND_GREY_PRESET, 0.0f, 0.0f, 0.5f, "Grey"},
    {EDUI_KIND_GREY_PRESET, 0.0f, 0.0f, 0.0f, "Black"},
};

ZeMtl* Material() { return ZeRndr2DDefaultMaterial(); }

// True when any button of the mask went down in this input step. Held below tests the buttons that
// are down now, so a mask of two buttons is true for either.
int Pressed(const ZePad* pad, int button) { return (pad->pressed & button) != 0; }
int Held(const ZePad* pad, int button) { return (pad->buttons & button) != 0; }

// The comparisons are arranged so that NaN fails the first one and comes out as 0.
float Clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// A shoulder's pressure: the first byte, or the second when the first is 0.
int Shoulder(const ZePad* pad, int first, int second) {
    return pad->pressure[first] ? pad->pressure[first] : pad->pressure[second];
}

// Scales to a byte by truncation: 1.0 gives 255 and 0.5 gives 127, not 128. Clamping first keeps
// the result within eight bits, so the shifts in the packing functions cannot spill into a
// neighbouring component.
uint32_t Component(float value) { return uint32_t(Clamp01(value) * 255.0f); }

// Three vertical lines at x − 1, x and x + 1 toolkit units (x in 2D units), the upper part of the span in
// one colour and the lower in another.
void Marker(int x, int top, int bottom, uint32_t upper, uint32_t lower) {
    const int middle = (top + bottom) / 2;
    for (int dx = -16; dx <= 16; dx += 16) {
        ZeRndrLine2d(x + dx, top, x + dx, middle, upper, Material());
        ZeRndrLine2d(x + dx, middle, x + dx, bottom, lower, Material());
    }
}

// Fills a background of the given number of text rows and centres the text in the first one. The
// on bit picks colours 3 and 1 instead of 2 and 0. The centre is (x × 2 + width) × 8, which keeps
// the half unit of an odd width: x 70 and width 45 give 1480, that is 92.5 × 16. The text goes
// through "%s", so a percent sign in a label is printed as it is.
void LabelRow(EdUiItem* item, int x, int y, int width, int rows, const char* text) {
    const int on = (item->flags & EDUI_ON) != 0;
    ZeRndrRect2d(x * 16, y * 8, width * 16, rows * EdUiLineHeight() * 8, item->colours[on ? 3 : 2], Material());
    ZeFontSetColour(item->colours[on ? 1 : 0]);
    ZeFontPrintfAligned(float((x * 2 + width) * 8), float(y * 8 + EdUiTextOffset()), EDUI_ALIGN_CENTRE, "%s",
                        text ? text : "");
}

// The close routine of both the picker and the ramp pop-up: closing one of these windows also
// frees it and its items, so no pointer to either may be used afterwards.
void CloseWindow(EdUiWindow* window, EdUiWindow*) { EdUiDelete(window); }

// --- The colour field ---

void FieldFromHsv(EdUiColourField* field) {
    // Red, green and blue are derived from hue, saturation and value. Code that changes those
    // three has to call this before the field's RGB is read by the label, the colour strip or
    // EdUiPickerOk.
    EdUiHsvToRgb(field->hue, field->saturation, field->value, &field->red, &field->green, &field->blue);
}

// --- The picker ---

void PickerGreyFromBar(EdUiWindow* window, EdUiItem* item, int) {
    (void)window;
    if (EdUiBar* bar = EdUiAsBar(item)) EdUiPicker.grey = bar->position;
}

// Wraps the plain bar update so that the shared grey follows the bar on each update, not just when
// cross runs the callback. The copy comes after the update so that it takes the new position.
int PickerGreyUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad) {
    const int consumed = EdUiBarUpdate(window, item, frameTime, pad);
    if (EdUiBar* bar = EdUiAsBar(item)) EdUiPicker.grey = bar->position;
    return consumed;
}

// Rebuilds the picker's "R: G: B:" line from the field. Either item is null when no picker is open
// or its allocation failed, and then there is nothing to write. The local buffer may go out of
// scope because EdUiItemSetText keeps its own copy.
void PickerLabel() {
    if (!EdUiPicker.label || !EdUiPicker.field) return;
    char text[64];
    snprintf(text, sizeof text, "R:%1.2f G:%1.2f B:%1.2f", double(EdUiPicker.field->red),
             double(EdUiPicker.field->green), double(EdUiPicker.field->blue));
    EdUiItemSetText(EdUiPicker.label, text);
}

// The packed target's new word: the colour, with the alpha target's alpha or the word's own top byte.
uint32_t PackedTarget(float r, float g, float b, uint32_t old) {
    // For red 1, green 0.5, blue 0 and an old word of 0x80123456 the result is 0x80007fff without
    // an alpha target, and 0x3f007fff with an alpha of 0.25. The red component sits in the lowest
    // byte.
    const uint32_t top = EdUiPicker.alpha ? Component(*EdUiPicker.alpha) << 24 : (old & 0xff000000u);
    return top | Component(b) << 16 | Component(g) << 8 | Component(r);
}

// --- Ramps ---

EdUiRamp* RampOf(EdUiItem* item) { return item ? EdUiAsRamp(reinterpret_cast<EdUiItem*>(item->id)) : nullptr; }

// A null currentKey stands for the first key, so the result is null only for an empty ramp.
// Callers must still check for that.
EdUiRampKey* CurrentKey(EdUiRamp* ramp) { return ramp->currentKey ? ramp->currentKey : ramp->firstKey; }

// Compares addresses and does not read through key, so a pointer that is not in this ramp's list
// is simply not found.
bool OwnsKey(const EdUiRamp* ramp, const EdUiRampKey* key) {
    for (const EdUiRampKey* walk = ramp->firstKey; walk; walk = walk->next)
        if (walk == key) return true;
    return false;
}

// The pop-up's end: the window it lives in is detached, emptied and freed.
void ClosePopup(EdUiWindow* window) { EdUiDelete(window); }

void After(EdUiCallback routine, EdUiWindow* window, EdUiItem* item, int held) {
    if (routine) routine(window, item, held);
}

// Builds both ramp kinds. They share one item kind and differ in valueRamp, which the pop-up reads
// to choose grey swatches and leave out the hue presets. The record comes back cleared, so a new
// ramp has no keys. The caller's routine is stored as perFrame: it runs on each update, not on
// cross. EdUiRampFree replaces the common free routine because the keys are separate allocations.
EdUiRamp* RampNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label, int valueRamp) {
    EdUiRamp* ramp = static_cast<EdUiRamp*>(EdUiItemAlloc(sizeof(EdUiRamp), EDUI_KIND_RAMP, id, colours));
    if (!ramp) return nullptr;
    ramp->update = EdUiRampUpdate;
    ramp->draw = EdUiRampDraw;
    ramp->free = EdUiRampFree;
    ramp->perFrame = callback;
    ramp->valueRamp = valueRamp;
    EdUiItemSetText(ramp, label);
    return ramp;
}

// --- Point pad ---

struct PadView {
    float left, top, side;  // the part of the unit square shown
};

// The visible square has a side of 1 / zoom and is centred on the selected point, then pushed back
// inside the unit square. With zoom 4 and the point at x 0.95 the side is 0.25 and left would be
// 0.825, so it is held at 0.75. A zoom below 1 counts as 1, which shows the whole square.
PadView ViewOf(const EdUiPointPad* pad) {
    const float side = 1.0f / (pad->zoom >= 1.0f ? pad->zoom : 1.0f);
    const float cx = pad->selected == 1 ? pad->x1 : pad->x0, cy = pad->selected == 1 ? pad->y1 : pad->y0;
    float left = cx - side / 2.0f, top = cy - side / 2.0f;
    left = left < 0.0f ? 0.0f : (left > 1.0f - side ? 1.0f - side : left);
    top = top < 0.0f ? 0.0f : (top > 1.0f - side ? 1.0f - side : top);
    return {left, top, side};
}

// Sets up what the point pad and the texture selector share. The first point keeps the 0, 0 of the
// cleared record and the second goes to 1, 1, so the pair starts out spanning the whole square
// with the first point selected.
EdUiPointPad* PointPadInit(EdUiPointPad* pad, EdUiCallback callback, const char* label) {
    pad->update = EdUiPointPadUpdate;
    pad->draw = EdUiPointPadDraw;
    pad->callback = callback;
    pad->x1 = pad->y1 = 1.0f;
    pad->zoom = 1.0f;
    EdUiItemSetText(pad, label);
    return pad;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Casts.

EdUiColourField* EdUiAsColourField(EdUiItem* item) {
    return item && item->kind == EDUI_KIND_COLOUR_FIELD ? static_cast<EdUiColourField*>(item) : nullptr;
}
EdUiBar* EdUiAsBar(EdUiItem* item) {
    return item && item->kind == EDUI_KIND_BAR ? static_cast<EdUiBar*>(item) : nullptr;
}
EdUiSwatch* EdUiAsSwatch(EdUiItem* item) {
    // Presets are kept out although EdUiSwatchDraw draws them too: they are a different record,
    // with h, s and v in place of a packed colour.
    return item && (item->kind == EDUI_KIND_SWATCH || item->kind == EDUI_KIND_GREY_SWATCH)
               ? static_cast<EdUiSwatch*>(item)
               : nullptr;
}
EdUiPreset* EdUiAsPreset(EdUiItem* item) {
    return item && (item->kind == EDUI_KIND_PRESET || item->kind == EDUI_KIND_GREY_PRESET)
               ? static_cast<EdUiPreset*>(item)
               : nullptr;
}
EdUiRamp* EdUiAsRamp(EdUiItem* item) {
    return item && item->kind == EDUI_KIND_RAMP ? static_cast<EdUiRamp*>(item) : nullptr;
}
EdUiPointPad* EdUiAsPointPad(EdUiItem* item) {
    // Accepts the texture selector as well, because its record extends the point pad's. That lets
    // one update and one draw routine serve both kinds.
    return item && (item->kind == EDUI_KIND_POINT_PAD || item->kind == EDUI_KIND_TEXTURE_SELECT)
               ? static_cast<EdUiPointPad*>(item)
               : nullptr;
}
EdUiTextureSelect* EdUiAsTextureSelect(EdUiItem* item) {
    return item && item->kind == EDUI_KIND_TEXTURE_SELECT ? static_cast<EdUiTextureSelect*>(item) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Colours.

void EdUiHsvToRgb(float h, float s, float v, float* r, float* g, float* b) {
    // Saturation 0 leaves all three components at the value and the hue is not looked at.
    // Otherwise the hue picks one of six 60 degree sectors. Hue 90 with saturation and value 1
    // gives f 1.5, sector 1, d 0.5 and q 0.5, so the result is 0.5, 1, 0.
    float red = v, green = v, blue = v;
    if (s != 0.0f) {
        // Written as a negated range test so that NaN, which fails both comparisons, is handled
        // here and does not reach the conversion to int.
        if (!(h >= 0.0f && h < 360.0f)) {
            // Wrapped into 0 to 360; 360 itself and anything not finite are 0.
            h = std::isfinite(h) ? std::fmod(h, 360.0f) : 0.0f;
            // fmod keeps the sign of its argument, so −30 stays −30 and becomes 330 here. A tiny
            // negative hue can round up to exactly 360 in the addition, which the next line turns
            // into 0.
            if (h < 0.0f) h += 360.0f;
            if (h >= 360.0f) h = 0.0f;
        }
        const float f = h / 60.0f;
        int sector = int(f);  // f is not negative: truncation is the floor
        // Keeps the sector within 0 to 5 should the division round up to 6.
        if (sector > 5) sector = 5;
        const float d = f - float(sector);
        // p is the lowest component of the result, q falls from v towards p across the sector, and
        // t rises from p towards v. Each sector pairs p and v with one of the other two.
        const float p = v * (1.0f - s), q = v * (1.0f - s * d), t = v * (1.0f - s * (1.0f - d));
        switch (sector) {
            case 0: red = v, green = t, blue = p; break;
            case 1: red = q, green = v, blue = p; break;
            case 2: red = p, green = v, blue = t; break;
            case 3: red = p, green = q, blue = v; break;
            case 4: red = t, green = p, blue = v; break;
            default: red = v, green = p, blue = q; break;
        }
    }
    // A null output is skipped, so a caller can ask for just the components it needs.
    if (r) *r = red;
    if (g) *g = green;
    if (b) *b = blue;
}

void EdUiRgbToHsv(float r, float g, float b, float* h, float* s, float* v) {
    // The spread between the highest and lowest component gives the saturation, and the highest
    // one is the value. A grey has no spread and keeps hue 0, and black reports saturation 0 to
    // avoid dividing by zero.
    const float high = std::fmax(r, std::fmax(g, b)), low = std::fmin(r, std::fmin(g, b));
    const float delta = high - low;
    float hue = 0.0f;
    if (delta > 0.0f) {
        if (high == r)
            hue = 60.0f * ((g - b) / delta);
        else if (high == g)
            hue = 60.0f * ((b - r) / delta + 2.0f);
        else
            hue = 60.0f * ((r - g) / delta + 4.0f);
        // Hues on the magenta side of red come out negative: red 1, green 0, blue 1 gives −60,
        // which becomes 300.
        if (hue < 0.0f) hue += 360.0f;
    }
    if (h) *h = hue;
    if (s) *s = high > 0.0f ? delta / high : 0.0f;
    if (v) *v = high;
}

uint32_t EdUiPackRgb(float r, float g, float b) {
    // The alpha byte is fixed at 0x80, like the toolkit's white and black above. PackedTarget is
    // used where the target's own alpha has to survive.
    return 0x80000000u | Component(b) << 16 | Component(g) << 8 | Component(r);
}

uint32_t EdUiPackHsv(float h, float s, float v) {
    float r, g, b;
    EdUiHsvToRgb(h, s, v, &r, &g, &b);
    return EdUiPackRgb(r, g, b);
}

int EdUiStickValue(int byte) {
    // Recentres the byte on 128 and drops a dead zone, so a stick at rest does not drift. Bytes 97
    // to 159 give 0, as does 160, where the magnitude is exactly 32. Beyond that the magnitude
    // less 32 is scaled in whole numbers: 200 gives 40 × 255 / 223 = 45, and 0 gives −109.
    const int a = byte - 128;
    const int magnitude = a < 0 ? -a : a;
    if (magnitude < 32) return 0;
    const int value = (magnitude - 32) * 255 / 223;
    return a < 0 ? -value : value;
}

// ---------------------------------------------------------------------------------------------------
// Items.

EdUiColourField* EdUiColourFieldNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label) {
    EdUiColourField* field =
        static_cast<EdUiColourField*>(EdUiItemAlloc(sizeof(EdUiColourField), EDUI_KIND_COLOUR_FIELD, id, colours));
    if (!field) return nullptr;
    field->update = EdUiColourFieldUpdate;
    field->draw = EdUiColourFieldDraw;
    field->callback = callback;
    // The cleared record leaves hue and brightness at 0, so a new field starts as black at the red
    // edge with full saturation.
    field->saturation = 1.0f;
    FieldFromHsv(field);
    EdUiItemSetText(field, label);
    return field;
}

EdUiSwatch* EdUiSwatchItemNew(int kind, intptr_t id, const uint32_t colours[4], EdUiCallback callback,
                              const char* label) {
    // Another kind is refused because EdUiAsSwatch would not recognise the item and its packed
    // colour would be ignored.
    if (kind != EDUI_KIND_SWATCH && kind != EDUI_KIND_GREY_SWATCH) return nullptr;
    EdUiSwatch* swatch = static_cast<EdUiSwatch*>(EdUiItemAlloc(sizeof(EdUiSwatch), kind, id, colours));
    if (!swatch) return nullptr;
    swatch->update = EdUiButtonUpdate;
    swatch->draw = EdUiSwatchDraw;
    swatch->callback = callback;
    // This colour is not shown until ownColour is set. Before that the swatch follows the shared
    // picker colour or grey.
    swatch->packed = kBlack;
    EdUiItemSetText(swatch, label);
    return swatch;
}

EdUiBar* EdUiBarItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label) {
    EdUiBar* bar = static_cast<EdUiBar*>(EdUiItemAlloc(sizeof(EdUiBar), EDUI_KIND_BAR, id, colours));
    if (!bar) return nullptr;
    bar->update = EdUiBarUpdate;
    bar->draw = EdUiBarDraw;
    bar->callback = callback;
    EdUiItemSetText(bar, label);
    return bar;
}

EdUiRamp* EdUiRampItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label) {
    return RampNew(id, colours, callback, label, 0);
}

EdUiRamp* EdUiValueRampItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label) {
    return RampNew(id, colours, callback, label, 1);
}

EdUiPointPad* EdUiPointPadItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label) {
    EdUiPointPad* pad =
        static_cast<EdUiPointPad*>(EdUiItemAlloc(sizeof(EdUiPointPad), EDUI_KIND_POINT_PAD, id, colours));
    return pad ? PointPadInit(pad, callback, label) : nullptr;
}

EdUiTextureSelect* EdUiTextureSelectItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback,
                                            const char* label) {
    EdUiTextureSelect* select = static_cast<EdUiTextureSelect*>(
        EdUiItemAlloc(sizeof(EdUiTextureSelect), EDUI_KIND_TEXTURE_SELECT, id, colours));
    if (!select) return nullptr;
    PointPadInit(select, callback, label);
    return select;
}

// ---------------------------------------------------------------------------------------------------
// Item routines.

int EdUiSwatchDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    item->x = x;
    item->y = y;
    const int line = EdUiLineHeight();
    LabelRow(item, x, y, width, 1, item->label);
    uint32_t colour = kBlack;
    // The colour has three sources: the swatch's own packed word, the shared picker colour for a
    // colour swatch, or the shared grey for a grey one. The last two are read at each draw, so
    // open swatches follow the picker without being told.
    if (EdUiSwatch* swatch = EdUiAsSwatch(item)) {
        if (swatch->ownColour)
            colour = swatch->packed;
        else if (item->kind == EDUI_KIND_SWATCH)
            colour = EdUiPackHsv(EdUiPicker.hue, EdUiPicker.saturation, EdUiPicker.value);
        else
            colour = EdUiPackHsv(0.0f, 0.0f, EdUiPicker.grey);
    } else if (EdUiPreset* preset = EdUiAsPreset(item)) {
        colour = EdUiPackHsv(preset->h, preset->s, preset->v);
    }
    // The sample covers the right end of the row: it starts 45 units from the edge and is 40 wide,
    // which leaves a gap of 5.
    ZeRndrRect2d((x + width - 45) * 16, y * 8, kSwatchWidth * 16, line * 8, colour, Material());
    return line;
}

int EdUiColourFieldUpdate(EdUiWindow* window, EdUiItem* item, float, const ZePad* pad) {
    EdUiColourField* field = EdUiAsColourField(item);
    if (!field || !pad) return 0;
    // The stick moves the two positions, and hue and value are derived from them further down.
    // Setting hue or value alone would therefore be undone at the next update.
    field->huePosition =
        Clamp01(field->huePosition + float(EdUiStickValue(pad->analog[ZE_PAD_ANALOG_LEFT_X])) / kStickScale);
    field->brightnessPosition =
        Clamp01(field->brightnessPosition + float(EdUiStickValue(pad->analog[ZE_PAD_ANALOG_LEFT_Y])) / kStickScale);
    // While L2 or R2 is pressed the saturation changes and the routine returns early. The RGB
    // values catch up, and cross is read, on the first update with both released. L2 wins when
    // both are down.
    if (const int down = pad->pressure[ZE_PAD_PRESSURE_L2]) {
        field->saturation = Clamp01(field->saturation - float(down) / kFieldRate);
        return 1;
    }
    if (const int up = pad->pressure[ZE_PAD_PRESSURE_R2]) {
        field->saturation = Clamp01(field->saturation + float(up) / kFieldRate);
        return 1;
    }
    // The right edge gives a hue of 360, which the conversion wraps to 0, so both edges of the
    // field are the same red.
    field->hue = field->huePosition * 360.0f;
    field->value = field->brightnessPosition;
    FieldFromHsv(field);
    // The callback has to come last. In the picker it is EdUiPickerOk, which deletes the window
    // holding this item, so neither may be touched afterwards.
    if (Pressed(pad, EDUI_PAD_CROSS) && field->callback) field->callback(window, item, pad->buttons);
    return 0;
}

int EdUiColourFieldDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    EdUiColourField* field = EdUiAsColourField(item);
    item->x = x;
    item->y = y;
    const int line = EdUiLineHeight();
    const int height = width * 3 / 4;
    // Six hue quads, black along the top (brightness 0) and the hue along the bottom.
    const int left = x * 16, top = y * 8, fieldWidth = width * 16, fieldHeight = height * 8;
    for (int i = 0; i < 6; ++i) {
        // Both edges are computed from the full width, so neighbouring quads share an edge
        // whatever the rounding. A width of 2560 puts the first edges at 0, 426 and 853, with no
        // gap between them.
        const int x0 = left + fieldWidth * i / 6, x1 = left + fieldWidth * (i + 1) / 6;
        const uint32_t corners[4] = {kBlack, kBlack, kFieldHues[i], kFieldHues[i + 1]};
        EdUiQuad4(x0, top, x1 - x0, fieldHeight, corners, Material());
    }
    const int crossX = left + int(field->huePosition * float(fieldWidth));
    const int crossY = top + int(field->brightnessPosition * float(fieldHeight));
    ZeRndrLine2d(left, crossY, left + fieldWidth, crossY, kWhite, Material());
    ZeRndrLine2d(crossX, top, crossX, top + fieldHeight, kWhite, Material());
    // The saturation bar from grey to the full colour, with its marker.
    const int barTop = top + fieldHeight, barBottom = barTop + line * 8;
    EdUiGradientBar(left, barTop, fieldWidth, line * 8, EdUiPackHsv(field->hue, 0.0f, field->value),
                    EdUiPackHsv(field->hue, 1.0f, field->value), Material());
    // The marker travels from x + 1 to x + width − 1, so its outer lines, one unit to either side,
    // stay on the bar at saturation 0 and 1.
    Marker(int((float(x + 1) + field->saturation * float(width - 2)) * 16.0f), barTop, barBottom, kWhite, kBlack);
    // The current colour.
    ZeRndrRect2d(left, barBottom, fieldWidth, line * 8, EdUiPackRgb(field->red, field->green, field->blue),
                 Material());
    // The picture, the saturation bar and the colour strip together, in toolkit units. At width
    // 160 that is 120 plus two text lines.
    return height + 2 * line;
}

int EdUiBarUpdate(EdUiWindow* window, EdUiItem* item, float, const ZePad* pad) {
    EdUiBar* bar = EdUiAsBar(item);
    if (!bar || !pad) return 0;
    // Either left shoulder lowers the position and either right one raises it. The left is tested
    // first, so it wins when both sides are pressed, and cross is not read while a shoulder is
    // down.
    if (const int down = Shoulder(pad, ZE_PAD_PRESSURE_L1, ZE_PAD_PRESSURE_L2)) {
        bar->position = Clamp01(bar->position - float(down) / kFieldRate);
        return 1;
    }
    if (const int up = Shoulder(pad, ZE_PAD_PRESSURE_R1, ZE_PAD_PRESSURE_R2)) {
        bar->position = Clamp01(bar->position + float(up) / kFieldRate);
        return 1;
    }
    bar->idle[0] = bar->idle[1] = 0.0f;
    if (Pressed(pad, EDUI_PAD_CROSS) && bar->callback) bar->callback(window, item, pad->buttons);
    return 0;
}

int EdUiBarDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    EdUiBar* bar = EdUiAsBar(item);
    item->x = x;
    item->y = y;
    const int height = width / 4;
    EdUiGradientBar(x * 16, y * 8, width * 16, height * 8, kBlack, kWhite, Material());
    Marker(int((float(x + 1) + bar->position * float(width - 2)) * 16.0f), y * 8, (y + height) * 8, kWhite, kBlack);
    return height;
}

// ---------------------------------------------------------------------------------------------------
// The colour picker.

EdUiWindow* EdUiColourPickerOpen(EdUiWindow* window, EdUiItem*, float* red, float* green, float* blue,
                                 uint32_t* packed, float* alpha, EdUiUpdateRoutine perFrame) {
    if (!window) return nullptr;
    // There is one shared picker state, so an open picker is deleted before its pointers are
    // overwritten. Its targets keep whatever they hold at that moment.
    if (EdUiPicker.window) EdUiDelete(EdUiPicker.window);
    EdUiWindow* picker = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, kPickerWidth, kPickerHeight, window->font,
                                       CloseWindow, "Colour");
    if (!picker) return nullptr;
    const uint32_t* colours = EdUiStandardColours;
    EdUiColourField* field = EdUiColourFieldNew(0, colours, EdUiPickerOk, nullptr);
    // Replaces the field's own update so that the page's per-frame routine and the RGB label run
    // with it. EdUiPickerFrame calls the normal field update itself.
    if (field) field->update = EdUiPickerFrame;
    EdUiButton* label = EdUiLabelItemNew(0, colours, "");
    EdUiSwatch* swatch = EdUiSwatchItemNew(EDUI_KIND_SWATCH, 0, colours, nullptr, "Before");
    // Makes the swatch show the colour stored by EdUiPickerSave and not the shared picker colour.
    if (swatch) swatch->ownColour = 1;
    EdUiBar* grey = EdUiBarItemNew(0, colours, PickerGreyFromBar, "Grey");
    if (grey) {
        grey->update = PickerGreyUpdate;
        grey->position = Clamp01(EdUiPicker.grey);
    }
    EdUiAddItem(picker, field);
    EdUiAddItem(picker, label);
    EdUiAddItem(picker, swatch);
    EdUiAddItem(picker, grey);
    EdUiAddItem(picker, EdUiItemNew(0, colours, 0, 0, EdUiPickerRevert, "Revert"));
    // The shared state is filled in after this point, so a picker that could not be attached
    // leaves no pointers behind when it is deleted.
    if (!EdUiOpenChild(window, picker)) {
        EdUiDelete(picker);
        return nullptr;
    }
    // Uses picker->parent and not window, because EdUiOpenChild attaches to the innermost window
    // of the chain, which may be a deeper one.
    picker->x = picker->parent->x + EDUI_CHILD_DX;
    picker->y = picker->parent->y + EDUI_CHILD_DY;
    picker->current = picker->first;
    EdUiPicker.window = picker;
    EdUiPicker.field = field;
    EdUiPicker.label = label;
    EdUiPicker.swatch = swatch;
    EdUiPicker.red = red;
    EdUiPicker.green = green;
    EdUiPicker.blue = blue;
    EdUiPicker.packed = packed;
    EdUiPicker.alpha = alpha;
    EdUiPicker.perFrame = perFrame;
    // The order matters: saving reads the targets and the swatch set just above, and the field is
    // then loaded from the saved values.
    EdUiPickerSave();
    EdUiPickerSetRgb(EdUiPicker.savedRed, EdUiPicker.savedGreen, EdUiPicker.savedBlue);
    PickerLabel();
    return picker;
}

// Commits the field to whichever targets were given, then to the shared colour that swatches and
// ramp pop-ups use. The deletion comes last because the field lives in the window being deleted.
void EdUiPickerOk(EdUiWindow*, EdUiItem*, int) {
    EdUiColourField* field = EdUiPicker.field;
    if (!field) return;
    if (EdUiPicker.red) *EdUiPicker.red = field->red;
    if (EdUiPicker.green) *EdUiPicker.green = field->green;
    if (EdUiPicker.blue) *EdUiPicker.blue = field->blue;
    if (EdUiPicker.packed) *EdUiPicker.packed = PackedTarget(field->red, field->green, field->blue, *EdUiPicker.packed);
    EdUiPicker.hue = field->hue;
    EdUiPicker.saturation = field->saturation;
    EdUiPicker.value = field->value;
    if (EdUiPicker.window) EdUiDelete(EdUiPicker.window);
}

int EdUiPickerFrame(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad) {
    // Both calls below can delete the picker, and with it window and item. The address is
    // remembered and compared after each one, without reading through it, before the items are
    // used again.
    EdUiWindow* picker = EdUiPicker.window;
    if (EdUiPicker.perFrame) EdUiPicker.perFrame(window, item, frameTime, pad);
    if (EdUiPicker.window != picker) return 1;  // the page's routine closed it
    const int consumed = EdUiColourFieldUpdate(window, item, frameTime, pad);
    if (EdUiPicker.window != picker) return 1;  // the field's cross committed and closed it
    PickerLabel();
    return consumed;
}

void EdUiPickerSave() {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    const uint32_t packed = EdUiPicker.packed ? *EdUiPicker.packed : 0x80000000u;
    // Float targets take precedence over the packed word, and a missing one among them counts as
    // 0. With just a packed 0x80ff8000 the colour is red 0, green 128 / 255, about 0.502, and blue
    // 1.
    if (!EdUiPicker.red && !EdUiPicker.green && !EdUiPicker.blue) {
        r = float(packed & 0xff) / 255.0f;
        g = float((packed >> 8) & 0xff) / 255.0f;
        b = float((packed >> 16) & 0xff) / 255.0f;
    } else {
        if (EdUiPicker.red) r = *EdUiPicker.red;
        if (EdUiPicker.green) g = *EdUiPicker.green;
        if (EdUiPicker.blue) b = *EdUiPicker.blue;
    }
    // Saved as read, without clamping, so that a revert puts back the exact original numbers. The
    // whole packed word is kept too, which restores its top byte.
    EdUiPicker.savedRed = r;
    EdUiPicker.savedGreen = g;
    EdUiPicker.savedBlue = b;
    EdUiPicker.savedPacked = packed;
    if (EdUiPicker.swatch) EdUiPicker.swatch->packed = EdUiPackRgb(r, g, b);
}

// Puts the saved values back into the targets and the field but leaves the picker open. The shared
// hue, saturation and value are not involved, since they change on accept.
void EdUiPickerRevert(EdUiWindow*, EdUiItem*, int) {
    if (EdUiPicker.red) *EdUiPicker.red = EdUiPicker.savedRed;
    if (EdUiPicker.green) *EdUiPicker.green = EdUiPicker.savedGreen;
    if (EdUiPicker.blue) *EdUiPicker.blue = EdUiPicker.savedBlue;
    if (EdUiPicker.packed) *EdUiPicker.packed = EdUiPicker.savedPacked;
    EdUiPickerSetRgb(EdUiPicker.savedRed, EdUiPicker.savedGreen, EdUiPicker.savedBlue);
    PickerLabel();
}

void EdUiPickerSetRgb(float r, float g, float b) {
    EdUiColourField* field = EdUiPicker.field;
    if (!field) return;
    r = Clamp01(r), g = Clamp01(g), b = Clamp01(b);
    EdUiRgbToHsv(r, g, b, &field->hue, &field->saturation, &field->value);
    // The positions must be set along with the colour: the next field update derives hue and value
    // from them, and stale ones would make the colour jump.
    field->huePosition = field->hue / 360.0f;
    field->brightnessPosition = field->value;
    field->red = r;
    field->green = g;
    field->blue = b;
}

// ---------------------------------------------------------------------------------------------------
// Ramps.

int EdUiRampUpdate(EdUiWindow* window, EdUiItem* item, float, const ZePad* pad) {
    EdUiRamp* ramp = EdUiAsRamp(item);
    if (!ramp || !pad) return 0;
    // Runs before the buttons are read, so the page can still adjust the ramp's keys or its
    // current key for this update.
    if (ramp->perFrame) ramp->perFrame(window, item, pad->buttons);
    if (Pressed(pad, EDUI_PAD_CROSS)) {
        EdUiRampPopup(window, ramp);
        return 0;
    }
    EdUiRampKey* key = CurrentKey(ramp);
    // Left and right step the current key and are reported as consumed even at either end of the
    // ramp or when merely held. Otherwise the window would take them as a request to move.
    if (Pressed(pad, EDUI_PAD_LEFT)) {
        if (key && key->previous) ramp->currentKey = key->previous;
        return 1;
    }
    if (Pressed(pad, EDUI_PAD_RIGHT)) {
        if (key && key->next) ramp->currentKey = key->next;
        return 1;
    }
    if (Held(pad, EDUI_PAD_LEFT | EDUI_PAD_RIGHT)) return 1;
    if (!key) return 0;
    if (const int down = Shoulder(pad, ZE_PAD_PRESSURE_L1, ZE_PAD_PRESSURE_L2)) {
        // A key stops at its neighbour's position, so the list stays sorted without moving any
        // links. A key at 0.5 with the previous one at 0.49 and a pressure of 255 would go to
        // about 0.483, and is held at 0.49.
        const float floor = key->previous ? key->previous->t : 0.0f;
        const float t = key->t - float(down) / kRampRate;
        key->t = t < floor ? floor : t;
        ramp->displayCounter = kDisplayFrames;
    } else if (const int up = Shoulder(pad, ZE_PAD_PRESSURE_R1, ZE_PAD_PRESSURE_R2)) {
        const float ceiling = key->next ? key->next->t : 1.0f;
        const float t = key->t + float(up) / kRampRate;
        key->t = t > ceiling ? ceiling : t;
        ramp->displayCounter = kDisplayFrames;
    }
    return 0;
}

int EdUiRampDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    EdUiRamp* ramp = EdUiAsRamp(item);
    item->x = x;
    item->y = y;
    const int h = int(ZeFontHeight2D(ZeFontGetCurrent()));
    // Two text lines computed with a single shift, so the height can be one more than twice the
    // line: a font height of 23 gives 28 >> 2 = 7 and a line of 3. The spare unit goes to the
    // gradient row.
    const int height = (h + (h >> 2)) >> 2;
    const int line = height / 2;
    EdUiRampKey* current = CurrentKey(ramp);
    char text[32];
    const char* label = item->label;
    // For a while after a key has been moved its position is shown in place of the label. The
    // counter drops once per draw.
    if (ramp->displayCounter > 0 && current) {
        snprintf(text, sizeof text, "%1.03f", double(current->t));
        label = text;
        --ramp->displayCounter;
    }
    const int on = (item->flags & EDUI_ON) != 0;
    ZeRndrRect2d(x * 16, y * 8, width * 16, height * 8, item->colours[on ? 3 : 2], Material());
    ZeFontSetColour(item->colours[on ? 1 : 0]);
    ZeFontPrintfAligned(float((x * 2 + width) * 8), float(y * 8 + EdUiTextOffset()), EDUI_ALIGN_CENTRE, "%s",
                        label ? label : "");
    // The gradient between neighbouring keys, then the keys, on the second line.
    const int top = (y + line) * 8, bottom = (y + height) * 8;
    for (EdUiRampKey* key = ramp->firstKey; key && key->next; key = key->next) {
        const int x0 = int((float(x) + key->t * float(width)) * 16.0f);
        const int x1 = int((float(x) + key->next->t * float(width)) * 16.0f);
        // Keys at the same position, or closer than one 2D unit, leave no width to fill and are
        // skipped.
        if (x1 > x0) EdUiGradientBar(x0, top, x1 - x0, bottom - top, key->packed, key->next->packed, Material());
    }
    for (EdUiRampKey* key = ramp->firstKey; key; key = key->next) {
        // The key's box is 5 units wide and starts 2 to the left, so its middle unit is at the
        // key's position.
        const int left = int((float(x) + key->t * float(width) - 2.0f) * 16.0f);
        ZeRndrRect2d(left, top, 5 * 16, bottom - top, key->packed, Material());
        ZeRndrRectFrame2d(left, top, 5 * 16, bottom - top, key == current ? kWhite : kBlack, Material());
    }
    return height;
}

void EdUiRampFree(EdUiWindow* window, EdUiItem* item) {
    if (EdUiRamp* ramp = EdUiAsRamp(item)) {
        // The next pointer is read before the key is freed. The keys have to go before
        // EdUiItemFree, because the ramp record holds the only list of them.
        for (EdUiRampKey* key = ramp->firstKey; key;) {
            EdUiRampKey* next = key->next;
            ZE_FREE(key);
            key = next;
        }
        ramp->firstKey = ramp->currentKey = nullptr;
    }
    EdUiItemFree(window, item);
}

EdUiRampKey* EdUiRampInsertKey(EdUiRamp* ramp, float t, float h, float s, float v) {
    if (!ramp) return nullptr;
    EdUiRampKey* key = static_cast<EdUiRampKey*>(ZE_ALLOC(sizeof(EdUiRampKey)));
    if (!key) return nullptr;
    memset(key, 0, sizeof *key);
    key->t = Clamp01(t);
    EdUiRampKeySetHsv(key, h, s, v);
    // After every key at or before its position.
    EdUiRampKey* before = nullptr;
    // Stops at the first key beyond the new position. Keys at equal positions therefore keep the
    // order in which they were inserted, and a null before means the new key becomes the first.
    for (EdUiRampKey* walk = ramp->firstKey; walk && walk->t <= key->t; walk = walk->next) before = walk;
    key->previous = before;
    key->next = before ? before->next : ramp->firstKey;
    if (key->next) key->next->previous = key;
    if (before)
        before->next = key;
    else
        ramp->firstKey = key;
    return key;
}

EdUiRampKey* EdUiRampInsertKeyRgb(EdUiRamp* ramp, float t, float red, float green, float blue) {
    float h, s, v;
    // Clamped before conversion, since components outside 0 to 1 would give a value or saturation
    // outside the range the key expects.
    EdUiRgbToHsv(Clamp01(red), Clamp01(green), Clamp01(blue), &h, &s, &v);
    return EdUiRampInsertKey(ramp, t, h, s, v);
}

void EdUiRampRemoveKey(EdUiRamp* ramp, EdUiRampKey* key) {
    // A key that is not in this ramp's list is ignored, so it is neither unlinked nor freed.
    if (!ramp || !key || !OwnsKey(ramp, key)) return;
    // Done while the key's links are still readable. The previous key becomes current, or the next
    // when the first key goes, or null when the ramp becomes empty.
    if (ramp->currentKey == key) ramp->currentKey = key->previous ? key->previous : key->next;
    if (key->previous)
        key->previous->next = key->next;
    else
        ramp->firstKey = key->next;
    if (key->next) key->next->previous = key->previous;
    ZE_FREE(key);
}

void EdUiRampKeySetHsv(EdUiRampKey* key, float h, float s, float v) {
    if (!key) return;
    key->h = h;
    key->s = s;
    key->v = v;
    // The packed colour is what the ramp draws with, so it is refreshed here together with h, s
    // and v. Writing those fields directly would leave it stale.
    key->packed = EdUiPackHsv(h, s, v);
}

int EdUiRampExport(EdUiRamp* ramp, EdUiRampExportRecord* records, int capacity) {
    if (!ramp) return 0;
    int count = 0;
    for (const EdUiRampKey* key = ramp->firstKey; key; key = key->next, ++count) {
        // Keeps counting past the capacity, so the result is the number of keys and not of records
        // written: five keys with room for three fill three records and return 5. A null array can
        // be passed to learn the size needed.
        if (!records || count >= capacity) continue;
        EdUiRampExportRecord& record = records[count];
        record.t = key->t;
        record.h = key->h;
        record.s = key->s;
        record.v = key->v;
        EdUiHsvToRgb(key->h, key->s, key->v, &record.r, &record.g, &record.b);
        record.packed = EdUiPackRgb(record.r, record.g, record.b);
        record.extra = key->extra;
    }
    return count;
}

EdUiWindow* EdUiRampPopup(EdUiWindow* window, EdUiRamp* ramp) {
    if (!window || !ramp) return nullptr;
    EdUiWindow* popup =
        EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, kPopupWidth, kPopupHeight, window->font, CloseWindow, "Ramp");
    if (!popup) return nullptr;
    const uint32_t* colours = EdUiStandardColours;
    // Each item of the pop-up carries the ramp as its id, which RampOf turns back and checks by
    // kind. The pointer is first converted to EdUiItem because that is the type RampOf casts back
    // to. The ramp must outlive the pop-up.
    const intptr_t id = reinterpret_cast<intptr_t>(static_cast<EdUiItem*>(ramp));
    const int swatchKind = ramp->valueRamp ? EDUI_KIND_GREY_SWATCH : EDUI_KIND_SWATCH;
    EdUiAddItem(popup, EdUiItemNew(id, colours, 0, 0, EdUiRampAddKey, "Add Key"));
    EdUiAddItem(popup, EdUiItemNew(id, colours, 0, 0, EdUiRampDeleteKey, "Delete Key"));
    EdUiAddItem(popup, EdUiSwatchItemNew(swatchKind, id, colours, EdUiRampPickKeyColour, "Pick Colour"));
    EdUiAddItem(popup, EdUiSwatchItemNew(swatchKind, id, colours, EdUiRampSetKeyColour, "Set Colour"));
    for (const Preset& preset : kPresets) {
        if (ramp->valueRamp && preset.kind == EDUI_KIND_PRESET) continue;
        EdUiPreset* item = static_cast<EdUiPreset*>(EdUiItemAlloc(sizeof(EdUiPreset), preset.kind, id, colours));
        // When memory runs out the pop-up just lacks this entry.
        if (!item) continue;
        item->update = EdUiButtonUpdate;
        item->draw = EdUiSwatchDraw;
        item->callback = EdUiRampApplyPreset;
        item->h = preset.h;
        item->s = preset.s;
        item->v = preset.v;
        EdUiItemSetText(item, preset.label);
        EdUiAddItem(popup, item);
    }
    // On failure the pop-up is still unattached, so deleting it here frees it together with the
    // items already added.
    if (!EdUiOpenChild(window, popup)) {
        EdUiDelete(popup);
        return nullptr;
    }
    popup->x = popup->parent->x + EDUI_CHILD_DX;
    popup->y = popup->parent->y + EDUI_CHILD_DY;
    popup->current = popup->first;
    return popup;
}

void EdUiRampAddKey(EdUiWindow* window, EdUiItem* item, int held) {
    if (EdUiRamp* ramp = RampOf(item)) {
        EdUiRampKey* key = CurrentKey(ramp);
        EdUiRampKey* made = nullptr;
        // An empty ramp gets a white key at 0. Otherwise the new key copies the current colour and
        // lands halfway to the next key, or to 1 after the last: between 0.2 and 0.6 it goes to
        // 0.4.
        if (!key) {
            made = EdUiRampInsertKey(ramp, 0.0f, 0.0f, 0.0f, 1.0f);
        } else {
            const float end = key->next ? key->next->t : 1.0f;
            made = EdUiRampInsertKey(ramp, (key->t + end) / 2.0f, key->h, key->s, key->v);
        }
        if (made) ramp->currentKey = made;
        After(ramp->afterAdd, window, item, held);
    }
    // Comes last because item belongs to this window and is freed with it. The ramp's own routine
    // above still receives both while they exist.
    ClosePopup(window);
}

void EdUiRampDeleteKey(EdUiWindow* window, EdUiItem* item, int held) {
    EdUiRamp* ramp = RampOf(item);
    if (ramp && CurrentKey(ramp)) {
        // The page's routine runs before the removal, so it can still look at the key about to go.
        // The current key is read again afterwards in case the routine changed it.
        After(ramp->afterDelete, window, item, held);
        EdUiRampRemoveKey(ramp, CurrentKey(ramp));
    }
    ClosePopup(window);
}

void EdUiRampPickKeyColour(EdUiWindow* window, EdUiItem* item, int held) {
    EdUiRamp* ramp = RampOf(item);
    if (EdUiRampKey* key = ramp ? CurrentKey(ramp) : nullptr) {
        // The swatch's kind tells a colour ramp from a value ramp. A value ramp passes on just the
        // key's value as the shared grey and leaves the picker's hue, saturation and value alone.
        if (item->kind == EDUI_KIND_SWATCH) {
            EdUiPicker.hue = key->h;
            EdUiPicker.saturation = key->s;
            EdUiPicker.value = key->v;
        } else {
            EdUiPicker.grey = key->v;
        }
        After(ramp->afterPick, window, item, held);
    }
    ClosePopup(window);
}

void EdUiRampSetKeyColour(EdUiWindow* window, EdUiItem* item, int held) {
    EdUiRamp* ramp = RampOf(item);
    if (EdUiRampKey* key = ramp ? CurrentKey(ramp) : nullptr) {
        // The reverse of picking: the shared colour goes into the key. For a value ramp hue and
        // saturation are set to 0, so the key stays grey.
        if (item->kind == EDUI_KIND_SWATCH)
            EdUiRampKeySetHsv(key, EdUiPicker.hue, EdUiPicker.saturation, EdUiPicker.value);
        else
            EdUiRampKeySetHsv(key, 0.0f, 0.0f, EdUiPicker.grey);
        After(ramp->afterColour, window, item, held);
    }
    ClosePopup(window);
}

void EdUiRampApplyPreset(EdUiWindow* window, EdUiItem* item, int held) {
    EdUiRamp* ramp = RampOf(item);
    EdUiPreset* preset = EdUiAsPreset(item);
    // Writes the preset into the current key and leaves the shared picker colour as it was. An
    // empty ramp has no current key, and the pop-up then closes without running afterPreset.
    if (EdUiRampKey* key = ramp && preset ? CurrentKey(ramp) : nullptr) {
        EdUiRampKeySetHsv(key, preset->h, preset->s, preset->v);
        After(ramp->afterPreset, window, item, held);
    }
    ClosePopup(window);
}

// ---------------------------------------------------------------------------------------------------
// Point pad and texture selector.

int EdUiPointPadUpdate(EdUiWindow* window, EdUiItem* item, float, const ZePad* pad) {
    EdUiPointPad* points = EdUiAsPointPad(item);
    if (!points || !pad) return 0;
    // The stick moves whichever point is selected, so the rest of the routine works through these
    // two pointers.
    float* x = points->selected == 1 ? &points->x1 : &points->x0;
    float* y = points->selected == 1 ? &points->y1 : &points->y0;
    // Dividing by the zoom as well keeps the apparent speed on screen the same: at zoom 4 a
    // quarter of the square is shown, and the point moves a quarter as far.
    const float scale = (points->zoom >= 1.0f ? points->zoom : 1.0f) * kStickScale;
    *x = Clamp01(*x + float(EdUiStickValue(pad->analog[ZE_PAD_ANALOG_LEFT_X])) / scale);
    *y = Clamp01(*y + float(EdUiStickValue(pad->analog[ZE_PAD_ANALOG_LEFT_Y])) / scale);
    if (const int down = Shoulder(pad, ZE_PAD_PRESSURE_L1, ZE_PAD_PRESSURE_L2)) {
        const float zoom = points->zoom - float(down) / kFieldRate;
        // Zoom is held between 1, the whole square, and 16, a sixteenth of its side. At a pressure
        // of 255 going from one limit to the other takes 247 updates.
        points->zoom = zoom < 1.0f ? 1.0f : zoom;
        return 1;
    }
    if (const int up = Shoulder(pad, ZE_PAD_PRESSURE_R1, ZE_PAD_PRESSURE_R2)) {
        const float zoom = points->zoom + float(up) / kFieldRate;
        points->zoom = zoom > 16.0f ? 16.0f : zoom;
        return 1;
    }
    // Snaps both coordinates to the nearest 1/256: 0.3 becomes 76.8 + 0.5, truncated to 77, so 77
    // / 256 or about 0.3008.
    if (Pressed(pad, EDUI_PAD_SELECT)) {
        *x = std::trunc(*x * 256.0f + 0.5f) / 256.0f;
        *y = std::trunc(*y * 256.0f + 0.5f) / 256.0f;
    }
    if (Pressed(pad, EDUI_PAD_SQUARE)) points->selected = points->selected == 1 ? 0 : 1;
    if (Pressed(pad, EDUI_PAD_CROSS) && points->callback) points->callback(window, item, pad->buttons);
    return 0;
}

int EdUiPointPadDraw(EdUiWindow*, EdUiItem* item, int x, int y, int width) {
    EdUiPointPad* points = EdUiAsPointPad(item);
    item->x = x;
    item->y = y;
    const int line = EdUiLineHeight();
    const int height = width * 3 / 4;
    const int left = x * 16, top = y * 8, w = width * 16, h = height * 8;
    const PadView view = ViewOf(points);
    ZeRndrRect2d(left, top, w, h, kBlack, Material());
    // A texture selector with a material draws the visible part of it over the black background.
    // The corners and the texture coordinates both run top left, top right, bottom left, bottom
    // right, and must stay in step. A plain point pad keeps the black.
    if (EdUiTextureSelect* select = EdUiAsTextureSelect(item); select && select->material) {
        const int corners[8] = {left, top, left + w, top, left, top + h, left + w, top + h};
        const float r = view.left + view.side, b = view.top + view.side;
        const float uv[8] = {view.left, view.top, r, view.top, view.left, b, r, b};
        ZeRndrTriStrip2d(corners, uv, 4, kWhite, select->material);
    }
    // Grid lines every eighth of the unit square that the view shows.
    auto toX = [&](float u) { return left + int((u - view.left) / view.side * float(w)); };
    auto toY = [&](float v) { return top + int((v - view.top) / view.side * float(h)); };
    for (int i = 0; i <= 8; ++i) {
        const float at = float(i) / 8.0f;
        const uint32_t colour = kGridColours[i & 1];
        // Lines outside the view are skipped, since toX would place them beyond the pad.
        if (at >= view.left && at <= view.left + view.side) ZeRndrLine2d(toX(at), top, toX(at), top + h, colour, Material());
        if (at >= view.top && at <= view.top + view.side) ZeRndrLine2d(left, toY(at), left + w, toY(at), colour, Material());
    }
    const float xs[2] = {points->x0, points->x1}, ys[2] = {points->y0, points->y1};
    for (int point = 0; point < 2; ++point) {
        const uint32_t colour = point == points->selected ? kWhite : item->colours[0];
        // A frame of 4 by 4 toolkit units centred on the point: 64 by 32 in 2D units, offset by
        // half of each.
        ZeRndrRectFrame2d(toX(xs[point]) - 32, toY(ys[point]) - 16, 64, 32, colour, Material());
    }
    const int selected = points->selected == 1 ? 1 : 0;
    ZeRndrRect2d(left, top + h, w, line * 8, item->colours[2], Material());
    ZeFontSetColour(item->colours[0]);
    ZeFontPrintfAligned(float((x * 2 + width) * 8), float(top + h + EdUiTextOffset()), EDUI_ALIGN_CENTRE,
                        "%1.03f,%1.03f", double(xs[selected]), double(ys[selected]));
    return height + line;
}

// Takes both u values first and then both v values, and EdUiTextureSelectRect returns them in the
// same order. Just the material's pointer is stored, so it must stay valid while the item can be
// drawn.
void EdUiTextureSelectSet(EdUiItem* item, ZeMtl* material, float u0, float u1, float v0, float v1) {
    EdUiTextureSelect* select = EdUiAsTextureSelect(item);
    if (!select) return;
    select->material = material;
    select->x0 = Clamp01(u0);
    select->x1 = Clamp01(u1);
    select->y0 = Clamp01(v0);
    select->y1 = Clamp01(v1);
}

int EdUiTextureSelectRect(EdUiItem* item, float out[4]) {
    EdUiTextureSelect* select = EdUiAsTextureSelect(item);
    if (!select || !out) return 0;
    // The points are returned as they stand, not sorted. They move independently, so the first u
    // or v can be the larger one.
    out[0] = select->x0;
    out[1] = select->x1;
    out[2] = select->y0;
    out[3] = select->y1;
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Drawing helpers.

void EdUiGradientBar(int x, int y, int width, int height, uint32_t left, uint32_t right, ZeMtl* material) {
    // The corner order is top left, top right, bottom left, bottom right, so repeating the pair
    // makes the colour change from left to right only.
    const uint32_t colours[4] = {left, right, left, right};
    ZeRndrRect2d(x, y, width, height, colours, material);
}

void EdUiQuad4(int x, int y, int width, int height, const uint32_t colours[4], ZeMtl* material) {
    ZeRndrRect2d(x, y, width, height, colours, material);
}
