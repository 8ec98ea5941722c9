// The Realtime Light Editor's windows, built once: the light and fog modes' options menus and the windows
// under them (light properties, type, flicker options, ID sets, user ID, hidden kinds, fog settings) and
// the delete confirmation. Their items edit the selected light or fog volume at once.
#pragma once

struct EdUiWindow;

// Builds the windows (once for the run).
void RtlEditMenusBuild();
// The items' states from the selection, the clipboards and the mode.
void RtlEditMenusRefresh();
// A built window by its title ("Light Editor Options", "Light Properties", ...), or null.
EdUiWindow* RtlMenuWindow(const char* title);
// Opens the mode's options menu, or the delete confirmation.
void RtlEditMenuOpen();
void RtlEditDeleteAsk();
// The undo and redo items' states.
void RtlEditUndoItemsSet(int undoActive, int redoActive);
