// The parts of the Direct3D stand-in that every back end shares: device children with their two
// counts (the caller's references and the device's bindings), memory-backed surfaces, textures and
// buffers with bounds-checked locks, and StateDevice, which keeps all device state and validates every
// call before handing the work that needs a GPU (clear, draw, present, copies) to its back end.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/d3d9.h"
#include "platform/d3d/d3d_null.h"

namespace platd3d {

class StateDevice;
class MemSurface;

// Every object a device creates. `total` is the caller's references plus the device's bindings (plus
// one for an implicit object the device owns); the object goes when it reaches 0. While the caller
// holds a reference the object also holds one on its device.
class Child {
public:
    // How an object is held: a caller's object (one reference at creation), an implicit object the
    // device owns (no reference until the caller asks for it), or a part of another object (a texture
    // level) that uses its owner's counts.
    enum Holding { kCallerObject = 0, kImplicitObject = 1, kPartObject = 2 };
    Child(StateDevice* device, D3DPOOL pool, DWORD usage, int holding);
    virtual ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ULONG AddRefChild();
    ULONG ReleaseChild();
    // A binding by the device keeps the object alive without counting as a caller's reference. Inline,
    // so that a set through a final class that keeps these (buffers, shaders, declarations) makes no call.
    virtual void Bind() { total.fetch_add(1); }
    virtual void Unbind() {
        if (total.fetch_sub(1) == 1) delete this;
    }
    // The implicit objects (back buffer, depth-stencil, swap chain): the device's ownership ends.
    void Disown();

    // One line for leak reports: "texture 256x256 fmt 21 pool 0 refs 1".
    virtual void Describe(char* text, int size) = 0;
    // The object that holds the count (a texture for its surfaces).
    virtual Child* Owner() { return this; }
    // GetDevice for every resource: the device, with a reference for the caller.
    HRESULT DeviceTo(IDirect3DDevice9** out);

