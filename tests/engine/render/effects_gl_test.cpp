// The effects drawn through the OpenGL back end (run under Xvfb by ctest; skipped without a display): every
// effect of the level compiles, links and draws; the lit and unlit formulas; table fog after a pixel
// shader; the second target; a fixed-function level-0 effect; bloom around a white square; and a uniform
// floating-point scene tone-mapped to middle grey.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zegeom.h"
#include "engine/render/zehdr.h"
#include "engine/render/zerndr.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/report.h"
#include "platform/winuser.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/images.h"

namespace {

constexpr int kWidth = kGlWindowWidth, kHeight = kGlWindowHeight;

std::string s_platformReports;
void CollectPlatform(int, const char*, int, const char* message) {
    s_platformReports += message;
    s_platformReports += '\n';
}

struct Rgb {
    int r, g, b;
};

const D3DXMATRIX kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class EffectsGl : public GlWindowSuite {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        ASSERT_NO_FATAL_FAILURE(GlWindowKeep(false, &window));
        if (!GlWindowStartDevice(window)) FAIL() << kNoGlDevice;
        ASSERT_STREQ(PlatBackEndName(PLAT_D3D), "gl");
        s_platformReports.clear();
        PlatReportHookSet(CollectPlatform);
    }
    void TearDown() override {
        if (!window) return;
        PlatReportHookSet(nullptr);
        for (IDirect3DTexture9* texture : textures) texture->Release();
        ZeWin32RenderOptionsDefault();
        ZeD3DCoreRelease();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    IDirect3DTexture9* Solid(D3DCOLOR colour) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(d3dCreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, &colour, 4);
        texture->UnlockRect(0);
        textures.push_back(texture);
        return texture;
    }

    // Draws into the 8-bit scene texture from here on, cleared to the colour.
    void DrawIntoSceneTexture(D3DCOLOR clear) {
        ZeD3DUseFrameImage(0);
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    }

    // A quad in clip space (x0..x1, y0..y1) at depth z of ZEVT_TC1 vertices, normal toward -z.
    static void Quad(ZeVtxTC1 out[4], float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
        out[0] = ZeVtxTC1{{x0, y0, z}, {0, 0, -1}, colour, 0, 1};
        out[1] = ZeVtxTC1{{x0, y1, z}, {0, 0, -1}, colour, 0, 0};
        out[2] = ZeVtxTC1{{x1, y0, z}, {0, 0, -1}, colour, 1, 1};
        out[3] = ZeVtxTC1{{x1, y1, z}, {0, 0, -1}, colour, 1, 0};
    }

    // The effect's current technique over the vertices (a strip), with identity transforms and full alpha.
    static void Draw(ZeShader* shader, const ZeVtxTC1* vertices, int count = 4) {
        ID3DXEffect* fx = shader->effect;
        for (int semantic : {ZE_SEM_MTXWORLD, ZE_SEM_MTXVIEWPROJECTION, ZE_SEM_MTXVIEW, ZE_SEM_MTXPROJECTION})
            if (shader->semantics[semantic].handle) fx->SetMatrix(shader->semantics[semantic].handle, &kIdentity);
        if (D3DXHANDLE h = shader->semantics[ZE_SEM_ALPHAANIMUV].handle) {
            const D3DXVECTOR4 animation = {0, 0, 0, 1};
            fx->SetVector(h, &animation);
        }
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
        ZeWin32SetVertexDeclaration(VTXDCL_TC1);
        UINT passes = 0;
        fx->Begin(&passes, D3DXFX_DONOTSAVESTATE);
        for (UINT pass = 0; pass < passes; ++pass) {
            fx->BeginPass(pass);
            d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(count - 2), vertices, sizeof(ZeVtxTC1));
            fx->EndPass();
        }
        fx->End();
    }

    // The floating-point frame image's clip-space rectangle (x0..x1, y0..y1) at a luminance written as a
    // GLSL float, over what the frame holds.
    static void FillFrameImage(const char* value, float x0, float y0, float x1, float y1) {
        const std::string pixel = std::string("void main() { ze_out0 = vec4(vec3(") + value + "), 1.0); }\n";
        const PlatEffectPass pass = {nullptr, 0, nullptr, "void main() { gl_Position = vec4(ze_position.xyz, 1.0); }\n",
                                     pixel.c_str()};
        const PlatEffectTechnique technique = {"Fill", &pass, 1};
        const PlatEffectDesc desc = {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "test", nullptr, 0, &technique, 1};
        ID3DXEffect* fill = nullptr;
        ASSERT_EQ(D3DXCreateEffect(ZeD3DDevice, &desc, sizeof desc, nullptr, nullptr, 0, nullptr, &fill, nullptr), D3D_OK);
        ZeVtxTC1 quad[4];
        Quad(quad, x0, y0, x1, y1, 0.5f, 0xFFFFFFFFu);
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        ZeWin32SetVertexDeclaration(VTXDCL_TC1);
        UINT passes = 0;
        fill->Begin(&passes, 0);
        fill->BeginPass(0);
        d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxTC1));
        fill->EndPass();
        fill->End();
        fill->Release();
    }

    Rgb SceneAt(int x, int y) {
        const uint32_t p = GlTargetReadBack(ZeD3DSceneSurface())[static_cast<size_t>(y * kWidth + x)];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    static ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance) {
        if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
            std::abs(actual.b - expected.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.r << "," << actual.g << "," << actual.b << " for " << expected.r
                                             << "," << expected.g << "," << expected.b;
    }

    TempDir dir;
    HWND window = nullptr;
    std::vector<IDirect3DTexture9*> textures;
};

