// Format facts and attribute locations shared by the Direct3D back ends and the extension library.
#include "platform/d3d9.h"

namespace {

// Answers how many bytes and rows a surface of a format takes, and which vertex attribute slot a
// declaration element goes to. The size helpers look the format up in one constant table, whose
// second column is bytes per pixel or, for block-compressed formats, bytes per 4x4 block. An
// unlisted format gives null or 0, which callers have to expect. The attribute slots do not come
// from the table; they have to agree with the locations in the vertex shader prefix of the GL back
// end.
const PlatD3DFormatInfo kFormats[] = {
    {D3DFMT_R8G8B8, 3, 0, 0},
    {D3DFMT_A8R8G8B8, 4, 0, 0},
    {D3DFMT_X8R8G8B8, 4, 0, 0},
    {D3DFMT_R5G6B5, 2, 0, 0},
    {D3DFMT_X1R5G5B5, 2, 0, 0},
    {D3DFMT_A1R5G5B5, 2, 0, 0},
    {D3DFMT_A4R4G4B4, 2, 0, 0},
    {D3DFMT_A8, 1, 0, 0},
    {D3DFMT_X4R4G4B4, 2, 0, 0},
    {D3DFMT_A8B8G8R8, 4, 0, 0},
    {D3DFMT_X8B8G8R8, 4, 0, 0},
    {D3DFMT_A16B16G16R16, 8, 0, 0},
    {D3DFMT_P8, 1, 0, 0},
    {D3DFMT_L8, 1, 0, 0},
    {D3DFMT_A8L8, 2, 0, 0},
    {D3DFMT_D16, 2, 0, 1},
    {D3DFMT_D24S8, 4, 0, 1},
    {D3DFMT_D24X8, 4, 0, 1},
    {D3DFMT_INDEX16, 2, 0, 0},
    {D3DFMT_INDEX32, 4, 0, 0},
    {D3DFMT_R16F, 2, 0, 0},
    {D3DFMT_G16R16F, 4, 0, 0},
    {D3DFMT_A16B16G16R16F, 8, 0, 0},
    {D3DFMT_R32F, 4, 0, 0},
    {D3DFMT_G32R32F, 8, 0, 0},
    {D3DFMT_A32B32G32R32F, 16, 0, 0},
    {D3DFMT_DXT1, 8, 1, 0},
    {D3DFMT_DXT2, 16, 1, 0},
    {D3DFMT_DXT3, 16, 1, 0},
    {D3DFMT_DXT4, 16, 1, 0},
    {D3DFMT_DXT5, 16, 1, 0},
};

}  // namespace

const PlatD3DFormatInfo* PlatD3DFormatFind(D3DFORMAT format) {
    for (const PlatD3DFormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

UINT PlatD3DRowBytes(D3DFORMAT format, UINT width) {
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(format);
    if (!info) return 0;
    // Partial blocks count as whole ones: a DXT1 row 10 pixels wide is (10 + 3) / 4 = 3 blocks of
    // 8 bytes, 24 in all.
    if (info->blockCompressed) return ((width + 3) / 4) * info->bytesPerPixel;
    return width * info->bytesPerPixel;
}

UINT PlatD3DRowCount(D3DFORMAT format, UINT height) {
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(format);
    if (!info) return 0;
    return info->blockCompressed ? (height + 3) / 4 : height;
}

int PlatD3DAttributeLocation(int usage, int usageIndex) {
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 1 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 2 : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
    // Colours take slots 4 and 5, texture coordinates 6 to 13; the upper bounds keep one usage
    // from running into the next one's slots.
    case D3DDECLUSAGE_COLOR: return usageIndex <= 1 ? 4 + usageIndex : -1;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex <= 7 ? 6 + usageIndex : -1;
    case D3DDECLUSAGE_PSIZE: return usageIndex == 0 ? 14 : -1;
    case D3DDECLUSAGE_TANGENT:
    case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? 15 : -1;
    default: return -1;
    }
}
