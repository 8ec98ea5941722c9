// What the scene and model fuzz targets share: a null device made current, the material, texture and
// texture-animation modules set up, a data folder the input is written into, and a 4 MiB load buffer.
// After every input the loaded scene or model is released and no geometry device object may be left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/paths.h"

namespace scenefuzz {

constexpr int BUFFER_BYTES = 4 << 20;
inline std::string s_folder;
inline uint8_t* s_buffer;
inline int s_baseObjects;

inline void Init() {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    char folder[] = "/tmp/scene_fuzz_XXXXXX";
    if (!mkdtemp(folder)) abort();
    s_folder = folder;
    PlatDataRootSet(folder);
    PlatUserRootSet(folder);
    PlatBackEndSelect(PLAT_D3D, "null");
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.Windowed = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    if (!d3d || FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &ZeD3DDevice)))
        __builtin_trap();
    ZeMtlInit();
    ZeTexInit();
    ZeTexAnimInit();
    ZeTexAnimAssembleText("fuzz", "scriptname flicker_script\ntex 0\nend\n", 37, nullptr, nullptr);
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    s_baseObjects = ZeGeomDeviceObjectCount();
}

inline void Write(const char* name, const uint8_t* data, size_t size) {
    FILE* file = fopen((s_folder + "/" + name).c_str(), "wb");
    if (!file) abort();
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}

inline void CheckReleased() {
    if (ZeGeomDeviceObjectCount() != s_baseObjects || ZeTexAnimRegisteredCount() != 0) __builtin_trap();
}

}  // namespace scenefuzz
