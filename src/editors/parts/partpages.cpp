// The PART Editor's pages.
#include "editors/parts/partpages.h"

#include <strings.h>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "actors/debris/debrisrec.h"
#include "actors/parts/partemit.h"
#include "actors/parts/parts.h"
#include "actors/parts/parttypes.h"
#include "editors/objects/scenerypages.h"
#include "editors/parts/parteditor.h"
#include "editors/parts/partfiles.h"
#include "editors/parts/partfilewrite.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zeerror.h"
#include "engine/scene/zegscn.h"
#include "frontend/audio/audio.h"
#include "game/world/worldinfo.h"

namespace {

// The two factors are inverses: 65536 units make a full turn, so 90 degrees are 16384 units and
// 16384 units show as 90 degrees.
constexpr float ANGLE_UNITS = 182.04445f;  // binary angle units a degree
constexpr float DEGREES_PER_UNIT = 360.0f / 65536.0f;

// The root window that the pages hang from. It outlives OptionsClosed, which clears only
// PartEditor.options, so opening the options again reuses it; PartPagesClose drops it when told to
// delete the options.
EdUiWindow* s_options;
// The page windows, each forgotten when it closes.
EdUiWindow* s_dataMenu;
EdUiWindow* s_typeName;
EdUiWindow* s_emitterType;
// Shared by the General and the Level type list, which differ only in title and filter.
EdUiWindow* s_typeList;
EdUiWindow* s_instanceSettings;
EdUiWindow* s_life;
EdUiWindow* s_flags;
EdUiWindow* s_orientation;
EdUiWindow* s_instanceSelect;
EdUiWindow* s_sceneList;
EdUiWindow* s_emitterSettings;
// One variable for the float pages, the emits page and the timing page, so they take each other's
// place.
EdUiWindow* s_values;
EdUiWindow* s_debrisSettings;
EdUiWindow* s_debrisPage;
EdUiWindow* s_debrisType;
EdUiWindow* s_sounds;
EdUiWindow* s_soundMenu;
// Shared by the Sound ID and the Sound Control page.
EdUiWindow* s_soundChoice;
EdUiWindow* s_superScale;

// The type being edited, or null when none is chosen. Callbacks ask again each time instead of
// keeping a pointer, since the choice can change while a page is open.
PartEmitterType* Type() { return PartEditorType(); }
// The super scale as a factor that widens slider ranges, never below 1, so a zero or negative
// setting cannot collapse or reverse them.
float SS() { return float(PartEditor.superScale < 1 ? 1 : PartEditor.superScale); }

EdUiItem* Add(EdUiWindow* page, EdUiItem* item) { return EdUiAddItem(page, item); }
EdUiItem* Button(EdUiWindow* page, const char* label, EdUiCallback callback, int active = 1) {
    EdUiItem* item = Add(page, EdUiItemNew(0, EdUiStandardColours, 0, 0, callback, label));
    if (item && !active) item->flags |= EDUI_INACTIVE;
    return item;
}
// The item that is on also becomes the page's current item, so a list opens at the value in force.
EdUiItem* Choice(EdUiWindow* page, intptr_t id, bool on, EdUiCallback callback, const char* label) {
    EdUiItem* item = Add(page, EdUiChoiceItemNew(id, EdUiStandardColours, on ? 1 : 0, 1, callback, label));
    if (item && on) page->current = item;
    return item;
}
EdUiItem* Toggle(EdUiWindow* page, intptr_t id, bool on, EdUiCallback callback, const char* label) {
    return Add(page, EdUiToggleItemNew(id, EdUiStandardColours, on ? 1 : 0, 0, callback, label));
}
bool On(const EdUiItem* item) { return item && (item->flags & EDUI_ON); }
// Gives 0 for an item that is not a slider.
float SliderValue(EdUiItem* item) {
    const EdUiSlider* slider = EdUiAsSlider(item);
    return slider ? slider->value : 0.0f;
}

// A page of the current type (or, for the pages that need none, of nothing), fitted when it is filled.
EdUiWindow* Page(EdUiWindow* parent, EdUiWindow** slot, const char* title, int width, int height, bool needsType = true) {
    // Null comes back when a type is needed and none is chosen, or when no window could be opened.
    // Callers return at once on null, and after a success on a page that needs a type they may use
    // Type() without testing it.
    if (needsType && !Type()) return nullptr;
    return ScenePageOpen(parent, slot, title, width, height);
}
// Must follow the last added item, because the width is fitted to what the page holds.
void Fit(EdUiWindow* page) {
    if (page) EdUiWindowFitWidth(page, EDUI_MARGIN);
}
void Dismiss(EdUiWindow* window) { ScenePageDismiss(window); }

// --- Float fields ---

struct FloatField {
    const char* label;
    // The offset lets one callback and one item builder serve every float of the type; the field
    // at it must be a float.
    size_t offset;     // into PartEmitterType
    float minimum;     // x SS when minimumScaled
    float span;        // x SS
    bool minimumScaled;
    float storeScale;  // stored = shown x storeScale
};
// A row's index is also the item's id, and the pages name their rows by first index and count. A
// row added or moved in the middle shifts those numbers, so the calls of FloatPage and FloatItem
// and the loop in OpenTiming must change with it. The offsets + 4 and + 8 reach the second and
// third float of an array.
const FloatField FLOATS[] = {
    {"Max Instance Life", offsetof(PartEmitterType, life), 0, 10, false, 1},        // 0
    {"Emitter Vel", offsetof(PartEmitterType, emitterVelocity), -10, 20, true, 1},  // 1
    {"Gravity", offsetof(PartEmitterType, gravity), -10, 20, true, 2},              // 2
    {"Bounce", offsetof(PartEmitterType, bounce), 0, 1, false, 1},                  // 3
    {"Rand Start X", offsetof(PartEmitterType, randomStart), 0, 5, false, 1},       // 4
    {"Rand Start Y", offsetof(PartEmitterType, randomStart) + 4, 0, 5, false, 1},
    {"Rand Start Z", offsetof(PartEmitterType, randomStart) + 8, 0, 5, false, 1},
    {"Rand Emit X", offsetof(PartEmitterType, randomEmit), 0, 5, false, 1},  // 7
    {"Rand Emit Y", offsetof(PartEmitterType, randomEmit) + 4, 0, 5, false, 1},
    {"Rand Emit Z", offsetof(PartEmitterType, randomEmit) + 8, 0, 5, false, 1},
    {"On Time", offsetof(PartEmitterType, onTime), 0.01f, 5, false, 1},  // 10
    {"Random On Time", offsetof(PartEmitterType, randomOnTime), 0, 5, false, 1},
    {"Off Time", offsetof(PartEmitterType, offTime), 0, 5, false, 1},
    {"Random Off Time", offsetof(PartEmitterType, randomOffTime), 0, 5, false, 1},
    {"CutOff Rad", offsetof(PartEmitterType, cutOffRadius), 0, 25, false, 1},  // 14
};

float& FloatAt(PartEmitterType* type, size_t offset) {
    return *reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(type) + offset);
}

