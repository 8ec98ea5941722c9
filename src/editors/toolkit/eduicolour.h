// The toolkit's colour controls: swatches that show the colour picker's colour, the picker's
// hue-and-brightness field with its grey bar, colour ramps of keys along a line (value ramps carry one
// value in all three components), a point pad that moves one of two points in the unit square and a
// texture selector built on it. One colour picker is open at a time; its state is EdUiPicker.
//
// HSV: hue in degrees 0 to 360 (360 is 0), saturation and value 0 to 1; red, green and blue 0 to 1. The
// toolkit's packed colour is 0x80 alpha, then blue, green and red (red low), each component × 255
// truncated. Main thread only.
#pragma once

#include <cstdint>

#include "editors/toolkit/edui.h"

struct ZeMtl;

// The colour field: stick x moves the hue, stick y the brightness; L2 and R2 lower and raise the
// saturation.
struct EdUiColourField : EdUiItem {
    float huePosition;         // 0 to 1
    float brightnessPosition;  // 0 to 1
    float hue;                 // degrees: huePosition × 360
    float saturation;
    float value;               // brightnessPosition
    float red, green, blue;
    EdUiCallback callback;     // cross
};

// A 0 to 1 bar moved by the shoulder pressures.
struct EdUiBar : EdUiItem {
    EdUiCallback callback;  // cross
    float idle[2];          // cleared while no shoulder is pressed
    float position;
};

// A swatch: kind 7 shows the picker's colour, kind 8 its grey value; with ownColour set it shows packed.
struct EdUiSwatch : EdUiButton {
    uint32_t packed;
    int32_t ownColour;
};

// A preset entry of the ramp pop-up (kinds 10 and 11): the colour it writes into the current key.
struct EdUiPreset : EdUiButton {
    float h, s, v;
};

// One key of a ramp, in position order.
struct EdUiRampKey {
    EdUiRampKey* next;
    EdUiRampKey* previous;
    float t;          // 0 to 1
    uint32_t packed;
    float h, s, v;
    uint32_t extra;   // carried through unchanged
};

// What EdUiRampExport writes for a key.
struct EdUiRampExportRecord {
    float t, h, s, v, r, g, b;
    uint32_t packed;
    uint32_t extra;
};

struct EdUiRamp : EdUiItem {
    EdUiRampKey* firstKey;
    EdUiRampKey* currentKey;  // null means the first key
    EdUiCallback perFrame;    // every update (the constructor's callback)
    EdUiCallback afterPreset;
    EdUiCallback afterAdd;
    EdUiCallback afterDelete;
    EdUiCallback afterPick;
    EdUiCallback afterColour;
    int32_t displayCounter;   // 60 when a key moves: the key's position shows in place of the label
    int32_t valueRamp;        // keys carry one value (no hue presets, grey swatches in the pop-up)
};

// Two points in the unit square; the selected one moves with the stick, the zoom shows a part.
struct EdUiPointPad : EdUiItem {
    float x0, x1;
    float y0, y1;
    EdUiCallback callback;  // cross
    int32_t selected;       // 0 or 1
    float zoom;             // 1 to 16
};

// A point pad over a texture: the points are (u0, v0) and (u1, v1) as fractions of the texture.
struct EdUiTextureSelect : EdUiPointPad {
    ZeMtl* material;  // the texture shown, or null
};

// The colour picker's state.
struct EdUiPickerState {
    float hue, saturation, value;  // what kind-7 swatches show and "Set Colour" writes
    float grey;                    // what kind-8 swatches show
    float* red;                    // targets: any may be null
    float* green;
    float* blue;
    uint32_t* packed;
    float* alpha;                  // with an alpha target the packed word's alpha is alpha × 255
    EdUiWindow* window;
    EdUiColourField* field;
    EdUiButton* label;
    EdUiSwatch* swatch;
    EdUiUpdateRoutine perFrame;    // the page's routine, called first every frame
    float savedRed, savedGreen, savedBlue;
    uint32_t savedPacked;
};
extern EdUiPickerState EdUiPicker;

// Checked casts (null for another kind).
EdUiColourField* EdUiAsColourField(EdUiItem* item);
EdUiBar* EdUiAsBar(EdUiItem* item);
EdUiSwatch* EdUiAsSwatch(EdUiItem* item);  // kinds 7 and 8
EdUiPreset* EdUiAsPreset(EdUiItem* item);  // kinds 10 and 11
EdUiRamp* EdUiAsRamp(EdUiItem* item);
EdUiPointPad* EdUiAsPointPad(EdUiItem* item);  // kinds 14 and 15
EdUiTextureSelect* EdUiAsTextureSelect(EdUiItem* item);

// ---------------------------------------------------------------------------------------------------
// Colours.

// Every output is set: the hue is wrapped into 0 to 360 (a non-finite hue counts as 0).
void EdUiHsvToRgb(float h, float s, float v, float* r, float* g, float* b);
// Grey gives hue 0 and saturation 0.
void EdUiRgbToHsv(float r, float g, float b, float* h, float* s, float* v);
// The packed colour (alpha 0x80) of red, green and blue, each clamped to 0 to 1.
uint32_t EdUiPackRgb(float r, float g, float b);
uint32_t EdUiPackHsv(float h, float s, float v);
// A stick byte (128 at rest) as a signed value: 0 within 31 of the centre, else −109 to 108.
int EdUiStickValue(int byte);

