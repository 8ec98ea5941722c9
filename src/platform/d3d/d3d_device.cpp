// StateDevice: the device state and call validation every Direct3D back end shares, and the memory
// versions of clear, copy and read-back that the null back end uses as they are (clears are recorded on
// the surfaces and written when the bytes are needed: d3d_clears.cpp).
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/d3d/d3d_objects.h"
#include "platform/report.h"

// One set of counters for the whole process, shared by its devices. A reader that remembers a
// value can tell from a different one that something changed since, but not on which device. The
// increments are relaxed: they count changes and do not order any other memory.
PlatD3DStateSerials PlatD3DSerials;

namespace platd3d {

namespace {

// Changes of any device's sampler states, texture-stage states and stage textures.
std::atomic<uint32_t>& s_samplerStateSerial = PlatD3DSerials.sampler;
std::atomic<uint32_t>& s_stageStateSerial = PlatD3DSerials.stage;
// Raised by each SetTexture that changes a slot, and once by UnbindAll for the whole set of slots,
// even if they were empty already.
std::atomic<uint32_t>& s_textureBindSerial = PlatD3DSerials.textureBind;

const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Render states are DWORDs, so a float state travels as its bit pattern: 1.0f becomes 0x3F800000,
// not 1.
DWORD FloatBits(float value) {
    DWORD bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// Narrows a in place to the part it shares with b and returns whether any area is left. {0, 0,
// 100, 100} with {80, 80, 120, 90} gives {80, 80, 100, 90}. After a 0 the rectangle may be inside
// out, so callers must skip it.
int Intersect(RECT* a, const RECT& b) {
    if (b.left > a->left) a->left = b.left;
    if (b.top > a->top) a->top = b.top;
    if (b.right < a->right) a->right = b.right;
    if (b.bottom < a->bottom) a->bottom = b.bottom;
    return a->left < a->right && a->top < a->bottom;
}

// Refuses empty and inverted rectangles as well as those that stick out. The signs of left and top
// are tested first; with right above left and bottom above top, the casts to unsigned then see no
// negative number.
int RectInside(const RECT& r, const D3DSURFACE_DESC& desc) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && (UINT)r.right <= desc.Width &&
           (UINT)r.bottom <= desc.Height;
}

// A matrix's four constant registers, held as one step of four loads.
struct FourRegisters {
    __m128 r0, r1, r2, r3;
};
// Unaligned loads, so the caller's floats need no 16-byte alignment.
[[gnu::always_inline]] inline FourRegisters LoadFour(const float* from) {
    return {_mm_loadu_ps(from), _mm_loadu_ps(from + 4), _mm_loadu_ps(from + 8), _mm_loadu_ps(from + 12)};
}
[[gnu::always_inline]] inline void StoreFour(float* to, const FourRegisters& four) {
    _mm_storeu_ps(to, four.r0);
    _mm_storeu_ps(to + 4, four.r1);
    _mm_storeu_ps(to + 8, four.r2);
    _mm_storeu_ps(to + 12, four.r3);
}

// Copies count four-float constant registers. A draw's upload is a few registers (a world matrix): a
// matrix's four registers go as one step of four loads and four stores, the rest one at a time, which
// costs less than a call out to memcpy (whose call would also make the set save registers).
[[gnu::always_inline]] inline void CopyRegisters(float* to, const float* from, UINT count) {
    // Marks where the steps of four end. For 6 registers count & ~3u is 4, so one step copies 16
    // floats and the loop below copies the last 2 registers singly. A count of 0 passes through
    // both loops untouched.
    const float* const fours = from + 4 * (count & ~3u);
    for (; from != fours; to += 16, from += 16) StoreFour(to, LoadFour(from));
    for (count &= 3; count; --count, to += 4, from += 4) _mm_storeu_ps(to, _mm_loadu_ps(from));
}

// The same registers into two banks, each value read once; a matrix's four (an item's world) as one step.
[[gnu::always_inline]] inline void CopyRegistersTwice(float* to, float* alsoTo, const float* from, UINT count) {
    // Only a count of exactly 4 takes the single step; 8 registers, say, go through the loop one
    // by one.
    if (count == 4) {
        const FourRegisters four = LoadFour(from);
        StoreFour(to, four);
        StoreFour(alsoTo, four);
        return;
    }
    for (; count; --count, to += 4, alsoTo += 4, from += 4) {
        const __m128 r = _mm_loadu_ps(from);
        _mm_storeu_ps(to, r);
        _mm_storeu_ps(alsoTo, r);
    }
}

// Widens [*first, *end) to hold [from, to). An empty range is kept as first at the bank's end and end
// 0, so widening it is the same two compares.
void WidenRange(UINT* first, UINT* end, UINT from, UINT to) {
    // An empty set must not touch the range: from 10 to 10 would otherwise pull first down to 10.
    // The result is one span without gaps, so after [10, 14) and [2, 4) it is [2, 14), and
    // registers 4 to 9 count as part of it too.
    if (from >= to) return;
    *first = std::min(*first, from);
    *end = std::max(*end, to);
}

// Formats whose pixels can be copied byte for byte. The two 32-bit ones differ only in whether the
// top byte means alpha, so a copy between them needs no conversion.
int SameLayout(D3DFORMAT a, D3DFORMAT b) {
    if (a == b) return 1;
    return (a == D3DFMT_A8R8G8B8 || a == D3DFMT_X8R8G8B8) && (b == D3DFMT_A8R8G8B8 || b == D3DFMT_X8R8G8B8);
}

}  // namespace

// The vertices n primitives use, or the indices in an indexed draw: 10 strip triangles need 12, 10
// list triangles 30. An unknown type gives 0, which the draw calls pass to ValidateStreams to be
// refused.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT n) {
    switch (type) {
        case D3DPT_POINTLIST: return n;
        case D3DPT_LINELIST: return 2 * n;
        case D3DPT_LINESTRIP: return n + 1;
        case D3DPT_TRIANGLELIST: return 3 * n;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return n + 2;
        default: return 0;
    }
}

}  // namespace platd3d

// Overwrites the mirrored values with the unknown marker and leaves renderTable alone. The
// two-dimensional tables are filled as one flat run from their first element. FillMirror is what
// brings real values back.
void PlatD3DStateMirrorForget(PlatD3DStateMirror* mirror) {
    if (!mirror) return;
    std::fill_n(mirror->render, D3D_RENDERSTATE_COUNT, kPlatD3DStateUnknown);
    std::fill_n(&mirror->sampler[0][0], D3D_SAMPLER_COUNT * D3D_SAMPLERSTATE_COUNT, kPlatD3DStateUnknown);
    std::fill_n(&mirror->stage[0][0], D3D_TEXTURESTAGE_COUNT * D3D_TEXTURESTAGESTATE_COUNT, kPlatD3DStateUnknown);
}

void PlatD3DKeepStateMirror(IDirect3DDevice9* device, PlatD3DStateMirror* mirror) {
    // Every device of this layer is a StateDevice.
    platd3d::StateDevice* keeper = static_cast<platd3d::StateDevice*>(device);
    // A null device is let through and does nothing, and a null mirror ends the mirroring.
    if (keeper) keeper->KeepMirror(mirror);
}

// Hands out the device's live counters, not a copy: element 0 counts vertex-constant sets and
// element 1 pixel-constant sets. The pointer is good only as long as the device is.
const uint32_t* PlatD3DConstantSetCounts(IDirect3DDevice9* device) {
    return static_cast<platd3d::StateDevice*>(device)->constantSets;
}

// results[0] receives the vertex bank's answer and results[1] the pixel bank's; the two can differ
// when a range fits only one of them.
void PlatD3DSetBothShaderConstantsF(IDirect3DDevice9* device, UINT start, const float* data, UINT count,
                                    HRESULT results[2]) {
    static_cast<platd3d::StateDevice*>(device)->SetBothShaderConstantsF(start, data, count, results);
}

void PlatD3DSetShaders(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                       IDirect3DPixelShader9* pixelShader) {
    static_cast<platd3d::StateDevice*>(device)->SetShaders(vertexShader, pixelShader);
}

