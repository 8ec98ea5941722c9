// The "null" Direct3D back end: the shared state device over plain memory, with a recorder and a
// failure script for tests. It never needs a display.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/d3d/d3d_backends.h"
#include "platform/d3d/d3d_objects.h"
#include "platform/d3d/d3d_null.h"
#include "platform/report.h"
#include "platform/winuser.h"

using namespace platd3d;

namespace {

// Simulates a Direct3D 9 adapter and device steered by one global script, g, which tests edit
// through the NullD3D functions. PlatD3DNullCreate hands out the adapter, whose CreateDevice
// checks the request against the script and starts a NullDevice. That device points its call
// counters and its armed flag into g, so tests and devices work on the same numbers. The base
// StateDevice keeps the state, and the overrides here answer from the script, choose the display
// mode and write draw records. Failures must be scripted before the call they should hit, and the
// log read before it is cleared.
enum { kMaxModes = 64, kMaxRefusals = 16, kMaxDraws = 4096 };

struct Refusal {
    D3DFORMAT format;
    DWORD usage;
};

// Plain data, so one memset can empty it. The single instance is static: a reset rewrites it in
// place, and addresses that devices hold into it stay good.
struct Script {
    int callCounts[NULLD3D_CALL_COUNT];
    // 1 while at least one entry of failTimes is above zero. TakeScripted and NullD3DFailCall both
    // recompute it, so code that changes failTimes elsewhere must do the same.
    int failArmed;
    // Failures still to be handed out for each call; 0 means the call runs normally and its
    // failResults entry is not read.
    int failTimes[NULLD3D_CALL_COUNT];
    HRESULT failResults[NULLD3D_CALL_COUNT];
    HRESULT cooperative;
    D3DDISPLAYMODE desktop;
    D3DDISPLAYMODE displayMode;  // the mode the display shows: the desktop's unless a full-screen device set one
    D3DDISPLAYMODE modes[2][kMaxModes];  // X8R8G8B8, R5G6B5
    int modeCounts[2];
    D3DCAPS9 caps;
    Refusal refusals[kMaxRefusals];
    int refusalCount;
    int windowWidth, windowHeight;
    // Draws counted since the log was emptied, and also the next free slot in g_draws. It stops at
    // kMaxDraws.
    int drawCount;
};

Script g;
// The draw records live outside the script, so a script reset does not clear all of them: only those
// below g.drawCount are read, and recording restarts that count, so each one read was written first.
NullD3DDraw g_draws[kMaxDraws];
// Not recursive, so a function that takes it must not call another that does while holding it.
std::mutex g_modesLock;
// Draws are written into g_draws (else only counted). A test program's choice, kept across script resets.
int g_recordDraws = 0;

// Index into Script::modes and modeCounts, or -1 for a format without a mode list. Callers must
// test for -1 before indexing.
int ModeList(D3DFORMAT format) {
    if (format == D3DFMT_X8R8G8B8) return 0;
    if (format == D3DFMT_R5G6B5) return 1;
    return -1;
}

// Takes no lock itself, because NullD3DResetScript already holds g_modesLock when it calls here.
void DefaultScript() {
    memset(&g, 0, sizeof g);
    g.cooperative = D3D_OK;
    g.desktop = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    g.displayMode = g.desktop;
    static const UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
    static const UINT kRates[] = {60, 75, 85};
    // Six sizes at three rates give 18 modes per list, ordered by size and then by rate: index 4
    // is 800 x 600 at 75 Hz. The memset above left modeCounts at 0, so it can serve as the write
    // position.
    for (int list = 0; list < 2; ++list) {
        D3DFORMAT format = list == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        for (const auto& size : kSizes)
            for (UINT rate : kRates) g.modes[list][g.modeCounts[list]++] = D3DDISPLAYMODE{size[0], size[1], rate, format};
    }
    g.caps = BaseCaps();
    g.caps.MaxTextureWidth = g.caps.MaxTextureHeight = 4096;
    g.caps.MaxPrimitiveCount = 0xFFFFF;
    g.windowWidth = 1024;
    g.windowHeight = 768;
}

// Its constructor fills the script during static initialisation, after g, which is defined above
// it.
struct ScriptStart {
    ScriptStart() { DefaultScript(); }
} s_scriptStart;

// Uses up one scripted failure of the call, if there is one, and returns its result. With
// failTimes at 2, two calls get the scripted result and the third gets D3D_OK.
HRESULT TakeScripted(NullD3DCall call) {
    if (g.failTimes[call] <= 0) return D3D_OK;
    HRESULT result = g.failResults[call];
    if (--g.failTimes[call] == 0) {
        g.failArmed = 0;
        // Another call may still have failures left, so the flag drops to 0 only when the whole
        // table is spent.
        for (int t : g.failTimes) g.failArmed |= t > 0;
    }
    return result;
}

// Size must match exactly; a refresh rate of 0 accepts any rate. With the default lists 800 x 600
// at 0 Hz is found, while 800 x 600 at 72 Hz is not.
int FullScreenModeOffered(const D3DPRESENT_PARAMETERS& p) {
    int list = ModeList(p.BackBufferFormat);
    if (list < 0) return 0;
    std::lock_guard<std::mutex> hold(g_modesLock);
    for (int i = 0; i < g.modeCounts[list]; ++i) {
        const D3DDISPLAYMODE& m = g.modes[list][i];
        if (m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight &&
            (p.FullScreen_RefreshRateInHz == 0 || m.RefreshRate == p.FullScreen_RefreshRateInHz))
            return 1;
    }
    return 0;
}

// The display for a presentation: full screen shows the offered mode of the back buffer's size and refresh
// (D3DERR_NOTAVAILABLE, changing nothing, when the adapter has none); windowed shows the desktop's again.
HRESULT ShowDisplayMode(const D3DPRESENT_PARAMETERS& p) {
    // Asked before the lock below is taken, since FullScreenModeOffered locks the same mutex.
    if (!p.Windowed && !FullScreenModeOffered(p)) return D3DERR_NOTAVAILABLE;
    std::lock_guard<std::mutex> hold(g_modesLock);
    g.displayMode = p.Windowed ? g.desktop
                               : D3DDISPLAYMODE{p.BackBufferWidth, p.BackBufferHeight, p.FullScreen_RefreshRateInHz,
                                                p.BackBufferFormat};
    return D3D_OK;
}

// Fills in what a windowed caller left open. Full-screen parameters pass unchanged, so they must
// name their own size and format.
void FillFromWindow(D3DPRESENT_PARAMETERS* p) {
    if (!p->Windowed) return;
    if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
        // The window stand-in's window, or the virtual window for any other handle.
        RECT client;
        int w = g.windowWidth, h = g.windowHeight;
        // An empty client area counts as no answer, and the virtual window's size stays in use.
        if (GetClientRect(static_cast<HWND>(p->hDeviceWindow), &client) && client.right > 0 && client.bottom > 0) {
            w = client.right;
            h = client.bottom;
        }
        // Each side is filled on its own: 640 x 0 over a 1024 x 768 window becomes 640 x 768.
        if (p->BackBufferWidth == 0) p->BackBufferWidth = (UINT)w;
        if (p->BackBufferHeight == 0) p->BackBufferHeight = (UINT)h;
    }
    if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = g.desktop.Format;
}

