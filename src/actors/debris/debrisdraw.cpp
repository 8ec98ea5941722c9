// Debris drawing: render blocks, draw lists, the frame's particle quads and their flush on the device.
#include "actors/debris/debrisdraw.h"

#include <cmath>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debrisemit.h"
#include "actors/debris/debristime.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "platform/d3dx9.h"

namespace {

// The particle quads gathered between two flushes. DebrisDrawList walks the draw nodes and
// DebrisPcGroupAdd appends vertices and groups here without drawing; DebrisDrawGlass later uploads
// the vertices, draws the groups and empties the counts. Groups refer to their vertices by index,
// so vertices and groups must be emptied together.
DebrisFrame s_frame;
// Holds the vertices of one flush. It is null until DebrisPcCreate runs, and DebrisDrawGlass calls
// that itself when it finds it null.
IDirect3DVertexBuffer9* s_vertexBuffer;
IDirect3DTexture9* s_halfTarget;
// Level 0 of s_halfTarget, held as a reference of its own: the frame is copied into the surface,
// then sampled through the texture. The two are released and made again as a pair.
IDirect3DSurface9* s_halfSurface;
constexpr int kParticleEffect = 4;

// A float as an int within a safe range (out of range or not a number: 0).
int Whole(float v) { return v > -2.0e9f && v < 2.0e9f ? static_cast<int>(v) : 0; }

// Truncates to 0..255, so 127.9 gives 127. The test is written as a negated comparison so that a
// value that is not a number also gives 0.
int Channel(float v) {
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<int>(v);
}

// The colour gradient's channels at the fraction, as the envelope rule reads them.
void ColourAt(const DebrisColourKey* keys, float c, float out[3]) {
    // Black is the result when no pair of neighbouring keys encloses the fraction, for instance
    // before the first key.
    out[0] = out[1] = out[2] = 0.0f;
    for (int i = 0; i < DEBRIS_KEYS - 1; ++i) {
        const DebrisColourKey& a = keys[i];
        const DebrisColourKey& b = keys[i + 1];
        const uint8_t ca[3] = {a.red, a.green, a.blue}, cb[3] = {b.red, b.green, b.blue};
        // The interval test below leaves out its lower end, so a fraction exactly on the first key
        // is caught here. A pair whose second key is earlier than its first matches neither test.
        if (c == a.t && a.t <= b.t) {
            for (int k = 0; k < 3; ++k) out[k] = ca[k];
            return;
        }
        // Passing this test means b.t is greater than a.t, so the division cannot be by zero. With
        // red 100 at 0.25 and red 200 at 0.75, fraction 0.5 gives f = 0.5 and red 150.
        if (a.t < c && c <= b.t) {
            const float f = (c - a.t) / (b.t - a.t);
            for (int k = 0; k < 3; ++k) out[k] = ca[k] + (cb[k] - ca[k]) * f;
            return;
        }
    }
}

// The frame's draw group for the next block, or null at the limit.
DebrisGroup* GroupStart(const ZeMtl* material, float dx, float dy) {
    // Fills the next group slot but does not count it. DebrisPcGroupAdd raises groupCount only
    // once the group has vertices, so a block with nothing visible leaves the slot to be used
    // again by the next block.
    DebrisFrame& f = s_frame;
    if (f.groupCount >= DEBRIS_MAX_GROUPS) {
        if (!f.groupLimitReported) ZE_ERROR("maxParticleGroups reached");
        f.groupLimitReported = 1;
        return nullptr;
    }
    DebrisGroup* g = &f.groups[f.groupCount];
    g->material = material;
    g->firstVertex = f.vertexCount;
    g->vertexCount = 0;
    // Glass is recognised by the material pointer itself, so a Glass type must draw with exactly
    // this shared material. The flag decides which of the two DrawGroups calls takes the group.
    g->glass = material && material == DebrisSys.materials[DEBRIS_MATERIAL_GLASS];
    g->distortionX = dx;
    g->distortionY = dy;
    return g;
}

void Vertex(DebrisVertex* v, const ZeVec3& p, uint32_t colour, float u, float t) {
    *v = DebrisVertex{p.x, p.y, p.z, colour, u, t};
}

}  // namespace

