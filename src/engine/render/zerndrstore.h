// The render queue's transient stores: bursts (one object at up to 128 matrices, one instanced item per
// geometry part), dynamic geometry (triangle strips copied into one shared dynamic vertex buffer), the
// ring of fading ground quads, timed sprites, the stack-like temporary matrices and vertices, the
// blend-shape allocations, and the minor entries kept for callers of the original interface.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zegeom.h"

struct ZeMtl;
struct ZeGScnInst;

enum {
    ZE_RNDR_BURST_LIMIT = 128,
    MAX_DYNAMICGEOMS = 100,
    ZE_RNDR_DYN_STORE_VERTICES = 100000,
    ZE_RNDR_DYN_BUFFER_VERTICES = 10000,  // bounds a frame's dynamic vertices
    ZE_RNDR_FADING_QUADS = 64,
    ZE_RNDR_SPRITES = 32,
    ZE_RNDR_TEMP_MATRICES = 2560,
    ZE_RNDR_TEMP_VERTICES = 2560,
};

// A fading ground quad: four corners in world space, a strength, a countdown (16 steady), the UV set
// times 4 and a word kept with it.
struct ZeRndrFadingQuad {
    ZeVec3 corners[4];
    uint16_t strength;
    uint8_t countdown;
    uint8_t uvSet;
    uint32_t word;
};
static_assert(sizeof(ZeRndrFadingQuad) == 56, "a fading quad is 56 bytes");

// A timed sprite; free while its countdown is 0.
struct ZeRndrSprite {
    ZeVec3 position;
    float startValue;
    float endValue;
    float value;
    uint32_t colour;
    uint32_t currentColour;
    int16_t countdown;
    int16_t initialCountdown;
};
static_assert(sizeof(ZeRndrSprite) == 36, "a timed sprite is 36 bytes");

// ---------------------------------------------------------------------------------------------------
// Bursts.

typedef void (*ZeRndrBurstCallback)();
// Opens the burst stream on the queue's buffers (a second open reports and reopens). Returns 1.
int ZeRndrBurstObjBegin(ZeGobj* object, ZeRndrBurstCallback callback);
int ZeRndrBurstObjBeginEx(ZeGobj* object, ZeRndrBurstCallback callback, ZeMtx* matrices, uint32_t* clipWords);
// Adds an instance that passes the cull; returns the cull result. The 128th flushes and reopens.
int ZeRndrBurstObjAdd(const ZeMtx* matrix);
// Queues the open burst (a type-5 item per part, a type-6 item per attached part) and closes it.
void ZeRndrBurstObjEndNoClip();
// Queues the first count instances' geometry parts only, then closes the stream.
void ZeRndrBurstObjFlushCount(int count);
int ZeRndrBurstOpen();
int ZeRndrBurstCount();

// ---------------------------------------------------------------------------------------------------
// Dynamic geometry.

// Queues a strip of n ZEVT_TC1 vertices (colour words 0xAABBGGRR, swapped in the store's copy) under the
// material, at the matrix or the identity. Returns 1.
int ZeRndrDynGeom(const ZeVtxTC1* vertices, ZeMtl* material, const ZeMtx* matrix, int count);
// The dynamic vertex buffer (made by ZeRndrInit, released and re-made around a device reset).
void ZeRndrDynBufferCreate();
void ZeRndrDynBufferRelease();
uint32_t ZeRndrDynBufferHandle();
// Every frame begin: the dynamic geometries and the store start again.
void ZeRndrDynFrameReset();
int ZeRndrDynGeomsLeft();
int ZeRndrDynStorePosition();
// The first vertex of a dynamic geometry in the store (null for another geometry).
const ZeVtxTC1* ZeRndrDynFirstVertex(const ZeGeom* geometry);

// ---------------------------------------------------------------------------------------------------
// Fading ground quads and timed sprites.

