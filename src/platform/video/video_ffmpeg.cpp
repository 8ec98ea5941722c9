// The FFmpeg back end of the video library: libavformat finds the container by the file's content,
// libavcodec decodes the picture and sound tracks, libswscale turns pictures into BGRA of the movie's
// declared size, and libswresample turns sound into interleaved 16-bit frames for the sound output.
#include <cstring>
#include <new>

#include "platform/report.h"
#include "platform/video/ffmpeg_library.h"
#include "platform/video/video_backend.h"

namespace {

// The FFmpeg functions: found when the back end is first created, before any decoder exists.
const PlatFfmpeg& av = PlatFfmpegFunctions();

// FFmpeg's own messages go to the layer's reports: errors and worse as warnings, nothing else.
void LogToReport(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    char line[512];
    vsnprintf(line, sizeof line, format, args);
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    if (length > 0) PLAT_WARNING("video: FFmpeg: %s", line);
}

void RouteLogOnce() {
    static int routed = 0;
    if (!routed) {
        av.av_log_set_callback(LogToReport);
        routed = 1;
    }
}

const char* ErrorText(int code, char* text, size_t size) {
    if (av.av_strerror(code, text, size) < 0) snprintf(text, size, "error %d", code);
    return text;
}

// Opens a movie file for reading. Only the file protocol is allowed, so a file whose content is a
// playlist or a list of other files cannot make FFmpeg reach the network or run a program.
int OpenInput(const char* path, AVFormatContext** format) {
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result = av.avformat_open_input(format, path, nullptr, &options);
    av.av_dict_free(&options);
    return result;
}

// Counts the packets of one track by reading the whole file once (for containers that do not store a
// frame count). Stops counting past limit.
int64_t CountPackets(const char* path, int trackIndex, int64_t limit) {
    AVFormatContext* format = nullptr;
    if (OpenInput(path, &format) < 0) return -1;
    int64_t count = 0;
    AVPacket* packet = av.av_packet_alloc();
    if (packet && av.avformat_find_stream_info(format, nullptr) >= 0) {
        while (count <= limit && av.av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == trackIndex) ++count;
            av.av_packet_unref(packet);
        }
    } else {
        count = -1;
    }
    av.av_packet_free(&packet);
    av.avformat_close_input(&format);
    return count;
}

// A second of sound is held for an output that falls behind.
const int kSoundHoldSeconds = 1;

class FfmpegDecoder : public PlatVideoDecoder {
public:
    ~FfmpegDecoder() override {
        av.sws_freeContext(scaler_);
        av.swr_free(&resampler_);
        av.av_frame_free(&frame_);
        av.av_packet_free(&packet_);
        av.avcodec_free_context(&video_);
        av.avcodec_free_context(&audio_);
        av.avformat_close_input(&format_);
    }

