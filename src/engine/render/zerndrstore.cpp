/*
 * Stores whose contents end up in the render queue, plus a few draws made at once on the device.
 * Bursts gather the matrices of one object and hand them to the queue as a single batch. Dynamic
 * strips, the fading quads among them, pass through ZeRndrDynGeom into a static vertex store;
 * ZeRndrFlushPrepare must copy that store to the device buffer before the queue is drawn, and
 * ZeRndrDynFrameReset may rewind it only afterwards. Sprites, temporary stores and blend-shape
 * blocks are plain pools with their own counters. All state is file static and has no locking.
 */
#include "engine/render/zerndrstore.h"

#include <cstring>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndrrec.h"
#include "engine/render/zetex.h"

namespace {

const char* const kBurstNoItem = "ZeRndrBurstObjEndNoClip : No free geom item slots!";

// The burst stream.
ZeGobj* s_burstObject;
ZeRndrBurstCallback s_burstCallback;
int s_burstOpen;
int s_burstCount;
// Where instances are gathered: the arrays below or a pair the caller gave. It is set when a burst
// opens, so it means nothing before the first one.
ZeMtx* s_burstMatrices;
uint32_t* s_burstClips;
ZeMtx s_ownBurstMatrices[ZE_RNDR_BURST_LIMIT];
uint32_t s_ownBurstClips[ZE_RNDR_BURST_LIMIT];

// Dynamic geometry: the records live in the engine arena (their references are 4-byte slots); the
// vertices in a static store copied to the dynamic vertex buffer before drawing.
struct DynRecords {
    // A geometry and the primitive block of the same index belong together: geoms[i].prims points
    // at prims[i].
    ZeGeom geoms[MAX_DYNAMICGEOMS];
    ZePrim prims[MAX_DYNAMICGEOMS];
};
DynRecords* s_dyn;
// Counts down as records are taken and is also the index of the record taken last, so records are
// used from the end of the array to its start.
int s_dynLeft = MAX_DYNAMICGEOMS;
// The first free vertex of the store, which is also how many vertices ZeRndrFlushPrepare has to
// copy.
int s_dynPosition;
ZeVtxTC1 s_dynStore[ZE_RNDR_DYN_STORE_VERTICES];
IDirect3DVertexBuffer9* s_dynBuffer;
// Non-zero while the buffer is registered as a geometry device object; the release must then go
// through this handle instead of the buffer pointer.
uint32_t s_dynHandle;

// A ring: s_fadingWrite is the slot the next quad overwrites. A countdown of 0 marks an empty
// slot, 16 a quad held at full strength, and 1 to 15 one that is fading.
ZeRndrFadingQuad s_fadingQuads[ZE_RNDR_FADING_QUADS];
int s_fadingWrite;
ZeRndrSprite s_sprites[ZE_RNDR_SPRITES];

// Used as a stack: the used count is the only bookkeeping, so blocks have to be given back in the
// reverse order of their allocation.
ZeMtx s_tempMatrices[ZE_RNDR_TEMP_MATRICES];
int s_tempMatricesUsed;
ZeVec3 s_tempVertices[ZE_RNDR_TEMP_VERTICES];
int s_tempVerticesUsed;
// Deformer records live in the engine arena: a layer's blend value is a record's 4-byte arena offset.
uint32_t* s_deformerSpace;
uint32_t s_blendWeights[ZE_RNDR_BLEND_WEIGHTS];

// Exchanges bytes 0 and 2 and keeps bytes 1 and 3: 0x11223344 becomes 0x11443322. Applying it
// twice gives the first value back.
uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Allocated on first use and kept from then on. A failed allocation leaves the pointer null, so
// the next call tries again.
DynRecords* DynamicRecords() {
    if (!s_dyn) s_dyn = static_cast<DynRecords*>(ZeArenaAllocPermanent(sizeof(DynRecords), 16, "dynamic geometry"));
    return s_dyn;
}

void CloseBurst() {
    s_burstOpen = 0;
    s_burstObject = nullptr;
    s_burstCount = 0;
}

// A burst that is still open is reported and then replaced; the instances it had gathered are not
// queued.
void OpenBurst(ZeGobj* object, ZeRndrBurstCallback callback, ZeMtx* matrices, uint32_t* clips) {
    if (s_burstOpen) ZE_ERROR("Attempted to open more than one burst render stream");
    s_burstOpen = 1;
    s_burstObject = object;
    s_burstCallback = callback;
    s_burstCount = 0;
    s_burstMatrices = matrices;
    s_burstClips = clips;
}

// Copies the burst's matrices into slots and queues its parts (and, unless partsOnly, its attached parts).
void FlushBurst(int partsOnly) {
    // The burst is closed on each path, even when it is empty, has no object or finds no matrix
    // slots; in those cases its instances are dropped, not kept for a later try.
    if (s_burstCount > 0 && s_burstObject) {
        ZeMtx* slots = ZeRndrTakeMatrices(s_burstCount);
        if (!slots) {
            ZE_ERROR("ZeRndrBurstObjEndNoClip : No free matrix slots!");
        } else {
            // The queue gets its own copy because the gathering arrays are used again by the next
            // burst, possibly before the queued items are drawn.
            std::memcpy(slots, s_burstMatrices, sizeof(ZeMtx) * static_cast<size_t>(s_burstCount));
            const uint16_t count = static_cast<uint16_t>(s_burstCount);
            ZeRndrQueueParts(s_burstObject, ZE_RNDR_BURST, ZE_RNDR_ITEM_INSIDE, slots, 0, count, 1, kBurstNoItem);
            if (!partsOnly)
                for (ZeFaceOnPart* part = s_burstObject->faceOns.get(); part; part = part->next.get())
                    ZeRndrQueueFaceOnPart(part, ZE_RNDR_BURST_ATTACHED, ZE_RNDR_ITEM_INSIDE, slots, 0, count, 1,
                                          kBurstNoItem);
        }
    }
    CloseBurst();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Bursts.

int ZeRndrBurstObjBegin(ZeGobj* object, ZeRndrBurstCallback callback) {
    OpenBurst(object, callback, s_ownBurstMatrices, s_ownBurstClips);
    return 1;
}

int ZeRndrBurstObjBeginEx(ZeGobj* object, ZeRndrBurstCallback callback, ZeMtx* matrices, uint32_t* clipWords) {
    // Both arrays are needed; if either is missing the file's own pair is used for both. Arrays
    // passed in need room for ZE_RNDR_BURST_LIMIT entries, since ZeRndrBurstObjAdd fills them up
    // to that count.
    if (!matrices || !clipWords) return ZeRndrBurstObjBegin(object, callback);
    OpenBurst(object, callback, matrices, clipWords);
    return 1;
}

int ZeRndrBurstObjAdd(const ZeMtx* matrix) {
    if (!s_burstOpen) {
        ZE_ERROR("ZeRndrBurstObjAdd without ZeRndrBurstObjBegin");
        return 0;
    }
    if (!s_burstObject || !matrix) return 0;
    // A result of 0 means the object's box fails the camera test under this matrix: the instance
    // is left out and the caller gets the same 0 as for a missing object. Any other result is
    // stored and returned.
    const int result = ZeCameraClipBox(&s_burstObject->boxMin, &s_burstObject->boxMax, matrix, 0.0f, 0);
    if (result == 0) return 0;
    s_burstClips[s_burstCount] = static_cast<uint32_t>(result);
    s_burstMatrices[s_burstCount] = *matrix;
    // A full burst is queued at once and a new one opened, so callers can add any number of
    // instances. This has to happen before the next add, which would write past the arrays.
    if (++s_burstCount == ZE_RNDR_BURST_LIMIT) {
        // Saved first because ending the burst clears the object.
        ZeGobj* object = s_burstObject;
        ZeRndrBurstCallback callback = s_burstCallback;
        ZeRndrBurstObjEndNoClip();
        ZeRndrBurstObjBegin(object, callback);
    }
    return result;
}

void ZeRndrBurstObjEndNoClip() { FlushBurst(0); }

void ZeRndrBurstObjFlushCount(int count) {
    if (!s_burstOpen) {
        ZE_ERROR("ZeRndrBurstObjAdd without ZeRndrBurstObjBegin");
        return;
    }
    // Replaces the count kept by ZeRndrBurstObjAdd, for a caller that wrote the matrices itself.
    // Clamped to 0 and the limit; 0 queues nothing but still closes the burst. The attached
    // face-on parts are left out, unlike in ZeRndrBurstObjEndNoClip.
    s_burstCount = count < 0 ? 0 : (count > ZE_RNDR_BURST_LIMIT ? ZE_RNDR_BURST_LIMIT : count);
    FlushBurst(1);
}

int ZeRndrBurstOpen() { return s_burstOpen; }
int ZeRndrBurstCount() { return s_burstCount; }

// ---------------------------------------------------------------------------------------------------
// Dynamic geometry.

int ZeRndrDynGeom(const ZeVtxTC1* vertices, ZeMtl* material, const ZeMtx* matrix, int count) {
    // Each path returns 1, so the result does not tell whether anything was queued. A strip needs
    // three vertices for its first triangle.
    if (!vertices || count < 3) return 1;
    if (s_dynLeft <= 0) {
        ZE_ERROR("MAX_DYNAMICGEOMS limit reached");
        return 1;
    }
    // Filling the buffer exactly is allowed. The check uses the device buffer's size, so the
    // static store must never be made smaller than that buffer.
    if (s_dynPosition + count > ZE_RNDR_DYN_BUFFER_VERTICES) {
        ZE_ERROR("10000 limit vertex reached");
        return 1;
    }
    DynRecords* records = DynamicRecords();
    if (!records) return 1;
    // Without a matrix the vertices are taken as world positions. A given matrix is copied to a
    // queue slot, so the caller's may be a local variable.
    const ZeMtx* itemMatrix = ZeRndrIdentity();
    if (matrix) {
        ZeMtx* slot = ZeRndrTakeMatrices(1);
        if (!slot) {
            ZE_ERROR("ZeRndrGobj : No free matrix slots!");
            return 1;
        }
        *slot = *matrix;
        itemMatrix = slot;
    }
    // The item is taken before any record or vertex is used up, so a full queue leaves s_dynLeft
    // and s_dynPosition unchanged.
    ZeRndrGeomItem* item = ZeRndrTakeItem();
    if (!item) {
        ZE_ERROR("ZeRndrDynGeom : No free geom item slots!");
        return 1;
    }
    --s_dynLeft;
    ZeGeom* geometry = &records->geoms[s_dynLeft];
    ZePrim* block = &records->prims[s_dynLeft];
    std::memset(geometry, 0, sizeof *geometry);
    std::memset(block, 0, sizeof *block);
    block->kind = ZEPRIM_STRIP;
    block->d3dType = D3DPT_TRIANGLESTRIP;
    // The strips share one buffer and differ in their start. With the position at 100 and 4
    // vertices, this strip covers 100 to 103, has 2 triangles and moves the position on to 104.
    block->firstVertex = s_dynPosition;
    block->primitiveCount = count - 2;
    for (int i = 0; i < count; ++i) {
        s_dynStore[s_dynPosition + i] = vertices[i];
        // The swap is made in the stored copy, so the caller's vertices stay as they are.
        s_dynStore[s_dynPosition + i].colour = SwapRedBlue(vertices[i].colour);
    }
    s_dynPosition += count;
    geometry->material = material;
    geometry->vertexType = ZEVT_TC1;
    // The end of the used part of the shared buffer, not the length of this strip: 104 in the
    // example above.
    geometry->vertexCount = s_dynPosition;
    geometry->vertexBuffer = s_dynHandle;
    geometry->prims = block;
    ZeRndrFillItem(item, ZE_RNDR_DYNAMIC, 0, itemMatrix, geometry, nullptr, 0);
    item->effectId = 10;
    ZeRndrQueueItem(material, item);
    return 1;
}

// Has to run after the last ZeRndrDynGeom of the flush and before its items are drawn. The discard
// drops the old buffer contents, so the whole used range is copied from vertex 0, not just what
// was added since the last call.
void ZeRndrFlushPrepare() {
    if (s_dynPosition <= 0 || !s_dynBuffer) return;
    void* data = nullptr;
    const UINT bytes = static_cast<UINT>(s_dynPosition) * sizeof(ZeVtxTC1);
    if (FAILED(d3dLockVertexBufferRange(s_dynBuffer, 0, bytes, &data, D3DLOCK_DISCARD)) || !data) return;
    std::memcpy(data, s_dynStore, bytes);
    d3dUnlockVertexBuffer(s_dynBuffer);
}

void ZeRndrDynBufferCreate() {
    // Lets the function be called again without leaking a buffer. Default-pool memory does not
    // survive a device reset, so it must be released before the reset and created again after it.
    ZeRndrDynBufferRelease();
    const UINT bytes = ZE_RNDR_DYN_BUFFER_VERTICES * sizeof(ZeVtxTC1);
    if (FAILED(d3dCreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &s_dynBuffer,
                                     nullptr)) ||
        !s_dynBuffer) {
        s_dynBuffer = nullptr;
        return;
    }
    s_dynHandle = ZeGeomDeviceObjectAdd(s_dynBuffer);
    // Without a handle no geometry could refer to the buffer, so it is released and dynamic
    // drawing has no buffer.
    if (!s_dynHandle) ZeD3DRelease(&s_dynBuffer);
}

void ZeRndrDynBufferRelease() {
    // A registered buffer is released through its device object; only one that has no handle is
    // released directly. Both variables are then cleared, so neither path can release it twice.
    if (s_dynHandle)
        ZeGeomDeviceObjectRelease(s_dynHandle);
    else
        ZeD3DRelease(&s_dynBuffer);
    s_dynHandle = 0;
    s_dynBuffer = nullptr;
}

uint32_t ZeRndrDynBufferHandle() { return s_dynHandle; }

void ZeRndrDynFrameReset() {
    // Queued items still point at the records and the store, so rewinding before they are drawn
    // would let new strips overwrite them.
    s_dynLeft = MAX_DYNAMICGEOMS;
    s_dynPosition = 0;
}

int ZeRndrDynGeomsLeft() { return s_dynLeft; }
int ZeRndrDynStorePosition() { return s_dynPosition; }

const ZeVtxTC1* ZeRndrDynFirstVertex(const ZeGeom* geometry) {
    // The address tells dynamic geometry from any other: only a pointer within the record array is
    // accepted, and for the rest the result is null. The vertices returned hold until the store is
    // rewound and filled again.
    if (!s_dyn || !geometry || geometry < s_dyn->geoms || geometry >= s_dyn->geoms + MAX_DYNAMICGEOMS) return nullptr;
    const ZePrim* block = geometry->prims.get();
    if (!block || block->firstVertex < 0 || block->firstVertex >= ZE_RNDR_DYN_STORE_VERTICES) return nullptr;
    return &s_dynStore[block->firstVertex];
}

// ---------------------------------------------------------------------------------------------------
// Fading ground quads.

void ZeRndrFadingQuadAdd(const ZeMtx* matrix, float a, float b, int strength, int uvSet, uint32_t word) {
    if (!matrix) return;
    ZeRndrFadingQuad& quad = s_fadingQuads[s_fadingWrite % ZE_RNDR_FADING_QUADS];
    // A flat rectangle in the matrix's XZ plane, in strip order, reaching 1.5 times a and b to
    // each side: with a = 2 the x corners lie at 3 and -3. The corners are stored in world space,
    // so the matrix is not needed later.
    const ZeVec4 corners[4] = {{1.5f * a, 0.0f, 1.5f * b, 1.0f},
                               {-1.5f * a, 0.0f, 1.5f * b, 1.0f},
                               {1.5f * a, 0.0f, -1.5f * b, 1.0f},
                               {-1.5f * a, 0.0f, -1.5f * b, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        ZeVec4 world;
        ZeVec4MtxTransform(&world, &corners[k], matrix);
        quad.corners[k] = {world.x, world.y, world.z};
    }
    quad.strength = static_cast<uint16_t>(strength);
    quad.countdown = 16;
    // Index of the first of the set's four table entries. It is kept in a byte, so sets 0 to 63
    // fit; 64 would wrap to 0.
    quad.uvSet = static_cast<uint8_t>(uvSet * 4);
    quad.word = word;
    s_fadingWrite = (s_fadingWrite + 1) % ZE_RNDR_FADING_QUADS;
    // The oldest quads start fading eight additions before they are overwritten.
    for (int ahead = 1; ahead <= 8; ++ahead) {
        // After a write to slot 5 the index is 6 and this visits slots 6 to 13, wrapping at the
        // ring's end. Only quads still at 16 are changed, so one already fading does not start
        // over.
        ZeRndrFadingQuad& old = s_fadingQuads[(s_fadingWrite - 1 + ahead) % ZE_RNDR_FADING_QUADS];
        if (old.countdown > 15) old.countdown = 15;
    }
}

void ZeRndrFadingQuads(ZeMtl* material, const float* uTable, const float* vTable) {
    for (ZeRndrFadingQuad& quad : s_fadingQuads) {
        if (quad.countdown == 0) continue;
        // A held quad stays at 16. Once set to 15 it takes 15 calls to reach 0, so the fade runs
        // per call, not by elapsed time. It comes before the material test so that quads age even
        // when nothing is drawn.
        if (quad.countdown < 16) --quad.countdown;
        if (!material) continue;
        // The product lands in the alpha byte, whose top bit is set in any case. Strength 127
        // gives 2032 at countdown 16, hence alpha 0xFF; at countdown 8 it gives 1016, hence 0xBF;
        // at 0 alpha is 0x80. Strengths above 255 would push bits out of the word.
        const uint32_t colour = ((static_cast<uint32_t>(quad.countdown) * quad.strength) & ~7u) << 20 | 0x80808080u;
        ZeVtxTC1 vertices[4];
        for (int k = 0; k < 4; ++k) {
            vertices[k] = ZeVtxTC1{quad.corners[k],
                                   {0.0f, 1.0f, 0.0f},
                                   colour,
                                   uTable ? uTable[quad.uvSet + k] : 0.0f,
                                   vTable ? vTable[quad.uvSet + k] : 0.0f};
        }
        // Each live quad takes one dynamic geometry and four store vertices of the frame, so they
        // compete with other callers of ZeRndrDynGeom for its limits. No matrix, since the corners
        // are world positions.
        ZeRndrDynGeom(vertices, material, nullptr, 4);
    }
}

void ZeRndrFadingQuadsClear() {
    for (ZeRndrFadingQuad& quad : s_fadingQuads) quad = ZeRndrFadingQuad{};
    s_fadingWrite = 0;
}

const ZeRndrFadingQuad* ZeRndrFadingQuadRing() { return s_fadingQuads; }
int ZeRndrFadingQuadWriteIndex() { return s_fadingWrite; }

// ---------------------------------------------------------------------------------------------------
// Timed sprites.

void ZeRndrSpriteAdd(const ZeVec3* position, float startValue, float endValue, int countdown, uint32_t colour) {
    if (!position) return;
    for (ZeRndrSprite& sprite : s_sprites) {
        // A countdown of 0 marks a free slot. When none is free the sprite is dropped without a
        // report.
        if (sprite.countdown != 0) continue;
        sprite.position = {position->x, position->y + 0.01f, position->z};
        sprite.startValue = startValue;
        sprite.endValue = endValue;
        sprite.value = startValue;
        sprite.colour = colour;
        // Stays fully transparent until the first ZeRndrSpritesUpdate works out its colour.
        sprite.currentColour = 0;
        sprite.countdown = static_cast<int16_t>(countdown);
        sprite.initialCountdown = static_cast<int16_t>(countdown);
        return;
    }
}

void ZeRndrSpritesUpdate(int ticks) {
    for (ZeRndrSprite& sprite : s_sprites) {
        if (sprite.countdown == 0) continue;
        sprite.countdown = static_cast<int16_t>(sprite.countdown - ticks);
        if (sprite.countdown <= 0 || sprite.initialCountdown <= 0) {
            sprite.countdown = 0;
            continue;
        }
        // The share of life left, from 1 down to 0, so the value moves in a straight line from
        // startValue to endValue.
        const float g = static_cast<float>(sprite.countdown) / static_cast<float>(sprite.initialCountdown);
        sprite.value = sprite.endValue + g * (sprite.startValue - sprite.endValue);
        // Alpha rises over the first quarter of the life and falls over the rest. Of 100 ticks, 90
        // left gives g = 0.9 and factor 0.4, 75 left gives 1.0 and 30 left gives 0.4 again.
        const float factor = g > 0.75f ? (1.0f - g) * 4.0f : g * 1.3333334f;
        const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(sprite.colour >> 24) * factor);
        sprite.currentColour = (sprite.colour & 0x00FFFFFFu) | (alpha > 255 ? 255u : alpha) << 24;
    }
}

void ZeRndrSpritesClear() {
    for (ZeRndrSprite& sprite : s_sprites) sprite = ZeRndrSprite{};
}

const ZeRndrSprite* ZeRndrSprites() { return s_sprites; }

// ---------------------------------------------------------------------------------------------------
// Temporary stores.

ZeMtx* ZeRndrTempMtxAlloc(int count) {
    if (count < 1) return nullptr;
    // A request that would fill the store exactly is refused too: with 10 slots left, at most 9
    // can be had. Nothing is taken on failure.
    if (s_tempMatricesUsed + count >= ZE_RNDR_TEMP_MATRICES) {
        ZE_ERROR("Not enough temp matrices in buffer");
        return nullptr;
    }
    ZeMtx* first = &s_tempMatrices[s_tempMatricesUsed];
    s_tempMatricesUsed += count;
    return first;
}

// Gives back the last count matrices, whoever took them, so a caller must release its own before
// an earlier caller does. The contents are not cleared.
void ZeRndrTempMtxRelease(int count) {
    if (count < 0 || count > s_tempMatricesUsed) {
        ZE_ERROR("Tried to release too many temp matrices");
        return;
    }
    s_tempMatricesUsed -= count;
}

// Works as ZeRndrTempMtxAlloc does, with a separate counter, so the two stores can be released
// independently of each other.
ZeVec3* ZeRndrTempVtxAlloc(int count) {
    if (count < 1) return nullptr;
    if (s_tempVerticesUsed + count >= ZE_RNDR_TEMP_VERTICES) {
        ZE_ERROR("Not enough temp vertices in buffer");
        return nullptr;
    }
    ZeVec3* first = &s_tempVertices[s_tempVerticesUsed];
    s_tempVerticesUsed += count;
    return first;
}

void ZeRndrTempVtxRelease(int count) {
    if (count < 0 || count > s_tempVerticesUsed) {
        ZE_ERROR("Tried to release too many temp vertices");
        return;
    }
    s_tempVerticesUsed -= count;
}

int ZeRndrTempMtxUsed() { return s_tempMatricesUsed; }
int ZeRndrTempVtxUsed() { return s_tempVerticesUsed; }

void* ZeRndrBlendDeformerAlloc(int weightCount) {
    int* left = ZeRndrDeformerUnits();
    // Counted in 4-byte units: a fixed 516 plus four per weight, so 10 weights take 556 units or
    // 2224 bytes. A negative count is taken as 0.
    const int units = 4 * (weightCount < 0 ? 0 : weightCount) + 516;
    if (*left - units < 0) {
        ZE_ERROR("No free blend shape deformer weights");
        return nullptr;
    }
    if (!s_deformerSpace) {
        s_deformerSpace = static_cast<uint32_t*>(
            ZeArenaAllocPermanent(ZE_RNDR_DEFORMER_UNITS * int(sizeof(uint32_t)), 16, "blend-shape deformers"));
        if (!s_deformerSpace) return nullptr;
    }
    *left -= units;
    // Blocks are cut from the end downwards, so the reduced counter is itself the block's start.
    // The counter is lowered only once the space exists, so a failed arena allocation costs
    // nothing.
    uint32_t* block = &s_deformerSpace[*left];
    std::memset(block, 0, sizeof(uint32_t) * static_cast<size_t>(units));
    return block;
}

uint32_t* ZeRndrBlendWeightsAlloc(int count) {
    int* left = ZeRndrBlendWeightsLeft();
    if (count < 0 || *left - count < 0) {
        ZE_ERROR("No free blend shape deformer weights");
        return nullptr;
    }
    *left -= count;
    // Also cut from the end, but unlike a deformer block the weights are not cleared; the caller
    // must write them before use.
    return &s_blendWeights[*left];
}

// ---------------------------------------------------------------------------------------------------
// Further entries.

void ZeRndrDirToAngles(const ZeVec3* direction, int angles[3]) {
    // Writes elements 0 and 2 only; element 1 keeps whatever the caller had in it.
    if (!direction || !angles) return;
    const float horizontal = ZeFSqrt(direction->x * direction->x + direction->z * direction->z);
    angles[0] = ZeAtan2Angle(direction->x, direction->z);
    angles[2] = -ZeAtan2Angle(direction->y, horizontal);
}

void ZeRndrInstanceClockStep(ZeRndrInstanceAnim* anim, float frameTime) {
    // The step in which the delay runs out does not move the clock, and the time left over is not
    // carried into the next step.
    if (anim->delay > 0.0f) {
        anim->delay -= frameTime;
        return;
    }
    if (anim->direction == 0) anim->direction = 1;
    anim->clock += frameTime * anim->speed * static_cast<float>(anim->direction);
    // The clock runs from 1 to length, not from 0. With length 30, a step to 30.5 restarts a loop
    // at 1, sends a ping-pong back from 30, and leaves other modes standing at 30. The overshoot
    // is dropped.
    if (anim->clock > anim->length || anim->clock < 1.0f) {
        switch (anim->endMode) {
            case ZE_INSTANIM_LOOP: anim->clock = 1.0f; break;
            case ZE_INSTANIM_PINGPONG:
                anim->direction = -anim->direction;
                // The clock is put back on the limit as well as turned round; left outside, a
                // shorter next step could still be out of range and turn it round again.
                anim->clock = anim->clock > anim->length ? anim->length : 1.0f;
                break;
            default: anim->clock = anim->clock > anim->length ? anim->length : 1.0f; break;
        }
    }
}

void ZeRndrGobjInstances(ZeRndrInstanceSet* set, float frameTime) {
    if (!set || !set->instances) return;
    for (int i = 0; i < set->count; ++i) {
        ZeGScnInst& instance = set->instances[i];
        ZeRndrInstanceAnim* anim = set->anims ? &set->anims[i] : nullptr;
        // Both ZE_GSCN_INST_SHOWN and ZE_GSCN_INST_ENABLE_A are needed. An instance without an
        // animation is skipped altogether, so it is not drawn here either.
        if ((instance.flags & 0x5) != 0x5 || !anim || !anim->anim) continue;
        ZeRndrInstanceClockStep(anim, frameTime);
        // The scene module's pose, installed by the game in the scene hooks.
        if (ZeHooks.scene.animEvaluate) ZeHooks.scene.animEvaluate(anim->anim, anim->clock, &instance.matrix);
        // With no evaluate hook installed, the instance is still drawn, with the matrix it already
        // has.
        if (set->objects && instance.object < set->objectCount && set->objects[instance.object])
            ZeRndrGobj(set->objects[instance.object], &instance.matrix, 0);
    }
}

int ZeRndrStripBuild(const ZeRndrTrailPoint* ring, int ringSize, int first, int count, ZeVtxTC1* out, int maxQuads) {
    // count points give at most count - 1 quads, so out needs four vertices for each, up to
    // maxQuads. Five points make 4 quads and 16 vertices.
    if (!ring || !out || ringSize <= 0 || count < 2) return 0;
    int quads = 0;
    for (int k = 0; k + 1 < count && quads < maxQuads; ++k) {
        // The index wraps round the ring: with ringSize 8 and first 6, the second quad joins
        // points 7 and 0. first must not be negative.
        const ZeRndrTrailPoint& a = ring[(first + k) % ringSize];
        const ZeRndrTrailPoint& b = ring[(first + k + 1) % ringSize];
        ZeVtxTC1* v = &out[4 * quads++];
        for (int e = 0; e < 2; ++e) {
            ZeVec3 toB, toA;
            ZeVec3Sub(&toB, &b.edge[e], &a.edge[e]);
            // toA is taken from the full difference, so it has to be worked out before toB is
            // scaled. Each quad is drawn in by a quarter at both ends: an edge from x = 0 to 4
            // yields 1 to 3, leaving a gap before the next quad.
            ZeVec3Scale(&toA, &toB, -0.25f);
            ZeVec3Scale(&toB, &toB, 0.25f);
            v[e] = ZeVtxTC1{{a.edge[e].x + toB.x, a.edge[e].y + toB.y, a.edge[e].z + toB.z},
                            {0.0f, 1.0f, 0.0f},
                            static_cast<uint32_t>(a.alpha) << 24 | 0xFFFFFFu,
                            0.0f,
                            static_cast<float>(e)};
            v[2 + e] = ZeVtxTC1{{b.edge[e].x + toA.x, b.edge[e].y + toA.y, b.edge[e].z + toA.z},
                                {0.0f, 1.0f, 0.0f},
                                static_cast<uint32_t>(b.alpha) << 24 | 0xFFFFFFu,
                                1.0f,
                                static_cast<float>(e)};
        }
    }
    return quads;
}

void ZeRndrRectTex2d(float x, float y, float width, float height, const ZeMtl* material) {
    static int reported;
    if (!reported) {
        ZE_ERROR("replace this d3dSetFVF(D3DFVF_XYZRHW|D3DFVF_DIFFUSE);");
        reported = 1;
    }
    const float x1 = x + width, y1 = y + height;
    // Screen positions double as texel positions on a 256 by 512 texture: x = 64 with width 128
    // gives u from 0.25 to 0.75.
    const ZeVtxTLTC1 quad[4] = {{x, y, 0.9999f, 10000.0f, 0xFFFFFFFFu, x / 256.0f, y / 512.0f},
                                {x1, y, 0.9999f, 10000.0f, 0xFFFFFFFFu, x1 / 256.0f, y / 512.0f},
                                {x, y1, 0.9999f, 10000.0f, 0xFFFFFFFFu, x / 256.0f, y1 / 512.0f},
                                {x1, y1, 0.9999f, 10000.0f, 0xFFFFFFFFu, x1 / 256.0f, y1 / 512.0f}};
    d3dSetTexture(0, material ? ZeTexGetD3DTexture(material->tid) : nullptr);
    // The rectangle covers what is there whatever its depth. These states and the stage 0 texture
    // are not put back, so the next draw has to set its own.
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxTLTC1));
}

