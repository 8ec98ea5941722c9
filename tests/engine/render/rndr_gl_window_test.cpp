// A queued frame drawn through the material system's plane passes and the OpenGL back end into the
// program's SDL window (run under Xvfb by ctest; skipped without a display, failed when a display is
// there but no OpenGL 3.3 device can be made): a red triangle object, a green dynamic strip, a blue
// two-instance burst and a white face-on quad each show their colour at their projected centre, a face-on
// quad of an alpha-blended material shows the clear colour through it, and the clear colour shows
// between them; with the triangle behind the camera only the clear colour shows. A triangle in a glowing
// material gets a halo from the bloom pass at the frame's end. A dynamic strip of material index 255
// draws its texture coordinates the short way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/images.h"
#include "support/scene_files.h"

namespace {

using D3DGlWindow = GlWindowSuite;

constexpr int kWidth = kGlWindowWidth, kHeight = kGlWindowHeight;
constexpr uint32_t kClear = 0xFF404040u;

class Records {
public:
    ~Records() {
        for (uint32_t handle : handles_) ZeGeomDeviceObjectRelease(handle);
        for (void* block : blocks_) ZE_FREE(block);
    }
    template <class T>
    T* New(int count = 1) {
        void* block = ZE_ALLOC(static_cast<int>(sizeof(T)) * count);
        std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
        blocks_.push_back(block);
        return static_cast<T*>(block);
    }
    uint32_t Buffer(const void* data, int bytes, bool indices) {
        IDirect3DResource9* resource = nullptr;
        void* locked = nullptr;
        if (indices) {
            IDirect3DIndexBuffer9* buffer = nullptr;
            d3dCreateIndexBuffer(bytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr);
            buffer->Lock(0, 0, &locked, 0);
            std::memcpy(locked, data, static_cast<size_t>(bytes));
            buffer->Unlock();
            resource = buffer;
        } else {
            IDirect3DVertexBuffer9* buffer = nullptr;
            d3dCreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
            buffer->Lock(0, 0, &locked, 0);
            std::memcpy(locked, data, static_cast<size_t>(bytes));
            buffer->Unlock();
            resource = buffer;
        }
        handles_.push_back(ZeGeomDeviceObjectAdd(resource));
        return handles_.back();
    }
    // A triangle of ZEVT_TC1 vertices (device colour word) about the origin in a buffer of its own; a
    // kind-2 block without indices, or an indexed one.
    ZeGobj* Triangle(ZeMtl* material, uint32_t deviceColour, bool indexed) {
        const ZeVtxTC1 vertices[3] = {{{-1.0f, -1.0f, 0.0f}, {0, 0, -1}, deviceColour, 0, 0},
                                      {{0.0f, 1.0f, 0.0f}, {0, 0, -1}, deviceColour, 0, 0},
                                      {{1.0f, -1.0f, 0.0f}, {0, 0, -1}, deviceColour, 0, 0}};
        ZeGeom* geometry = New<ZeGeom>();
        geometry->material = material;
        geometry->vertexType = ZEVT_TC1;
        geometry->vertexCount = 3;
        geometry->vertexBuffer = Buffer(vertices, sizeof vertices, false);
        ZePrim* block = New<ZePrim>();
        block->kind = ZEPRIM_LIST;
        if (indexed) {
            const uint16_t indices[3] = {0, 1, 2};
            geometry->indexBuffer = Buffer(indices, sizeof indices, true);
            block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
            block->d3dType = D3DPT_TRIANGLELIST;
            block->vertexCount = 3;
            block->primitiveCount = 1;
        }
        geometry->prims = block;
        ZeGobj* object = New<ZeGobj>();
        object->geoms = geometry;
        object->boxMin = {-1.0f, -1.0f, -0.1f};
        object->boxMax = {1.0f, 1.0f, 0.1f};
        return object;
    }

