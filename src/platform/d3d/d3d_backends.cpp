// The table of Direct3D back ends and the choice between them, made once at start-up the way SDL
// chooses a video driver: the first available one unless a name is given.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/d3d/d3d_backends.h"
#include "platform/report.h"

namespace {

const PlatD3DBackend kBackends[] = {
    {"gl", PlatD3DGlAvailable, PlatD3DGlCreate},
    {"null", PlatD3DNullAvailable, PlatD3DNullCreate},
    {nullptr, nullptr, nullptr},
};

std::mutex s_lock;
const PlatD3DBackend* s_chosen = nullptr;
char s_description[512] = "";

void* DefaultSdlWindow(void* window) { return window; }
int DefaultClientSize(void*, int*, int*) { return 0; }

const PlatD3DWindowHooks kDefaultHooks = {DefaultSdlWindow, DefaultClientSize};
PlatD3DWindowHooks s_hooks = kDefaultHooks;

const PlatD3DBackend* ChooseFirstAvailable() {
    for (const PlatD3DBackend* b = kBackends; b->name; ++b)
        if (b->available()) return b;
    return nullptr;
}

}  // namespace

const PlatD3DBackend* PlatD3DBackends() { return kBackends; }

int PlatD3DSelectBackend(const char* name) {
    std::lock_guard<std::mutex> hold(s_lock);
    if (!name || !name[0]) {
        const PlatD3DBackend* b = ChooseFirstAvailable();
        if (!b) {
            PLAT_ERROR("PlatD3DSelectBackend - no graphics back end is available");
            return 0;
        }
        s_chosen = b;
        return 1;
    }
    for (const PlatD3DBackend* b = kBackends; b->name; ++b) {
        if (strcmp(b->name, name) != 0) continue;
        if (!b->available()) {
            PLAT_ERROR("PlatD3DSelectBackend - the graphics back end \"%s\" cannot run here", name);
            return 0;
        }
        s_chosen = b;
        return 1;
    }
    PLAT_ERROR("PlatD3DSelectBackend - there is no graphics back end named \"%s\"", name);
    return 0;
}

const char* PlatD3DBackendName() {
    std::lock_guard<std::mutex> hold(s_lock);
    if (!s_chosen) s_chosen = ChooseFirstAvailable();
    return s_chosen ? s_chosen->name : "";
}

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        PLAT_ERROR("Direct3DCreate9 - interface version %u, this layer serves %u", sdkVersion, D3D_SDK_VERSION);
        return nullptr;
    }
    const PlatD3DBackend* b;
    {
        std::lock_guard<std::mutex> hold(s_lock);
        if (!s_chosen) s_chosen = ChooseFirstAvailable();
        b = s_chosen;
    }
    if (!b) {
        PLAT_ERROR("Direct3DCreate9 - no graphics back end is available");
        return nullptr;
    }
    return b->create();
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
