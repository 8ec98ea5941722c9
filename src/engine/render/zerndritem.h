// Drawing one queued item on the device, the full-screen quad buffer, the render statistics and the
// immediate 3D calls that bypass the queue (lines, strips, objects drawn at once).
//
// Every draw runs the item's effect: its per-item set-up (which may refuse the item), its passes around
// the draw calls, and its tear-down. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zegeom.h"

struct ZeMtl;
struct ZeRndrGeomItem;

// Draws the item by its type; returns the draw routine's result (0 for an unknown type, reported).
int ZeRndrItem(ZeRndrGeomItem* item);
// Draws the items linked from first (through their link) one after another as ZeRndrItem would, leaving
// out, when leaveFaceOns, those that run their own fail pass (ZeRndrDrawsOwnFailPass).
void ZeRndrItems(ZeRndrGeomItem* first, int leaveFaceOns);
int ZeRndrDrawGeomItem(ZeRndrGeomItem* item);
int ZeRndrDrawDynItem(ZeRndrGeomItem* item);
int ZeRndrDrawFaceOnItem(ZeRndrGeomItem* item);
int ZeRndrDrawInstancedItem(ZeRndrGeomItem* item);
// The once-only screen copy of effects 25 and 26 may run again (each displayed frame).
void ZeRndrScreenCopyOnceReset();
// A run of items drawn one after another with nothing else setting device state between them: between
// begin and end an effect's pass may stay open from one item to the next (see RunEffect). The end closes
// it, so anything drawn afterwards finds the device as the item-by-item drawing left it.
void ZeRndrRunBegin();
void ZeRndrRunEnd();
// The runs of one flush, one after another, with only device state sets between them: the pass stays
// open from one run to the next, and the next run's first item either takes it up again, with the pass's
// states applied over those set since, or closes it; a closed pass leaves its shaders bound, since the
// next run's draws begin passes that bind their own and nothing else draws in between. The end closes the
// pass and unbinds the shaders, so what is drawn after the flush finds none bound, as after a lone item.
void ZeRndrRunsBegin();
void ZeRndrRunsEnd();
// A material's stage texture for the run about to begin. While the pass an earlier run left open binds
// its own texture on the stage (as it does when taken up again), the set is held back and made only if
// that pass is closed instead; otherwise it is made at once. ZeRndrSetHeldStageTextures makes the held
// sets now (before a set on those stages that must not be undone by them).
void ZeRndrSetRunStageTexture(DWORD stage, IDirect3DBaseTexture9* texture);
void ZeRndrSetHeldStageTextures();

// The face-on vertex array: six vertices per quad, this many quads per draw call.
enum { ZE_RNDR_FACEON_QUADS = 1024 };
// The array as the last face-on draw left it.
const ZeVtxLC1* ZeRndrFaceOnVertices();

// The full-screen quad buffer (four pre-transformed vertices at depth ZE_RNDR_SCREEN_QUAD_DEPTH, colour
// 0x28000000): made at start-up and after a device reset. Returns the unlock's result (or the failed lock's, or the failed create's).
constexpr float ZE_RNDR_SCREEN_QUAD_DEPTH = 0.5f;
HRESULT ZeRndrQuadVBCreate();
void ZeRndrQuadVBRelease();
IDirect3DVertexBuffer9* ZeRndrQuadVB();
// Draws the full-screen quad buffer through the device's fixed-function pipeline with the states its
// caller applied (the material system's material pass, for a quad of ZeMtlAddScreenQuad). A pass of the
// effects that an earlier run left open is closed first, so the next run's items begin theirs afresh.
// Again draws it once more with what the previous call bound (a run's pass of the pixels that failed its
// alpha test changes render states only). Nothing is drawn without the buffer.
void ZeRndrScreenQuadDraw(int again = 0);

// Render statistics: 78 counters.
enum { ZE_RNDR_STATS_COUNTERS = 78 };
enum { ZE_RNDR_STAT_ITEMS_DRAWN = 0 };
struct ZeRndrStats {
    uint32_t counters[ZE_RNDR_STATS_COUNTERS];
};
// Copies the record; the 14th and 78th counters are cleared in the copy.
ZeRndrStats* ZeRndrStatsGet(ZeRndrStats* out);
int ZeRndrStatsReset();
int ZeRndrStatsClear();
void ZeRndrStatsCount(int counter);
// Entries kept for callers: "Not yet implemented." (error) twice, and nothing.
void ZeRndrStatsBegin();
void ZeRndrStatsEnd();
void ZeRndrStatsNop();

// ---------------------------------------------------------------------------------------------------
// Immediate drawing, between a frame's begin and end.

// A line between two ZEVT_TC1 vertices, transformed by the matrix when given (the caller's vertices
// are left as they are). Without a material: no texture, vertex colour, depth test, no blending.
// Returns 1.
int ZeRndrLine3d(const ZeVtxTC1 vertices[2], const ZeMtl* material, const ZeMtx* matrix);
// count vertices as count / 2 lines (an odd last vertex is left out) in one line list, the states set
// once as ZeRndrLine3d sets them. At most ZE_RNDR_LINES3D_MAX vertices a call: the rest are reported and
// left out.
enum { ZE_RNDR_LINES3D_MAX = 2048 };
void ZeRndrLines3d(const ZeVtxTC1* vertices, int count, const ZeMtl* material);
// Three lines along the world axes through the point.
void ZeRndrCross3d(float x, float y, float z, float halfLength);
// A strip of n ZEVT_TLTC1-sized (28-byte) vertices whose positions are transformed by the matrix (in a
// copy), drawn with the material's texture on stage 0 and the alpha test off.
void ZeRndrTriStrip3d(const ZeVtxTLTC1* vertices, int count, const ZeMtx* matrix, const ZeMtl* material);
// Immediate geometry appended to a material's immediate buffer; the materials give none on this platform,
// so these draw nothing: 0.
int ZeRndrTri3d(const ZeVtxTC1* vertices, ZeMtl* material, const ZeMtx* matrix);
int ZeRndrRect(float x, float y, float width, float height, float z, float u0, float v0, float u1, float v1,
               ZeMtl* material);
int ZeRndrQuad3d(const ZeVtxTC1* vertices, ZeMtl* material, const ZeMtx* matrix);
// Draws an object at once: one type-0 item per geometry part with a state block of the current camera
// and lights; unless keepMaterial, each part's effect is chosen and its material applied first. 0.
int ZeRndrGobjDrawNow(ZeGobj* object, const ZeMtx* matrix, int keepMaterial);