    // A horizontal square of ZEVT_TC1 vertices (y = 0, half size h, normal up) drawn by an indexed list.
    ZeGobj* Square(ZeMtl* material, uint32_t deviceColour, float h) {
        const ZeVtxTC1 vertices[4] = {{{-h, 0.0f, -h}, {0, 1, 0}, deviceColour, 0, 0},
                                      {{-h, 0.0f, h}, {0, 1, 0}, deviceColour, 0, 1},
                                      {{h, 0.0f, -h}, {0, 1, 0}, deviceColour, 1, 0},
                                      {{h, 0.0f, h}, {0, 1, 0}, deviceColour, 1, 1}};
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        ZeGeom* geometry = New<ZeGeom>();
        geometry->material = material;
        geometry->vertexType = ZEVT_TC1;
        geometry->vertexCount = 4;
        geometry->vertexBuffer = Buffer(vertices, sizeof vertices, false);
        geometry->indexBuffer = Buffer(indices, sizeof indices, true);
        ZePrim* block = New<ZePrim>();
        block->kind = ZEPRIM_LIST;
        block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
        block->d3dType = D3DPT_TRIANGLELIST;
        block->indexCount = block->indexCapacity = 6;
        block->vertexCount = 4;
        block->primitiveCount = 2;
        geometry->prims = block;
        ZeGobj* object = New<ZeGobj>();
        object->geoms = geometry;
        object->boxMin = {-h, -0.1f, -h};
        object->boxMax = {h, 0.1f, h};
        return object;
    }

private:
    std::vector<void*> blocks_;
    std::vector<uint32_t> handles_;
};

ZeMtx At(float x, float y, float z) {
    ZeMtx m;
    ZeMtxIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The program's window on the OpenGL back end with the render queue started over it (the data and user
// folders in a throw-away folder); released with everything the tests start. Open is checked with
// ASSERT_NO_FATAL_FAILURE; declare the window before the records the queue draws, so they go first.
class QueueWindow {
public:
    void Open(bool freshClass) {
        PlatHeadlessSet(0);
        HWND window = nullptr;
        ASSERT_NO_FATAL_FAILURE(GlWindowOpenKept(freshClass, &window));
        open_ = true;
        PlatDataRootSet(dir_.Path().c_str());
        PlatUserRootSet(dir_.Path().c_str());
        ZeViewportInit();
        ZeMtlInit();
        ZeTexInit();
        ZeRndrInit(0);
    }
    ~QueueWindow() {
        if (!open_) return;
        ZeRndr2DReleaseBuffer();
        ZeRndrRelease();
        ZeMtlInit();
        ZeTexReleaseAll();
        ZeWin32RenderOptionsDefault();
        ZeD3DCoreRelease();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

private:
    TempDir dir_;
    bool open_ = false;
};

TEST_F(D3DGlWindow, QueuedFixturesShowTheirColoursWhereTheCameraPutsThem) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(true));
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);

        // Pool materials with their defaults (counter-clockwise faces culled, alpha tested at 254, which
        // vertex alpha 255 passes); the strip's and the quads' faces run counter-clockwise on screen, so
        // their materials cull nothing. The blended quad's colour 0x80 and alpha 0x40 are doubled (vertex
        // colours are on the 0-128 scale), so white covers half of the clear colour.
        // The materials are unlit: their colour is the vertex colour (doubled) whatever the lights.
        ZeMtl* material = ZeMtlCreate(1, 0);
        material->attrib.setLighting(2);
        ZeMtl* twoSided = ZeMtlCreate(1, 0);
        twoSided->attrib.setCull(2);
        ZeMtl* blended = ZeMtlCreate(1, 0);
        blended->attrib.setCull(2);
        blended->attrib.setAlpha(1);
        blended->attrib.setAtst(1);
        ZeGobj* red = records.Triangle(material, 0xFFFF0000u, false);
        ZeGobj* blue = records.Triangle(material, 0xFF0000FFu, true);
        auto faceOnQuad = [&records](ZeMtl* quadMaterial, uint32_t colour) {
            ZeGobj* quad = records.New<ZeGobj>();
            ZeFaceOnItem* faceOn = records.New<ZeFaceOnItem>();
            *faceOn = ZeFaceOnItem{{0, 0, 0}, 2.0f, 2.0f, colour};
            ZeFaceOnPart* part = records.New<ZeFaceOnPart>();
            part->material = quadMaterial;
            part->items = faceOn;
            part->itemCount = 1;
            quad->faceOns = part;
            quad->boxMin = {-1, -1, -1};
            quad->boxMax = {1, 1, 1};
            return quad;
        };
        ZeGobj* quad = faceOnQuad(twoSided, 0xFFFFFFFFu);
        ZeGobj* halfQuad = faceOnQuad(blended, 0x40808080u);