    int Open(const char* path, PlatVideoOpenInfo* info) {
        char text[128];
        int result = OpenInput(path, &format_);
        if (result < 0) {
            PLAT_ERROR("video: cannot open \"%s\" (%s)", path, ErrorText(result, text, sizeof text));
            return 0;
        }
        result = av.avformat_find_stream_info(format_, nullptr);
        if (result < 0) {
            PLAT_ERROR("video: cannot read the tracks of \"%s\" (%s)", path, ErrorText(result, text, sizeof text));
            return 0;
        }
        const AVCodec* codec = nullptr;
        videoIndex_ = av.av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoIndex_ < 0 || !codec) {
            PLAT_ERROR("video: \"%s\" has no picture track this program can decode", path);
            return 0;
        }
        const AVStream* stream = format_->streams[videoIndex_];
        info->width = stream->codecpar->width > 0 ? (uint32_t)stream->codecpar->width : 0;
        info->height = stream->codecpar->height > 0 ? (uint32_t)stream->codecpar->height : 0;
        info->frames = 1;
        info->frameRate = info->frameRateDiv = 1;
        if (!PlatVideoCheckInfo(path, info)) return 0;
        width_ = (int)info->width;
        height_ = (int)info->height;

        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) {
            PLAT_ERROR("video: \"%s\" declares no frame rate", path);
            return 0;
        }
        info->frameRate = (uint32_t)rate.num;
        info->frameRateDiv = (uint32_t)rate.den;

        // The frame count: stored by the container, or a duration counted in frame times, or else the
        // track's packets counted through the whole file.
        int64_t frames = stream->nb_frames;
        if (frames <= 0 && stream->duration > 0 && av_cmp_q(stream->time_base, av_inv_q(rate)) == 0)
            frames = stream->duration;
        if (frames <= 0) frames = CountPackets(path, videoIndex_, PLAT_VIDEO_MAX_FRAMES);
        info->frames = frames <= 0 ? 0 : frames > PLAT_VIDEO_MAX_FRAMES ? PLAT_VIDEO_MAX_FRAMES + 1 : (uint32_t)frames;
        if (!PlatVideoCheckInfo(path, info)) return 0;

        video_ = OpenDecoder(codec, stream);
        if (!video_) {
            PLAT_ERROR("video: cannot decode the pictures of \"%s\"", path);
            return 0;
        }
        packet_ = av.av_packet_alloc();
        frame_ = av.av_frame_alloc();
        if (!packet_ || !frame_) {
            PLAT_ERROR("video: no memory to decode \"%s\"", path);
            return 0;
        }
        if (info->soundOpen) OpenSound(path, info);
        return 1;
    }

    int DecodeNext(uint8_t* bgra, int pitch) override {
        for (;;) {
            int result = av.avcodec_receive_frame(video_, frame_);
            if (result == 0) {
                const int converted = Convert(bgra, pitch);
                av.av_frame_unref(frame_);
                sound_.Flush();
                if (converted) return 1;
                continue;
            }
            if (result != AVERROR(EAGAIN)) {
                if (result != AVERROR_EOF) ReportOnce(&decodeFailReported_, "a picture could not be decoded", result);
                sound_.Flush();
                return 0;
            }
            if (!ReadPacket()) av.avcodec_send_packet(video_, nullptr);  // end of the file: drain the decoder
        }
    }

    // The sound track may run on past the last picture's packet: it is read on, half a hold at a time so
    // nothing is dropped, until the end of the file, where the sound decoder gives what it still holds.
    int FeedSound() override {
        if (!audio_) return 0;
        while (!soundEnded_ && sound_.Room() >= sound_.Capacity() / 2) ReadSoundPacket();
        return sound_.Playing(!soundEnded_);
    }