namespace platd3d {

// The capabilities the back ends have in common. Fields not named here stay zero, among them
// MaxTextureWidth and MaxTextureHeight. CreateTexture compares sizes with those, so a back end has
// to fill them in before any texture can be made.
D3DCAPS9 BaseCaps() {
    D3DCAPS9 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.RasterCaps = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGVERTEX;
    c.TextureCaps = D3DPTEXTURECAPS_CUBEMAP;
    c.MaxSimultaneousTextures = 8;
    c.MaxStreams = D3D_STREAM_COUNT;
    c.MaxVertexIndex = 0xFFFFFF;
    // This and the vertex-constant count below come from the constants StateDevice checks its
    // calls against, so what is reported and what is accepted cannot drift apart.
    c.NumSimultaneousRTs = StateDevice::kMaxRenderTargets;
    c.VertexShaderVersion = D3DVS_VERSION(3, 0);
    c.MaxVertexShaderConst = StateDevice::kVertexConstants;
    c.PixelShaderVersion = D3DPS_VERSION(3, 0);
    return c;
}

// ---------------------------------------------------------------------------------------------------
// Life.

StateDevice::StateDevice(IDirect3D9* creator, const D3DCAPS9& c, DWORD b) : caps(c), behaviour(b), creator_(creator) {
    // The device holds a reference on the Direct3D object that made it and gives it back as the
    // last act of its destructor. Surfaces are not made here but in Start, which can report a
    // failure.
    creator_->AddRef();
    for (int i = 0; i < kTransformSlots; ++i) memcpy(transforms[i].m, kIdentity, sizeof kIdentity);
}

// Bindings go first, so that no slot still points at the back buffer or depth surface when the
// device lets go of them. Both steps null the pointers they drop, so a second call finds nothing
// to do.
void StateDevice::Shutdown() {
    UnbindAll();
    DropImplicitObjects();
}

StateDevice::~StateDevice() {
    // Comes first because the mirror's table points into this device's arrays; the call empties
    // that table before they disappear.
    KeepMirror(nullptr);
    Shutdown();
    // Counted after Shutdown, once the device has dropped its own bindings and implicit objects,
    // so that what remains on the list is held for some other reason.
    int left = LiveChildren();
    if (left) PLAT_ERROR("Release - the device goes while %d of its objects are still alive", left);
    creator_->Release();
}

// The parameters are stored first because both later steps read them: the implicit surfaces take
// their size and formats from them, the default states the viewport and the depth test. When the
// surfaces cannot be made, the default states are not set.
HRESULT StateDevice::Start(const D3DPRESENT_PARAMETERS& parameters) {
    presentation = parameters;
    HRESULT hr = MakeImplicitObjects();
    if (FAILED(hr)) return hr;
    SetDefaultStates();
    return D3D_OK;
}

ULONG StateDevice::AddRef() { return (ULONG)(refs_.fetch_add(1) + 1); }

// Lowers the count with a compare-and-exchange loop so that it cannot drop below zero; a plain
// decrement would leave -1 after one Release too many. A failed exchange reloads before, and the
// test for zero runs again. Just one caller can take the count from 1 to 0, and that one deletes
// the device.
ULONG StateDevice::Release() {
    int before = refs_.load();
    do {
        if (before <= 0) {
            PLAT_ERROR("Release - the device has no references left to release");
            return 0;
        }
    } while (!refs_.compare_exchange_weak(before, before - 1));
    if (before == 1) delete this;
    // Uses the local value, since the device may have been deleted on the line above.
    return (ULONG)(before - 1);
}

// Puts the child at the head of a doubly linked list whose links live in the children themselves,
// so that registering allocates nothing and removal needs no search.
void StateDevice::Register(Child* child) {
    std::lock_guard<std::mutex> hold(liveLock_);
    child->nextLive = live_;
    child->prevLive = nullptr;
    if (live_) live_->prevLive = child;
    live_ = child;
}

// The head moves only if it really is this child. A child already taken off has no links and is
// not the head, so removing it again changes nothing.
void StateDevice::Unregister(Child* child) {
    std::lock_guard<std::mutex> hold(liveLock_);
    if (child->prevLive)
        child->prevLive->nextLive = child->nextLive;
    else if (live_ == child)
        live_ = child->nextLive;
    if (child->nextLive) child->nextLive->prevLive = child->prevLive;
    child->prevLive = child->nextLive = nullptr;
}

// Counts the default-pool children that still have references and lists them in text, one per
// line. Children with a count of zero are passed over though they are still on the list. The count
// stays complete when the text runs out of room, and a null text asks for the count alone.
int StateDevice::DefaultPoolHeld(char* text, int size) {
    std::lock_guard<std::mutex> hold(liveLock_);
    int held = 0, used = 0;
    if (text && size > 0) text[0] = 0;
    for (Child* child = live_; child; child = child->nextLive) {
        if (child->pool != D3DPOOL_DEFAULT || child->refs.load() <= 0) continue;
        ++held;
        if (text && used < size - 1) {
            char line[200];
            child->Describe(line, sizeof line);
            int n = snprintf(text + used, size - used, "%s%s", used ? "\n" : "", line);
            // snprintf returns the length it wanted, not the length it wrote, so the sum is
            // capped. With a size of 1024, 1000 characters used and 60 wanted, used becomes 1023;
            // the test above then skips the text of later children.
            used = n < 0 ? used : (used + n < size ? used + n : size - 1);
        }
    }
    return held;
}

int StateDevice::LiveChildren() {
    std::lock_guard<std::mutex> hold(liveLock_);
    int n = 0;
    for (Child* child = live_; child; child = child->nextLive) ++n;
    return n;
}

// Makes the surfaces that belong to the device itself and binds them as target 0 and depth buffer.
// One description serves both: the depth surface keeps the back buffer's size and pool and
// replaces only format and usage.
HRESULT StateDevice::MakeImplicitObjects() {
    D3DSURFACE_DESC desc{};
    desc.Format = presentation.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = presentation.BackBufferWidth;
    desc.Height = presentation.BackBufferHeight;
    backBuffer = new MemSurface(this, nullptr, desc, Child::kImplicitObject);
    if (presentation.EnableAutoDepthStencil) {
        desc.Format = presentation.AutoDepthStencilFormat;
        desc.Usage = D3DUSAGE_DEPTHSTENCIL;
        autoDepthStencil = new MemSurface(this, nullptr, desc, Child::kImplicitObject);
    }
    swapChain = new MemSwapChain(this);
    // Tested after the last of the objects is made, so a single call to DropImplicitObjects clears
    // up whichever of them failed. Having no depth surface is fine when none was asked for.
    if (!backBuffer->Allocated() || (autoDepthStencil && !autoDepthStencil->Allocated())) {
        DropImplicitObjects();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // SetViewport measures against target 0 and SetRenderTarget refuses to empty it, so a
    // successful start or Reset has to leave a surface here.
    BindSurface(&renderTargets[0], backBuffer);
    BindSurface(&depthStencil, autoDepthStencil);
    return D3D_OK;
}

// Each pointer is tested, so this also serves a set without a depth surface and a second call.
void StateDevice::DropImplicitObjects() {
    if (backBuffer) backBuffer->Disown();
    if (autoDepthStencil) autoDepthStencil->Disown();
    if (swapChain) swapChain->Disown();
    backBuffer = nullptr;
    autoDepthStencil = nullptr;
    swapChain = nullptr;
}

// The new surface is bound before the old one is unbound. When both are the same surface, its
// bindings therefore do not fall to zero on the way. The slot is rewritten before Unbind, so it
// does not point at a surface being let go.
void StateDevice::BindSurface(MemSurface** slot, MemSurface* surface) {
    if (surface) surface->Bind();
    MemSurface* old = *slot;
    *slot = surface;
    if (old) old->Unbind();
    dirtyTargets = 1;
}

// Empties each binding slot of the device and gives up the binding it held. Reset needs this
// before it drops the implicit surfaces, and Shutdown before the device goes.
void StateDevice::UnbindAll() {
    for (DWORD i = 0; i < D3D_SAMPLER_COUNT; ++i) {
        if (textures[i]) textures[i]->Unbind();
        textures[i] = nullptr;
        textureInterfaces[i] = nullptr;
    }
    s_textureBindSerial.fetch_add(1, std::memory_order_relaxed);
    for (int i = 0; i < kMaxRenderTargets; ++i) BindSurface(&renderTargets[i], nullptr);
    BindSurface(&depthStencil, nullptr);
    if (declaration) declaration->Unbind();
    declaration = nullptr;
    for (Stream& stream : streams) {
        if (stream.buffer) stream.buffer->Unbind();
        // Clears offset and stride along with the buffer, as SetStreamSource does for a null
        // buffer.
        stream = Stream{};
    }
    if (indices) indices->Unbind();
    indices = nullptr;
    if (vertexShader) vertexShader->Unbind();
    vertexShader = nullptr;
    if (pixelShader) pixelShader->Unbind();
    pixelShader = nullptr;
    dirtyTextures = ~0u;
    // The draw limits were worked out from the declaration, streams and indices just removed.
    ForgetDrawLimits();
}

// Brings the states to their start values for a new or freshly reset device. The arrays are
// written directly, not through the Set calls, so the work those calls do on a change is done here
// by hand: raising the serials, marking the states dirty and refreshing the mirror.
void StateDevice::SetDefaultStates() {
    memset(renderStates, 0, sizeof renderStates);
    DWORD* rs = renderStates;
    // Depth testing starts switched on only if the device made its own depth surface.
    rs[D3DRS_ZENABLE] = presentation.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_COLORWRITEENABLE] = D3DCOLORWRITEENABLE_ALL;
    rs[D3DRS_COLORWRITEENABLE1] = D3DCOLORWRITEENABLE_ALL;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    // One step covers the sampler defaults below: a reader compares for a difference and does not
    // need the number of changes.
    s_samplerStateSerial.fetch_add(1, std::memory_order_relaxed);
    for (auto& sampler : samplerStates) {
        memset(sampler, 0, sizeof sampler);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (DWORD s = 0; s < D3D_TEXTURESTAGE_COUNT; ++s) {
        DWORD* stage = stageStates[s];
        s_stageStateSerial.fetch_add(1, std::memory_order_relaxed);
        memset(stage, 0, sizeof stageStates[s]);
        // Stage 0 multiplies the texture with the current colour and later stages are off, so a
        // device nobody has configured shows one texture. In stage 0, D3DTA_CURRENT stands for the
        // diffuse colour.
        stage[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stage[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stage[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stage[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stage[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts out reading the texture-coordinate set of its own number.
        stage[D3DTSS_TEXCOORDINDEX] = s;
        stage[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (int i = 0; i < kTransformSlots; ++i) memcpy(transforms[i].m, kIdentity, sizeof kIdentity);
    viewport = D3DVIEWPORT9{0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight, 0.0f, 1.0f};
    material = D3DMATERIAL9{};
    memset(vertexConstants, 0, sizeof vertexConstants);
    memset(pixelConstants, 0, sizeof pixelConstants);
    // The registers have just been zeroed, which counts as a set: a caller that remembers these
    // counters sees that the values it sent before are gone.
    ++constantSets[0];
    ++constantSets[1];
    softwareVertexProcessing = (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? 1 : 0;
    // Marks the render states as changed whatever they held before, since a back end's own state
    // cannot be assumed to match the defaults.
    memset(dirtyRenderStates, 0xFF, sizeof dirtyRenderStates);
    dirtySamplers = dirtyStages = dirtyTextures = ~0u;
    dirtyTransforms = dirtyViewport = dirtyTargets = dirtyConstants = 1;
    // Comes last, when the state arrays have their final values.
    FillMirror();
}

void StateDevice::KeepMirror(PlatD3DStateMirror* kept) {
    // The mirror being replaced loses its pointers into this device first, so it cannot be used to
    // reach the device's arrays afterwards.
    if (mirror) mirror->renderTable = {};
    mirror = kept;
    if (!mirror) return;
    // Static, because the mirror keeps its address long after this call returns.
    static constexpr int kNeverArmed = 0;
    // Gives the mirror's holder direct access to the render-state values, their dirty bits, the
    // call counter and the armed flag. Where the device has no counters or no failure script, a
    // private counter and a constant zero stand in, so no pointer in the table is null. The
    // pointers are those of this moment: if the device's own change, KeepMirror must run again.
    mirror->renderTable = {renderStates, dirtyRenderStates,
                           callCounts_ ? &callCounts_[NULLD3D_SETRENDERSTATE] : &uncountedRenderStateSets_,
                           failArmed_ ? failArmed_ : &kNeverArmed};
    FillMirror();
}

// Copies the state tables whole, so it also repairs a mirror that PlatD3DStateMirrorForget has
// wiped.
void StateDevice::FillMirror() {
    if (!mirror) return;
    std::copy_n(renderStates, D3D_RENDERSTATE_COUNT, mirror->render);
    std::copy_n(&samplerStates[0][0], D3D_SAMPLER_COUNT * D3D_SAMPLERSTATE_COUNT, &mirror->sampler[0][0]);
    std::copy_n(&stageStates[0][0], D3D_TEXTURESTAGE_COUNT * D3D_TEXTURESTAGESTATE_COUNT, &mirror->stage[0][0]);
}

// Packs the scattered transform numbers into slots: view 0, projection 1, textures 2 to 9, world
// 10; D3DTS_TEXTURE3 lands in slot 5. Anything else gives -1, which callers must test before
// indexing. kTransformSlots has to be at least 11.
int StateDevice::TransformSlot(D3DTRANSFORMSTATETYPE state) {
    if (state == D3DTS_VIEW) return 0;
    if (state == D3DTS_PROJECTION) return 1;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) return 2 + (int)(state - D3DTS_TEXTURE0);
    if (state == D3DTS_WORLD) return 10;
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// Frame.

HRESULT StateDevice::TestCooperativeLevel() {
    // Counted directly and not through Enter, so the answer is the cooperative level itself.
    if (callCounts_) CountCall(NULLD3D_TESTCOOPERATIVELEVEL);
    return Cooperative();
}

HRESULT StateDevice::GetDeviceCaps(D3DCAPS9* out) {
    HRESULT hr = Enter(NULLD3D_GETDEVICECAPS);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = caps;
    return D3D_OK;
}

// Rebuilds the device for new parameters. What can be refused is refused before the old surfaces
// are touched; from the unbinding on there is no way back, and a failure leaves the device in the
// not-reset state until a later Reset succeeds.
HRESULT StateDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    HRESULT hr = Enter(NULLD3D_RESET);
    if (FAILED(hr)) return hr;
    if (!parameters) return D3DERR_INVALIDCALL;
    // A device that is still lost cannot be reset yet; the caller has to wait until the level
    // changes.
    if (Cooperative() == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
    char held[1024];
    int count = DefaultPoolHeld(held, sizeof held);
    if (count) {
        PLAT_WARNING("Reset - %d default-pool objects are still referenced:\n%s", count, held);
        // The application must release the listed objects and call Reset again. Nothing has been
        // unbound so far, so the old surfaces are still in place.
        SetCooperative(D3DERR_DEVICENOTRESET);
        return D3DERR_INVALIDCALL;
    }
    // Works on the caller's own structure, so the checks below judge the values it leaves there,
    // and those are also the ones stored.
    FillPresentation(parameters);
    if (!PlatD3DFormatFind(parameters->BackBufferFormat) || parameters->BackBufferWidth == 0 ||
        parameters->BackBufferHeight == 0) {
        SetCooperative(D3DERR_DEVICENOTRESET);
        return D3DERR_INVALIDCALL;
    }
    // Runs while the old surfaces still exist, so when it fails they and the bindings are as
    // before.
    hr = DoDisplayMode(*parameters);
    if (FAILED(hr)) return hr;
    inScene = 0;
    UnbindAll();
    DropImplicitObjects();
    // Must lie between dropping the old surfaces and making the new ones, because
    // MakeImplicitObjects reads its sizes and formats from here.
    presentation = *parameters;
    hr = MakeImplicitObjects();
    if (FAILED(hr)) {
        SetCooperative(D3DERR_DEVICENOTRESET);
        return hr;
    }
    SetDefaultStates();
    // The back end's own part runs once the new surfaces are bound and the default states are set,
    // so it can rely on both.
    hr = DoReset();
    if (FAILED(hr)) {
        SetCooperative(D3DERR_DEVICENOTRESET);
        return hr;
    }
    SetCooperative(D3D_OK);
    return D3D_OK;
}

HRESULT StateDevice::Present(const RECT*, const RECT*, void*, const void*) {
    HRESULT hr = Enter(NULLD3D_PRESENT);
    if (FAILED(hr)) return hr;
    // Any level other than D3D_OK is reported as a lost device, including one that only waits for
    // a Reset; TestCooperativeLevel tells the two apart.
    if (Cooperative() != D3D_OK) return D3DERR_DEVICELOST;
    hr = DoPresent();
    // Counts only the frames the back end accepted.
    if (SUCCEEDED(hr)) ++presents;
    return hr;
}

HRESULT StateDevice::BeginScene() {
    HRESULT hr = Enter(NULLD3D_BEGINSCENE);
    if (FAILED(hr)) return hr;
    if (inScene) {
        PLAT_WARNING("BeginScene - a scene is already open");
        return D3DERR_INVALIDCALL;
    }
    hr = DoBeginScene();
    if (FAILED(hr)) return hr;
    // Set only after the back end has agreed, so a failed begin leaves no scene open and can
    // simply be tried again.
    inScene = 1;
    return D3D_OK;
}

HRESULT StateDevice::EndScene() {
    HRESULT hr = Enter(NULLD3D_ENDSCENE);
    if (FAILED(hr)) return hr;
    if (!inScene) {
        PLAT_WARNING("EndScene - no scene is open");
        return D3DERR_INVALIDCALL;
    }
    inScene = 0;
    return D3D_OK;
}

// A count of 0 means the whole viewport, while a count without rectangles is an error. The checks
// also guarantee to DoClear that a depth-stencil surface is there whenever depth or stencil is to
// be cleared.
HRESULT StateDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    HRESULT hr = Enter(NULLD3D_CLEAR);
    if (FAILED(hr)) return hr;
    if ((count && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil) {
        PLAT_WARNING("Clear - depth or stencil cleared with no depth-stencil surface set");
        return D3DERR_INVALIDCALL;
    }
    if ((flags & D3DCLEAR_STENCIL) && depthStencil->desc.Format != D3DFMT_D24S8) {
        PLAT_WARNING("Clear - stencil cleared on a depth-stencil surface without stencil");
        return D3DERR_INVALIDCALL;
    }
    return DoClear(count, rects, flags, colour, z, stencil);
}

// Records the clear on each surface it touches, clipped to the viewport, then to the caller's
// rectangle, then to the surface. A viewport at (100, 50) of 200 by 100 gives the area {100, 50,
// 300, 150}; a rectangle {0, 0, 150, 100} cuts that to {100, 50, 150, 100}.
HRESULT StateDevice::DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    RECT area = {(LONG)viewport.X, (LONG)viewport.Y, (LONG)(viewport.X + viewport.Width),
                 (LONG)(viewport.Y + viewport.Height)};
    // WriteClear scales depth up to the full integer range of the format, so a value above 1 would
    // not fit its bits.
    float clamped = z < 0 ? 0.0f : (z > 1 ? 1.0f : z);
    DWORD depthFlags = flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    // With no rectangles the loop still runs once, and count being 0 skips the first Intersect.
    DWORD pieces = count ? count : 1;
    for (DWORD p = 0; p < pieces; ++p) {
        RECT piece = area;
        if (count && !Intersect(&piece, RECT{rects[p].x1, rects[p].y1, rects[p].x2, rects[p].y2})) continue;
        if (flags & D3DCLEAR_TARGET) {
            for (MemSurface* target : renderTargets) {
                if (!target) continue;
                RECT r = piece;
                // Clipped for each target separately, because the targets may differ in size; one
                // that the piece misses is left alone.
                if (!Intersect(&r, RECT{0, 0, (LONG)target->desc.Width, (LONG)target->desc.Height})) continue;
                target->ClearLater(PendingClear{r, D3DCLEAR_TARGET, colour, 0.0f, 0});
                // The version tells whoever remembers it that the surface's contents have changed,
                // although no byte has been written yet.
                target->Owner()->version.fetch_add(1);
            }
        }
        if (depthFlags) {
            MemSurface* depth = depthStencil;
            RECT r = piece;
            if (!Intersect(&r, RECT{0, 0, (LONG)depth->desc.Width, (LONG)depth->desc.Height})) continue;
            // Depth and stencil go into one record. On a D24S8 surface, a clear of both sets whole
            // pixels, which CopyClearsFrom asks for and WriteClear can do as a plain fill.
            depth->ClearLater(PendingClear{r, depthFlags, 0, clamped, stencil});
            depth->Owner()->version.fetch_add(1);
        }
    }
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------
// Surfaces and targets.

HRESULT StateDevice::GetSwapChain(UINT index, IDirect3DSwapChain9** out) {
    HRESULT hr = Enter(NULLD3D_GETSWAPCHAIN);
    if (FAILED(hr)) return hr;
    if (index != 0 || !out || !swapChain) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it, as with the other Get calls
    // that hand out objects.
    swapChain->AddRef();
    *out = swapChain;
    return D3D_OK;
}

HRESULT StateDevice::GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) {
    HRESULT hr = Enter(NULLD3D_GETBACKBUFFER);
    if (FAILED(hr)) return hr;
    if (chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !out || !backBuffer) return D3DERR_INVALIDCALL;
    backBuffer->AddRef();
    *out = backBuffer;
    return D3D_OK;
}

HRESULT StateDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** out) {
    HRESULT hr = Enter(NULLD3D_GETRENDERTARGET);
    if (FAILED(hr)) return hr;
    if (index >= kMaxRenderTargets || !out) return D3DERR_INVALIDCALL;
    // An empty slot is a valid question with its own answer: null and D3DERR_NOTFOUND, not an
    // invalid call.
    if (!renderTargets[index]) {
        *out = nullptr;
        return D3DERR_NOTFOUND;
    }
    renderTargets[index]->AddRef();
    *out = renderTargets[index];
    return D3D_OK;
}

HRESULT StateDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    HRESULT hr = Enter(NULLD3D_SETRENDERTARGET);
    if (FAILED(hr)) return hr;
    // Null empties slots 1 and up, but slot 0 must keep a surface.
    if (index >= kMaxRenderTargets || (index == 0 && !surface)) return D3DERR_INVALIDCALL;
    MemSurface* target = AsSurface(surface);
    if (target && !(target->desc.Usage & D3DUSAGE_RENDERTARGET)) {
        PLAT_WARNING("SetRenderTarget - the surface was not made as a render target");
        return D3DERR_INVALIDCALL;
    }
    BindSurface(&renderTargets[index], target);
    if (index == 0) {
        // A new target 0 resets the viewport to its full size, so a caller that wants a smaller
        // one must set it after the target.
        viewport = D3DVIEWPORT9{0, 0, target->desc.Width, target->desc.Height, 0.0f, 1.0f};
        dirtyViewport = 1;
    }
    return D3D_OK;
}

HRESULT StateDevice::GetDepthStencilSurface(IDirect3DSurface9** out) {
    HRESULT hr = Enter(NULLD3D_GETDEPTHSTENCILSURFACE);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    if (!depthStencil) {
        *out = nullptr;
        return D3DERR_NOTFOUND;
    }
    depthStencil->AddRef();
    *out = depthStencil;
    return D3D_OK;
}

// Null is allowed and takes the depth buffer away, after which Clear refuses depth and stencil.
// The viewport is not touched.
HRESULT StateDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    HRESULT hr = Enter(NULLD3D_SETDEPTHSTENCILSURFACE);
    if (FAILED(hr)) return hr;
    MemSurface* depth = AsSurface(surface);
    if (depth && !(depth->desc.Usage & D3DUSAGE_DEPTHSTENCIL)) {
        PLAT_WARNING("SetDepthStencilSurface - the surface was not made as a depth-stencil surface");
        return D3DERR_INVALIDCALL;
    }
    BindSurface(&depthStencil, depth);
    return D3D_OK;
}

// Copies a render target into system memory without scaling or converting, which is why size and
// format must match exactly; even the two 32-bit layouts StretchRect treats as equal are kept
// apart here.
HRESULT StateDevice::GetRenderTargetData(IDirect3DSurface9* source, IDirect3DSurface9* destination) {
    HRESULT hr = Enter(NULLD3D_GETRENDERTARGETDATA);
    if (FAILED(hr)) return hr;
    MemSurface* from = AsSurface(source);
    MemSurface* to = AsSurface(destination);
    if (!from || !to) return D3DERR_INVALIDCALL;
    if (!(from->desc.Usage & D3DUSAGE_RENDERTARGET) || to->desc.Pool != D3DPOOL_SYSTEMMEM ||
        from->desc.Width != to->desc.Width || from->desc.Height != to->desc.Height ||
        from->desc.Format != to->desc.Format) {
        PLAT_WARNING("GetRenderTargetData - needs a render target and a system-memory surface of its size and format");
        return D3DERR_INVALIDCALL;
    }
    return DoReadBack(from, to);
}

// Pixels writes out the source's recorded clears first, while PixelsToOverwrite drops the
// destination's, since the copy replaces each of its pixels. Rows go one at a time because the two
// pitches may differ.
HRESULT StateDevice::DoReadBack(MemSurface* from, MemSurface* to) {
    UINT bytes = PlatD3DRowBytes(from->desc.Format, from->desc.Width);
    const uint8_t* in = from->Pixels();
    uint8_t* out = to->PixelsToOverwrite();
    if (!in || !out) return E_OUTOFMEMORY;
    for (UINT y = 0; y < from->rows; ++y) memcpy(out + (size_t)y * to->pitch, in + (size_t)y * from->pitch, bytes);
    to->Owner()->version.fetch_add(1);
    return D3D_OK;
}

HRESULT StateDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                 const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    HRESULT hr = Enter(NULLD3D_STRETCHRECT);
    if (FAILED(hr)) return hr;
    MemSurface* from = AsSurface(source);
    MemSurface* to = AsSurface(dest);
    if (!from || !to || filter > D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
    // A null rectangle stands for the whole surface.
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, (LONG)from->desc.Width, (LONG)from->desc.Height};
    RECT d = destRect ? *destRect : RECT{0, 0, (LONG)to->desc.Width, (LONG)to->desc.Height};
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(from->desc.Format);
    if (from->desc.Pool != D3DPOOL_DEFAULT || to->desc.Pool != D3DPOOL_DEFAULT ||
        !(to->desc.Usage & D3DUSAGE_RENDERTARGET) || !SameLayout(from->desc.Format, to->desc.Format) ||
        info->blockCompressed || info->isDepth || !RectInside(s, from->desc) || !RectInside(d, to->desc)) {
        PLAT_WARNING(
            "StretchRect - needs default-pool surfaces of one layout, a render-target destination and "
            "rectangles inside them");
        return D3DERR_INVALIDCALL;
    }
    return DoStretchRect(from, s, to, d, filter);
}

// Copies by nearest pixel whatever filter was asked for; the filter argument has no name because
// it is not read.
HRESULT StateDevice::DoStretchRect(MemSurface* from, const RECT& s, MemSurface* to, const RECT& d,
                                   D3DTEXTUREFILTERTYPE) {
    // The present copy of a frame that holds only its clears moves no bytes.
    if (to->CopyClearsFrom(from, s, d)) {
        to->Owner()->version.fetch_add(1);
        return D3D_OK;
    }
    int bpp = PlatD3DFormatFind(from->desc.Format)->bytesPerPixel;
    LONG sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // The source's bytes are asked for first. If both surfaces are the same one, its recorded
    // clears are thereby written before PixelsToOverwrite could forget them.
    const uint8_t* source = from->Pixels();
    // Recorded clears on the destination may be dropped only when the copy covers the whole
    // surface; otherwise the pixels around the rectangle still need them.
    int wholeDest = d.left == 0 && d.top == 0 && (UINT)dw == to->desc.Width && (UINT)dh == to->desc.Height;
    uint8_t* dest = wholeDest ? to->PixelsToOverwrite() : to->Pixels();
    if (!source || !dest) return E_OUTOFMEMORY;
    for (LONG y = 0; y < dh; ++y) {
        // Picks the source row for each destination row: with 8 rows shrunk to 4, row 3 reads
        // s.top + 6. The product is taken in 64 bits so that large rectangles cannot overflow it.
        // Columns work the same way below.
        LONG sy = s.top + (LONG)(((int64_t)y * sh) / dh);
        const uint8_t* in = source + (size_t)sy * from->pitch;
        uint8_t* out = dest + (size_t)(d.top + y) * to->pitch;
        // Equal widths need no column mapping, so the row is copied in one piece even if the
        // height is scaled.
        if (sw == dw) {
            memcpy(out + d.left * bpp, in + s.left * bpp, (size_t)dw * bpp);
            continue;
        }
        for (LONG x = 0; x < dw; ++x) {
            LONG sx = s.left + (LONG)(((int64_t)x * sw) / dw);
            memcpy(out + (d.left + x) * bpp, in + sx * bpp, bpp);
        }
    }
    to->Owner()->version.fetch_add(1);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------
// Creation.

HRESULT StateDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DTexture9** out, HANDLE*) {
    HRESULT hr = Enter(NULLD3D_CREATETEXTURE);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(format);
    // info is tested first, and the later steps run only while valid holds, so an unknown format
    // is refused before its info is read.
    int valid = info && width && height && width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight &&
                pool <= D3DPOOL_SCRATCH && levels <= MemTexture::kMaxLevels;
    // Render targets and depth surfaces may live only in the default pool, and dynamic textures in
    // any but the managed one.
    if (valid && (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL))) valid = pool == D3DPOOL_DEFAULT;
    if (valid && (usage & D3DUSAGE_DEPTHSTENCIL)) valid = info->isDepth;
    if (valid && (usage & D3DUSAGE_DYNAMIC)) valid = pool != D3DPOOL_MANAGED;
    if (!valid) {
        PLAT_WARNING("CreateTexture - %ux%u, %u levels, usage 0x%x, format %u, pool %u cannot be made", width, height,
                     levels, usage, format, pool);
        return D3DERR_INVALIDCALL;
    }
    MemTexture* texture = new MemTexture(this, width, height, levels, usage, format, pool);
    if (!texture->Allocated()) {
        // The object exists but has no memory. Release disposes of it, and the caller's pointer
        // stays null as set above.
        texture->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = texture;
    return D3D_OK;
}

// Follows CreateTexture, with one edge length for both sides. Depth is refused as a format and as
// a usage, in line with CheckFormatRules, which offers no depth cube textures.
HRESULT StateDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DCubeTexture9** out, HANDLE*) {
    HRESULT hr = Enter(NULLD3D_CREATECUBETEXTURE);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(format);
    int valid = info && !info->isDepth && edge && edge <= caps.MaxTextureWidth && pool <= D3DPOOL_SCRATCH &&
                levels <= MemTexture::kMaxLevels && !(usage & D3DUSAGE_DEPTHSTENCIL);
    if (valid && (usage & D3DUSAGE_RENDERTARGET)) valid = pool == D3DPOOL_DEFAULT;
    if (!valid) {
        PLAT_WARNING("CreateCubeTexture - edge %u, usage 0x%x, format %u, pool %u cannot be made", edge, usage, format,
                     pool);
        return D3DERR_INVALIDCALL;
    }
    MemCubeTexture* texture = new MemCubeTexture(this, edge, levels, usage, format, pool);
    if (!texture->Allocated()) {
        texture->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = texture;
    return D3D_OK;
}

// A buffer cannot be a render target or depth surface, and a dynamic one cannot be managed. A zero
// length is refused too.
HRESULT StateDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                        HANDLE*) {
    HRESULT hr = Enter(NULLD3D_CREATEVERTEXBUFFER);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!length || pool > D3DPOOL_SCRATCH || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)) {
        PLAT_WARNING("CreateVertexBuffer - %u bytes, usage 0x%x, pool %u cannot be made", length, usage, pool);
        return D3DERR_INVALIDCALL;
    }
    MemVertexBuffer* buffer = new MemVertexBuffer(this, length, usage, fvf, pool);
    // Missing bytes are the sign of a failed allocation; the empty buffer object is released again
    // and the caller's pointer stays null.
    if (!buffer->store.bytes) {
        buffer->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = buffer;
    return D3D_OK;
}

HRESULT StateDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DIndexBuffer9** out, HANDLE*) {
    HRESULT hr = Enter(NULLD3D_CREATEINDEXBUFFER);
    if (FAILED(hr)) return hr;
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Only the two index formats pass, so the draw checks can take anything that is not 32-bit to
    // be 2 bytes per index.
    if (!length || pool > D3DPOOL_SCRATCH || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)) {
        PLAT_WARNING("CreateIndexBuffer - %u bytes, usage 0x%x, format %u, pool %u cannot be made", length, usage,
                     format, pool);
        return D3DERR_INVALIDCALL;
    }
    MemIndexBuffer* buffer = new MemIndexBuffer(this, length, usage, format, pool);
    if (!buffer->store.bytes) {
        buffer->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = buffer;
    return D3D_OK;
}

HRESULT StateDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) {
    HRESULT hr = Enter(NULLD3D_CREATEVERTEXDECLARATION);
    if (FAILED(hr)) return hr;
    if (!out || !elements) return D3DERR_INVALIDCALL;
    *out = nullptr;
    UINT n = 0;
    // Counts the elements up to the end marker, whose stream is 0xFF; the marker itself is not
    // counted. The length limit is tested first, so a list without a marker is not read beyond it.
    while (n < MAXD3DDECLLENGTH && elements[n].Stream != 0xFF) {
        const D3DVERTEXELEMENT9& e = elements[n];
        // The stream bound matters later: the draw checks use the stream numbers of the
        // declaration as indices into streams.
        if (e.Stream >= D3D_STREAM_COUNT || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_FOG) {
            PLAT_WARNING("CreateVertexDeclaration - element %u (stream %u, type %u, usage %u) is not valid", n,
                         e.Stream, e.Type, e.Usage);
            return D3DERR_INVALIDCALL;
        }
        ++n;
    }
    if (n == MAXD3DDECLLENGTH) {
        PLAT_WARNING("CreateVertexDeclaration - no end marker within %d elements", (int)MAXD3DDECLLENGTH);
        return D3DERR_INVALIDCALL;
    }
    *out = new MemVertexDeclaration(this, elements, n);
    return D3D_OK;
}

// The source is only tested for null here. The last constructor argument is 0 for a vertex shader
// and 1 for a pixel shader.
HRESULT StateDevice::CreateVertexShader(const char* source, IDirect3DVertexShader9** out) {
    HRESULT hr = Enter(NULLD3D_CREATEVERTEXSHADER);
    if (FAILED(hr)) return hr;
    if (!out || !source) return D3DERR_INVALIDCALL;
    *out = new MemVertexShader(this, source, 0);
    return D3D_OK;
}

HRESULT StateDevice::CreatePixelShader(const char* source, IDirect3DPixelShader9** out) {
    HRESULT hr = Enter(NULLD3D_CREATEPIXELSHADER);
    if (FAILED(hr)) return hr;
    if (!out || !source) return D3DERR_INVALIDCALL;
    *out = new MemPixelShader(this, source, 1);
    return D3D_OK;
}

// ---------------------------------------------------------------------------------------------------
// States.

HRESULT StateDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    HRESULT hr = Enter(NULLD3D_SETRENDERSTATE);
    if (FAILED(hr)) return hr;
    if (state >= D3D_RENDERSTATE_COUNT) return D3DERR_INVALIDCALL;
    // A set that repeats the value held changes nothing, so the back end has nothing to apply.
    if (renderStates[state] == value) return D3D_OK;
    renderStates[state] = value;
    if (mirror) mirror->render[state] = value;
    // One bit per state, 32 to a word: state 37 sets bit 5 of word 1.
    dirtyRenderStates[state >> 5] |= 1u << (state & 31);
    return D3D_OK;
}

