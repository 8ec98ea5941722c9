#include "platform/video/ffmpeg_library.h"

#include <mutex>

#include "platform/sys/shared_library.h"

namespace {

// Each library by the name of the major version the headers describe, so a library whose interface
// differs from the one compiled against is never bound.
#define PLAT_FFMPEG_SONAME(name, major) "lib" #name ".so." AV_STRINGIFY(major)
#define PLAT_FFMPEG_LIBRARY(name, major) \
    { PLAT_FFMPEG_SONAME(name, major), "video", "movies cannot play", nullptr }
enum FfmpegLibrary { avutil, avcodec, avformat, swscale, swresample, kLibraryCount };
PlatSharedLibrary s_libraries[kLibraryCount] = {
    PLAT_FFMPEG_LIBRARY(avutil, LIBAVUTIL_VERSION_MAJOR),
    PLAT_FFMPEG_LIBRARY(avcodec, LIBAVCODEC_VERSION_MAJOR),
    PLAT_FFMPEG_LIBRARY(avformat, LIBAVFORMAT_VERSION_MAJOR),
    PLAT_FFMPEG_LIBRARY(swscale, LIBSWSCALE_VERSION_MAJOR),
    PLAT_FFMPEG_LIBRARY(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
};

PlatFfmpeg s_ffmpeg;
int s_loaded = 0;
std::once_flag s_loadOnce;

// The libraries stay open for the rest of the run: the decoders hold their code and data.
bool Load() {
    for (PlatSharedLibrary& library : s_libraries)
        if (!PlatSharedLibraryOpen(&library)) return false;
#define PLAT_FFMPEG_FIND(library, function) &&PlatSharedLibraryFind(s_libraries[library], #function, &s_ffmpeg.function)
    return true PLAT_FFMPEG_FUNCTIONS(PLAT_FFMPEG_FIND);
#undef PLAT_FFMPEG_FIND
}

}  // namespace

int PlatFfmpegLoad() {
    std::call_once(s_loadOnce, [] { s_loaded = Load() ? 1 : 0; });
    return s_loaded;
}

const PlatFfmpeg& PlatFfmpegFunctions() { return s_ffmpeg; }
