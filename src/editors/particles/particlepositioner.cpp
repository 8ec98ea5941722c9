// The Particle Positioner: its descriptor and routines, the Options window and the pages that work on the
// lists (Effect List, Particle Type, the Data Menu and what it opens, Dpad Mode, Test Page Menu).
#include "editors/particles/particlepositioner.h"

#include <cstdio>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlefiles.h"
#include "editors/particles/particlepages.h"
#include "editors/particles/particlesettings.h"
#include "editors/toolkit/edmode.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "game/camera/gamecamera.h"

// Holds the Particle Positioner's shared state and runs its mode: opening builds the windows,
// entering places the cursor and drops the selection, and each update goes either to the current
// window or to the pad input and the placements. The Options window's items open child pages
// through ParticlePageOpen, and the items of those pages carry in their ids the value or index
// their callbacks act on. Callbacks change the shared state or call the list routines, and those
// that complete a choice dismiss their page. The state refers to types and placements by index, so
// code that deletes either must mind the indices kept here.
ParticlePositionerState ParticlePositioner = {-1, -1, 0, -1, {0, 0, 0}, 0, 0, 0, 0, 0, 1, 1.0f, 1, 0.0f,
                                              nullptr, nullptr, nullptr};

namespace {

// The slots of the pages opened here. ParticlePageOpen fills a slot and the page's close routine
// clears it, so it is non-null only while its page is open, and a second open is turned down.
EdUiWindow* s_effectList;
EdUiWindow* s_particleType;
EdUiWindow* s_dataMenu;
EdUiWindow* s_typeName;
EdUiWindow* s_clipboardMenu;
EdUiWindow* s_orphanList;
EdUiWindow* s_quickDelete;
EdUiWindow* s_infoBox;
EdUiWindow* s_dpadMode;
EdUiWindow* s_testPage;
int s_nameRefused;  // the Type Name page's last accepted text was refused
int s_closingAll;   // the Options window is being deleted: pages close whatever their state

const char* ListLabel(int kind) {
    return kind == PARTICLE_LIST_LEVEL ? "Level List" : kind == PARTICLE_LIST_CHAR ? "Char List" : "General List";
}

// 1 when a placement with a live emitter uses the type.
bool TypePlaced(int type) {
    // Both sentinels are excluded: a placement still waiting for its emitter does not count as
    // placed, so its type keeps the idle colours.
    for (const DebrisPlacement& p : ParticleListState.placements)
        if (p.type == type && p.emitter != DEBRIS_NO_EMITTER && p.emitter != DEBRIS_PLACEMENT_WAITING) return true;
    return false;
}

// Choices of the types in use in the current list, in index order, coloured by whether they are placed.
void TypeChoices(EdUiWindow* page, EdUiCallback chosen) {
    // Starts at 1, so type 0 is never offered. Indices without a type are skipped, so an item's
    // position on the page is not its type index; the id carries that.
    for (int i = 1; i < DebrisSys.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (!t || t->list != ParticlePositioner.listKind) continue;
        // The name may fill all 16 bytes without a terminator; the 17th byte stays zero and ends
        // the string.
        char name[17] = {};
        memcpy(name, t->name, 16);
        EdUiItem* item = ParticleItemAdd(
            page, EdUiChoiceItemNew(i, TypePlaced(i) ? EdUiStandardColours : ParticleIdleColours,
                                    i == ParticlePositioner.currentType, 1, chosen, name));
        // Puts the page's own current item on the current type, so the page opens there and not at
        // the top.
        if (item && i == ParticlePositioner.currentType) page->current = item;
    }
}

// A page whose choice is made: detached and closed.
void Done(EdUiWindow* window) { ParticlePageDismiss(window); }

// The Data Menu and whatever it opened close after its actions.
void DataMenuDone() {
    if (s_dataMenu) ParticlePageDismiss(s_dataMenu);
}

// --- Effect List ---

void EffectListChosen(EdUiWindow* window, EdUiItem* item, int) {
    ParticleEffectListSet(int(item->id));
    Done(window);
}

void OpenEffectList(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_effectList, "Effect List", 180, 250);
    if (!page) return;
    const int kind = ParticlePositioner.listKind;
    // Each id is the list kind itself, which EffectListChosen passes on unchanged. The kinds are
    // not consecutive: 0, 1 and 5.
    ParticleItemAdd(page, EdUiChoiceItemNew(0, EdUiStandardColours, kind == 0, 1, EffectListChosen, "General"));
    ParticleItemAdd(page, EdUiChoiceItemNew(1, EdUiStandardColours, kind == 1, 1, EffectListChosen, "Level"));
    ParticleItemAdd(page, EdUiChoiceItemNew(5, EdUiStandardColours, kind == 5, 1, EffectListChosen, "Char"));
}