HRESULT StateDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    HRESULT hr = Enter(NULLD3D_GETRENDERSTATE);
    if (FAILED(hr)) return hr;
    if (state >= D3D_RENDERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT StateDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    HRESULT hr = Enter(NULLD3D_SETSAMPLERSTATE);
    if (FAILED(hr)) return hr;
    if (sampler >= D3D_SAMPLER_COUNT || type >= D3D_SAMPLERSTATE_COUNT) return D3DERR_INVALIDCALL;
    if (samplerStates[sampler][type] == value) return D3D_OK;
    samplerStates[sampler][type] = value;
    if (mirror) mirror->sampler[sampler][type] = value;
    // Dirty bits are kept per sampler, not per state, so a single changed value marks the whole
    // sampler for the back end.
    dirtySamplers |= 1u << sampler;
    s_samplerStateSerial.fetch_add(1, std::memory_order_relaxed);
    return D3D_OK;
}

// Answers straight from the table without passing through Enter, unlike GetRenderState.
HRESULT StateDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= D3D_SAMPLER_COUNT || type >= D3D_SAMPLERSTATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT StateDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    HRESULT hr = Enter(NULLD3D_SETTEXTURESTAGESTATE);
    if (FAILED(hr)) return hr;
    if (stage >= D3D_TEXTURESTAGE_COUNT || type >= D3D_TEXTURESTAGESTATE_COUNT) return D3DERR_INVALIDCALL;
    // A repeated value leaves the serial, the mirror and the dirty bit as they are, so readers of
    // the serial see real changes only.
    if (stageStates[stage][type] == value) return D3D_OK;
    stageStates[stage][type] = value;
    s_stageStateSerial.fetch_add(1, std::memory_order_relaxed);
    if (mirror) mirror->stage[stage][type] = value;
    dirtyStages |= 1u << stage;
    return D3D_OK;
}

