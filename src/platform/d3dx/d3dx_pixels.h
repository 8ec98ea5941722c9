// Pixel conversion for the extension library: every format the stand-in knows is decoded to and
// encoded from a floating-point RGBA image (block-compressed formats included), which the surface copy,
// the mip filter and the image loaders work on.
#pragma once

#include <vector>

#include "platform/d3d9.h"

namespace platd3dx {

struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<float> rgba;  // width x height x 4, rows top first, 0 to 1 for normalised formats

    int Allocate(UINT w, UINT h);
    float* At(UINT x, UINT y) { return &rgba[((size_t)y * width + x) * 4]; }
    const float* At(UINT x, UINT y) const { return &rgba[((size_t)y * width + x) * 4]; }
};

// 1 when the format can be decoded / encoded.
int CanConvert(D3DFORMAT format);
// Reads a whole level (pitch bytes per row, or per row of 4 x 4 blocks).
int Decode(const uint8_t* bits, UINT pitch, D3DFORMAT format, UINT width, UINT height, Image* out);
// Writes a whole level of the image's size.
int Encode(const Image& image, D3DFORMAT format, uint8_t* bits, UINT pitch);
// Scales a rectangle of source to width x height: point sampling, or the average of the source pixels
// each destination pixel covers.
void Resample(const Image& source, const RECT& rect, UINT width, UINT height, int average, Image* out);

// 8-bit pixels (0xAARRGGBB) for the formats most pictures come in (DXT1, A8R8G8B8, X8R8G8B8): a picture's
// mip levels are made on them by integer arithmetic, a few tens of instructions a pixel, where the
// floating-point image costs ten times that. 1 when the format has them.
int HasArgb(D3DFORMAT format);
// Reads a whole level into width x height pixels, rows outStride pixels apart.
void DecodeArgb(const uint8_t* bits, UINT pitch, D3DFORMAT format, UINT width, UINT height, uint32_t* out,
                size_t outStride);
// Writes a whole level from width x height pixels, rows stride pixels apart (DXT1: each block's colours end
// to end over its colour box, each pixel the nearest of them; pixels with alpha under 128 transparent).
void EncodeArgb(const uint32_t* pixels, size_t stride, UINT width, UINT height, D3DFORMAT format, uint8_t* bits,
                UINT pitch);
// The next mip level of width x height pixels: each pixel the rounded average of the 2 x 2 it covers (of
// the 2 x 1 or 1 x 2 where a side is 1). out gets max(1, width / 2) x max(1, height / 2) pixels. Rows are
// inStride and outStride pixels apart.
void HalveArgb(const uint32_t* in, size_t inStride, UINT width, UINT height, uint32_t* out, size_t outStride);

}  // namespace platd3dx