        const ZeMtx redAt = At(-4.0f, 3.0f, 10.0f);
        const ZeMtx blueAt[2] = {At(-4.0f, -3.0f, 10.0f), At(0.0f, -3.0f, 10.0f)};
        const ZeMtx quadAt = At(4.0f, -3.0f, 10.0f);
        const ZeMtx halfQuadAt = At(0.0f, 0.0f, 10.0f);
        ZeVtxTC1 strip[4];
        const float corners[4][2] = {{3, 2}, {5, 2}, {3, 4}, {5, 4}};
        for (int i = 0; i < 4; ++i)
            strip[i] = ZeVtxTC1{{corners[i][0], corners[i][1], 10.0f}, {0, 0, -1}, 0xFF00FF00u, 0, 0};

        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        EXPECT_NE(ZeRndrGobj(red, &redAt, 0), 0);
        ZeRndrDynGeom(strip, twoSided, nullptr, 4);
        ZeRndrBurstObjBegin(blue, nullptr);
        ZeRndrBurstObjAdd(&blueAt[0]);
        ZeRndrBurstObjAdd(&blueAt[1]);
        ZeRndrBurstObjEndNoClip();
        ZeRndrGobj(quad, &quadAt, 0);
        ZeRndrGobj(halfQuad, &halfQuadAt, 0);
        ZeRndrEndFrame();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
        // Each fixture's centre (the triangles' centroid is a third of the way up).
        EXPECT_TRUE(ShowsAt({-4.0f, 3.0f - 1.0f / 3.0f, 10.0f}, 255, 0, 0)) << "red triangle";
        EXPECT_TRUE(ShowsAt({4.0f, 3.0f, 10.0f}, 0, 255, 0)) << "green strip";
        EXPECT_TRUE(ShowsAt({-4.0f, -3.0f - 1.0f / 3.0f, 10.0f}, 0, 0, 255)) << "first burst instance";
        EXPECT_TRUE(ShowsAt({0.0f, -3.0f - 1.0f / 3.0f, 10.0f}, 0, 0, 255)) << "second burst instance";
        EXPECT_TRUE(ShowsAt({4.0f, -3.0f, 10.0f}, 255, 255, 255)) << "white face-on quad";
        EXPECT_TRUE(ShowsAt({0.0f, 0.0f, 10.0f}, 160, 160, 160)) << "half of white over the clear colour";
        EXPECT_TRUE(ShowsAt({0.0f, 3.0f, 10.0f}, 0x40, 0x40, 0x40)) << "between them";
        EXPECT_TRUE(ShowsAt({-2.0f, -3.0f, 10.0f}, 0x40, 0x40, 0x40)) << "between the instances";

        // The triangle behind the camera: nothing but the clear colour.
        const ZeMtx behind = At(0.0f, 0.0f, -10.0f);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        EXPECT_EQ(ZeRndrGobj(red, &behind, 0), 0);
        ZeRndrEndFrame();
        ZeRndrPresentFrame(1);
        GlWindowReadBackBuffer();
        for (int y = 10; y < kHeight; y += 20)
            for (int x = 10; x < kWidth; x += 20)
                ASSERT_TRUE(GlWindowNear(GlWindowRead(x, y), 0x40, 0x40, 0x40)) << x << "," << y;
        EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    }
}

