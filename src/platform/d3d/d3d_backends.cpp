// The table of Direct3D back ends. The layer's chooser picks among them (headless or without a
// display: "null"); a caller may name one instead.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/backend.h"
#include "platform/d3d/d3d_backends.h"
#include "platform/d3d/d3d_objects.h"
#include "platform/report.h"

namespace {

void* CreateGl() { return PlatD3DGlCreate(); }
void* CreateNull() { return PlatD3DNullCreate(); }

const PlatBackEnd kBackends[] = {
    {"gl", PlatD3DGlAvailable, CreateGl},
    {"null", PlatD3DNullAvailable, CreateNull},
};
constexpr int kBackendCount = sizeof kBackends / sizeof kBackends[0];

std::mutex s_lock;
const PlatBackEnd* s_named = nullptr;  // the caller's choice, or null for the chooser
const char* s_used = "";
char s_description[512] = "";

void* DefaultSdlWindow(void* window) { return window; }
int DefaultClientSize(void*, int*, int*) { return 0; }

const PlatD3DWindowHooks kDefaultHooks = {DefaultSdlWindow, DefaultClientSize};
PlatD3DWindowHooks s_hooks = kDefaultHooks;

}  // namespace

int PlatD3DSelectBackend(const char* name) {
    std::lock_guard<std::mutex> hold(s_lock);
    if (!name || !name[0]) {
        s_named = nullptr;
        return 1;
    }
    for (const PlatBackEnd& row : kBackends) {
        if (strcmp(row.name, name) != 0) continue;
        if (!row.available()) {
            PLAT_ERROR("PlatD3DSelectBackend - the graphics back end \"%s\" cannot run here", name);
            return 0;
        }
        s_named = &row;
        return 1;
    }
    PLAT_ERROR("PlatD3DSelectBackend - there is no graphics back end named \"%s\"", name);
    return 0;
}

const char* PlatD3DBackendName() { return s_used; }

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        PLAT_ERROR("Direct3DCreate9 - interface version %u, this layer serves %u", sdkVersion, D3D_SDK_VERSION);
        return nullptr;
    }
    const PlatBackEnd* named;
    {
        std::lock_guard<std::mutex> hold(s_lock);
        named = s_named;
    }
    // Back ends take the lock themselves (the display description), so it is not held here.
    void* created = nullptr;
    const PlatBackEnd* used = nullptr;
    if (named) {
        created = named->create();
        used = created ? named : nullptr;
        if (!created) PLAT_ERROR("Direct3D: the %s back end failed to start", named->name);
    } else {
        used = PlatBackEndChoose("Direct3D", kBackends, kBackendCount, &created);
    }
    if (used) s_used = used->name;
    return static_cast<IDirect3D9*>(created);
}

void PlatD3DSetWindowHooks(const PlatD3DWindowHooks* hooks) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_hooks = hooks ? *hooks : kDefaultHooks;
    if (!s_hooks.sdlWindow) s_hooks.sdlWindow = DefaultSdlWindow;
    if (!s_hooks.clientSize) s_hooks.clientSize = DefaultClientSize;
}

const PlatD3DWindowHooks* PlatD3DGetWindowHooks() { return &s_hooks; }

void PlatD3DSetDisplayDescription(const char* text) {
    std::lock_guard<std::mutex> hold(s_lock);
    snprintf(s_description, sizeof s_description, "%s", text ? text : "");
}

const char* PlatD3DDisplayDescription() { return s_description; }

namespace platd3d {

ULONG AdapterObject::AddRef() { return (ULONG)++refs_; }

ULONG AdapterObject::Release() {
    int left = --refs_;
    if (left == 0) delete this;
    return (ULONG)(left < 0 ? 0 : left);
}

HRESULT AdapterObject::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    memset(id, 0, sizeof *id);
    snprintf(id->Driver, sizeof id->Driver, "%s", driver_);
    snprintf(id->Description, sizeof id->Description, "%s", PlatD3DDisplayDescription());
    return D3D_OK;
}

HRESULT AdapterObject::CheckFormatRules(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(format);
    if (!info) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !info->isDepth) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && (info->isDepth || info->blockCompressed)) return D3DERR_NOTAVAILABLE;
    if (type == D3DRTYPE_CUBETEXTURE && info->isDepth) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

}  // namespace platd3d