// --- Particle Type ---

void TypeAdded(EdUiWindow* window, EdUiItem*, int) {
    ParticleTypeNew();
    Done(window);
}

void TypeChosen(EdUiWindow* window, EdUiItem* item, int) {
    // Read before Done, which deletes the window the item belongs to; the item must not be used
    // afterwards.
    const int type = int(item->id);
    Done(window);
    // With no current window the next update goes to the pad input, so choosing a type leaves the
    // menus altogether and not just this page.
    ParticlePositioner.current = nullptr;
    ParticlePositioner.currentType = type;
}

void OpenParticleType(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_particleType, "Particle Type", 180, 250);
    if (!page) return;
    ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, TypeAdded, "Add Effect"));
    TypeChoices(page, TypeChosen);
}

// --- Type Name ---

void TypeNameAccepted(EdUiWindow*, EdUiItem* item, int) {
    // Only the verdict is recorded here; TypeNameClose acts on it when the page closes. Each
    // accepted text replaces the verdict, so a valid name entered after a refused one lets the
    // page close.
    const EdUiText* field = EdUiAsText(item);
    const int type = ParticlePositioner.currentType;
    if (!field || !DebrisTypeGet(type)) return;
    // An empty name, or one another type has, would make placements bind to the wrong type on reload.
    s_nameRefused = field->buffer[0] == '\0' || ParticleTypeNameTaken(type, field->buffer);
    if (!s_nameRefused) ParticleTypeNameSet(type, field->buffer);
}

// Putting the page back needs a refused name and a parent, and must not happen while WindowsDelete
// runs, or the page would be attached to a window that is being deleted. On that path the window,
// its table entry and s_typeName all stay as they were. If attaching fails, the page closes like
// any other and the refused name is dropped.
void TypeNameClose(EdUiWindow* window, EdUiWindow* parent) {
    // The toolkit detached the page before this ran: a refused page goes back where it was, still open,
    // and the message opens over it.
    if (s_nameRefused && parent && !s_closingAll && EdUiOpenChild(parent, window)) {
        window->x = window->parent->x + EDUI_CHILD_DX;
        window->y = window->parent->y + EDUI_CHILD_DY;
        EditorMessageShow(0, "Name Duplicate");
        return;
    }
    s_nameRefused = 0;
    ParticlePageClose(window, parent);
}

void OpenTypeName(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* t = DebrisTypeGet(ParticlePositioner.currentType);
    // The Data Menu offers this item even when there is no current type; nothing opens then.
    if (!t) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_typeName, "Type Name", 250, 250, TypeNameClose);
    if (!page) return;
    // A refusal left from an earlier page would otherwise put this one back although no text had
    // been accepted in it.
    s_nameRefused = 0;
    EdUiItem* field = ParticleItemAdd(page, EdUiTextItemNew(0, EdUiStandardColours, TypeNameAccepted, "Type Name"));
    if (!field) return;
    char name[17] = {};
    memcpy(name, t->name, 16);
    // One less than the 16 bytes of a type's name.
    EdUiTextItemSetMax(field, 15);
    EdUiTextItemSetText(field, name);
}

// --- The Data Menu's actions ---

void DeleteEffect(EdUiWindow*, EdUiItem*, int) {
    ParticleTypeDelete(ParticlePositioner.currentType);
    // The index no longer names the type that was deleted, so nothing is current until another
    // type is chosen.
    ParticlePositioner.currentType = -1;
    DataMenuDone();
}

