// The pages the Object and Anim Editors share: switch, bounce, particle and sound attachment pages.
#include "editors/objects/scenerypages.h"

#include <cstdio>
#include <cstring>

#include "actors/debris/debrisrec.h"
#include "editors/objects/sceneryswitch.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zeerror.h"
#include "frontend/audio/audio.h"

namespace {

// Builds the settings pages for whichever editor last gave its hooks to SceneryPagesUse, and
// writes the edits straight into the selected thing. Each callback asks the hooks for fresh field
// pointers through Fields, so none are kept while a page is open and the selection may change in
// between. Pages open through ScenePageOpen, which records the window with the pointer that refers
// to it; closing or dismissing a page goes through Forget, which clears both before the window is
// deleted. The hooks must be set before any page opens and must outlive their use, since only the
// pointer is kept.
const SceneryPageHooks* s_hooks;

// Open pages and the pointers they clear when they close.
struct OpenPage {
    EdUiWindow* window;
    // The caller's pointer to the page, so it must stay valid as long as the page is open.
    EdUiWindow** slot;
};
// The shared pages below need 11 entries at most, one for each static pointer; the rest are for
// other callers of ScenePageOpen.
enum { OPEN_PAGES = 24 };
OpenPage s_open[OPEN_PAGES];

EdUiWindow* s_switchMenu;
EdUiWindow* s_switchType;
EdUiWindow* s_bounce;
EdUiWindow* s_particles;
EdUiWindow* s_particleType;
EdUiWindow* s_particleSettings;
EdUiWindow* s_particleHighlight;
EdUiWindow* s_sounds;
EdUiWindow* s_soundType;
EdUiWindow* s_soundSettings;
EdUiWindow* s_soundHighlight;

// Sound numbers start at 0 and serve as item ids; SoundTypeChosen turns this id back into -1.
constexpr int NO_SOUND = 99999;  // the sound type lists' "NONE"

// The index is the stored switch type, so the order is fixed. A style with 10 types stops after
// "Terrain Continuous" (9) and leaves out the three overrides.
const char* const SWITCH_NAMES[SCENERY_SWITCH_TYPES] = {
    "None",      "Switch",           "Switch One Cycle",   "Switch Continuous", "Proximity",
    "Proximity One Cycle", "Proximity Continuous", "Terrain", "Terrain One Cycle", "Terrain Continuous",
    "Override NoAnim", "Override Play", "Override PlayCont"};

void Forget(EdUiWindow* window) {
    for (OpenPage& open : s_open) {
        if (open.window != window) continue;
        // The pointer is cleared only while it still refers to this window, so a newer page in the
        // same place is kept.
        if (open.slot && *open.slot == window) *open.slot = nullptr;
        open = OpenPage{};
    }
}

// Clearing first lets a hook fill in only what its selection has; the rest stays null. A false
// result means nothing is selected, and the fields must not be used.
bool Fields(SceneryFields* out) {
    memset(out, 0, sizeof *out);
    return s_hooks && s_hooks->fields && s_hooks->fields(out);
}

void Changed() {
    if (s_hooks && s_hooks->changed) s_hooks->changed();
}

// An item that is not a slider gives 0.
float SliderValue(EdUiItem* item) {
    const EdUiSlider* slider = EdUiAsSlider(item);
    return slider ? slider->value : 0.0f;
}

EdUiItem* Add(EdUiWindow* window, EdUiItem* item) { return EdUiAddItem(window, item); }

void Button(EdUiWindow* window, const char* label, EdUiCallback callback) {
    Add(window, EdUiItemNew(0, EdUiStandardColours, 0, 0, callback, label));
}

// A choice marked on and made current when it is the entry in force.
void Choice(EdUiWindow* window, intptr_t id, bool current, EdUiCallback callback, const char* label) {
    EdUiItem* item = Add(window, EdUiChoiceItemNew(id, EdUiStandardColours, current ? 1 : 0, 1, callback, label));
    if (item && current) window->current = item;
}

// The attachment the settings pages edit, or -1.
int Highlighted(const int32_t* index, int count) {
    // A null pointer, -1 and an index past the end all give -1: with 3 attachments, 0 to 2 pass
    // and 3 does not. The callbacks ask again on each change, as an attachment may have been
    // removed since the page opened.
    return index && *index >= 0 && *index < count ? *index : -1;
}

// --- Switch menu and type ---

void SwitchTypePicked(EdUiWindow* window, EdUiItem* item, int) {
    SceneryFields f;
    if (Fields(&f) && f.switchType) *f.switchType = int32_t(item->id);
    // Dismissing comes last because it deletes the window this callback was called with.
    ScenePageDismiss(window);
}

void OpenSwitchType(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.switchType) return;
    EdUiWindow* page = ScenePageOpen(window, &s_switchType, "Switch Type", 250, 200);
    if (!page) return;
    // s_hooks needs no check of its own here, since Fields succeeds only with hooks set.
    const int types = s_hooks->style->switchTypes;
    for (int type = 0; type < types && type < SCENERY_SWITCH_TYPES; ++type)
        Choice(page, type, *f.switchType == type, SwitchTypePicked, SWITCH_NAMES[type]);
}

void SwitchIdChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (Fields(&f) && f.switchId) *f.switchId = EdUiIntItemValue(item);
}
void SwitchDelayChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (Fields(&f) && f.switchDelay) *f.switchDelay = SliderValue(item);
}
void SwitchVarChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (Fields(&f) && f.switchVar) *f.switchVar = SliderValue(item);
}

// --- Bounce ---

void BounceChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.gravity) return;
    // The items' ids are the indices: 0 gravity, 1 tension, 2 damping. SceneryOpenBounce must
    // number its sliders in this order.
    float* fields[3] = {f.gravity, f.tension, f.damping};
    *fields[item->id] = SliderValue(item);
    // Bounce values affect how the selected thing moves, so the editor is told; the switch and
    // attachment callbacks do not do this.
    Changed();
}

// --- Particles ---

void ParticleTypeChosen(EdUiWindow* window, EdUiItem* item, int) {
    // This sets the type for new attachments; the one highlighted now is changed by
    // ParticleHighlightPicked.
    if (s_hooks->chosenParticle) *s_hooks->chosenParticle = int32_t(item->id);
    ScenePageDismiss(window);
}

void OpenParticleType(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ScenePageOpen(window, &s_particleType, "Particle Type", 250, 250);
    if (!page) return;
    const int chosen = s_hooks->chosenParticle ? *s_hooks->chosenParticle : -1;
    // The id -1 is stored as it is and means no type is chosen.
    Choice(page, -1, chosen == -1, ParticleTypeChosen, "NONE");
    char label[24];
    for (int type = 1; type < SceneryDebrisTypeCount(); ++type) {
        // Numbers without a type are skipped, so an item's id, not its place in the list, tells
        // the type.
        if (!DebrisTypeGet(type)) continue;
        SceneryDebrisTypeLabel(type, label, int(sizeof label));
        Choice(page, type, chosen == type, ParticleTypeChosen, label);
    }
}

void ParticleHighlightPicked(EdUiWindow* window, EdUiItem* item, int) {
    SceneryFields f;
    if (Fields(&f) && f.attachments) {
        const int i = Highlighted(s_hooks->highlightedParticle, f.attachments->particleCount);
        // The type is looked up again at the pick, and an attachment is changed only if it still
        // exists.
        const DebrisType* type = DebrisTypeGet(int(item->id));
        if (i >= 0 && type) {
            f.attachments->particleTypes[i] = int32_t(item->id);
            // The number and the name must change together: the objects' file stores the name and
            // not the number, so an old name would bring back the old type after a load.
            memcpy(f.attachments->particleNames[i], type->name, SCENERY_NAME);
        }
    }
    ScenePageDismiss(window);
}

void OpenParticleHighlight(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments || Highlighted(s_hooks->highlightedParticle, f.attachments->particleCount) < 0)
        return;
    EdUiWindow* page = ScenePageOpen(window, &s_particleHighlight, "Highlighted Particle Type", 250, 200);
    if (!page) return;
    // The index can be used directly, because Highlighted has just accepted it above.
    const int i = *s_hooks->highlightedParticle;
    char label[24];
    for (int type = 1; type < SceneryDebrisTypeCount(); ++type) {
        if (!DebrisTypeGet(type)) continue;
        SceneryDebrisTypeLabel(type, label, int(sizeof label));
        Choice(page, type, f.attachments->particleTypes[i] == type, ParticleHighlightPicked, label);
    }
}

void ParticleRateChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    const int i = Highlighted(s_hooks->highlightedParticle, f.attachments->particleCount);
    if (i >= 0) f.attachments->particleRates[i] = EdUiIntItemValue(item);
}

void OnlyOnMovingChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    const int i = Highlighted(s_hooks->highlightedParticle, f.attachments->particleCount);
    // Stored as plain 0 or 1, not as the flag's bit value.
    if (i >= 0) f.attachments->particleOnlyOnMoving[i] = (item->flags & EDUI_ON) ? 1 : 0;
}

void OpenParticleSettings(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    const int i = Highlighted(s_hooks->highlightedParticle, f.attachments->particleCount);
    if (i < 0) return;
    EdUiWindow* page = ScenePageOpen(window, &s_particleSettings, "Highlighted Particle Settings", 250, 300);
    if (!page) return;
    const SceneryPageStyle& style = *s_hooks->style;
    Button(page, "Highlighted Particle Type...", OpenParticleHighlight);
    // The limits are a minimum and a range, not a minimum and a maximum, and both come from the
    // editor's style.
    Add(page, EdUiIntItemNew(0, EdUiStandardColours, 0, ParticleRateChanged, style.rateMinimum, style.rateRange,
                             f.attachments->particleRates[i], style.rateLabel));
    Add(page, EdUiToggleItemNew(0, EdUiStandardColours, f.attachments->particleOnlyOnMoving[i] ? 1 : 0, 2,
                                OnlyOnMovingChanged, "Only On Moving"));
}

// --- Sounds ---

void SoundTypeChosen(EdUiWindow* window, EdUiItem* item, int) {
    // The "NONE" id must not reach the editor, which knows no choice as -1.
    if (s_hooks->chosenSound) *s_hooks->chosenSound = item->id == NO_SOUND ? -1 : int32_t(item->id);
    ScenePageDismiss(window);
}

void OpenSoundType(EdUiWindow* window, EdUiItem*, int) {
    const SceneryPageStyle& style = *s_hooks->style;
    EdUiWindow* page = ScenePageOpen(window, &s_soundType, "Sound Type", style.soundTypeWidth, style.soundTypeHeight);
    if (!page) return;
    const int chosen = s_hooks->chosenSound ? *s_hooks->chosenSound : -1;
    Choice(page, NO_SOUND, chosen == -1, SoundTypeChosen, "NONE");
    char label[16];
    for (int sound = 0; sound < ScenerySoundTypeCount(); ++sound) {
        snprintf(label, sizeof label, "%d", sound);
        Choice(page, sound, chosen == sound, SoundTypeChosen, label);
    }
}

void SoundHighlightPicked(EdUiWindow* window, EdUiItem* item, int) {
    SceneryFields f;
    if (Fields(&f) && f.attachments) {
        const int i = Highlighted(s_hooks->highlightedSound, f.attachments->soundCount);
        // The sound lookup gives no name here: the name stays as it is.
        if (i >= 0) f.attachments->soundTypes[i] = int32_t(item->id);
    }
    ScenePageDismiss(window);
}

void OpenSoundHighlight(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments || Highlighted(s_hooks->highlightedSound, f.attachments->soundCount) < 0) return;
    const SceneryPageStyle& style = *s_hooks->style;
    EdUiWindow* page = ScenePageOpen(window, &s_soundHighlight, "Highlighted Sound Type", style.soundHighlightWidth,
                                     style.soundHighlightHeight);
    if (!page) return;
    const int i = *s_hooks->highlightedSound;
    char label[16];
    for (int sound = 0; sound < ScenerySoundTypeCount(); ++sound) {
        snprintf(label, sizeof label, "%d", sound);
        Choice(page, sound, f.attachments->soundTypes[i] == sound, SoundHighlightPicked, label);
    }
}

// The mode decides which value item the settings page shows, so the page is dismissed after the
// switch; opened again, it is built for the new mode.
void RepeatingToggled(EdUiWindow* window, EdUiItem* item, int) {
    SceneryFields f;
    if (window && Fields(&f) && f.attachments) {
        const int i = Highlighted(s_hooks->highlightedSound, f.attachments->soundCount);
        if (i >= 0) {
            const bool repeating = item->flags & EDUI_ON;
            f.attachments->soundModes[i] = repeating ? 1 : 0;
            // One value serves both modes with different meanings, so it is reset on each switch:
            // 50 as the repeat interval, or 1 as the trigger time, the lowest the slider offers.
            f.attachments->soundValues[i] = repeating ? 50.0f : 1.0f;
        }
    }
    if (window) ScenePageDismiss(window);
}