// ---------------------------------------------------------------------------------------------------
// Items (id, colours, callback, label). Null when out of memory. A ramp's callback is its per-frame
// routine.

EdUiColourField* EdUiColourFieldNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label);
// kind is EDUI_KIND_SWATCH or EDUI_KIND_GREY_SWATCH.
EdUiSwatch* EdUiSwatchItemNew(int kind, intptr_t id, const uint32_t colours[4], EdUiCallback callback,
                              const char* label);
EdUiBar* EdUiBarItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label);
EdUiRamp* EdUiRampItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label);
EdUiRamp* EdUiValueRampItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label);
EdUiPointPad* EdUiPointPadItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label);
EdUiTextureSelect* EdUiTextureSelectItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback,
                                            const char* label);

// Item routines.
int EdUiSwatchDraw(EdUiWindow* window, EdUiItem* item, int x, int y, int width);
int EdUiColourFieldUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
int EdUiColourFieldDraw(EdUiWindow* window, EdUiItem* item, int x, int y, int width);
int EdUiBarUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
int EdUiBarDraw(EdUiWindow* window, EdUiItem* item, int x, int y, int width);
int EdUiRampUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
int EdUiRampDraw(EdUiWindow* window, EdUiItem* item, int x, int y, int width);
void EdUiRampFree(EdUiWindow* window, EdUiItem* item);
int EdUiPointPadUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
int EdUiPointPadDraw(EdUiWindow* window, EdUiItem* item, int x, int y, int width);

// ---------------------------------------------------------------------------------------------------
// The colour picker.

// Opens "Colour" at window + (10, 40) over the targets (any may be null; alpha and the page's per-frame
// routine are optional): the field, its label, a swatch "Before" with the targets' colour, a bar "Grey" on
// the picker's grey value, and "Revert". A picker already open is closed first. Returns the window, or
// null when it could not be made.
EdUiWindow* EdUiColourPickerOpen(EdUiWindow* window, EdUiItem* item, float* red, float* green, float* blue,
                                 uint32_t* packed, float* alpha = nullptr, EdUiUpdateRoutine perFrame = nullptr);
// The field's cross: the field's colour into the targets (the packed word keeps its top byte unless an
// alpha target is given), its h, s, v into the picker's, and the picker closes.
void EdUiPickerOk(EdUiWindow* window, EdUiItem* item, int held);
// The field's update: the page's per-frame routine, the field's update, then the label.
int EdUiPickerFrame(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
// Remembers the targets' colour (from the packed word when there are no float targets) and shows it in
// the "Before" swatch.
void EdUiPickerSave();
// "Revert": the remembered colour back into the targets, and the field set from it.
void EdUiPickerRevert(EdUiWindow* window, EdUiItem* item, int held);
// The field's hue, saturation and value (and positions) from a colour.
void EdUiPickerSetRgb(float r, float g, float b);

// ---------------------------------------------------------------------------------------------------
// Ramps.

// A key at t (clamped to 0 to 1) inserted in position order, extra 0. Returns the key, or null.
EdUiRampKey* EdUiRampInsertKey(EdUiRamp* ramp, float t, float h, float s, float v);
EdUiRampKey* EdUiRampInsertKeyRgb(EdUiRamp* ramp, float t, float red, float green, float blue);
// Unlinks and frees the key; a current key hands the focus to the previous key, else the next.
void EdUiRampRemoveKey(EdUiRamp* ramp, EdUiRampKey* key);
// Sets the key's h, s, v and its packed colour.
void EdUiRampKeySetHsv(EdUiRampKey* key, float h, float s, float v);
// Writes a record for each of the first capacity keys; returns the number of keys in the ramp.
int EdUiRampExport(EdUiRamp* ramp, EdUiRampExportRecord* records, int capacity);
// The ramp's pop-up "Ramp" at window + (10, 40): "Add Key", "Delete Key", "Pick Colour", "Set Colour", the
// presets. Returns it, or null.
EdUiWindow* EdUiRampPopup(EdUiWindow* window, EdUiRamp* ramp);
// Pop-up actions (the pop-up item's id is the ramp); each closes the pop-up.
void EdUiRampAddKey(EdUiWindow* window, EdUiItem* item, int held);
void EdUiRampDeleteKey(EdUiWindow* window, EdUiItem* item, int held);
void EdUiRampPickKeyColour(EdUiWindow* window, EdUiItem* item, int held);
void EdUiRampSetKeyColour(EdUiWindow* window, EdUiItem* item, int held);
void EdUiRampApplyPreset(EdUiWindow* window, EdUiItem* item, int held);

// ---------------------------------------------------------------------------------------------------
// Texture selector.

// Shows the material's texture and sets the rectangle (fractions of the texture).
void EdUiTextureSelectSet(EdUiItem* item, ZeMtl* material, float u0, float u1, float v0, float v1);
// out: u0, u1, v0, v1. Returns 1, or 0 when the item is not a texture selector.
int EdUiTextureSelectRect(EdUiItem* item, float out[4]);

// ---------------------------------------------------------------------------------------------------
// Drawing helpers (2D units): a left-to-right gradient, and a quad with a colour per corner (top left,
// top right, bottom left, bottom right).
void EdUiGradientBar(int x, int y, int width, int height, uint32_t left, uint32_t right, ZeMtl* material);
void EdUiQuad4(int x, int y, int width, int height, const uint32_t colours[4], ZeMtl* material);