void ZeRndrStencilShadowDarken() {
    const float w = static_cast<float>(ZeScreenWidth), h = static_cast<float>(ZeScreenHeight);
    // Black with alpha 0x50, about 31 percent: the blend below leaves some 69 percent of the
    // picture, so a channel of 200 becomes about 137.
    const ZeVtxTLTC1 quad[4] = {{0.0f, 0.0f, 0.5f, 1.0f, 0x50000000u, 0.0f, 0.0f},
                                {w, 0.0f, 0.5f, 1.0f, 0x50000000u, 0.0f, 0.0f},
                                {0.0f, h, 0.5f, 1.0f, 0x50000000u, 0.0f, 0.0f},
                                {w, h, 0.5f, 1.0f, 0x50000000u, 0.0f, 0.0f}};
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3dSetRenderState(D3DRS_STENCILENABLE, 1);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3dSetRenderState(D3DRS_STENCILREF, 1);
    // Direct3D compares the reference with the stored value, so this passes where 1 <= stencil:
    // pixels marked at least once are darkened, each by the same amount however often it was
    // marked, and those at 0 stay as they are.
    d3dSetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    d3dSetTexture(0, nullptr);
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxTLTC1));
    // Only the stencil test is switched off again; depth testing stays off and blending on for
    // whatever draws next.
    d3dSetRenderState(D3DRS_STENCILENABLE, 0);
}

int ZeRndrScene() {
    ZE_WARNING("Empty function <ZeRndrScene>");
    return 1;
}
// This entry and the two after it only log: they draw nothing and change no state here, and
// setXYOoffset ignores its argument.
void ZeRndrShadowInit() { ZE_WARNING("ZeRndrShadowInit is empty"); }
void ZeRndrRectUV2d() { ZE_WARNING("ZeRndrRectUV2d is not working"); }
void setXYOoffset(void*) { ZE_TRACE("setXYOoffset"); }
