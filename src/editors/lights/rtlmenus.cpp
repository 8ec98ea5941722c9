// The Realtime Light Editor's windows and their items.
#include "editors/lights/rtlmenus.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "editors/lights/rtledit.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/render/zefont.h"

namespace {

constexpr int MENU_X = 100, MENU_Y = 70, MENU_WIDTH = 180, MENU_HEIGHT = 300;
constexpr float BLUR_SCALE = 128.0f;  // the blur slider's constant: stored = trunc(value x 128)
// The standard colours, light grey behind an item that is on.
const uint32_t COLOURS[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80f0f0f0u};

// Guards both the one-time build and the refresh, because the pointers in s_windows and s_items
// are null until Build has run.
bool s_built;

// The values index both TITLES and s_windows, so a new window needs its title at the same place in
// TITLES, before W_COUNT.
enum Window {
    W_LIGHT_OPTIONS,
    W_PROPERTIES,
    W_TYPE,
    W_FLICKER,
    W_RAMP_FLICKER,
    W_ASSOC,
    W_EXCLUDE,
    W_USER_ID,
    W_HIDE,
    W_DELETE,
    W_FOG_OPTIONS,
    W_FOG_SETTINGS,
    W_COUNT
};
const char* const TITLES[W_COUNT] = {"Light Editor Options", "Light Properties", "Light Type", "Flicker Light Options",
                                     "Flicker Light Options", "Assoc ID", "Exclude ID", "User ID", "Hide Lights",
                                     "Delete Light?", "Fog Editor Options", "Fog Settings"};
EdUiWindow* s_windows[W_COUNT];

// Items the refresh sets.
struct Items {
    EdUiItem* properties;
    EdUiItem* copy;
    EdUiItem* pasteNew;
    EdUiItem* pasteInto;
    EdUiItem* copyToGroup;
    EdUiItem* undo;
    EdUiItem* redo;
    EdUiItem* flicker;
    EdUiItem* castShadow;
    EdUiItem* specular;
    EdUiItem* multiplier;
    EdUiItem* group;
    EdUiItem* flickerSliders[4];
    EdUiItem* rampSliders[3];
    // Indexed by light kind, 1 to 8. Entry 0 stays null, since kind 0 marks a free light and has
    // no menu item.
    EdUiItem* types[9];
    EdUiItem* assoc[16];
    EdUiItem* exclude[16];
    EdUiItem* userIds[16];
    EdUiItem* fogCopy;
    EdUiItem* fogPasteNew;
    EdUiItem* fogPasteInto;
    EdUiItem* fogSliders[5];  // fog density, start, end, haze density, blur
    EdUiItem* schemes[2];     // Brosk, Gundo
} s_items;

// The callbacks ask for the selection again on each press instead of keeping a pointer, and test
// for null, since the windows can be up with nothing selected.
RtlLight* Light() { return RtlEditSelectedLight(); }
RtlFogVolume* Fog() { return RtlEditSelectedFog(); }

// Gives 0 for an item that is not a slider, so a caller cannot tell that case from a slider
// standing at 0.
float Value(EdUiItem* item) {
    const EdUiSlider* slider = EdUiAsSlider(item);
    return slider ? slider->value : 0.0f;
}
bool On(const EdUiItem* item) { return item && (item->flags & EDUI_ON); }
// Null items are let through, so RtlEditUndoItemsSet can be called before the menus are built.
void Active(EdUiItem* item, bool active) {
    if (!item) return;
    if (active)
        item->flags &= uint8_t(~EDUI_INACTIVE);
    else
        item->flags |= EDUI_INACTIVE;
}
void SetOn(EdUiItem* item, bool on) {
    if (!item) return;
    if (on)
        item->flags |= EDUI_ON;
    else
        item->flags &= uint8_t(~EDUI_ON);
}
void SliderShow(EdUiItem* item, float value) { EdUiFloatItemSet(item, value, 0, 0); }

EdUiWindow* NewWindow(Window which, EdUiCloseRoutine close) {
    s_windows[which] = EdUiWindowNew(MENU_X, MENU_Y, MENU_WIDTH, MENU_HEIGHT, EdUiEditorFont(), close, TITLES[which]);
    return s_windows[which];
}
// The id carries what the callback needs: a light kind, a bit number, a flag mask, a field
// selector or, for a submenu, the child window's pointer.
EdUiItem* Button(Window w, const char* label, EdUiCallback callback, intptr_t id = 0) {
    return EdUiAddItem(s_windows[w], EdUiItemNew(id, COLOURS, 0, 0, callback, label));
}
// The child's pointer is read here and stored in the id, so the child window must already exist;
// Build makes the windows before the items for this reason.
EdUiItem* Submenu(Window w, const char* label, Window child) {
    return Button(w, label, EdUiOpenSubmenu, reinterpret_cast<intptr_t>(s_windows[child]));
}
EdUiItem* Toggle(Window w, const char* label, EdUiCallback callback, intptr_t id, int group = 0) {
    return EdUiAddItem(s_windows[w], EdUiToggleItemNew(id, COLOURS, 0, group, callback, label));
}
EdUiItem* Choice(Window w, const char* label, EdUiCallback callback, intptr_t id, int group = 1) {
    return EdUiAddItem(s_windows[w], EdUiChoiceItemNew(id, COLOURS, 0, group, callback, label));
}
EdUiItem* Slider(Window w, const char* label, EdUiCallback callback, intptr_t id, float minimum, float range) {
    return EdUiAddItem(s_windows[w], EdUiFloatItemNew(id, COLOURS, 0, callback, minimum, range, minimum, label));
}

// --- Close routines ---

void SubmenuClosed(EdUiWindow*, EdUiWindow*) {}
// Shared by the light and the fog options windows, which use the same menuOpen flag.
void OptionsClosed(EdUiWindow*, EdUiWindow*) { RtlEdit.menuOpen = 0; }
void DeleteClosed(EdUiWindow*, EdUiWindow*) { RtlEdit.deleteOpen = 0; }
// Turns a whole visit to the properties window into one undo step, which is why the property
// callbacks below record none. RtlUndoRecord copies the live lights, so the old light is put back
// just for the call. If the multiplier went from 1 to 5, the slot gets 1 and the light ends at 5.
// A light whose animation alone moved on counts as unchanged and makes no step.
void PropertiesClosed(EdUiWindow*, EdUiWindow*) {
    RtlLight* light = Light();
    if (!light || !RtlLightChanged(&RtlEdit.before, light)) return;
    // The step holds the light as it was when the window opened; the light keeps its new values.
    const RtlLight edited = *light;
    *light = RtlEdit.before;
    RtlUndoRecord();
    *light = edited;
}

// --- Light options ---

void OpenProperties(EdUiWindow* window, EdUiItem* item, int held) {
    RtlLight* light = Light();
    if (!light) return;
    // Must be taken before the window opens: PropertiesClosed compares the light with this copy
    // and records it as the undo step.
    RtlEdit.before = *light;
    // EdUiOpenSubmenu is given the window through the item's id. Build leaves this button's id at
    // 0, so it has to be set before the call.
    item->id = reinterpret_cast<intptr_t>(s_windows[W_PROPERTIES]);
    EdUiOpenSubmenu(window, item, held);
}

// One callback for both options menus; the mode picks the clipboard. The whole record is copied,
// position and number included, and the paste routines replace the parts that must differ.
void Copy(EdUiWindow*, EdUiItem*, int) {
    if (RtlEdit.mode == RTL_EDIT_FOG_MODE) {
        if (const RtlFogVolume* v = Fog()) RtlEdit.fogClipboard = *v;
    } else if (const RtlLight* light = Light()) {
        RtlEdit.clipboard = *light;
    }
    // Paste Into becomes active and the light paste items take the copied colour.
    RtlEditMenusRefresh();
}

void PasteNew(EdUiWindow*, EdUiItem*, int) {
    if (RtlEdit.mode == RTL_EDIT_FOG_MODE) {
        // Kind 0 means that nothing has been copied yet. Fog pastes record no undo step, since the
        // slots hold lights, cursor and selections but no volumes.
        if (RtlEdit.fogClipboard.kind == 0) return;
        const int index = RtlFogNew();
        if (index < 0) return;
        RtlFogVolume& v = RtlEdit.set->fog[index];
        v = RtlEdit.fogClipboard;
        // The copy brought the source's position with it, so the cursor's is written after it.
        v.position = RtlEdit.cursor;
    } else {
        if (RtlEdit.clipboard.kind == 0 || !RtlEdit.set) return;
        // Tested before the undo record, so that a paste refused for want of room leaves no empty
        // step behind. It also means RtlLightNew has a free place and its index can be used
        // unchecked.
        if (RtlLightsInUse(RtlEdit.set) >= RTL_LIGHTS) {
            EditorMessageShow(0, "Light set full");
            return;
        }
        // Has to come before RtlLightNew: the slot must hold the run without the new light.
        RtlUndoRecord();
        const int index = RtlLightNew();
        RtlLight& light = RtlEdit.set->lights[index];
        // RtlLightNew has just given the light a fresh number. It is saved over the copy, which
        // would otherwise leave two lights with the clipboard's number.
        const uint16_t number = light.number;
        light = RtlEdit.clipboard;
        light.number = number;
        light.position = RtlEdit.cursor;
    }
    RtlEditMenusRefresh();
}

// Overwrites the selected light or volume but leaves it where it stands. A light also keeps its
// number, while its user ID comes from the clipboard, unlike in CopyToGroup.
void PasteInto(EdUiWindow* window, EdUiItem* item, int held) {
    if (RtlEdit.mode == RTL_EDIT_FOG_MODE) {
        RtlFogVolume* v = Fog();
        if (!v || RtlEdit.fogClipboard.kind == 0) return;
        const ZeVec3 position = v->position;
        *v = RtlEdit.fogClipboard;
        v->position = position;
        return;
    }
    RtlLight* light = Light();
    if (RtlEdit.clipboard.kind == 0) return;
    // With no light selected this acts as Paste New, which records its own undo step, so the
    // fallback must come before the record below. The refresh therefore keeps the item active
    // whenever the clipboard holds a light.
    if (!light) {
        PasteNew(window, item, held);
        return;
    }
    RtlUndoRecord();
    const ZeVec3 position = light->position;
    const uint16_t number = light->number;
    *light = RtlEdit.clipboard;
    light->position = position;
    light->number = number;
    RtlEditMenusRefresh();
}

// Gives the other lights of the selected light's group its properties, kind and colours included.
// Group 0 means no group, so it is refused; otherwise the ungrouped lights would all be
// overwritten.
void CopyToGroup(EdUiWindow*, EdUiItem*, int) {
    const RtlLight* light = Light();
    if (!light || light->group == 0) return;
    const RtlLight source = *light;
    const int count = RtlLightsInUse(RtlEdit.set);
    bool recorded = false;
    for (int i = 0; i < count; ++i) {
        RtlLight& other = RtlEdit.set->lights[i];
        if (i == RtlEdit.selected || other.group != source.group) continue;
        // Recorded at the first match, before anything is changed, and once for the whole copy.
        // With lights 0, 1 and 4 in group 2 and light 1 selected, lights 0 and 4 change and one
        // undo takes both back. A group with no other member makes no step.
        if (!recorded) RtlUndoRecord();
        recorded = true;
        const ZeVec3 position = other.position;
        // Position, user ID and number belong to the individual light, so they are saved before
        // the assignment and put back after it.
        const uint16_t userId = other.userId, number = other.number;
        other = source;
        other.position = position;
        other.userId = userId;
        other.number = number;
    }
}

void UndoPressed(EdUiWindow*, EdUiItem*, int) { RtlUndo(); }
void RedoPressed(EdUiWindow*, EdUiItem*, int) { RtlRedo(); }
void Save(EdUiWindow*, EdUiItem*, int) { RtlEditSave(); }
void Load(EdUiWindow*, EdUiItem*, int) { RtlEditLoad(); }
void NoZToggled(EdUiWindow*, EdUiItem* item, int) { RtlEdit.noZBuffer = On(item); }
void NearClipToggled(EdUiWindow*, EdUiItem* item, int) { RtlEdit.nearClip = On(item); }
void SchemeChosen(EdUiWindow*, EdUiItem* item, int) { RtlEdit.scheme = int32_t(item->id); }
// The id is the light kind from the HIDE table and indexes hidden directly, so a kind above 8
// would need a larger array there.
void HideToggled(EdUiWindow*, EdUiItem* item, int) { RtlEdit.hidden[item->id] = On(item) ? 1 : 0; }

// --- Light properties ---

void TypeChosen(EdUiWindow*, EdUiItem* item, int) {
    // No type item carries kind 0. Writing 0 here would end the run at this light and cut off the
    // ones after it.
    if (RtlLight* light = Light()) light->kind = uint8_t(item->id);
    // The new kind decides whether the flicker options button is active.
    RtlEditMenusRefresh();
}

void ColourOpen(EdUiWindow* window, EdUiItem* item, int) {
    // The picker gets pointers to the light's own red, green and blue floats; the last argument is
    // for a packed colour, which the fog volumes use instead.
    if (RtlLight* light = Light()) EdUiColourPickerOpen(window, item, &light->colourA.x, &light->colourA.y, &light->colourA.z, nullptr);
}
void LowColourOpen(EdUiWindow* window, EdUiItem* item, int) {
    if (RtlLight* light = Light()) EdUiColourPickerOpen(window, item, &light->colourB.x, &light->colourB.y, &light->colourB.z, nullptr);
}

void FlickerOpen(EdUiWindow* window, EdUiItem* item, int held) {
    const RtlLight* light = Light();
    if (!light) return;
    // One button serves two windows, because a ramp flicker reads its times as steps and has
    // sliders with other labels and ranges.
    const Window which = light->kind == RTL_RAMP_FLICKER ? W_RAMP_FLICKER : W_FLICKER;
    // Other kinds have no flicker window. The refresh also makes the button inactive for them.
    if (light->kind != RTL_RAMP_FLICKER && light->kind != RTL_POINT_FLICKER && light->kind != RTL_POINT_BLEND) return;
    item->id = reinterpret_cast<intptr_t>(s_windows[which]);
    EdUiOpenSubmenu(window, item, held);
}

void IdToggled(EdUiWindow*, EdUiItem* item, int) {
    RtlLight* light = Light();
    if (!light) return;
    // Ids 0 to 15 are the associate toggles and 16 to 31 the exclude ones, with the low four bits
    // giving the ID. Item 19 is exclude ID 3, bit 0x0008; switching it on with associate at 0x000a
    // leaves associate at 0x0002.
    const bool exclude = item->id >= 16;
    const uint16_t bit = uint16_t(1u << (item->id & 15));
    uint16_t& mine = exclude ? light->exclude : light->associate;
    uint16_t& other = exclude ? light->associate : light->exclude;
    if (On(item))
        mine |= bit;
    else
        mine &= uint16_t(~bit);
    other &= uint16_t(~mine);  // an ID is never in both sets
    // Switching an ID on may have cleared it in the opposite set, so the other window's toggle has
    // to be brought into line.
    RtlEditMenusRefresh();
}

void UserIdChosen(EdUiWindow*, EdUiItem* item, int) {
    if (RtlLight* light = Light()) light->userId = uint16_t(item->id);
    RtlEditMenusRefresh();
}

// The id given in Build picks the field. The two flicker windows share ids 2 to 4, so "Step"
// writes highTime, "Random Step" writes randomHighTime and "Low Time" writes lowTime.
void LightSlider(EdUiWindow*, EdUiItem* item, int) {
    RtlLight* light = Light();
    if (!light) return;
    const float v = Value(item);
    switch (item->id) {
        case 0: light->multiplier = v; break;
        // The group slider is an integer item, read with its own getter; its limit of 255 keeps
        // the value within the byte.
        case 1: light->group = uint8_t(EdUiIntItemValue(item)); break;
        case 2: light->highTime = v; break;
        case 3: light->randomHighTime = v; break;
        case 4: light->lowTime = v; break;
        case 5: light->randomLowTime = v; break;
        default: break;
    }
}

// The item's id is the flag's mask itself, 2 for the shadow and 4 for specular, so the light's
// other flags are left as they were.
void FlagToggled(EdUiWindow*, EdUiItem* item, int) {
    RtlLight* light = Light();
    if (!light) return;
    if (On(item))
        light->flags |= uint8_t(item->id);
    else
        light->flags &= uint8_t(~item->id);
}

// --- Delete ---

void DeleteYes(EdUiWindow* window, EdUiItem*, int) {
    if (Light()) {
        // Recorded while the light is still in the run, so that undo can bring it back.
        RtlUndoRecord();
        RtlLightDelete(RtlEdit.selected);
    }
    // After the delete the index could name the light that moved down into the gap, so the
    // selection is dropped.
    RtlEdit.selected = -1;
    RtlEdit.deleteOpen = 0;
    (void)window;
    RtlEditMenusRefresh();
}
void DeleteNo(EdUiWindow*, EdUiItem*, int) { RtlEdit.deleteOpen = 0; }

// --- Fog ---

void FogColourOpen(EdUiWindow* window, EdUiItem* item, int) {
    // Id 0 is the fog colour and 1 the haze colour. Both are packed words, so the float pointers
    // are null and the word goes in the last argument.
    if (RtlFogVolume* v = Fog())
        EdUiColourPickerOpen(window, item, nullptr, nullptr, nullptr, item->id ? &v->hazeColour : &v->fogColour);
}

void FogSlider(EdUiWindow*, EdUiItem* item, int) {
    RtlFogVolume* v = Fog();
    if (!v) return;
    const float value = Value(item);
    // Density is the top byte of the packed colour, and the lower 24 bits are kept. A slider at
    // 64.7 truncates to 64, so 0x80112233 becomes 0x40112233.
    auto density = [&](uint32_t* word) { *word = (*word & 0x00ffffffu) | uint32_t(int(value) & 0xff) << 24; };
    switch (item->id) {
        case 0: density(&v->fogColour); break;
        case 1: v->fogStart = value; break;
        case 2: v->fogEnd = value; break;
        case 3: density(&v->hazeColour); break;
        // Stored in steps of 1/128 and cut toward zero: 0.5 becomes 64, while 0.3 becomes 38 and
        // is shown as about 0.297 after a refresh.
        case 4: v->blur = int32_t(value * BLUR_SCALE); break;
        default: break;
    }
}

// Makes the windows first, because items are added to them and submenu buttons store their
// pointers, then the items, and fits the widths last, when the labels are in place.
void Build() {
    for (int w = 0; w < W_COUNT; ++w) {
        EdUiCloseRoutine close = SubmenuClosed;
        if (w == W_LIGHT_OPTIONS || w == W_FOG_OPTIONS) close = OptionsClosed;
        if (w == W_DELETE) close = DeleteClosed;
        if (w == W_PROPERTIES) close = PropertiesClosed;
        NewWindow(Window(w), close);
    }
    // Light Type: one choice a kind, in the menu's order.
    static const struct {
        const char* label;
        int kind;
    } TYPES[] = {{"Point", 2},       {"Yarl Flicker", 8}, {"Point Flicker", 3}, {"Point Blend", 6},
                 {"Ambient", 1},     {"Directional", 4},  {"Antilight", 7},     {"Camdir", 5}};
    for (const auto& t : TYPES) s_items.types[t.kind] = Choice(W_TYPE, t.label, TypeChosen, t.kind);

    Window o = W_LIGHT_OPTIONS;
    s_items.properties = Button(o, "Light Properties...", OpenProperties);
    s_items.copy = Button(o, "Copy", Copy);
    s_items.pasteNew = Button(o, "Paste New", PasteNew);
    s_items.pasteInto = Button(o, "Paste Into", PasteInto);
    s_items.copyToGroup = Button(o, "Copy To Group", CopyToGroup);
    s_items.undo = Button(o, "Undo", UndoPressed);
    s_items.redo = Button(o, "Redo", RedoPressed);
    Toggle(o, "No Z Buffer", NoZToggled, 0);
    Toggle(o, "Near Clip At Cursor", NearClipToggled, 0);
    Submenu(o, "Hide Lights...", W_HIDE);
    Button(o, "Save Lights/Fog", Save);
    Button(o, "Load Lights/Fog", Load);
    // The control schemes are in choice group 2, apart from the default group 1 of the types and
    // user IDs.
    s_items.schemes[RTL_SCHEME_GUNDO] = Choice(o, "Gundo Controls", SchemeChosen, RTL_SCHEME_GUNDO, 2);
    s_items.schemes[RTL_SCHEME_BROSK] = Choice(o, "Brosk Controls", SchemeChosen, RTL_SCHEME_BROSK, 2);

    Window p = W_PROPERTIES;
    Submenu(p, "Type...", W_TYPE);
    Button(p, "Colour...", ColourOpen);
    s_items.flicker = Button(p, "Flicker Light Options...", FlickerOpen);
    Submenu(p, "Associate ID(s)...", W_ASSOC);
    Submenu(p, "Exclude ID(s)...", W_EXCLUDE);
    Submenu(p, "User ID...", W_USER_ID);
    s_items.multiplier = Slider(p, "Multiplier", LightSlider, 0, 1, 127);
    EdUiFloatItemSetFormat(s_items.multiplier, "%.0f");
    s_items.group = EdUiAddItem(s_windows[p], EdUiIntItemNew(1, COLOURS, 0, LightSlider, 0, 255, 0, "Group ID"));
    s_items.castShadow = Toggle(p, "Cast Shadow", FlagToggled, 2);
    s_items.specular = Toggle(p, "Specular", FlagToggled, 4);

    Button(W_FLICKER, "Low Colour...", LowColourOpen);
    const char* const FLICKER[4] = {"High Time", "Random High Time", "Low Time", "Random Low Time"};
    // Ids 2 to 5 match the cases in LightSlider and the order of the timing array in
    // RtlEditMenusRefresh; the three must change together.
    for (int i = 0; i < 4; ++i) s_items.flickerSliders[i] = Slider(W_FLICKER, FLICKER[i], LightSlider, 2 + i, 0, 4);
    Button(W_RAMP_FLICKER, "Low Colour...", LowColourOpen);
    // Ids 2 to 4 again, so these sliders edit the same fields as the first three flicker sliders,
    // over a wider range for the two steps.
    s_items.rampSliders[0] = Slider(W_RAMP_FLICKER, "Step", LightSlider, 2, 0, 10);
    s_items.rampSliders[1] = Slider(W_RAMP_FLICKER, "Random Step", LightSlider, 3, 0, 10);
    s_items.rampSliders[2] = Slider(W_RAMP_FLICKER, "Low Time", LightSlider, 4, 0, 4);

    char label[16];
    for (int i = 0; i < 16; ++i) {
        snprintf(label, sizeof label, "ID %d", i);
        s_items.assoc[i] = Toggle(W_ASSOC, label, IdToggled, i);
        s_items.exclude[i] = Toggle(W_EXCLUDE, label, IdToggled, 16 + i);
        // User ID 0 stands for none, so the first choice gets its own label; the associate and
        // exclude toggles use ID 0 as an ordinary bit.
        if (i == 0)
            snprintf(label, sizeof label, "NO ID");
        s_items.userIds[i] = Choice(W_USER_ID, label, UserIdChosen, i);
    }
    static const struct {
        const char* label;
        int kind;
    } HIDE[] = {{"Point", 2}, {"Point Flicker", 3}, {"Point Blend", 6}, {"Ambient", 1},
                {"Directional", 4}, {"Antilight", 7}, {"Camdir", 5}};
    for (const auto& h : HIDE) Toggle(W_HIDE, h.label, HideToggled, h.kind);
    Button(W_DELETE, "Yes", DeleteYes);
    Button(W_DELETE, "No", DeleteNo);

    Window f = W_FOG_OPTIONS;
    Submenu(f, "Fog Settings...", W_FOG_SETTINGS);
    s_items.fogCopy = Button(f, "Copy", Copy);
    s_items.fogPasteNew = Button(f, "Paste New", PasteNew);
    s_items.fogPasteInto = Button(f, "Paste Into", PasteInto);
    Button(f, "Save Lights/Fog", Save);
    Button(f, "Load Lights/Fog", Load);
    Window s = W_FOG_SETTINGS;
    Button(s, "Fog Colour...", FogColourOpen, 0);
    s_items.fogSliders[0] = Slider(s, "Fog Density", FogSlider, 0, 0, 128);
    s_items.fogSliders[1] = Slider(s, "Fog Start", FogSlider, 1, 0, 2000);
    s_items.fogSliders[2] = Slider(s, "Fog End", FogSlider, 2, 0, 2000);
    Button(s, "Haze Colour...", FogColourOpen, 1);
    s_items.fogSliders[3] = Slider(s, "Haze Density", FogSlider, 3, 0, 128);
    s_items.fogSliders[4] = Slider(s, "Blur Density", FogSlider, 4, 0, 1);
    for (EdUiWindow* w : s_windows) EdUiWindowFitWidth(w, EDUI_MARGIN);
}

}  // namespace