void FloatChanged(EdUiWindow*, EdUiItem* item, int) {
    PartEmitterType* type = Type();
    // The id is used as a table index, so it is checked against the table's length first.
    if (!type || item->id < 0 || item->id >= intptr_t(sizeof FLOATS / sizeof FLOATS[0])) return;
    const FloatField& f = FLOATS[item->id];
    // Undoes the division made when the item was built: gravity is stored at twice the shown
    // value, so a slider at 4.9 stores 9.8.
    FloatAt(type, f.offset) = SliderValue(item) * f.storeScale;
}

void FloatItem(EdUiWindow* page, int field) {
    const FloatField& f = FLOATS[field];
    // With a super scale of 3, Emitter Vel starts at -30 and spans 60, giving -30 to 30. On Time
    // keeps its start of 0.01 and spans 15, because only the span always grows.
    const float minimum = f.minimumScaled ? f.minimum * SS() : f.minimum;
    const float shown = FloatAt(Type(), f.offset) / f.storeScale;
    Add(page, EdUiFloatItemNew(field, EdUiStandardColours, 0, FloatChanged, minimum, f.span * SS(), shown, f.label));
}

// Shows count neighbouring rows of FLOATS, starting at first.
void FloatPage(EdUiWindow* parent, const char* title, int width, int height, int first, int count) {
    EdUiWindow* page = Page(parent, &s_values, title, width, height);
    if (!page) return;
    for (int i = 0; i < count; ++i) FloatItem(page, first + i);
    Fit(page);
}

// --- Whole-number fields: only a changed whole value is written ---

enum WholeField { WHOLE_EMITS, WHOLE_TRAIL, WHOLE_SUPER_SCALE };

void WholeChanged(EdUiWindow*, EdUiItem* item, int) {
    const int value = EdUiIntItemValue(item);
    if (item->id == WHOLE_SUPER_SCALE) {
        // Checked again here because this value multiplies the ranges of the other pages. The
        // super scale belongs to the editor, not to a type, so it is handled before a type is
        // asked for.
        if (value >= 1 && value <= 100) PartEditor.superScale = value;
        return;
    }
    PartEmitterType* type = Type();
    if (!type) return;
    // PartEditor.trail was set when the trail's debris page opened and tells which of the two
    // rates the item stands for; the mask keeps the index at 0 or 1.
    float& field = item->id == WHOLE_EMITS ? type->emitsPerSecond : type->trailRate[PartEditor.trail & 1];
    // The item shows whole numbers only. A stored 12.5 appears as 12, and an unchanged 12 leaves
    // the 12.5 alone; 13 replaces it. A stored value that is not finite is always replaced, since
    // it cannot be compared as an integer.
    if (!(std::isfinite(field) && value == int(field))) field = float(value);
}

void WholeItem(EdUiWindow* page, int field, int minimum, int range, float value, const char* label) {
    // Converting a float that is not finite or does not fit an int is undefined in C++, so such
    // values are shown as 0.
    const int whole = std::isfinite(value) && value > -2e9f && value < 2e9f ? int(value) : 0;
    Add(page, EdUiIntItemNew(field, EdUiStandardColours, 0, WholeChanged, minimum, range, whole, label));
}

// --- Angles: degrees in, binary angle units stored, a changed whole value only ---