    StateDevice* device;
    Child* prevLive = nullptr;  // the device's list of live children
    Child* nextLive = nullptr;
    std::atomic<int> refs;
    std::atomic<int> total;
    D3DPOOL pool;
    DWORD usage;
    int holding;
    std::atomic<uint32_t> version{1};  // bumped when the CPU copy changes; the GPU back end re-uploads
    void* gpu = nullptr;               // the back end's object for this child
    // The version the back end's copy holds (it sets it as it refreshes; 0: none or no back-end copy).
    std::atomic<uint32_t> copied{0};
    // What the writing locks of one surface changed since the back end's copy was made, as one rectangle:
    // the changes took the version from `from` to `to`. A back end whose copy holds `from` while the
    // version is still `to` refreshes only the rectangle; any other change moves the version on, and the
    // whole object is refreshed.
    struct RectChange {
        uint32_t from = 0, to = 0;
        MemSurface* surface = nullptr;
        RECT rect{};
    };
    // Records the rectangle a writing lock of surface changed and moves the version on. The record is
    // joined to the last one while nothing else changed the object and the back end's copy still holds
    // the version before them, so that the back end refreshes only what the locks wrote since its copy.
    void RecordRectChange(MemSurface* surface, const RECT& rect);
    // The record, whole: a loading thread's lock may be writing it while the back end reads it on its
    // own thread.
    RectChange RectChangeRecorded();

private:
    std::mutex rectChangeLock_;  // over rectChange_, and the version's move that publishes it
    RectChange rectChange_;
};

// A mix-in that answers the interface's counting calls with the child's.
template <class Interface>
class Counted : public Interface, public Child {
public:
    Counted(StateDevice* device, D3DPOOL pool, DWORD usage, int holding) : Child(device, pool, usage, holding) {}
    ULONG AddRef() override { return Owner()->AddRefChild(); }
    ULONG Release() override { return Owner()->ReleaseChild(); }
};

// Bytes written after each locked range; damage to them at unlock is an overrun.
enum { kLockGuardBytes = 32 };
constexpr uint8_t kLockGuardFill = 0xFD;

// A locked range's private copy: the caller writes here, unlock checks the guard and copies back. A
// surface lock copies only its rectangle, so it costs what the rectangle holds.
struct Staging {
    uint8_t* bytes = nullptr;
    UINT capacity = 0;
    int Reserve(UINT size);  // 1 on success
    ~Staging();
};
// Fills the guard after size bytes; CheckGuard reports damage (naming the object) and counts it. 1 when
// intact. Objects are described only when something is reported, so locks cost no formatting.
void ArmGuard(uint8_t* bytes, UINT size);
int CheckGuard(const uint8_t* bytes, UINT size, Child* object);

class MemTexture;
class MemCubeTexture;

// A clear of a surface that is not written into its bytes yet. On a colour surface flags is
// D3DCLEAR_TARGET and colour applies; on a depth-stencil surface flags holds D3DCLEAR_ZBUFFER and/or
// D3DCLEAR_STENCIL, and z (0 to 1) and stencil apply.
struct PendingClear {
    RECT rect;  // inside the surface, not empty
    DWORD flags;
    D3DCOLOR colour;
    float z;
    DWORD stencil;
};

// A surface: a level of a texture (then its count is the texture's), an implicit back buffer or
// depth-stencil surface. Its pixels live in memory with `pitch` bytes per row. Clears on the memory back
// end are only recorded; they are written when something needs the bytes, and everything that reads or
// writes the pixels goes through Pixels() (or PixelsToOverwrite()), so it sees exactly what clearing at
// once would have left. Nothing reads a frame that no one locks, copies or reads back, so its clears
// cost no memory traffic. For the same reason a render target or depth-stencil surface (which cannot be
// locked) gets its memory only when its bytes are first needed: the targets of a headless frame, and every
// target the OpenGL back end draws on the GPU, usually never hold any.
class MemSurface final : public Counted<IDirect3DSurface9> {
public:
    MemSurface(StateDevice* device, Child* container, const D3DSURFACE_DESC& desc, int holding);
    ~MemSurface() override;
    // Whether the memory was had (a target's comes later, at its first use).
    int Allocated() const { return bits_ != nullptr || onDemand_; }

    // The bytes with every pending clear written: for reading, or for writing part of the pixels. Null
    // (reported) when a target's memory cannot be had at its first use.
    uint8_t* Pixels();
    // The bytes for a writer that replaces every pixel (not the row padding): pending clears are dropped.
    // Null as Pixels().
    uint8_t* PixelsToOverwrite();
    // Records a clear; a later clear that covers an earlier one and sets the same parts of the pixel
    // replaces it, so a frame's repeated full clears keep one record. When the records are full they are
    // written first.
    void ClearLater(const PendingClear& clear);
    // A copy from source rectangle s of `from` to rectangle d of this surface (same layout) made as clears
    // when the source's pixels are still only clears: one colour copies as a clear of d, and a whole
    // surface whose first clear set every byte copies as its list of clears. 1 when done so, else 0 (the
    // caller copies bytes).
    int CopyClearsFrom(MemSurface* from, const RECT& s, const RECT& d);
    int PendingClearCount() const { return pendingCount_; }

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return DeviceTo(out); }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    Child* Owner() override { return container ? container : this; }
    void Bind() override;
    void Unbind() override;
    void Describe(char* text, int size) override;

