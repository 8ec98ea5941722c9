// Image files (".dds" and ".bmp") from the fuzzer's bytes through the extension library's parser, in a
// copy of exactly their size: the image information, a texture made on the null device in the file's own
// format and one converted to A8R8G8B8, and a cube texture.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/report.h"

namespace {
IDirect3D9* s_d3d;
IDirect3DDevice9* s_device;
void Silent(int, const char*, int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PlatReportHookSet(Silent);
    PlatBackEndSelect(PLAT_D3D, "null");
    s_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (!s_d3d || FAILED(s_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &s_device)))
        __builtin_trap();  // the textures could not be made: the target would test the parser only
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* exact = static_cast<uint8_t*>(malloc(size ? size : 1));
    memcpy(exact, data, size);
    const UINT bytes = static_cast<UINT>(size);
    D3DXIMAGE_INFO info;
    if (SUCCEEDED(D3DXGetImageInfoFromFileInMemory(exact, bytes, &info)) && s_device) {
        for (D3DFORMAT format : {static_cast<D3DFORMAT>(D3DFMT_UNKNOWN), static_cast<D3DFORMAT>(D3DFMT_A8R8G8B8)}) {
            IDirect3DTexture9* texture = nullptr;
            if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(s_device, exact, bytes, D3DX_DEFAULT, D3DX_DEFAULT,
                                                              D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                              D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
                texture->Release();
        }
        IDirect3DCubeTexture9* cube = nullptr;
        if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemory(s_device, exact, bytes, &cube))) cube->Release();
    }
    free(exact);
    return 0;
}
