// The edited objects are not built yet: nothing moves.
#include "editors/toolkit/editors.h"

// pending: the editable animated objects and the animated scenery attachments (the object editors issue)
void ObjectEditorObjectsUpdate(float) {}
void AnimObjectsAttachmentsUpdate(float) {}
