// The table of Direct3D back ends and the creation of the Direct3D object through the layer's chooser.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/d3d/d3d_backends.h"
#include "platform/d3d/d3d_objects.h"
#include "platform/report.h"
#include "platform/sys/backend_table.h"

namespace {

// The table's create functions return void*, so each wrapper first converts its result to
// IDirect3D9*; Direct3DCreate9 casts back to that same type.
void* CreateGl() { return PlatD3DGlCreate(); }
void* CreateNull() { return PlatD3DNullCreate(); }

// Row order is the order of preference: the automatic choice takes the first available row, so
// "gl" comes before "null", which has no availability test.
const PlatBackEnd kRows[] = {
    {"gl", PlatD3DGlAvailable, CreateGl},
    {"null", nullptr, CreateNull},
};

std::mutex s_lock;
char s_description[512] = "";

}  // namespace

const PlatBackEndTable PlatD3DBackEnds = {"Direct3D", "ZE_D3D_DRIVER", kRows, sizeof kRows / sizeof kRows[0]};

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // Checked before the chooser runs, so a refused version starts no back end.
    if (sdkVersion != D3D_SDK_VERSION) {
        PLAT_ERROR("Direct3DCreate9 - interface version %u, this layer serves %u", sdkVersion, D3D_SDK_VERSION);
        return nullptr;
    }
    return static_cast<IDirect3D9*>(PlatBackEndStart(PLAT_D3D));
}

// Null text is stored as an empty string, and text longer than 511 characters is cut to fit.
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
    // Answers from the local copy of the count, because the object may be gone by now.
    return (ULONG)(left < 0 ? 0 : left);
}

HRESULT AdapterObject::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) {
    if (adapter != 0 || !id) return D3DERR_INVALIDCALL;
    memset(id, 0, sizeof *id);
    snprintf(id->Driver, sizeof id->Driver, "%s", driver_);
    snprintf(id->Description, sizeof id->Description, "%s", PlatD3DDisplayDescription());
    return D3D_OK;
}

// Each test can only refuse: a known format with no usage flags passes unless it is a depth format
// asked for as a cube texture, and a block-compressed format fails only as a render target.
HRESULT AdapterObject::CheckFormatRules(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type) {
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(format);
    if (!info) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_DEPTHSTENCIL) && !info->isDepth) return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && (info->isDepth || info->blockCompressed)) return D3DERR_NOTAVAILABLE;
    if (type == D3DRTYPE_CUBETEXTURE && info->isDepth) return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

}  // namespace platd3d