void AngleChanged(EdUiWindow*, EdUiItem* item, int) {
    PartEmitterType* type = Type();
    if (!type) return;
    // Ids 0 to 2 are the base rotation's axes and 3 to 5 the variation's, so id 4 means axis 1 of
    // the variation.
    const int axis = int(item->id % 3);
    int16_t& field = item->id < 3 ? type->baseRotation[axis] : type->rotationVariation[axis];
    const float degrees = SliderValue(item);
    // Converting to degrees and back could lose a unit to truncation, so a value equal to the one
    // shown leaves the stored units as they are.
    if (degrees == float(field) * DEGREES_PER_UNIT) return;  // the value the page showed
    // The step through int32_t lets 180 degrees become 32768 before it is narrowed to 16 bits,
    // where it wraps to -32768. For a base rotation that is the same direction, half a turn either
    // way.
    int16_t units = int16_t(int32_t(degrees * ANGLE_UNITS));
    if (item->id >= 3 && units == -32768) units = 32767;  // a full variation wraps: keep it the largest
    field = units;
}

// Base rotations run from -180 to 180 degrees and variations from 0 to 180. The item ids 0 to 5
// are the ones AngleChanged splits into field and axis.
void OpenOrientation(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_orientation, "Instance Orientation", 250, 250);
    if (!page) return;
    const char* const labels[6] = {"Base Rotation X",      "Base Rotation Y",      "Base Rotation Z",
                                   "Rotation Variation X", "Rotation Variation Y", "Rotation Variation Z"};
    const PartEmitterType* type = Type();
    for (int i = 0; i < 6; ++i) {
        const int16_t units = i < 3 ? type->baseRotation[i] : type->rotationVariation[i - 3];
        EdUiItem* item = Add(page, EdUiFloatItemNew(i, EdUiStandardColours, 0, AngleChanged, i < 3 ? -180.0f : 0.0f,
                                                    i < 3 ? 360.0f : 180.0f, float(units) * DEGREES_PER_UNIT, labels[i]));
        if (item) {
            EdUiFloatItemSetStep(item, 0.1f);
            EdUiFloatItemSetFormat(item, "(%1.01f)");
        }
    }
    Fit(page);
}

// --- Flags ---

struct FlagRow {
    const char* label;
    uint32_t bit;
};
// Each row's bit serves as the item's id, so FlagToggled needs no lookup. The bits for trails
// stopping and for the cutoff trigger are set on the debris and timing pages instead.
const FlagRow FLAGS[] = {
    {"Die when stopped", PARTF_DIE_WHEN_STOPPED},
    {"Collide with Characters", PARTF_COLLIDE_CHARACTERS},
    {"Interact only with Active Chars", PARTF_ACTIVE_CHARS_ONLY},
    {"Damage Characters", PARTF_DAMAGE_CHARACTERS},
    {"Don't die when off-screen", PARTF_KEEP_OFF_SCREEN},
    {"Is a Collectible", PARTF_COLLECTIBLE},
    {"Rotate Randomly", PARTF_ROTATE_RANDOMLY},
    {"Ordered Rotate Randomly", PARTF_ORDERED_ROTATE},
    {"No Bounce", PARTF_NO_BOUNCE},
    {"Slot Cannot be Stolen", PARTF_SLOT_KEPT},
    {"Ignore Terrain", PARTF_IGNORE_TERRAIN},
    {"Face Direction of Movement", PARTF_FACE_MOVEMENT},
    {"Disable Draw", PARTF_DISABLE_DRAW},
    {"Real Time Lighting", PARTF_REAL_TIME_LIGHTING},
    {"Ignore Creature", PARTF_IGNORE_CREATURE},
    {"Thrown", PARTF_THROWN},
    {"Can Damage Owner", PARTF_CAN_DAMAGE_OWNER},
};

void FlagToggled(EdUiWindow*, EdUiItem* item, int) {
    PartEmitterType* type = Type();
    if (!type) return;
    const uint32_t bit = uint32_t(item->id);
    // The item already carries its new state when the callback runs, so the bit is copied from it
    // rather than flipped.
    if (On(item))
        type->flags |= bit;
    else
        type->flags &= ~bit;
}

void OpenFlags(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_flags, "Instance Flags", 300, 250);
    if (!page) return;
    const PartEmitterType* type = Type();
    for (const FlagRow& row : FLAGS) {
        EdUiItem* item = Toggle(page, intptr_t(row.bit), (type->flags & row.bit) != 0, FlagToggled, row.label);
        // A type with the null instance had this flag set by PartTypeNullInstance, so the item is
        // shown but cannot be switched off here. The state is read when the page is built.
        if (item && row.bit == PARTF_KEEP_OFF_SCREEN && type->instances[0] == PART_INSTANCE_NULL)
            item->flags |= EDUI_INACTIVE;
    }
    Fit(page);
}

// --- Data Menu and Type Name ---

void SaveAll(EdUiWindow*, EdUiItem*, int) { PartFilesSave(); }
void LoadAll(EdUiWindow*, EdUiItem*, int) { PartFilesLoad(); }

void NameAccepted(EdUiWindow*, EdUiItem* item, int) {
    const EdUiText* text = EdUiAsText(item);
    // The result is not needed here: a refused name leaves the type as it was, and PartTypeRename
    // reports the reason itself.
    if (text) PartTypeRename(text->buffer);
}

void OpenTypeName(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_typeName, "Type Name", 180, 250);
    if (!page) return;
    EdUiItem* field = Add(page, EdUiTextItemNew(0, EdUiStandardColours, NameAccepted, "Name: "));
    // One character less than the stored field, the same limit of 15 that PartTypeRename applies.
    EdUiTextItemSetMax(field, PART_NAME_SIZE - 1);
    EdUiTextItemSetText(field, Type()->name);
    Fit(page);
}