HRESULT StateDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= D3D_TEXTURESTAGE_COUNT || type >= D3D_TEXTURESTAGESTATE_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

// Whether an object handed to a binding call was made by another device (reported): its back-end object
// lives with that device, and under its name this device may hold one of its own.
static bool OfAnotherDevice(const StateDevice* device, const Child* object, const char* call) {
    // A null object, which means unbinding, belongs to no device and passes.
    if (!object || object->device == device) return false;
    PLAT_ERROR("%s - the object was made by another device", call);
    return true;
}

HRESULT StateDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    HRESULT hr = Enter(NULLD3D_SETTEXTURE);
    if (FAILED(hr)) return hr;
    if (stage >= D3D_SAMPLER_COUNT) return D3DERR_INVALIDCALL;
    // Compared as interface pointers, because textures holds the Child part of the object, whose
    // address may differ. The two tables must therefore change together, as they do here and in
    // UnbindAll.
    if (texture == textureInterfaces[stage]) return D3D_OK;
    Child* child = AsTextureChild(texture);
    if (OfAnotherDevice(this, child, "SetTexture")) return D3DERR_INVALIDCALL;
    // New texture bound, slot rewritten, old texture unbound, in that order: by the time the old
    // one is let go, neither table refers to it any more.
    if (child) child->Bind();
    Child* old = textures[stage];
    textures[stage] = child;
    textureInterfaces[stage] = texture;
    s_textureBindSerial.fetch_add(1, std::memory_order_relaxed);
    if (old) old->Unbind();
    dirtyTextures |= 1u << stage;
    return D3D_OK;
}

