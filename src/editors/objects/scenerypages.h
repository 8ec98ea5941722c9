// The editor pages the Object and Anim Editors share: the switch menu and its type list, the bounce page,
// and the particle and sound attachment pages with their type lists. Each editor binds them to what it has
// selected through SceneryPageHooks; page windows open as children of the calling window at its x + 10,
// y + 40, and each page's close routine deletes it and forgets it. Main thread.
#pragma once

#include <cstdint>

#include "editors/objects/attachments.h"

struct EdUiWindow;
struct EdUiItem;

// The selected thing's fields that the shared pages edit; null pointers for what it has not.
struct SceneryFields {
    SceneryAttachments* attachments;
    int32_t* switchType;
    int32_t* switchId;
    float* switchVar;
    float* switchDelay;
    float* gravity;
    float* tension;
    float* damping;
    float triggerMax;  // the largest trigger time (1 + the cycle); 0: no trigger item
};

// What differs between the two editors' pages.
struct SceneryPageStyle {
    int switchTypes;                     // 10 (objects) or 13 (scenery)
    const char* particleSettingsButton;  // on Attached Particles
    const char* rateLabel;
    int rateMinimum, rateRange;
    const char* soundSettingsButton;     // on Attached Sounds
    const char* soundSettingsTitle;
    int soundTypeWidth, soundTypeHeight;
    int soundHighlightWidth, soundHighlightHeight;
};

struct SceneryPageHooks {
    const SceneryPageStyle* style;
    // Fills the selected thing's fields; 0 when nothing is selected.
    int (*fields)(SceneryFields* out);
    // After a change that moves or bounces the selected thing.
    void (*changed)();
    int32_t* highlightedParticle;
    int32_t* highlightedSound;
    int32_t* chosenParticle;
    int32_t* chosenSound;
};

// The editor whose pages open next (each mode's enter sets its own).
void SceneryPagesUse(const SceneryPageHooks* hooks);

// A page window at (70, 70) in the editor font with the standard colours, closed by ScenePageClose into
// *slot (cleared when it closes). Opened as parent's child at its x + 10, y + 40.
EdUiWindow* ScenePageOpen(EdUiWindow* parent, EdUiWindow** slot, const char* title, int width, int height);
// A page's close routine: forgets and deletes it.
void ScenePageClose(EdUiWindow* window, EdUiWindow* parent);
// A choice page's pick: detached from its parent, then deleted and forgotten.
void ScenePageDismiss(EdUiWindow* window);

// The shared pages, as item callbacks of the calling window. Each opens only with something selected
// (the switch menu and the bounce page also need its fields).
void SceneryOpenSwitchMenu(EdUiWindow* window, EdUiItem* item, int held);
void SceneryOpenBounce(EdUiWindow* window, EdUiItem* item, int held);
void SceneryOpenParticles(EdUiWindow* window, EdUiItem* item, int held);
void SceneryOpenSounds(EdUiWindow* window, EdUiItem* item, int held);

// The names the type lists show: a debris type's name (up to 16 characters), a sound type's number.
void SceneryDebrisTypeLabel(int type, char* out, int size);
int SceneryDebrisTypeCount();
int ScenerySoundTypeCount();