// A dynamic strip whose u runs from 0.9 at its left to 0.1 at its right over a 10 x 1 texture (texel 9 red,
// texel 0 green, the rest blue). A material of per-object index 255 draws it with the U and V wrap, the
// short way round through 1.0: red in its left quarter, green in its right; any other material the long
// way, over the blue texels.
TEST_F(D3DGlWindow, ADynamicStripOfIndex255DrawsItsTextureTheShortWayRound) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    GlWindowCameraAlongZ(0.0f);
    std::string texels;
    for (int i = 0; i < 10; ++i) {
        const uint32_t texel = i == 9 ? 0xFFFF0000u : i == 0 ? 0xFF00FF00u : 0xFF0000FFu;
        texels.append(reinterpret_cast<const char*>(&texel), 4);
    }
    const std::string dds = BuildDds(10, 1, 1, "A8R8G8B8", false, texels);
    const int tid = ZeTexLoadDDSMemory(dds.data(), int(dds.size()), D3DFMT_A8R8G8B8);
    ASSERT_GT(tid, 0);
    ZeMtl* material = ZeMtlCreate(1, 0);
    material->attrib.setLighting(2);
    material->attrib.setCull(2);
    material->tid = int16_t(tid);
    ZeVtxTC1 strip[4];
    const float corners[4][3] = {{-4, -1, 0.9f}, {4, -1, 0.1f}, {-4, 1, 0.9f}, {4, 1, 0.1f}};  // x, y, u
    for (int i = 0; i < 4; ++i)
        strip[i] = ZeVtxTC1{{corners[i][0], corners[i][1], 10.0f}, {0, 0, -1}, 0xFF808080u, corners[i][2], 0.5f};
    const struct {
        uint8_t objectIndex;
        int left[3], right[3];  // the colours a quarter and three quarters across
    } cases[] = {{255, {255, 0, 0}, {0, 255, 0}}, {0, {0, 0, 255}, {0, 0, 255}}, {3, {0, 0, 255}, {0, 0, 255}}};
    for (const auto& c : cases) {
        material->objectIndex = c.objectIndex;
        ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [&] { ZeRndrDynGeom(strip, material, nullptr, 4); }));
        EXPECT_TRUE(ShowsAt({-2.0f, 0.0f, 10.0f}, c.left[0], c.left[1], c.left[2])) << "index " << int(c.objectIndex);
        EXPECT_TRUE(ShowsAt({2.0f, 0.0f, 10.0f}, c.right[0], c.right[1], c.right[2])) << "index " << int(c.objectIndex);
    }
    DWORD wrap = 1;
    d3dGetRenderState(D3DRS_WRAP0, &wrap);
    EXPECT_EQ(wrap, 0u) << "the wrap ends with the item's draw";
    EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
}

// A square lit from above casts into the shadow map through the frame's pass; the floor under it, a
// receiver, is dark there and keeps its colour beside it. With the player's shadow switch (option 5, the
// Graphics screen's "Shadows") off, the floor is lit under the square too.
TEST_F(D3DGlWindow, AQueuedCasterShadowsTheFloorUnderTheLightWhileShadowsAreOn) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    // Another case of this program may have left the shadow switch off; the device start reads it.
    ZeWin32RenderOptionsDefault();
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    ASSERT_EQ(ZeShadowMapEnabled(), 1) << "the device supports depth textures";
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);
        // The light 8 above the floor shining down; the caster 6 below it, edge-on to the camera.
        ZeShadowMapStartupLight()->position = {0.0f, 6.0f, 10.0f};
        ZeMtl* floorMaterial = ZeMtlCreate(1, 0);
        floorMaterial->attrib.setLighting(2);
        floorMaterial->attrib.setCull(2);
        ZeMtl* casterMaterial = ZeMtlCreate(1, 0);
        casterMaterial->attrib.setCull(2);
        ZeGobj* floor = records.Square(floorMaterial, 0xFF606060u, 6.0f);
        ZeGobj* caster = records.Square(casterMaterial, 0xFFFFFFFFu, 1.0f);
        const ZeMtx floorAt = At(0.0f, -2.0f, 10.0f), casterAt = At(0.0f, 0.0f, 10.0f);

        ZeWin32SetRenderOption(7, 1);
        // Vertex colour 0x60 doubled: 192 where the light reaches, nothing in the caster's shadow (1.33 wide
        // on the floor).
        const struct {
            int shadows;
            int under;  // the floor's grey under the caster
        } cases[] = {{1, 0}, {0, 192}, {1, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.shadows);
            ZeWin32SetRenderOption(5, c.shadows);
            ASSERT_EQ(ZeRndrBeginFrame(1), 1);
            ZeRndrClear(3, kClear, 1.0f);
            EXPECT_NE(ZeRndrGobj(floor, &floorAt, 0), 0);
            EXPECT_NE(ZeRndrGobj(caster, &casterAt, 0), 0);
            ZeEffectsSetShadowMapSwitches(1, 0);
            EXPECT_EQ(ZeShadowMapFramePass(), c.shadows);
            ZeEffectsSetShadowMapSwitches(0, 0);
            ZeRndrEndFrame();
            ASSERT_EQ(ZeRndrPresentFrame(1), 1);
            GlWindowReadBackBuffer();
            EXPECT_TRUE(ShowsAt({0.0f, -2.0f, 10.0f}, c.under, c.under, c.under)) << "under the caster";
            EXPECT_TRUE(ShowsAt({0.6f, -2.0f, 9.4f}, c.under, c.under, c.under)) << "under the caster, off its centre";
            EXPECT_TRUE(ShowsAt({3.5f, -2.0f, 10.0f}, 192, 192, 192)) << "beside the shadow";
            EXPECT_TRUE(ShowsAt({-3.5f, -2.0f, 10.0f}, 192, 192, 192)) << "on the other side";
            EXPECT_TRUE(ShowsAt({0.0f, 3.0f, 10.0f}, 0x40, 0x40, 0x40)) << "the clear colour above";
            EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
        }
    }
}