class NullDevice final : public StateDevice {
public:
    // Shares the script's counters and armed flag by address, so a reset or a newly scripted
    // failure reaches devices that already exist.
    NullDevice(IDirect3D9* creator, DWORD behaviour) : StateDevice(creator, g.caps, behaviour) {
        callCounts_ = g.callCounts;
        failArmed_ = &g.failArmed;
    }

protected:
    HRESULT DoDraw(const DrawCall& draw) override {
        // Draws past the limit still succeed but are neither counted nor recorded, so the log
        // keeps the oldest ones.
        if (g.drawCount >= kMaxDraws) return D3D_OK;
        // The slot is claimed before the recording test, so draws count even with recording off;
        // the slot then keeps its old contents.
        NullD3DDraw& r = g_draws[g.drawCount++];
        if (!g_recordDraws) return D3D_OK;
        r.call = draw.call;
        r.type = draw.type;
        r.start = draw.call == NULLD3D_DRAWINDEXEDPRIMITIVE ? draw.startIndex : draw.startVertex;
        r.primitiveCount = draw.primitiveCount;
        r.baseVertex = draw.baseVertex;
        r.stride = draw.call == NULLD3D_DRAWPRIMITIVEUP ? draw.upStride : streams[0].stride;
        // Interfaces are stored as plain pointers without a reference. A record can outlast its
        // objects, so compare these pointers and don't call through them later.
        r.declaration = declaration;
        r.stream0 = streams[0].buffer;
        r.offset0 = streams[0].offset;
        r.texture0 = textureInterfaces[0];
        r.renderTarget0 = renderTargets[0];
        r.vertexShader = vertexShader;
        r.world = transforms[kWorldTransformSlot];
        r.cullMode = renderStates[D3DRS_CULLMODE];
        memcpy(r.vertexConstants, vertexConstants, sizeof r.vertexConstants);
        r.stateDigest = StateDigest();
        return D3D_OK;
    }
    // FNV-1a over the state tables, the bindings and the constant registers.
    uint64_t StateDigest() const {
        uint64_t hash = 14695981039346656037ull;
        auto add = [&hash](const void* data, size_t bytes) {
            const unsigned char* p = static_cast<const unsigned char*>(data);
            for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
        };
        add(renderStates, sizeof renderStates);
        add(samplerStates, sizeof samplerStates);
        add(stageStates, sizeof stageStates);
        add(textureInterfaces, sizeof textureInterfaces);
        add(&vertexShader, sizeof vertexShader);
        add(&pixelShader, sizeof pixelShader);
        add(vertexConstants, sizeof vertexConstants);
        add(pixelConstants, sizeof pixelConstants);
        return hash;
    }
    HRESULT DoPresent() override { return D3D_OK; }
    void FillPresentation(D3DPRESENT_PARAMETERS* p) override { FillFromWindow(p); }
    HRESULT DoDisplayMode(const D3DPRESENT_PARAMETERS& p) override { return ShowDisplayMode(p); }
    HRESULT Scripted(NullD3DCall call) override { return TakeScripted(call); }
    HRESULT Cooperative() override { return g.cooperative; }
    // Writes the same field as NullD3DSetCooperativeLevel, so the level is shared by every null
    // device.
    void SetCooperative(HRESULT result) override { g.cooperative = result; }
};