// --- Emitter Type and the type lists ---

void TypeChosen(EdUiWindow* window, EdUiItem* item, int) {
    PartEditor.type = int32_t(item->id);
    // The parent is read before the window is dismissed, since the window may not be used
    // afterwards. If the list hangs from the Emitter Type page, that page closes too, and one
    // choice leaves both levels.
    EdUiWindow* lists = window ? window->parent : nullptr;
    Dismiss(window);
    if (lists == s_emitterType) Dismiss(lists);
}

// Declared ahead because the list's Add Type button and the list open each other.
void OpenTypeList(EdUiWindow* parent, int list);

void AddTypePressed(EdUiWindow* window, EdUiItem* item, int) {
    const int list = int(item->id);
    // A failed add leaves the list on screen as it is.
    if (PartTypeAdd(list) < 0) return;
    OpenTypeList(window ? window->parent : nullptr, list);  // shown again with the new type
}

// Lists the named types of one list as choices with the table index as id. It needs no current
// type, since this is where one is chosen or added.
void OpenTypeList(EdUiWindow* parent, int list) {
    EdUiWindow* page =
        Page(parent, &s_typeList, list ? "Emitter Type (Level)" : "Emitter Type (General)", 250, 250, false);
    if (!page) return;
    const PartTables& t = *PartTablesGet();
    EdUiItem* add = Add(page, EdUiItemNew(list, EdUiStandardColours, 0, 0, AddTypePressed, "Add Type"));
    if (add && t.typesInUse >= PART_TYPES) add->flags |= EDUI_INACTIVE;
    // Without a played slot this is -1, which matches no type, so the level list then shows only
    // its Add Type button.
    const int slot = list ? PartPlayedSlot() : 0;
    for (int i = 0; i < PART_TYPES; ++i) {
        const PartEmitterType& type = t.types[i];
        // Both the list and the file slot must match, so level types held in a slot other than the
        // played one stay out of the page.
        if (!PartTypeInUse(type) || !type.name[0] || type.list != list || type.fileSlot != slot) continue;
        Choice(page, i, i == PartEditor.type, TypeChosen, type.name);
    }
    Fit(page);
}

void OpenGeneralTypes(EdUiWindow* window, EdUiItem*, int) { OpenTypeList(window, 0); }
void OpenLevelTypes(EdUiWindow* window, EdUiItem*, int) { OpenTypeList(window, 1); }

// --- Instance Select and the scene lists ---

void NullToggled(EdUiWindow*, EdUiItem* item, int) { PartTypeNullInstance(On(item) ? 1 : 0); }

void DistributionChosen(EdUiWindow*, EdUiItem* item, int) {
    if (PartEmitterType* type = Type()) type->distribution = uint8_t(item->id);
}

void InstanceToggled(EdUiWindow*, EdUiItem* item, int) {
    // The toggle has already changed when the callback runs. If the type could not take the
    // change, for example because its instance table is full, flipping the bit back makes the page
    // agree with the type.
    if (!PartTypeInstanceSet(int(item->id), PartEditor.instanceScene, On(item) ? 1 : 0))
        item->flags ^= EDUI_ON;  // springs back
}

// Kind 0 is the scene of the type's file slot, and any other kind the shared Things scene. An
// instance index has meaning only together with its kind.
ZeGScn* InstanceScene(const PartEmitterType& type, int kind) {
    return kind == 0 ? PartFileSlotScene(type.fileSlot) : PartThingsScene();
}

void OpenSceneList(EdUiWindow* window, int kind) {
    EdUiWindow* page = Page(window, &s_sceneList, kind ? "Things Scene" : "World Scene", 250, 250);
    if (!page) return;
    // InstanceToggled gets only the instance index from its item and takes the scene kind from
    // here.
    PartEditor.instanceScene = kind;
    const PartEmitterType* type = Type();
    const ZeGScn* scene = InstanceScene(*type, kind);
    char label[40];
    // A null scene is tested in the loop condition, so the page opens empty instead of failing.
    for (int i = 0; scene && i < scene->instanceCount; ++i) {
        bool held = false;
        // The count is bounded by the array length as well, so a larger stored count cannot read
        // past the arrays. The scene kind is compared too: instance 3 of the world is not instance
        // 3 of the Things scene.
        for (int k = 0; k < type->instanceCount && k < PART_TYPE_INSTANCES; ++k)
            held = held || (type->instances[k] == i && type->instanceScenes[k] == kind);
        const char* name = ZeGScnInstanceName(scene, i);
        if (name)
            snprintf(label, sizeof label, "%.39s", name);
        else
            snprintf(label, sizeof label, "Instance %d", i);
        Toggle(page, i, held, InstanceToggled, label);
    }
    Fit(page);
}

void OpenWorldScene(EdUiWindow* window, EdUiItem*, int) { OpenSceneList(window, 0); }
void OpenThingsScene(EdUiWindow* window, EdUiItem*, int) { OpenSceneList(window, 1); }

// --- Debris ---

int32_t* DebrisSlotField(PartEmitterType* type) {
    switch (PartEditor.debrisSlot) {
        case 0: return &type->trailDebris[0];
        case 1: return &type->trailDebris[1];
        case 2: return &type->emitterDebris;
        case 3: return &type->impactDebris;
        default: return &type->dieDebris;
    }
}

