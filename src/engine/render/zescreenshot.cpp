/*
 * Copies the shown picture into a system-memory texture and writes it, row by row, as a 32-bit
 * bitmap. Both public calls end in one routine that picks the source surface, checks its format,
 * settles the file name, reads the pixels back, locks the copy and writes headers and rows. Its
 * later failures jump to a single exit that frees what was made so far, so the order of those
 * steps matters. The size hook is the only state kept between calls.
 */
#include "engine/render/zescreenshot.h"

#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"

namespace {

ZeScreenShotSizeHook s_sizeHook;

// 54 bytes are the 14-byte file header plus the 40-byte info header of a BMP.
enum { kBmpHeaderBytes = 54, kMaxShotNumber = 9999 };

// The 32-bit header fields start at offsets such as 2 and 10, which are not multiples of 4, so the
// values go in through memcpy rather than a cast pointer.
void Put16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
void Put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

void BuildBmpHeaders(uint8_t* h, uint32_t width, uint32_t height) {
    // Four bytes a pixel make each row a multiple of 4, so the format's row padding never arises.
    // At 640x480 this is 1228800, and the file size field becomes 1228854.
    uint32_t imageBytes = width * height * 4;
    memset(h, 0, kBmpHeaderBytes);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, imageBytes + kBmpHeaderBytes);
    Put32(h + 10, kBmpHeaderBytes);
    Put32(h + 14, 40);
    Put32(h + 18, width);
    // A positive height declares the rows bottom-up, which is why the writer starts with the last
    // row.
    Put32(h + 22, height);
    Put16(h + 26, 1);
    Put16(h + 28, 32);
    Put32(h + 34, imageBytes);
    Put32(h + 38, 1);
    Put32(h + 42, 1);
}