void CopyEffect(EdUiWindow*, EdUiItem*, int) {
    ParticleTypeCopy();
    DataMenuDone();
}

void SaveList(EdUiWindow*, EdUiItem*, int) {
    ParticleEditorSave();
    DataMenuDone();
}

void LoadAll(EdUiWindow*, EdUiItem*, int) {
    // The menu goes before the load, where SaveList closes it afterwards: the pages under it hold
    // type indices in their items, which the load may change.
    DataMenuDone();
    ParticleEditorLoadAll();
}

void Cut(EdUiWindow* window, EdUiItem*, int) {
    // Cut, Paste and EmptyClipboard dismiss only the Clipboard Menu; the Data Menu under it stays
    // open, unlike after its own actions.
    ParticleTypeCut();
    Done(window);
}

void Paste(EdUiWindow* window, EdUiItem*, int) {
    ParticleTypePaste();
    Done(window);
}

void EmptyClipboard(EdUiWindow* window, EdUiItem*, int) {
    ParticleClipboardEmpty();
    Done(window);
}

void OpenClipboardMenu(EdUiWindow* window, EdUiItem*, int) {
    const DebrisType* current = DebrisTypeGet(ParticlePositioner.currentType);
    if (!current) return;
    EdUiWindow* page = ParticlePageOpen(window, &s_clipboardMenu, "Clipboard Menu", 300, 250);
    if (!page) return;
    // The longest label, a 16-character name pasted into the General List, takes 40 characters and
    // a terminator.
    char label[80];
    // The clipboard is a single type index. While it resolves to a type only Paste and Empty
    // Clipboard are offered, so a second cut cannot replace the held type from this menu; once it
    // resolves to nothing, Cut is offered again.
    const DebrisType* held = DebrisTypeGet(ParticlePositioner.clipboard);
    if (!held) {
        snprintf(label, sizeof label, "Cut %.16s from %s", current->name, ListLabel(ParticlePositioner.listKind));
        ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, Cut, label));
    } else {
        snprintf(label, sizeof label, "Paste %.16s into %s", held->name, ListLabel(ParticlePositioner.listKind));
        ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, Paste, label));
        ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, EmptyClipboard, "Empty Clipboard"));
    }
}

void OpenOrphanList(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_orphanList, "Orphan List", 180, 250);
    if (!page) return;
    for (const DebrisPlacement& p : ParticleListState.placements) {
        // An orphan is a placement in use whose type is -1; free slots are passed over first,
        // since their type says nothing.
        if (p.emitter == DEBRIS_NO_EMITTER || p.type != -1) continue;
        char name[17] = {};
        // With no type to take a name from, the one kept in the placement itself is shown.
        memcpy(name, p.typeName, 16);
        // No callback: the list is only for reading, and Delete Orphans removes them all together.
        EdUiItem* item = ParticleItemAdd(page, EdUiItemNew(0, EdUiStandardColours, 0, 0, nullptr, name));
        if (item) item->alignment = EDUI_ALIGN_LEFT;
    }
}

void DeleteOrphans(EdUiWindow*, EdUiItem*, int) {
    ParticleOrphansDelete();
    DataMenuDone();
}

void QuickDeleteChosen(EdUiWindow* window, EdUiItem* item, int) {
    ParticleTypeDelete(int(item->id));
    Done(window);
}

void OpenQuickDelete(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_quickDelete, "Quick Delete", 180, 250);
    if (page) TypeChoices(page, QuickDeleteChosen);
}

// The page stays open after the choice, and InfoBox picks the new style up at its next draw, so
// the styles can be compared from here. The ids are the infoStyle values, 0 and 1.
void InfoStyleChosen(EdUiWindow*, EdUiItem* item, int) { ParticlePositioner.infoStyle = int32_t(item->id); }

void OpenInfoBoxStyle(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_infoBox, "Info Box Style", 180, 250);
    if (!page) return;
    const int style = ParticlePositioner.infoStyle;
    ParticleItemAdd(page, EdUiChoiceItemNew(0, EdUiStandardColours, style == 0, 1, InfoStyleChosen, "Normal"));
    ParticleItemAdd(page, EdUiChoiceItemNew(1, EdUiStandardColours, style == 1, 1, InfoStyleChosen, "Co-ordinates"));
}