void DebrisChosen(EdUiWindow* window, EdUiItem* item, int) {
    // The id is the debris type's index, or -1 for the None entry, and is stored as it is.
    if (PartEmitterType* type = Type()) *DebrisSlotField(type) = int32_t(item->id);
    Dismiss(window);
}

void OpenDebrisType(EdUiWindow* window, int list) {
    EdUiWindow* page = Page(window, &s_debrisType, "Debris Type", 250, 250);
    if (!page) return;
    PartEditor.debrisList = list;
    const int32_t current = *DebrisSlotField(Type());
    // None is always offered, so a debris type can be taken off even when the debris system is not
    // enabled and the loop below adds nothing.
    Choice(page, -1, current == -1, DebrisChosen, "None");
    char label[20];
    const int count = DebrisSys.enabled ? DebrisSys.typeCount : 0;
    // Starts at 1, so debris type 0 is not offered.
    for (int i = 1; i < count; ++i) {
        const DebrisType* type = DebrisTypeGet(i);
        if (!type || type->list != list) continue;
        snprintf(label, sizeof label, "%.16s", type->name);
        Choice(page, i, current == i, DebrisChosen, label);
    }
    Fit(page);
}

void OpenGeneralDebris(EdUiWindow* window, EdUiItem*, int) { OpenDebrisType(window, 0); }
void OpenLevelDebris(EdUiWindow* window, EdUiItem*, int) { OpenDebrisType(window, 1); }

void OpenDebrisPage(EdUiWindow* window, int slot) {
    static const char* const TITLES[5] = {"Trail 1 Debris", "Trail 2 Debris", "Emitter Debris", "Impact Debris",
                                          "Die Debris"};
    // Slots 0 and 1 are the trails, which alone have a rate of their own and so get a wider page
    // with one more item.
    const bool trail = slot < 2;
    EdUiWindow* page = Page(window, &s_debrisPage, TITLES[slot], trail ? 300 : 250, 300);
    if (!page) return;
    PartEditor.debrisSlot = slot;
    Button(page, "General List...", OpenGeneralDebris);
    // The level's debris list can be opened only when the world has a debris set; -1 means it has
    // none.
    Button(page, "Level List...", OpenLevelDebris, WorldInfo && WorldInfo->debrisTypeSet != -1);
    if (trail) {
        // Must be set along with the rate item, because WholeChanged finds the trail through it
        // and not through the item's id.
        PartEditor.trail = slot;
        // The range grows with the super scale: up to 1200 at a scale of 1 and 2400 at 2.
        WholeItem(page, WHOLE_TRAIL, 0, int(1200 * SS()), Type()->trailRate[slot],
                  slot ? "Trail 2 particles per second" : "Trail 1 particles per second");
    }
    Fit(page);
}

void OpenTrail1(EdUiWindow* w, EdUiItem*, int) { OpenDebrisPage(w, 0); }
void OpenTrail2(EdUiWindow* w, EdUiItem*, int) { OpenDebrisPage(w, 1); }
void OpenEmitterDebris(EdUiWindow* w, EdUiItem*, int) { OpenDebrisPage(w, 2); }
void OpenImpactDebris(EdUiWindow* w, EdUiItem*, int) { OpenDebrisPage(w, 3); }
void OpenDieDebris(EdUiWindow* w, EdUiItem*, int) { OpenDebrisPage(w, 4); }

void TrailsStopToggled(EdUiWindow*, EdUiItem* item, int) {
    if (PartEmitterType* type = Type()) {
        if (On(item))
            type->flags |= PARTF_TRAILS_STOP;
        else
            type->flags &= ~uint32_t(PARTF_TRAILS_STOP);
    }
}

// --- Sounds ---

void SoundsChanged() {
    // Each emitter keeps its own hasSounds mark, worked out from its type. After a sound or its
    // control changes, the emitters of the current type need the mark set again or they would go
    // on with the old answer; emitters of other types are left alone.
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& t = *PartTablesGet();
    const PartEmitterType* type = Type();
    if (!type) return;
    for (PartEmitter& e : t.emitters)
        if (e.type == PartEditor.type) e.hasSounds = uint8_t(PartTypeHasSounds(*type));
}

void SoundChosen(EdUiWindow* window, EdUiItem* item, int) {
    if (PartEmitterType* type = Type()) type->sounds[PartEditor.sound & 3] = int32_t(item->id);
    // Runs after the new id is stored, since it reads the type to work out the marks.
    SoundsChanged();
    Dismiss(window);
}

void ControlChosen(EdUiWindow* window, EdUiItem* item, int) {
    // The mask keeps the sound number within the four entries a type has.
    if (PartEmitterType* type = Type()) type->soundControls[PartEditor.sound & 3] = uint8_t(item->id);
    SoundsChanged();
    Dismiss(window);
}

void OpenSoundId(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_soundChoice, "Sound ID", 250, 200);
    if (!page) return;
    const int32_t current = Type()->sounds[PartEditor.sound & 3];
    Choice(page, -1, current == -1, SoundChosen, "NONE");
    char label[SFX_NAME_SIZE + 1];
    for (int i = 0; i < SFX_SAMPLES; ++i) {
        // Samples without a name are skipped, but the id stays the table index, so gaps do not
        // shift the stored numbers.
        if (!AudioSampleTable[i].name) continue;
        snprintf(label, sizeof label, "%s", AudioSampleTable[i].name);
        Choice(page, i, current == i, SoundChosen, label);
    }
    Fit(page);
}

