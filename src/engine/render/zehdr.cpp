// Bloom, tone mapping and the gamma helpers.
#include "engine/render/zehdr.h"

#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/render/ze2d.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zemtl.h"
#include "platform/d3dx9.h"

namespace {

enum { kBloomEffect = 21, kToneMapEffect = 42, kChain = 5, kAdapted = 4 };

ZeBloomState s_bloom;
int s_tooSmallReported;

IDirect3DTexture9* s_sceneImage;
IDirect3DSurface9* s_sceneImageSurface;
IDirect3DTexture9* s_chain[kChain];
IDirect3DSurface9* s_chainSurface[kChain];
IDirect3DTexture9* s_adapted[kAdapted];
IDirect3DSurface9* s_adaptedSurface[kAdapted];
IDirect3DTexture9* s_readBack;
IDirect3DSurface9* s_readBackSurface;
int s_adaptedCurrent;
int s_initialise = 1;
int s_stepped;  // the step ran for the frame being drawn
// The luminance chain holds the measure of a frame image that was all black: a next black frame measures the
// same and leaves it as it is.
int s_chainMeasuredBlack;
float s_middleGrey = 1.0f;

struct QuadVertex {
    float x, y, z, w, u, v;
};
static_assert(sizeof(QuadVertex) == 24, "a bloom quad vertex is 24 bytes");

struct PreTransformed {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PreTransformed) == 28, "a pre-transformed vertex is 28 bytes");

// Reports once that the back buffer is too small to shrink; 1 when it is.
int TooSmall(int width, int height) {
    if (width >= 4 && height >= 4) return 0;
    if (!s_tooSmallReported) {
        s_tooSmallReported = 1;
        ZE_WARNING("ZeHdr - a back buffer of %d x %d is too small to shrink: bloom and tone mapping are skipped", width,
                   height);
    }
    return 1;
}

void MakeTarget(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** texture, IDirect3DSurface9** surface) {
    if (SUCCEEDED(d3dCreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, texture, nullptr)))
        d3dGetSurfaceLevel(*texture, 0, surface);
}

void Release(IDirect3DTexture9** texture, IDirect3DSurface9** surface) {
    ZeD3DRelease(surface);
    ZeD3DRelease(texture);
}

// The parameters and techniques of the two effects, found by name once for each effect object (again when
// the effect is made anew, and after a release, so that a new effect at an old address is looked up too).
enum BloomTechnique { kDownsample, kBrightFilter, kBlur, kFinalRender, kBloomTechniques };
struct BloomHandles {
    ID3DXEffect* effect;
    D3DXHANDLE matWorldViewProj, blurWidth, windowSize, downSampleScale, direction, blurMeTexture;
    D3DXHANDLE techniques[kBloomTechniques];
};
struct ToneMapHandles {
    ID3DXEffect* effect;
    D3DXHANDLE sampleOffsets, middleGrey, elapsedTime;
    D3DXHANDLE techniques[10];  // by pass number; 0 has none
};
BloomHandles s_bloomHandles;
ToneMapHandles s_toneHandles;

const BloomHandles& BloomParams(ID3DXEffect* fx) {
    BloomHandles& h = s_bloomHandles;
    if (h.effect == fx) return h;
    static const char* const kNames[kBloomTechniques] = {"bloom_s2_0_downsample", "BrightFilter", "bloom_s2_0_blur",
                                                         "bloom_final_render"};
    h.effect = fx;
    h.matWorldViewProj = fx->GetParameterByName(nullptr, "matWorldViewProj");
    h.blurWidth = fx->GetParameterByName(nullptr, "BlurWidth");
    h.windowSize = fx->GetParameterByName(nullptr, "WindowSize");
    h.downSampleScale = fx->GetParameterByName(nullptr, "DownSampleScale");
    h.direction = fx->GetParameterByName(nullptr, "direction");
    h.blurMeTexture = fx->GetParameterByName(nullptr, "BlurMeTexture");
    for (int t = 0; t < kBloomTechniques; ++t) h.techniques[t] = fx->GetTechniqueByName(kNames[t]);
    return h;
}