HRESULT StateDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
    if (stage >= D3D_SAMPLER_COUNT || !out) return D3DERR_INVALIDCALL;
    *out = textureInterfaces[stage];
    if (*out) (*out)->AddRef();
    return D3D_OK;
}

HRESULT StateDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    HRESULT hr = Enter(NULLD3D_SETTRANSFORM);
    if (FAILED(hr)) return hr;
    int slot = TransformSlot(state);
    if (slot < 0 || !matrix) return D3DERR_INVALIDCALL;
    transforms[slot] = *matrix;
    // One flag covers the whole set of transforms, and it is raised even if the matrix is the same
    // as before.
    dirtyTransforms = 1;
    return D3D_OK;
}

HRESULT StateDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    int slot = TransformSlot(state);
    if (slot < 0 || !matrix) return D3DERR_INVALIDCALL;
    *matrix = transforms[slot];
    return D3D_OK;
}

HRESULT StateDevice::SetViewport(const D3DVIEWPORT9* v) {
    HRESULT hr = Enter(NULLD3D_SETVIEWPORT);
    if (FAILED(hr)) return hr;
    if (!v) return D3DERR_INVALIDCALL;
    MemSurface* target = renderTargets[0];
    // The sums are taken in 64 bits: X at 0xFFFFFFFF with a width of 1 would wrap to 0 in 32 bits
    // and appear to fit. The depth tests are written as a negated "inside", so a NaN, for which
    // each comparison is false, is refused as well.
    if (!v->Width || !v->Height || (uint64_t)v->X + v->Width > target->desc.Width ||
        (uint64_t)v->Y + v->Height > target->desc.Height || !(v->MinZ >= 0.0f && v->MinZ <= 1.0f) ||
        !(v->MaxZ >= 0.0f && v->MaxZ <= 1.0f)) {
        PLAT_WARNING("SetViewport - (%u, %u, %u, %u, %g, %g) does not fit the %ux%u render target", v->X, v->Y,
                     v->Width, v->Height, v->MinZ, v->MaxZ, target->desc.Width, target->desc.Height);
        return D3DERR_INVALIDCALL;
    }
    viewport = *v;
    dirtyViewport = 1;
    return D3D_OK;
}