    Child* container;  // the texture, or null
    UINT level = 0;    // its level and cube face in the container
    UINT face = 0;
    D3DSURFACE_DESC desc;
    UINT pitch;
    UINT rows;
    int locked = 0;
    DWORD lockFlags = 0;
    Staging staging;
    // The locked rectangle (pixels) and its place in the memory: its first row and byte, and its rows
    // and bytes a row; the staging copy steps its rows by stagingPitch.
    RECT lockRect{};
    UINT lockRow = 0, lockColumn = 0, lockRows = 0, lockRowBytes = 0, stagingPitch = 0;

private:
    enum { kMaxPendingClears = 8 };
    int CoversSurface(const RECT& r) const;
    // Whether a clear sets every byte of the pixels it covers (then what lay under it does not matter).
    int SetsWholePixels(const PendingClear& clear) const;
    // The memory, allocated now if the surface has none yet; null (reported) when it cannot be had.
    uint8_t* Bytes();
    // 0 when the clears could not be written for want of memory (they are dropped).
    int WritePendingClears();
    void WriteClear(const PendingClear& clear);

    uint8_t* bits_ = nullptr;
    bool onDemand_ = false;  // a target whose memory is allocated at its first use
    PendingClear pending_[kMaxPendingClears];
    int pendingCount_ = 0;
};

class MemTexture final : public Counted<IDirect3DTexture9> {
public:
    MemTexture(StateDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
               D3DPOOL pool);
    ~MemTexture() override;
    int Allocated() const;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return DeviceTo(out); }
    DWORD GetLevelCount() override { return levelCount; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    void Describe(char* text, int size) override;

    enum { kMaxLevels = 14 };
    UINT levelCount;
    D3DFORMAT format;
    MemSurface* levels[kMaxLevels] = {};
};

class MemCubeTexture final : public Counted<IDirect3DCubeTexture9> {
public:
    MemCubeTexture(StateDevice* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~MemCubeTexture() override;
    int Allocated() const;

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return DeviceTo(out); }
    DWORD GetLevelCount() override { return levelCount; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    void Describe(char* text, int size) override;

    UINT levelCount;
    D3DFORMAT format;
    MemSurface* faces[6][MemTexture::kMaxLevels] = {};
};

// The bytes of a vertex or index buffer and its nested locks.
//
// A new buffer reads as zero, but its bytes are filled only when something could read them: a loader
// that creates a buffer and fills it whole through one D3DLOCK_DISCARD lock never pays for the fill.
// A writing lock that reaches the buffer's end while no other lock is held hands out the buffer's own
// bytes (the guard that catches overruns lies in slack behind the end); any other lock goes through a
// staging copy, so that writes past a range inside the buffer, or through a read-only lock, never reach
// it.
class BufferStore {
public:
    int Init(UINT size);
    ~BufferStore();
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags, Child* object);
    HRESULT Unlock(Child* object, std::atomic<uint32_t>& version);
    // The buffer's bytes for a reader (the GL upload): a buffer never locked reads as zero.
    const uint8_t* Contents();

    enum { kMaxNestedLocks = 4 };
    struct LockRecord {
        UINT offset, size;
        DWORD flags;
        Staging* staging;
        bool inPlace;  // the caller writes the buffer's own bytes
    };
    uint8_t* bytes = nullptr;  // size bytes, then kLockGuardBytes of slack for the in-place guard
    UINT size = 0;
    bool unfilled = false;  // no byte written yet: they read as zero once filled
    int lockDepth = 0;
    LockRecord locks[kMaxNestedLocks] = {};
    Staging staging[kMaxNestedLocks];
    std::mutex mutex;
};

class MemVertexBuffer final : public Counted<IDirect3DVertexBuffer9> {
public:
    MemVertexBuffer(StateDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return DeviceTo(out); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    void Describe(char* text, int size) override;

    DWORD fvf;
    BufferStore store;
};

class MemIndexBuffer final : public Counted<IDirect3DIndexBuffer9> {
public:
    MemIndexBuffer(StateDevice* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDevice(IDirect3DDevice9** out) override { return DeviceTo(out); }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
    void Describe(char* text, int size) override;

    D3DFORMAT format;
    BufferStore store;
};

class MemVertexDeclaration final : public Counted<IDirect3DVertexDeclaration9> {
public:
    MemVertexDeclaration(StateDevice* device, const D3DVERTEXELEMENT9* elements, UINT count);
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    void Describe(char* text, int size) override;

    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH];
    UINT count;                // without the end marker
    uint32_t streamsUsed = 0;  // bit n: an element reads stream n
};

// Vertex and pixel shaders: the GLSL source is kept, in the run's table of shader texts (each text once,
// kept to the end of the run: every device start makes the same texts for its effects again).
template <class Interface>
class MemShader final : public Counted<Interface> {
public:
    MemShader(StateDevice* device, const char* text, int pixel);
    void Describe(char* text, int size) override;

