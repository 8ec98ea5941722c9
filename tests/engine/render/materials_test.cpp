// Materials and render planes on the null device: plane lists, the draw order, device states, the UV
// animation, the file readers, the frame's plane passes and the per-frame limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/render/zeapieffects.h"
#include "support/render_fixture.h"

namespace {

class Materials : public RenderTest {
protected:
    void TearDown() override {
        ZeMtlSetPlaneDrawing(1);
        ZeMtlSetSkipBuckets(0);
        ZeMtlSetSkipFaceOns(0);
        ZeMtlSetSkipTransparent(0);
        ZeMtlSetSkipAlphaFail(0);
        for (ZeMtl* block : blocks) ZE_FREE(block);
        RenderTest::TearDown();
    }

    // A pool material in the plane with a sort id (and texture id), moved to its place.
    static ZeMtl* Make(int plane, int sortId, int tid = 0) {
        ZeMtl* material = ZeMtlCreate(1, plane);
        material->sortId = static_cast<int16_t>(sortId);
        material->tid = static_cast<int16_t>(tid);
        ZeMtlRefresh(material);
        return material;
    }
    static std::vector<ZeMtl*> Plane(int plane) {
        std::vector<ZeMtl*> list;
        for (ZeMtl* m = ZeMtlGetPlaneHeads()[plane]; m && list.size() < 4000; m = m->next.get()) list.push_back(m);
        return list;
    }
    // Every list runs forward and back the same way, with no material twice.
    static void ExpectListsWhole() {
        for (int plane = 0; plane < ZE_MTL_PLANES; ++plane) {
            std::vector<ZeMtl*> list = Plane(plane);
            ASSERT_LT(list.size(), 4000u) << "plane " << plane << " loops";
            for (size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(list[i]->prev.get(), i ? list[i - 1] : nullptr) << "plane " << plane;
                EXPECT_EQ(ZeMtlGetPlane(list[i]), plane);
                if (i) {
                    EXPECT_LE(ZeMtlSortKey(list[i - 1]), ZeMtlSortKey(list[i]));
                }
            }
        }
    }
    // A 180-byte record in arena memory, freed at the end.
    ZeMtl* FileRecord() {
        ZeMtl* record = static_cast<ZeMtl*>(ZE_ALLOC(sizeof(ZeMtl)));
        memset(record, 0, sizeof *record);
        blocks.push_back(record);
        return record;
    }

    std::vector<ZeMtl*> blocks;
    ZeMtx matrices[64] = {};
};

ZeRndrGeomItem Item(uint32_t flags = 0, const ZeMtx* matrix = nullptr) {
    ZeRndrGeomItem item{};
    item.flags = flags;
    item.matrix = matrix;
    return item;
}

TEST_F(Materials, InitMakesTheBuiltInsAndTheIdentityOrder) {
    EXPECT_EQ(ZeMtlGetLiveCount(), 2);
    ZeMtl* white = ZeMtlWhite();
    ZeMtl* black = ZeMtlBlack();
    EXPECT_EQ(white->attrib.alpha(), 0u);
    EXPECT_EQ(white->attrib.zmode(), 3u);
    EXPECT_EQ(white->diffuse[0], 1.0f);
    EXPECT_EQ(black->attrib.cull(), 2u);
    EXPECT_EQ(black->attrib.zmode(), 1u);
    EXPECT_EQ(black->diffuse[0], 0.0f);
    for (ZeMtl* m : {white, black}) {
        EXPECT_EQ(m->priority, -100);
        EXPECT_EQ(ZeMtlGetPlane(m), 0);
        EXPECT_EQ(m->attrib.atst(), 5u);
        EXPECT_EQ(m->attrib.alphaRef(), 127u);
        EXPECT_EQ(m->attrib.afail(), 3u);
        EXPECT_EQ(m->alpha, 1.0f);
    }
    for (int i = 0; i < ZE_MTL_PLANES; ++i) {
        EXPECT_EQ(ZeMtlGetRenderPlaneAt(i), i);
        EXPECT_EQ(ZeMtlGetRenderPlanePosition(i), i);
    }
    // A second set-up frees what is linked and starts again.
    Make(4, 9);
    ZeMtlInit();
    EXPECT_EQ(ZeMtlGetLiveCount(), 2);
    EXPECT_TRUE(Plane(4).empty());
}

TEST_F(Materials, PlanesKeepKeyOrderAndEqualKeysGoAfter) {
    ZeMtl* a = Make(3, 5);
    ZeMtl* b = Make(3, 3);
    ZeMtl* c = Make(3, 5);
    ZeMtl* d = Make(3, 4);
    EXPECT_EQ(Plane(3), (std::vector<ZeMtl*>{b, d, a, c}));
    // The key's low half is the texture id without bit 15.
    ZeMtl* e = Make(3, 4, -32767);  // 0x8001: scene texture 1
    ZeMtl* f = Make(3, 4, 2);
    EXPECT_EQ(Plane(3), (std::vector<ZeMtl*>{b, d, e, f, a, c}));
    ExpectListsWhole();

    // Removing the head and a middle material keeps both directions whole.
    ZeMtlRemoveFromRenderPlane(b);
    ZeMtlRemoveFromRenderPlane(f);
    EXPECT_EQ(Plane(3), (std::vector<ZeMtl*>{d, e, a, c}));
    EXPECT_EQ(b->next.get(), nullptr);
    ZeMtlRemoveFromRenderPlane(b);  // not linked: nothing happens
    ExpectListsWhole();
    EXPECT_EQ(ZeMtlGetLastInPlane(3), c);
    EXPECT_EQ(ZeMtlGetLastInPlane(9), nullptr);

    // A changed key moves the material when it is refreshed.
    c->sortId = 1;
    ZeMtlRefresh(c);
    EXPECT_EQ(Plane(3).front(), c);
    ExpectListsWhole();
}

TEST_F(Materials, CreateChainsLayersAndCountsTheRun) {
    ZeMtl* last = ZeMtlCreate(3, 2);
    ASSERT_NE(last, nullptr);
    ZeMtl* second = last->layer.get();
    ASSERT_NE(second, nullptr);
    ZeMtl* first = second->layer.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->layer.get(), nullptr);
    EXPECT_EQ(ZeMtlGetLiveCount(), 5);
    EXPECT_EQ(ZeMtlNew(1) != nullptr, true);
    EXPECT_EQ(ZeMtlGetNth(0), ZeMtlWhite());
    EXPECT_EQ(ZeMtlGetNth(6), nullptr);