void OpenDataMenu(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_dataMenu, "Data Menu", 180, 250);
    if (!page) return;
    // Which items appear is settled once, when the menu is built. DeleteEffect and DeleteOrphans
    // change the very conditions tested here and so dismiss the menu; opening it again builds the
    // right items.
    const bool current = ParticlePositioner.currentType != -1;
    ParticlePageItem(page, "Type Name...", OpenTypeName);
    if (current) {
        ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, DeleteEffect, "Delete Effect"));
        ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, CopyEffect, "Copy Effect"));
    }
    const int kind = ParticlePositioner.listKind;
    const char* save = kind == PARTICLE_LIST_LEVEL  ? "Save Level list"
                       : kind == PARTICLE_LIST_CHAR ? "Save Char list"
                                                    : "Save General list";
    ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, SaveList, save));
    ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, LoadAll, "Load all from file"));
    if (current) ParticlePageItem(page, "Clipboard...", OpenClipboardMenu);
    // The count is read from the list state, so the two orphan items appear only when there is
    // something for them to work on.
    if (ParticleListState.orphanCount != 0) {
        ParticlePageItem(page, "List Orphans...", OpenOrphanList);
        ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, DeleteOrphans, "Delete Orphans"));
    }
    ParticlePageItem(page, "Quick Delete Types...", OpenQuickDelete);
    ParticlePageItem(page, "Info Box Style...", OpenInfoBoxStyle);
}

// --- Dpad Mode, Test Page Menu and the Options window's own items ---

void DpadChosen(EdUiWindow*, EdUiItem* item, int) { ParticlePositioner.dpadMode = int32_t(item->id); }

void OpenDpadMode(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_dpadMode, "Dpad Mode", 180, 250);
    if (!page) return;
    // The position in this table is the value stored in dpadMode. InfoBox has its own table in the
    // same order, so a change to one must be made in the other.
    static const char* const kLabels[] = {"Emitter Rotate", "Gravity Rotate", "Offset", "Reflections"};
    for (int i = 0; i < 4; ++i)
        ParticleItemAdd(page, EdUiChoiceItemNew(i, EdUiStandardColours, ParticlePositioner.dpadMode == i, 1,
                                                DpadChosen, kLabels[i]));
}

void StartPage(EdUiWindow*, EdUiItem* item, int) { ParticleListStart(int(item->id)); }
void StopPage(EdUiWindow*, EdUiItem* item, int) { ParticleListStop(int(item->id)); }
void ClearPage(EdUiWindow*, EdUiItem* item, int) {
    // Clearing a page can remove types and placements that the state still names by index, so the
    // current type, the clipboard and the selection are each checked afterwards and set to -1 if
    // what they named is gone.
    ParticleListSlotClear(int(item->id));
    if (!DebrisTypeGet(ParticlePositioner.currentType)) ParticlePositioner.currentType = -1;
    if (!DebrisTypeGet(ParticlePositioner.clipboard)) ParticlePositioner.clipboard = -1;
    const int selected = ParticlePositioner.selected;
    // The selection is tested for -1 before it is used as an index. A placement without an emitter
    // is a free slot, which must not stay selected.
    if (selected >= 0 && ParticleListState.placements[selected].emitter == DEBRIS_NO_EMITTER)
        ParticlePositioner.selected = -1;
}

void OpenTestPage(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ParticlePageOpen(window, &s_testPage, "Test Page Menu", 180, 250);
    if (!page) return;
    // The ids are the page numbers the callbacks pass on, so the same id appears three times, each
    // with a different callback.
    ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, StartPage, "Start Page 1"));
    ParticleItemAdd(page, EdUiItemNew(2, EdUiStandardColours, 0, 0, StartPage, "Start Page 2"));
    ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, StopPage, "Stop Page 1"));
    ParticleItemAdd(page, EdUiItemNew(2, EdUiStandardColours, 0, 0, StopPage, "Stop Page 2"));
    ParticleItemAdd(page, EdUiItemNew(1, EdUiStandardColours, 0, 0, ClearPage, "Clear Page 1"));
    ParticleItemAdd(page, EdUiItemNew(2, EdUiStandardColours, 0, 0, ClearPage, "Clear Page 2"));
}

