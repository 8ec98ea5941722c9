#include "platform/video/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/report.h"

namespace {

// Each library by the name of the major version the headers describe, so a library whose interface
// differs from the one compiled against is never bound.
#define PLAT_FFMPEG_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
enum FfmpegLibrary { avutil, avcodec, avformat, swscale, swresample, kLibraryCount };
const char* const kLibraryNames[kLibraryCount] = {
    PLAT_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),         PLAT_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    PLAT_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),     PLAT_FFMPEG_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    PLAT_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
};

PlatFfmpeg s_ffmpeg;
int s_loaded = 0;
std::once_flag s_loadOnce;

// The libraries stay open for the rest of the run: the decoders hold their code and data.
bool Load() {
    void* handles[kLibraryCount] = {};
    for (int i = 0; i < kLibraryCount; ++i) {
        handles[i] = dlopen(kLibraryNames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            PLAT_ERROR("video: cannot open %s (%s); movies cannot play", kLibraryNames[i], dlerror());
            return false;
        }
    }
#define PLAT_FFMPEG_FIND(library, function)                                                                \
    s_ffmpeg.function = reinterpret_cast<decltype(s_ffmpeg.function)>(dlsym(handles[library], #function)); \
    if (!s_ffmpeg.function) {                                                                              \
        PLAT_ERROR("video: %s has no %s; movies cannot play", kLibraryNames[library], #function);          \
        return false;                                                                                      \
    }
    PLAT_FFMPEG_FUNCTIONS(PLAT_FFMPEG_FIND)
#undef PLAT_FFMPEG_FIND
    return true;
}

}  // namespace

int PlatFfmpegLoad() {
    std::call_once(s_loadOnce, [] { s_loaded = Load() ? 1 : 0; });
    return s_loaded;
}

const PlatFfmpeg& PlatFfmpegFunctions() { return s_ffmpeg; }