    ZeMtlLayerUnlinkAfter(last);
    EXPECT_EQ(last->layer.get(), first);
    ZeMtlLayerAppend(last, second);
    EXPECT_EQ(first->layer.get(), second);
    EXPECT_EQ(ZeMtlDelete(second), 5);
    EXPECT_EQ(ZeMtlDelete(second), 5);  // a second delete does not count again
}

TEST_F(Materials, PlaneOrderMovesKeepBothTables) {
    ZeMtlSetRenderPlaneOrder(2, 5);
    const int expected[] = {0, 1, 3, 4, 5, 2, 6, 7};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ZeMtlGetRenderPlaneAt(i), expected[i]);
    ZeMtlSetRenderPlaneOrder(20, 0);
    EXPECT_EQ(ZeMtlGetRenderPlaneAt(0), 20);
    EXPECT_EQ(ZeMtlGetRenderPlaneAt(1), 0);
    EXPECT_EQ(ZeMtlGetRenderPlaneAt(6), 2);
    EXPECT_EQ(ZeMtlGetRenderPlaneAt(20), 19);
    EXPECT_EQ(ZeMtlGetRenderPlaneAt(21), 21);
    for (int plane = 0; plane < ZE_MTL_PLANES; ++plane)
        EXPECT_EQ(ZeMtlGetRenderPlaneAt(ZeMtlGetRenderPlanePosition(plane)), plane);

    ZeMtlSetRenderPlaneOrder(4, 24);
    EXPECT_EQ(reports.Count("neworder of 24 exceeds maximum renderplane position of 23"), 1);
    EXPECT_EQ(ZeMtlGetRenderPlanePosition(4), 4);

    EXPECT_EQ(ZeMtlSetCurrentRenderPlane(6), 0);
    EXPECT_EQ(ZeMtlSetCurrentRenderPlane(24), 6);
    EXPECT_EQ(reports.Count("ZeMtlSetCurrentRenderPlane out of range"), 1);
    EXPECT_EQ(ZeMtlGetPlane(ZeMtlNew(1)), 6);
    ZeMtlSetCurrentRenderPlane(0);
}

TEST_F(Materials, BlendModesSetTheirDeviceStates) {
    struct Case {
        int blend;
        DWORD enable, op, source, destination;
        bool warns;
    } cases[] = {
        {0, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, false},
        {1, 1, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false},
        {2, 1, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false},
        {3, 1, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false},
        {4, 1, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, false},
        {5, 1, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA, false},
        {6, 1, D3DBLENDOP_ADD, D3DBLEND_DESTCOLOR, D3DBLEND_SRCALPHA, false},
        {7, 0, 0, 0, 0, true},
        {8, 0, 0, 0, 0, true},
        {9, 0, 0, 0, 0, true},
        {10, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, false},
    };
    ZeMtl* material = ZeMtlCreate(1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        // Known states first: an unhandled mode leaves them as they were.
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 7);
        d3dSetRenderState(D3DRS_BLENDOP, 7);
        d3dSetRenderState(D3DRS_SRCBLEND, 7);
        d3dSetRenderState(D3DRS_DESTBLEND, 7);
        reports.Clear();
        material->attrib.setAlpha(static_cast<uint32_t>(c.blend));
        ZeMtlSetRenderState(material);
        EXPECT_EQ(reports.Count("Unhandled material state found"), c.warns ? 1 : 0);
        EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), c.warns ? 7u : c.enable);
        EXPECT_EQ(RenderState(D3DRS_BLENDOP), c.op ? c.op : 7u);  // not set for opaque modes
        EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.warns ? 7u : c.source);
        EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.warns ? 7u : c.destination);
        EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), 0u);
    }
}

