#include "game/cutscene/gcutscn.h"

// pending: the cut-scene camera system; no cut scene plays, so the new-matrix word is never set
ZeMtx ZeGCutCameraMatrix = {};
int32_t ZeGCutCameraValid = 0;