    const char* source;
    int pixel;
};
typedef MemShader<IDirect3DVertexShader9> MemVertexShader;
typedef MemShader<IDirect3DPixelShader9> MemPixelShader;

class MemSwapChain final : public Counted<IDirect3DSwapChain9> {
public:
    explicit MemSwapChain(StateDevice* device);
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) override;
    void Describe(char* text, int size) override;
};

// Converts an interface pointer made by a stand-in device into its object.
MemSurface* AsSurface(IDirect3DSurface9* surface);
Child* AsTextureChild(IDirect3DBaseTexture9* texture);

// A draw after validation, handed to the back end.
struct DrawCall {
    NullD3DCall call;
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    UINT vertexCount;     // vertices the primitives use
    UINT startVertex;     // DrawPrimitive
    INT baseVertex;       // DrawIndexedPrimitive
    UINT minIndex;
    UINT numVertices;
    UINT startIndex;
    const void* upData;   // DrawPrimitiveUP
    UINT upStride;
};

// The vertices a number of primitives of a type use; 0 for an unknown type.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Writes a colour (0xAARRGGBB) into count pixels of a format; 0 when the format cannot be cleared.
int FillPixels(uint8_t* row, D3DFORMAT format, UINT count, D3DCOLOR colour);

// The capabilities every back end starts from: hardware transform, table and vertex fog, cube maps, eight
// texture stages, every stream, this device's render targets and constants, shader model 3. A back end
// sets its own texture size and primitive limits on top.
D3DCAPS9 BaseCaps();

class StateDevice : public IDirect3DDevice9 {
public:
    StateDevice(IDirect3D9* creator, const D3DCAPS9& caps, DWORD behaviour);
    ~StateDevice() override;
    // Makes the implicit objects for the presentation parameters (sizes already filled in).
    HRESULT Start(const D3DPRESENT_PARAMETERS& parameters);

    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, void* destWindow, const void* dirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override;

    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateVertexShader(const char* source, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const char* source, IDirect3DPixelShader9** shader) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    void SetBothShaderConstantsF(UINT start, const float* data, UINT count, HRESULT results[2]);
    void SetShaders(IDirect3DVertexShader9* vertex, IDirect3DPixelShader9* pixel);

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;

    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    BOOL ShowCursor(BOOL show) override;

    // The live-children list (any thread).
    void Register(Child* child);
    void Unregister(Child* child);
    // A caller's first reference on a child takes one on the device; its last gives it back.
    void ChildReferenced() { refs_.fetch_add(1); }
    void ChildUnreferenced() { Release(); }
    // A child is going (any thread): the back end lets go of its own object for it.
    virtual void ChildDestroyed(Child* child) {}
    // Children the caller still references in the default pool, described into text (may be null).
    int DefaultPoolHeld(char* text, int size);
    int LiveChildren();
    // Locks are counted and can be failed by the null back end's script like any call.
    HRESULT EnterLock() { return Enter(NULLD3D_LOCK); }