void OpenSoundControl(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_soundChoice, "Sound Control", 250, 250);
    if (!page) return;
    static const char* const LABELS[5] = {"Off", "On Edge", "Off Edge", "Per PART", "Continuous"};
    const int current = Type()->soundControls[PartEditor.sound & 3];
    // The position in LABELS is the stored control value, so the order of the labels must not
    // change.
    for (int i = 0; i < 5; ++i) Choice(page, i, current == i, ControlChosen, LABELS[i]);
    Fit(page);
}

void OpenSoundMenu(EdUiWindow* window, EdUiItem* item, int) {
    char title[24];
    // Sounds are counted from 0 inside and from 1 on screen: id 2 gives "Sound 3 Menu".
    snprintf(title, sizeof title, "Sound %d Menu", int(item->id) + 1);
    EdUiWindow* page = Page(window, &s_soundMenu, title, 250, 300);
    if (!page) return;
    // Both pages opened from here, and their callbacks, find the sound through this number.
    PartEditor.sound = int32_t(item->id & 3);
    Button(page, "Sound ID...", OpenSoundId);
    Button(page, "Sound Control...", OpenSoundControl);
    Fit(page);
}

// --- Sub-pages of the settings pages ---

void OpenLife(EdUiWindow* w, EdUiItem*, int) {
    EdUiWindow* page = Page(w, &s_life, "Particle Life", 250, 250);
    if (!page) return;
    FloatItem(page, 0);
    Fit(page);
}
void OpenEmitterVel(EdUiWindow* w, EdUiItem*, int) { FloatPage(w, "Emitter Vel", 180, 250, 1, 1); }
// Two rows from index 2, so Bounce appears on the same page below Gravity.
void OpenGravity(EdUiWindow* w, EdUiItem*, int) { FloatPage(w, "Gravity", 180, 250, 2, 2); }
void OpenRandomStart(EdUiWindow* w, EdUiItem*, int) { FloatPage(w, "Random Start", 180, 300, 4, 3); }
void OpenRandomEmit(EdUiWindow* w, EdUiItem*, int) { FloatPage(w, "Emitter Variation", 250, 300, 7, 3); }
void OpenRadii(EdUiWindow* w, EdUiItem*, int) { FloatPage(w, "Radii", 250, 200, 14, 1); }

void OpenEmitsPerSecond(EdUiWindow* w, EdUiItem*, int) {
    EdUiWindow* page = Page(w, &s_values, "Emits per Second", 250, 250);
    if (!page) return;
    // The stored rate is a float, but the page edits it in whole steps; WholeChanged keeps a
    // fraction until the whole number changes.
    WholeItem(page, WHOLE_EMITS, 0, int(1200 * SS()), Type()->emitsPerSecond, "Emits per Second");
    Fit(page);
}

void TriggerToggled(EdUiWindow*, EdUiItem* item, int) {
    if (PartEmitterType* type = Type()) {
        if (On(item))
            type->flags |= PARTF_TRIGGER_INSIDE_CUTOFF;
        else
            type->flags &= ~uint32_t(PARTF_TRIGGER_INSIDE_CUTOFF);
    }
}

void OpenTiming(EdUiWindow* w, EdUiItem*, int) {
    EdUiWindow* page = Page(w, &s_values, "Emitter Timing", 260, 300);
    if (!page) return;
    Toggle(page, 0, (Type()->flags & PARTF_TRIGGER_INSIDE_CUTOFF) != 0, TriggerToggled, "Trigger effect inside cutoff");
    // Rows 10 to 13 of FLOATS: on time, its random part, off time and its random part.
    for (int i = 10; i < 14; ++i) FloatItem(page, i);
    Fit(page);
}

// With the pointer cleared, PartEditorMessage goes over to the editor's plain message, because
// there is no options window left to hold a box.
void OptionsClosed(EdUiWindow*, EdUiWindow*) { PartEditor.options = nullptr; }

}  // namespace

// --- Top pages ---

void PartPageDataMenu(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_dataMenu, "Data Menu", 180, 250, false);
    if (!page) return;
    // Only the rename needs a chosen type; saving and loading work on whole files and stay active.
    Button(page, "Type Name...", OpenTypeName, Type() != nullptr);
    Button(page, "Save all", SaveAll);
    Button(page, "Load all", LoadAll);
    Fit(page);
}

void PartPageEmitterType(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_emitterType, "Emitter Type", 250, 250, false);
    if (!page) return;
    Button(page, "General List...", OpenGeneralTypes);
    Button(page, "Level List...", OpenLevelTypes);
    Fit(page);
}

void PartPageInstanceSettings(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_instanceSettings, "Instance Settings", 250, 300);
    if (!page) return;
    Button(page, "Max Instance Life...", OpenLife);
    Button(page, "Instance Orientation...", OpenOrientation);
    Button(page, "Instance Flags...", OpenFlags);
    Fit(page);
}

