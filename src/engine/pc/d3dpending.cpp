// Least bodies of later renderer modules' services (see d3dpending.h). Each goes when its module lands.
#include "engine/pc/d3dpending.h"

#include "engine/core/zeerror.h"

// pending: the effect pool
static int s_renderOptions[19];
int ZeGpuLevel = 0;

static int OptionSlot(int index) {
    if (index < 0 || index > 18 || index == 2 || index == 11) return -1;
    return index == 16 ? 6 : index;
}

int ZeWin32GetRenderOption(int index) {
    int slot = OptionSlot(index);
    return slot < 0 ? 0 : s_renderOptions[slot];
}

void ZeWin32SetRenderOption(int index, int value) {
    int slot = OptionSlot(index);
    if (slot >= 0) s_renderOptions[slot] = value;
}

// pending: the texture table has no textures yet
IDirect3DTexture9* ZeTexGetD3DTexture(int tid) {
    ZE_TRACE("ZeTexGetD3DTexture - no texture table yet (tid %d)", tid);
    return nullptr;
}

// pending: the camera keeps no current record yet
void ZeCameraSetCurrentAspect(float) {}
