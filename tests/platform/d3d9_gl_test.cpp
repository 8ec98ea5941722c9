// The OpenGL back end of the Direct3D stand-in on a real (virtual) display: ctest runs these under Xvfb;
// without a display they skip, and with one they fail when no OpenGL 3.3 context can be made. Pictures
// are read back through the device and from the window.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/winuser.h"
#include "support/images.h"

namespace {

// Drives the Direct3D device on its OpenGL back end and checks the pixels that come out. SetUp
// makes a new device for each case on one window shared by the suite. A case usually draws into a
// texture made by Target, with Quad for plain geometry, and reads single pixels back through
// ReadPixel, which copies the target to system memory first. Before it ends, a case unbinds what
// it bound, puts the back buffer back as render target and releases its objects, because TearDown
// expects the device's last reference to be its own.
class GlDevice : public ::testing::Test {
protected:
    // The window is made by the suite's first case and kept for the others (each case makes a device, with
    // its own context, on it): opening a window loads the OpenGL library and its driver again.
    static void TearDownTestSuite() {
        if (!s_window) return;
        PlatWindowShutdown();
        s_window = nullptr;
    }
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        // An ASSERT inside KeepWindow returns from that function alone; this wrapper makes its
        // failure end SetUp too.
        ASSERT_NO_FATAL_FAILURE(KeepWindow());
        window = s_window;
        ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, "gl"));
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        // The back buffer size is left at 0, which for a windowed device means the size of the
        // window's client area. CreateDevice writes the size it took back into p, and the checks
        // below read it there.
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = window;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = D3DFMT_D24S8;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        const HRESULT created =
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
        ASSERT_EQ(created, D3D_OK) << "a display is there but no OpenGL 3.3 context could be made";
        EXPECT_EQ(p.BackBufferWidth, (UINT)kWidth);
        EXPECT_EQ(p.BackBufferHeight, (UINT)kHeight);
        EXPECT_STREQ(PlatBackEndName(PLAT_D3D), "gl");
    }
    void TearDown() override {
        // Both pointers can be null here: TearDown also runs after SetUp has skipped the case or
        // failed part way.
        if (device) {
            // A count above 0 means that something still holds a reference to the device.
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        // Takes back the choice of gl, so later users of the interface choose for themselves
        // again.
        PlatBackEndSelect(PLAT_D3D, nullptr);
    }
    // The device draws on a window of the window stand-in's SDL back end, as the program's does; messages an
    // earlier case left waiting are dropped.
    static void KeepWindow() {
        if (s_window && IsWindow(s_window)) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            }
            ASSERT_STREQ(PlatBackEndName(PLAT_WINDOW), "sdl");
            return;
        }
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "d3d gl test";
        // Registering the class already starts the window back end, so its name can be checked
        // before a window exists.
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        ASSERT_STREQ(PlatBackEndName(PLAT_WINDOW), "sdl");
        s_window = CreateWindowExA(0, "d3d gl test", "d3d gl test", 0, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(s_window, nullptr);
        ShowWindow(s_window, SW_SHOWDEFAULT);
    }

    // The back buffer as render target 0 again, as a case found it.
    void DrawToBackBuffer() {
        // GetBackBuffer hands out a reference of its own, which is released once the surface is
        // bound.
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        device->SetRenderTarget(0, back);
        back->Release();
    }
    // The caller owns the texture. A failure is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    IDirect3DTexture9* Target(UINT w, UINT h, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
        return t;
    }
    // Reads a render target back through the device; returns the pixel at (x, y), 32-bit formats.
    uint32_t ReadPixel(IDirect3DSurface9* target, int x, int y) {
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        IDirect3DTexture9* copy = nullptr;
        // A render target in the default pool cannot be locked, so its pixels go through a system
        // memory texture. GetRenderTargetData needs that copy to have the same size and format.
        EXPECT_EQ(device->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
        IDirect3DSurface9* copySurface = nullptr;
        copy->GetSurfaceLevel(0, &copySurface);
        EXPECT_EQ(device->GetRenderTargetData(target, copySurface), D3D_OK);
        D3DLOCKED_RECT locked;
        copySurface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        uint32_t value;
        // Rows are Pitch bytes apart, which may be more than width times 4, so the row offset must
        // come from the pitch.
        memcpy(&value, (uint8_t*)locked.pBits + y * locked.Pitch + x * 4, 4);
        copySurface->UnlockRect();
        copySurface->Release();
        copy->Release();
        return value;
    }
    // A pre-transformed textured quad over (x0, y0)-(x1, y1) in pixels.
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour) {
        // Four floats, a 32-bit colour and two floats put the members at bytes 0, 16 and 20, and
        // the declaration below must name the same offsets. The positions are already in pixels,
        // with rhw 1, so no transform applies.
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR colour;
            float u, v;
        } quad[4] = {{x0, y0, 0.5f, 1, colour, 0, 0}, {x1, y0, 0.5f, 1, colour, 1, 0},
                     {x0, y1, 0.5f, 1, colour, 0, 1}, {x1, y1, 0.5f, 1, colour, 1, 1}};
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        device->CreateVertexDeclaration(elements, &declaration);
        device->SetVertexDeclaration(declaration);
        // Four corners in the order top left, top right, bottom left, bottom right form a strip of
        // two triangles.
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        device->SetVertexDeclaration(nullptr);
        declaration->Release();
    }

    static constexpr int kWidth = 64, kHeight = 48;
    static inline HWND s_window = nullptr;
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(GlDevice, AClearedTargetReachesTheWindowThroughTheBackBuffer) {
    IDirect3DTexture9* scene = Target(kWidth, kHeight, D3DFMT_X8R8G8B8);
    IDirect3DSurface9 *sceneSurface = nullptr, *back = nullptr;
    scene->GetSurfaceLevel(0, &sceneSurface);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetRenderTarget(0, sceneSurface);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF3366CC, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive: the band is rows 0 to 7, so row 2 is red and row
    // 20 keeps the first clear's colour.
    D3DRECT top = {0, 0, kWidth, 8};
    ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The X8 format has no alpha to rely on, so the top byte is masked off.
    EXPECT_EQ(ReadPixel(sceneSurface, 10, 20) & 0xFFFFFF, 0x3366CCu);
    EXPECT_EQ(ReadPixel(sceneSurface, 10, 2) & 0xFFFFFF, 0xFF0000u);
    ASSERT_EQ(device->StretchRect(sceneSurface, nullptr, back, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The window's rows run bottom up: its top row holds the red band. (The software rasteriser keeps the
    // presented picture in the back buffer.)
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    uint8_t pixel[4] = {};
    // Row 48 - 3 = 45 counted from the bottom is row 2 from the top, the same red pixel that was
    // read through the device above.
    glReadPixels(10, kHeight - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0xFF);
    EXPECT_EQ(pixel[1], 0x00);
    // Row 48 - 21 = 27 from the bottom is row 20 from the top, below the band.
    glReadPixels(10, kHeight - 21, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0x33);
    EXPECT_EQ(pixel[1], 0x66);
    EXPECT_EQ(pixel[2], 0xCC);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // The back buffer becomes the target again before the scene surface is released.
    device->SetRenderTarget(0, back);
    back->Release();
    sceneSurface->Release();
    scene->Release();
}

TEST_F(GlDevice, FixedFunctionDrawsCompressedTexturesWhereTheDeviceExpects) {
    // A DXT1 texture of 8x4: the left block red, the right block blue.
    std::string blocks(16, '\0');
    // DXT1 end colours are 16-bit values with 5 bits red, 6 green and 5 blue: 0xF800 is full red
    // and 0x001F full blue.
    const uint16_t red = 0xF800, blue = 0x001F;
    // A DXT1 block is 8 bytes for 4x4 texels: two end colours, then 2-bit indices. The indices
    // stay 0 and so pick the first colour for the whole block.
    memcpy(&blocks[0], &red, 2), memcpy(&blocks[2], &red, 2);
    memcpy(&blocks[8], &blue, 2), memcpy(&blocks[10], &blue, 2);
    std::string dds = BuildDds(8, 4, 1, "DXT1", false, blocks);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, dds.data(), (UINT)dds.size(), &texture), D3D_OK);

    IDirect3DTexture9* target = Target(32, 16);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    // Without a depth surface no depth test can reject the quad.
    device->SetDepthStencilSurface(nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Modulate multiplies the texture with the vertex colour; the quad is white, so the texture's
    // colours come through unchanged.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Pixel centres sit on whole coordinates: a quad from -0.5 to 15.5 covers pixels 0 to 15 exactly.
    Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(ReadPixel(surface, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(surface, 3, 15) & 0xFFFFFF, 0xFF0000u);
    // Sixteen pixels span eight texels: the centre of pixel 12 falls on texel 12.5 / 16 * 8 =
    // 6.25, in the blue block, while pixel 3 above falls on 1.75, in the red one.
    EXPECT_EQ(ReadPixel(surface, 12, 8) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ReadPixel(surface, 16, 8) & 0xFFFFFF, 0x00FF00u);  // outside the quad: the clear colour

    device->SetTexture(0, nullptr);
    DrawToBackBuffer();
    surface->Release();
    target->Release();
    texture->Release();
}

// A stage whose operation reads a texture it does not have passes the colour on: the second stage left
// selecting its texture changes nothing until it is given one.
TEST_F(GlDevice, AStageWithoutItsTexturePassesTheColourOn) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF808000;
    texture->UnlockRect(0);
    IDirect3DTexture9* target = Target(8, 8);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(nullptr);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, nullptr);
    // Stage 0 passes the vertex colour on and stage 1 then replaces it with its texture, so the
    // result shows which of the two stages had the last word.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // The pixel is compared in all 32 bits, so the alpha of stage 1 is set up like its colour.
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // The state is the same in both cases and only the texture of stage 1 changes: without one the
    // quad's own colour stays, with one the texel replaces it.
    const struct {
        IDirect3DTexture9* stage1;
        uint32_t shown;
    } cases[] = {{nullptr, 0xFF2040C0u}, {texture, 0xFF808000u}};
    for (const auto& c : cases) {
        device->SetTexture(1, c.stage1);
        device->BeginScene();
        Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF2040C0);
        device->EndScene();
        EXPECT_EQ(ReadPixel(surface, 4, 4), c.shown) << (c.stage1 ? "textured" : "without a texture");
    }

    device->SetTexture(1, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    DrawToBackBuffer();
    surface->Release();
    target->Release();
    texture->Release();
}