// Every effect of the level, in slices that run as ctest entries of their own (ZE_EFFECT_SLICES of them, set
// with the entries): each effect's first draw has the software renderer compile its shaders, half a minute
// for the whole level on a busy machine while the shader cache is empty. Slice n draws the effects n,
// n + slices, n + 2 x slices...
class EveryEffectGl : public EffectsGl, public ::testing::WithParamInterface<int> {};

TEST_P(EveryEffectGl, OfTheLevelCompilesLinksAndDraws) {
    ASSERT_EQ(ZeGpuLevel, 3);
    std::vector<int> ids(ZE_EFFECT_IDS);
    ids.resize(static_cast<size_t>(ZeEffectsLevelIds(3, ids.data(), ZE_EFFECT_IDS)));
    ASSERT_EQ(ids.size(), 68u);
    ZeVtxTC1 quad[4];
    Quad(quad, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFFFFFFFFu);
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    for (size_t i = static_cast<size_t>(GetParam()); i < ids.size(); i += ZE_EFFECT_SLICES) {
        const int id = ids[i];
        SCOPED_TRACE(testing::Message() << "effect " << id);
        ZeShader* shader = ZeShaderGet(id);
        ASSERT_NE(shader->effect, nullptr);
        for (int technique = 0; technique < ZE_TECH_COUNT; ++technique) {
            if (!shader->techniques[technique] && technique != 0) continue;
            if (shader->techniques[technique]) shader->effect->SetTechnique(shader->techniques[technique]);
            s_platformReports.clear();
            Draw(shader, quad);
            EXPECT_EQ(s_platformReports, "") << "technique " << technique;
        }
    }
    d3dEndScene();
}

INSTANTIATE_TEST_SUITE_P(Slices, EveryEffectGl, ::testing::Range(0, ZE_EFFECT_SLICES));