TEST_F(Materials, DepthCullAndOverridesSetTheirDeviceStates) {
    struct Case {
        int zmode;
        DWORD enable, write, function;
    } depths[] = {{0, 1, 1, D3DCMP_LESSEQUAL},
                  {1, 1, 0, D3DCMP_LESSEQUAL},
                  {2, 1, 1, D3DCMP_ALWAYS},
                  {3, 0, 0, D3DCMP_LESSEQUAL}};
    ZeMtl* material = ZeMtlCreate(1, 0);
    for (const Case& c : depths) {
        material->attrib.setZmode(static_cast<uint32_t>(c.zmode));
        ZeMtlSetRenderState(material);
        EXPECT_EQ(RenderState(D3DRS_ZENABLE), c.enable) << c.zmode;
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), c.write) << c.zmode;
        EXPECT_EQ(RenderState(D3DRS_ZFUNC), c.function) << c.zmode;
    }
    const DWORD culls[4] = {D3DCULL_CCW, D3DCULL_CW, D3DCULL_NONE, D3DCULL_NONE};
    for (int cull = 0; cull < 4; ++cull) {
        material->attrib.setCull(static_cast<uint32_t>(cull));
        ZeMtlSetRenderState(material);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), culls[cull]) << cull;
    }
    // Overrides replace the material's depth states while they are on.
    material->attrib.setZmode(3);
    ZeMtlSetZTestOverride(1, 1);
    ZeMtlSetZWriteOverride(1, 1);
    ZeMtlSetZFuncOverride(1, D3DCMP_GREATER);
    ZeMtlSetRenderState(material);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_GREATER));
    ZeMtlSetZWriteOverride(0, 1);
    ZeMtlSetRenderState(material);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 0u);

    // The null material: blending and alpha test off, depth on with less-or-equal.
    ZeMtlSetZTestOverride(0, 1);
    ZeMtlSetZFuncOverride(0, D3DCMP_LESSEQUAL);
    ZeMtlSetRenderState(nullptr);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
}

TEST_F(Materials, AlphaTestAndItsComplementByAtstAndAfail) {
    const DWORD first[8] = {
        D3DCMP_NEVER,   0, D3DCMP_LESS, D3DCMP_LESSEQUAL, D3DCMP_EQUAL, D3DCMP_GREATEREQUAL, D3DCMP_GREATER,
        D3DCMP_NOTEQUAL};
    const DWORD second[8] = {D3DCMP_ALWAYS,   0,           D3DCMP_GREATEREQUAL, D3DCMP_GREATER,
                             D3DCMP_NOTEQUAL, D3DCMP_LESS, D3DCMP_LESSEQUAL,    D3DCMP_EQUAL};
    ZeMtl* material = ZeMtlCreate(1, 0);
    material->attrib.setAlphaRef(100);
    for (int atst = 0; atst < 8; ++atst) {
        SCOPED_TRACE(atst);
        material->attrib.setAtst(static_cast<uint32_t>(atst));
        d3dSetRenderState(D3DRS_ALPHAFUNC, 99);
        ZeMtlSetAlphaTest(material);
        EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), atst == 1 ? 0u : 1u);
        if (atst == 1) {
            // Test off: the fail pass changes nothing.
            NullD3DClearLog();
            ZeMtlSetAlphaFail(material);
            EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 0);
            continue;
        }
        EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), first[atst]);
        EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 200u);
        ZeMtlSetAlphaFail(material);
        EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), second[atst]);
    }
    // What a failed pixel still writes.
    struct Fail {
        int afail;
        DWORD colourWrite, depthWrite;
    } fails[] = {{0, 0, 0}, {1, 15, 0}, {2, 0, 1}, {3, 7, 0}};
    material->attrib.setAtst(5);
    for (const Fail& f : fails) {
        d3dSetRenderState(D3DRS_COLORWRITEENABLE, 15);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
        material->attrib.setAfail(static_cast<uint32_t>(f.afail));
        ZeMtlSetAlphaFail(material);
        EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), f.colourWrite) << f.afail;
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), f.depthWrite) << f.afail;
    }
    // The reference is twice the material's, kept within the device's 8 bits: 128 sends 255, not 0.
    material->attrib.setAlphaRef(128);
    ZeMtlSetAlphaTest(material);
    EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 255u);
    ZeMtlSetRenderState(material);
    EXPECT_EQ(ZeMtlCurrentAlphaRef(), 255);
    EXPECT_EQ(ZeMtlCurrentAtst(), 5);
    EXPECT_EQ(ZeMtlCurrentAfail(), 3);
}