    // State the back ends read.
    enum { kMaxRenderTargets = 2, kVertexConstants = 256, kPixelConstants = 224, kTransformSlots = 2 + 8 + 1 };
    enum { kWorldTransformSlot = kTransformSlots - 1 };
    struct Stream {
        MemVertexBuffer* buffer;
        UINT offset, stride;
    };
    D3DPRESENT_PARAMETERS presentation{};
    D3DCAPS9 caps{};
    DWORD behaviour;
    DWORD renderStates[D3D_RENDERSTATE_COUNT];
    DWORD samplerStates[D3D_SAMPLER_COUNT][D3D_SAMPLERSTATE_COUNT];
    DWORD stageStates[D3D_TEXTURESTAGE_COUNT][D3D_TEXTURESTAGESTATE_COUNT];
    // The copy of the three tables above this device keeps for a caller (PlatD3DKeepStateMirror), or null.
    PlatD3DStateMirror* mirror = nullptr;
    // Keeps the mirror (null: none), handing it the render-state table; the one kept before loses it.
    void KeepMirror(PlatD3DStateMirror* kept);
    void FillMirror();
    Child* textures[D3D_SAMPLER_COUNT] = {};
    IDirect3DBaseTexture9* textureInterfaces[D3D_SAMPLER_COUNT] = {};
    D3DMATRIX transforms[kTransformSlots];  // view, projection, texture 0-7, world
    D3DVIEWPORT9 viewport{};
    D3DMATERIAL9 material{};
    MemSurface* renderTargets[kMaxRenderTargets] = {};
    MemSurface* depthStencil = nullptr;
    MemVertexDeclaration* declaration = nullptr;
    Stream streams[D3D_STREAM_COUNT] = {};
    MemIndexBuffer* indices = nullptr;
    MemVertexShader* vertexShader = nullptr;
    MemPixelShader* pixelShader = nullptr;
    uint32_t constantSets[2] = {};  // vertex, pixel (PlatD3DConstantSetCounts)
    float vertexConstants[kVertexConstants][4] = {};
    float pixelConstants[kPixelConstants][4] = {};
    BOOL softwareVertexProcessing = 0;
    D3DGAMMARAMP gammaRamp{};
    BOOL cursorShown = 1;
    int inScene = 0;
    int presents = 0;
    // Bits of what changed since the back end last applied it.
    uint32_t dirtyRenderStates[D3D_RENDERSTATE_COUNT / 32] = {};
    uint32_t dirtySamplers = 0;   // bit per sampler
    uint32_t dirtyStages = 0;     // bit per stage
    uint32_t dirtyTextures = 0;   // bit per stage
    int dirtyTransforms = 1, dirtyViewport = 1, dirtyTargets = 1, dirtyConstants = 1;
    // The constant registers set since the back end last sent them: [first, end) of each bank, empty
    // while first >= end (all of them while dirtyConstants is set).
    UINT vertexConstantsFirst = kVertexConstants, vertexConstantsEnd = 0;
    UINT pixelConstantsFirst = kPixelConstants, pixelConstantsEnd = 0;
    void ForgetSentConstants() {
        vertexConstantsFirst = kVertexConstants;
        pixelConstantsFirst = kPixelConstants;
        vertexConstantsEnd = pixelConstantsEnd = 0;
    }

    MemSurface* backBuffer = nullptr;
    MemSurface* autoDepthStencil = nullptr;
    MemSwapChain* swapChain = nullptr;

    static int TransformSlot(D3DTRANSFORMSTATETYPE state);

protected:
    // Back-end work, called after validation.
    virtual HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    virtual HRESULT DoDraw(const DrawCall& draw) = 0;
    virtual HRESULT DoPresent() = 0;
    virtual HRESULT DoStretchRect(MemSurface* source, const RECT& sourceRect, MemSurface* dest, const RECT& destRect,
                                  D3DTEXTUREFILTERTYPE filter);
    virtual HRESULT DoReadBack(MemSurface* renderTarget, MemSurface* destination);
    virtual HRESULT DoBeginScene() { return D3D_OK; }
    // Called after a successful Reset made the new implicit objects.
    virtual HRESULT DoReset() { return D3D_OK; }
    // The display for a presentation, before Reset changes anything: full screen sets the display's mode of
    // the back buffer's size and refresh (D3DERR_NOTAVAILABLE when the display has none: nothing changes),
    // windowed gives the desktop mode back.
    virtual HRESULT DoDisplayMode(const D3DPRESENT_PARAMETERS&) { return D3D_OK; }
    // Unbinds everything and drops the implicit objects; a back end's destructor calls it first, so
    // that the children going meet the back end still standing.
    void Shutdown();
    // Filled-in presentation parameters: width, height and format 0 are taken from the window.
    virtual void FillPresentation(D3DPRESENT_PARAMETERS* parameters) = 0;

