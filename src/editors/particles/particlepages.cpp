// The Particle Positioner's page windows and the placement, emitter and type its setting pages edit.
#include "editors/particles/particlepages.h"

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepositioner.h"
#include "engine/core/zeerror.h"

// Keeps a table of the open page windows, each paired with the address of the pointer its opener
// uses for it. ParticlePageOpen fills the entry and the pointer together, and ParticlePageForget
// clears both before the window is deleted, so neither outlives it. The rest finds what the
// setting pages edit, going from the selected placement to its emitter and then its type on each
// call, and builds sliders that write straight into that type.
const uint32_t ParticleGreyColours[4] = {0x80303030u, 0x80303030u, 0x80808080u, 0x80808080u};
const uint32_t ParticleIdleColours[4] = {0x80000050u, 0x80ff0000u, 0x80808080u, 0x80404040u};

namespace {

// Each open page and the pointer that names it.
struct OpenPage {
    EdUiWindow* window;
    EdUiWindow** slot;
};
OpenPage s_open[PARTICLE_OPEN_PAGES];

}  // namespace

EdUiWindow* ParticlePageOpen(EdUiWindow* opener, EdUiWindow** slot, const char* title, int width, int height,
                             EdUiCloseRoutine close) {
    if (!slot || *slot) return nullptr;
    // The entry is found before the window is made, so a full table leaves nothing to undo. The
    // loop does not stop early and so takes the last free entry.
    OpenPage* free = nullptr;
    for (OpenPage& open : s_open)
        if (!open.window) free = &open;
    if (!free) {
        ZE_ERROR("ParticlePageOpen - %d pages are open; \"%s\" is not", int(PARTICLE_OPEN_PAGES), title ? title : "");
        return nullptr;
    }
    EdUiWindow* page = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, width, height, EdUiEditorFont(),
                                     close ? close : ParticlePageClose, title);
    if (!page) return nullptr;
    if (opener) {
        // Neither the table nor the slot has been written yet, so a window that cannot be attached
        // is simply deleted, with no entry to forget.
        if (!EdUiOpenChild(opener, page)) {
            EdUiDelete(page);
            return nullptr;
        }
        // The offset is taken from the parent that attaching recorded, not from the opener
        // argument.
        page->x = page->parent->x + EDUI_CHILD_DX;
        page->y = page->parent->y + EDUI_CHILD_DY;
    }
    *free = OpenPage{page, slot};
    *slot = page;
    return page;
}

// Free entries hold a null window and a null slot, so without the null test a null argument would
// match them and the slot would be followed.
void ParticlePageForget(EdUiWindow* window) {
    for (OpenPage& open : s_open)
        if (window && open.window == window) {
            // The pointer is cleared only while it still names this window; one that has since
            // been given another value is left alone.
            if (*open.slot == window) *open.slot = nullptr;
            open = OpenPage{};
        }
}

void ParticlePageClose(EdUiWindow* window, EdUiWindow*) {
    if (!window) return;
    ParticlePageForget(window);
    EdUiDelete(window);
}

void ParticlePageDismiss(EdUiWindow* window) {
    if (!window) return;
    // The page is detached first, and its close routine then gets a null parent. TypeNameClose
    // needs a parent to put a refused page back, so a page dismissed here does close.
    EdUiCloseChild(window);
    if (window->close)
        window->close(window, nullptr);
    else
        ParticlePageClose(window, nullptr);
}

int ParticlePagesOpen() {
    int count = 0;
    for (const OpenPage& open : s_open) count += open.window != nullptr;
    return count;
}

EdUiItem* ParticleItemAdd(EdUiWindow* page, EdUiItem* item) { return EdUiAddItem(page, item); }

EdUiButton* ParticlePageItem(EdUiWindow* page, const char* label, EdUiCallback open) {
    return static_cast<EdUiButton*>(EdUiAddItem(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, open, label)));
}

EdUiButton* ParticleGreyItem(EdUiWindow* page, const char* label) {
    return static_cast<EdUiButton*>(EdUiAddItem(page, EdUiItemNew(0, ParticleGreyColours, 0, 0, nullptr, label)));
}

DebrisPlacement* ParticleEditedPlacement() {
    const int selected = ParticlePositioner.selected;
    if (selected < 0 || selected >= DEBRIS_PLACEMENTS) return nullptr;
    DebrisPlacement* p = &ParticleListState.placements[selected];
    // The handle must still resolve to an emitter, so the setting pages get null as soon as the
    // emitter is gone, even if the placement stays selected.
    return DebrisEmitterGet(p->emitter) ? p : nullptr;
}

DebrisEmitter* ParticleEditedEmitter() {
    const DebrisPlacement* p = ParticleEditedPlacement();
    return p ? DebrisEmitterGet(p->emitter) : nullptr;
}

int32_t ParticleEditedHandle() {
    const DebrisPlacement* p = ParticleEditedPlacement();
    return p ? p->emitter : DEBRIS_NO_EMITTER;
}

int ParticleEditedTypeIndex() {
    const DebrisEmitter* e = ParticleEditedEmitter();
    return e && DebrisTypeGet(e->type) ? e->type : -1;
}

DebrisType* ParticleEditedType() { return DebrisTypeGet(ParticleEditedTypeIndex()); }

float ParticleSliderValue(const EdUiItem* item) {
    const EdUiSlider* slider = EdUiAsSlider(const_cast<EdUiItem*>(item));
    return slider ? slider->value : 0.0f;
}

float ParticleScaled(float base, float perScale) { return base + perScale * float(ParticlePositioner.superScale); }

void ParticleAfterStoreRun(int after) {
    const int index = ParticleEditedTypeIndex();
    if (index < 0) return;
    if (after == PARTICLE_AFTER_BUDGET) DebrisTypeUpdateBudget(index);
    if (after == PARTICLE_AFTER_PREP) DebrisTypeRenderPrep(DebrisTypeGet(index));
}

namespace {

void FloatFieldStored(EdUiWindow*, EdUiItem* item, int) {
    // The type is looked up at each change and not kept from when the page was built, so the value
    // goes to the type of the placement selected now.
    DebrisType* t = ParticleEditedType();
    // The item's id carries the address of its field record, so the record must outlive the page.
    const auto* field = reinterpret_cast<const ParticleFloatField*>(item->id);
    if (!t || !field) return;
    const float value = ParticleSliderValue(item);
    t->*field->field = value;
    // The follow-up runs after the store, so it sees the new value, but before the coupling. If
    // the coupling changes other fields, the follow-up does not take them into account.
    ParticleAfterStoreRun(field->after);
    if (field->also) field->also(t, value);
}

}  // namespace

EdUiSlider* ParticleFloatFieldAdd(EdUiWindow* page, const ParticleFloatField* field) {
    const DebrisType* t = ParticleEditedType();
    if (!t || !field) return nullptr;
    // The range is a width and not an upper bound: with a minimum of 0 - 1 x S, a range of 0 + 2 x
    // S and S at 5, the slider runs from -5 to 5. Both are worked out once, when the slider is
    // made.
    return static_cast<EdUiSlider*>(ParticleItemAdd(
        page, EdUiFloatItemNew(reinterpret_cast<intptr_t>(field), EdUiStandardColours, 0, FloatFieldStored,
                               ParticleScaled(field->minimum, field->minimumPerScale),
                               ParticleScaled(field->range, field->rangePerScale), t->*field->field, field->label)));
}