void SoundValueChanged(EdUiWindow*, EdUiItem* item, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    const int i = Highlighted(s_hooks->highlightedSound, f.attachments->soundCount);
    if (i < 0) return;
    // The mode tells which kind of item sent the change: the whole-number item when repeating,
    // otherwise the slider. Reading a value the wrong way would not give what the item shows.
    f.attachments->soundValues[i] =
        f.attachments->soundModes[i] == 1 ? float(EdUiIntItemValue(item)) : SliderValue(item);
}

void OpenSoundSettings(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    const int i = Highlighted(s_hooks->highlightedSound, f.attachments->soundCount);
    if (i < 0) return;
    EdUiWindow* page = ScenePageOpen(window, &s_soundSettings, s_hooks->style->soundSettingsTitle, 250, 300);
    if (!page) return;
    Button(page, "Highlighted Sound Type...", OpenSoundHighlight);
    const bool repeating = f.attachments->soundModes[i] == 1;
    Add(page, EdUiToggleItemNew(0, EdUiStandardColours, repeating ? 1 : 0, 2, RepeatingToggled, "Repeating Sound"));
    if (repeating) {
        // The interval is kept as a float and cut to a whole number here. A value such as 0.4
        // becomes 0 and is raised to 1 for display, while the stored value stays until the item is
        // changed.
        const int every = int(f.attachments->soundValues[i]);
        Add(page, EdUiIntItemNew(0, EdUiStandardColours, 0, SoundValueChanged, 1, 99, every < 1 ? 1 : every,
                                 "Repeat Every"));
    } else if (f.triggerMax > 1.0f) {
        // The range is the maximum less the minimum: a triggerMax of 5 gives 1 + 4, so the slider
        // runs from 1 to 5. At 1 or below there is nothing to choose and the item is left out.
        EdUiItem* trigger = Add(page, EdUiFloatItemNew(0, EdUiStandardColours, 0, SoundValueChanged, 1.0f,
                                                       f.triggerMax - 1.0f, f.attachments->soundValues[i],
                                                       "Sound Trigger Time"));
        if (trigger) {
            // One decimal is shown, to match the step of 0.1.
            EdUiFloatItemSetFormat(trigger, "(%1.01f)");
            EdUiFloatItemSetStep(trigger, 0.1f);
        }
    }
}

}  // namespace

void SceneryPagesUse(const SceneryPageHooks* hooks) { s_hooks = hooks; }

// Gives null when the page could not be made, and callers must then add no items. On success the
// window belongs to the page table until it is closed or dismissed.
EdUiWindow* ScenePageOpen(EdUiWindow* parent, EdUiWindow** slot, const char* title, int width, int height) {
    if (!slot) return nullptr;
    if (*slot) {
        EdUiWindow* old = *slot;
        // Each pointer has one page at a time. Forgetting the old one first also clears *slot, so
        // a failure further down leaves null there and not a deleted window.
        Forget(old);
        EdUiDelete(old);
    }
    // Children step down and right from their parent: from a page at (70, 70) the next opens at
    // (80, 110) and the one after at (90, 150).
    const int x = parent ? parent->x + EDUI_CHILD_DX : EDUI_PAGE_X;
    const int y = parent ? parent->y + EDUI_CHILD_DY : EDUI_PAGE_Y;
    EdUiWindow* page = EdUiWindowNew(x, y, width, height, EdUiEditorFont(), ScenePageClose, title);
    if (!page) return nullptr;
    // Without a parent this step is skipped and the page stands alone.
    if (parent && !EdUiOpenChild(parent, page)) {
        EdUiDelete(page);
        return nullptr;
    }
    OpenPage* free = nullptr;
    // Any entry without a window will do; the loop ends up with the last one.
    for (OpenPage& open : s_open)
        if (!open.window) free = &open;
    if (!free) {
        ZE_ERROR("ScenePageOpen - %d pages are open", OPEN_PAGES);
        EdUiDelete(page);
        return nullptr;
    }
    *free = OpenPage{page, slot};
    *slot = page;
    return page;
}