class NullDirect3D final : public AdapterObject {
public:
    NullDirect3D() : AdapterObject("null") {}
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        std::lock_guard<std::mutex> hold(g_modesLock);
        *mode = g.desktop;
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        int list = ModeList(format);
        if (adapter != 0 || list < 0) return 0;
        std::lock_guard<std::mutex> hold(g_modesLock);
        return (UINT)g.modeCounts[list];
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override {
        int list = ModeList(format);
        std::lock_guard<std::mutex> hold(g_modesLock);
        // The list test comes before the index test, so modeCounts is not read at -1.
        if (adapter != 0 || list < 0 || !mode || index >= (UINT)g.modeCounts[list]) return D3DERR_INVALIDCALL;
        *mode = g.modes[list][index];
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (adapter != 0 || !caps || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
        *caps = g.caps;
        // The script holds one set of caps for both device types; only the copy is marked with the
        // type asked for.
        caps->DeviceType = type;
        return D3D_OK;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE rtype,
                              D3DFORMAT format) override {
        if (adapter != 0) return D3DERR_INVALIDCALL;
        HRESULT rules = CheckFormatRules(format, usage, rtype);
        if (FAILED(rules)) return rules;
        // Refusals only narrow what the format rules allow. One with usage bits 3 does not stop a
        // request with usage 1, as 1 & 3 is not 3.
        for (int i = 0; i < g.refusalCount; ++i)
            if (g.refusals[i].format == format && (usage & g.refusals[i].usage) == g.refusals[i].usage)
                return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** out) override {
        // Counted before any check, so rejected calls show in the log too.
        ++g.callCounts[NULLD3D_CREATEDEVICE];
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        // Comes ahead of the argument checks, so a call with bad arguments also uses up a scripted
        // failure; a null out does not.
        HRESULT scripted = TakeScripted(NULLD3D_CREATEDEVICE);
        if (FAILED(scripted)) return scripted;
        if (adapter != 0 || !p || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
        if (!(behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                           D3DCREATE_MIXED_VERTEXPROCESSING))) {
            PLAT_WARNING("CreateDevice - no vertex processing kind was chosen");
            return D3DERR_INVALIDCALL;
        }
        // Must precede the size and format checks, since a windowed caller may leave these at
        // zero. The values are written into the caller's structure.
        FillFromWindow(p);
        if (!p->Windowed && !FullScreenModeOffered(*p)) {
            PLAT_WARNING("CreateDevice - the adapter offers no full-screen mode %ux%u at %u Hz in format %u",
                         p->BackBufferWidth, p->BackBufferHeight, p->FullScreen_RefreshRateInHz, p->BackBufferFormat);
            return D3DERR_INVALIDCALL;
        }
        if (!PlatD3DFormatFind(p->BackBufferFormat) || !p->BackBufferWidth || !p->BackBufferHeight ||
            (p->EnableAutoDepthStencil && !PlatD3DFormatFind(p->AutoDepthStencilFormat)))
            return D3DERR_INVALIDCALL;
        if (p->BackBufferCount == 0) p->BackBufferCount = 1;
        // The result can be ignored: the mode was already checked above.
        ShowDisplayMode(*p);
        NullDevice* device = new NullDevice(this, behaviour);
        HRESULT hr = device->Start(*p);
        if (FAILED(hr)) {
            device->Release();
            return hr;
        }
        (void)focusWindow;
        *out = device;
        return D3D_OK;
    }
};

// An unchecked cast: the device must come from a back end built on StateDevice.
StateDevice* AsState(IDirect3DDevice9* device) { return static_cast<StateDevice*>(device); }

}  // namespace

