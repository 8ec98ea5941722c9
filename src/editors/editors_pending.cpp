// Bodies of the editors' services that are not built yet: no edited objects, no editor windows.
#include "editors/editors.h"

// pending: the editable animated objects and the animated scenery attachments (the editor issues)
void ObjectEditorObjectsUpdate(float) {}
void AnimObjectsAttachmentsUpdate(float) {}

// pending: the editor toolkit's windows
void EdUiDraw(EdUiWindow*) {}