TEST_F(GlDevice, ShadersWriteTwoTargetsAndSampleDepthTexturesAsShadowMaps) {
    IDirect3DTexture9* depth = nullptr;
    // A depth format made as a texture can be filled as a depth surface and then sampled by a
    // shader, which is what a shadow map needs.
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT, &depth, nullptr), D3D_OK);
    IDirect3DSurface9* depthSurface = nullptr;
    depth->GetSurfaceLevel(0, &depthSurface);
    // The second target holds half floats, so it can keep a value above 1 that the 8-bit target
    // would clamp.
    IDirect3DTexture9 *a = Target(16, 16), *b = Target(16, 16, D3DFMT_A16B16G16R16F);
    IDirect3DSurface9 *sa = nullptr, *sb = nullptr;
    a->GetSurfaceLevel(0, &sa);
    b->GetSurfaceLevel(0, &sb);

    // Depth 0.5 everywhere in the shadow map.
    device->SetRenderTarget(0, sa);
    device->SetDepthStencilSurface(depthSurface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.5f, 0);
    // The depth texture is taken off as depth surface before it is sampled below; one texture must
    // not be both at once.
    device->SetDepthStencilSurface(nullptr);

    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    // The shader source is GLSL. The back end supplies the ze_ names: ze_position and ze_texcoord0
    // carry the vertex elements declared below.
    ASSERT_EQ(device->CreateVertexShader("out vec2 uv;\n"
                                         "void main() { gl_Position = vec4(ze_position.xy, 0.5, 1.0); uv = ze_texcoord0.xy; }\n",
                                         &vs),
              D3D_OK);
    // A sampler2DShadow lookup compares its third coordinate with the stored depth and gives 1
    // when the comparison passes and 0 when it fails. The left half asks with 0.3 and the right
    // half with 0.7 against a stored 0.5. Blue comes from shader constant 0, so it also proves
    // that the constant arrives.
    ASSERT_EQ(device->CreatePixelShader("in vec2 uv;\n"
                                        "uniform sampler2DShadow ze_s0;\n"
                                        "void main() {\n"
                                        "    float lit = texture(ze_s0, vec3(uv, uv.x < 0.5 ? 0.3 : 0.7));\n"
                                        "    ze_out0 = vec4(lit, 0.0, ze_pc[0].x, 1.0);\n"
                                        "    ze_out1 = vec4(2.5, 0.0, 0.0, 1.0);\n"
                                        "}\n",
                                        &ps),
              D3D_OK);
    // These positions are clip-space corners from -1 to 1, which the vertex shader passes through,
    // so the quad covers the whole target. Its uv starts at the top left.
    struct Vertex {
        float x, y, z, u, v;
    } quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    static const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    // From here the shader's second output goes to the float target.
    device->SetRenderTarget(1, sb);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetTexture(0, depth);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const float constant[4] = {1, 0, 0, 0};
    device->SetPixelShaderConstantF(0, constant, 1);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    device->EndScene();

    // Pixel 2 has u = 2.5 / 16, about 0.16, and takes the left branch; pixel 13 has u of about
    // 0.84 and takes the right one.
    EXPECT_EQ(ReadPixel(sa, 2, 8), 0xFFFF00FFu);   // reference 0.3 below the stored 0.5: lit
    EXPECT_EQ(ReadPixel(sa, 13, 8), 0xFF0000FFu);  // reference 0.7 beyond it: in shadow
    IDirect3DTexture9* copy = nullptr;
    // Read back by hand because a pixel here is 8 bytes, while ReadPixel copies 4.
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A16B16G16R16F, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    IDirect3DSurface9* copySurface = nullptr;
    copy->GetSurfaceLevel(0, &copySurface);
    ASSERT_EQ(device->GetRenderTargetData(sb, copySurface), D3D_OK);
    D3DLOCKED_RECT locked;
    copySurface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    // The exponent bits of 0x4100 are 16, which gives 2 to the power 16 - 15 = 2, and the fraction
    // is 256 / 1024 = 0.25, so the value is 2 * 1.25 = 2.5.
    EXPECT_EQ(((uint16_t*)locked.pBits)[0], 0x4100);  // 2.5 as a half float
    copySurface->UnlockRect();

    copySurface->Release();
    copy->Release();
    device->SetTexture(0, nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    // The second target has to come off as well, or later draws would still have it bound.
    device->SetRenderTarget(1, nullptr);
    DrawToBackBuffer();
    declaration->Release();
    vs->Release();
    ps->Release();
    sa->Release();
    sb->Release();
    a->Release();
    b->Release();
    depthSurface->Release();
    depth->Release();
}

