// Cut-scene files: loading, fix-up, instances, their update and the streaming of parts.
#include "game/cutscene/gcutscn.h"

ZeMtx ZeGCutCameraMatrix;
int32_t ZeGCutCameraValid = 0;
ZeGCutFrameWords ZeGCutFrame;
ZeGCutHooks ZeGCutGameHooks;