TEST_F(EffectsGl, LitAndUnlitColoursFollowTheirFormulas) {
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    ZeVtxTC1 left[4], right[4];
    Quad(left, -1.0f, -1.0f, 0.0f, 1.0f, 0.5f, 0xFF808080u);
    Quad(right, 0.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0xFF404040u);

    // Unlit: texel x vertex colour x 2 (128 saturates, 64 doubles to 128).
    ZeShader* unlit = ZeShaderGet(10);
    unlit->effect->SetTexture(unlit->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    Draw(unlit, left);
    Draw(unlit, right);
    EXPECT_TRUE(Near(SceneAt(80, 120), {255, 255, 255}, 3));
    EXPECT_TRUE(Near(SceneAt(240, 120), {128, 128, 128}, 3));

    // Lit: texel x material colour x (ambient + max(0, N.L) x light colour), the halved uploads doubled.
    ZeShader* lit = ZeShaderGet(9);
    ID3DXEffect* fx = lit->effect;
    fx->SetTexture(lit->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    const D3DXVECTOR4 material = {0.5f, 0.25f, 0.5f, 1.0f}, ambient = {0.1f, 0.1f, 0.1f, 0.0f},
                      towardLight = {0, 0, -1, 0}, white = {0.25f, 0.25f, 0.25f, 0.0f}, none = {0, 0, 0, 0};
    fx->SetVector(lit->semantics[ZE_SEM_MATERIALCOLOR].handle, &material);
    fx->SetVector(lit->semantics[ZE_SEM_AMBIENTCOLOR].handle, &ambient);
    fx->SetVector(lit->semantics[ZE_SEM_DIRLIGHT0].handle, &towardLight);
    fx->SetVector(lit->semantics[ZE_SEM_COLORLIGHT0].handle, &white);
    for (int semantic : {ZE_SEM_COLORLIGHT1, ZE_SEM_COLORLIGHT2}) fx->SetVector(lit->semantics[semantic].handle, &none);
    Draw(lit, left);
    // (1, 0.5, 1) x (0.2 + 0.5)
    EXPECT_TRUE(Near(SceneAt(80, 120), {178, 89, 178}, 3));
    // Facing away from the light: the ambient part alone.
    const D3DXVECTOR4 away = {0, 0, 1, 0};
    fx->SetVector(lit->semantics[ZE_SEM_DIRLIGHT0].handle, &away);
    Draw(lit, right);
    EXPECT_TRUE(Near(SceneAt(240, 120), {51, 25, 51}, 3));
    d3dEndScene();
}

TEST_F(EffectsGl, LinearFogHalfwayGivesTheMiddleColourAfterTheShader) {
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    ZeShader* unlit = ZeShaderGet(10);
    unlit->effect->SetTexture(unlit->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    // A perspective projection puts the quad at eye depth 10, halfway from fog start 5 to end 15.
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 4.0f / 3.0f, 1.0f, 100.0f);
    ZeVtxTC1 quad[4];
    Quad(quad, -20.0f, -20.0f, 20.0f, 20.0f, 10.0f, 0xFF808080u);
    const float start = 5.0f, end = 15.0f;
    d3dSetRenderState(D3DRS_FOGENABLE, 1);
    d3dSetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    d3dSetRenderState(D3DRS_FOGCOLOR, 0xFF0000FFu);
    DWORD bits;
    std::memcpy(&bits, &start, 4);
    d3dSetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    d3dSetRenderState(D3DRS_FOGEND, bits);
    ID3DXEffect* fx = unlit->effect;
    const D3DXVECTOR4 animation = {0, 0, 0, 1};
    fx->SetVector(unlit->semantics[ZE_SEM_ALPHAANIMUV].handle, &animation);
    fx->SetMatrix(unlit->semantics[ZE_SEM_MTXWORLD].handle, &kIdentity);
    fx->SetMatrix(unlit->semantics[ZE_SEM_MTXVIEWPROJECTION].handle, &projection);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ZeWin32SetVertexDeclaration(VTXDCL_TC1);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    fx->BeginPass(0);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxTC1));
    fx->EndPass();
    fx->End();
    d3dSetRenderState(D3DRS_FOGENABLE, 0);
    EXPECT_TRUE(Near(SceneAt(160, 120), {128, 128, 255}, 4)) << "white and blue, half each";
    d3dEndScene();
}