TEST_F(Materials, TextureStagesAndAddressModes) {
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = desc.height = 4;
    const int tid = ZeTexCreate(&desc);
    ASSERT_GT(tid, 0);
    ZeMtl* material = ZeMtlCreate(1, 0);

    ZeMtlSetTextureStages(nullptr);
    EXPECT_EQ(BoundTexture(0), nullptr);
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_TFACTOR));
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);

    // No texture: lit materials modulate, unlit ones take the vertex colour.
    material->attrib.setLighting(0);
    ZeMtlSetTextureStages(material);
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    material->attrib.setLighting(2);
    ZeMtlSetTextureStages(material);
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));

    material->tid = static_cast<int16_t>(tid);
    material->attrib.setAddressU(0);
    material->attrib.setAddressV(1);
    ZeMtlApply(material);
    EXPECT_EQ(BoundTexture(0), ZeTexGetD3DTexture(tid));
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_TEXTURE));
    for (DWORD sampler = 0; sampler < 4; ++sampler) {
        EXPECT_EQ(SamplerState(sampler, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP)) << sampler;
        EXPECT_EQ(SamplerState(sampler, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP)) << sampler;
    }
    material->attrib.setAddressU(1);
    material->attrib.setAddressV(3);
    ZeMtlSetTextureStages(material);
    EXPECT_EQ(SamplerState(3, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(SamplerState(3, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
}

// A material applied again after another set the same stage states finds nothing to set; a stage or
// sampler state changed behind it since is set again.
TEST_F(Materials, StageStatesChangedSinceAMaterialSetThemAreSetAgain) {
    ZeMtl* material = ZeMtlCreate(1, 0);
    material->attrib.setLighting(0);
    material->attrib.setAddressV(1);
    struct Case {
        const char* what;
        void (*behind)();
        DWORD (*read)();
        DWORD expected;
    } cases[] = {
        {"stage 0's colour operation", [] { d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD); },
         [] { return StageState(0, D3DTSS_COLOROP); }, D3DTOP_MODULATE},
        {"stage 1's colour operation", [] { d3dSetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE); },
         [] { return StageState(1, D3DTSS_COLOROP); }, D3DTOP_DISABLE},
        {"sampler 3's addressing", [] { d3dSetSamplerState(3, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP); },
         [] { return SamplerState(3, D3DSAMP_ADDRESSV); }, D3DTADDRESS_CLAMP},
    };
    for (const Case& c : cases) {
        ZeMtlSetTextureStages(material);
        const int stageSets = NullD3DCallCount(NULLD3D_SETTEXTURESTAGESTATE);
        ZeMtlSetTextureStages(material);
        EXPECT_EQ(NullD3DCallCount(NULLD3D_SETTEXTURESTAGESTATE), stageSets) << "nothing to set";
        c.behind();
        ZeMtlSetTextureStages(material);
        EXPECT_EQ(c.read(), c.expected) << c.what;
    }
}

TEST_F(Materials, UvModesFromFixedToWaves) {
    struct Axis {
        uint8_t mode;
        float value, speed, expectedValue, expectedOffset;
    } cases[] = {
        {1, 0.3f, 9.0f, 0.3f, 0.3f},    // fixed offset
        {2, 0.9f, 0.5f, 0.1f, 0.1f},    // scroll: 0.9 + 0.4 x 0.5 wraps to 0.1
        {3, 0.5f, 0.625f, 0.5f, 0.5f},  // sine: clock 0.4 x 0.625 = a quarter turn
        {4, 0.5f, 0.625f, 0.5f, 0.0f},  // cosine of a quarter turn
        {0, 0.7f, 1.0f, 0.0f, 0.0f},    // none
        {9, 0.7f, 1.0f, 0.0f, 0.0f},
    };
    std::vector<ZeMtl*> materials;
    for (const Axis& c : cases) {
        ZeMtl* m = ZeMtlCreate(1, 5);
        m->uMode = m->vMode = c.mode;
        m->uValue = m->vValue = c.value;
        m->uSpeed = m->vSpeed = c.speed;
        m->uOffset = 0.77f;
        materials.push_back(m);
    }
    ZeMtlAnimateUV(0.4f, 0xFFFF);
    for (size_t i = 0; i < materials.size(); ++i) {
        SCOPED_TRACE(static_cast<int>(cases[i].mode));
        EXPECT_NEAR(materials[i]->uValue, cases[i].expectedValue, 1e-5);
        EXPECT_NEAR(materials[i]->uOffset, cases[i].expectedOffset, 1e-4);
        EXPECT_NEAR(materials[i]->vOffset, cases[i].expectedOffset, 1e-4);
    }
    EXPECT_FLOAT_EQ(ZeMtlClock(), 0.4f);

    // An hour on, clock x speed x 65,536 is far beyond an int: the angle is wrapped first, so a quarter
    // turn past a whole number of turns still gives the sine's peak.
    ZeMtl* wave = materials[2];
    wave->uSpeed = 10.0f;
    ZeMtlAnimateUV(3600.025f - 0.4f, 0xFFFF);
    EXPECT_NEAR(wave->uOffset, 0.5f, 0.01f);
}

// A record whose every packed field has a value of its own.
TEST_F(Materials, OlderRecordsConvertFieldByField) {
    ZeMtlV1 record{};
    record.layer = 0;
    record.packedAttrib = 3u | 1u << 2 | 2u << 4 | 1u << 6 | 3u << 8 | 2u << 10 | 1u << 12 | 2u << 14 | 1u << 16 |
                          6u << 18 | 0xA5u << 21 | 2u << 29 | 1u << 31;
    record.colour2[2] = 0.25f;
    record.diffuse[0] = 0.5f;
    record.values[0] = 0.75f;
    record.values[3] = 1.5f;
    record.alpha = 0.625f;
    record.tid = 7;
    record.sortId = 12;
    record.fxKind = 131;
    record.objectIndex = 4;
    record.priority = 9;
    record.smallValue = 3;
    record.animModes = 2 | 4 << 4;
    record.uValue = 0.1f;
    record.vSpeed = 2.0f;
    ZeFileHandle file = ZeMemFileOpen(&record, sizeof record);
    ZeMtl* material = ZeMtlReadV1(file);
    ZeFileClose(file);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(reports.Count("mtlsize=180"), 1);
    const ZeMtlAttrib& a = material->attrib;
    EXPECT_EQ(a.alpha(), 3u);
    EXPECT_EQ(ZeMtlAttrib::Field(a.word1, 4, 2), 1u);
    EXPECT_EQ(ZeMtlAttrib::Field(a.word1, 6, 2), 2u);
    EXPECT_EQ(a.addressU(), 1u);
    EXPECT_EQ(a.addressV(), 3u);
    EXPECT_EQ(a.cull(), 2u);
    EXPECT_EQ(a.zmode(), 1u);
    EXPECT_EQ(a.lighting(), 2u);
    EXPECT_EQ(ZeMtlAttrib::Field(a.word1, 18, 1), 1u);
    EXPECT_EQ(a.ignoreVertexColour(), 0u);
    EXPECT_EQ(a.atst(), 6u);
    EXPECT_EQ(a.alphaRef(), 0xA5u);
    EXPECT_EQ(a.afail(), 2u);
    EXPECT_EQ(ZeMtlAttrib::Field(a.word2, 2, 1), 1u);
    EXPECT_EQ(material->colour2[2], 0.25f);
    EXPECT_EQ(material->diffuse[0], 0.5f);
    EXPECT_EQ(material->strength, 0.75f);
    EXPECT_EQ(material->fileValues[2], 1.5f);
    EXPECT_EQ(material->alpha, 0.625f);
    EXPECT_EQ(material->tid, 7);
    EXPECT_EQ(material->sortId, 12);
    EXPECT_EQ(material->fxKind, 131);
    EXPECT_EQ(material->objectIndex, 4);
    EXPECT_EQ(material->priority, 9);
    EXPECT_EQ(material->smallValue, 3);
    EXPECT_EQ(material->uMode, 2);
    EXPECT_EQ(material->vMode, 4);
    EXPECT_EQ(material->uValue, 0.1f);
    EXPECT_EQ(material->vSpeed, 2.0f);
    ExpectListsWhole();

    // A short record is refused and takes nothing from the pool.
    const int live = ZeMtlGetLiveCount();
    file = ZeMemFileOpen(&record, 80);
    EXPECT_EQ(ZeMtlReadV1(file), nullptr);
    ZeFileClose(file);
    EXPECT_EQ(reports.Count("the file ends inside a material record (80 of 84 bytes)"), 1);
    EXPECT_EQ(ZeMtlGetLiveCount(), live);
}

TEST_F(Materials, ReadRelinkAndDeleteKeepListsAndCounts) {
    // A record as a file holds it: links, attachment words, the scene array and an in-use bit of 0.
    ZeMtl image{};
    memset(&image, 0xEE, sizeof image);
    image.flags = 7 << 4;
    image.sortId = 2;
    image.tid = 0;
    image.attrib.word2 = 0x7B;
    Make(7, 1);
    Make(7, 3);
    const int live = ZeMtlGetLiveCount();
    for (int round = 0; round < 3; ++round) {
        ZeFileHandle file = ZeMemFileOpen(&image, sizeof image);
        ZeMtl* material = ZeMtlRead(file);
        ZeFileClose(file);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->flags & 1, 1);
        EXPECT_EQ(material->next.get(), nullptr);
        EXPECT_EQ(material->attachment1.get(), nullptr);
        EXPECT_EQ(material->sceneTextures.get(), nullptr);
        EXPECT_EQ(material->attrib.word2 & 0x78u, 0u);
        EXPECT_EQ(ZeMtlLastReadMaterial(), material);
        EXPECT_EQ(ZeMtlLastReadRecord()->attrib.word2, 0x7Bu);
        ExpectListsWhole();  // unlinked until the caller relinks it
        ZeMtlRelink(material, ZeMtlGetPlane(material));
        EXPECT_EQ(material->layer.get(), nullptr);
        EXPECT_EQ(Plane(7).size(), 3u);
        ExpectListsWhole();
        EXPECT_EQ(ZeMtlGetLiveCount(), live + 1);
        EXPECT_EQ(ZeMtlDelete(material), live);
        ExpectListsWhole();
    }

    // Records that live in a scene's memory: linking and deleting them leaves the pool's counts alone,
    // and their attachment words are cleared when they are relinked, so a delete releases nothing of the file.
    ZeMtl* record = FileRecord();
    memcpy(static_cast<void*>(record), &image, sizeof image);
    ZeMtlRelink(record, 7);
    EXPECT_EQ(record->attachment2.get(), nullptr);
    EXPECT_EQ(ZeMtlGetLiveCount(), live);
    ZeMtlDelete(record);
    EXPECT_EQ(ZeMtlGetLiveCount(), live);
    EXPECT_EQ(ZeMtlGetTakenCount(), live);
    ExpectListsWhole();

    // A plane number from a file outside 0 to 23 is reported and the record left out of every list.
    record->flags = 200 << 4;
    ZeMtlRelink(record, ZeMtlGetPlane(record));
    EXPECT_EQ(reports.Count("is outside 0 to 23; the material is left unlinked"), 1);
    ExpectListsWhole();
    ZeFileHandle file = ZeMemFileOpen(&image, 100);
    EXPECT_EQ(ZeMtlRead(file), nullptr);
    ZeFileClose(file);
    EXPECT_EQ(ZeMtlGetLiveCount(), live);
}