void ResetParticles(EdUiWindow*, EdUiItem*, int) { ParticlePlacementsReset(); }

// The item's own flag is the source: snap is set from it and not flipped, so the two cannot drift
// apart through repeated presses.
void SnapToggled(EdUiWindow*, EdUiItem* item, int) { ParticlePositioner.snap = (item->flags & EDUI_ON) ? 1 : 0; }

void JumpToGameLocation(EdUiWindow*, EdUiItem* item, int) {
    // This is an action and not a toggle, so the item must not stay on after it is chosen.
    item->flags &= uint8_t(~EDUI_ON);
    DebrisViewPointSet(&EditorViewPoint, &ParticlePositioner.cursor, 0, 0);
}

// Only takes the window out of use. It is not deleted and ParticlePositioner.options still points
// to it, so it can be shown again without being rebuilt; WindowsDelete frees it later.
void OptionsClosed(EdUiWindow*, EdUiWindow*) { ParticlePositioner.current = nullptr; }

EdUiWindow* OptionsBuild() {
    // The page items only store their callbacks; a page is built when its item is chosen, so it
    // shows the state of that moment and not of the time this window was made.
    EdUiWindow* w = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 250, 300, EdUiEditorFont(), OptionsClosed, "Options");
    if (!w) return nullptr;
    ParticlePageItem(w, "Effect List...", OpenEffectList);
    ParticlePageItem(w, "Particle Type...", OpenParticleType);
    ParticlePageItem(w, "Data Menu...", OpenDataMenu);
    ParticlePageItem(w, "GenSort Type...", ParticleGenSortOpen);
    ParticlePageItem(w, "Particle Colour...", ParticleColourOpen);
    ParticlePageItem(w, "Particle Texture...", ParticleTextureOpen);
    ParticlePageItem(w, "Emitter Settings...", ParticleEmitterSettingsOpen);
    ParticlePageItem(w, "Particle Size...", ParticleSizeOpen);
    ParticlePageItem(w, "Particle Rotation...", ParticleRotationOpen);
    ParticlePageItem(w, "Particle Jibber...", ParticleJibberOpen);
    ParticlePageItem(w, "Particle Bounces...", ParticleBounceOpen);
    ParticlePageItem(w, "Attached Sounds...", ParticleSoundsOpen);
    ParticlePageItem(w, "Particle Damage...", ParticleDamageOpen);
    ParticlePageItem(w, "Instance Settings...", ParticleInstanceOpen);
    ParticlePageItem(w, "Super Scale...", ParticleSuperScaleOpen);
    ParticlePageItem(w, "Dpad Mode...", OpenDpadMode);
    ParticlePageItem(w, "Switch Menu...", ParticleSwitchMenuOpen);
    ParticlePageItem(w, "Render Settings...", ParticleRenderSettingsOpen);
    ParticlePageItem(w, "Test Page Menu...", OpenTestPage);
    ParticleItemAdd(w, EdUiItemNew(1, EdUiStandardColours, 0, 0, ResetParticles, "Reset Particles"));
    ParticleItemAdd(w, EdUiToggleItemNew(1, EdUiStandardColours, 0, 0, SnapToggled, "Snap"));
    ParticleItemAdd(w, EdUiItemNew(1, EdUiStandardColours, 0, 0, JumpToGameLocation, "Jump To Game Location"));
    return w;
}

// Deletes the windows an earlier open left, pages first.
void WindowsDelete() {
    // Set around the deletions, so a Type Name page with a refused name closes with the rest and
    // is not put back under a window on its way out.
    s_closingAll = 1;
    if (ParticlePositioner.options) EdUiDelete(ParticlePositioner.options);
    if (ParticlePositioner.genCode) EdUiDelete(ParticlePositioner.genCode);
    s_closingAll = 0;
    // Cleared so that a second call deletes nothing; both opening and closing the mode's windows
    // come through here.
    ParticlePositioner.options = ParticlePositioner.genCode = ParticlePositioner.current = nullptr;
}

}  // namespace

