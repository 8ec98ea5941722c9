#include "engine/render/zecamera.h"

// pending: the camera keeps no current record yet
void ZeCameraSet(ZeCamera*) {}
void ZeCameraSetGameMatrix(const float*) {}
void ZeCameraSetCurrentAspect(float) {}