HRESULT StateDevice::GetViewport(D3DVIEWPORT9* v) {
    HRESULT hr = Enter(NULLD3D_GETVIEWPORT);
    if (FAILED(hr)) return hr;
    if (!v) return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}

HRESULT StateDevice::SetMaterial(const D3DMATERIAL9* m) {
    HRESULT hr = Enter(NULLD3D_SETMATERIAL);
    if (FAILED(hr)) return hr;
    if (!m) return D3DERR_INVALIDCALL;
    material = *m;
    return D3D_OK;
}

HRESULT StateDevice::SetSoftwareVertexProcessing(BOOL software) {
    HRESULT hr = Enter(NULLD3D_SETSOFTWAREVERTEXPROCESSING);
    if (FAILED(hr)) return hr;
    // A device made for mixed processing may switch either way; one made for software accepts only
    // a true value, and one made for hardware only a false one.
    int allowed = (behaviour & D3DCREATE_MIXED_VERTEXPROCESSING) ||
                  (software ? (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0
                            : (behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING) != 0);
    if (!allowed) return D3DERR_INVALIDCALL;
    softwareVertexProcessing = software ? 1 : 0;
    return D3D_OK;
}

HRESULT StateDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* d) {
    HRESULT hr = Enter(NULLD3D_SETVERTEXDECLARATION);
    if (FAILED(hr)) return hr;
    MemVertexDeclaration* next = static_cast<MemVertexDeclaration*>(d);
    if (next == declaration) return D3D_OK;
    if (next) next->Bind();
    if (declaration) declaration->Unbind();
    declaration = next;
    // The declaration decides which streams a draw reads, so the limits must be worked out afresh.
    ForgetDrawLimits();
    return D3D_OK;
}

