// Surface clears of the memory back end: a clear is recorded on the surface and written into its bytes
// only when something needs them (a lock, a read-back, a byte copy, a D3DX reader). A headless frame
// clears its targets several times and presents, and nothing reads the result, so writing every clear
// at once would spend most of the frame filling memory no one looks at. Copies of surfaces that hold
// nothing but clears carry the clears over instead of bytes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d/d3d_half.h"
#include "platform/d3d/d3d_objects.h"

namespace platd3d {

namespace {

int Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

int SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether a colour clear writes anything into a format (the formats FillPixels knows).
int ColourFillable(D3DFORMAT format) {
    uint8_t pixel[16];
    return FillPixels(pixel, format, 1, 0);
}

}  // namespace

int FillPixels(uint8_t* row, D3DFORMAT format, UINT count, D3DCOLOR colour) {
    DWORD a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: {
        std::fill_n(reinterpret_cast<uint32_t*>(row), count, (uint32_t)colour);
        return 1;
    }
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: {
        DWORD swapped = (a << 24) | (b << 16) | (g << 8) | r;
        std::fill_n(reinterpret_cast<uint32_t*>(row), count, (uint32_t)swapped);
        return 1;
    }
    case D3DFMT_R5G6B5: {
        uint16_t v = (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        for (UINT i = 0; i < count; ++i) memcpy(row + 2 * i, &v, 2);
        return 1;
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        uint16_t v = (uint16_t)(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        for (UINT i = 0; i < count; ++i) memcpy(row + 2 * i, &v, 2);
        return 1;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        uint16_t v = (uint16_t)(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        for (UINT i = 0; i < count; ++i) memcpy(row + 2 * i, &v, 2);
        return 1;
    }
    case D3DFMT_A8: memset(row, (int)a, count); return 1;
    case D3DFMT_R32F: {
        float v = r / 255.0f;
        for (UINT i = 0; i < count; ++i) memcpy(row + 4 * i, &v, 4);
        return 1;
    }
    case D3DFMT_R16F: {
        uint16_t v = HalfFromFloat(r / 255.0f);
        for (UINT i = 0; i < count; ++i) memcpy(row + 2 * i, &v, 2);
        return 1;
    }
    case D3DFMT_A16B16G16R16F: {
        uint16_t v[4] = {HalfFromFloat(r / 255.0f), HalfFromFloat(g / 255.0f), HalfFromFloat(b / 255.0f),
                         HalfFromFloat(a / 255.0f)};
        for (UINT i = 0; i < count; ++i) memcpy(row + 8 * i, v, 8);
        return 1;
    }
    case D3DFMT_A32B32G32R32F: {
        float v[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
        for (UINT i = 0; i < count; ++i) memcpy(row + 16 * i, v, 16);
        return 1;
    }
    default: return 0;
    }
}

uint8_t* MemSurface::Pixels() {
    if (pendingCount_ && !WritePendingClears()) return nullptr;
    return Bytes();
}

uint8_t* MemSurface::PixelsToOverwrite() {
    pendingCount_ = 0;
    return Bytes();
}

int MemSurface::CoversSurface(const RECT& r) const {
    return r.left <= 0 && r.top <= 0 && (UINT)r.right >= desc.Width && (UINT)r.bottom >= desc.Height;
}

int MemSurface::SetsWholePixels(const PendingClear& clear) const {
    if (clear.flags & D3DCLEAR_TARGET) return ColourFillable(desc.Format);
    if (desc.Format == D3DFMT_D16) return (clear.flags & D3DCLEAR_ZBUFFER) != 0;
    // 24 bits of depth above 8 of stencil, or of nothing that a clear sets.
    return desc.Format == D3DFMT_D24S8 && (clear.flags & D3DCLEAR_ZBUFFER) && (clear.flags & D3DCLEAR_STENCIL);
}

void MemSurface::ClearLater(const PendingClear& clear) {
    PendingClear next = clear;
    // Earlier clears the new one covers go: wholly when it sets the same parts of the pixel, and into
    // it when it covers the same pixels and sets another part (depth, then stencil).
    while (pendingCount_ > 0) {
        const PendingClear& last = pending_[pendingCount_ - 1];
        if (!Contains(next.rect, last.rect)) break;
        if (last.flags & ~next.flags) {
            if (!SameRect(next.rect, last.rect)) break;
            if (!(next.flags & D3DCLEAR_ZBUFFER)) next.z = last.z;
            if (!(next.flags & D3DCLEAR_STENCIL)) next.stencil = last.stencil;
            next.flags |= last.flags;
        }
        --pendingCount_;
    }
    if (pendingCount_ == kMaxPendingClears) WritePendingClears();
    pending_[pendingCount_++] = next;
}

int MemSurface::CopyClearsFrom(MemSurface* from, const RECT& s, const RECT& d) {
    if (from->pendingCount_ == 0) return 0;
    const PendingClear& first = from->pending_[0];
    if (!from->CoversSurface(first.rect) || !from->SetsWholePixels(first)) return 0;
    if (from->pendingCount_ == 1) {
        ClearLater(PendingClear{d, first.flags, first.colour, first.z, first.stencil});
        return 1;
    }
    int wholeToWhole = from->CoversSurface(s) && CoversSurface(d) && from->desc.Width == desc.Width &&
                       from->desc.Height == desc.Height;
    if (!wholeToWhole) return 0;
    if (from != this) {
        memcpy(pending_, from->pending_, sizeof(PendingClear) * from->pendingCount_);
        pendingCount_ = from->pendingCount_;
    }
    return 1;
}

int MemSurface::WritePendingClears() {
    const int written = Bytes() != nullptr;
    if (written)
        for (int i = 0; i < pendingCount_; ++i) WriteClear(pending_[i]);
    pendingCount_ = 0;
    return written;
}

void MemSurface::WriteClear(const PendingClear& clear) {
    const RECT& r = clear.rect;
    if (clear.flags & D3DCLEAR_TARGET) {
        int bpp = PlatD3DFormatFind(desc.Format)->bytesPerPixel;
        for (LONG y = r.top; y < r.bottom; ++y)
            FillPixels(bits_ + (size_t)y * pitch + (size_t)r.left * bpp, desc.Format, (UINT)(r.right - r.left),
                       clear.colour);
        return;
    }
    if (desc.Format == D3DFMT_D16) {
        if (!(clear.flags & D3DCLEAR_ZBUFFER)) return;
        uint16_t v = (uint16_t)lrintf(clear.z * 65535.0f);
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint8_t* row = bits_ + (size_t)y * pitch;
            for (LONG x = r.left; x < r.right; ++x) memcpy(row + 2 * x, &v, 2);
        }
        return;
    }
    // 24 bits of depth above 8 of stencil: the cleared parts are set, the others kept.
    uint32_t set = 0, keep = 0;
    if (clear.flags & D3DCLEAR_ZBUFFER)
        set |= (uint32_t)lrintf(clear.z * 16777215.0f) << 8;
    else
        keep |= 0xFFFFFF00u;
    if (clear.flags & D3DCLEAR_STENCIL)
        set |= clear.stencil & 0xFF;
    else
        keep |= 0xFFu;
    LONG width = r.right - r.left;
    for (LONG y = r.top; y < r.bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(bits_ + (size_t)y * pitch) + r.left;
        if (keep == 0) {
            std::fill_n(row, width, set);
        } else {
            for (LONG x = 0; x < width; ++x) row[x] = (row[x] & keep) | set;
        }
    }
}

}  // namespace platd3d