TEST_F(EffectsGl, ATriangleIsMovedByItsOneBone) {
    struct SkinnedVertex {
        float position[3], weights[3];
        uint8_t indices[4];
        float normal[3];
        uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(SkinnedVertex) == 52, "ZEVT_SK3TC1 is 52 bytes");
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    ZeShader* shader = ZeShaderGet(15);
    ASSERT_NE(shader->effect, nullptr);
    ID3DXEffect* fx = shader->effect;
    // The bone moves the triangle from the left half of the screen to the right.
    ZeMtx bone;
    ZeMtxIdentity(&bone);
    bone.m[3][0] = 1.0f;
    uint8_t skinBytes[4] = {1, 0, 0, 0};
    ZeGeom geometry{};
    ZeRndrGeomItem item{};
    item.geometry = &geometry;
    item.matrix = &bone;
    item.instanceCount = 1;
    void* skin = ZE_ALLOC(4);
    std::memcpy(skin, skinBytes, 4);
    geometry.skin = static_cast<ZeGeomSkin*>(skin);
    ZeShaderSetSkinMatrices(shader, &item);
    fx->SetTexture(shader->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    const D3DXVECTOR4 half = {0.5f, 0.5f, 0.5f, 1.0f}, none = {0, 0, 0, 0};
    fx->SetVector(shader->semantics[ZE_SEM_MATERIALCOLOR].handle, &half);
    fx->SetVector(shader->semantics[ZE_SEM_AMBIENTCOLOR].handle, &half);
    for (int semantic : {ZE_SEM_COLORLIGHT0, ZE_SEM_COLORLIGHT1, ZE_SEM_COLORLIGHT2})
        fx->SetVector(shader->semantics[semantic].handle, &none);
    const D3DXVECTOR4 animation = {0, 0, 0, 1};
    fx->SetVector(shader->semantics[ZE_SEM_ALPHAANIMUV].handle, &animation);
    fx->SetMatrix(shader->semantics[ZE_SEM_MTXVIEWPROJECTION].handle, &kIdentity);
    const SkinnedVertex triangle[3] = {
        {{-0.9f, -0.5f, 0.5f}, {1, 0, 0}, {0, 0, 0, 0}, {0, 0, -1}, 0xFFFFFFFFu, 0, 0},
        {{-0.5f, 0.5f, 0.5f}, {1, 0, 0}, {0, 0, 0, 0}, {0, 0, -1}, 0xFFFFFFFFu, 0, 0},
        {{-0.1f, -0.5f, 0.5f}, {1, 0, 0}, {0, 0, 0, 0}, {0, 0, -1}, 0xFFFFFFFFu, 0, 0},
    };
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ZeWin32SetVertexDeclaration(VTXDCL_SK3TC1);
    UINT passes = 0;
    fx->Begin(&passes, 0);
    fx->BeginPass(0);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SkinnedVertex));
    fx->EndPass();
    fx->End();
    // The triangle's centre (-0.5, -1/6) moved by 1 in x: pixel (240, 140).
    EXPECT_TRUE(Near(SceneAt(240, 140), {255, 255, 255}, 3)) << "at the bone's place";
    EXPECT_TRUE(Near(SceneAt(80, 140), {0, 0, 0}, 3)) << "not where the vertices were";
    ZE_FREE(skin);
    d3dEndScene();
}

TEST_F(EffectsGl, AReceiverIsDarkOnlyWhereTheDepthTextureIsNearer) {
    // A depth texture of the screen's size: near on the left half, cleared far on the right.
    IDirect3DTexture9* depth = nullptr;
    ASSERT_EQ(d3dCreateTexture(kWidth, kHeight, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, &depth, nullptr),
              D3D_OK);
    textures.push_back(depth);
    IDirect3DSurface9* depthSurface = nullptr;
    depth->GetSurfaceLevel(0, &depthSurface);
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    d3dSetDepthStencilSurface(depthSurface);
    d3dClear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ZeShader* unlit = ZeShaderGet(10);
    ZeVtxTC1 left[4];
    Quad(left, -1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu);
    unlit->effect->SetTexture(unlit->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    Draw(unlit, left);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // Draw set the depth test off: draw the near half again with depth writes.
    ID3DXEffect* ufx = unlit->effect;
    UINT passes = 0;
    ufx->Begin(&passes, 0);
    ufx->BeginPass(0);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(ZeVtxTC1));
    ufx->EndPass();
    ufx->End();
    d3dSetDepthStencilSurface(ZeD3DCoreGet()->depthStencil);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);

    // 24 is a lit receiver: light 0 scaled by the comparison.
    ZeShader* receiver = ZeShaderGet(24);
    ASSERT_NE(receiver->effect, nullptr);
    ID3DXEffect* fx = receiver->effect;
    fx->SetTexture(receiver->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    fx->SetTexture(receiver->semantics[ZE_SEM_SHADOWMAP].handle, depth);
    fx->SetTexture(receiver->semantics[ZE_SEM_SHADOWATTENMAP].handle, Solid(0xFFFFFFFFu));
    // Screen x to the shadow map's u, a fixed row, and a compared depth of 0.9.
    const D3DXMATRIX toShadowMap = {0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.9f, 1};
    fx->SetMatrix(receiver->semantics[ZE_SEM_MTXSHADOWMAPTRANSFORM1].handle, &toShadowMap);
    fx->SetMatrix(receiver->semantics[ZE_SEM_MTXSHADOWLIGHTWORLD1].handle, &kIdentity);
    const D3DXVECTOR4 half = {0.5f, 0.5f, 0.5f, 1.0f}, none = {0, 0, 0, 0}, toward = {0, 0, -1, 0};
    fx->SetVector(receiver->semantics[ZE_SEM_MATERIALCOLOR].handle, &half);
    fx->SetVector(receiver->semantics[ZE_SEM_AMBIENTCOLOR].handle, &none);
    fx->SetVector(receiver->semantics[ZE_SEM_DIRLIGHT0].handle, &toward);
    fx->SetVector(receiver->semantics[ZE_SEM_COLORLIGHT0].handle, &half);
    for (int semantic : {ZE_SEM_COLORLIGHT1, ZE_SEM_COLORLIGHT2}) fx->SetVector(receiver->semantics[semantic].handle, &none);
    ZeVtxTC1 whole[4];
    Quad(whole, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0xFFFFFFFFu);
    Draw(receiver, whole);
    fx->SetTexture(receiver->semantics[ZE_SEM_SHADOWMAP].handle, nullptr);
    EXPECT_TRUE(Near(SceneAt(60, 120), {0, 0, 0}, 3)) << "in shadow";
    EXPECT_TRUE(Near(SceneAt(260, 120), {255, 255, 255}, 3)) << "lit";
    depthSurface->Release();
    d3dEndScene();
}

