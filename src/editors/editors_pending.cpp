// Bodies of the editors' services that are not built yet: no edited objects, no particle lists.
#include "editors/editors.h"
#include "engine/core/zepending.h"

// pending: the editable animated objects and the animated scenery attachments (the editor issues)
void ObjectEditorObjectsUpdate(float) {}
void AnimObjectsAttachmentsUpdate(float) {}

// pending: the particle list files (the particle editor issue); nothing is loaded, so no slot is given
void ParticleListsReset() {}
int ParticleListLoad(const char* path, int, ZeGScn*) {
    ZePendingLoadReport("ParticleListLoad", path);
    return -1;
}
void ParticleListStart(int) {}
void ParticlePlacementsRelease(int) {}
void EmitterSetRelease(int) {}
// pending: the emitter sets of the PART files and the editor toolkit's windows
void EmitterSetLoad(int) {}
void EdUiDraw(EdUiWindow*) {}