// A texture drawn, then changed through rectangle locks (the way glyphs go into a text atlas), draws
// each rectangle's new pixels and keeps the rest: the back end refreshes the rectangles the locks wrote.
TEST_F(GlDevice, RectangleLocksAfterADrawShowTheirPixelsAndKeepTheRest) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    auto fill = [&](const RECT* rect, uint32_t colour) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, rect, 0), D3D_OK);
        // A null rectangle means the whole 8x8 level. With a rectangle, pBits points at its top
        // left texel, so the loops below count from 0 in either case.
        const int w = rect ? rect->right - rect->left : 8, h = rect ? rect->bottom - rect->top : 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = colour;
        texture->UnlockRect(0);
    };
    IDirect3DTexture9* target = Target(8, 8);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(nullptr);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // With point filtering, 8 texels over 8 pixels show one to one, so a pixel's colour is exactly
    // one texel's.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    auto draw = [&] {
        device->BeginScene();
        Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
        device->EndScene();
    };
    // The first draw makes the back end take up the whole red texture; the later locks are then
    // changes to a texture already in use.
    fill(nullptr, 0xFFFF0000);
    draw();
    EXPECT_EQ(ReadPixel(surface, 3, 3), 0xFFFF0000u);

    // Two locks before the next draw, then one after it: each shows, the pixels beside them stay.
    const RECT first = {2, 2, 4, 4}, second = {4, 1, 5, 3}, third = {5, 5, 7, 7};
    fill(&first, 0xFF00FF00);
    // No draw comes between these two locks, so the back end has to remember the first rectangle
    // when the second one is written.
    fill(&second, 0xFF0000FF);
    draw();
    EXPECT_EQ(ReadPixel(surface, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(surface, 4, 2), 0xFF0000FFu);
    // The second rectangle ends before row 3, since right and bottom are exclusive, so the pixel
    // just below it must still be red.
    EXPECT_EQ(ReadPixel(surface, 4, 3), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(surface, 6, 6), 0xFFFF0000u);
    fill(&third, 0xFFFFFF00);
    draw();
    EXPECT_EQ(ReadPixel(surface, 6, 6), 0xFFFFFF00u);
    // The green of the first rectangle has to survive the refresh made for the third.
    EXPECT_EQ(ReadPixel(surface, 3, 3), 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(surface, 7, 7), 0xFFFF0000u);

    device->SetTexture(0, nullptr);
    texture->Release();
    DrawToBackBuffer();
    surface->Release();
    target->Release();
}