TEST_F(Materials, CallerMemoryTakesAnEnd) {
    uint8_t* buffer = static_cast<uint8_t*>(ZE_ALLOC(400));
    uint8_t* cursor = buffer;
    ZeMtl* material = ZeMtlCreateAt(0, &cursor, buffer + 400);
    ASSERT_EQ(static_cast<void*>(material), static_cast<void*>(buffer));
    EXPECT_EQ(cursor, buffer + 180);
    EXPECT_EQ(material->attrib.word1, 0x10u | 5u << 20 | 127u << 23);
    EXPECT_EQ(material->attrib.word2, 0x13u);
    EXPECT_EQ(material->sortId, 32767);
    EXPECT_EQ(material->priority, -90);
    EXPECT_EQ(material->vertexColourMask, 0xFF000000u);
    EXPECT_EQ(material->flags & 1, 0);
    EXPECT_EQ(Plane(0).back(), material);
    EXPECT_NE(ZeMtlCreateAt(0, &cursor, buffer + 400), nullptr);
    uint8_t* before = cursor;
    EXPECT_EQ(ZeMtlCreateAt(0, &cursor, buffer + 400), nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(reports.Count("Buffer overflow - please save at least"), 1);
    ZeMtlRemoveFromRenderPlane(reinterpret_cast<ZeMtl*>(buffer));
    ZeMtlRemoveFromRenderPlane(reinterpret_cast<ZeMtl*>(buffer + 180));
    ZE_FREE(buffer);
}

TEST_F(Materials, DuplicatePairsFillBothTablesWithinTheirRoom) {
    ZeMtlListNode* nodes = static_cast<ZeMtlListNode*>(ZE_ALLOC(3 * sizeof(ZeMtlListNode)));
    ZeMtl* sources[3] = {Make(4, 1), Make(6, 2), Make(4, 3)};
    for (int i = 0; i < 3; ++i) {
        nodes[i].material = sources[i];
        nodes[i].next = i < 2 ? &nodes[i + 1] : nullptr;
    }
    uint8_t* buffer = static_cast<uint8_t*>(ZE_ALLOC(3 * 360));
    uint8_t* cursor = buffer;
    ZeMtl* first[4] = {};
    ZeMtl* second[4] = {};
    EXPECT_EQ(ZeMtlDuplicatePairs(nodes, &cursor, buffer + 3 * 360, first, second, 4), 4);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sources[i - 1]->objectIndex, i);
        EXPECT_EQ(first[i]->sortId, sources[i - 1]->sortId);
        EXPECT_EQ(second[i], first[i] + 1);
        EXPECT_EQ(ZeMtlGetPlane(second[i]), ZeMtlGetPlane(sources[i - 1]));
    }
    EXPECT_EQ(Plane(4).size(), 6u);
    ExpectListsWhole();
    for (int i = 1; i <= 3; ++i) ZeMtlRemoveFromRenderPlane(first[i]), ZeMtlRemoveFromRenderPlane(second[i]);

    // Tables of three entries take two pairs; a buffer of one pair takes one.
    cursor = buffer;
    EXPECT_EQ(ZeMtlDuplicatePairs(nodes, &cursor, buffer + 3 * 360, first, second, 3), 3);
    EXPECT_EQ(reports.Count("the per-object tables hold 2 entries"), 1);
    for (int i = 1; i <= 2; ++i) ZeMtlRemoveFromRenderPlane(first[i]), ZeMtlRemoveFromRenderPlane(second[i]);
    cursor = buffer;
    EXPECT_EQ(ZeMtlDuplicatePairs(nodes, &cursor, buffer + 400, first, second, 4), 2);
    EXPECT_EQ(reports.Count("Buffer overflow"), 1);
    ZeMtlRemoveFromRenderPlane(first[1]);
    ZeMtlRemoveFromRenderPlane(second[1]);
    ExpectListsWhole();
    ZE_FREE(buffer);
    ZE_FREE(nodes);
}