TEST_F(EffectsGl, ASecondTargetEffectWritesRenderTarget1) {
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    ZeEffectsSetSecondTarget(1, 1);
    IDirect3DTexture9* second = ZeEffectsSecondTargetTexture();
    ASSERT_NE(second, nullptr);
    IDirect3DSurface9* surface = nullptr;
    second->GetSurfaceLevel(0, &surface);
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ZeShader* shader = ZeShaderGet(60);
    ASSERT_NE(shader->effect, nullptr);
    shader->effect->SetTexture(shader->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
    ZeVtxTC1 quad[4];
    Quad(quad, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0xFF404040u);
    Draw(shader, quad);
    ZeEffectsSetSecondTarget(0, 0);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    const uint32_t pixel =
        GlTargetReadBack(surface)[static_cast<size_t>((desc.Height / 2) * desc.Width + desc.Width / 2)];
    EXPECT_NE(pixel & 0xFFFFFFu, 0u) << "target 1 was written";
    surface->Release();
    d3dEndScene();
}

TEST_F(EffectsGl, AtLevelZeroTheUnlitEffectDrawsATexturedQuadWithTheFixedFunctions) {
    ZeEffectsShutdown();
    ZeGpuLevel = 0;
    ZeEffectsInit();
    ZeShader* shader = ZeShaderGet(10);
    ASSERT_NE(shader->effect, nullptr);
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    DrawIntoSceneTexture(0xFF000000u);
    shader->effect->SetTexture(shader->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFF408020u));
    ZeVtxTC1 quad[4];
    Quad(quad, -1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0xFF808080u);
    Draw(shader, quad);
    EXPECT_TRUE(Near(SceneAt(160, 120), {0x40, 0x80, 0x20}, 3)) << "texel x vertex colour x 2";
    d3dEndScene();
    ZeEffectsShutdown();
    ZeGpuLevel = 3;
}

TEST_F(EffectsGl, BloomBrightensAroundAWhiteSquareOnly) {
    auto frame = [&](int option12) {
        ZeWin32SetRenderOption(12, option12);
        ZedxFw_BeginScene(1);
        DrawIntoSceneTexture(0xFF000000u);
        ZeShader* unlit = ZeShaderGet(10);
        unlit->effect->SetTexture(unlit->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFFFFFFFFu));
        ZeVtxTC1 square[4];
        Quad(square, -4.0f / 160, -4.0f / 120, 4.0f / 160, 4.0f / 120, 0.5f, 0xFF808080u);
        Draw(unlit, square);
        d3dEndScene();
        ZeEffectsPostProcess();
        return GlTargetReadBack(ZeD3DSceneSurface());
    };
    const std::vector<uint32_t> without = frame(0);
    const std::vector<uint32_t> with = frame(1);
    auto at = [](const std::vector<uint32_t>& image, int x, int y) {
        return static_cast<int>((image[static_cast<size_t>(y * kWidth + x)] >> 8) & 0xFF);
    };
    EXPECT_EQ(at(without, 160, 120), 255) << "the square";
    EXPECT_EQ(at(without, 168, 120), 0) << "option 12 off: nothing around it";
    EXPECT_GT(at(with, 168, 120), 0) << "the neighbourhood is brightened";
    EXPECT_EQ(at(with, 20, 20), 0) << "far pixels stay black";
    EXPECT_EQ(at(with, 300, 220), 0);
}