const DebrisFrame* DebrisFrameQueued() { return &s_frame; }

// Besides emptying the queue, this re-arms the two limit reports. The flush clears the counts but
// not those flags, so each limit is reported once until the next reset.
void DebrisDrawReset() {
    s_frame.vertexCount = s_frame.groupCount = s_frame.glassQueued = 0;
    s_frame.vertexLimitReported = s_frame.groupLimitReported = 0;
}

// ---------------------------------------------------------------------------------------------------
// Render blocks.

void DebrisTypeRenderPrep(DebrisType* t) {
    // Bakes the type's curves into a table of steps, so that drawing a particle needs a lookup
    // instead of evaluating the envelopes. A type keeps the render block it took; calling this
    // again refills the same block.
    DebrisTables& d = DebrisSys;
    if (!t->renderBlock) {
        // With no block left the type keeps a null renderBlock, and DebrisDrawList passes over its
        // nodes.
        if (d.freeRenderBlockCount <= 0) {
            if (!d.renderBlocksReported) ZE_ERROR("DebrisTypeRenderPrep - no render block is left for %.16s", t->name);
            d.renderBlocksReported = 1;
            return;
        }
        t->renderBlock = d.freeRenderBlocks[--d.freeRenderBlockCount];
    }
    DebrisRenderBlock* rb = t->renderBlock;
    rb->gravity = t->gravity;
    // The texture rectangle in texels of the 256 by 256 page (its in-memory offset falls away with the
    // mask), over 255 as stored effects expect.
    rb->ua = static_cast<float>(Whole(t->textureRect[0]) & 511) / 255.0f;
    rb->va = static_cast<float>(Whole(t->textureRect[1]) & 511) / 255.0f;
    rb->ub = static_cast<float>(Whole(t->textureRect[2]) & 511) / 255.0f;
    rb->vb = static_cast<float>(Whole(t->textureRect[3]) & 511) / 255.0f;
    // Step b holds the look at b / 64 of the curves. DebrisPcGroupAdd picks a step by truncation
    // and does not blend neighbours, so this table sets how finely size, turn and colour change.
    for (int b = 0; b < DEBRIS_STEPS; ++b) {
        const float c = static_cast<float>(b) / 64.0f;
        const float w = DebrisEnvelope(t->width, c);
        const float h = DebrisEnvelope(t->height, c);
        const ZeAngle r = Whole(DebrisEnvelope(t->rotation, c));
        // Angles count 65536 to a turn, so a jitter frequency of 2 swings through two full cycles
        // while c goes from 0 to 1.
        const float jx = ZeSin(Whole(c * t->jitterXFreq * 65536.0f)) * t->jitterXAmp;
        const float jy = ZeSin(Whole(c * t->jitterYFreq * 65536.0f)) * t->jitterYAmp;
        // The quad's half extents are e = 0.2 x width and bq = 0.2 x height. With width and height
        // 2048, no rotation and no jitter, e is 409.6; after the division by 2048 below, the quad
        // is 0.4 by 0.4 world units.
        const float a = h * 0.8f, bq = a / 4.0f, e = w * 0.8f / 4.0f;
        const float s = ZeSin(r), k = ZeCos(r);
        DebrisRenderStep& step = rb->steps[b];
        // Three corners of the rotated rectangle, centred on the jitter offset: without rotation
        // c0 is lower left, c1 lower right and c2 above c1 by a / 2, which is twice bq. The fourth
        // follows from these when the quad is drawn, so their order must stay in step with
        // DebrisPcGroupAdd.
        const float c0[2] = {jx - (bq * s + e * k), e * s - bq * k + jy};
        const float c1[2] = {jx + (e * k - bq * s), jy - (e * s + bq * k)};
        const float c2[2] = {c1[0] + s * a / 2.0f, c1[1] + k * a / 2.0f};
        const float* corners[3] = {c0, c1, c2};
        for (int i = 0; i < 3; ++i) {
            step.corner[i][0] = corners[i][0] / 2048.0f;
            step.corner[i][1] = corners[i][1] / 2048.0f;
            step.corner[i][2] = 0.0f;
        }
        float rgb[3];
        ColourAt(t->colour, c, rgb);
        const uint32_t alpha = static_cast<uint32_t>(Channel(DebrisEnvelope(t->alpha, c)));
        // Packed as alpha, red, green, blue from the top byte down, the layout of a Direct3D
        // vertex colour.
        step.colour = alpha << 24 | static_cast<uint32_t>(Channel(rgb[0])) << 16 |
                      static_cast<uint32_t>(Channel(rgb[1])) << 8 | static_cast<uint32_t>(Channel(rgb[2]));
    }
}

