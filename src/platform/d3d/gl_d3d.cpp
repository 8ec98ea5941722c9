// The "gl" Direct3D back end: OpenGL 3.3 through an SDL2 window.
#include "platform/d3d/d3d_backends.h"

// pending: the OpenGL back end; until it stands the table falls through to "null"
int PlatD3DGlAvailable() { return 0; }
IDirect3D9* PlatD3DGlCreate() { return nullptr; }