// The reflections (the Graphics screen's "Reflections", option 3): a square of the environment-mapped kind
// (145) mixes the environment cube (here its grey stand-in) into its colour, by more for a stronger
// material; with the switch off it is its plain colour.
TEST_F(D3DGlWindow, AnEnvironmentMappedSquareReflectsWhileReflectionsAreOn) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    ZeWin32RenderOptionsDefault();
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);
        ZeMtl* material = ZeMtlCreate(1, 0);
        material->attrib.setLighting(2);
        material->attrib.setCull(2);
        material->fxKind = 145;
        material->strength = 10.0f;
        ZeGobj* square = records.Square(material, 0xFF606060u, 4.0f);
        const ZeMtx squareAt = At(0.0f, -2.0f, 10.0f);
        const struct {
            int reflections;
            bool reflects;
        } cases[] = {{1, true}, {0, false}, {1, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.reflections);
            ZeWin32SetRenderOption(3, c.reflections);
            ASSERT_EQ(ZeRndrBeginFrame(1), 1);
            ZeRndrClear(3, kClear, 1.0f);
            EXPECT_NE(ZeRndrGobj(square, &squareAt, 0), 0);
            ZeRndrEndFrame();
            ASSERT_EQ(ZeRndrPresentFrame(1), 1);
            GlWindowReadBackBuffer();
            const ZeVec3 at = GlWindowScreenOf({0.0f, -2.0f, 10.0f});
            const GlWindowPixel p = GlWindowRead(int(at.x), int(at.y));
            const std::string seen = std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
            // Vertex colour 0x60 doubled: 192 plain; the grey cube mixed in pulls it well down.
            if (c.reflects)
                EXPECT_LT(p.r, 192 - 20) << seen;
            else
                EXPECT_TRUE(GlWindowNear(p, 192, 192, 192)) << seen;
            EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
        }
    }
}

// The relief maps (the Graphics screen's "Bump maps", option 4): a lit square of the relief kind (135) bends
// its normals by its relief texture, so a light straight above it lights it less than its flat face; with the
// switch off it is lit as a flat square.
TEST_F(D3DGlWindow, AReliefSquareIsLitByItsBentNormalsWhileBumpMapsAreOn) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    ZeWin32RenderOptionsDefault();
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);
        ZeMtl* material = ZeMtlCreate(1, 0);
        material->attrib.setCull(2);
        material->fxKind = 135;
        material->diffuse[0] = material->diffuse[1] = material->diffuse[2] = 1.0f;
        ZeGobj* square = records.Square(material, 0xFFFFFFFFu, 4.0f);
        const ZeMtx squareAt = At(0.0f, -2.0f, 10.0f);
        // One white light straight above, no ambient.
        const ZeVec3 directions[3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        const float colours[4][4] = {{0.25f, 0.25f, 0.25f, 0.0f}, {}, {}, {}};
        // Flat, the square shows 128 under the light. The relief texture (none: white) tilts the normal by
        // half of (1, 0, 1), which leaves cos 0.82 of the light: 104.
        const struct {
            int bumpMaps;
            int grey;
        } cases[] = {{0, 128}, {1, 104}, {0, 128}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.bumpMaps);
            ZeWin32SetRenderOption(4, c.bumpMaps);
            ASSERT_EQ(ZeRndrBeginFrame(1), 1);
            ZeRndrClear(3, kClear, 1.0f);
            ZeRndrSetLights(directions, colours);
            EXPECT_NE(ZeRndrGobj(square, &squareAt, 0), 0);
            ZeRndrEndFrame();
            ASSERT_EQ(ZeRndrPresentFrame(1), 1);
            GlWindowReadBackBuffer();
            const ZeVec3 at = GlWindowScreenOf({0.0f, -2.0f, 10.0f});
            const GlWindowPixel p = GlWindowRead(int(at.x), int(at.y));
            EXPECT_TRUE(GlWindowNear(p, c.grey, c.grey, c.grey))
                << std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
            EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
        }
    }
}

