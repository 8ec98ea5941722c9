// Debris drawing: each type's render block of 64 age steps, the draw lists the emitters' blocks hang in,
// the frame's vertices and draw groups, and the flush that draws them through the particle effect (the
// Glass groups last, refracting a half-size copy of the screen).
#pragma once

#include <cstdint>

#include "actors/debris/debrisrec.h"

enum {
    DEBRIS_MAX_VERTICES = 49152,  // 8,192 particles a frame
    DEBRIS_MAX_GROUPS = 512,
    DEBRIS_VERTEX_STRIDE = 24,
};

struct DebrisVertex {
    float x, y, z;
    uint32_t colour;  // A, R, G, B from the high byte down
    float u, v;
};
static_assert(sizeof(DebrisVertex) == DEBRIS_VERTEX_STRIDE, "a particle vertex is 24 bytes");

struct DebrisGroup {
    const ZeMtl* material;
    int firstVertex;
    int vertexCount;
    int glass;
    float distortionX, distortionY;
};

// What the frame has queued, for the flush and for tests.
struct DebrisFrame {
    DebrisVertex vertices[DEBRIS_MAX_VERTICES];
    DebrisGroup groups[DEBRIS_MAX_GROUPS];
    int vertexCount;
    int groupCount;
    int glassQueued;
    int vertexLimitReported;  // once per level
    int groupLimitReported;
};
const DebrisFrame* DebrisFrameQueued();

// Empties the frame and the level's reports (set-up and each level).
void DebrisDrawReset();
// Takes a render block for the type on its first use and computes its steps (also after a change of the
// type). Running out of render blocks is reported once; the type then draws nothing.
void DebrisTypeRenderPrep(DebrisType* type);
// Inserts by priority, highest first; an equal priority goes after the nodes already there.
void DebrisDrawNodeInsert(DebrisDrawNode* node, DebrisDrawNode** head);
void DebrisDrawNodeUnlink(DebrisDrawNode* node);
// Walks a chain of blocks from the first, one draw group each, with the render block's time set.
void DebrisPcPacketWalk(DebrisBlock* first, DebrisRenderBlock* block, const ZeMtl* material, float time,
                        const ZeMtx* matrix, float distortionX, float distortionY);
// One block's live particles as camera-facing quads, two triangles each.
void DebrisPcGroupAdd(const DebrisParticle* slots, int count, const DebrisRenderBlock* block, const ZeMtl* material,
                      float time, const ZeMtx* matrix, float distortionX, float distortionY);
// Creates the dynamic vertex buffer and the half-size render target with its surface (old ones released).
void DebrisPcCreate();
// The right and up axes of the view.
void DebrisCameraBasis(ZeVec3* right, ZeVec3* up);
// The world point of a step corner around a particle's centre.
void DebrisCornerTransform(ZeVec3* out, const float* corner, const ZeVec3* centre, const ZeVec3* right,
                           const ZeVec3* up);
// A Glass particle's velocity is left as it is: the refraction is the pixel program's, which moves the
// screen copy's sample by the quad's texture coordinates times the scaling matrix's factors.
void DebrisGlassWarp(ZeVec3* velocity, const ZeMtx* scaling);

// A view point record for testing emitters from a given point (the editors').
struct DebrisViewPoint {
    ZeVec3 position;
    int32_t words[2];
    const ZeVec3* camera;
};
void DebrisViewPointSet(DebrisViewPoint* record, const ZeVec3* position, int32_t a, int32_t b);
