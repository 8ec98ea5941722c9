// The editor modes in the running game: the mode list, the chooser, entering and leaving, the frame step,
// the overlay draw, the file locations and the result messages.
#include "editors/toolkit/edmode.h"

#include <cstdio>
#include <cstring>

#include "editors/toolkit/edui.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/pc/d3dinput.h"
#include "engine/render/zefont.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"

// Runs the editor modes as a doubly linked list, with a chooser window built from that list when
// the editors open. The frame step sends input either to the active mode or to the chooser, and
// the overlay draw makes the same choice for drawing. A mode's window is opened once per session
// and noted in s_opened, so that closing can undo just what was opened. s_current outlives
// s_active: after a mode is left it still names the last mode entered. The modes must be linked
// before the chooser is built, since its rows are made once.
EditorFileLocation EditorFileLocations[2];
ZeGScn* EditorLevelScene;
int32_t EditorAltSource;
int32_t EditorNoBackup;

namespace {

enum { OPENED_CAPACITY = 32 };

EditorDef* s_first;
EditorDef* s_current;
int s_active;
EdUiWindow* s_root;
// The modes whose open routine ran since the editors opened, in that order.
EditorDef* s_opened[OPENED_CAPACITY];
int s_openedCount;

// The links double as the mark of membership. The first mode has no previous, so it is told by
// s_first; a later one has previous set.
bool Linked(const EditorDef* mode) { return mode == s_first || mode->previous != nullptr; }

void Link(EditorDef* mode) {
    if (!mode || Linked(mode)) return;
    mode->next = nullptr;
    mode->previous = nullptr;
    if (!s_first) {
        s_first = mode;
        return;
    }
    EditorDef* last = s_first;
    while (last->next) last = last->next;
    last->next = mode;
    mode->previous = last;
}

bool Opened(const EditorDef* mode) {
    for (int i = 0; i < s_openedCount; ++i)
        if (s_opened[i] == mode) return true;
    return false;
}

// ChooserNew stores the mode's address as the row's id, and this turns it back into the mode.
void ChooserEnter(EdUiWindow*, EdUiItem* item, int) { EditorModeEnter(reinterpret_cast<EditorDef*>(item->id)); }

// Triangle on the chooser closes the editors.
void ChooserClose(EdUiWindow* window, EdUiWindow*) {
    if (window == s_root) EditorsClose();
}

EdUiWindow* ChooserNew() {
    EdUiWindow* window = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 0, 0, EdUiEditorFont(), ChooserClose, "Editors");
    if (!window) return nullptr;
    int count = 0;
    for (EditorDef* mode = s_first; mode; mode = mode->next, ++count) {
        EdUiButton* button = EdUiItemNew(reinterpret_cast<intptr_t>(mode), EdUiStandardColours, 0, 0, ChooserEnter,
                                         mode->name ? mode->name : "");
        // A mode without an update stays listed but takes no cross, in line with EditorModeEnter,
        // which refuses it.
        if (button && !mode->update) button->flags |= EDUI_INACTIVE;
        EdUiAddItem(window, button);
    }
    EdUiWindowFitWidth(window, EDUI_MARGIN);
    // Room for the title and every mode at the editors' size.
    ZeFont* font = ZeFontGetCurrent();
    const float scale = ZeFontGetScale();
    ZeFontSet(window->font);
    ZeFontSetSize(12.0f, 12.0f);
    // The extra line is for the title: five modes make six lines, plus 2 units.
    window->height = (count + 1) * EdUiLineHeight() + 2;
    ZeFontSet(font);
    ZeFontSetScale(scale);
    window->current = window->first;
    return window;
}

// The chooser's focus on the mode's row.
void ChooserFocus(EditorDef* mode) {
    if (!s_root) return;
    for (EdUiItem* item = s_root->first; item; item = item->next)
        if (item->id == reinterpret_cast<intptr_t>(mode)) s_root->current = item;
}

// The editors work on a level's scene and objects: the title screen is the game's front door, where F9
// (pressed while the start-up ran, or on the titles) opens nothing.
bool EditorsServeLevel() { return CurrentLevel != LEVEL_TITLES; }

bool EditorKeyPressed() {
    // While that screen is up F9 neither opens nor closes the editors.
    if (ControlSetupState != -1) return false;  // the controls set-up screen owns the keys
    const ZeKeyboardState* keys = ZeInputKeyboardState();
    return keys && (keys->pressed[EDITOR_KEY] & 0x80) != 0;
}

