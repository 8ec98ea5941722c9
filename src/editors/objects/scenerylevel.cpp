// The moving scenery at a level's start and a world's release.
#include "editors/objects/scenerylevel.h"

#include "editors/objects/animparams.h"
#include "editors/objects/animparamsfile.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/objectfile.h"
#include "engine/core/zefile.h"

// Ties the editable objects and the scenery parameters to a level's life: cleared at its end, read
// and set up at its start, and let go per scene on a world's release.
void SceneryLevelEnd() {
    ObjectEditClear();
    AnimParamsClear();
}

void SceneryLevelStart(ZeGScn* scene) {
    char path[ZE_FILE_PATH_MAX];
    // The test is for -1, so a file with no objects still counts as read.
    if (ObjectEditPath(path, int(sizeof path)) && ObjectEditRead(path) >= 0) ObjectEditSetupAll();
    AnimParamsSceneSet(0, scene);
    if (scene && AnimParamsPath(path, int(sizeof path))) AnimParamsRead(path, scene);
    AnimParamsApply();
}

void SceneryWorldRelease(ZeGScn* scene) {
    if (!scene) return;
    ObjectEditSceneRelease(scene);
    const int slot = AnimParamsSceneSlot(scene);
    if (slot >= 0) AnimParamsSceneSet(slot, nullptr);
}