HRESULT StateDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    HRESULT hr = Enter(NULLD3D_SETSTREAMSOURCE);
    if (FAILED(hr)) return hr;
    if (stream >= D3D_STREAM_COUNT) return D3DERR_INVALIDCALL;
    MemVertexBuffer* next = static_cast<MemVertexBuffer*>(buffer);
    if (OfAnotherDevice(this, next, "SetStreamSource")) return D3DERR_INVALIDCALL;
    // An offset equal to the size is allowed and leaves room for no vertices. Keeping the offset
    // within the buffer lets the draw checks subtract it from the size without wrapping below
    // zero.
    if (next && offset > next->store.size) return D3DERR_INVALIDCALL;
    Stream& slot = streams[stream];
    // Setting the same buffer with another offset or stride leaves its binding alone; only the
    // numbers below change.
    if (next != slot.buffer) {
        if (next) next->Bind();
        if (slot.buffer) slot.buffer->Unbind();
    }
    slot = Stream{next, next ? offset : 0, next ? stride : 0};
    ForgetDrawLimits();
    return D3D_OK;
}

HRESULT StateDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
    if (stream >= D3D_STREAM_COUNT || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
    const Stream& slot = streams[stream];
    *buffer = slot.buffer;
    if (slot.buffer) slot.buffer->AddRef();
    *offset = slot.offset;
    *stride = slot.stride;
    return D3D_OK;
}

HRESULT StateDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
    HRESULT hr = Enter(NULLD3D_SETINDICES);
    if (FAILED(hr)) return hr;
    MemIndexBuffer* next = static_cast<MemIndexBuffer*>(buffer);
    if (next == indices) return D3D_OK;
    if (OfAnotherDevice(this, next, "SetIndices")) return D3DERR_INVALIDCALL;
    if (next) next->Bind();
    if (indices) indices->Unbind();
    indices = next;
    // The index limit depends on this buffer's size and format.
    ForgetDrawLimits();
    return D3D_OK;
}

HRESULT StateDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    HRESULT hr = Enter(NULLD3D_SETVERTEXSHADER);
    if (FAILED(hr)) return hr;
    MemVertexShader* next = static_cast<MemVertexShader*>(shader);
    // Setting the shader already held changes no binding. Shaders play no part in the draw limits,
    // so those stay valid here and in SetPixelShader.
    if (next == vertexShader) return D3D_OK;
    if (next) next->Bind();
    if (vertexShader) vertexShader->Unbind();
    vertexShader = next;
    return D3D_OK;
}

HRESULT StateDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    HRESULT hr = Enter(NULLD3D_SETPIXELSHADER);
    if (FAILED(hr)) return hr;
    MemPixelShader* next = static_cast<MemPixelShader*>(shader);
    if (next == pixelShader) return D3D_OK;
    if (next) next->Bind();
    if (pixelShader) pixelShader->Unbind();
    pixelShader = next;
    return D3D_OK;
}

void StateDevice::SetShaders(IDirect3DVertexShader9* vertex, IDirect3DPixelShader9* pixel) {
    // The pair the device holds (a pass begun again) is counted as the two calls and changes nothing; any
    // other, or one a failure script may fail, is made as the two calls.
    if (static_cast<MemVertexShader*>(vertex) != vertexShader || static_cast<MemPixelShader*>(pixel) != pixelShader ||
        (callCounts_ && *failArmed_)) [[unlikely]] {
        SetVertexShader(vertex);
        SetPixelShader(pixel);
        return;
    }
    // Stands in for the two calls that were skipped, so the counters read the same on either path.
    if (callCounts_) {
        CountCall(NULLD3D_SETVERTEXSHADER);
        CountCall(NULLD3D_SETPIXELSHADER);
    }
}

HRESULT StateDevice::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    ++constantSets[0];  // before the checks: a refused set costs a caller no more than a resend
    HRESULT hr = Enter(NULLD3D_SETVERTEXSHADERCONSTANTF);
    if (FAILED(hr)) return hr;
    // Written as a subtraction so that a huge count cannot wrap the sum; start is tested first to
    // keep the difference from going negative. In a bank of 256, start 250 with 7 registers is
    // refused because only 6 are left.
    if (!data || start > kVertexConstants || count > kVertexConstants - start) return D3DERR_INVALIDCALL;
    CopyRegisters(vertexConstants[start], data, count);
    // Adds the registers to the span the back end has still to send.
    WidenRange(&vertexConstantsFirst, &vertexConstantsEnd, start, start + count);
    return D3D_OK;
}

HRESULT StateDevice::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    ++constantSets[1];  // before the checks: a refused set costs a caller no more than a resend
    HRESULT hr = Enter(NULLD3D_SETPIXELSHADERCONSTANTF);
    if (FAILED(hr)) return hr;
    if (!data || start > kPixelConstants || count > kPixelConstants - start) return D3DERR_INVALIDCALL;
    CopyRegisters(pixelConstants[start], data, count);
    WidenRange(&pixelConstantsFirst, &pixelConstantsEnd, start, start + count);
    return D3D_OK;
}

// The class name in front makes these direct calls, not virtual ones. Each raises its own
// constantSets counter, so the caller must not have raised them before coming here.
void StateDevice::SetShaderConstantsSeparately(UINT start, const float* data, UINT count, HRESULT results[2]) {
    results[0] = StateDevice::SetVertexShaderConstantF(start, data, count);
    results[1] = StateDevice::SetPixelShaderConstantF(start, data, count);
}

// Sets the same registers in both banks. On the short path only the pixel bank's size is tested,
// so kVertexConstants must not be smaller than kPixelConstants. A range too long for the pixel
// bank may still succeed for the vertex bank through the separate calls.
void StateDevice::SetBothShaderConstantsF(UINT start, const float* data, UINT count, HRESULT results[2]) {
    // A set the pixel bank refuses, or one a failure script may fail, is made as the two calls (out of
    // line, so the common set saves no registers).
    if (!data || start > kPixelConstants || count > kPixelConstants - start || (callCounts_ && *failArmed_))
        [[unlikely]]
        return SetShaderConstantsSeparately(start, data, count, results);
    ++constantSets[0];
    ++constantSets[1];
    if (callCounts_) {
        CountCall(NULLD3D_SETVERTEXSHADERCONSTANTF);
        CountCall(NULLD3D_SETPIXELSHADERCONSTANTF);
    }
    CopyRegistersTwice(vertexConstants[start], pixelConstants[start], data, count);
    // The ranges of registers to send usually hold these already (a frame's items set the same ones).
    const UINT end = start + count;
    // Four compares take the place of eight loads and stores in the usual case. An empty set that
    // gets in here is ignored by WidenRange.
    if (start < vertexConstantsFirst || end > vertexConstantsEnd || start < pixelConstantsFirst ||
        end > pixelConstantsEnd) [[unlikely]] {
        WidenRange(&vertexConstantsFirst, &vertexConstantsEnd, start, end);
        WidenRange(&pixelConstantsFirst, &pixelConstantsEnd, start, end);
    }
    results[0] = results[1] = D3D_OK;
}

// ---------------------------------------------------------------------------------------------------
// Draws.

