// The null back end: no movie opens, or the synthetic movie a test has set.
#include "platform/video/video_null.h"

#include <cstddef>
#include <new>

#include "platform/report.h"
#include "platform/video/video_backend.h"

namespace {
PlatVideoSyntheticMovie s_movie;
int s_movieSet = 0;
}  // namespace

void PlatVideoNullSetMovie(const PlatVideoSyntheticMovie* movie) {
    s_movieSet = movie ? 1 : 0;
    if (movie) s_movie = *movie;
}

namespace {

class SyntheticDecoder : public PlatVideoDecoder {
public:
    explicit SyntheticDecoder(const PlatVideoSyntheticMovie& movie) : movie_(movie) {}

    int OpenSound(BinkSoundSystem open, void* parameter) {
        if (movie_.soundRate <= 0) return 1;
        // Hold a second of sound.
        sound_.Open(open, parameter, movie_.soundRate, movie_.soundChannels, movie_.soundRate);
        return 1;
    }

    int DecodeNext(uint8_t* bgra, int pitch) override {
        if (decoded_ >= movie_.frames) return 0;
        const uint32_t frame = ++decoded_;
        for (uint32_t y = 0; y < movie_.height; ++y) {
            uint32_t* row = (uint32_t*)(bgra + (size_t)y * pitch);
            for (uint32_t x = 0; x < movie_.width; ++x) row[x] = PlatVideoSyntheticPixel(frame, x, y);
        }
        if (sound_.IsOpen()) WriteSound(frame);
        return 1;
    }

    // The synthetic sound comes with the pictures: after the last one only what is held is left.
    int FeedSound() override { return sound_.Playing(0); }

private:
    // The sound of frames 1..n is n frame times long; this frame adds the difference to frame n - 1.
    void WriteSound(uint32_t frame) {
        const uint64_t perFrame = (uint64_t)movie_.soundRate * movie_.frameRateDiv;
        int count = (int)(frame * perFrame / movie_.frameRate - (frame - 1) * perFrame / movie_.frameRate);
        int16_t* out = sound_.Reserve(&count);
        for (int i = 0; i < count * sound_.Channels(); ++i) out[i] = PlatVideoSyntheticSample(frame);
        sound_.Commit(count);
        sound_.Flush();
    }

    PlatVideoSyntheticMovie movie_;
    PlatVideoSoundFeed sound_;
    uint32_t decoded_ = 0;
};

}  // namespace

static PlatVideoDecoder* NullOpen(const char* path, PlatVideoOpenInfo* info) {
    if (!s_movieSet) {
        // A run without a picture (headless, tests) shows no movie: that is no fault of the file.
        PLAT_TRACE("video: cannot open \"%s\" (the null back end opens no movie files; skipped)", path);
        return nullptr;
    }
    info->width = s_movie.width;
    info->height = s_movie.height;
    info->frames = s_movie.declaredFrames ? s_movie.declaredFrames : s_movie.frames;
    info->frameRate = s_movie.frameRate;
    info->frameRateDiv = s_movie.frameRateDiv;
    if (!PlatVideoCheckInfo(path, info)) return nullptr;
    SyntheticDecoder* decoder = new (std::nothrow) SyntheticDecoder(s_movie);
    if (!decoder) return nullptr;
    decoder->OpenSound(info->soundOpen, info->soundParameter);
    return decoder;
}

namespace {
const PlatVideoOps s_nullOps = {NullOpen};
}  // namespace

void* PlatVideoNullCreate() { return (void*)&s_nullOps; }