TEST_F(GlDevice, TexturesFilledOnAnotherThreadAreUploadedAtTheirFirstUse) {
    IDirect3DTexture9* texture = nullptr;
    // An OpenGL context is current on one thread at a time, so the worker can fill the texture's
    // memory but the upload has to wait for a draw on the device's thread.
    std::thread worker([&] {
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = 0xFF102030;
        texture->UnlockRect(0);
    });
    // The join also makes the worker's writes, including the texture pointer, visible here before
    // the first use.
    worker.join();
    IDirect3DTexture9* target = Target(8, 8);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(nullptr);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->BeginScene();
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_EQ(ReadPixel(surface, 4, 4), 0xFF102030u);

    // A texture that goes on another thread gives its GL object back at the next draw.
    device->SetTexture(0, nullptr);
    std::thread([&] { texture->Release(); }).join();
    device->BeginScene();
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00);
    device->EndScene();
    // With no texture in stage 0 the quad shows its own green, so the draw that follows the
    // release still works.
    EXPECT_EQ(ReadPixel(surface, 4, 4), 0xFF00FF00u);

    DrawToBackBuffer();
    surface->Release();
    target->Release();
}

}  // namespace

namespace {
// A strip whose u runs from 0.9 at its left to 0.1 at its right, over a 10 x 1 texture: texel 9 red,
// texel 0 green, the rest blue. Drawn the long way the strip crosses the blue texels; with the stage's u
// wrap (D3DRS_WRAP0) it spans 0.9 to 1.1 the short way: red, then green.
TEST_F(GlDevice, TheWrapStateDrawsATextureCoordinateTheShortWayRound) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(10, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    uint32_t* texels = static_cast<uint32_t*>(locked.pBits);
    // Texel 9 covers u from 0.9 to 1.0 and texel 0 covers 0 to 0.1; these two lie next to each
    // other only across the wrap.
    for (int i = 0; i < 10; ++i) texels[i] = i == 9 ? 0xFFFF0000u : i == 0 ? 0xFF00FF00u : 0xFF0000FFu;
    texture->UnlockRect(0);
    IDirect3DTexture9* target = Target(40, 8);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    device->SetRenderTarget(0, surface);
    device->SetDepthStencilSurface(nullptr);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    // Point filtering keeps the texels from blending, so a sample is pure red, green or blue.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    } strip[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0.9f, 0.5f}, {39.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0.1f, 0.5f},
                  {-0.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0.9f, 0.5f}, {39.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0.1f, 0.5f}};
    static const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    device->SetVertexDeclaration(declaration);
    // Pixel 10 lies 10.5 / 40 = 0.26 along the strip. The long way gives u = 0.9 - 0.8 * 0.26 =
    // 0.69, blue; the short way gives 0.9 + 0.2 * 0.26 = 0.95, red. Pixel 30, at 0.76, gets 0.29,
    // blue, or 1.05, which repeats to 0.05, green.
    const struct {
        DWORD wrap;
        uint32_t quarter, threeQuarters;
    } cases[] = {{0, 0xFF0000FFu, 0xFF0000FFu}, {D3DWRAP_U, 0xFFFF0000u, 0xFF00FF00u}};
    for (const auto& c : cases) {
        device->SetRenderState(D3DRS_WRAP0, c.wrap);
        // Cleared for each case, so a draw that fails cannot pass on the picture of the one
        // before.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex)), D3D_OK);
        device->EndScene();
        EXPECT_EQ(ReadPixel(surface, 10, 4), c.quarter) << "wrap " << c.wrap;
        EXPECT_EQ(ReadPixel(surface, 30, 4), c.threeQuarters) << "wrap " << c.wrap;
    }
    device->SetRenderState(D3DRS_WRAP0, 0);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
    device->SetTexture(0, nullptr);
    DrawToBackBuffer();
    surface->Release();
    target->Release();
    texture->Release();
}

