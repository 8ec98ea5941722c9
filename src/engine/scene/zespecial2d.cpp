// Specials drawn as 2D icons through the HUD camera.
#include "engine/scene/zespecial2d.h"

#include <cstring>

#include "engine/core/zemath.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zespecial.h"

namespace {

constexpr float HUD_FOV = 1.5707964f;  // 90 degrees: a point at depth d and height d lies on the screen's top
constexpr float HUD_NEAR = 0.05f;
constexpr float HUD_FAR = 100.0f;

float ScreenAspect() {
    return ZeScreenWidth > 0 && ZeScreenHeight > 0 ? static_cast<float>(ZeScreenHeight) / static_cast<float>(ZeScreenWidth)
                                                   : 0.75f;
}

// The HUD camera's state, derived once and again only when the screen's aspect or viewport changes: each
// draw switches to it and back by copying states.
ZeCameraState s_hudState;
float s_hudAspect = -1.0f;
ZeMtx s_hudViewport;

void HudCameraMakeCurrent() {
    const float aspect = ScreenAspect();
    const ZeMtx* viewport = ZeViewportMatrix();
    if (aspect == s_hudAspect && memcmp(viewport, &s_hudViewport, sizeof s_hudViewport) == 0) {
        ZeCameraStateLoad(&s_hudState);
        return;
    }
    ZeCamera hud;
    ZeSpecial2DCamera(&hud);
    ZeCameraSet(&hud);
    ZeCameraStateSave(&s_hudState);
    s_hudAspect = aspect;
    s_hudViewport = *viewport;
}

// Draws the special under the HUD camera (tinted in mode 2), then puts the camera and the lights back.
void Draw2D(float x, float y, float depth, float sx, float sy, float sz, int red, int green, int blue,
            const ZeSpecial* special, int mode, float alpha) {
    if (!ZeSpecialValid(special) || !(depth > 0.0f)) return;
    ZeCameraState saved;
    ZeCameraStateSave(&saved);
    ZeVec3 savedDirections[3];
    float savedColours[4][4];
    ZeRndrLightsGet(savedDirections, savedColours);

    HudCameraMakeCurrent();
    if (mode == ZE_SPECIAL2D_TINTED) {
        float colours[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
        colours[3][0] = static_cast<float>(red) / 255.0f;
        colours[3][1] = static_cast<float>(green) / 255.0f;
        colours[3][2] = static_cast<float>(blue) / 255.0f;
        ZeRndrSetLights(savedDirections, colours);
    }
    ZeMtx matrix;
    ZeSpecial2DMatrix(&matrix, x, y, depth, sx, sy, sz);
    ZeSpecialDrawAlpha(const_cast<ZeSpecial*>(special), &matrix, alpha);

    if (mode == ZE_SPECIAL2D_TINTED) ZeRndrSetLights(savedDirections, savedColours);
    ZeCameraStateLoad(&saved);
}

}  // namespace

void ZeSpecial2DCamera(ZeCamera* out) {
    ZeMtxIdentity(&out->matrix);
    out->fov = HUD_FOV;
    out->aspect = ScreenAspect();
    out->nearPlane = HUD_NEAR;
    out->farPlane = HUD_FAR;
    out->words[0] = out->words[1] = out->words[2] = 0;
    out->viewScale = {1.0f, 1.0f, 1.0f};
}

void ZeSpecial2DMatrix(ZeMtx* out, float x, float y, float depth, float sx, float sy, float sz) {
    ZeMtxIdentity(out);
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    // The projection scales x by the aspect and both by 1 / depth (the field's half-angle is 45 degrees).
    out->m[3][0] = x * depth / ScreenAspect();
    out->m[3][1] = y * depth;
    out->m[3][2] = depth;
}

void HudIconDrawTinted(float x, float y, float depth, float sx, float sy, float sz, int red, int green, int blue,
                       const ZeSpecial* special, int mode) {
    Draw2D(x, y, depth, sx, sy, sz, red, green, blue, special, mode, -1.0f);
}

void StatusPortraitDraw(float x, float y, float depth, float sx, float sy, float sz, int red, int green, int blue,
                        const ZeSpecial* special, int mode, float alpha) {
    Draw2D(x, y, depth, sx, sy, sz, red, green, blue, special, mode, alpha);
}
