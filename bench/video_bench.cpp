// One movie frame of 640 x 480: decoded from an MPEG-1 file and copied into the display's six 256-pixel
// tile textures (two full tiles and a 128-wide edge tile per row, a full row and a 224-high bottom row)
// in X8R8G8B8, each locked and unlocked as the player does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/dsplay_bink.h"
#include "engine/pc/videotiles.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/video.h"
#include "support/movie_writer.h"

namespace {

// Moving, textured pictures so that every frame carries real work for the decoder.
uint32_t MovingPixel(uint32_t frame, uint32_t x, uint32_t y) {
    const uint32_t u = x + frame * 3, v = y + frame * 2;
    const uint32_t noise = (u * 2654435761u ^ v * 40503u) >> 27;
    return 0xFF000000u | (((u ^ v) & 0xFF) << 16) | (((u * 2 + noise) & 0xFF) << 8) | ((v + noise * 4) & 0xFF);
}

}  // namespace

static void BM_MovieFrameDecodeAndCopyToTiles(benchmark::State& state) {
    const char* tmp = getenv("TMPDIR");
    const std::string path =
        std::string(tmp && tmp[0] ? tmp : "/tmp") + "/video_bench_" + std::to_string(getpid()) + ".bik";
    TestMovie written;
    written.width = 640;
    written.height = 480;
    written.frames = 60;
    written.rate = 30;
    written.codec = "mpeg1video";
    written.pixel = MovingPixel;
    const std::string error = WriteTestMovie(path, written);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The tiles are the display's textures on the null device (memory behind every lock).
    PlatBackEndSelect(PLAT_D3D, "null");
    ZeD3DCoreSetClientSize(640, 480, 0);
    ZeD3DCoreSetWindowed(1);
    if (!ZeD3DCoreInit()) {
        state.SkipWithError("no device");
        return;
    }
    PlatBackEndSelect(PLAT_VIDEO, "ffmpeg");
    VideoDisplay* display = VideoDisplayOpen(ZeD3DDevice, nullptr, 1, 0);
    if (!VideoDisplayOpenMovie(display, path.c_str()) || !display->tiles || display->tiles->tileCount != 6) {
        state.SkipWithError("the movie or its tiles did not open");
    } else {
        for (auto _ : state) {
            VideoDisplayDecodeAndCopy(display);
            BinkMovie* movie = display->bink;
            if (movie->frameNum == movie->frames) {
                state.PauseTiming();
                VideoDisplayClose(display);
                display = VideoDisplayOpen(ZeD3DDevice, nullptr, 1, 0);
                VideoDisplayOpenMovie(display, path.c_str());
                state.ResumeTiming();
            } else {
                BinkNextFrame(movie);
            }
        }
    }
    VideoDisplayClose(display);
    ZeD3DCoreRelease();
    remove(path.c_str());
}
BENCHMARK(BM_MovieFrameDecodeAndCopyToTiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
