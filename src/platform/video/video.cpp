// The video library's call sequence over the chosen back end: the open movie, its frame clock, the
// current picture and the copy of picture rectangles into a caller's buffer in a surface type.
#include "platform/video.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "platform/dsound.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "platform/sys/backend_table.h"
#include "platform/threads.h"
#include "platform/video/video_backend.h"

struct BinkMovieState {
    PlatVideoDecoder* decoder;
    uint32_t* picture;       // width x height BGRA pixels of the last decoded frame
    // Never above the movie's frameNum. BinkDoFrame decodes until the two are equal.
    uint32_t decodedFrame;   // the frame number whose picture is held
    // A separate flag, because 0 is a possible performance count and could not mark a clock that
    // has not started.
    int clockStarted;
    int64_t clockStart;      // performance count of the first wait
    int64_t clockFrequency;
};

// ---------------------------------------------------------------------------------------------------
// Back ends: each open starts the one the layer's chooser takes.

namespace {
const PlatBackEnd kRows[] = {
    {"ffmpeg", nullptr, PlatVideoFfmpegCreate},
    {"null", nullptr, PlatVideoNullCreate},
};
}  // namespace

const PlatBackEndTable PlatVideoBackEnds = {"video", "ZE_VIDEO_DRIVER", kRows, sizeof kRows / sizeof kRows[0]};