private:
    AVCodecContext* OpenDecoder(const AVCodec* codec, const AVStream* stream) {
        AVCodecContext* context = av.avcodec_alloc_context3(codec);
        if (!context) return nullptr;
        if (av.avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
            av.avcodec_open2(context, codec, nullptr) < 0) {
            av.avcodec_free_context(&context);
            return nullptr;
        }
        return context;
    }

    // Opens the sound track, when there is one, with a resampler to 16-bit interleaved mono or stereo at
    // the track's own rate. A track that cannot be played leaves the movie silent.
    void OpenSound(const char* path, const PlatVideoOpenInfo* info) {
        const AVCodec* codec = nullptr;
        const int index = av.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, &codec, 0);
        if (index < 0 || !codec) return;
        AVCodecContext* audio = OpenDecoder(codec, format_->streams[index]);
        if (!audio) {
            PLAT_WARNING("video: the sound of \"%s\" cannot be decoded; the movie plays silent", path);
            return;
        }
        const int rate = audio->sample_rate;
        const int sourceChannels = audio->ch_layout.nb_channels;
        if (rate < PLAT_VIDEO_MIN_SOUND_RATE || rate > PLAT_VIDEO_MAX_SOUND_RATE || sourceChannels < 1) {
            PLAT_WARNING("video: the sound of \"%s\" declares %d Hz and %d channels; the movie plays silent", path,
                         rate, sourceChannels);
            av.avcodec_free_context(&audio);
            return;
        }
        AVChannelLayout source = {};
        if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av.av_channel_layout_default(&source, sourceChannels);
        else
            av.av_channel_layout_copy(&source, &audio->ch_layout);
        const int channels = sourceChannels >= 2 ? 2 : 1;
        AVChannelLayout target = {};
        av.av_channel_layout_default(&target, channels);
        int result = av.swr_alloc_set_opts2(&resampler_, &target, AV_SAMPLE_FMT_S16, rate, &source, audio->sample_fmt,
                                            rate, 0, nullptr);
        av.av_channel_layout_uninit(&source);
        av.av_channel_layout_uninit(&target);
        if (result < 0 || av.swr_init(resampler_) < 0 ||
            !sound_.Open(info->soundOpen, info->soundParameter, rate, channels, rate * kSoundHoldSeconds)) {
            av.swr_free(&resampler_);
            av.avcodec_free_context(&audio);
            return;
        }
        audio_ = audio;
        audioIndex_ = index;
    }

    // Reads the next packet and hands it to its decoder. 0 at the end of the file (or a read error).
    int ReadPacket() {
        if (ended_) return 0;
        for (;;) {
            const int result = av.av_read_frame(format_, packet_);
            if (result < 0) {
                if (result != AVERROR_EOF) ReportOnce(&readFailReported_, "the file could not be read on", result);
                ended_ = 1;
                return 0;
            }
            if (packet_->stream_index == videoIndex_) {
                const int sent = av.avcodec_send_packet(video_, packet_);
                if (sent < 0) ReportOnce(&decodeFailReported_, "a damaged picture was skipped", sent);
                av.av_packet_unref(packet_);
                return 1;
            }
            if (packet_->stream_index == audioIndex_) DecodeSound(packet_);
            av.av_packet_unref(packet_);
        }
    }

    // Reads the next packet after the last picture: sound is decoded, pictures are passed over. At the end
    // of the file the sound decoder is drained and the sound has ended.
    void ReadSoundPacket() {
        if (!ended_) {
            const int result = av.av_read_frame(format_, packet_);
            if (result >= 0) {
                if (packet_->stream_index == audioIndex_) DecodeSound(packet_);
                av.av_packet_unref(packet_);
                return;
            }
            if (result != AVERROR_EOF) ReportOnce(&readFailReported_, "the file could not be read on", result);
            ended_ = 1;
        }
        DecodeSound(nullptr);
        soundEnded_ = 1;
    }

    // Decodes a sound packet (null drains the decoder) into the hold.
    void DecodeSound(const AVPacket* packet) {
        if (av.avcodec_send_packet(audio_, packet) < 0) return;
        while (av.avcodec_receive_frame(audio_, frame_) == 0) {
            int frames = av.swr_get_out_samples(resampler_, frame_->nb_samples);
            int16_t* out = sound_.Reserve(&frames);
            uint8_t* planes[1] = {(uint8_t*)out};
            const int written =
                av.swr_convert(resampler_, planes, frames, (const uint8_t**)frame_->extended_data, frame_->nb_samples);
            if (written > 0) sound_.Commit(written);
            av.av_frame_unref(frame_);
        }
    }

    // Scales the decoded picture to the movie's declared size in BGRA. A picture whose own size or pixel
    // format cannot be converted is skipped.
    int Convert(uint8_t* bgra, int pitch) {
        if (frame_->width < 1 || frame_->width > PLAT_VIDEO_MAX_SIDE || frame_->height < 1 ||
            frame_->height > PLAT_VIDEO_MAX_SIDE) {
            ReportOnce(&convertFailReported_, "a picture of a size out of bounds was skipped", 0);
            return 0;
        }
        scaler_ = av.sws_getCachedContext(scaler_, frame_->width, frame_->height, (AVPixelFormat)frame_->format, width_,
                                          height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_) {
            ReportOnce(&convertFailReported_, "a picture in a pixel format that cannot be converted was skipped", 0);
            return 0;
        }
        uint8_t* planes[1] = {bgra};
        const int pitches[1] = {pitch};
        av.sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, pitches);
        return 1;
    }

    void ReportOnce(int* reported, const char* what, int code) {
        if (*reported) return;
        *reported = 1;
        char text[128];
        PLAT_WARNING("video: %s (%s)", what, code ? ErrorText(code, text, sizeof text) : "bad picture");
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    PlatVideoSoundFeed sound_;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    int width_ = 0;
    int height_ = 0;
    int ended_ = 0;       // the file has been read to its end
    int soundEnded_ = 0;  // and the sound decoder drained
    int decodeFailReported_ = 0;
    int readFailReported_ = 0;
    int convertFailReported_ = 0;
};

}  // namespace

static PlatVideoDecoder* FfmpegOpen(const char* path, PlatVideoOpenInfo* info) {
    RouteLogOnce();
    FfmpegDecoder* decoder = new (std::nothrow) FfmpegDecoder();
    if (!decoder) return nullptr;
    if (!decoder->Open(path, info)) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

namespace {
const PlatVideoOps s_ffmpegOps = {FfmpegOpen};
}  // namespace

// Loads FFmpeg's libraries on the first start; without them the back end does not start.
void* PlatVideoFfmpegCreate() { return PlatFfmpegLoad() ? (void*)&s_ffmpegOps : nullptr; }
