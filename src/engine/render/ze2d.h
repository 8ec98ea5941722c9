// 2D drawing, on-screen text and bitmap fonts.
#pragma once

#include <cstdint>

struct ZeMtl;

void ZeFontInit(uint8_t** cursor, uint8_t* end);
void ZeRndrRect2d(int x, int y, int width, int height, uint32_t* colours, ZeMtl* material);
// The fade quad over the 3D frame with the given cover (0 clear, 1 covered).
void ZeRndrFadeQuad(float cover);
// Draws and empties the 2D store; the material system's frame draw runs it after the render planes.
void ZeRndr2DFlush();