// ---------------------------------------------------------------------------------------------------
// Draw lists.

void DebrisDrawNodeInsert(DebrisDrawNode* node, DebrisDrawNode** head) {
    // The node remembers which list it is in, so that DebrisDrawNodeUnlink can move the list's
    // head without being told the list.
    node->head = head;
    DebrisDrawNode* n = *head;
    if (!n || n->priority < node->priority) {
        node->previous = nullptr;
        node->next = n;
        if (n) n->previous = node;
        *head = node;
        return;
    }
    // After every node of a higher priority, and after the head whatever its priority.
    while (n->next && n->next->priority > node->priority) n = n->next;
    // The strict comparison puts a new node before those of equal priority, except when the head
    // is one of them. Inserting 30000 into 50000, 30000 lands between the two; inserting it into
    // 30000, 30000 lands second.
    node->previous = n;
    node->next = n->next;
    if (n->next) n->next->previous = node;
    n->next = node;
}

void DebrisDrawNodeUnlink(DebrisDrawNode* node) {
    // A null head marks a node that is in no list, so unlinking twice does nothing. The links and
    // the head are cleared at the end to restore that mark.
    if (!node->head) return;
    if (node->previous)
        node->previous->next = node->next;
    else
        *node->head = node->next;
    if (node->next) node->next->previous = node->previous;
    node->previous = node->next = nullptr;
    node->head = nullptr;
}

void DebrisDrawList(void*, int mode) {
    // The order inside the array is the order in which the lists are queued, and so the order in
    // which their groups are drawn.
    static const int kMode1[] = {DEBRIS_SUPER_EARLY, DEBRIS_BEFORE_FOG};
    static const int kMode0[] = {DEBRIS_AFTER_FOG};
    static const int kMode2[] = {DEBRIS_GLASS_LIST};
    static const int kMode4[] = {DEBRIS_PANEL_MODE};
    const int* lists;
    int count = 1;
    switch (mode) {
        case 0: lists = kMode0; break;
        case 1: lists = kMode1, count = 2; break;
        case 2: lists = kMode2; break;
        case 4: lists = kMode4; break;
        default: return;
    }
    if (!DebrisSys.enabled) return;
    for (int i = 0; i < count; ++i) {
        for (DebrisDrawNode* n = DebrisSys.drawLists[lists[i]]; n; n = n->next) {
            DebrisType* t = n->type;
            // A node without an emitter is an orphan whose blocks are still dying out. The hidden
            // flag belongs to the emitter, so it cannot apply to an orphan.
            if (!t || !n->first || (n->emitter && n->emitter->hidden) || !t->renderBlock) continue;
            const ZeMtl* material = DebrisTypeMaterial(t);
            if (!material) continue;
            // An orphan draws with the orientation stored in its own node, since the emitter that
            // supplied it is gone.
            const ZeMtx* matrix = n->emitter ? &n->emitter->orientation : &n->orientation;
            DebrisPcPacketWalk(n->first, t->renderBlock, material, DebrisSys.clocks[DebrisTypeClock(t)], matrix,
                               t->distortionX, t->distortionY);
        }
    }
}

