// The stand-in that keeps queued frames drawing until the effects module lands. It is marked; whoever
// lands the real module deletes it here (and its bodies in renderpending.cpp) and includes that module's
// header instead. The signatures are those the real module offers.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "platform/d3d9.h"

struct ZeRndrGeomItem;

// pending: the effects module. The effect object of an effect id, its per-item set-up and tear-down,
// its pass loop and the parameters the item drawing sets by name.

struct ZeShader;

// The effect id of an item; -1 until the effects land (fixed-function drawing).
int ZeEffectSelect(const ZeRndrGeomItem* item);
ZeShader* ZeShaderGet(int effectId);
// 1, or 2 when the item must not be drawn.
int ZeShaderSetup(ZeShader* shader, ZeRndrGeomItem* item);
void ZeShaderTeardown(ZeShader* shader, ZeRndrGeomItem* item);
// Begin returns the pass count.
int ZeShaderBegin(ZeShader* shader, DWORD flags);
void ZeShaderBeginPass(ZeShader* shader, int pass);
void ZeShaderEndPass(ZeShader* shader);
void ZeShaderEnd(ZeShader* shader);
void ZeShaderCommitChanges(ZeShader* shader);
// The "mtxWorld" parameter.
void ZeShaderSetWorld(ZeShader* shader, const ZeMtx* matrix);
// The "textureDiffuse" parameter.
void ZeShaderSetDiffuseTexture(ZeShader* shader, IDirect3DBaseTexture9* texture);
// The effect layer's default white texture.
IDirect3DTexture9* ZeEffectsWhiteTexture();
// The effect layer's screen copy into its first (0) or second (1) shared texture.
void ZeEffectsScreenCopy(int which);
