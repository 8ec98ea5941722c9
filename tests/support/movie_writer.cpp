/*
 * Encodes generated pictures, and a sound track if one is asked for, into a movie file with
 * FFmpeg. WriteTestMovie opens each encoder through OpenTrack and writes the header only once the
 * tracks exist, since the muxer takes their parameters from there. Each picture is then drawn and
 * encoded, followed by the sound up to its end, and both encoders are flushed before the trailer.
 * A failed check returns a short text at once, and the destructor of Writer releases what was set
 * up so far.
 */
#include "support/movie_writer.h"

#include "platform/video/video_null.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace {

// The stream belongs to the output context and goes with it; the codec context is separate and is
// freed by Writer.
struct Track {
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
};

// Sends one frame (null flushes) and writes every packet that comes out.
bool Encode(AVFormatContext* output, Track& track, AVFrame* frame) {
    if (avcodec_send_frame(track.codec, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    int result;
    while ((result = avcodec_receive_packet(track.codec, packet)) == 0) {
        // The encoder counts time in its own time base, but the muxer may have chosen another for
        // the stream when the header was written.
        av_packet_rescale_ts(packet, track.codec->time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        if (av_interleaved_write_frame(output, packet) < 0) {
            av_packet_free(&packet);
            return false;
        }
    }
    av_packet_free(&packet);
    // One frame can yield no packet or several, since an encoder with B-frames holds pictures
    // back. Running dry is therefore the normal end: EAGAIN asks for the next frame, EOF follows a
    // flush, and other codes are failures.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

bool OpenTrack(AVFormatContext* output, Track& track, const AVCodec* encoder) {
    track.stream = avformat_new_stream(output, nullptr);
    if (!track.stream) return false;
    // Must be set before the encoder is opened: such containers keep the codec's header data once
    // in the file header, not in the packets.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) track.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(track.codec, encoder, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(track.stream->codecpar, track.codec) < 0) return false;
    track.stream->time_base = track.codec->time_base;
    return true;
}

struct Writer {
    AVFormatContext* output = nullptr;
    Track video, sound;
    AVFrame* picture = nullptr;
    AVFrame* samples = nullptr;
    AVFrame* bgra = nullptr;
    SwsContext* scaler = nullptr;

    // Works from any stage of the setup, as the free functions used here accept null. The file is
    // closed before the context that holds its pb is freed.
    ~Writer() {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&samples);
        av_frame_free(&bgra);
        avcodec_free_context(&video.codec);
        avcodec_free_context(&sound.codec);
        if (output) {
            if (output->pb) avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }
};

}  // namespace

std::string WriteTestMovie(const std::string& path, const TestMovie& movie) {
    const TestMoviePixel pixel = movie.pixel ? movie.pixel : PlatVideoSyntheticPixel;
    Writer w;
    if (avformat_alloc_output_context2(&w.output, nullptr, movie.container, path.c_str()) < 0) return "no muxer";
    const AVCodec* encoder = avcodec_find_encoder_by_name(movie.codec);
    if (!encoder) return std::string("no encoder ") + movie.codec;
    w.video.codec = avcodec_alloc_context3(encoder);
    w.video.codec->width = movie.width;
    w.video.codec->height = movie.height;
    w.video.codec->time_base = AVRational{1, movie.rate};
    w.video.codec->framerate = AVRational{movie.rate, 1};
    // FFV1 keeps the drawn RGB values exactly; the other case goes through 4:2:0 YUV and lossy
    // coding, so its pictures only come close to them.
    const bool lossless = encoder->id == AV_CODEC_ID_FFV1;
    w.video.codec->pix_fmt = lossless ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_YUV420P;
    if (!lossless) {
        w.video.codec->bit_rate = 8000000;
        w.video.codec->gop_size = 12;
        w.video.codec->max_b_frames = 2;
    }
    if (!OpenTrack(w.output, w.video, encoder)) return "video encoder did not open";
    w.video.stream->avg_frame_rate = AVRational{movie.rate, 1};

    if (movie.soundRate > 0) {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        if (!pcm) return "no PCM encoder";
        w.sound.codec = avcodec_alloc_context3(pcm);
        w.sound.codec->sample_fmt = AV_SAMPLE_FMT_S16;
        w.sound.codec->sample_rate = movie.soundRate;
        av_channel_layout_default(&w.sound.codec->ch_layout, movie.soundChannels);
        w.sound.codec->time_base = AVRational{1, movie.soundRate};
        if (!OpenTrack(w.output, w.sound, pcm)) return "sound encoder did not open";
    }

    if (avio_open(&w.output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return "cannot create " + path;
    if (avformat_write_header(w.output, nullptr) < 0) return "header not written";

    w.picture = av_frame_alloc();
    w.picture->format = w.video.codec->pix_fmt;
    w.picture->width = movie.width;
    w.picture->height = movie.height;
    if (av_frame_get_buffer(w.picture, 0) < 0) return "no picture buffer";
    w.bgra = av_frame_alloc();
    w.bgra->format = AV_PIX_FMT_BGRA;
    w.bgra->width = movie.width;
    w.bgra->height = movie.height;
    if (av_frame_get_buffer(w.bgra, 0) < 0) return "no picture buffer";
    if (!lossless) {
        w.scaler = sws_getContext(movie.width, movie.height, AV_PIX_FMT_BGRA, movie.width, movie.height,
                                  AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!w.scaler) return "no colour converter";
    }

    int64_t soundWritten = 0;
    for (int n = 1; n <= movie.frames; ++n) {
        // The encoder may still refer to the previous picture's buffer; this gives the frame its
        // own copy when it does, so drawing cannot change a picture already sent.
        if (av_frame_make_writable(w.picture) < 0) return "picture not writable";
        // BGR0 has the layout of BGRA, so lossless pictures are written straight into the frame.
        AVFrame* target = lossless ? w.picture : w.bgra;
        for (int y = 0; y < movie.height; ++y) {
            // Rows are stepped by linesize, not by width, because FFmpeg may pad each row.
            uint32_t* row = (uint32_t*)(target->data[0] + (size_t)y * target->linesize[0]);
            for (int x = 0; x < movie.width; ++x) row[x] = pixel(n, x, y);
        }
        if (!lossless)
            sws_scale(w.scaler, w.bgra->data, w.bgra->linesize, 0, movie.height, w.picture->data, w.picture->linesize);
        // The pixel function counts pictures from 1, the time stamps from 0 in units of 1/rate
        // second.
        w.picture->pts = n - 1;
        if (!Encode(w.output, w.video, w.picture)) return "picture not encoded";

        if (w.sound.codec) {
            // The end is worked out from the start of the movie, so rounding does not add up: at
            // 8000 Hz and 30 pictures a second the ends are 266, 533 and 800, giving 266, 267 and
            // 267 samples.
            const int64_t soundEnd = (int64_t)n * movie.soundRate / movie.rate;
            const int count = (int)(soundEnd - soundWritten);
            if (count > 0) {
                // The count can change from picture to picture and the encoder may still hold the
                // old buffer, so each stretch of sound gets a new frame.
                av_frame_free(&w.samples);
                w.samples = av_frame_alloc();
                w.samples->format = AV_SAMPLE_FMT_S16;
                w.samples->sample_rate = movie.soundRate;
                av_channel_layout_copy(&w.samples->ch_layout, &w.sound.codec->ch_layout);
                w.samples->nb_samples = count;
                if (av_frame_get_buffer(w.samples, 0) < 0) return "no sound buffer";
                int16_t* out = (int16_t*)w.samples->data[0];
                // S16 is an interleaved format: the samples of all channels lie in data[0], and
                // count is per channel.
                for (int i = 0; i < count * movie.soundChannels; ++i) out[i] = PlatVideoSyntheticSample(n);
                w.samples->pts = soundWritten;
                if (!Encode(w.output, w.sound, w.samples)) return "sound not encoded";
                soundWritten = soundEnd;
            }
        }
    }
    // A null frame brings out the pictures still held back; without it the last ones could be
    // missing from the file.
    if (!Encode(w.output, w.video, nullptr)) return "video not flushed";
    if (w.sound.codec && !Encode(w.output, w.sound, nullptr)) return "sound not flushed";
    if (av_write_trailer(w.output) < 0) return "trailer not written";
    return "";
}
