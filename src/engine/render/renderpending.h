// Stand-ins that keep queued frames drawing until the materials and effects modules land. Each block is
// marked; whoever lands the real module deletes its block here (and the matching bodies in
// renderpending.cpp) and includes that module's header instead. The signatures are those the real
// modules offer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "platform/d3d9.h"

struct ZeGeom;
struct ZeRndrGeomItem;

// pending: the materials module. The material record's layout (180 bytes) and the calls the queue and
// the item drawing make.

// attrib: two 32-bit words of bit fields read through accessors.
// Word one: 0-3 blend mode, 8-9 U address, 10-11 V address, 12-13 cull, 14-15 z mode, 16-17 lighting,
// 19 vertex colours ignored, 20-22 atst, 23-30 alpha reference. Word two: 0-1 afail.
struct ZeMtlAttrib {
    uint32_t word1;
    uint32_t word2;

    static uint32_t Field(uint32_t word, int shift, int bits) { return (word >> shift) & ((1u << bits) - 1); }
    static void SetField(uint32_t& word, int shift, int bits, uint32_t value) {
        const uint32_t mask = ((1u << bits) - 1) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }
    uint32_t alpha() const { return Field(word1, 0, 4); }
    void setAlpha(uint32_t v) { SetField(word1, 0, 4, v); }
    uint32_t lighting() const { return Field(word1, 16, 2); }
    void setLighting(uint32_t v) { SetField(word1, 16, 2, v); }
    // Alpha test: 0 never, 1 always (test off), 2 less, 3 less-or-equal, 4 equal, 5 greater-or-equal,
    // 6 greater, 7 not equal.
    uint32_t atst() const { return Field(word1, 20, 3); }
    void setAtst(uint32_t v) { SetField(word1, 20, 3, v); }
    uint32_t alphaRef() const { return Field(word1, 23, 8); }
    void setAlphaRef(uint32_t v) { SetField(word1, 23, 8, v); }
    uint32_t afail() const { return Field(word2, 0, 2); }
    void setAfail(uint32_t v) { SetField(word2, 0, 2, v); }
};
static_assert(sizeof(ZeMtlAttrib) == 8, "attrib is two words");

struct ZeMtl {
    uint16_t flags;  // bit 0 in use; bits 4-11 the render plane
    uint8_t notInterpreted0[6];
    uint32_t attachment1;
    uint32_t attachment2;
    uint32_t attachments;
    uint8_t notInterpreted1[16];
    uint8_t cellsAcross;
    uint8_t cellsDown;
    uint8_t notInterpreted2[2];
    ZePtr32<ZeMtl> next;
    ZePtr32<ZeMtl> prev;
    ZePtr32<ZeMtl> layer;
    uint8_t notInterpreted3[12];
    ZeMtlAttrib attrib;
    float colour2[3];
    float diffuse[3];
    float strength;
    float fileValues[3];
    ZePtr32<int32_t> sceneTextures;  // texture ids indexed by a texture id with bit 15 set
    float alpha;
    int16_t tid;
    int16_t sortId;
    int16_t priority;
    uint8_t smallValue;
    uint8_t uMode;
    uint8_t vMode;
    uint8_t notInterpreted4[3];
    float uValue;
    float vValue;
    float uSpeed;
    float vSpeed;
    uint8_t notInterpreted5[9];
    uint8_t fxKind;
    uint8_t objectIndex;  // 1-based slot in the render queue's per-object material table
    uint8_t notInterpreted6;
    uint32_t vertexColourMask;
    uint8_t notInterpreted7[8];
    float uOffset;
    float vOffset;
};
static_assert(sizeof(ZeMtl) == 180, "a material is 180 bytes");
static_assert(offsetof(ZeMtl, next) == 40 && offsetof(ZeMtl, attrib) == 64 && offsetof(ZeMtl, strength) == 96 &&
                  offsetof(ZeMtl, sceneTextures) == 112 && offsetof(ZeMtl, tid) == 120 &&
                  offsetof(ZeMtl, fxKind) == 157 && offsetof(ZeMtl, objectIndex) == 158 &&
                  offsetof(ZeMtl, vOffset) == 176,
              "material fields");

void ZeMtlAddItem(ZeMtl* material, ZeRndrGeomItem* item);
void ZeMtlAddFaceOn(ZeMtl* material, ZeRndrGeomItem* item);
int ZeMtlFlushPlanes();
void ZeMtlApply(const ZeMtl* material);
void ZeMtlSetRenderState(const ZeMtl* material);
void ZeMtlSetAlphaTest(const ZeMtl* material);
void ZeMtlSetAlphaFail(const ZeMtl* material);
void ZeMtlSetTextureStages(const ZeMtl* material);
void ZeMtlRemoveFromRenderPlane(ZeMtl* material);
void ZeMtlSetRenderPlane(ZeMtl* material, int plane);
int ZeMtlGetPlane(const ZeMtl* material);
void ZeMtlRefresh(ZeMtl* material);
void ZeMtlBloomItemsReset();
// Empties the frame's lists without drawing them.
void ZeMtlClearBuckets();
// A material's immediate geometry: none on this platform ("needs investigating").
ZeGeom* ZeMtlImmediateGeom(ZeMtl* material);
// Items drawn with the screen-copy effects (5 and 12) since the last plane flush.
extern int ZeMtlScreenCopyCount;
// The items waiting in the stand-in's frame list, and the material of each.
int ZeMtlPendingItemCount();
ZeRndrGeomItem* ZeMtlPendingItem(int index);
ZeMtl* ZeMtlPendingMaterial(int index);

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