// Items of planes 0, 1, 15 and 16 with several keys, transparent and face-on items: the frame draws
// plane by plane in the draw order, key order inside a plane, face-ons by material, then the
// transparent items far to near, every item once per pass; plane 16 is not drawn.
TEST_F(Materials, AFlushDrawsEveryItemOnceInPlaneAndKeyOrder) {
    for (int i = 0; i < 8; ++i) matrices[i].m[3][2] = static_cast<float>(i);
    ZeMtl* p1late = Make(1, 9);
    ZeMtl* p1early = Make(1, 2);
    ZeMtl* p0 = Make(0, 5);
    ZeMtl* p15 = Make(15, 0);
    ZeMtl* p16 = Make(16, 0);
    ZeMtl* glow = Make(1, 1);
    glow->attrib.setAlpha(1);  // blended: its face-on items are depth-sorted
    ZeMtl* sprite = Make(1, 3);
    for (ZeMtl* m : {p1late, p1early, p0, p15, p16, glow, sprite}) m->attrib.setAtst(1);

    std::vector<ZeRndrGeomItem> items(12);
    ZeMtlAddItem(p1late, &items[0]);
    ZeMtlAddItem(p15, &items[1]);
    ZeMtlAddItem(p1early, &items[2]);
    ZeMtlAddItem(p16, &items[3]);
    ZeMtlAddItem(p0, &items[4]);
    ZeMtlAddItem(p1late, &items[5]);
    items[6] = Item(ZE_RNDR_ITEM_DEPTH_SORTED, &matrices[2]);
    items[7] = Item(ZE_RNDR_ITEM_DEPTH_SORTED, &matrices[6]);
    ZeMtlAddItem(p1early, &items[6]);
    ZeMtlAddItem(p1early, &items[7]);
    items[8] = Item(0, &matrices[4]);
    ZeMtlAddFaceOn(glow, &items[8]);
    ZeMtlAddFaceOn(sprite, &items[9]);
    glow->cellsAcross = 3;

    std::vector<std::string> debris;
    ZeHookIndex hooks{};
    static std::vector<std::string>* s_debris;
    s_debris = &debris;
    hooks.debris.endOfFrameDraw = [] { s_debris->push_back("end of frame"); };
    hooks.debris.drawGlass = [] { s_debris->push_back("glass"); };
    ZeHooksInstall(hooks);
    EXPECT_EQ(ZeMtlFlushPlanes(), 0);
    const std::vector<ZeRndrGeomItem*> expected = {&items[4], &items[2], &items[0], &items[5], &items[9],
                                                   &items[7], &items[8], &items[6], &items[1]};
    EXPECT_EQ(Drawn(), expected);
    EXPECT_EQ(debris, (std::vector<std::string>{"end of frame", "glass"}));
    EXPECT_EQ(items[9].cellsAcross, 0);
    EXPECT_EQ(SamplerState(7, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(SamplerState(7, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));

    // The lists were emptied: the next frame draws nothing until items come.
    Drawn().clear();
    ZeMtlFlushPlanes();
    EXPECT_TRUE(Drawn().empty());

    // The draw order decides which planes are drawn: plane 16 moved to position 0 is drawn first.
    ZeMtlSetRenderPlaneOrder(16, 0);
    ZeMtlAddItem(p15, &items[1]);
    ZeMtlAddItem(p16, &items[3]);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn(), (std::vector<ZeRndrGeomItem*>{&items[3]}));  // plane 15 is now at position 16
}

// Frame after frame the buckets of the same keys in the same fill order keep their order; keys that changed
// between frames (in place, or by other fill orders or counts) are sorted again.
TEST_F(Materials, EachFrameDrawsItsBucketsInTheOrderOfItsKeys) {
    ZeMtl* const materials[3] = {Make(2, 3), Make(2, 1), Make(2, 2)};
    for (ZeMtl* m : materials) m->attrib.setAtst(1);
    ZeRndrGeomItem items[3]{};
    auto frame = [&](std::initializer_list<int> queued) {
        Drawn().clear();
        for (int i : queued) ZeMtlAddItem(materials[i], &items[i]);
        ZeMtlFlushPlanes();
        return Drawn();
    };
    using Order = std::vector<ZeRndrGeomItem*>;
    EXPECT_EQ(frame({0, 1, 2}), (Order{&items[1], &items[2], &items[0]}));
    EXPECT_EQ(frame({0, 1, 2}), (Order{&items[1], &items[2], &items[0]}));
    materials[0]->sortId = 0;
    EXPECT_EQ(frame({0, 1, 2}), (Order{&items[0], &items[1], &items[2]}));
    materials[0]->sortId = 2;  // equal keys: the first queued first
    EXPECT_EQ(frame({2, 1, 0}), (Order{&items[1], &items[2], &items[0]}));
    EXPECT_EQ(frame({0, 2, 1}), (Order{&items[1], &items[0], &items[2]}));
    EXPECT_EQ(frame({0, 2}), (Order{&items[0], &items[2]}));
}

TEST_F(Materials, AlphaTestedMaterialsDrawAFailPassAndRestoreTheWriteMask) {
    ZeMtl* tested = Make(2, 1);
    tested->attrib.setAtst(5);
    tested->attrib.setAfail(0);
    ZeRndrGeomItem a{}, b{};
    ZeMtlAddItem(tested, &a);
    ZeMtlAddItem(tested, &b);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 15);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn(), (std::vector<ZeRndrGeomItem*>{&a, &b, &a, &b}));
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_LESS));

    // The passes' switches: nothing drawn, or the fail pass left out.
    Drawn().clear();
    ZeMtlSetSkipAlphaFail(1);
    ZeMtlAddItem(tested, &a);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn().size(), 1u);
    ZeMtlSetPlaneDrawing(0);
    ZeMtlAddItem(tested, &a);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(Materials, PoolAndPerFrameLimitsAreReportedAndNothingOverruns) {
    // The pool: 1,798 after the built-ins; a call that runs out keeps nothing.
    ASSERT_NE(ZeMtlCreate(1795, 8), nullptr);
    EXPECT_EQ(ZeMtlCreate(4, 8), nullptr);
    EXPECT_EQ(reports.Count("Too many materials taken from matpool"), 1);
    EXPECT_EQ(ZeMtlGetTakenCount(), 1797);
    EXPECT_NE(ZeMtlCreate(3, 8), nullptr);
    EXPECT_EQ(ZeMtlFindFree(), ZE_MTL_POOL_SIZE);
    EXPECT_EQ(ZeMtlCreate(1, 8), nullptr);
    EXPECT_EQ(reports.Count("Too many materials taken from matpool"), 2);
    ExpectListsWhole();
    ZeMtlInit();

    // A face-on row holds 50 materials; the 51st is reported once for the frame and not drawn.
    std::vector<ZeMtl*> materials;
    for (int i = 0; i < 300; ++i) materials.push_back(Make(3, i));
    for (ZeMtl* m : materials) m->attrib.setAtst(1);
    std::vector<ZeRndrGeomItem> items(2000);
    for (int i = 0; i < 52; ++i) ZeMtlAddFaceOn(materials[i], &items[i]);
    EXPECT_EQ(reports.Count("Out of room for face-ons in the list"), 1);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn().size(), 50u);

    // 1,024 face-on entries and 1,800 transparent entries a frame.
    Drawn().clear();
    reports.Clear();
    for (int i = 0; i < 1025; ++i) ZeMtlAddFaceOn(materials[0], &items[i]);
    EXPECT_EQ(reports.Count("face-on entries are used up"), 1);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn().size(), 1024u);
    Drawn().clear();
    std::vector<ZeRndrGeomItem> sorted(1801, Item(ZE_RNDR_ITEM_DEPTH_SORTED));
    for (ZeRndrGeomItem& item : sorted) ZeMtlAddItem(materials[1], &item);
    EXPECT_EQ(reports.Count("transparent entries are used up"), 1);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn().size(), 1800u);

    // More distinct materials than a plane's 256 slots: the overflow slot still draws them all once.
    Drawn().clear();
    for (int i = 0; i < 300; ++i) ZeMtlAddItem(materials[i], &items[i]);
    ZeMtlFlushPlanes();
    ASSERT_EQ(Drawn().size(), 300u);
    std::vector<ZeRndrGeomItem*> unique(Drawn());
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());

    // An item of a material whose plane is out of range is reported once and not drawn.
    Drawn().clear();
    reports.Clear();
    ZeMtl* stray = FileRecord();
    stray->flags = 30 << 4;
    ZeMtlAddItem(stray, &items[0]);
    ZeMtlAddFaceOn(stray, &items[1]);
    EXPECT_EQ(reports.Count("names plane 30"), 1);
    ZeMtlFlushPlanes();
    EXPECT_TRUE(Drawn().empty());

    // The bloom list: 1,000 entries, kept by the frame draws for the bloom pass at the frame's end, emptied
    // once the post-process has read it and by every present.
    for (int i = 0; i < 1001; ++i) ZeMtlAddBloomItem(materials[0], &items[i]);
    EXPECT_EQ(reports.Count("no more bloom items can be added. max reached"), 1);
    EXPECT_EQ(ZeMtlBloomItemCount(), 1000);
    ZeMtlDrawBloomItems(0);
    EXPECT_EQ(Drawn().size(), 1000u);
    ZeMtlFlushPlanes();
    EXPECT_EQ(ZeMtlBloomItemCount(), 1000);
    ZeEffectsPostProcess();
    EXPECT_EQ(ZeMtlBloomItemCount(), 0);
    ZeMtlAddBloomItem(materials[0], &items[0]);
    ZeRndrPresentFrame(1);
    EXPECT_EQ(ZeMtlBloomItemCount(), 0);
}

