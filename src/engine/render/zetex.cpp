#include "engine/render/zetex.h"

#include "engine/core/zeerror.h"

// pending: the texture table has no textures yet
void ZeTexInit() {}
IDirect3DTexture9* ZeTexGetD3DTexture(int tid) {
    ZE_TRACE("ZeTexGetD3DTexture - no texture table yet (tid %d)", tid);
    return nullptr;
}