// The floor path (the Graphics screen's "Floor effects", option 16): a light square below a reflective floor
// (its material's effect kind 147), queued in the reflection bracket as a reflected instance is, marks the
// second target; the floor, lit by the scene's lights (none here), then mixes the frame's copy in where it is
// marked, so the square shows through it. With the switch off the floor is its plain grey everywhere.
TEST_F(D3DGlWindow, AReflectiveFloorShowsWhatIsBelowItWhileFloorEffectsAreOn) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    ZeWin32RenderOptionsDefault();
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);
        ZeMtl* floorMaterial = ZeMtlCreate(1, 0);
        floorMaterial->attrib.setLighting(2);
        floorMaterial->attrib.setCull(2);
        floorMaterial->fxKind = 147;
        ZeMtl* belowMaterial = ZeMtlCreate(1, 0);
        belowMaterial->attrib.setLighting(2);
        belowMaterial->attrib.setCull(2);
        ZeGobj* floor = records.Square(floorMaterial, 0xFF606060u, 6.0f);
        ZeGobj* below = records.Square(belowMaterial, 0xFF808080u, 1.0f);
        const ZeMtx floorAt = At(0.0f, -2.0f, 10.0f), belowAt = At(0.0f, -3.0f, 10.0f);
        ZeEffectsSetFloorSwitches(1, 1);
        const struct {
            int floorEffects;
            bool reflects;
        } cases[] = {{1, true}, {0, false}, {1, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.floorEffects);
            ZeWin32SetRenderOption(16, c.floorEffects);
            ASSERT_EQ(ZeRndrBeginFrame(1), 1);
            ZeRndrClear(3, kClear, 1.0f);
            ShadowReflectionBracket(1);
            EXPECT_NE(ZeRndrGobj(below, &belowAt, 0), 0);
            ShadowReflectionBracket(0);
            EXPECT_NE(ZeRndrGobj(floor, &floorAt, 0), 0);
            ZeRndrEndFrame();
            ASSERT_EQ(ZeRndrPresentFrame(1), 1);
            GlWindowReadBackBuffer();
            // The floor where the camera sees the square's centre through it, and the floor to its side.
            const ZeVec3 over = GlWindowScreenOf({0.0f, -2.0f, 10.0f * 2.0f / 3.0f});
            const ZeVec3 away = GlWindowScreenOf({4.0f, -2.0f, 10.0f});
            const GlWindowPixel o = GlWindowRead(int(over.x), int(over.y)), a = GlWindowRead(int(away.x), int(away.y));
            const std::string seen = "over the square " + std::to_string(o.r) + "," + std::to_string(o.g) + "," +
                                     std::to_string(o.b) + ", away " + std::to_string(a.r) + "," + std::to_string(a.g) +
                                     "," + std::to_string(a.b);
            if (c.reflects) {
                EXPECT_GT(o.r, a.r + 20) << seen;
            } else {
                // Vertex colour 0x60 doubled: the floor's plain 192 over the square and away from it.
                EXPECT_TRUE(GlWindowNear(o, 192, 192, 192)) << seen;
                EXPECT_TRUE(GlWindowNear(a, 192, 192, 192)) << seen;
            }
            EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
        }
        ZeEffectsSetFloorSwitches(0, 0);
    }
}