// BinkOpen calls this before it allocates the picture, so a declared size is bounded first. The
// later code rests on these checks: frames of at least 1 makes frameNum 1 valid, and a non-zero
// frameRate lets BinkWait divide by it. The rate products are 64-bit so they cannot wrap. A rate
// of 30000/1001 passes the lower bound (1001 <= 30000 * 1000), while 1/1001 fails it (1001 >
// 1000).
int PlatVideoCheckInfo(const char* path, const PlatVideoOpenInfo* info) {
    if (info->width < 1 || info->width > PLAT_VIDEO_MAX_SIDE || info->height < 1 ||
        info->height > PLAT_VIDEO_MAX_SIDE) {
        PLAT_ERROR("video: \"%s\" declares a picture of %u x %u pixels (1 to %d each way)", path, info->width,
                   info->height, PLAT_VIDEO_MAX_SIDE);
        return 0;
    }
    if (info->frames < 1 || info->frames > PLAT_VIDEO_MAX_FRAMES) {
        PLAT_ERROR("video: \"%s\" declares %u frames (1 to %d)", path, info->frames, PLAT_VIDEO_MAX_FRAMES);
        return 0;
    }
    // The rate must lie between one frame per 1000 s and PLAT_VIDEO_MAX_RATE frames per second.
    if (info->frameRate < 1 || info->frameRateDiv < 1 ||
        (uint64_t)info->frameRate > (uint64_t)info->frameRateDiv * PLAT_VIDEO_MAX_RATE ||
        (uint64_t)info->frameRateDiv > (uint64_t)info->frameRate * 1000) {
        PLAT_ERROR("video: \"%s\" declares a frame rate of %u/%u", path, info->frameRate, info->frameRateDiv);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Sound.

namespace {
// BinkOpen copies this pair into the open info, so a later change does not reach a movie already
// open.
BinkSoundSystem s_soundOpen = nullptr;
void* s_soundParameter = nullptr;
}  // namespace

int BinkSetSoundSystem(BinkSoundSystem open, void* parameter) {
    s_soundOpen = open;
    s_soundParameter = parameter;
    return 1;
}

namespace {

// A movie's sound on a stream ring of the DirectSound-shaped device: a second of sound, fed as decoded.
class DirectSoundOutput : public BinkSoundOutput {
public:
    DirectSoundOutput(PlatPcmStream* stream, DWORD ringBytes, int blockAlign)
        : stream_(stream), ringBytes_(ringBytes), blockAlign_(blockAlign) {}
    ~DirectSoundOutput() override { PlatPcmStreamRelease(stream_); }
    // The stream counts bytes and the feed counts frames. For stereo, blockAlign_ is 4: 100 frames
    // are offered as 400 bytes, and if the ring takes 240 of them the result is 60.
    int Write(const int16_t* samples, int frames) override {
        return (int)(PlatPcmStreamWrite(stream_, samples, (DWORD)frames * blockAlign_) / blockAlign_);
    }
    // What cannot be written is still waiting to be played. With a 192000-byte ring and 4-byte
    // frames, 96000 writable bytes leave 24000 frames queued.
    int Queued() override { return (int)((ringBytes_ - PlatPcmStreamWritable(stream_)) / blockAlign_); }

private:
    PlatPcmStream* stream_;
    DWORD ringBytes_;
    int blockAlign_;
};

}  // namespace

BinkSoundOutput* BinkOpenDirectSound(void* directSound, int rate, int channels) {
    if (!directSound || channels < 1 || channels > 2) return nullptr;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (WORD)channels;
    format.nSamplesPerSec = (DWORD)rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(channels * 2);
    // Also used as the ring size, which makes the ring one second long: 44100 Hz stereo gives
    // 44100 * 4 = 176400 bytes.
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    PlatPcmStream* stream =
        PlatPcmStreamCreate(static_cast<IDirectSound8*>(directSound), &format, format.nAvgBytesPerSec);
    if (!stream) {
        PLAT_WARNING("video: no sound stream for the movie's %d Hz, %d-channel track; it plays silent", rate,
                     channels);
        return nullptr;
    }
    DirectSoundOutput* output =
        new (std::nothrow) DirectSoundOutput(stream, format.nAvgBytesPerSec, format.nBlockAlign);
    // The output's destructor releases the stream, so it is released here only when no output was
    // made to own it.
    if (!output) PlatPcmStreamRelease(stream);
    return output;
}

PlatVideoSoundFeed::~PlatVideoSoundFeed() {
    delete output_;
    delete[] hold_;
}

// Returns 1 only with both the hold buffer and the output in place. The buffer comes first, so
// running out of memory leaves no output to undo; when the output fails, hold_ goes back to null
// so the destructor does not free it twice. Call it once per feed, since it sets both pointers
// without releasing earlier ones.
int PlatVideoSoundFeed::Open(BinkSoundSystem open, void* parameter, int rate, int channels, int holdFrames) {
    if (!open || channels < 1 || channels > 2 || holdFrames < 1) return 0;
    hold_ = new (std::nothrow) int16_t[(size_t)holdFrames * channels];
    if (!hold_) {
        PLAT_ERROR("video: no memory to hold %d frames of sound", holdFrames);
        return 0;
    }
    output_ = open(parameter, rate, channels);
    if (!output_) {
        delete[] hold_;
        hold_ = nullptr;
        return 0;
    }
    channels_ = channels;
    capacity_ = holdFrames;
    held_ = 0;
    return 1;
}

// Gives the place after the held sound where the caller may write up to *frames frames, which may
// have been lowered to the capacity. When room is short the oldest frames go: with capacity 1000,
// 800 held and 300 asked, overflow is 100, the newest 700 move to the front and the result points
// at frame 700. The pointer holds only until the next Reserve or Flush, which may move the sound.
int16_t* PlatVideoSoundFeed::Reserve(int* frames) {
    if (*frames > capacity_) *frames = capacity_;
    if (*frames < 0) *frames = 0;
    const int overflow = held_ + *frames - capacity_;
    if (overflow > 0) {
        if (!dropReported_) {
            PLAT_WARNING("video: the sound output fell behind; %d frames of sound dropped", overflow);
            dropReported_ = 1;
        }
        memmove(hold_, hold_ + (size_t)overflow * channels_, (size_t)(held_ - overflow) * channels_ * sizeof *hold_);
        held_ -= overflow;
    }
    return hold_ + (size_t)held_ * channels_;
}

// Reserved space counts as held only from here, so a caller may reserve a generous upper limit and
// commit what it really produced. A count that would pass the capacity is ignored.
void PlatVideoSoundFeed::Commit(int frames) {
    if (frames > 0 && held_ + frames <= capacity_) held_ += frames;
}

// Offered even when nothing is held, so the output can follow what it has played.
void PlatVideoSoundFeed::Flush() {
    if (!output_) return;
    int taken = output_->Write(hold_, held_);
    if (taken <= 0) return;
    // Capped because a larger answer would make held_ negative and the move length below enormous.
    if (taken > held_) taken = held_;
    // Keeps the untaken rest at the front for the next offer: with 500 held and 300 taken, 200
    // move down. The ranges may overlap, hence memmove.
    memmove(hold_, hold_ + (size_t)taken * channels_, (size_t)(held_ - taken) * channels_ * sizeof *hold_);
    held_ -= taken;
    taken_ += taken;
}

// Returns 1 while sound is left to play. It flushes first, so Queued already counts what was just
// handed over. Sound is finished only when no more is to come, nothing is held and nothing is
// queued; otherwise the output has to show progress within the stall limit.
int PlatVideoSoundFeed::Playing(int moreToCome) {
    if (!output_ || stalled_) return 0;
    Flush();
    const int queued = output_->Queued();
    if (!moreToCome && held_ == 0 && queued <= 0) return 0;
    // The output is playing while what it has played (taken less queued) keeps changing.
    const int64_t played = taken_ - queued;
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    // Progress restarts the stall clock. If 48000 frames were taken and 24000 are queued, played
    // is 24000; when the queue falls to 20000 it becomes 28000, and the output counts as alive.
    if (played != lastPlayed_) {
        lastPlayed_ = played;
        lastChange_ = now;
        return 1;
    }
    int64_t frequency = 1;
    QueryPerformanceFrequency(&frequency);
    // Compares by multiplying, so no fraction is lost. At a frequency of 1000000000, a limit of
    // 500 ms is reached after 500000000 counts.
    if ((now - lastChange_) * 1000 < (int64_t)kStallMilliseconds * frequency) return 1;
    PLAT_WARNING("video: the sound output played nothing for %d ms; the rest of the movie's sound is dropped",
                 (int)kStallMilliseconds);
    // Stays set, so later calls return 0 at once and the warning is given only once.
    stalled_ = 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// The movie.

int BinkSurfaceBytes(uint32_t surfaceType) {
    // The mask drops flag bits: 0x80000003, type 3 with BINK_COPY_ALL, still gives 4.
    switch (surfaceType & BINK_SURFACE_TYPE_MASK) {
        case BINK_SURFACE_24: return 3;
        case BINK_SURFACE_32:
        case BINK_SURFACE_32A: return 4;
        case BINK_SURFACE_4444:
        case BINK_SURFACE_5551:
        case BINK_SURFACE_555:
        case BINK_SURFACE_565: return 2;
        default: return 0;
    }
}

// Each step that fails undoes the ones before it. Until state is filled in, the pieces are freed
// by hand; after that BinkClose frees them all.
BinkMovie* BinkOpen(const char* path, uint32_t flags) {
    if (!path || !path[0]) {
        PLAT_ERROR("video: no movie name to open");
        return nullptr;
    }
    // A named pipe or a device in the movie's place would hold the decoder's open for good.
    int file = -1;
    // Only a path that exists as something other than a regular file stops the open here. Other
    // failures go on to the back end, which may not need a file at all, as with the null back
    // end's synthetic movie.
    if (PlatOpenRegular(path, O_RDONLY, &file) == PLAT_OPEN_NOT_REGULAR) {
        PLAT_ERROR("video: %s is %s, not a regular file; it is not played", path, PlatFileKind(path));
        return nullptr;
    }
    // Opened only for the check; the back end is given the path, not this descriptor.
    if (file >= 0) close(file);
    const auto* backend = static_cast<const PlatVideoOps*>(PlatBackEndStart(PLAT_VIDEO));
    if (!backend) {
        PLAT_ERROR("video: no back end can open \"%s\"", path);
        return nullptr;
    }
    // Carries data both ways: the sound system goes in, and the back end's picture size, frame
    // count and rate come out. Those are unchecked until PlatVideoCheckInfo has passed them.
    PlatVideoOpenInfo info = {};
    info.soundOpen = s_soundOpen;
    info.soundParameter = s_soundParameter;
    PlatVideoDecoder* decoder = backend->open(path, &info);
    if (!decoder) return nullptr;
    if (!PlatVideoCheckInfo(path, &info)) {
        delete decoder;
        return nullptr;
    }

    // The empty parentheses zero every field, so the movie's clock begins as not started.
    BinkMovie* movie = new (std::nothrow) BinkMovie();
    BinkMovieState* state = new (std::nothrow) BinkMovieState();
    uint32_t* picture = new (std::nothrow) uint32_t[(size_t)info.width * info.height];
    // Tested together, since deleting the null ones among them does nothing.
    if (!movie || !state || !picture) {
        PLAT_ERROR("video: no memory for the %u x %u pictures of \"%s\"", info.width, info.height, path);
        delete movie;
        delete state;
        delete[] picture;
        delete decoder;
        return nullptr;
    }
    movie->width = info.width;
    movie->height = info.height;
    movie->frames = info.frames;
    movie->frameRate = info.frameRate;
    movie->frameRateDiv = info.frameRateDiv;
    movie->frameNum = 1;
    movie->state = state;
    state->decoder = decoder;
    state->picture = picture;
    QueryPerformanceFrequency(&state->clockFrequency);
    // The row length is in bytes, 4 per pixel. Decoding frame 1 here means the player's first
    // BinkDoFrame finds its picture ready and decodes nothing.
    if (!decoder->DecodeNext((uint8_t*)picture, (int)info.width * 4)) {
        PLAT_ERROR("video: \"%s\" has no picture that can be decoded", path);
        BinkClose(movie);
        return nullptr;
    }
    state->decodedFrame = 1;
    return movie;
}

// Due times are counted from the first wait, not from the previous frame, so one late frame does
// not delay those after it. Multiplying before dividing keeps rounding from adding up. At
// 30000/1001 with a frequency of 1000000000, frame 31 is due 30 * 1001 * 1000000000 / 30000 =
// 1001000000 counts after the start, or 1.001 s.
int BinkWait(BinkMovie* movie) {
    if (!movie) return 0;
    BinkMovieState* state = movie->state;
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    if (!state->clockStarted) {
        state->clockStarted = 1;
        state->clockStart = now;
    }
    // Frame n is due (n - 1) frame times after the first wait. 64-bit: counts fit for days of movie.
    const int64_t due = state->clockStart + (int64_t)(movie->frameNum - 1) * movie->frameRateDiv *
                                                state->clockFrequency / movie->frameRate;
    return now < due ? 1 : 0;
}

// The decoder only gives the next picture, so frames stepped over without a call are decoded here
// in turn: with frame 3 held and frameNum at 6, the loop runs three times and leaves picture 6.
int BinkDoFrame(BinkMovie* movie) {
    if (!movie) return 0;
    BinkMovieState* state = movie->state;
    while (state->decodedFrame < movie->frameNum) {
        if (!state->decoder->DecodeNext((uint8_t*)state->picture, (int)movie->width * 4)) {
            PLAT_WARNING("video: the movie ended at frame %u of the %u it declared", state->decodedFrame,
                         movie->frames);
            // Both numbers are set to the current frame. If a movie of 100 declared frames fails
            // at 41, frames becomes 41, so BinkNextFrame stays there, and decodedFrame becomes 41,
            // so another call does not ask the ended decoder again. The result is still 1, as the
            // last picture can be copied.
            movie->frames = movie->frameNum;
            state->decodedFrame = movie->frameNum;
            break;
        }
        ++state->decodedFrame;
    }
    return 1;
}

void BinkNextFrame(BinkMovie* movie) {
    if (movie && movie->frameNum < movie->frames) ++movie->frameNum;
}

int BinkSoundPlaying(BinkMovie* movie) {
    if (!movie || !movie->state) return 0;
    return movie->state->decoder->FeedSound();
}

// Frees everything BinkOpen allocated. BinkOpen uses it too when the first picture cannot be
// decoded.
void BinkClose(BinkMovie* movie) {
    if (!movie) return;
    if (BinkMovieState* state = movie->state) {
        delete state->decoder;
        delete[] state->picture;
        delete state;
    }
    delete movie;
}

// Row converters from the BGRA picture (0xAARRGGBB words) to each surface type.
static void RowTo32(uint8_t* out, const uint32_t* in, uint32_t count) {
    // The picture's alpha is overwritten: 0x00123456 becomes 0xFF123456.
    uint32_t* dest = (uint32_t*)out;
    for (uint32_t i = 0; i < count; ++i) dest[i] = in[i] | 0xFF000000u;
}

static void RowTo32A(uint8_t* out, const uint32_t* in, uint32_t count) { memcpy(out, in, (size_t)count * 4); }

static void RowTo24(uint8_t* out, const uint32_t* in, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // Lowest byte first, which is blue: 0x00112233 is written as 33 22 11, and the alpha is
        // dropped.
        out[i * 3 + 0] = (uint8_t)in[i];
        out[i * 3 + 1] = (uint8_t)(in[i] >> 8);
        out[i * 3 + 2] = (uint8_t)(in[i] >> 16);
    }
}

static void RowTo565(uint8_t* out, const uint32_t* in, uint32_t count) {
    uint16_t* dest = (uint16_t*)out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        // Each shift brings a channel's top bits to their place and the mask cuts off the rest:
        // five bits of red, six of green, five of blue. 0xFFFF8040 gives 0xF800 | 0x0400 | 0x0008
        // = 0xFC08.
        dest[i] = (uint16_t)(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
    }
}

static void RowTo555(uint8_t* out, const uint32_t* in, uint32_t count) {
    uint16_t* dest = (uint16_t*)out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        // Green keeps five bits here, so red and green shift one further than in RowTo565.
        // 0xFFFF8040 gives 0x8000 | 0x7C00 | 0x0200 | 0x0008 = 0xFE08.
        dest[i] = (uint16_t)(0x8000 | ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
    }
}

static void RowTo5551(uint8_t* out, const uint32_t* in, uint32_t count) {
    uint16_t* dest = (uint16_t*)out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        // Only the top bit of alpha survives: 0x80 and above become 1, 0x7F and below become 0.
        dest[i] = (uint16_t)(((p >> 16) & 0x8000) | ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
    }
}

static void RowTo4444(uint8_t* out, const uint32_t* in, uint32_t count) {
    uint16_t* dest = (uint16_t*)out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = in[i];
        // Keeps the high four bits of each channel: 0x80FF4020 becomes 0x8F42.
        dest[i] = (uint16_t)(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) | ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
    }
}

typedef void (*RowConverter)(uint8_t* out, const uint32_t* in, uint32_t count);

// Must know the same types as BinkSurfaceBytes. The copy refuses a type by the missing converter,
// then relies on the byte count for its bounds check, so a type added only here would count as 0
// bytes wide.
static RowConverter ConverterFor(uint32_t surfaceType) {
    switch (surfaceType & BINK_SURFACE_TYPE_MASK) {
        case BINK_SURFACE_24: return RowTo24;
        case BINK_SURFACE_32: return RowTo32;
        case BINK_SURFACE_32A: return RowTo32A;
        case BINK_SURFACE_4444: return RowTo4444;
        case BINK_SURFACE_5551: return RowTo5551;
        case BINK_SURFACE_555: return RowTo555;
        case BINK_SURFACE_565: return RowTo565;
        default: return nullptr;
    }
}

int BinkCopyToBufferRect(BinkMovie* movie, void* dest, int destPitch, uint32_t destHeight, uint32_t destX,
                         uint32_t destY, uint32_t srcX, uint32_t srcY, uint32_t srcWidth, uint32_t srcHeight,
                         uint32_t surfaceType) {
    if (!movie || !dest) return 0;
    const RowConverter convert = ConverterFor(surfaceType);
    const int bytes = BinkSurfaceBytes(surfaceType);
    if (!convert) {
        PLAT_ERROR("video: no copy to surface type %u", surfaceType & BINK_SURFACE_TYPE_MASK);
        return 0;
    }
    // Clip the rectangle to the frame.
    if (srcX >= movie->width || srcY >= movie->height) return 0;
    // The check above keeps srcX below the width, so the subtraction cannot wrap. In a frame 640
    // wide, srcX 600 with srcWidth 100 is cut to 40.
    if (srcWidth > movie->width - srcX) srcWidth = movie->width - srcX;
    if (srcHeight > movie->height - srcY) srcHeight = movie->height - srcY;
    if (srcWidth == 0 || srcHeight == 0) return 0;
    // The destination must hold it whole: 64-bit sums, so no size wraps around.
    if (destPitch <= 0 || (uint64_t)destY + srcHeight > destHeight ||
        ((uint64_t)destX + srcWidth) * (uint64_t)bytes > (uint64_t)destPitch) {
        // The destination is not clipped; a copy that does not fit is refused whole. With 4-byte
        // pixels and a pitch of 2560, 40 pixels at destX 600 end at byte 2560 and fit, while at
        // 601 they would end at 2564.
        PLAT_ERROR("video: a %u x %u copy to (%u, %u) does not fit a buffer of %u rows of %d bytes", srcWidth,
                   srcHeight, destX, destY, destHeight, destPitch);
        return 0;
    }
    // The source steps in pixels by the full frame width, the destination in bytes by its pitch.
    // Bytes of a row outside the copied rectangle, padding included, are left as they were.
    const uint32_t* source = movie->state->picture + (size_t)srcY * movie->width + srcX;
    uint8_t* out = (uint8_t*)dest + (size_t)destY * destPitch + (size_t)destX * bytes;
    for (uint32_t row = 0; row < srcHeight; ++row) {
        convert(out, source, srcWidth);
        source += movie->width;
        out += destPitch;
    }
    return 1;
}