void ParticleCurrentWindowClear() { ParticlePositioner.current = nullptr; }

void ParticlePositionerOpen() {
    WindowsDelete();
    // Asks the next ParticlePositionerEnter to set the view point. That call clears the flag, so
    // later entries leave the view point where it is.
    ParticlePositioner.viewPointPending = 1;
    // Makes both marker materials ahead of the first draw. The results can be ignored, since each
    // draw asks again and a failed one is retried then.
    ParticleMarkerMaterial(0);
    ParticleMarkerMaterial(1);
    ParticlePositioner.selected = -1;
    ParticlePositioner.currentType = -1;
    ParticlePositioner.listKind = PARTICLE_LIST_GENERAL;
    ParticlePositioner.dpadTimer = 0.0f;
    ParticlePositioner.genCode = ParticleGenCodeWindowNew();
    // The window is built but not made current, so the mode starts with the pad input and the
    // menus shut. It is null when it could not be made, which WindowsDelete allows for.
    ParticlePositioner.options = OptionsBuild();
}

void ParticlePositionerCloseWindow() { WindowsDelete(); }

void ParticlePositionerEnter() {
    // Without a focus the cursor falls back to the camera's position.
    const ZeVec3* focus = EditorFocusPosition();
    if (focus)
        ParticlePositioner.cursor = *focus;
    else
        ZeCameraGetPos(&ParticlePositioner.cursor);
    // Done once after each open. The fallback differs from the cursor's: with no focus the view
    // point goes to the origin and not to the camera.
    if (ParticlePositioner.viewPointPending) {
        const ZeVec3 zero{0, 0, 0};
        DebrisViewPointSet(&EditorViewPoint, focus ? focus : &zero, 0, 0);
        ParticlePositioner.viewPointPending = 0;
    }
    // Each entry starts with nothing selected, while the chosen list, the clipboard and the Dpad
    // mode are kept.
    ParticlePositioner.selected = -1;
    ParticlePositioner.currentType = -1;
}

int ParticlePositionerUpdate(float frameTime, const ZePad* pad) {
    // Advances by 5 on every update, whatever the frame time and whether or not a window is
    // current.
    ParticlePositioner.frameCounter += 5;
    // A current window takes the whole update: the pad does not reach the positioner, the
    // placements are not refreshed, and the result is 0 even if Start is pressed.
    if (ParticlePositioner.current) {
        EdUiUpdate(ParticlePositioner.current, frameTime, pad);
        return 0;
    }
    ParticlePositionerInput(pad, frameTime);
    ParticlePlacementsRefresh(1.0f);
    // Read after the input, which may have changed the selection.
    const int selected = ParticlePositioner.selected;
    // Passes the address of the handle inside the placement, not a copy, or null when nothing is
    // selected.
    DebrisEmitterKeepSelected(selected >= 0 ? &ParticleListState.placements[selected].emitter : nullptr);
    // The current window is tested again because the input above may have opened one; a Start
    // press in the same update is then not reported as well.
    return pad && !ParticlePositioner.current && (pad->pressed & ZE_PAD_START) ? 1 : 0;
}

void ParticlePositionerDraw() {
    // The overlay comes first, so the window is drawn over the markers and the information box.
    ParticlePositionerOverlayDraw();
    if (ParticlePositioner.current) {
        ZeFontSetSize(12, 12);
        EdUiDraw(ParticlePositioner.current);
    }
}

// The entries are matched by position, and a null means the mode has no routine there.
// ParticlePositionerOverlayDraw recognises the mode by this object's address, so a copy of it
// would not count as the Particle Positioner.
EditorDef ParticlePositionerDef = {nullptr,
                                   nullptr,
                                   "Particle Positioner",
                                   ParticlePositionerOpen,
                                   ParticlePositionerCloseWindow,
                                   ParticlePositionerEnter,
                                   nullptr,
                                   nullptr,
                                   EditorTag("ptlp"),
                                   ParticlePositionerUpdate,
                                   ParticlePositionerDraw};