// Given to each page as its close routine. Unlike ScenePageDismiss it does not detach the window
// itself.
void ScenePageClose(EdUiWindow* window, EdUiWindow*) {
    Forget(window);
    EdUiDelete(window);
}

void ScenePageDismiss(EdUiWindow* window) {
    if (!window) return;
    // Detached before it is deleted, so the parent is not left with a child that is gone. Callers
    // must not use the window afterwards.
    EdUiCloseChild(window);
    Forget(window);
    EdUiDelete(window);
}

void SceneryOpenSwitchMenu(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    // Only switchType is tested, so an editor that supplies it must supply the id, delay and var
    // as well; they are read below.
    if (!Fields(&f) || !f.switchType) return;
    EdUiWindow* page = ScenePageOpen(window, &s_switchMenu, "Switch Menu", 180, 250);
    if (!page) return;
    Button(page, "Switch Type...", OpenSwitchType);
    // Minimum -1 and range 129 give ids from -1 to 128, within the -1 to 255 the objects' file
    // accepts.
    Add(page, EdUiIntItemNew(0, EdUiStandardColours, 0, SwitchIdChanged, -1, 129, *f.switchId, "Switch ID"));
    Add(page, EdUiFloatItemNew(0, EdUiStandardColours, 0, SwitchDelayChanged, 0, 20, *f.switchDelay, "Switch Delay"));
    Add(page, EdUiFloatItemNew(0, EdUiStandardColours, 0, SwitchVarChanged, 0, 20, *f.switchVar, "Switch Var"));
}

void SceneryOpenBounce(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    // Gravity stands for all three fields: a hook that sets it must set tension and damping too.
    if (!Fields(&f) || !f.gravity) return;
    EdUiWindow* page = ScenePageOpen(window, &s_bounce, "Bounciness", 250, 300);
    if (!page) return;
    // From -0.1 over a range of 0.2, so up to 0.1, with no change in the middle.
    Add(page, EdUiFloatItemNew(0, EdUiStandardColours, 0, BounceChanged, -0.1f, 0.2f, *f.gravity, "Player Grav"));
    Add(page, EdUiFloatItemNew(1, EdUiStandardColours, 0, BounceChanged, 0, 1, *f.tension, "Tension"));
    Add(page, EdUiFloatItemNew(2, EdUiStandardColours, 0, BounceChanged, 0, 1, *f.damping, "Damping"));
}

void SceneryOpenParticles(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    EdUiWindow* page = ScenePageOpen(window, &s_particles, "Attached Particles", 250, 300);
    if (!page) return;
    Button(page, "Particle Type...", OpenParticleType);
    // Decided once, when the page opens: an attachment highlighted later gets its button only
    // after the page is opened again.
    if (Highlighted(s_hooks->highlightedParticle, f.attachments->particleCount) >= 0)
        Button(page, s_hooks->style->particleSettingsButton, OpenParticleSettings);
}

void SceneryOpenSounds(EdUiWindow* window, EdUiItem*, int) {
    SceneryFields f;
    if (!Fields(&f) || !f.attachments) return;
    EdUiWindow* page = ScenePageOpen(window, &s_sounds, "Attached Sounds", 250, 300);
    if (!page) return;
    Button(page, "Sound Type...", OpenSoundType);
    // The same rule as for particles, with the sound highlight deciding.
    if (Highlighted(s_hooks->highlightedSound, f.attachments->soundCount) >= 0)
        Button(page, s_hooks->style->soundSettingsButton, OpenSoundSettings);
}

void SceneryDebrisTypeLabel(int type, char* out, int size) {
    const DebrisType* t = DebrisTypeGet(type);
    // The precision stops the copy after 16 characters, so a name that fills its field without a
    // terminator is not read past its end. The callers' 24 bytes hold that and the terminator; a
    // missing type gives an empty label.
    snprintf(out, size_t(size), "%.16s", t ? t->name : "");
}

// With the debris system off the count is 0, and the particle type list then holds just "NONE".
int SceneryDebrisTypeCount() { return DebrisSys.enabled ? DebrisSys.typeCount : 0; }
int ScenerySoundTypeCount() { return AudioSampleCount; }
