// One movie frame of 640 x 480: decoded from an MPEG-1 file and copied into the six 256-pixel tiles
// (two full tiles and a 128-wide edge tile per row, a full row and a 224-high bottom row) in X8R8G8B8.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/movie_writer.h"

namespace {

// Moving, textured pictures so that every frame carries real work for the decoder.
uint32_t MovingPixel(uint32_t frame, uint32_t x, uint32_t y) {
    const uint32_t u = x + frame * 3, v = y + frame * 2;
    const uint32_t noise = (u * 2654435761u ^ v * 40503u) >> 27;
    return 0xFF000000u | (((u ^ v) & 0xFF) << 16) | (((u * 2 + noise) & 0xFF) << 8) | ((v + noise * 4) & 0xFF);
}

struct Tile {
    uint32_t x, y, width, height;  // the video rectangle it holds
    int textureWidth, textureHeight;
    std::vector<uint32_t> pixels;
};

}  // namespace

static void BM_MovieFrameDecodeAndCopyToTiles(benchmark::State& state) {
    const char* tmp = getenv("TMPDIR");
    const std::string path = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/video_bench_" + std::to_string(getpid()) + ".bik";
    TestMovie spec;
    spec.width = 640;
    spec.height = 480;
    spec.frames = 60;
    spec.rate = 30;
    spec.codec = "mpeg1video";
    spec.pixel = MovingPixel;
    const std::string error = WriteTestMovie(path, spec);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    PlatVideoSelectBackend("ffmpeg");
    std::vector<Tile> tiles;
    for (uint32_t y = 0; y < 480; y += 256)
        for (uint32_t x = 0; x < 640; x += 256) {
            Tile tile = {x, y, std::min(256u, 640 - x), std::min(256u, 480 - y), 0, 0, {}};
            tile.textureWidth = tile.width == 256 ? 256 : 128;
            tile.textureHeight = 256;
            tile.pixels.resize((size_t)tile.textureWidth * tile.textureHeight);
            tiles.push_back(tile);
        }

    BinkMovie* movie = BinkOpen(path.c_str(), 0);
    for (auto _ : state) {
        if (!movie) {
            state.SkipWithError("the movie did not open");
            break;
        }
        BinkDoFrame(movie);
        for (Tile& tile : tiles)
            BinkCopyToBufferRect(movie, tile.pixels.data(), tile.textureWidth * 4, tile.textureHeight, 0, 0, tile.x,
                                 tile.y, tile.width, tile.height, BINK_SURFACE_32 | BINK_COPY_ALL);
        benchmark::DoNotOptimize(tiles[0].pixels[0]);
        if (movie->frameNum == movie->frames) {
            state.PauseTiming();
            BinkClose(movie);
            movie = BinkOpen(path.c_str(), 0);
            state.ResumeTiming();
        } else {
            BinkNextFrame(movie);
        }
    }
    BinkClose(movie);
    remove(path.c_str());
}
BENCHMARK(BM_MovieFrameDecodeAndCopyToTiles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
