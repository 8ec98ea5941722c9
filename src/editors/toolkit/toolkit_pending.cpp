// The editor toolkit's windows are not built yet: nothing is drawn.
#include "editors/toolkit/editors.h"

// pending: the editor toolkit's windows (the editor toolkit issue)
void EdUiDraw(EdUiWindow*) {}
