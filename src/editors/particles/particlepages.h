// What every page of the Particle Positioner shares: opening a page as a child of the window whose item
// opened it, its close routine, the item colour sets, and the placement, emitter and type a setting page
// edits. Main thread.
#pragma once

#include <cstdint>

#include "editors/toolkit/edui.h"

struct DebrisPlacement;
struct DebrisEmitter;
struct DebrisType;

// Items offered without an action, and types that no live placement uses.
extern const uint32_t ParticleGreyColours[4];
extern const uint32_t ParticleIdleColours[4];

enum { PARTICLE_OPEN_PAGES = 48 };

// A page window: at (70, 70) with the size, attached to the opener's chain as a child and moved to the
// opener's x + 10 and y + 40, its pointer kept in *slot until its close routine (ParticlePageClose, or
// close when given) runs. Null when the page is open already (it is not built again), when no window could
// be made or attached, or when too many pages are open (reported).
EdUiWindow* ParticlePageOpen(EdUiWindow* opener, EdUiWindow** slot, const char* title, int width, int height,
                             EdUiCloseRoutine close = nullptr);
// The pages' close routine: deletes the window and clears its pointer.
void ParticlePageClose(EdUiWindow* window, EdUiWindow* parent);
// A page's own closing after a choice: detached from its parent, then closed as above.
void ParticlePageDismiss(EdUiWindow* window);
// Clears the pointer kept for a window that is going away without its close routine.
void ParticlePageForget(EdUiWindow* window);
// The number of page windows open (tests).
int ParticlePagesOpen();

// Appends an item to the page (null items are ignored); returns it.
EdUiItem* ParticleItemAdd(EdUiWindow* page, EdUiItem* item);
// A plain item (id 1, normal colours) whose callback builds a page.
EdUiButton* ParticlePageItem(EdUiWindow* page, const char* label, EdUiCallback open);
// A plain item in the greyed colours that does nothing.
EdUiButton* ParticleGreyItem(EdUiWindow* page, const char* label);

// The selected placement while it has a live emitter, its emitter and handle, and the emitter's type;
// null (or -1) otherwise. The setting pages edit these.
DebrisPlacement* ParticleEditedPlacement();
DebrisEmitter* ParticleEditedEmitter();
int32_t ParticleEditedHandle();
DebrisType* ParticleEditedType();
int ParticleEditedTypeIndex();

// The value a slider delivers (0 for another kind).
float ParticleSliderValue(const EdUiItem* item);

// --- Sliders over the edited type's fields ---

// What follows a store into the type.
enum ParticleAfterStore : uint8_t {
    PARTICLE_AFTER_NONE = 0,
    PARTICLE_AFTER_BUDGET = 1,  // DebrisTypeUpdateBudget
    PARTICLE_AFTER_PREP = 2,    // DebrisTypeRenderPrep
};

// A float slider over one field of the edited type: minimum + minimumPerScale x S up to that plus
// range + rangePerScale x S (S the super scale). Its store writes the field, runs what follows, then the
// coupling when there is one.
struct ParticleFloatField {
    const char* label;
    float DebrisType::*field;
    float minimum, minimumPerScale, range, rangePerScale;
    uint8_t after;
    void (*also)(DebrisType* type, float value);
};
// The slider (id: the field record), showing the edited type's value; null without an edited type.
EdUiSlider* ParticleFloatFieldAdd(EdUiWindow* page, const ParticleFloatField* field);
// Runs what follows a store (ParticleAfterStore) on the edited type.
void ParticleAfterStoreRun(int after);
// The value of a sliders' scaled bound: base + perScale x S.
float ParticleScaled(float base, float perScale);