void DebrisPcPacketWalk(DebrisBlock* first, DebrisRenderBlock* rb, const ZeMtl* material, float time,
                        const ZeMtx* matrix, float dx, float dy) {
    // The chain gives one group per block, not one per emitter, so a long chain uses up several of
    // the DEBRIS_MAX_GROUPS.
    rb->time = time;
    for (DebrisBlock* b = first; b; b = b->next)
        DebrisPcGroupAdd(b->Slots(), b->slotCount, rb, material, time, matrix, dx, dy);
}

void DebrisCameraBasis(ZeVec3* right, ZeVec3* up) {
    ZeMtx view;
    // The view matrix turns world axes into camera axes, so the first two columns of its rotation
    // are the camera's right and up directions in world space.
    ZeCameraGetViewMtx(&view);
    *right = {view.m[0][0], view.m[1][0], view.m[2][0]};
    *up = {view.m[0][1], view.m[1][1], view.m[2][1]};
}

namespace {

// A step corner turned into a world point around the centre along the camera's right and up axes: the
// corners of a quad facing the camera. Inline: every drawn particle places three.
inline ZeVec3 CornerAt(const float* corner, const ZeVec3& centre, const ZeVec3& right, const ZeVec3& up) {
    return {centre.x + corner[0] * right.x + corner[1] * up.x, centre.y + corner[0] * right.y + corner[1] * up.y,
            centre.z + corner[0] * right.z + corner[1] * up.z};
}

}  // namespace

void DebrisCornerTransform(ZeVec3* out, const float* corner, const ZeVec3* centre, const ZeVec3* right,
                           const ZeVec3* up) {
    *out = CornerAt(corner, *centre, *right, *up);
}

void DebrisGlassWarp(ZeVec3*, const ZeMtx*) {}