// One row of the copy in 32 bits: 32-bit formats as stored, 16-bit formats widened.
void WidenRow(const uint8_t* in, D3DFORMAT format, UINT width, uint32_t* out) {
    for (UINT x = 0; x < width; ++x) {
        uint16_t v;
        memcpy(&v, in + 2 * x, 2);
        uint32_t r, g, b, a = 0xFF;
        if (format == D3DFMT_R5G6B5) {
            r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
            // The top bits are repeated in the freed low bits so that the full range is reached:
            // 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132 and 0 stays 0.
            r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
        } else {
            r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
            r = (r << 3) | (r >> 2), g = (g << 3) | (g >> 2), b = (b << 3) | (b >> 2);
            // Only A1R5G5B5 has a meaningful top bit; the other two formats keep the opaque 0xFF.
            if (format == D3DFMT_A1R5G5B5) a = (v & 0x8000) ? 0xFF : 0;
        }
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

}  // namespace

void ZeScreenShotSetSizeHook(ZeScreenShotSizeHook hook) { s_sizeHook = hook; }

namespace {

// The length of a host file, 0 when it does not exist.
int HostFileLength(const char* name) {
    ZeFileHandle file = ZeFileOpenHost(name, ZE_FILE_READ);
    if (!file) return 0;
    int length = ZeFileSize(file);
    ZeFileClose(file);
    return length;
}

// The surface the shot copies: render target 0, except while the frame is drawn into the floating-point
// frame image (render target 0 between presents): then the scene surface, which holds the tone-mapped
// picture the last present showed.
IDirect3DSurface9* ShotSource() {
    // The caller owns one reference on whichever surface comes back, so the swap to the scene
    // surface drops one and takes another.
    IDirect3DSurface9* target = nullptr;
    if (FAILED(d3dGetRenderTarget(0, &target))) return nullptr;
    IDirect3DSurface9* scene = ZeD3DSceneSurface();
    if (ZeD3DFrameImageInUse() && target == ZeD3DFrameSurface() && scene) {
        target->Release();
        scene->AddRef();
        return scene;
    }
    return target;
}

// Writes the shown picture (ShotSource) to fileName, or, with base, to the first free "%s_pc%03d.bmp".
// Returns the number written (0 for a given name), -1 on failure.
int WriteScreenShot(const char* base, const char* fileName) {
    IDirect3DSurface9* target = ShotSource();
    if (!target) {
        ZE_ERROR("ZeScreenShot - there is no render target to copy");
        return -1;
    }
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    int wide = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    int narrow = desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_A1R5G5B5;
    if (!wide && !narrow) {
        ZE_ERROR("ZeScreenShot - render target format %u cannot be written as a 32-bit bitmap", desc.Format);
        target->Release();
        return -1;
    }
    if (s_sizeHook) s_sizeHook((int)desc.Width, (int)desc.Height);

    // Everything the exit label looks at is declared and initialised before the first goto,
    // because C++ forbids jumping past an initialisation.
    IDirect3DTexture9* copy = nullptr;
    IDirect3DSurface9* copySurface = nullptr;
    int number = fileName ? 0 : -1;
    char name[512];
    ZeFileHandle file = 0;
    uint32_t* row = nullptr;
    D3DLOCKED_RECT locked{};
    int lockedCopy = 0, written = 0;

    // The read-back needs a system-memory surface of the target's own size and format, so widening
    // has to wait until the rows are written.
    if (FAILED(d3dCreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) ||
        FAILED(d3dGetSurfaceLevel(copy, 0, &copySurface))) {
        ZE_ERROR("ZeScreenShot - no system-memory copy of %ux%u could be made", desc.Width, desc.Height);
        goto done;
    }
    if (fileName) {
        snprintf(name, sizeof name, "%s", fileName);
    } else {
        for (int n = 0; n <= kMaxShotNumber; ++n) {
            snprintf(name, sizeof name, "%s_pc%03d.bmp", base, n);
            // An empty file counts as free: with 000 and 001 filled and 002 empty, the shot takes
            // 002.
            if (HostFileLength(name) < 1) {
                number = n;
                break;
            }
        }
        if (number < 0) {
            ZE_ERROR("ZeScreenShot - every number up to %d of \"%s\" is taken", (int)kMaxShotNumber, base);
            goto done;
        }
    }
    if (FAILED(d3dGetRenderTargetData(target, copySurface))) {
        ZE_ERROR("ZeScreenShot - the render target could not be read back");
        goto done;
    }
    if (FAILED(ZedxFw_LockTexture(copy, 0, &locked, nullptr, D3DLOCK_READONLY))) goto done;
    lockedCopy = 1;
    file = ZeFileOpen(name, ZE_FILE_WRITE);
    if (!file) {
        ZE_ERROR("ZeScreenShot - cannot write \"%s\"", name);
        goto done;
    }
    {
        uint8_t headers[kBmpHeaderBytes];
        BuildBmpHeaders(headers, desc.Width, desc.Height);
        const int rowBytes = (int)(desc.Width * 4);
        int ok = ZeFileWrite(file, headers, kBmpHeaderBytes) == kBmpHeaderBytes;
        if (narrow) row = (uint32_t*)ZE_ALLOC(rowBytes);
        // A failed allocation only clears ok, so no row is written but the file is still closed
        // below.
        if (narrow && !row) ok = 0;
        for (int y = (int)desc.Height - 1; ok && y >= 0; --y) {
            // The pitch can be larger than the row's pixels, so it locates the row while only
            // rowBytes are written.
            const uint8_t* bits = (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch;
            if (narrow) {
                WidenRow(bits, desc.Format, desc.Width, row);
                bits = (const uint8_t*)row;
            }
            ok = ZeFileWrite(file, bits, rowBytes) == rowBytes;
        }
        // A replacing write keeps the old file unless every write and the close succeeded.
        written = ZeFileClose(file) && ok;
        // The close is evaluated before ok, so the handle is given back after a failed write too.
        if (!written) ZE_ERROR("ZeScreenShot - writing \"%s\" failed", name);
    }

done:
    if (row) ZE_FREE(row);
    if (lockedCopy) ZedxFw_UnlockTexture(copy, 0);
    ZeD3DRelease(&copySurface);
    ZeD3DRelease(&copy);
    target->Release();
    return written ? number : -1;
}

}  // namespace

int ZeScreenShot(const char* base) { return base ? WriteScreenShot(base, nullptr) : -1; }

int ZeScreenShotFile(const char* fileName) { return fileName ? WriteScreenShot(nullptr, fileName) : -1; }