const ToneMapHandles& ToneMapParams(ID3DXEffect* fx) {
    ToneMapHandles& h = s_toneHandles;
    if (h.effect == fx) return h;
    static const char* const kTechniques[10] = {nullptr,
                                                "SampleAvgLum",
                                                "ToneMap",
                                                "ResampleAvgLum",
                                                "ResampleAvgLumExp",
                                                "CalculateAdaptedLum",
                                                "InitialiseAdaptedLum",
                                                "ToneMap2",
                                                "ToneMap3",
                                                "DiffImage"};
    h.effect = fx;
    h.sampleOffsets = fx->GetParameterByName(nullptr, "g_avSampleOffsets");
    h.middleGrey = fx->GetParameterByName(nullptr, "g_fMiddleGray");
    h.elapsedTime = fx->GetParameterByName(nullptr, "g_fElapsedTime");
    h.techniques[0] = nullptr;
    for (int pass = 1; pass < 10; ++pass) h.techniques[pass] = fx->GetTechniqueByName(kTechniques[pass]);
    return h;
}

void SetVector(ID3DXEffect* fx, D3DXHANDLE handle, float x, float y, float z, float w) {
    const D3DXVECTOR4 v{x, y, z, w};
    fx->SetVector(handle, &v);
}

// The frame's full-screen passes in pixels (d3dcore.h).
void CountShaded(uint64_t width, uint64_t height, int passes) {
    ZeD3DFramePassPixels()->shaded += width * height * static_cast<uint64_t>(passes > 0 ? passes : 0);
}
void CountCleared(uint64_t width, uint64_t height) { ZeD3DFramePassPixels()->cleared += width * height; }

// Render target 0 and the viewport over it.
void Target(IDirect3DSurface9* surface, const D3DVIEWPORT9& viewport) {
    d3dSetRenderTarget(0, surface);
    d3dSetViewport(&viewport);
}

// The bloom quad once per pass of the current technique, inside a scene, over the viewport.
void DrawBloomQuad(ZeShader* s, const D3DVIEWPORT9& viewport) {
    d3dBeginScene();
    const int passes = ZeShaderBegin(s, 1);
    CountShaded(viewport.Width, viewport.Height, passes);
    for (int pass = 0; pass < passes; ++pass) {
        ZeShaderBeginPass(s, pass);
        d3dDrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
        ZeShaderEndPass(s);
    }
    ZeShaderEnd(s);
    d3dEndScene();
}

// Render target 0 cleared to opaque black over the viewport.
void ClearBlack(const D3DVIEWPORT9& viewport) {
    d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
    CountCleared(viewport.Width, viewport.Height);
}

// The surface size of a texture's top level (0 x 0 without one).
void SizeOf(IDirect3DTexture9* texture, int* width, int* height) {
    *width = *height = 0;
    if (const D3DSURFACE_DESC* desc = texture ? d3dGetLevelDesc(texture, 0) : nullptr) {
        *width = static_cast<int>(desc->Width);
        *height = static_cast<int>(desc->Height);
    }
}