// A colour and alpha on the engine's scale (0x80 full) look the same whether a queued face-on item or a 2D
// rectangle draws them: both paths double vertex colour and alpha. Each row draws a face-on quad of a
// blended, textured material (a white texture) on the left and a 2D rectangle of the same material and
// colour on the right, over one background, and compares the two.
TEST_F(D3DGlWindow, QueuedAndTwoDColoursAgreeOnTheEngineScale) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    ZeFontInit(nullptr, nullptr);
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);
        const std::string white = FixtureDds(0xFFFFFFFFu);
        const int tid = ZeTexLoadDDSMemory(white.data(), int(white.size()), D3DFMT_A8R8G8B8);
        ASSERT_GT(tid, 0);
        ZeMtl* blended = ZeMtlCreate(1, 0);
        blended->attrib.setCull(2);
        blended->attrib.setAlpha(1);
        blended->attrib.setAtst(1);
        blended->attrib.setZmode(3);
        blended->tid = int16_t(tid);
        ZeFaceOnItem* faceOn = records.New<ZeFaceOnItem>();
        ZeFaceOnPart* part = records.New<ZeFaceOnPart>();
        part->material = blended;
        part->items = faceOn;
        part->itemCount = 1;
        ZeGobj* quad = records.New<ZeGobj>();
        quad->faceOns = part;
        quad->boxMin = {-2, -2, -2};
        quad->boxMax = {2, 2, 2};
        const ZeMtx quadAt = At(-5.0f, 0.0f, 10.0f);

        struct Row {
            uint8_t r, g, b, a;  // on the engine's scale, 0 to 128
        };
        const Row rows[] = {{0x80, 0x80, 0x80, 0x80},
                            {0x60, 0x20, 0x40, 0x80},
                            {0x80, 0x40, 0x10, 0x40},
                            {0x30, 0x70, 0x50, 0x20},
                            {0x08, 0x80, 0x00, 0x60}};
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << std::hex << int(row.r) << "," << int(row.g) << "," << int(row.b)
                                            << " alpha " << int(row.a));
            // The face-on item takes a device colour word (ARGB); the 2D layer 0xAABBGGRR.
            const uint32_t device = uint32_t(row.a) << 24 | uint32_t(row.r) << 16 | uint32_t(row.g) << 8 | row.b;
            *faceOn = ZeFaceOnItem{{0, 0, 0}, 4.0f, 4.0f, device};
            const uint32_t twoD = uint32_t(row.a) << 24 | uint32_t(row.b) << 16 | uint32_t(row.g) << 8 | row.r;
            ASSERT_EQ(ZeRndrBeginFrame(1), 1);
            ZeRndrClear(3, 0xFFA05020u, 1.0f);  // 0xAABBGGRR
            ZeRndrGobj(quad, &quadAt, 0);
            ZeRndrRect2d(6400, 1200, 2400, 1200, twoD, blended);  // 200 to 275 across, 86 to 171 down
            ZeRndrEndFrame();
            ASSERT_EQ(ZeRndrPresentFrame(1), 1);
            GlWindowReadBackBuffer();
            ZeVec3 screen;
            const ZeVec3 centre = {-5.0f, 0.0f, 10.0f};
            ZeCameraToScreen(&screen, &centre, 1, nullptr);
            const GlWindowPixel queued = GlWindowRead(int(screen.x), int(screen.y));
            const GlWindowPixel flat = GlWindowRead(240, 128);
            const GlWindowPixel background = GlWindowRead(kWidth / 2, 20);
            EXPECT_TRUE(GlWindowNear(background, 0x20, 0x50, 0xA0))
                << background.r << "," << background.g << "," << background.b;
            EXPECT_LE(std::abs(queued.r - flat.r), 2) << queued.r << " queued, " << flat.r << " in 2D";
            EXPECT_LE(std::abs(queued.g - flat.g), 2) << queued.g << " queued, " << flat.g << " in 2D";
            EXPECT_LE(std::abs(queued.b - flat.b), 2) << queued.b << " queued, " << flat.b << " in 2D";
            // And both on the scale: colour x 2 blended by alpha x 2 over the background.
            auto expect = [&row](int colour, int under) {
                const float c = std::min(1.0f, colour * 2 / 255.0f), a = std::min(1.0f, row.a * 2 / 255.0f);
                return int(std::lround((c * a + under / 255.0f * (1.0f - a)) * 255.0f));
            };
            EXPECT_LE(std::abs(flat.r - expect(row.r, 0x20)), 2) << flat.r;
            EXPECT_LE(std::abs(flat.g - expect(row.g, 0x50)), 2) << flat.g;
            EXPECT_LE(std::abs(flat.b - expect(row.b, 0xA0)), 2) << flat.b;
        }
        EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    }
}

