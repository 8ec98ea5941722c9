#include "engine/render/zeapieffects.h"

// pending: the effect pool keeps the options and chooses the GPU level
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

// pending: the effect pool's overlay step
void ZeEditorOverlayDraw() {}