IDirect3D9* PlatD3DNullCreate() {
    PlatD3DSetDisplayDescription("Null Direct3D device (no GPU)");
    return new NullDirect3D();
}

void NullD3DResetScript() {
    std::lock_guard<std::mutex> hold(g_modesLock);
    DefaultScript();
}

// Replaces what was scripted for this call rather than adding to it; other calls keep theirs.
void NullD3DFailCall(NullD3DCall call, HRESULT result, int times) {
    if (call < 0 || call >= NULLD3D_CALL_COUNT) return;
    g.failTimes[call] = times > 0 ? times : 0;
    g.failResults[call] = result;
    g.failArmed = 0;
    for (int t : g.failTimes) g.failArmed |= t > 0;
}

void NullD3DSetCooperativeLevel(HRESULT result) { g.cooperative = result; }

D3DDISPLAYMODE NullD3DDisplayMode() {
    std::lock_guard<std::mutex> hold(g_modesLock);
    return g.displayMode;
}

void NullD3DSetDesktopMode(const D3DDISPLAYMODE& mode) {
    std::lock_guard<std::mutex> hold(g_modesLock);
    g.desktop = mode;
}

// Replaces the whole list. Count is held to 0 to 64, and a count of 0 makes full-screen requests
// in this format fail. Each entry's Format is overwritten with the list's own.
void NullD3DSetModes(D3DFORMAT format, const D3DDISPLAYMODE* modes, int count) {
    int list = ModeList(format);
    if (list < 0) return;
    std::lock_guard<std::mutex> hold(g_modesLock);
    if (count > kMaxModes) count = kMaxModes;
    if (count < 0) count = 0;
    g.modeCounts[list] = count;
    for (int i = 0; i < count; ++i) {
        g.modes[list][i] = modes[i];
        g.modes[list][i].Format = format;
    }
}

