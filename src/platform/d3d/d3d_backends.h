// The back ends' entry points, for the Direct3D back-end table in d3d_backends.cpp.
#pragma once

#include "platform/d3d9.h"

IDirect3D9* PlatD3DNullCreate();
int PlatD3DGlAvailable();
IDirect3D9* PlatD3DGlCreate();

// The description of the display device of the chosen back end (the renderer string once a GL
// device exists), for the DxDiag stand-in.
void PlatD3DSetDisplayDescription(const char* text);
const char* PlatD3DDisplayDescription();