// The device state of a full-screen pass (its render, sampler and stage states and the declaration).
void QuadPassStates(int pass) {
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
    const int point = pass == 1 || pass == 3 || pass == 4 || pass == 5;
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        d3dSetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d3dSetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        d3dSetSamplerState(sampler, D3DSAMP_MAGFILTER, point ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        d3dSetSamplerState(sampler, D3DSAMP_MINFILTER, point ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        d3dSetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // The plain copy (pass 0) is stage 0's texel alone: stage 1 has no texture to take a colour from.
        d3dSetTextureStageState(sampler, D3DTSS_COLOROP,
                                pass == 0 && sampler == 1 ? D3DTOP_DISABLE : D3DTOP_SELECTARG1);
        d3dSetTextureStageState(sampler, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d3dSetTextureStageState(sampler, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
}

// A frame that drew into the frame image without its tone-mapping step: a plain copy into the scene
// texture (pass 0) before the present.
void CopyOut() {
    const int black = ZeD3DKnownBlack(s_sceneImageSurface);
    ZeD3DUseFrameImage(0);
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    if (black) {
        // The copy of an opaque black image is opaque black.
        QuadPassStates(0);
        d3dSetVertexShader(nullptr);
        d3dSetPixelShader(nullptr);
        d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
        CountCleared(p.BackBufferWidth, p.BackBufferHeight);
    } else {
        d3dSetTexture(0, s_sceneImage);
        ZeHdrQuadPass(0, 0, static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight));
    }
    d3dSetTexture(0, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Bloom.

const ZeBloomState* ZeBloomGet() { return &s_bloom; }

void ZeBloomInit() {
    if (!ZeWin32GetRenderOption(12)) return;
    ZeBloomCreate();
    ZeMtx scaling, view, projection, step;
    D3DXMatrixScaling(reinterpret_cast<D3DXMATRIX*>(&scaling), 2.0f, 2.0f, 1.0f);
    const D3DXVECTOR3 eye{0.0f, 0.0f, -5.0f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    D3DXMatrixLookAtLH(reinterpret_cast<D3DXMATRIX*>(&view), &eye, &at, &up);
    D3DXMatrixOrthoLH(reinterpret_cast<D3DXMATRIX*>(&projection), 4.0f, 4.0f, 0.2f, 20.0f);
    D3DXMatrixMultiply(reinterpret_cast<D3DXMATRIX*>(&step), reinterpret_cast<D3DXMATRIX*>(&view),
                       reinterpret_cast<D3DXMATRIX*>(&projection));
    D3DXMatrixMultiply(reinterpret_cast<D3DXMATRIX*>(&s_bloom.quadMatrix), reinterpret_cast<D3DXMATRIX*>(&scaling),
                       reinterpret_cast<D3DXMATRIX*>(&step));
}

void ZeBloomCreate() {
    if (!ZeWin32GetRenderOption(12) || !ZeD3DDevice) return;
    ZeBloomRelease();
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    const int w = static_cast<int>(p.BackBufferWidth), h = static_cast<int>(p.BackBufferHeight);
    if (TooSmall(w, h)) return;
    const UINT qw = static_cast<UINT>(w * 0.25f), qh = static_cast<UINT>(h * 0.25f);
    s_bloom.width = w;
    s_bloom.height = h;
    MakeTarget(w, h, D3DFMT_A8R8G8B8, &s_bloom.full, &s_bloom.fullSurface);
    for (int i = 0; i < 2; ++i) MakeTarget(qw, qh, D3DFMT_A8R8G8B8, &s_bloom.quarter[i], &s_bloom.quarterSurface[i]);
    s_bloom.quarterViewport = D3DVIEWPORT9{0, 0, qw, qh, 0.0f, 1.0f};
    s_bloom.fullViewport = D3DVIEWPORT9{0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0.0f, 1.0f};
    if (FAILED(d3dCreateVertexBuffer(4 * sizeof(QuadVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                     &s_bloom.quad, nullptr)))
        return;
    void* data = nullptr;
    if (SUCCEEDED(d3dLockVertexBufferRange(s_bloom.quad, 0, 0, &data, D3DLOCK_DISCARD)) && data) {
        const QuadVertex quad[4] = {{-1, -1, 0, 1, 0, 1}, {1, -1, 0, 1, 1, 1}, {1, 1, 0, 1, 1, 0}, {-1, 1, 0, 1, 0, 0}};
        std::memcpy(data, quad, sizeof quad);
        d3dUnlockVertexBuffer(s_bloom.quad);
    }
}

void ZeBloomRelease() {
    s_bloomHandles = BloomHandles{};
    Release(&s_bloom.full, &s_bloom.fullSurface);
    for (int i = 0; i < 2; ++i) Release(&s_bloom.quarter[i], &s_bloom.quarterSurface[i]);
    ZeD3DRelease(&s_bloom.quad);
}

int ZeBloomHighRange() { return ZeWin32GetRenderOption(17) && ZeWin32GetRenderOption(18) && ZeD3DSceneTexture(); }

void ZeBloomBrightPass(ZeShader* bloom, IDirect3DSurface9* target) {
    IDirect3DTexture9* scene = ZeD3DSceneTexture();
    if (!bloom || !bloom->effect || !scene || !target || !ZeBloomHighRange()) return;
    ID3DXEffect* fx = bloom->effect;
    const BloomHandles& h = BloomParams(fx);
    fx->SetTechnique(h.techniques[kBrightFilter]);
    fx->SetTexture(h.blurMeTexture, scene);
    Target(target, s_bloom.quarterViewport);
    ClearBlack(s_bloom.quarterViewport);
    DrawBloomQuad(bloom, s_bloom.quarterViewport);
    fx->SetTechnique(h.techniques[kDownsample]);
}

void ZeBloomPass() {
    ZeShader* bloom = ZeShaderGet(kBloomEffect);
    // Option 12 says the device can glow, option 1 that the player wants it.
    if (!ZeWin32GetRenderOption(12) || !ZeWin32GetRenderOption(1) || !bloom->effect || !ZeD3DDevice) return;
    if (!s_bloom.full || !s_bloom.quarter[0] || !s_bloom.quarter[1] || !s_bloom.quad) return;
    const int glowItems = ZeMtlBloomItemCount();
    // Nothing glows: no item was queued to glow, and the frame has no high range (HDR off) or the scene the
    // bright pass reads holds only black, which is below any highlight threshold. Every pass would end in
    // adding black onto the frame.
    const int brightPass = ZeBloomHighRange() && !ZeD3DKnownBlack(ZeD3DSceneSurface());
    if (glowItems == 0 && !brightPass) return;
    const int w = s_bloom.width, h = s_bloom.height;
    ID3DXEffect* fx = bloom->effect;
    const BloomHandles& handles = BloomParams(fx);

    // The glow image: the bloom items, then their bloom intensity into alpha. Without items it would stay
    // black and add nothing: it is not made.
    if (glowItems) {
        Target(s_bloom.fullSurface, s_bloom.fullViewport);
        ClearBlack(s_bloom.fullViewport);
        ZeMtlSetZWriteOverride(1, 0);
        d3dBeginScene();
        ZeMtlDrawBloomItems(0);
        d3dSetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA);
        ZeMtlSetBloomItemEffects(22, 0);
        ZeMtlDrawBloomItems(0);
        d3dEndScene();
        ZeMtlSetZWriteOverride(0, 1);
        d3dSetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL);
    }

    // Full-screen state.
    ZeD3DSetClampedLinearSamplers();
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d3dSetStreamSource(0, s_bloom.quad, 0, sizeof(QuadVertex));
    ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    d3dSetViewport(&s_bloom.quarterViewport);

    fx->SetMatrix(handles.matWorldViewProj, reinterpret_cast<const D3DXMATRIX*>(&s_bloom.quadMatrix));
    fx->SetFloat(handles.blurWidth, 2.0f);
    SetVector(fx, handles.windowSize, static_cast<float>(static_cast<int>(w * 0.25f)),
              static_cast<float>(static_cast<int>(h * 0.25f)), 0.0f, 0.0f);
    fx->SetFloat(handles.downSampleScale, 0.25f);

    // The frame's bright parts into quarter image 2 (the bright pass clears it first), then the glow image
    // shrunk and added onto them: both halos are blurred and added onto the frame.
    fx->SetTechnique(handles.techniques[kDownsample]);
    if (brightPass) ZeBloomBrightPass(bloom, s_bloom.quarterSurface[1]);
    if (glowItems) {
        Target(s_bloom.quarterSurface[1], s_bloom.quarterViewport);
        fx->SetTexture(handles.blurMeTexture, s_bloom.full);
        if (!brightPass) ClearBlack(s_bloom.quarterViewport);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        DrawBloomQuad(bloom, s_bloom.quarterViewport);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }

    fx->SetTechnique(handles.techniques[kBlur]);
    SetVector(fx, handles.direction, 1.0f, 0.0f, 0.0f, 0.0f);
    fx->SetTexture(handles.blurMeTexture, s_bloom.quarter[1]);
    Target(s_bloom.quarterSurface[0], s_bloom.quarterViewport);
    DrawBloomQuad(bloom, s_bloom.quarterViewport);

    fx->SetTexture(handles.blurMeTexture, s_bloom.quarter[0]);
    SetVector(fx, handles.direction, 0.0f, 1.0f, 0.0f, 0.0f);
    Target(s_bloom.quarterSurface[1], s_bloom.quarterViewport);
    DrawBloomQuad(bloom, s_bloom.quarterViewport);

    // Added onto the frame's target.
    fx->SetTechnique(handles.techniques[kFinalRender]);
    fx->SetTexture(handles.blurMeTexture, s_bloom.quarter[1]);
    SetVector(fx, handles.windowSize, static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f);
    d3dSetRenderTargetSurface(ZeD3DFrameSurface(), ZeD3DCoreGet()->depthStencil);
    d3dSetViewport(&s_bloom.fullViewport);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    DrawBloomQuad(bloom, s_bloom.fullViewport);

    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    for (DWORD stage = 0; stage < 4; ++stage) d3dSetTexture(stage, nullptr);
    // The effect lets go of the images, so nothing holds them past a reset.
    fx->SetTexture(handles.blurMeTexture, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Tone mapping.

float ZeHdrMiddleGrey() { return s_middleGrey; }
void ZeHdrSetMiddleGrey(float value) { s_middleGrey = value; }
IDirect3DTexture9* ZeHdrSceneImage() { return s_sceneImage; }
IDirect3DTexture9* ZeHdrChainTexture(int index) { return index >= 0 && index < kChain ? s_chain[index] : nullptr; }

void ZeHdrCreateScene() {
    Release(&s_sceneImage, &s_sceneImageSurface);
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    if (ZeD3DDevice) MakeTarget(p.BackBufferWidth, p.BackBufferHeight, D3DFMT_A16B16G16R16F, &s_sceneImage, &s_sceneImageSurface);
}

void ZeHdrCreateChain() {
    s_chainMeasuredBlack = 0;
    if (!ZeD3DDevice) return;
    UINT side = 256;
    for (int i = 0; i < kChain; ++i, side /= 4) MakeTarget(side, side, D3DFMT_R32F, &s_chain[i], &s_chainSurface[i]);
    for (int i = 0; i < kAdapted; ++i) MakeTarget(1, 1, D3DFMT_R32F, &s_adapted[i], &s_adaptedSurface[i]);
    if (SUCCEEDED(d3dCreateTexture(1, 1, 1, 0, D3DFMT_R32F, D3DPOOL_SYSTEMMEM, &s_readBack, nullptr)))
        d3dGetSurfaceLevel(s_readBack, 0, &s_readBackSurface);
}

void ZeHdrCreateResources() {
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    if (!ZeD3DDevice || TooSmall(static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight))) return;
    ZeHdrCreateScene();
    ZeHdrCreateChain();
    // New targets hold no adapted value: the first picture on them starts the adaptation afresh, whatever
    // an earlier device (a run before in the same process) left.
    s_initialise = 1;
    s_stepped = 0;
    s_chainMeasuredBlack = 0;
    s_adaptedCurrent = 0;
    ZeRndrFadeCoverTake();
}

void ZeHdrRestore() {
    s_initialise = 1;
    s_chainMeasuredBlack = 0;
    s_adaptedCurrent = 0;
    if (s_sceneImageSurface) ZeD3DSetFrameTarget(s_sceneImageSurface, CopyOut);
}

void ZeHdrRelease() {
    s_toneHandles = ToneMapHandles{};
    s_chainMeasuredBlack = 0;
    if (s_sceneImageSurface) ZeD3DSetFrameTarget(nullptr, nullptr);
    Release(&s_sceneImage, &s_sceneImageSurface);
    for (int i = 0; i < kChain; ++i) Release(&s_chain[i], &s_chainSurface[i]);
    for (int i = 0; i < kAdapted; ++i) Release(&s_adapted[i], &s_adaptedSurface[i]);
    Release(&s_readBack, &s_readBackSurface);
}

void ZeHdrQuadPass(int, int pass, int width, int height) {
    if (pass < 0 || pass > 9) return;
    ZeShader* tone = ZeShaderGet(kToneMapEffect);
    if (pass != 0 && !tone->effect) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const PreTransformed quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                    {w - 0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                    {w - 0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                    {-0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
    QuadPassStates(pass);
    d3dBeginScene();
    if (pass == 0) {
        d3dSetVertexShader(nullptr);
        d3dSetPixelShader(nullptr);
        d3dDrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PreTransformed));
        CountShaded(static_cast<uint64_t>(width), static_cast<uint64_t>(height), 1);
    } else {
        ID3DXEffect* fx = tone->effect;
        const ToneMapHandles& handles = ToneMapParams(fx);
        fx->SetTechnique(handles.techniques[pass]);
        // Pass 8 draws with a middle grey of 0; the module's value is left as it is for later tone maps.
        if (pass == 2 || pass == 7) fx->SetFloat(handles.middleGrey, s_middleGrey);
        if (pass == 8) fx->SetFloat(handles.middleGrey, 0.0f);
        const int passes = ZeShaderBegin(tone, 1);
        CountShaded(static_cast<uint64_t>(width), static_cast<uint64_t>(height), passes);
        for (int p = 0; p < passes; ++p) {
            ZeShaderBeginPass(tone, p);
            d3dDrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PreTransformed));
            ZeShaderEndPass(tone);
        }
        ZeShaderEnd(tone);
    }
    d3dEndScene();
}

void ZeHdrDownsample(IDirect3DTexture9* source, int, IDirect3DSurface9* target, int pass) {
    int sw, sh;
    SizeOf(source, &sw, &sh);
    D3DSURFACE_DESC desc{};
    if (target) target->GetDesc(&desc);
    if (sw <= 0 || sh <= 0 || !target || desc.Width == 0 || desc.Height == 0) {
        TooSmall(sw, sh);
        return;
    }
    ZeShader* tone = ZeShaderGet(kToneMapEffect);
    if (tone->effect) {
        float offsets[32];
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                offsets[(j * 4 + k) * 2] = (static_cast<float>(k) - 1.5f) / static_cast<float>(sw);
                offsets[(j * 4 + k) * 2 + 1] = (static_cast<float>(j) - 1.5f) / static_cast<float>(sh);
            }
        tone->effect->SetValue(ToneMapParams(tone->effect).sampleOffsets, offsets, sizeof offsets);
    }
    d3dSetRenderTarget(0, target);
    d3dSetTexture(0, source);
    ZeHdrQuadPass(0, pass, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
}

void ZeHdrStep(float frameTime) {
    ZeShader* tone = ZeShaderGet(kToneMapEffect);
    if (!ZeWin32GetRenderOption(17) || !tone->effect || !s_sceneImage || !ZeD3DFrameImageInUse()) return;
    // Option 17 says the device can tone-map, option 18 that the player wants it: without it the frame is
    // copied out as it was drawn, here where the map would be, so that what follows draws on the copy.
    if (!ZeWin32GetRenderOption(18)) {
        CopyOut();
        return;
    }
    for (int i = 0; i < kChain; ++i)
        if (!s_chain[i]) return;
    for (int i = 0; i < kAdapted; ++i)
        if (!s_adapted[i]) return;
    // The passes test no depth. The frame's depth-stencil stays unbound until the map goes back to the
    // frame's target: bound with a chain target larger than it (a 256 x 256 target under a back buffer
    // less than 256 high), only the part both cover would be drawn and the rest measured as it was.
    d3dSetDepthStencilSurface(nullptr);
    // A frame image of nothing but black measures as the last black one did, and maps to black whatever
    // the adapted luminance: the chain is measured only when its input changed, and the map is a clear.
    const int black = ZeD3DKnownBlack(s_sceneImageSurface);
    if (!black || !s_chainMeasuredBlack) {
        ZeHdrDownsample(s_sceneImage, 0, s_chainSurface[0], 1);
        for (int i = 1; i < 4; ++i) ZeHdrDownsample(s_chain[i - 1], 0, s_chainSurface[i], 3);
        ZeHdrDownsample(s_chain[3], 0, s_chainSurface[4], 4);
        s_chainMeasuredBlack = black;
    }
    // The eye adapts to what the scene shows, not to the black between scenes nor to a fade's cover. A black
    // frame (nothing drawn, a fade covering all, or a frame presented without this step, as the faded
    // frames of a load are) leaves the adapted
    // luminance alone, and the next picture starts the adaptation afresh from its own measure, so a scene
    // is not washed out for seconds because what came before it was black. While a fade covers part of the
    // picture the adapted luminance is held; a faded picture right after black is measured afresh each
    // frame and mapped with the middle grey scaled by what shows through, so its fade still shows.
    const float cover = ZeRndrFadeCoverTake();
    const bool covered = black || cover >= 1.0f;
    s_stepped = 1;
    const bool faded = !covered && cover > 0.0f;
    float middleGrey = s_middleGrey;
    if (covered || (faded && !s_initialise)) {
        s_initialise |= covered;
    } else if (s_initialise) {
        d3dSetRenderTarget(0, s_adaptedSurface[s_adaptedCurrent]);
        d3dSetTexture(0, s_chain[4]);
        ZeHdrQuadPass(0, 6, 1, 1);
        if (faded)
            middleGrey *= 1.0f - cover;
        else
            s_initialise = 0;
    } else {
        // Two of the four targets in turn: the last value and the new one.
        const int next = s_adaptedCurrent ^ 1;
        tone->effect->SetFloat(ToneMapParams(tone->effect).elapsedTime, frameTime);
        d3dSetRenderTarget(0, s_adaptedSurface[next]);
        d3dSetTexture(0, s_adapted[s_adaptedCurrent]);
        d3dSetTexture(1, s_chain[4]);
        ZeHdrQuadPass(0, 5, 1, 1);
        s_adaptedCurrent = next;
    }
    ZeD3DUseFrameImage(0);
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    if (black) {
        // The map writes opaque black (colour times a finite factor, alpha 1); the pass's states stay as
        // the map would leave them.
        QuadPassStates(2);
        d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
        CountCleared(p.BackBufferWidth, p.BackBufferHeight);
    } else {
        d3dSetTexture(0, s_sceneImage);
        d3dSetTexture(1, s_adapted[s_adaptedCurrent]);
        const float kept = s_middleGrey;
        s_middleGrey = middleGrey;
        ZeHdrQuadPass(0, 2, static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight));
        s_middleGrey = kept;
    }
    d3dSetTexture(0, nullptr);
    d3dSetTexture(1, nullptr);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
}

void ZeHdrFramePresented() {
    if (!s_stepped) s_initialise = 1;
    s_stepped = 0;
    ZeRndrFadeCoverTake();  // a fade noted in a frame that had no step is that frame's, not the next one's
}

float ZeHdrReadLuminance() {
    if (!s_readBackSurface || !s_adaptedSurface[s_adaptedCurrent]) return 0.0f;
    if (FAILED(d3dGetRenderTargetData(s_adaptedSurface[s_adaptedCurrent], s_readBackSurface))) return 0.0f;
    D3DLOCKED_RECT locked{};
    float value = 0.0f;
    if (SUCCEEDED(s_readBackSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        std::memcpy(&value, locked.pBits, sizeof value);
        s_readBackSurface->UnlockRect();
    }
    return value;
}

// ---------------------------------------------------------------------------------------------------
// Gamma.

void ZeGammaBuildRamp(float factor, D3DGAMMARAMP* ramp) {
    for (int i = 0; i < 256; ++i) {
        int v = static_cast<int>(static_cast<float>(i) * factor * 255.0f);
        if (v < 0) v = 0;
        const int stored = v <= 32767 ? v : 32768 + (v - 32767 < 32767 ? v - 32767 : 32767);
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = static_cast<WORD>(stored);
    }
}

void ZeGammaSetRamp(float factor) {
    D3DGAMMARAMP ramp;
    ZeGammaBuildRamp(factor, &ramp);
    ZeD3DSetGammaRamp(&ramp);
}

void ZeGammaBuildTable(float exponent, float brightness, uint8_t table[256]) {
    const float top = std::pow(255.0f, exponent);
    const float scale = top != 0.0f ? brightness * 255.0f / top : 0.0f;
    for (int i = 0; i < 256; ++i) {
        float v = std::pow(static_cast<float>(i), exponent) * scale;
        if (!(v > 0.0f)) v = 0.0f;
        if (v > 255.0f) v = 255.0f;
        table[i] = static_cast<uint8_t>(v);
    }
}

void ZeGammaApplyTable(uint8_t colour[3], const uint8_t table[256], int offset) {
    if (colour[0] == 0 && colour[1] == 0 && colour[2] == 0) {
        colour[0] = colour[1] = colour[2] = table[0];
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const int v = table[colour[i]] + offset;
        colour[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}
