// FFmpeg's libraries, opened when the FFmpeg back end is first asked for rather than when the program
// starts: a run that plays no movie (a headless run, a test, a benchmark) never maps them, nor the
// hundred-odd libraries they bring in, nor runs their start-up code.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the back end calls, as (library, function).
#define PLAT_FFMPEG_FUNCTIONS(X)              \
    X(avutil, av_log_set_callback)            \
    X(avutil, av_strerror)                    \
    X(avutil, av_dict_set)                    \
    X(avutil, av_dict_free)                   \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_channel_layout_copy)         \
    X(avutil, av_channel_layout_uninit)       \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_send_packet)           \
    X(avcodec, avcodec_receive_frame)         \
    X(avformat, avformat_open_input)          \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_close_input)         \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_read_frame)                \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_freeContext)               \
    X(swscale, sws_scale)                     \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_init)                   \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_convert)

struct PlatFfmpeg {
#define PLAT_FFMPEG_POINTER(library, function) decltype(&::function) function;
    PLAT_FFMPEG_FUNCTIONS(PLAT_FFMPEG_POINTER)
#undef PLAT_FFMPEG_POINTER
};

// Opens the libraries and finds every function the first time it is called (safe from any thread);
// later calls return the same answer. 0 when a library or a function is missing (reported once).
int PlatFfmpegLoad();
// The functions, filled by the first successful PlatFfmpegLoad and unchanged after it.
const PlatFfmpeg& PlatFfmpegFunctions();