void DebrisPcGroupAdd(const DebrisParticle* slots, int count, const DebrisRenderBlock* rb, const ZeMtl* material,
                      float time, const ZeMtx* matrix, float dx, float dy) {
    // Turns the living particles of one block into camera-facing quads. Positions are computed
    // afresh from birth time, start position and velocity, so nothing in the slots is advanced or
    // written here.
    DebrisFrame& f = s_frame;
    DebrisGroup* g = GroupStart(material, dx, dy);
    if (!g) return;
    ZeMtx scaling;
    if (g->glass)
        D3DXMatrixScaling(reinterpret_cast<D3DXMATRIX*>(&scaling), dx * 25.0f, dy * 25.0f, 1.0f);
    ZeVec3 right, up;
    DebrisCameraBasis(&right, &up);
    // Glass takes the full 0 to 1 range because it samples the screen copy and the fall-off
    // texture, not the type's rectangle on the particle page.
    const float ua = g->glass ? 0.0f : rb->ua, va = g->glass ? 0.0f : rb->va;
    const float ub = g->glass ? 1.0f : rb->ub, vb = g->glass ? 1.0f : rb->vb;
    // The draw's fall keeps 1.89 x a^2 x gravity / 2 (see DebrisBallisticSolve).
    const float fall = 1.89f * rb->gravity / 2.0f;
    for (int i = 0; i < count; ++i) {
        const DebrisParticle& p = slots[i];
        const float a = time - p.birth;
        const float at = a * p.ageRate;
        // Drops particles not yet born, those past their last step, and ages that are not a
        // number, which a negated range test also rejects. It also keeps the table index below in
        // bounds. An age of 0.5 s at an ageRate of 32 gives step 16.
        if (!(at >= 0.0f && at < static_cast<float>(DEBRIS_STEPS))) continue;
        const DebrisRenderStep& step = rb->steps[static_cast<int>(at)];
        // Room is checked for a whole quad, so a quad is never cut in half. On reaching the limit
        // the loop stops, but the quads already written still count as a group below.
        if (f.vertexCount + 6 > DEBRIS_MAX_VERTICES) {
            if (!f.vertexLimitReported) ZE_ERROR("maxParticleVtx reached");
            f.vertexLimitReported = 1;
            break;
        }
        ZeVec3 v;
        // Only the velocity is turned by the matrix; the start position is merely shifted by the
        // translation row.
        ZeVec3MtxRotate(&v, &p.velocity, matrix);
        if (g->glass) DebrisGlassWarp(&v, &scaling);
        // Start plus velocity times age, with the fall added to y after the rotation so that
        // gravity stays along world y however the emitter is turned. With gravity -10 at age 2,
        // fall is -9.45 and the particle has dropped 37.8.
        const ZeVec3 centre{matrix->m[3][0] + p.position.x + v.x * a,
                            fall * a * a + p.position.y + matrix->m[3][1] + v.y * a,
                            p.position.z + matrix->m[3][2] + v.z * a};
        // The corners held in locals, not an array, so that they stay in registers for the six writes.
        const ZeVec3 c0 = CornerAt(step.corner[0], centre, right, up);
        const ZeVec3 c1 = CornerAt(step.corner[1], centre, right, up);
        const ZeVec3 c2 = CornerAt(step.corner[2], centre, right, up);
        // The fourth corner completes the parallelogram: c0 plus the edge from c1 to c2.
        const ZeVec3 c3 = {c2.x - c1.x + c0.x, c2.y - c1.y + c0.y, c2.z - c1.z + c0.z};
        DebrisVertex* out = &f.vertices[f.vertexCount];
        // Two triangles, c0 c1 c2 and c0 c2 c3, that share the diagonal. On an unrotated quad u
        // runs up the height and v along the width, so the texture lies a quarter turn round.
        Vertex(out++, c0, step.colour, ua, vb);
        Vertex(out++, c1, step.colour, ua, va);
        Vertex(out++, c2, step.colour, ub, va);
        Vertex(out++, c0, step.colour, ua, vb);
        Vertex(out++, c2, step.colour, ub, va);
        Vertex(out++, c3, step.colour, ub, vb);
        f.vertexCount += 6;
        g->vertexCount += 6;
    }
    if (g->vertexCount > 0) {
        // Counting the group here is what commits it; without this the next GroupStart would
        // overwrite it.
        ++f.groupCount;
        if (g->glass) f.glassQueued = 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// Device objects and the flush.

void DebrisPcRelease() {
    // Direct3D 9 requires resources of the default pool to be released before a device reset. The
    // pointers are cleared afterwards, so a repeated call is harmless and the next flush makes the
    // objects again.
    if (s_halfSurface) s_halfSurface->Release();
    if (s_halfTarget) s_halfTarget->Release();
    if (s_vertexBuffer) s_vertexBuffer->Release();
    s_halfSurface = nullptr;
    s_halfTarget = nullptr;
    s_vertexBuffer = nullptr;
}

namespace {

// The format of the frame's target (a floating-point image while tone mapping draws the frame), which the
// half-size copy takes so that the frame can be stretched into it.
D3DFORMAT FrameFormat() {
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* frame = ZeD3DFrameSurface();
    if (frame && SUCCEEDED(frame->GetDesc(&desc))) return desc.Format;
    // Used when there is no frame surface or it cannot be described.
    return ZeD3DCoreGet()->presentation.BackBufferFormat;
}

void HalfTargetCreate() {
    if (s_halfSurface) s_halfSurface->Release();
    if (s_halfTarget) s_halfTarget->Release();
    s_halfSurface = nullptr;
    s_halfTarget = nullptr;
    // Half the screen, rounded down and at least one texel, so a width of 1 still gives a valid
    // texture.
    const UINT width = ZeScreenWidth / 2 > 0 ? UINT(ZeScreenWidth / 2) : 1u;
    const UINT height = ZeScreenHeight / 2 > 0 ? UINT(ZeScreenHeight / 2) : 1u;
    // If creation fails both pointers stay null, and the flush tests the surface before copying
    // into it.
    if (SUCCEEDED(d3dCreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, FrameFormat(), D3DPOOL_DEFAULT,
                                   &s_halfTarget, nullptr)))
        s_halfTarget->GetSurfaceLevel(0, &s_halfSurface);
}

}  // namespace

void DebrisPcCreate() {
    // Releasing first lets this be called again without leaking the earlier objects.
    DebrisPcRelease();
    if (!ZeD3DDevice) return;
    d3dCreateVertexBuffer(DEBRIS_MAX_VERTICES * DEBRIS_VERTEX_STRIDE, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                          D3DPOOL_DEFAULT, &s_vertexBuffer, nullptr);
    HalfTargetCreate();
}

namespace {

// Draws the queued groups of one sort, in queue order, with the technique and shared parameters
// the caller has set. Groups of the other sort are passed over, which is how two calls separate
// textured from Glass.
void DrawGroups(ID3DXEffect* fx, D3DXHANDLE diffuse, D3DXHANDLE world, int glass) {
    const DebrisFrame& f = s_frame;
    UINT passes = 0;
    fx->Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        fx->BeginPass(pass);
        for (int i = 0; i < f.groupCount; ++i) {
            const DebrisGroup& g = f.groups[i];
            if (g.glass != glass || g.vertexCount <= 0 || !g.material) continue;
            // A Glass group samples the pass's textures (the screen's copy and the fall-off): the
            // material's own stages would replace them.
            if (!glass) ZeMtlSetTextureStages(g.material);
            ZeMtlSetRenderState(g.material);
            // Set after the material's state, so that it holds whatever the material asked for.
            // Particles then leave the depth buffer alone and do not cut holes in those drawn
            // after them.
            d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
            if (glass) {
                // The world matrix carries the group's distortion to the effect. It stays set
                // after the last group, so the caller puts the identity back.
                ZeMtx scaling;
                D3DXMatrixScaling(reinterpret_cast<D3DXMATRIX*>(&scaling), g.distortionX * 25.0f,
                                  g.distortionY * 25.0f, 1.0f);
                if (world) fx->SetMatrix(world, reinterpret_cast<const D3DXMATRIX*>(&scaling));
            } else if (diffuse) {
                fx->SetTexture(diffuse, g.material->tid > 0 ? ZeTexGetD3DTexture(g.material->tid) : nullptr);
            }
            // Parameters changed between BeginPass and EndPass do not reach the device until they
            // are committed, so this must come after the sets above and before the draw.
            fx->CommitChanges();
            d3dDrawPrimitive(D3DPT_TRIANGLELIST, UINT(g.firstVertex), UINT(g.vertexCount / 3));
        }
        fx->EndPass();
    }
    fx->End();
}

}  // namespace