void PartPageInstanceSelect(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_instanceSelect, "Instance Select", 250, 250);
    if (!page) return;
    const PartEmitterType* type = Type();
    Toggle(page, 0, type->instances[0] == PART_INSTANCE_NULL, NullToggled, "NULL instance");
    // Only a type of the level list may pick from the world scene, while the Things scene is open
    // to both lists.
    Button(page, "World Scene...", OpenWorldScene, type->list == 1);
    Button(page, "Things Scene...", OpenThingsScene);
    // Built directly instead of through Choice, which would use group 1 and make the chosen item
    // the page's current one. Group 2 keeps the two distributions exclusive between themselves.
    Add(page, EdUiChoiceItemNew(PART_DISTRIBUTION_RANDOM, EdUiStandardColours,
                                type->distribution == PART_DISTRIBUTION_RANDOM, 2, DistributionChosen,
                                "Random Distribution"));
    Add(page, EdUiChoiceItemNew(PART_DISTRIBUTION_SEQUENTIAL, EdUiStandardColours,
                                type->distribution == PART_DISTRIBUTION_SEQUENTIAL, 2, DistributionChosen,
                                "Sequential Distribution"));
    Fit(page);
}

void PartPageEmitterSettings(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_emitterSettings, "Emitter Settings", 250, 300);
    if (!page) return;
    Button(page, "Emitter Vel...", OpenEmitterVel);
    Button(page, "Gravity...", OpenGravity);
    Button(page, "Random Start...", OpenRandomStart);
    Button(page, "Random Emit...", OpenRandomEmit);
    Button(page, "Emits per Sec...", OpenEmitsPerSecond);
    Button(page, "Emitter Timing...", OpenTiming);
    Button(page, "Radii...", OpenRadii);
    Fit(page);
}

void PartPageDebrisSettings(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_debrisSettings, "Debris Settings", 300, 300);
    if (!page) return;
    Button(page, "Trail 1 Debris...", OpenTrail1);
    Button(page, "Trail 2 Debris...", OpenTrail2);
    Button(page, "Emitter Debris...", OpenEmitterDebris);
    Button(page, "Impact Debris...", OpenImpactDebris);
    Button(page, "Die Debris...", OpenDieDebris);
    Toggle(page, 0, (Type()->flags & PARTF_TRAILS_STOP) != 0, TrailsStopToggled, "Trails stop when Part stops");
    Fit(page);
}

void PartPageAttachedSounds(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_sounds, "Attached Sounds", 250, 300);
    if (!page) return;
    char label[16];
    for (int i = 0; i < PART_TYPE_SOUNDS; ++i) {
        snprintf(label, sizeof label, "Sound %d...", i + 1);
        // The item id carries the sound number to OpenSoundMenu, so one callback serves all of
        // them.
        Add(page, EdUiItemNew(i, EdUiStandardColours, 0, 0, OpenSoundMenu, label));
    }
    Fit(page);
}

void PartPageSuperScale(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = Page(window, &s_superScale, "Super Scale", 180, 300, false);
    if (!page) return;
    // Starting at 1 with a range of 99 gives 1 to 100, the same limits WholeChanged accepts.
    WholeItem(page, WHOLE_SUPER_SCALE, 1, 99, float(PartEditor.superScale), "Super Scale");
    Fit(page);
}

void PartPagesOptionsOpen() {
    // The window is built once and kept. Later calls skip the building and only publish it again
    // in PartEditor.options.
    if (!s_options) {
        s_options = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 250, 300, EdUiEditorFont(), OptionsClosed, "Options");
        if (!s_options) return;
        const struct {
            const char* label;
            EdUiCallback open;
        } TOP[] = {{"Data Menu...", PartPageDataMenu},
                   {"Emitter Type...", PartPageEmitterType},
                   {"Instance Settings...", PartPageInstanceSettings},
                   {"Instance Select...", PartPageInstanceSelect},
                   {"Emitter Settings...", PartPageEmitterSettings},
                   {"Debris Settings...", PartPageDebrisSettings},
                   {"Attached Sounds...", PartPageAttachedSounds},
                   {"Super Scale...", PartPageSuperScale}};
        for (const auto& row : TOP) Button(s_options, row.label, row.open);
        Fit(s_options);
    }
    PartEditor.options = s_options;
}

// Closes the open pages and, when asked, the options window as well. The pages go first because
// they hang from it as its children.
void PartPagesClose(int deleteOptions) {
    if (s_options && s_options->child) {
        // Closing the chain calls each page's close routine, which forgets it.
        EdUiWindow* pages = s_options->child;
        EdUiCloseChild(pages);
        ScenePageClose(pages, nullptr);
    }
    if (deleteOptions && s_options) {
        // The variable is cleared before the delete, so nothing reached from the window's closing
        // can find a pointer to a window that is going away.
        EdUiWindow* options = s_options;
        s_options = nullptr;
        EdUiDelete(options);
        PartEditor.options = nullptr;
    }
}

// Shows the text in a box on the options window when there is one, and otherwise as a plain editor
// message, so callers need not know whether the pages are open.
void PartEditorMessage(int success, const char* text) {
    if (PartEditor.options) {
        ZE_TRACE("Editor message (%s): %s", success ? "success" : "failure", text);
        EdUiMessageBox(PartEditor.options, text, success ? 1 : 0);
        return;
    }
    EditorMessageShow(success, text);
}