TEST_F(Materials, ClearingABucketRangeDropsOnlyItsSlots) {
    ZeMtl* keep = Make(2, 1);
    ZeMtl* drop = Make(3, 1);
    keep->attrib.setAtst(1);
    ZeRndrGeomItem a{}, b{};
    ZeMtlAddItem(keep, &a);
    ZeMtlAddItem(drop, &b);
    ZeMtlClearBucketRange(3 * ZE_MTL_BUCKET_SLOTS, 4 * ZE_MTL_BUCKET_SLOTS);
    ZeMtlFlushPlanes();
    EXPECT_EQ(Drawn(), (std::vector<ZeRndrGeomItem*>{&a}));
}

TEST_F(Materials, FaceOnCellsReachTheTextureEntry) {
    ZeTexDesc desc{};
    desc.type = 4;
    const int tid = ZeTexCreate(&desc);
    ZeMtl* material = Make(0, 0, tid);
    ZeMtlSetFaceOnCells(material, 4, 2);
    EXPECT_EQ(material->cellsAcross, 4);
    EXPECT_EQ(ZeTexGetCells(tid), 4 | 2 << 16);
    ZeRndrGeomItem item{};
    ZeMtlAddFaceOn(material, &item);
    EXPECT_EQ(item.cellsDown, 2);

    // Deleting the material gives back its texture reference.
    ZeTexAddRef(tid);
    ZeMtlDelete(material);
    EXPECT_EQ(ZeTexGetInfo(tid)->refCount, 0);
}

TEST_F(Materials, StatisticsCountWhatThePlanesHold) {
    ZeMtl* a = Make(2, 0, 5);
    Make(2, 0, 5);
    ZeMtl* c = Make(3, 0, 6);
    c->attrib.setAlpha(2);
    a->attrib.setAddressU(1);
    const ZeMtlStatistics stats = ZeMtlStats();
    EXPECT_EQ(stats.materials, 5);
    EXPECT_EQ(stats.textures, 2);
    EXPECT_EQ(stats.untextured, 2);
    EXPECT_EQ(stats.blended, 1);
    EXPECT_EQ(stats.addressModes[1][0], 1);
    EXPECT_EQ(reports.Count("is not expected"), 1);
    EXPECT_EQ(ZeMtlImmediateGeom(a), nullptr);
    EXPECT_EQ(reports.Count("needs investigating"), 1);
}

}  // namespace