// May be called again at no cost; later calls return at once. Undo and redo start inactive, as
// there are no steps yet.
void RtlEditMenusBuild() {
    if (s_built) return;
    s_built = true;
    Build();
    RtlEditUndoItemsSet(0, 0);
}

// Finds a window by its exact title; null for an unknown title or before the build. The plain
// flicker window comes first in the enum, so a search for the shared title stops there, and the
// check inside swaps in the ramp window when the selected light needs it.
EdUiWindow* RtlMenuWindow(const char* title) {
    if (!title) return nullptr;
    for (int w = 0; w < W_COUNT; ++w)
        if (s_windows[w] && strcmp(TITLES[w], title) == 0) {
            // The two flicker windows share a title: the one the selected light's kind opens.
            if (w == W_FLICKER && Light() && Light()->kind == RTL_RAMP_FLICKER) return s_windows[W_RAMP_FLICKER];
            return s_windows[w];
        }
    return nullptr;
}

// The refresh comes first so that the menu opens with the present selection and clipboard.
void RtlEditMenuOpen() {
    RtlEditMenusRefresh();
    RtlEdit.menuOpen = 1;
}

void RtlEditDeleteAsk() { RtlEdit.deleteOpen = 1; }

void RtlEditUndoItemsSet(int undoActive, int redoActive) {
    Active(s_items.undo, undoActive);
    Active(s_items.redo, redoActive);
}