void CopyField(char* field, const char* text) { snprintf(field, EDITOR_FILE_FIELD, "%s", text ? text : ""); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The mode list.

void EditorModeRegister(EditorDef* mode) { Link(mode); }

void EditorModesInit() {
    for (EditorDef* mode : {&ObjectEditorDef, &ParticlePositionerDef, &AnimEditorDef, &PartEditorDef, &RtlEditorDef})
        Link(mode);
}

void EditorModesReset() {
    for (EditorDef* mode = s_first; mode;) {
        // The next mode is read before the links are cleared, or the walk would end at the first
        // one.
        EditorDef* next = mode->next;
        mode->next = mode->previous = nullptr;
        mode = next;
    }
    s_first = nullptr;
}

EditorDef* EditorModeFirst() { return s_first; }

EditorDef* EditorModeFind(uint32_t tag) {
    for (EditorDef* mode = s_first; mode; mode = mode->next)
        if (mode->tag == tag) return mode;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Opening, entering, leaving, closing.

int EditorsOpen() {
    if (EditorOpen) return 0;
    // Set before anything else, so that a nested call returns 0 and cannot build a second chooser.
    EditorOpen = 1;
    s_openedCount = 0;
    s_active = 0;
    s_current = nullptr;
    ZePadWithhold(0, 1);
    s_root = ChooserNew();
    ZeFlowNote("EditorsOpen");
    return 1;
}

int EditorModeEnter(EditorDef* mode) {
    if (!mode || !mode->update) return 0;
    if (!EditorOpen) EditorsOpen();
    // The old mode's leave routine runs before the new mode's open and enter. Entering the active
    // mode again also leaves it first.
    if (s_active) EditorModeLeave();
    if (!Opened(mode)) {
        if (s_openedCount < OPENED_CAPACITY) {
            // Noted before open runs, so EditorsClose calls its closeWindow later. When the table
            // is full the mode still opens and runs, but its window is not closed with the others.
            s_opened[s_openedCount++] = mode;
        } else {
            ZE_ERROR("EditorModeEnter - more than %d modes opened; \"%s\" will not be closed", OPENED_CAPACITY,
                     mode->name ? mode->name : "");
        }
        if (mode->open) mode->open();
    }
    if (mode->enter) mode->enter();
    s_current = mode;
    s_active = 1;
    int index = 0;
    for (EditorDef* walk = s_first; walk && walk != mode; walk = walk->next) ++index;
    ZeFlowNote("EditorMode", index);
    return 1;
}

void EditorModeLeave() {
    if (!s_active) return;
    // Cleared before the leave routine runs, so a leave that itself calls EditorModeLeave or
    // EditorsClose does not come back into it.
    s_active = 0;
    if (s_current && s_current->leave) s_current->leave();
    ChooserFocus(s_current);
}

void EditorsClose() {
    if (!EditorOpen && !s_root) return;
    EditorModeLeave();
    for (int i = 0; i < s_openedCount; ++i)
        if (s_opened[i]->closeWindow) s_opened[i]->closeWindow();
    s_openedCount = 0;
    s_current = nullptr;
    EdUiWindow* root = s_root;
    // Cleared before the delete: a ChooserClose reached meanwhile finds no root to match and does
    // not start a second close.
    s_root = nullptr;
    if (root) EdUiDelete(root);
    ZePadWithhold(0, 0);
    EditorOpen = 0;
    ZeFlowNote("EditorsClosed");
}

void EditorsShutdown() {
    EditorsClose();
    EdUiEditorFontRelease();
}

// ---------------------------------------------------------------------------------------------------
// The frame.

void EditorsFrameStep(float frameTime) {
    if (EditorKeyPressed()) {
        if (EditorOpen)
            EditorsClose();
        else if (EditorsServeLevel())
            EditorsOpen();
        // The frame that takes the key does nothing more, so the chooser or mode gets its first
        // input step on the next frame.
        return;
    }
    if (!EditorOpen) return;
    const ZePad* pad = ZePadLive(0);
    if (s_active && s_current) {
        // Only a result of exactly 1 leaves the mode. The further routine is skipped on that
        // frame, since the mode is no longer active.
        if (s_current->update(frameTime, pad) == 1)
            EditorModeLeave();
        else if (s_current->further)
            s_current->further();
    } else if (s_root) {
        EdUiUpdate(s_root, frameTime, pad);
    }
}

void EditorsOverlayDraw() {
    // An active mode without a draw routine falls through to the chooser, which then stays on
    // screen.
    if (s_active && s_current && s_current->draw) {
        s_current->draw();
        return;
    }
    EdUiChainDraw();
}

void EdUiChainDraw() {
    if (s_root) EdUiDraw(s_root);
}

EditorDef* EditorModeCurrent() { return s_current; }
int EditorModeActive() { return s_active; }
EdUiWindow* EditorRootWindow() { return s_root; }

// ---------------------------------------------------------------------------------------------------
// File locations and messages.

void EditorFileLocationsSet(const char* levelFolder, const char* levelFile, ZeGScn* scene) {
    EditorFileLocation& shared = EditorFileLocations[0];
    CopyField(shared.folder, "stuff");
    CopyField(shared.name, "general");
    CopyField(shared.extension, "");
    EditorFileLocation& level = EditorFileLocations[1];
    // A folder "abc" becomes "levels\abc". An empty one leaves the field empty, without a bare
    // "levels\" prefix, so that EditorFileField can put its fallback there.
    if (levelFolder && levelFolder[0])
        snprintf(level.folder, EDITOR_FILE_FIELD, "levels\\%s", levelFolder);
    else
        CopyField(level.folder, "");
    CopyField(level.name, levelFile);
    CopyField(level.extension, "");
    EditorLevelScene = scene;
    EditorAltSource = 0;
    EditorNoBackup = 0;
}

const char* EditorFileField(const char* field, const char* fallback) {
    return field && field[0] ? field : fallback;
}

void EditorMessageShow(int success, const char* text) {
    if (!text) text = "";
    ZE_TRACE("Editor message (%s): %s", success ? "success" : "failure", text);
    EdUiWindow* parent = EdUiInputWindow();
    // The input window is null before the first input step and after that window is deleted; the
    // chooser then takes the message.
    if (!parent) parent = s_root;
    if (!parent || !EdUiMessageBox(parent, text, success ? 1 : 0))
        ZE_TRACE("Editor message not shown: no editor window is open");
}
