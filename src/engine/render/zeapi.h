// Vertex declarations by type (VTXDCLTYPE), made with the device and set by number.
#pragma once

#include "platform/d3d9.h"

// The declaration types the renderer selects. Layouts (stream 0 unless said):
//   1  ZEVT_TC1, 36 bytes: position, normal, colour, uv
//   2  as 1, plus a float3 offset in stream 1 (texture coordinate 1)
//   3  as 1, plus a float water-table index in stream 1 (texture coordinate 1)
//   5  ZEVT_SK3TC1, 56 bytes: position, three blend weights, four blend indices, normal, colour, uv
//   7  as 5, plus blended positions in stream 1 and a float3 in stream 2 (texture coordinates 1, 2)
//   8  as 5, plus a float3 in stream 1 (texture coordinate 1)
//   9  as 5, plus blended positions in stream 1 (texture coordinate 1)
//   10 ZEVT_TLTC1, 28 bytes: pre-transformed x, y, z, rhw, colour, uv
//   11 ZEVT_LC1, 24 bytes: position, colour, uv
enum VTXDCLTYPE {
    VTXDCL_NONE = 0,
    VTXDCL_TC1 = 1,
    VTXDCL_TC1_STREAM2 = 2,
    VTXDCL_TC1_WATER = 3,
    VTXDCL_SK3TC1 = 5,
    VTXDCL_SK3TC1_BLEND_STREAM2 = 7,
    VTXDCL_SK3TC1_STREAM2 = 8,
    VTXDCL_SK3TC1_BLEND = 9,
    VTXDCL_TLTC1 = 10,
    VTXDCL_LC1 = 11,
    VTXDCL_COUNT = 12
};

// Makes every declaration of the table (with the device, and again after a reset).
void ZeWin32CreateVertexDeclarations();
void ZeWin32ReleaseVertexDeclarations();
// Sets the declaration of that type; an empty entry is the warning
// "Attempted to set NULL vertex declaration VTXDCLTYPE<%i>".
void ZeWin32SetVertexDeclaration(int type);
IDirect3DVertexDeclaration9* ZeWin32GetVertexDeclaration(int type);
