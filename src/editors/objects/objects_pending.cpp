// The animated scenery's attachments are not built yet: nothing is driven.
#include "editors/toolkit/editors.h"

// pending: the animated scenery attachments (the object editors issue)
void AnimObjectsAttachmentsUpdate(float) {}