TEST_F(EffectsGl, AUniformSceneOfFourToneMapsToMiddleGreyOnItsFirstFrame) {
    ASSERT_TRUE(ZeD3DFrameImageInUse());
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    ASSERT_NO_FATAL_FAILURE(FillFrameImage("4.0", -1.0f, -1.0f, 1.0f, 1.0f));
    ZeHdrStep(0.016f);
    d3dEndScene();
    EXPECT_NEAR(ZeHdrReadLuminance(), 4.0f, 0.1f) << "the adapted luminance starts at the measured one";
    const Rgb grey = SceneAt(160, 120);
    EXPECT_TRUE(Near(grey, {128, 128, 128}, 5)) << "x = 4 x 1 / 4, x / (1 + x) = 0.5";
}

TEST_F(EffectsGl, AnAllBlackFrameShowsTheSameWhetherItsPassesRunOrAreLeftOut) {
    ASSERT_TRUE(ZeD3DFrameImageInUse());
    ASSERT_TRUE(ZeWin32GetRenderOption(12) && ZeWin32GetRenderOption(17));
    // A frame cleared to opaque black is known black and its passes are left out; the same frame with a
    // black square drawn into it runs every pass.
    auto frame = [&](bool drawn) {
        EXPECT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kZeOpaqueBlack, 1.0f, 0);
        if (drawn) {
            ZeShader* unlit = ZeShaderGet(10);
            unlit->effect->SetTexture(unlit->semantics[ZE_SEM_TEXTUREDIFFUSE].handle, Solid(0xFF000000u));
            ZeVtxTC1 square[4];
            Quad(square, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFF000000u);
            Draw(unlit, square);
        }
        EXPECT_EQ(ZeD3DKnownBlack(ZeD3DFrameSurface()), drawn ? 0 : 1);
        const ZeFramePassPixels before = *ZeD3DFramePassPixels();
        ZeHdrStep(0.016f);
        d3dEndScene();
        ZeEffectsPostProcess();
        const uint64_t shaded = ZeD3DFramePassPixels()->shaded - before.shaded;
        std::vector<uint32_t> image = GlTargetReadBack(ZeD3DSceneSurface());
        ZedxFw_Present(1, 1);
        return std::make_pair(shaded, image);
    };
    const auto [shadedLeftOut, leftOut] = frame(false);
    const auto [shadedRun, run] = frame(true);
    EXPECT_LT(shadedLeftOut, shadedRun);
    ASSERT_EQ(leftOut.size(), run.size());
    EXPECT_TRUE(leftOut == run) << "the same pixels";
    EXPECT_EQ(leftOut[static_cast<size_t>(120 * kWidth + 160)] & 0xFFFFFFu, 0u) << "black";
}

// The measure is the log-average of the whole picture, wherever its lit part lies: half the frame at
// luminance 1 and half black measures exp((ln(1e-4) + ln(1 + 1e-4)) / 2), about 0.01, on the first frame
// (the adapted luminance starts at the measure). Each pass of the chain samples the 4 x 4 block around
// its pixel's middle; a chain that sampled half a pixel off measured only the picture's top-left corner,
// and one that drew its first target only where the frame's depth buffer reaches (240 of its 256 rows
// at this window's size) counted the rows left over.
TEST_F(EffectsGl, AHalfLitPictureMeasuresItsLogAverageWhicheverHalfIsLit) {
    struct Half {
        const char* name;
        float x0, y0, x1, y1;
    };
    const Half kHalves[] = {{"top", -1, 0, 1, 1}, {"bottom", -1, -1, 1, 0}, {"left", -1, -1, 0, 1}, {"right", 0, -1, 1, 1}};
    const double expected = std::exp(0.5 * (std::log(1e-4) + std::log(1.0 + 1e-4)));
    ASSERT_TRUE(ZeD3DFrameImageInUse());
    for (const Half& half : kHalves) {
        ZeHdrRestore();  // each picture starts the adaptation afresh
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kZeOpaqueBlack, 1.0f, 0);
        ASSERT_NO_FATAL_FAILURE(FillFrameImage("1.0", half.x0, half.y0, half.x1, half.y1));
        ZeHdrStep(0.016f);
        d3dEndScene();
        EXPECT_NEAR(ZeHdrReadLuminance(), expected, expected * 0.05) << "the " << half.name << " half lit";
        ZedxFw_Present(1, 1);
    }
}

}  // namespace