void DebrisDrawGlass() {
    // Flushes everything queued, not only Glass: one upload of all vertices, then the textured
    // groups, then the Glass groups over them.
    DebrisFrame& f = s_frame;
    if (!s_vertexBuffer) DebrisPcCreate();
    ID3DXEffect* fx = ZeShaderGet(kParticleEffect)->effect;
    if (f.vertexCount > 0 && fx && s_vertexBuffer) {
        void* data = nullptr;
        const UINT bytes = UINT(f.vertexCount) * DEBRIS_VERTEX_STRIDE;
        // The discard flag lets the driver hand out fresh memory, so an earlier flush the device
        // may still be reading is not disturbed. It also drops the old contents, which is why the
        // copy starts at offset 0.
        if (SUCCEEDED(d3dLockVertexBufferRange(s_vertexBuffer, 0, bytes, &data, D3DLOCK_DISCARD)) && data) {
            memcpy(data, f.vertices, bytes);
            d3dUnlockVertexBuffer(s_vertexBuffer);
            d3dSetStreamSource(0, s_vertexBuffer, 0, DEBRIS_VERTEX_STRIDE);
            ZeWin32SetVertexDeclaration(VTXDCL_LC1);
            const bool shaders = ZeGpuLevel >= 1;
            // The screen behind the Glass groups, copied only in frames that draw them (into a copy of the
            // frame's format, made again when that has changed).
            if (shaders && f.glassQueued) {
                D3DSURFACE_DESC desc{};
                if (!s_halfSurface || FAILED(s_halfSurface->GetDesc(&desc)) || desc.Format != FrameFormat())
                    HalfTargetCreate();
                if (s_halfSurface) ZeSurfaceCopy(s_halfSurface);
            }
            ZeMtx identity, matrix;
            ZeMtxIdentity(&identity);
            // The shader path takes one combined matrix, the other path view and projection
            // separately.
            if (shaders) {
                ZeCameraGetViewProjMtx(&matrix);
                if (D3DXHANDLE h = fx->GetParameterByName(nullptr, "mtxViewProjection"))
                    fx->SetMatrix(h, reinterpret_cast<const D3DXMATRIX*>(&matrix));
            } else {
                ZeCameraGetViewMtx(&matrix);
                if (D3DXHANDLE h = fx->GetParameterByName(nullptr, "mtxView"))
                    fx->SetMatrix(h, reinterpret_cast<const D3DXMATRIX*>(&matrix));
                ZeCameraGetProjMtx(&matrix);
                if (D3DXHANDLE h = fx->GetParameterByName(nullptr, "mtxProjection"))
                    fx->SetMatrix(h, reinterpret_cast<const D3DXMATRIX*>(&matrix));
            }
            D3DXHANDLE world = fx->GetParameterByName(nullptr, "mtxWorld");
            if (world) fx->SetMatrix(world, reinterpret_cast<const D3DXMATRIX*>(&identity));
            D3DXHANDLE diffuse = fx->GetParameterByName(nullptr, "textureDiffuse");
            fx->SetTechnique(fx->GetTechniqueByName(shaders ? "Textured" : "TECHNIQUE_TEXTURE"));
            DrawGroups(fx, diffuse, nullptr, 0);
            // Glass refracts the half-size copy of the screen; without shaders it is queued, not drawn.
            D3DXHANDLE glassTechnique = fx->GetTechniqueByName("Glass_Textured");
            if (shaders && f.glassQueued && glassTechnique) {
                // Clamped so that a lookup pushed past the edge of the screen copy repeats the
                // edge instead of wrapping to the opposite side.
                for (DWORD sampler = 0; sampler < 4; ++sampler) {
                    d3dSetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                }
                if (D3DXHANDLE h = fx->GetParameterByName(nullptr, "textureGlassFallOff"))
                    fx->SetTexture(h, ZeEffectsDebrisGlassTexture());
                // Every Glass group samples the screen copy through the diffuse parameter, so it
                // is set once here and DrawGroups leaves it alone for Glass.
                if (diffuse) fx->SetTexture(diffuse, s_halfTarget);
                fx->SetTechnique(glassTechnique);
                DrawGroups(fx, diffuse, world, 1);
                if (world) fx->SetMatrix(world, reinterpret_cast<const D3DXMATRIX*>(&identity));
            }
            // An effect holds a reference to the texture it was given; clearing it stops the
            // effect from keeping the half-size target or a particle page alive.
            if (diffuse) fx->SetTexture(diffuse, nullptr);
            d3dSetVertexShader(nullptr);
            d3dSetPixelShader(nullptr);
            d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
        }
    }
    // Emptied even when nothing could be drawn, for instance after a failed lock, so that undrawn
    // particles do not pile up into the next flush.
    f.vertexCount = f.groupCount = f.glassQueued = 0;
}

void DebrisRender() {
    DebrisTables& d = DebrisSys;
    // The main pass's flush drew every other list: the debris pass has only the Glass list to draw, so
    // it opens its frame only while Glass blocks are in use.
    if (!d.enabled || d.glassBlocksLaidOut - d.freeGlassBlockCount <= 0) return;
    // Paired with the pop at the end; the early return above comes before the push, so the stack
    // stays balanced.
    ZeTexStackPush(ZeTexGetReqSize(d.pageTexture, 0));
    ZeRndrPassBegin(1, 2, 1);
    // Mode 2 queues the Glass list, and has to do so while the pass is open.
    DebrisDrawList(nullptr, 2);
    ZeRndrEndFrameAlt(0);
    ZeTexStackPop();
}

void DebrisViewPointSet(DebrisViewPoint* record, const ZeVec3* position, int32_t a, int32_t b) {
    if (!record) return;
    // A null position is stored as the origin. The camera is taken as it stands at this call, so
    // the record must be set again to follow it.
    record->position = position ? *position : ZeVec3{0, 0, 0};
    record->words[0] = a;
    record->words[1] = b;
    record->camera = DebrisCameraPosition;
}