// Copies the editor's state into the items, not the other way round. Callbacks that change what
// another item shows call it afterwards. Without a selected light or volume the matching sliders
// and toggles keep their last values.
void RtlEditMenusRefresh() {
    if (!s_built) return;
    const RtlLight* light = Light();
    for (int scheme = 0; scheme < 2; ++scheme) SetOn(s_items.schemes[scheme], RtlEdit.scheme == scheme);
    Active(s_items.properties, light);
    Active(s_items.copy, light);
    // Off by default, which covers the case of no selection; it is switched on below for the kinds
    // that have a flicker window.
    Active(s_items.flicker, false);
    Active(s_items.pasteInto, RtlEdit.clipboard.kind != 0);
    Active(s_items.copyToGroup, light && light->group != 0);
    if (light) {
        // Starts at 1 because types[0] is null.
        for (int kind = 1; kind < 9; ++kind) SetOn(s_items.types[kind], kind == light->kind);
        const bool flicker = light->kind == RTL_POINT_FLICKER || light->kind == RTL_POINT_BLEND;
        const bool ramp = light->kind == RTL_RAMP_FLICKER;
        Active(s_items.flicker, flicker || ramp);
        SetOn(s_items.castShadow, light->flags & RTL_FLAG_SHADOW);
        SetOn(s_items.specular, light->flags & 4);
        for (int i = 0; i < 16; ++i) {
            SetOn(s_items.assoc[i], light->associate & (1u << i));
            SetOn(s_items.exclude[i], light->exclude & (1u << i));
            // A user ID above 15 matches no choice, so none of them is on.
            SetOn(s_items.userIds[i], light->userId == i);
        }
        SliderShow(s_items.multiplier, light->multiplier);
        SliderShow(s_items.group, float(light->group));
        // In the order of the slider ids 2 to 5. Both windows' sliders are set whatever the kind,
        // the ramp's from the first three values.
        const float timing[4] = {light->highTime, light->randomHighTime, light->lowTime, light->randomLowTime};
        for (int i = 0; i < 4; ++i) SliderShow(s_items.flickerSliders[i], timing[i]);
        for (int i = 0; i < 3; ++i) SliderShow(s_items.rampSliders[i], timing[i]);
    }
    if (RtlEdit.clipboard.kind != 0) {
        // The paste items show the clipboard's colour.
        const ZeVec3& c = RtlEdit.clipboard.colourA;
        // Clamps before converting, since a light's colour may exceed 1: 1.5 gives 255, 0.5 gives
        // 127 and a negative value 0. Red goes in the lowest byte, so (1, 0.5, 0) becomes
        // 0x80007fff.
        auto byte = [](float v) { return uint32_t(v > 1.0f ? 255.0f : v > 0.0f ? v * 255.0f : 0.0f); };
        const uint32_t colour = 0x80000000u | byte(c.z) << 16 | byte(c.y) << 8 | byte(c.x);
        for (EdUiItem* item : {s_items.pasteNew, s_items.pasteInto}) item->colours[0] = item->colours[1] = colour;
    }
    const RtlFogVolume* fog = Fog();
    const bool fogMode = RtlEdit.mode == RTL_EDIT_FOG_MODE;
    Active(s_items.fogCopy, fogMode && fog);
    Active(s_items.fogPasteNew, fogMode && fog);
    // Pasting into a volume needs both a target and a filled clipboard; there is no fallback to
    // Paste New in fog mode.
    Active(s_items.fogPasteInto, fogMode && fog && RtlEdit.fogClipboard.kind != 0);
    if (fog) {
        // The inverse of FogSlider: the density is read back from the top byte, and the blur is
        // divided by the constant it was multiplied by.
        SliderShow(s_items.fogSliders[0], float(fog->fogColour >> 24));
        SliderShow(s_items.fogSliders[1], fog->fogStart);
        SliderShow(s_items.fogSliders[2], fog->fogEnd);
        SliderShow(s_items.fogSliders[3], float(fog->hazeColour >> 24));
        SliderShow(s_items.fogSliders[4], float(fog->blur) / BLUR_SCALE);
    }
}