void ZeRndrFadingQuadAdd(const ZeMtx* matrix, float halfWidth, float halfDepth, int strength, int uvSet, uint32_t word);
// Ages the ring and, with a material, queues each live quad as dynamic geometry with its texture
// coordinates from the tables (indexed by the quad's UV value plus the corner).
void ZeRndrFadingQuads(ZeMtl* material, const float* uTable, const float* vTable);
// Empties the ring and starts writing at its first quad (the queue's start).
void ZeRndrFadingQuadsClear();
const ZeRndrFadingQuad* ZeRndrFadingQuadRing();
int ZeRndrFadingQuadWriteIndex();
// The caller's position is not changed; the sprite's own y is raised by 0.01.
void ZeRndrSpriteAdd(const ZeVec3* position, float startValue, float endValue, int countdown, uint32_t colour);
void ZeRndrSpritesUpdate(int ticks);
void ZeRndrSpritesClear();
const ZeRndrSprite* ZeRndrSprites();

// ---------------------------------------------------------------------------------------------------
// Temporary stores: an overflow returns null and takes nothing; an over-release changes nothing.

ZeMtx* ZeRndrTempMtxAlloc(int count);
void ZeRndrTempMtxRelease(int count);
ZeVec3* ZeRndrTempVtxAlloc(int count);
void ZeRndrTempVtxRelease(int count);
int ZeRndrTempMtxUsed();
int ZeRndrTempVtxUsed();
// 4 x n + 516 deformer units (4 bytes each) in the engine arena, zeroed; null when the frame's space is
// used up. A deformer record is a ZeBlendWeights header {word, weight count} followed by the weights.
void* ZeRndrBlendDeformerAlloc(int weightCount);
// n 32-bit slots of the frame's blend-value store (a layer's blend value: its deformer record's arena
// offset, 0 for none); null when the store is used up.
uint32_t* ZeRndrBlendWeightsAlloc(int count);

// ---------------------------------------------------------------------------------------------------
// Further entries.

// The yaw of the direction into angles[0], the negated pitch into angles[2] (binary angles).
void ZeRndrDirToAngles(const ZeVec3* direction, int angles[3]);

// An animated instance's clock: the animation (evaluated through the scene hooks), its length in
// frames, the clock, the speed, a start delay and what happens at the end.
enum { ZE_INSTANIM_STOP = 0, ZE_INSTANIM_LOOP = 1, ZE_INSTANIM_PINGPONG = 2 };
struct ZeRndrInstanceAnim {
    const void* anim;
    float length;
    float clock;
    float speed;
    float delay;
    int endMode;
    int direction;  // 1 forwards, -1 backwards (ping-pong)
};
// A set of scene-object instances and the objects they index; anims (or null) runs beside them.
struct ZeRndrInstanceSet {
    int count;
    ZeGScnInst* instances;
    ZeGobj* const* objects;
    int objectCount;
    ZeRndrInstanceAnim* anims;
};
// The clock rule of an animated instance: a start delay is waited out first; then the clock moves by frame
// time x speed in its direction, and past the length (or below 1) it stops at the end, restarts at 1 or,
// ping-pong, turns round at the end it reached.
void ZeRndrInstanceClockStep(ZeRndrInstanceAnim* anim, float frameTime);
// Instances with flag bits 0 and 2 and an animation advance their clocks by the rule above, are posed by
// the animation layer and queued.
void ZeRndrGobjInstances(ZeRndrInstanceSet* set, float frameTime);

// A trail point: two edge points and an alpha byte.
struct ZeRndrTrailPoint {
    ZeVec3 edge[2];
    uint8_t alpha;
};
// Turns count ring points (from first, wrapping) into quads (4 vertices each, ends pulled a quarter of
// the way towards the neighbours) in out, at most maxQuads; returns the quads written.
int ZeRndrStripBuild(const ZeRndrTrailPoint* ring, int ringSize, int first, int count, ZeVtxTC1* out, int maxQuads);
// A pre-transformed textured rectangle with the material's texture (reports its error once per run).
void ZeRndrRectTex2d(float x, float y, float width, float height, const ZeMtl* material);
// Darkens the stencilled shadow pixels with a screen quad.
void ZeRndrStencilShadowDarken();
// Entries kept for callers of the original interface, with no further behaviour: a warning each
// (ZeRndrScene returns 1), and a trace.
int ZeRndrScene();
void ZeRndrShadowInit();
void ZeRndrRectUV2d();
void setXYOoffset(void* pointer);
