// The movie player: reads the token list, opens the movie on the display and runs the playback loop.
#include "engine/pc/zefmv.h"

#include <cstdarg>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/render/d3dcalls.h"
#include "engine/pc/dsplay_bink.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zesound.h"
#include "platform/d3d9.h"
#include "platform/hostpath.h"

namespace {

struct FmvRequest {
    const char* name;
    ZeFmvCallback callback;
};

int s_movieSkipped = 0;

// Reads the list into the request. An unknown token is reported and ends the reading: how many values
// follow it is not known, so nothing after it can be read safely.
int FmvReadTokens(int token, va_list args, FmvRequest* request) {
    request->name = nullptr;
    request->callback = nullptr;
    for (int position = 1;; ++position, token = va_arg(args, int)) {
        switch (token) {
            case ZE_FMV_END: return 1;
            case ZE_FMV_NAME: request->name = va_arg(args, const char*); break;
            case ZE_FMV_CALLBACK: request->callback = va_arg(args, ZeFmvCallback); break;
            case 0:
            case 3:
            case 9:
            case 10: break;
            case 4:
            case 5:
            case 6: (void)va_arg(args, int); break;
            case 8:
                (void)va_arg(args, int);
                (void)va_arg(args, int);
                break;
            default:
                ZE_ERROR("Invalid %d%s token '%d' for ZeFmvPlayV", position, ZeFmvOrdinalSuffix(position), token);
                return 0;
        }
    }
}

// The movie's host path: the name with the extension of its file name (the text from its last ".")
// replaced by ".bik", resolved under the data roots. 0 when it is too long or not found (reported).
int FmvMoviePath(const char* name, char* path, int pathSize) {
    char movie[260];
    const char* fileName = name;
    for (const char* at = name; *at; ++at)
        if (*at == '\\' || *at == '/') fileName = at + 1;
    const char* dot = strrchr(fileName, '.');
    const size_t stem = dot ? (size_t)(dot - name) : strlen(name);
    if (stem + sizeof ".bik" > sizeof movie) {
        ZE_ERROR("ZeFmvPlayV - movie name too long: %.64s...", name);
        return 0;
    }
    memcpy(movie, name, stem);
    memcpy(movie + stem, ".bik", sizeof ".bik");
    if (!PlatPathResolve(movie, PLAT_PATH_READ, path, pathSize)) {
        ZE_ERROR("ZeFmvPlayV - cannot find the movie \"%s\"", movie);
        return 0;
    }
    return 1;
}

// The render target and depth-stencil surface in use when the playback starts, set back at its close.
struct FmvSavedTargets {
    IDirect3DSurface9* renderTarget;
    IDirect3DSurface9* depthStencil;
};

void FmvPlaybackOpen(IDirect3DDevice9* device, FmvSavedTargets* saved) {
    saved->renderTarget = nullptr;
    saved->depthStencil = nullptr;
    if (!device) return;
    if (FAILED(d3dGetRenderTarget(0, &saved->renderTarget))) saved->renderTarget = nullptr;
    if (FAILED(d3dGetDepthStencilSurface(&saved->depthStencil))) saved->depthStencil = nullptr;
}

// Closes the display, sets back the saved depth-stencil surface and render target (releasing the
// references kept), clears to opaque black at depth 1.0 and presents.
void FmvPlaybackClose(IDirect3DDevice9* device, VideoDisplay* display, FmvSavedTargets* saved) {
    VideoDisplayClose(display);
    if (!device) return;
    if (saved->depthStencil) {
        d3dSetDepthStencilSurface(saved->depthStencil);
        saved->depthStencil->Release();
    }
    if (saved->renderTarget) {
        d3dSetRenderTarget(0, saved->renderTarget);
        saved->renderTarget->Release();
    }
    d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    d3dPresent(nullptr, nullptr, nullptr, nullptr);
}

// Drains the window's messages. Returns 0 once the window has been closed (the pump took the quit
// message, or the quit flag is set): the program is quitting, so the movie ends.
int FmvPumpMessages() { return ZePumpMessages() && !ze_quit_flag; }

}  // namespace

const char* ZeFmvOrdinalSuffix(int position) {
    const int lastTwo = position % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return "th";
    switch (position % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

int ZeFmvMovieSkipped() { return s_movieSkipped; }

int ZeFmvPlayV(int token, ...) {
    s_movieSkipped = 0;
    FmvRequest request;
    va_list args;
    va_start(args, token);
    const int listRead = FmvReadTokens(token, args, &request);
    va_end(args);
    if (!listRead) return 0;

    char path[4096];
    const int named = request.name && FmvMoviePath(request.name, path, sizeof path);
    // The device layer's device (null before it is made: no picture) and the sound device's interface
    // (null without a sound device: no sound).
    IDirect3DDevice9* device = ZeD3DDevice;
    FmvSavedTargets saved;
    FmvPlaybackOpen(device, &saved);
    VideoDisplay* display = VideoDisplayOpen(device, ZeSoundDevice.dsound, 1, 0);
    const int opened = display && named && VideoDisplayOpenMovie(display, path);
    if (opened) {
        while (VideoDisplayFrameStep(display)) {
            if (!FmvPumpMessages()) break;
            if (!request.callback) continue;
            const int answer = request.callback();
            if (answer == ZE_FMV_CALLBACK_STOP) break;
            if (answer == ZE_FMV_CALLBACK_SKIPPED) s_movieSkipped = 1;
        }
    }
    FmvPlaybackClose(device, display, &saved);
    return opened;
}
