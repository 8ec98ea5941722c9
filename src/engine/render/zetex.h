// The texture table.
#pragma once

#include "platform/d3d9.h"

void ZeTexInit();
IDirect3DTexture9* ZeTexGetD3DTexture(int tid);