// Adds a type to the General (0) or Level (1) list, makes it the current one and returns its
// index, or -1 when the table is full or the level has no slot. The lock is held throughout, so
// the free entry found is still free when it is filled.
int PartTypeAdd(int list) {
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& t = *PartTablesGet();
    if (t.typesInUse >= PART_TYPES) {
        ZE_ERROR("PART Editor: no type added: the table holds %d", PART_TYPES);
        return -1;
    }
    int index = 0;
    while (index < PART_TYPES && PartTypeInUse(t.types[index])) ++index;
    // Covers a typesInUse that disagrees with the entries: without a free one, the index would
    // point past the table.
    if (index == PART_TYPES) return -1;
    // The slot is settled before the entry is touched, so a failure here leaves the free entry as
    // it was.
    const int slot = list ? PartEditorLevelSlot(1) : 0;
    if (slot < 0) return -1;
    PartEmitterType& type = t.types[index];
    // The index makes the name, so the entry at 3 is called "New3".
    snprintf(type.name, sizeof type.name, "New%d", index);
    PartTypeInit(index);
    type.list = uint8_t(list ? 1 : 0);
    type.fileSlot = uint8_t(slot);
    PartFileSlot& record = t.slots[slot];
    record.inUse = 1;
    record.enabled = 1;
    // A level slot takes its scene from the played world, while the general slot's scene is left
    // alone.
    if (list) record.scene = WorldInfo ? WorldInfo->scene : nullptr;
    ++t.typesInUse;
    PartEditor.type = index;
    return index;
}

int PartTypeRename(const char* name) {
    PartEmitterType* type = Type();
    if (!type || !name) return 0;
    char field[PART_NAME_SIZE + 1] = {};
    // The buffer starts zeroed and at most 15 characters are copied, so the name is always
    // terminated and no bytes of an older, longer name stay behind it.
    memcpy(field, name, strnlen(name, PART_NAME_SIZE - 1));  // at most 15 characters, zero-padded
    if (!field[0]) {
        ZE_TRACE("PART Editor: a type's name cannot be empty");
        return 0;
    }
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& t = *PartTablesGet();
    // Only types in use in the same file slot are compared, since a file finds its types by name
    // within itself. The type is left out of its own check, so changing only the case of its name
    // works.
    for (int i = 0; i < PART_TYPES; ++i)
        if (i != PartEditor.type && PartTypeInUse(t.types[i]) && t.types[i].fileSlot == type->fileSlot &&
            strncasecmp(t.types[i].name, field, PART_NAME_SIZE) == 0) {
            PartEditorMessage(0, "Name Duplicate");
            return 0;
        }
    memcpy(type->name, field, sizeof field);
    // Emitters carry a copy of their type's name, which has to follow the rename.
    for (PartEmitter& e : t.emitters)
        if (e.type == PartEditor.type) memcpy(e.typeName, field, sizeof field);
    return 1;
}

void PartTypeNullInstance(int on) {
    PartEmitterType* type = Type();
    if (!type) return;
    // Both directions start by emptying the table: switching the null instance on drops the real
    // instances, and switching it off leaves the type with none until one is picked.
    for (int i = 0; i < PART_TYPE_INSTANCES; ++i) {
        type->instances[i] = PART_INSTANCE_NONE;
        type->instanceScenes[i] = 1;
    }
    type->instanceCount = 0;
    if (on) {
        // The null mark sits in entry 0 while instanceCount stays 0, so the first real instance
        // added later lands in entry 0 and replaces it.
        type->instances[0] = PART_INSTANCE_NULL;
        type->flags |= PARTF_KEEP_OFF_SCREEN;
    }
}

int PartTypeInstanceSet(int instance, int sceneKind, int on) {
    PartEmitterType* type = Type();
    if (!type) return 0;
    // A stored count above the table's length is cut to it, so neither the append nor the search
    // can leave the arrays.
    const int count = type->instanceCount < int(PART_TYPE_INSTANCES) ? int(type->instanceCount) : int(PART_TYPE_INSTANCES);
    if (on) {
        if (count >= PART_TYPE_INSTANCES) {
            ZE_TRACE("PART Editor: instance %d not added: a type holds %d", instance, PART_TYPE_INSTANCES);
            return 0;
        }
        // Appended without looking for the same pair already there. The scene page switches a held
        // instance off instead of adding it a second time.
        type->instances[count] = int16_t(instance);
        type->instanceScenes[count] = uint8_t(sceneKind);
        type->instanceCount = uint8_t(count + 1);
        return 1;
    }
    for (int k = 0; k < count; ++k) {
        if (type->instances[k] != instance || type->instanceScenes[k] != sceneKind) continue;
        // The later entries move down one place, so the order is kept and no gap is left: removing
        // 9 from 5, 9, 12 gives 5, 12. Both arrays move together because entry k of one belongs to
        // entry k of the other.
        for (int j = k; j + 1 < PART_TYPE_INSTANCES; ++j) {
            type->instances[j] = type->instances[j + 1];
            type->instanceScenes[j] = type->instanceScenes[j + 1];
        }
        // The last entry was copied down but not overwritten, so it is cleared here or a full
        // table would keep its last instance twice.
        type->instances[PART_TYPE_INSTANCES - 1] = PART_INSTANCE_NONE;
        type->instanceScenes[PART_TYPE_INSTANCES - 1] = PART_SCENE_EMPTY;
        type->instanceCount = uint8_t(count - 1);
        return 1;
    }
    // Reached when the pair to remove is not in the table; the caller then turns its toggle back.
    return 0;
}
