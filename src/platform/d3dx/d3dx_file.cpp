// The extension library's file loaders: the file is read whole through the host-path resolver and
// handed to the in-memory loaders.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/d3dx9.h"
#include "platform/hostpath.h"
#include "platform/paths.h"
#include "platform/report.h"

namespace {

// ReadImage refuses a file above this size before allocating anything. Exactly 268435456 bytes
// still passes, and the limit keeps later casts of the size to int and UINT in range.
enum { kMaxImageBytes = 256 * 1024 * 1024 };

// D3DERR_NOTFOUND means the name did not resolve or open; D3DXERR_INVALIDDATA means the file
// opened but could not be measured or read whole. The contents of bytes count only on D3D_OK,
// since a short read leaves the vector already resized.
HRESULT ReadImage(const char* name, std::vector<uint8_t>* bytes) {
    char path[1024];
    if (!name || !PlatPathResolve(name, PLAT_PATH_READ, path, sizeof path)) {
        PLAT_WARNING("D3DX - cannot find the image \"%s\"", name ? name : "(null)");
        return D3DERR_NOTFOUND;
    }
    int descriptor = -1;
    const PlatOpenResult opened = PlatOpenRegular(path, O_RDONLY, &descriptor);
    // Once fdopen succeeds the stream owns the descriptor, so the later paths call fclose alone.
    FILE* file = opened == PLAT_OPEN_DONE ? fdopen(descriptor, "rb") : nullptr;
    if (!file) {
        if (opened == PLAT_OPEN_NOT_REGULAR)
            PLAT_WARNING("D3DX - the image \"%s\" is %s, not a regular file", path, PlatFileKind(path));
        else
            PLAT_WARNING("D3DX - cannot open the image \"%s\"", path);
        // Reached with a live descriptor when fdopen failed, as no stream exists then to close it.
        if (descriptor >= 0) close(descriptor);
        return D3DERR_NOTFOUND;
    }
    // Stays -1 when the seek fails, so the single range test below also covers that case.
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || size > kMaxImageBytes || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        PLAT_ERROR("D3DX - the image \"%s\" cannot be measured or is larger than %d bytes", path, (int)kMaxImageBytes);
        return D3DXERR_INVALIDDATA;
    }
    bytes->resize((size_t)size);
    // An empty file skips fread, because data() of an empty vector may be null; got and size are
    // then both 0 and the result is D3D_OK.
    size_t got = size ? fread(bytes->data(), 1, (size_t)size, file) : 0;
    fclose(file);
    if (got != (size_t)size) {
        PLAT_ERROR("D3DX - reading the image \"%s\" failed", path);
        return D3DXERR_INVALIDDATA;
    }
    return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                     D3DCOLOR colourKey, D3DXIMAGE_INFO* info, void* palette,
                                     IDirect3DTexture9** texture) {
    // Cleared before the read, so a missing file leaves the caller a null texture.
    if (texture) *texture = nullptr;
    std::vector<uint8_t> bytes;
    HRESULT hr = ReadImage(file, &bytes);
    if (FAILED(hr)) return hr;
    // The bytes are freed on return, so the loader must be done with them by then.
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), (UINT)bytes.size(), width, height, levels, usage,
                                               format, pool, filter, mipFilter, colourKey, info, palette, texture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file, IDirect3DTexture9** texture) {
    return D3DXCreateTextureFromFileExA(device, file, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, const char* file, IDirect3DCubeTexture9** texture) {
    if (texture) *texture = nullptr;
    std::vector<uint8_t> bytes;
    HRESULT hr = ReadImage(file, &bytes);
    if (FAILED(hr)) return hr;
    return D3DXCreateCubeTextureFromFileInMemory(device, bytes.data(), (UINT)bytes.size(), texture);
}