// The window's picture, row by row from the bottom, three bytes a pixel.
std::vector<uint8_t> WindowPicture() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4), rgb;
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
    return rgb;
}

// An item queued in a glowing material gets a halo in the displayed frame, though its colour lies below
// the bright pass's threshold: the main pass queues it, a later pass of the same frame takes items and
// matrix slots again, and the bloom pass at the frame's end draws the glow items into its glow image. The
// later pass's triangle gets no halo, and a frame with no glowing material shows the same picture with
// bloom on as with bloom off.
TEST_F(D3DGlWindow, AGlowingMaterialsItemGetsAHaloAtTheFramesEnd) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    QueueWindow queue;
    ASSERT_NO_FATAL_FAILURE(queue.Open(false));
    ASSERT_EQ(ZeWin32GetRenderOption(12), 1);
    {
        Records records;
        GlWindowCameraAlongZ(0.0f);
        ZeMtl* plain = ZeMtlCreate(1, 0);
        plain->attrib.setLighting(2);
        plain->attrib.setCull(2);
        ZeMtl* glowing = ZeMtlCreate(1, 0);
        ZeMtlCopyAttributes(glowing, plain);
        glowing->fileValues[0] = 1.0f;
        // Vertex colour 0x30 doubled: 0x60, below the bright pass's threshold of one half.
        ZeGobj* glowTriangle = records.Triangle(glowing, 0xFF303030u, false);
        ZeGobj* plainTriangle = records.Triangle(plain, 0xFF303030u, false);
        ZeGobj* laterTriangle = records.Triangle(plain, 0xFF303030u, false);
        const ZeMtx mainAt = At(-4.0f, 0.0f, 10.0f), laterAt = At(4.0f, 0.0f, 10.0f);

        auto frame = [&](ZeGobj* main) {
            EXPECT_EQ(ZeRndrBeginFrame(1), 1);
            ZeRndrClear(3, 0xFF000000u, 1.0f);
            EXPECT_NE(ZeRndrGobj(main, &mainAt, 0), 0);
            ZeRndrEndFrame();
            EXPECT_EQ(ZeRndrBeginFrame(1), 1);
            EXPECT_NE(ZeRndrGobj(laterTriangle, &laterAt, 0), 0);
            ZeRndrEndFrame();
            ZeEffectsPostProcess();
            EXPECT_EQ(ZeRndrPresentFrame(1), 1);
            GlWindowReadBackBuffer();
        };
        const ZeVec3 belowMain = {-4.0f, -1.5f, 10.0f}, belowLater = {4.0f, -1.5f, 10.0f};
        const ZeVec3 far = {0.0f, 6.0f, 10.0f};

        // The plain frames first: the bright pass reads the frame before (a frame image's copy), and these
        // are dark throughout.
        ZeWin32SetRenderOption(12, 0);
        frame(plainTriangle);
        const std::vector<uint8_t> bloomOff = WindowPicture();
        ZeWin32SetRenderOption(12, 1);
        frame(plainTriangle);
        EXPECT_TRUE(ShowsAt(belowMain, 0, 0, 0)) << "a plain material has no halo";
        EXPECT_TRUE(WindowPicture() == bloomOff) << "with no glow item, the bloom pass leaves the frame as it is";

        frame(glowTriangle);
        ZeVec3 screen;
        ZeCameraToScreen(&screen, &belowMain, 1, nullptr);
        const GlWindowPixel halo = GlWindowRead(int(screen.x), int(screen.y));
        EXPECT_GT(halo.r, 8) << "the halo below the glowing triangle";
        EXPECT_TRUE(ShowsAt(belowLater, 0, 0, 0)) << "no halo below the later pass's triangle";
        EXPECT_TRUE(ShowsAt(far, 0, 0, 0)) << "far from it";
        EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    }
}

}  // namespace