// Points at the live script: edits show in the next GetDeviceCaps, and a reset puts the defaults
// back into the same storage.
D3DCAPS9* NullD3DCaps() { return &g.caps; }

// Refusals add up until a script reset; past 16, further ones are ignored.
void NullD3DRefuseFormat(D3DFORMAT format, DWORD usage) {
    if (g.refusalCount < kMaxRefusals) g.refusals[g.refusalCount++] = Refusal{format, usage};
}

void NullD3DSetWindowSize(int width, int height) {
    g.windowWidth = width;
    g.windowHeight = height;
}

// Leaves scripted failures armed and the old records in memory, out of reach until their slots are
// counted again.
void NullD3DClearLog() {
    memset(g.callCounts, 0, sizeof g.callCounts);
    g.drawCount = 0;
}

int NullD3DCallCount(NullD3DCall call) {
    return call >= 0 && call < NULLD3D_CALL_COUNT ? g.callCounts[call] : 0;
}

void NullD3DRecordDraws(int on) {
    g_recordDraws = on ? 1 : 0;
    // Restarting the count keeps slots claimed while recording was off from being read as records.
    g.drawCount = 0;
}

int NullD3DDrawCount() { return g.drawCount; }

// Points into static storage, so the record is overwritten once the log is emptied and new draws
// are recorded.
const NullD3DDraw* NullD3DDrawAt(int index) {
    return g_recordDraws && index >= 0 && index < g.drawCount ? &g_draws[index] : nullptr;
}

int NullD3DDefaultPoolHeld(IDirect3DDevice9* device, char* text, int textSize) {
    return device ? AsState(device)->DefaultPoolHeld(text, textSize) : 0;
}

int NullD3DLiveObjects(IDirect3DDevice9* device) { return device ? AsState(device)->LiveChildren() : 0; }

const D3DGAMMARAMP* NullD3DGammaRamp(IDirect3DDevice9* device) {
    return device ? &AsState(device)->gammaRamp : nullptr;
}

BOOL NullD3DCursorShown(IDirect3DDevice9* device) { return device ? AsState(device)->cursorShown : 0; }

int NullD3DPresentCount(IDirect3DDevice9* device) { return device ? AsState(device)->presents : 0; }

// Points at the device's own registers, not a snapshot, so it is good only while the device lives.
// Register n starts at float 4n: register 5 at index 20.
const float* NullD3DShaderConstants(IDirect3DDevice9* device, int pixel) {
    if (!device) return nullptr;
    StateDevice* state = AsState(device);
    return pixel ? &state->pixelConstants[0][0] : &state->vertexConstants[0][0];
}

IDirect3DVertexShader9* NullD3DVertexShader(IDirect3DDevice9* device) {
    return device ? AsState(device)->vertexShader : nullptr;
}

IDirect3DPixelShader9* NullD3DPixelShader(IDirect3DDevice9* device) {
    return device ? AsState(device)->pixelShader : nullptr;
}

// The kind is found at run time; a null shader fails both casts and gives null.
const char* NullD3DShaderSource(IDirect3DObject9* shader) {
    if (auto* vertex = dynamic_cast<MemVertexShader*>(shader)) return vertex->source;
    if (auto* pixel = dynamic_cast<MemPixelShader*>(shader)) return pixel->source;
    return nullptr;
}

const uint8_t* NullD3DSurfaceBytes(IDirect3DSurface9* surface, UINT* pitch) {
    if (!surface) return nullptr;
    MemSurface* s = AsSurface(surface);
    // Set before the bytes are fetched, so pitch is filled even when the result is null; a null
    // surface leaves it untouched.
    if (pitch) *pitch = s->pitch;
    return s->Pixels();
}

int NullD3DPendingClears(IDirect3DSurface9* surface) {
    return surface ? AsSurface(surface)->PendingClearCount() : 0;
}