// Full screen at the display's own mode fills the display; a size the display does not offer is refused and
// changes nothing; windowed leaves full screen, and the window takes a size again.
TEST_F(GlDevice, FullScreenFillsTheDisplayAndAModeItLacksIsRefused) {
    D3DDISPLAYMODE desktop;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    // Windowed stays 0 from the zeroed structure, which asks for full screen.
    D3DPRESENT_PARAMETERS p{};
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The display's own width plus 7 makes a size that is no mode of the display.
    p.BackBufferWidth = desktop.Width + 7;
    p.BackBufferHeight = desktop.Height;
    EXPECT_EQ(device->Reset(&p), D3DERR_NOTAVAILABLE);
    RECT client;
    GetClientRect(window, &client);
    // The refused reset must leave the window as it was, still at the fixture's width.
    EXPECT_EQ(client.right, kWidth) << "nothing changed";

    p.BackBufferWidth = desktop.Width;
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    // The window system resizes the window in its own time, so the case polls for up to 50 * 20 ms
    // = 1 second. Messages are taken out meanwhile so that the new size can arrive.
    for (int i = 0; i < 50 && client.right != (LONG)desktop.Width; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        GetClientRect(window, &client);
    }
    EXPECT_EQ(client.right, (LONG)desktop.Width);
    EXPECT_EQ(client.bottom, (LONG)desktop.Height);

    D3DPRESENT_PARAMETERS windowed{};
    windowed.Windowed = 1;
    windowed.SwapEffect = D3DSWAPEFFECT_DISCARD;
    windowed.hDeviceWindow = window;
    windowed.EnableAutoDepthStencil = 1;
    windowed.AutoDepthStencilFormat = D3DFMT_D24S8;
    windowed.BackBufferWidth = kWidth;
    windowed.BackBufferHeight = kHeight;
    windowed.BackBufferFormat = D3DFMT_X8R8G8B8;
    windowed.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The same device goes back to a window, with the size given explicitly this time.
    ASSERT_EQ(device->Reset(&windowed), D3D_OK);
    MoveWindow(window, 0, 0, kWidth, kHeight, 1);  // as the engine's reset fits the client area
    // client still holds the full screen size, so the loop waits for the window to shrink, again
    // for about a second at most.
    for (int i = 0; i < 50 && client.right != kWidth; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        GetClientRect(window, &client);
    }
    EXPECT_EQ(client.right, kWidth) << "a window again";
}
}  // namespace
