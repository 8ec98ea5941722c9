// Services of later renderer modules that the device layer calls, with the least bodies that keep the
// device layer correct until those modules are built: the render options and GPU level (effect pool),
// the texture table's device textures, and the current camera's aspect.
#pragma once

#include "platform/d3d9.h"

// pending: the effect pool (render options 0 to 18; 6 and 16 share a switch; 2, 11 and above 18 none)
int ZeWin32GetRenderOption(int index);
void ZeWin32SetRenderOption(int index, int value);
// pending: the effect pool chooses the GPU shader level (0 to 4) from the device's capabilities
extern int ZeGpuLevel;
// pending: the texture table
IDirect3DTexture9* ZeTexGetD3DTexture(int tid);
// pending: the camera
void ZeCameraSetCurrentAspect(float aspect);
