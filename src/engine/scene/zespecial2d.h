// Special objects drawn as 2D icons: the HUD's icons, hearts and marker and the status screen's portraits
// are scene objects drawn through a fixed perspective camera of their own, so that a model placed at a
// screen point keeps its shading and depth while the game camera moves.
//
// The HUD camera sits at the origin looking along +z, with a 90-degree vertical field and the screen's
// aspect. A draw puts the special's origin on screen point (x, y) (-1 to 1, y up, the text printer's
// units) at distance depth, scaled by (sx, sy, sz): a model unit at scale s and depth d spans s / d screen
// units (the screen is 2 high), and a deeper draw lies behind a nearer one. The current camera and lights
// are restored after every draw. Main thread only.
#pragma once

#include "engine/core/VuMath.h"

struct ZeCamera;
struct ZeSpecial;

// Draw modes: the special as it is lit now, or tinted (the colour / 255 as the ambient light, the three
// lights black).
enum { ZE_SPECIAL2D_PLAIN = 0, ZE_SPECIAL2D_TINTED = 2 };

// The HUD camera record: origin, along +z, 90-degree vertical field, the screen's aspect.
void ZeSpecial2DCamera(ZeCamera* out);
// The matrix that puts a special's origin at screen point (x, y) at distance depth, scaled by (sx, sy, sz).
void ZeSpecial2DMatrix(ZeMtx* out, float x, float y, float depth, float sx, float sy, float sz);

// The special as a 2D icon in a colour (mode 2 tints), without an alpha. A null or empty handle, or a depth
// at or below 0, draws nothing.
void HudIconDrawTinted(float x, float y, float depth, float sx, float sy, float sz, int red, int green, int blue,
                       const ZeSpecial* special, int mode);
// The same with an alpha (0 to 1) as the item alpha.
void StatusPortraitDraw(float x, float y, float depth, float sx, float sy, float sz, int red, int green, int blue,
                        const ZeSpecial* special, int mode, float alpha);