HRESULT StateDevice::ValidateStreams(const DrawCall& draw) {
    if (!inScene) {
        PLAT_WARNING("Draw - called outside BeginScene and EndScene");
        return D3DERR_INVALIDCALL;
    }
    if (!draw.vertexCount || !draw.primitiveCount) {
        PLAT_WARNING("Draw - primitive type %u with %u primitives draws nothing", draw.type, draw.primitiveCount);
        return D3DERR_INVALIDCALL;
    }
    if (!declaration) {
        PLAT_WARNING("Draw - no vertex declaration is set");
        return D3DERR_INVALIDCALL;
    }
    // These draws bring their own vertices, so only the pointer and the stride matter and no
    // stream is looked at.
    if (draw.call == NULLD3D_DRAWPRIMITIVEUP) {
        if (!draw.upData || !draw.upStride) return D3DERR_INVALIDCALL;
        return D3D_OK;
    }
    uint64_t firstVertex = 0, vertexEnd = 0;
    if (draw.call == NULLD3D_DRAWPRIMITIVE) {
        firstVertex = draw.startVertex;
        vertexEnd = (uint64_t)draw.startVertex + draw.vertexCount;
    } else {
        if (!indices) {
            PLAT_WARNING("DrawIndexedPrimitive - no index buffer is set");
            return D3DERR_INVALIDCALL;
        }
        // For an indexed draw, vertexCount holds the number of indices. Starting at index 6 with
        // 36 indices of 2 bytes, the buffer must hold at least 84 bytes.
        UINT indexSize = indices->format == D3DFMT_INDEX32 ? 4 : 2;
        if (((uint64_t)draw.startIndex + draw.vertexCount) * indexSize > indices->store.size) {
            PLAT_WARNING("DrawIndexedPrimitive - indices %u to %u lie past the end of the %u-byte index buffer",
                         draw.startIndex, draw.startIndex + draw.vertexCount - 1, indices->store.size);
            return D3DERR_INVALIDCALL;
        }
        // A negative base vertex is fine as long as the minimum index makes up for it: -4 with 10
        // starts at vertex 6, while -10 with 4 gives -6 and is refused. The sum is signed and 64
        // bits wide so that this shows.
        int64_t first = (int64_t)draw.baseVertex + draw.minIndex;
        if (first < 0) {
            PLAT_WARNING("DrawIndexedPrimitive - base vertex %d and minimum index %u start before the buffer",
                         draw.baseVertex, draw.minIndex);
            return D3DERR_INVALIDCALL;
        }
        firstVertex = (uint64_t)first;
        // Takes the vertex range the caller declared; the indices themselves are not read.
        vertexEnd = firstVertex + draw.numVertices;
    }
    // Visits only the streams the declaration reads: ctz finds the lowest set bit and used & (used
    // - 1) clears it, so 0b101 gives stream 0, then stream 2.
    for (uint32_t used = declaration->streamsUsed; used; used &= used - 1) {
        const UINT s = (UINT)__builtin_ctz(used);
        const Stream& stream = streams[s];
        if (!stream.buffer || !stream.stride) {
            PLAT_WARNING("Draw - the declaration reads stream %u, which has no vertex buffer", s);
            return D3DERR_INVALIDCALL;
        }
        // Divided rather than multiplied out, so a huge stride cannot wrap the product past the check.
        if (vertexEnd > (stream.buffer->store.size - stream.offset) / stream.stride) {
            PLAT_WARNING(
                "Draw - vertices %u to %u of stride %u at offset %u lie past the end of the %u-byte "
                "vertex buffer of stream %u",
                (UINT)firstVertex, (UINT)(vertexEnd - 1), stream.stride, stream.offset, stream.buffer->store.size, s);
            return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

// Turns the current bindings into two numbers, so that a draw can be checked with two compares.
// The vertex limit is the smallest count that fits any stream in use: 1000 bytes at offset 40 with
// stride 32 hold 30 vertices. A missing declaration, or a used stream without buffer or stride,
// makes it 0, which sends draws on to ValidateStreams for the warning.
void StateDevice::WorkOutDrawLimits() {
    drawVertexLimit_ = declaration ? UINT64_MAX : 0;
    if (declaration) {
        for (uint32_t used = declaration->streamsUsed; used; used &= used - 1) {
            const Stream& stream = streams[__builtin_ctz(used)];
            // SetStreamSource keeps the offset inside the buffer.
            const uint64_t fits =
                stream.buffer && stream.stride ? (stream.buffer->store.size - stream.offset) / stream.stride : 0;
            drawVertexLimit_ = std::min(drawVertexLimit_, fits);
        }
    }
    // Counts whole indices only: 101 bytes of 16-bit indices hold 50. Without an index buffer the
    // limit is 0.
    drawIndexLimit_ = indices ? indices->store.size / (indices->format == D3DFMT_INDEX32 ? 4u : 2u) : 0;
    // Holds until a binding call runs ForgetDrawLimits.
    drawLimitsKnown_ = true;
}

// A quick screen in front of the back end. A draw outside the limits is not refused here but
// handed to ValidateStreams, which makes the decision and words the warning; if it finds nothing
// wrong, the draw still goes ahead.
[[gnu::always_inline]] inline HRESULT StateDevice::CheckedDraw(const DrawCall& draw, uint64_t vertexEnd,
                                                               uint64_t indexEnd) {
    if (!drawLimitsKnown_) WorkOutDrawLimits();
    if (!inScene || !draw.vertexCount || vertexEnd > drawVertexLimit_ || indexEnd > drawIndexLimit_) {
        HRESULT hr = ValidateStreams(draw);
        if (FAILED(hr)) return hr;
    }
    return DoDraw(draw);
}

HRESULT StateDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    HRESULT hr = Enter(NULLD3D_DRAWPRIMITIVE);
    if (FAILED(hr)) return hr;
    DrawCall draw{};
    draw.call = NULLD3D_DRAWPRIMITIVE;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertexCount = VerticesFor(type, primitiveCount);
    draw.startVertex = startVertex;
    // The index end of 0 passes any index limit, so a missing index buffer does not matter to this
    // draw.
    return CheckedDraw(draw, (uint64_t)startVertex + draw.vertexCount, 0);
}

// An indexed draw's record; indexCount: the indices its primitives use.
[[gnu::always_inline]] inline DrawCall IndexedDrawCall(D3DPRIMITIVETYPE type, UINT indexCount, INT baseVertex,
                                                       UINT minIndex, UINT vertexCount, UINT startIndex,
                                                       UINT primitiveCount) {
    DrawCall draw{};
    draw.call = NULLD3D_DRAWINDEXEDPRIMITIVE;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    // Mind the names: the record's vertexCount is the number of indices, and the caller's
    // vertexCount goes into numVertices.
    draw.vertexCount = indexCount;
    draw.baseVertex = baseVertex;
    draw.minIndex = minIndex;
    draw.numVertices = vertexCount;
    draw.startIndex = startIndex;
    return draw;
}

// A triangle list's index count is worked out in place, which spares the common draw a call to
// VerticesFor.
HRESULT StateDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                          UINT startIndex, UINT primitiveCount) {
    // The common draw, inside the limits of bindings that have not changed since they were worked out
    // and with no failure script armed, goes straight to the back end; any other takes the full path
    // (out of line, so this one saves no registers).
    const UINT indexCount = type == D3DPT_TRIANGLELIST ? 3 * primitiveCount : VerticesFor(type, primitiveCount);
    const int64_t firstVertex = (int64_t)baseVertex + minIndex;
    // The sign of firstVertex is tested before it is cast to unsigned, and the sums are 64 bits
    // wide so they cannot wrap past a limit. Unknown limits also lead to the full path, where
    // CheckedDraw works them out for the draws that follow.
    if (!drawLimitsKnown_ || !inScene || !indexCount || firstVertex < 0 ||
        (uint64_t)firstVertex + vertexCount > drawVertexLimit_ || (uint64_t)startIndex + indexCount > drawIndexLimit_ ||
        (callCounts_ && *failArmed_)) [[unlikely]]
        return DrawIndexedPrimitiveChecked(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    // Counted only here: the full path starts with Enter for the same call, so counting any
    // earlier would count such a draw twice.
    if (callCounts_) CountCall(NULLD3D_DRAWINDEXEDPRIMITIVE);
    return DoDraw(IndexedDrawCall(type, indexCount, baseVertex, minIndex, vertexCount, startIndex, primitiveCount));
}

// Begins again from the caller's arguments and repeats the checks in full, with Enter first, so a
// scripted failure comes before any warning about the draw.
HRESULT StateDevice::DrawIndexedPrimitiveChecked(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                                 UINT startIndex, UINT primitiveCount) {
    HRESULT hr = Enter(NULLD3D_DRAWINDEXEDPRIMITIVE);
    if (FAILED(hr)) return hr;
    const DrawCall draw = IndexedDrawCall(type, VerticesFor(type, primitiveCount), baseVertex, minIndex, vertexCount,
                                          startIndex, primitiveCount);
    // A first vertex before the buffer is outside every limit: the full check reports it.
    const int64_t firstVertex = (int64_t)baseVertex + minIndex;
    const uint64_t vertexEnd = firstVertex < 0 ? UINT64_MAX : (uint64_t)firstVertex + vertexCount;
    return CheckedDraw(draw, vertexEnd, (uint64_t)startIndex + draw.vertexCount);
}

HRESULT StateDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    HRESULT hr = Enter(NULLD3D_DRAWPRIMITIVEUP);
    if (FAILED(hr)) return hr;
    DrawCall draw{};
    draw.call = NULLD3D_DRAWPRIMITIVEUP;
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    draw.vertexCount = VerticesFor(type, primitiveCount);
    draw.upData = vertices;
    draw.upStride = stride;
    // The cached limits describe bound buffers and say nothing about the caller's own vertices, so
    // the full check runs each time.
    hr = ValidateStreams(draw);
    if (FAILED(hr)) return hr;
    hr = DoDraw(draw);
    // A draw from user memory leaves stream 0 empty, as Direct3D 9 specifies, even if the back end
    // failed it. Callers must set the stream again before the next buffered draw. A draw refused
    // by the checks above leaves the stream as it was.
    if (streams[0].buffer) streams[0].buffer->Unbind();
    streams[0] = Stream{};
    ForgetDrawLimits();
    return hr;
}

void StateDevice::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp) {
    // The call returns nothing, so the result of Enter is not used and the ramp is stored either
    // way. A null ramp keeps the old one.
    Enter(NULLD3D_SETGAMMARAMP);
    if (ramp) gammaRamp = *ramp;
}

BOOL StateDevice::ShowCursor(BOOL show) {
    Enter(NULLD3D_SHOWCURSOR);
    // The caller gets the previous setting back, as the interface requires, and not the new one.
    BOOL before = cursorShown;
    cursorShown = show ? 1 : 0;
    return before;
}

}  // namespace platd3d