    // The null back end's recorder and failure script; the GPU back end leaves them null.
    HRESULT Enter(NullD3DCall call) {
        if (!callCounts_) return D3D_OK;
        CountCall(call);
        return *failArmed_ ? Scripted(call) : D3D_OK;
    }
    // Buffers may be locked and resources made on a loading thread while the main thread draws: those
    // counts are added atomically. State sets and draws come only from the thread that owns the device,
    // so their counts (each its own int) take a plain add, which keeps a draw free of locked instructions.
    void CountCall(NullD3DCall call) {
        if (call >= NULLD3D_SETRENDERSTATE && call <= NULLD3D_DRAWPRIMITIVEUP)
            ++callCounts_[call];
        else
            std::atomic_ref<int>(callCounts_[call]).fetch_add(1, std::memory_order_relaxed);
    }
    virtual HRESULT Scripted(NullD3DCall call) { return D3D_OK; }
    int* callCounts_ = nullptr;
    const int* failArmed_ = nullptr;
    // Where a mirror's direct render-state sets are counted without a recorder.
    int uncountedRenderStateSets_ = 0;
    // The device's state for TestCooperativeLevel, Present and Reset (the GPU back end never loses it).
    virtual HRESULT Cooperative() { return D3D_OK; }
    virtual void SetCooperative(HRESULT result) {}

private:
    void SetDefaultStates();
    void UnbindAll();
    HRESULT MakeImplicitObjects();
    void DropImplicitObjects();
    HRESULT ValidateStreams(const DrawCall& draw);
    // Validates a draw and hands it to the back end. The bindings' limits are worked out when a binding
    // changes, so a draw inside them costs two compares; one outside them takes ValidateStreams, which
    // names what is wrong.
    HRESULT CheckedDraw(const DrawCall& draw, uint64_t vertexEnd, uint64_t indexEnd);
    void WorkOutDrawLimits();
    void ForgetDrawLimits() { drawLimitsKnown_ = false; }
    [[gnu::noinline]] HRESULT DrawIndexedPrimitiveChecked(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                                          UINT vertexCount, UINT startIndex, UINT primitiveCount);
    [[gnu::noinline]] void SetShaderConstantsSeparately(UINT start, const float* data, UINT count, HRESULT results[2]);
    void BindSurface(MemSurface** slot, MemSurface* surface);

    // What the bound declaration, streams and index buffer let a draw read: vertices [0, vertexLimit)
    // of every stream the declaration reads, indices [0, indexLimit) (0 when nothing is bound).
    bool drawLimitsKnown_ = false;
    uint64_t drawVertexLimit_ = 0;
    uint64_t drawIndexLimit_ = 0;

    IDirect3D9* creator_;
    std::atomic<int> refs_{1};
    std::mutex liveLock_;
    Child* live_ = nullptr;
};

// The parts of the Direct3D object both back ends share: its reference count, its one adapter, and the
// format rules every device keeps.
class AdapterObject : public IDirect3D9 {
public:
    explicit AdapterObject(const char* driver) : driver_(driver) {}
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override;

protected:
    // D3D_OK when the format can serve the usage and resource type at all: a known format, depth formats
    // only for depth-stencil use and never in cube textures, no render targets of depth or block formats.
    // Otherwise D3DERR_NOTAVAILABLE. A back end adds its own refusals.
    static HRESULT CheckFormatRules(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type);

private:
    const char* driver_;
    std::atomic<int> refs_{1};
};

}  // namespace platd3d
