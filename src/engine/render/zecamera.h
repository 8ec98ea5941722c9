// The engine camera.
#pragma once

struct ZeCamera;

void ZeCameraSet(ZeCamera* camera);
// The engine camera set from a matrix (the game camera's, or the identity when null).
void ZeCameraSetGameMatrix(const float* matrix);
void ZeCameraSetCurrentAspect(float aspect);
