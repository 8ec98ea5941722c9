// The diagnostics provider's display description comes from the graphics back end.
#include "platform/dxdiag.h"

#include <cstdio>

#include "platform/d3d/d3d_backends.h"

int DxDiagGetDisplayDescription(char* out, int size) {
    if (!out || size <= 0) return 0;
    const char* text = PlatD3DDisplayDescription();
    snprintf(out, size, "%s", text);
    return text[0] != 0;
}
