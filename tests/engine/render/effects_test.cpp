// The effect layer on the null device: the GPU level from the device's capabilities and the effects it
// creates, the render options, effect selection, the effects' declared semantics and techniques, the
// skin palette and blend limits, device resets, and the Latin-1 case conversions.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/zearena.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zehdr.h"
#include "engine/render/zeshadow.h"
#include "rndr_fixture.h"

namespace {

// Gives the ids in ascending order, because the slots are walked from 0 up. The tests compare the
// result directly with sorted lists, so that order matters.
std::vector<int> CreatedIds() {
    std::vector<int> ids;
    for (int id = 0; id < ZE_EFFECT_IDS; ++id)
        if (ZeShaderGet(id)->effect) ids.push_back(id);
    return ids;
}

// The buffer starts with room for ZE_EFFECT_IDS ids and is then cut to the count the call returns,
// so a level without a list gives an empty vector. The ids are sorted so that the order in which
// the layer lists them does not affect a comparison.
std::vector<int> LevelList(int level) {
    std::vector<int> ids(ZE_EFFECT_IDS);
    ids.resize(static_cast<size_t>(ZeEffectsLevelIds(level, ids.data(), ZE_EFFECT_IDS)));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Both ends are included: Range(43, 50) gives eight ids. A first above last gives an empty list.
std::vector<int> Range(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// The render options are held outside the fixture, so tear-down puts their start values back for
// the next test, before the base class takes down the rest.
class EffectsTest : public D3DCoreTest {
protected:
    void TearDown() override {
        ZeWin32RenderOptionsDefault();
        D3DCoreTest::TearDown();
    }
};

TEST_F(EffectsTest, TheLevelFollowsTheCapsAndCreatesItsListOfEffects) {
    // The lists build on one another: level 1 has 17 + 1 = 18 ids, level 2 adds 12 + 8 for 38, and
    // level 3 adds 30 for 68. A new effect goes in at the lowest level that creates it and reaches
    // the higher ones through the copies.
    std::vector<int> level1 = Range(1, 17);
    level1.push_back(19);
    std::vector<int> level2 = level1;
    for (int id : {21, 22, 23, 24, 27, 28, 31, 32, 35, 36, 39, 40}) level2.push_back(id);
    for (int id : Range(43, 50)) level2.push_back(id);
    std::vector<int> level3 = level2;
    for (int id : {25, 26, 41, 42, 52, 53, 55, 59, 60, 65, 66, 67, 69, 73, 74,
                   77, 78, 81, 82, 85, 86, 89, 92, 93, 94, 96, 97, 98, 99, 101})
        level3.push_back(id);
    // Level 3 was copied from level 2 before this and both were extended out of order, so each
    // needs its own sort. Level 1 is already ascending. Without the sorts, the comparisons with
    // CreatedIds would fail on order alone.
    std::sort(level2.begin(), level2.end());
    std::sort(level3.begin(), level3.end());
    struct Case {
        const char* name;
        DWORD vertexShader, pixelShader;
        bool refuseFloat;
        int level;
        std::vector<int> ids;
        // An option named in neither list is not checked for that case.
        std::vector<int> optionsOn, optionsOff;
    } cases[] = {
        {"no vertex shaders",
         D3DVS_VERSION(0, 0),
         D3DPS_VERSION(2, 0),
         false,
         0,
         {1, 2, 4, 5, 6, 9, 10, 12, 14, 15, 17, 19},
         {15},
         {3, 4, 5, 6, 7, 12, 16, 17, 18}},
        {"pixel shader 1.4", D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), false, 1, level1, {15}, {3, 4, 5, 6, 12, 17}},
        {"no float targets", D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), true, 2, level2, {3, 4, 12, 15}, {6, 17, 18}},
        {"shader model 3", D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), false, 3, level3, {3, 4, 6, 12, 15, 17}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Initialisation switches options off to suit the device: option 3 starts at 1 and is
        // expected at 0 in the first case, yet at 1 in the third. The start values therefore have
        // to come back before each case. The script reset must also drop the third case's refused
        // format, or the fourth would not reach level 3.
        ZeWin32RenderOptionsDefault();
        NullD3DResetScript();
        NullD3DCaps()->VertexShaderVersion = c.vertexShader;
        NullD3DCaps()->PixelShaderVersion = c.pixelShader;
        // This refusal is all that separates the last two cases: both have shader versions 3.0,
        // but without filtering on the 16-bit float format the level is 2 instead of 3.
        if (c.refuseFloat) NullD3DRefuseFormat(D3DFMT_A16B16G16R16F, D3DUSAGE_QUERY_FILTER);
        ASSERT_EQ(ZeD3DCoreInit(), 1);
        EXPECT_EQ(ZeGpuLevel, c.level);
        // The effects that really exist and the list the layer gives for the level are checked
        // separately, so an effect that is listed but could not be created shows up here.
        EXPECT_EQ(CreatedIds(), c.ids);
        EXPECT_EQ(LevelList(c.level), c.ids);
        for (int option : c.optionsOn) EXPECT_EQ(ZeWin32GetRenderOption(option), 1) << "option " << option;
        for (int option : c.optionsOff) EXPECT_EQ(ZeWin32GetRenderOption(option), 0) << "option " << option;
        // The device is released inside the loop so that the next case's initialisation starts
        // afresh and reads the changed capabilities.
        ZeD3DCoreRelease();
    }
    // The lists are asked for here after the last case has released the device, so the query must
    // work without one.
    EXPECT_EQ(LevelList(4), level3) << "level 4 creates level 3's list";
    EXPECT_EQ(LevelList(5), std::vector<int>{});
}

TEST_F(EffectsTest, ALevelAboveFourCreatesNoEffectAndSaysSo) {
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    // Core initialisation has already created the effects for its own level. They are taken down
    // first, or CreatedIds would still find them after the second ZeEffectsInit.
    ZeEffectsShutdown();
    ZeGpuLevel = 5;
    reports.Clear();
    ZeEffectsInit();
    EXPECT_TRUE(reports.Has("Shaders do not exist for this GPU")) << reports.All();
    EXPECT_EQ(CreatedIds(), std::vector<int>{});
    // The level is a global that this test has overwritten, so it goes back to 3 before tear-down
    // and the tests that follow.
    ZeGpuLevel = 3;
}

TEST_F(EffectsTest, OptionsHaveHolesAnAliasAndStartValues) {
    ZeWin32RenderOptionsDefault();
    // The index is the option number. A 0 here does not by itself mark a hole: options 2 and 11
    // are holes, while option 8 also starts at 0 but can be switched on, as the end of the test
    // shows.
    const int start[19] = {0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(ZeWin32GetRenderOption(i), start[i]) << "option " << i;
    // Options 2 and 11 lie inside the range 0 to 18, the others outside it. In both cases a write
    // must be ignored and a read must give 0, so callers may pass an unknown number.
    for (int hole : {-1, 2, 11, 19, 40}) {
        ZeWin32SetRenderOption(hole, 1);
        EXPECT_EQ(ZeWin32GetRenderOption(hole), 0) << "option " << hole;
    }
    // The alias is tested in both directions: clearing 16 clears 6, and setting 6 sets 16.
    ZeWin32SetRenderOption(16, 0);
    EXPECT_EQ(ZeWin32GetRenderOption(6), 0) << "16 and 6 are one switch";
    ZeWin32SetRenderOption(6, 1);
    EXPECT_EQ(ZeWin32GetRenderOption(16), 1);
    ZeWin32SetRenderOption(8, 1);
    EXPECT_EQ(ZeWin32GetRenderOption(8), 1);
}

// Latin-1 letter pairs lie 0x20 apart, as 0xE0 and 0xC0 do, but the distance alone is not enough.
// The multiplication and division signs 0xD7 and 0xF7 are also 0x20 apart, as are 0xDF and 0xFF,
// which are two unrelated letters. 0xFF and 0xB5 have capitals outside Latin-1, so they stay as
// they are.
TEST(EffectsCase, LatinOneCaseConversionsLeaveTheSignsAndTheUnpairedLetters) {
    struct Case {
        int in, upper, lower;
    } cases[] = {
        {'a', 'A', 'a'},    {'Z', 'Z', 'z'},    {0xE0, 0xC0, 0xE0}, {0xDE, 0xDE, 0xFE}, {0xF7, 0xF7, 0xF7},
        {0xD7, 0xD7, 0xD7}, {0xFF, 0xFF, 0xFF}, {0xDF, 0xDF, 0xDF}, {'1', '1', '1'},    {0xB5, 0xB5, 0xB5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeCharToUpper(c.in), c.upper) << std::hex << c.in;
        EXPECT_EQ(ZeCharToLower(c.in), c.lower) << std::hex << c.in;
    }
}

// --- Selection and the effect objects, with the queue's records ---

class EffectObjects : public RndrTest {
protected:
    void TearDown() override {
        ZeWin32RenderOptionsDefault();
        // The HDR light is state of the effect layer, not of the fixture. Left on, it would change
        // later selections, for instance from effect 10 to 41 for a plain unlit part.
        ZeEffectsSetHdrLight(0, nullptr, 0.0f);
        RndrTest::TearDown();
    }
    // Items made in one test share the fixture's single state block, and each call fills that
    // block again. Tests that need particular block values, such as itemAlpha or itemWord,
    // therefore write them after this call. The fixture must outlive the item, which keeps a
    // pointer to the block.
    ZeRndrGeomItem Item(ZeGeom* geometry, int type = ZE_RNDR_RIGID) {
        ZeRndrGeomItem item{};
        ZeRndrFillItem(&item, type, 0, &at_, geometry, nullptr, 0);
        ZeRndrFillStateBlock(&block_);
        item.stateBlock = &block_;
        return item;
    }
    // Builds the skin record by hand: the bone count in byte 0, then from byte 2 one 16-bit matrix
    // index per bone. Skin({1, 0, 7}) takes 2 + 6 = 8 bytes with a count of 3. The count is a
    // single byte, so at most 255 bones fit.
    ZeGeomSkin* Skin(std::initializer_list<uint16_t> bones) {
        uint8_t* bytes = New<uint8_t>(2 + 2 * static_cast<int>(bones.size()));
        bytes[0] = static_cast<uint8_t>(bones.size());
        std::memcpy(bytes + 2, bones.begin(), 2 * bones.size());
        return reinterpret_cast<ZeGeomSkin*>(bytes);
    }

    // The translation of 10 along z sits in m[3][2]. The upload tests look for this 10 to see
    // whether a matrix was sent as it is or transposed, in which case it is at m[2][3].
    ZeMtx at_ = At(0, 0, 10);
    ZeRndrStateBlock block_{};
};

TEST_F(EffectObjects, SelectionFollowsTheDecisionList) {
    ZeGeomBlendShapes* shapes = New<ZeGeomBlendShapes>();
    struct Case {
        const char* name;
        int kind;
        int lighting;  // 2 unlit
        int vertexType;
        bool skinned, blended;
        int alpha;
        bool option3;
        bool hdrLight;
        int type;
        // 0 means that no effect was chosen. That need not come with a report: kind 131 skinned
        // and blended gives 0 silently.
        int expected;
        // Each line listed must be reported exactly once. An empty list is a check too: the
        // selection must then report nothing at all.
        std::vector<std::string> reports;
    } cases[] = {
        {"plain unlit", 0, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 10, {}},
        {"plain lit", 0, 0, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 9, {}},
        {"HDR light", 0, 2, ZEVT_TC1, false, false, 0, true, true, ZE_RNDR_RIGID, 41, {}},
        {"alpha scale", 0, 2, ZEVT_TC1, false, false, 6, true, false, ZE_RNDR_RIGID, 11, {}},
        {"skinned", 0, 2, ZEVT_TC1, true, false, 0, true, false, ZE_RNDR_RIGID, 15, {}},
        {"skinned and blended", 0, 2, ZEVT_TC1, true, true, 0, true, false, ZE_RNDR_RIGID, 19, {}},
        {"skinned by vertex type", 0, 2, ZEVT_SK3TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 15, {}},
        {"kind 131 skinned", 131, 2, ZEVT_TC1, true, false, 0, true, false, ZE_RNDR_RIGID, 16, {}},
        {"kind 131 skinned and blended", 131, 2, ZEVT_TC1, true, true, 0, true, false, ZE_RNDR_RIGID, 0, {}},
        {"kind 145", 145, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 36, {}},
        {"kind 145 without option 3", 145, 2, ZEVT_TC1, false, false, 0, false, false, ZE_RNDR_RIGID, 10, {}},
        {"kind 129 unlit", 129, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 3, {}},
        {"kind 130", 130, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 12, {}},
        {"kind 134", 134, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_RIGID, 5, {}},
        {"face-on part", 0, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_ATTACHED, 14, {}},
        {"a burst's face-on part", 0, 2, ZEVT_TC1, false, false, 0, true, false, ZE_RNDR_BURST_ATTACHED, 14, {}},
        {"lit second uv set",
         0,
         0,
         ZEVT_TC2,
         false,
         false,
         0,
         true,
         false,
         ZE_RNDR_RIGID,
         0,
         {"Dynamic Lighting is only supported on ZEVT_TC1", "Vertex Type <ZEVT_TC2> not supported",
          "ZeEffectSelect - no effect for vertex type 217"}},
        {"alpha scale on a second uv set",
         0,
         2,
         ZEVT_TC2,
         false,
         false,
         6,
         true,
         false,
         ZE_RNDR_RIGID,
         0,
         {"Shadowed alpha scale is only supported on ZEVT_TC1", "Vertex Type <ZEVT_TC2> not supported"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own material and geometry, so a skin, blend shapes or vertex type set
        // for one case cannot affect the next.
        ZeMtl* material = Material();
        material->fxKind = static_cast<uint8_t>(c.kind);
        material->attrib.setLighting(static_cast<uint32_t>(c.lighting));
        material->attrib.setAlpha(static_cast<uint32_t>(c.alpha));
        ZeGeom* geometry = Triangle(material);
        geometry->vertexType = c.vertexType;
        if (c.skinned) geometry->skin = Skin({0});
        if (c.blended) geometry->blendShapes = shapes;
        ZeRndrGeomItem item = Item(geometry);
        // The item is filled as a rigid one and its type replaced afterwards, so the cases differ
        // in the type the selection sees and not in how the item was filled.
        item.type = c.type;
        // The 1 is just a non-zero item value. No weight record is made for it, so these items
        // serve for selection and not for blending.
        item.itemValue = c.blended ? 1 : 0;
        // The option and the HDR light are written for every case, whether on or off, because both
        // persist. Otherwise the case without option 3 would also send later ones of kind 145 from
        // effect 36 to 10.
        ZeWin32SetRenderOption(3, c.option3);
        const ZeVec3 light = {0, 0, 0};
        ZeEffectsSetHdrLight(c.hdrLight, &light, 1.0f);
        reports.Clear();
        EXPECT_EQ(ZeEffectSelect(&item), c.expected);
        for (const std::string& line : c.reports) EXPECT_EQ(reports.Count(line), 1) << line << "\n" << reports.All();
        if (c.reports.empty()) {
            EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();
        }
        // The queue's form, given the kind material it resolved (here the part's own), chooses the same
        // with the same reports.
        const std::vector<std::string> first = reports.Lines();
        // Cleared so that the second call's lines can be compared with the first call's as a
        // whole, in number, text and order.
        reports.Clear();
        EXPECT_EQ(ZeEffectSelectPart(&item, material), c.expected);
        EXPECT_EQ(reports.Lines(), first);
    }
}

// Three of the results lie 50 above the ordinary choice: 9 becomes 59, 10 becomes 60 and 14
// becomes 64. Effect 64 is not on level 3's list, so selection names an effect without asking
// whether it was created; ZeShaderSetup deals with that later.
TEST_F(EffectObjects, TheFloorReflectionPassSelectsTheSecondTargetList) {
    struct Case {
        const char* name;
        int kind, lighting, type;
        bool floorOn;
        int expected;
        const char* report;
    } cases[] = {
        {"unlit", 0, 2, ZE_RNDR_RIGID, true, 60, nullptr},
        {"lit", 0, 0, ZE_RNDR_RIGID, true, 59, nullptr},
        {"kind 131", 131, 2, ZE_RNDR_RIGID, true, 52, nullptr},
        {"kind 133", 133, 2, ZE_RNDR_RIGID, true, 0, "MRT VERSION NOT SUPPORTED <ZEMTL_FX_WATER_SPECULAR>"},
        {"face-on part", 0, 2, ZE_RNDR_ATTACHED, true, 64, nullptr},
        {"floor switches off", 0, 2, ZE_RNDR_RIGID, false, 10, nullptr},
    };
    ZeRndrSetFloorReflectionPass(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second switch stays at 1 throughout, so the last case shows that the first one
        // decides: with it off, the reflection pass alone does not change the choice and effect 10
        // comes back.
        ZeEffectsSetFloorSwitches(c.floorOn, 1);
        ZeMtl* material = Material();
        material->fxKind = static_cast<uint8_t>(c.kind);
        material->attrib.setLighting(static_cast<uint32_t>(c.lighting));
        ZeRndrGeomItem item = Item(Triangle(material));
        item.type = c.type;
        reports.Clear();
        EXPECT_EQ(ZeEffectSelect(&item), c.expected);
        if (c.report) {
            EXPECT_EQ(reports.Count(c.report), 1) << reports.All();
        }
    }
    // The pass and the switches are global state that this fixture's own tear-down does not touch,
    // so the test puts them back itself.
    ZeRndrSetFloorReflectionPass(0);
    ZeEffectsSetFloorSwitches(0, 0);
}

TEST_F(EffectObjects, EachEffectDeclaresItsSemanticsAndTechniques) {
    // The two sets split the effects three ways: effect 9 is in neither set and needs both
    // techniques, effect 12 needs the texture technique but must lack the other, and effect 4 must
    // have neither slot filled. An effect added to level 3 is expected to have both unless it is
    // entered here.
    const std::set<int> firstOnly = {2, 7, 8, 11, 12, 53};
    const std::set<int> neither = {4, 21, 42};
    const int base[] = {ZE_SEM_MTXWORLD,    ZE_SEM_MTXVIEWPROJECTION, ZE_SEM_AMBIENTCOLOR, ZE_SEM_DIRLIGHT0,
                        ZE_SEM_COLORLIGHT0, ZE_SEM_DIRLIGHT1,         ZE_SEM_COLORLIGHT1,  ZE_SEM_DIRLIGHT2,
                        ZE_SEM_COLORLIGHT2, ZE_SEM_MATERIALCOLOR,     ZE_SEM_ALPHAANIMUV};
    ASSERT_EQ(ZeGpuLevel, 3);
    for (int id : LevelList(3)) {
        SCOPED_TRACE(testing::Message() << "effect " << id);
        const ZeShader* shader = ZeShaderGet(id);
        ASSERT_NE(shader->effect, nullptr);
        EXPECT_EQ(shader->id, id);
        const bool texture = !neither.count(id);
        const bool noTexture = texture && !firstOnly.count(id);
        EXPECT_EQ(shader->techniques[ZE_TECH_TEXTURE] != nullptr, texture);
        EXPECT_EQ(shader->techniques[ZE_TECH_NOTEXTURE] != nullptr, noTexture);
        // These two are excused from the base semantics. Effect 4 is not, although it also has
        // neither technique slot filled.
        if (id != 21 && id != 42) {
            for (int semantic : base)
                EXPECT_NE(shader->semantics[semantic].handle, nullptr) << ZeSemanticNames[semantic];
        }
        // The floor level is required from effect 52 up, except for 101. For lower ids nothing is
        // claimed, so one that has the semantic does not fail.
        if (id >= 52 && id != 101) {
            EXPECT_NE(shader->semantics[ZE_SEM_FLOORLEVELY].handle, nullptr);
        }
    }
    // The particle and debris draws find the glass effect's names.
    ID3DXEffect* glass = ZeShaderGet(4)->effect;
    for (const char* name :
         {"mtxViewProjection", "mtxView", "mtxProjection", "mtxWorld", "textureDiffuse", "textureGlassFallOff"})
        EXPECT_NE(glass->GetParameterByName(nullptr, name), nullptr) << name;
    // Effect 4's two technique slots are empty, as checked above, so its techniques have to be
    // found by name.
    for (const char* name : {"Textured", "Glass_Textured"}) EXPECT_NE(glass->GetTechniqueByName(name), nullptr) << name;
}

// The result of GetVector is not passed on. The -9 start values make a read that wrote nothing
// stand out, where zeros could pass for a real value.
static D3DXVECTOR4 Vector(ZeShader* shader, int semantic) {
    D3DXVECTOR4 v{-9, -9, -9, -9};
    shader->effect->GetVector(shader->semantics[semantic].handle, &v);
    return v;
}

TEST_F(EffectObjects, UploadsTakeTheMaterialAndStateBlockValues) {
    ZeShader* lit = ZeShaderGet(9);
    ZeMtl* material = Material(2);  // textured
    material->diffuse[0] = 1.0f;
    material->diffuse[1] = 0.5f;
    material->diffuse[2] = 0.0f;
    material->uOffset = 0.125f;
    ZeRndrGeomItem item = Item(Triangle(material));
    // An item alpha of -1 must arrive as 1, while 0.25 arrives unchanged. The upload reads the
    // block through the item's pointer, so changing the block between uploads is enough and the
    // item need not be made again.
    struct Case {
        float itemAlpha, w;
    } alphas[] = {{-1.0f, 1.0f}, {0.25f, 0.25f}};
    for (const Case& c : alphas) {
        block_.itemAlpha = c.itemAlpha;
        ZeShaderUpload(lit, &item);
        const D3DXVECTOR4 uv = Vector(lit, ZE_SEM_ALPHAANIMUV);
        EXPECT_EQ(uv.x, 0.125f);
        EXPECT_EQ(uv.w, c.w) << "item alpha " << c.itemAlpha;
    }
    // The diffuse values 1, 0.5 and 0 arrive halved as 0.5, 0.25 and 0. The w stays 1 although the
    // last upload had an item alpha of 0.25: that alpha travels in the w of ZE_SEM_ALPHAANIMUV
    // instead.
    const D3DXVECTOR4 colour = Vector(lit, ZE_SEM_MATERIALCOLOR);
    EXPECT_EQ(colour.x, 0.5f);
    EXPECT_EQ(colour.y, 0.25f);
    EXPECT_EQ(colour.z, 0.0f);
    EXPECT_EQ(colour.w, 1.0f);
    EXPECT_EQ(Vector(lit, ZE_SEM_DIRLIGHT2).w, 1.0f);
    D3DXMATRIX world;
    lit->effect->GetMatrix(lit->semantics[ZE_SEM_MTXWORLD].handle, &world);
    EXPECT_EQ(world.m[3][2], 10.0f) << "the item's first matrix";

    // A file value of 2.0 must arrive as an intensity of 0.8. That number has no exact binary
    // form, hence the tolerant comparison here where the other values are compared exactly.
    ZeShader* glow = ZeShaderGet(22);
    material->fileValues[0] = 2.0f;
    ZeShaderUpload(glow, &item);
    float intensity = 0;
    glow->effect->GetFloat(glow->semantics[ZE_SEM_BLOOMINTENSITY].handle, &intensity);
    EXPECT_FLOAT_EQ(intensity, 0.8f);
}

// A pass taken up again for an item of its state block leaves the lights alone only when the effect was
// given that block's lights since the pass's set-up: the block filled again in its place (the next frame's)
// under an unlit first item brings its new lights.
TEST_F(EffectObjects, APassTakenUpAgainHasItsBlocksLights) {
    ZeShader* shader = ZeShaderGet(9);
    ZeMtl* litMaterial = Material();
    litMaterial->attrib.setLighting(1);
    ZeMtl* unlitMaterial = Material();
    unlitMaterial->attrib.setLighting(2);
    ZeRndrGeomItem lit = Item(Triangle(litMaterial));
    ZeRndrGeomItem unlit = Item(Triangle(unlitMaterial));
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // In the first round the lit item sets the pass up itself with a light x of 1. In the second
    // the same block holds 0.5 and the unlit item does the set-up, so the resume has to bring the
    // lights. A check of the block's address alone would see no change and leave the old 1 in
    // place.
    for (const auto& [first, light] : {std::pair{&lit, 1.0f}, std::pair{&unlit, 0.5f}}) {
        block_.lightDirections[0] = {light, 0.0f, 0.0f};
        ASSERT_EQ(ZeShaderSetup(shader, first), 1);
        ASSERT_EQ(ZeShaderBegin(shader, 1), 1);
        ZeShaderBeginPass(shader, 0);
        ZeShaderResumePass(shader, &lit);
        EXPECT_EQ(Vector(shader, ZE_SEM_DIRLIGHT0).x, light);
        ZeShaderEndPass(shader);
        ZeShaderEnd(shader);
    }
}

// A pass taken up again for an item of another material leaves the effect as a whole set-up for that item
// does: a material giving the same values (other device states alone) sets none again, and one that
// differs in any input the set-up reads brings it.
TEST_F(EffectObjects, APassTakenUpAgainGivesTheEffectItsMaterialsValues) {
    // Every parameter the effect has, as numbers and texture bindings.
    auto parameters = [](ZeShader* shader) {
        // Takes sixteen numbers per declared slot, plus one for a bound texture. Slots without a
        // handle are skipped, which keeps two snapshots of the same effect aligned.
        std::vector<float> values;
        for (const ZeShaderSlot& slot : shader->semantics) {
            if (!slot.handle) continue;
            D3DXMATRIX m{};
            // A parameter that cannot be read as a matrix is read as a vector into the first row,
            // with the other rows left at zero. One that is neither, such as a texture, keeps the
            // -9 values in both snapshots and so does not disturb the comparison.
            if (FAILED(shader->effect->GetMatrix(slot.handle, &m))) {
                D3DXVECTOR4 v{-9, -9, -9, -9};
                shader->effect->GetVector(slot.handle, &v);
                m.m[0][0] = v.x, m.m[0][1] = v.y, m.m[0][2] = v.z, m.m[0][3] = v.w;
            }
            values.insert(values.end(), &m.m[0][0], &m.m[0][0] + 16);
            IDirect3DBaseTexture9* texture = nullptr;
            if (SUCCEEDED(shader->effect->GetTexture(slot.handle, &texture)) && texture) {
                // GetTexture adds a reference, which is given back at once because the pointer is
                // used merely as a number. The low 24 bits are kept because a float holds integers
                // of that size exactly; a longer address would be rounded.
                texture->Release();
                values.push_back(static_cast<float>(reinterpret_cast<uintptr_t>(texture) & 0xFFFFFF));
            }
        }
        return values;
    };
    // The pass's first item's material, the next item's: the next one's changes follow the first one's.
    struct Case {
        int effectId;
        // This change goes into the first material before it is copied, so both items have it. The
        // other change is applied to the copy alone and is the one difference the resume must
        // notice.
        void (*firstChange)(ZeMtl*);
        void (*change)(ZeMtl*);
        const char* what;
    } cases[] = {
        {9, nullptr, [](ZeMtl* m) { m->attrib.setAlpha(1), m->attrib.setCull(2); }, "device states alone"},
        {9, nullptr, [](ZeMtl* m) { m->diffuse[2] = 0.5f; }, "colour"},
        {9, nullptr, [](ZeMtl* m) { m->vOffset = 0.5f; }, "texture offset"},
        {9, [](ZeMtl* m) { m->attrib.setLighting(2); }, [](ZeMtl* m) { m->attrib.setLighting(1); }, "lit after unlit"},
        {9, nullptr, [](ZeMtl* m) { m->tid = 2; }, "texture"},
        {12, nullptr, [](ZeMtl* m) { m->strength = 0.75f; }, "strength"},
        {12, nullptr, [](ZeMtl* m) { m->diffuse[0] = 0.25f; }, "unscaled colour"},
        {22, nullptr, [](ZeMtl* m) { m->fileValues[0] = 2.0f; }, "bloom value"},
        {31, nullptr, [](ZeMtl* m) { m->strength = 0.75f; }, "strength with the effects layer's value"},
    };
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    for (const Case& c : cases) {
        ZeShader* shader = ZeShaderGet(c.effectId);
        ASSERT_NE(shader->effect, nullptr) << c.effectId;
        ZeMtl* first = Material();
        first->attrib.setLighting(1);
        first->diffuse[0] = first->diffuse[1] = first->diffuse[2] = 1.0f;
        first->strength = 0.25f;
        if (c.firstChange) c.firstChange(first);
        ZeMtl* next = Material();
        *next = *first;
        c.change(next);
        // Another material's set-up in between leaves values neither of the two gives.
        ZeMtl* other = Material();
        other->attrib.setLighting(1);
        other->diffuse[0] = other->uOffset = other->strength = 0.375f;
        ZeRndrGeomItem firstItem = Item(Triangle(first));
        ZeRndrGeomItem nextItem = Item(Triangle(next));
        ZeRndrGeomItem otherItem = Item(Triangle(other));
        firstItem.effectId = nextItem.effectId = otherItem.effectId = c.effectId;

        // The reference comes from a complete set-up for the next item. The other item's set-up
        // then overwrites those values; without it, a value the resume failed to send could still
        // be there from the reference and the test would pass wrongly.
        ASSERT_EQ(ZeShaderSetup(shader, &nextItem), 1);
        const std::vector<float> wholeSetUp = parameters(shader);
        ASSERT_EQ(ZeShaderSetup(shader, &otherItem), 1);
        ASSERT_EQ(ZeShaderSetup(shader, &firstItem), 1);
        ASSERT_EQ(ZeShaderBegin(shader, 1), 1);
        ZeShaderBeginPass(shader, 0);
        // The resume happens inside the open pass, after the first item's set-up. From here on the
        // effect must hold what the reference snapshot holds, whichever uploads the resume chose
        // to skip.
        ZeShaderResumePass(shader, &nextItem);
        EXPECT_TRUE(parameters(shader) == wholeSetUp) << c.what << " through effect " << c.effectId;
        ZeShaderEndPass(shader);
        ZeShaderEnd(shader);
    }
}

TEST_F(EffectObjects, AReceiverGetsTheShadowMapsMatricesAndTextureAndIdentityWhileItIsOff) {
    // The option is switched on before the shadow map is released and made again, so the map is
    // built with support on. The light update then fills the matrices that the receiver is
    // compared with.
    ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 1);
    ZeShadowMapRelease();
    ZeShadowMapInit();
    const ZeShadowMap* map = ZeShadowMapRecord(0);
    ASSERT_EQ(Shadow_Map_Light_update(ZeShadowMapRecord(0)), 1);
    ZeShader* receiver = ZeShaderGet(23);
    ZeRndrGeomItem item = Item(Triangle(Material()));
    // Uploads the item and reads the result back from the effect. The light matrix is read with
    // GetMatrixTranspose, which undoes the transposed sending and allows a byte comparison with
    // the source. The texture reference is dropped before returning, so the pointer is good for
    // comparing but does not keep the texture alive.
    auto uploaded = [&](D3DXMATRIX* transform, D3DXMATRIX* lightWorld) {
        ZeShaderUpload(receiver, &item);
        receiver->effect->GetMatrix(receiver->semantics[ZE_SEM_MTXSHADOWMAPTRANSFORM1].handle, transform);
        receiver->effect->GetMatrixTranspose(receiver->semantics[ZE_SEM_MTXSHADOWLIGHTWORLD1].handle, lightWorld);
        IDirect3DBaseTexture9* texture = nullptr;
        receiver->effect->GetTexture(receiver->semantics[ZE_SEM_SHADOWMAP].handle, &texture);
        if (texture) texture->Release();
        return texture;
    };
    D3DXMATRIX transform, lightWorld;
    EXPECT_EQ(uploaded(&transform, &lightWorld), map->depthTexture);
    EXPECT_EQ(std::memcmp(&transform, &map->textureMatrix, sizeof transform), 0);
    EXPECT_EQ(std::memcmp(&lightWorld, ZeShadowMapLightMatrix(0), sizeof lightWorld), 0) << "sent transposed";

    // With the map off, the same receiver must lose the texture and get identity matrices, so
    // nothing from the upload just before may remain. The identity equals its own transpose, so
    // the way it is read makes no difference.
    ZeShadowMapSetEnabled(0);
    const D3DXMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(uploaded(&transform, &lightWorld), nullptr);
    EXPECT_EQ(std::memcmp(&transform, &identity, sizeof transform), 0);
    EXPECT_EQ(std::memcmp(&lightWorld, &identity, sizeof lightWorld), 0);
    ZeShadowMapSetEnabled(1);
}

TEST_F(EffectObjects, TheSetUpChoosesTechniqueDeclarationAndMirroredCull) {
    ZeMtl* material = Material();
    material->attrib.setCull(0);
    ZeGeom* geometry = Triangle(material);
    struct Case {
        const char* name;
        int effect, vertexType;
        bool secondStream, word, mirrored;  // the reflection bracket's item word; a mirroring matrix
        int declaration;
        DWORD cull;
    } cases[] = {
        {"plain", 10, ZEVT_TC1, false, false, false, VTXDCL_TC1, D3DCULL_NONE},
        {"second stream", 10, ZEVT_TC1, true, false, false, VTXDCL_TC1_STREAM2, D3DCULL_NONE},
        {"water", 6, ZEVT_TC1, true, false, false, VTXDCL_TC1_WATER, D3DCULL_NONE},
        {"skinned", 15, ZEVT_SK3TC1, false, false, false, VTXDCL_SK3TC1, D3DCULL_NONE},
        {"skinned, second stream", 15, ZEVT_SK3TC1, true, false, false, VTXDCL_SK3TC1_STREAM2, D3DCULL_NONE},
        {"mirrored", 10, ZEVT_TC1, false, true, true, VTXDCL_TC1, D3DCULL_CW},
        {"in the bracket, not mirrored", 10, ZEVT_TC1, false, true, false, VTXDCL_TC1, D3DCULL_NONE},
    };
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    IDirect3DVertexBuffer9* stream = nullptr;
    d3dCreateVertexBuffer(36, 0, 0, D3DPOOL_MANAGED, &stream, nullptr);
    const uint32_t streamHandle = ZeGeomDeviceObjectAdd(stream);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geometry->vertexType = c.vertexType;
        // A device object handle gives the geometry its second stream, and the declaration must
        // follow. The effect counts as well: with the same vertex type and stream, effect 10 takes
        // VTXDCL_TC1_STREAM2 but effect 6 takes VTXDCL_TC1_WATER.
        geometry->deviceObject = c.secondStream ? streamHandle : 0;
        ZeRndrGeomItem item = Item(geometry);
        // The block's word is set after Item, which fills the block. The word alone must not turn
        // the culling, as the last case shows; together with the mirrored flag it gives
        // D3DCULL_CW.
        block_.itemWord = c.word ? 1 : 0;
        if (c.mirrored) item.flags |= ZE_RNDR_ITEM_MIRRORED;
        // Starting from no culling keeps one case's state out of the next: the last case expects
        // D3DCULL_NONE straight after the mirrored one has set D3DCULL_CW.
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        ZeShader* shader = ZeShaderGet(c.effect);
        ASSERT_EQ(ZeShaderSetup(shader, &item), 1);
        EXPECT_EQ(shader->effect->GetCurrentTechnique(), shader->techniques[ZE_TECH_TEXTURE]);
        NullD3DClearLog();
        // Three vertices of 36 bytes are 108 bytes, or 27 floats. Their content does not matter:
        // the draw is made so that the null device records the declaration in force.
        const float vertices[27] = {};
        d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 36);
        ASSERT_EQ(NullD3DDrawCount(), 1);
        EXPECT_EQ(NullD3DDrawAt(0)->declaration, ZeWin32GetVertexDeclaration(c.declaration));
        DWORD cull = 0;
        ZeD3DDevice->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, c.cull);
        ZeShaderTeardown(shader, &item);
    }
    // The geometry gives up the handle before the buffer behind it is released at the end, so it
    // does not keep a handle that is no longer valid.
    geometry->deviceObject = 0;
    block_.itemWord = 0;
    EXPECT_EQ(ZeShaderSetup(ZeShaderGet(64), nullptr), 2) << "an effect that was not created draws nothing";
    ZeGeomDeviceObjectRelease(streamHandle);
}

TEST_F(EffectObjects, MissingTexturesAreReportedOnceAndStandInsKeepColours) {
    // The fixture's data folder has none of the layer's four textures.
    ASSERT_NE(ZeEffectsWhiteTexture(), nullptr);
    ASSERT_NE(ZeEffectsCubeTexture(), nullptr);
    D3DLOCKED_RECT locked{};
    // The first texel is enough to tell: with all four channels at full, multiplying by it leaves
    // a colour unchanged.
    ASSERT_EQ(ZeEffectsWhiteTexture()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t texel = 0;
    std::memcpy(&texel, locked.pBits, 4);
    ZeEffectsWhiteTexture()->UnlockRect(0);
    EXPECT_EQ(texel, 0xFFFFFFFFu) << "untextured items keep their colour";
    // The fixture's set-up has already tried the four files, so creating the resources again must
    // stay quiet about them and still leave a white texture in place.
    reports.Clear();
    ZeEffectsCreateResources();
    EXPECT_FALSE(reports.Has("cannot load")) << "each missing file is reported once";
    EXPECT_NE(ZeEffectsWhiteTexture(), nullptr);
}

TEST_F(EffectObjects, AtLevelZeroTheFixedEffectsGetTransposedMatricesAndThePrograms) {
    // The order matters: the effects made for level 3 go first, then the level changes, and
    // ZeEffectsInit creates the set for the new level.
    ZeEffectsShutdown();
    ZeGpuLevel = 0;
    ZeEffectsInit();
    ZeMtl* material = Material();
    material->attrib.setLighting(2);
    ZeRndrGeomItem item = Item(Triangle(material));
    ZeShader* fixed = ZeShaderGet(10);
    ASSERT_NE(fixed->effect, nullptr);
    EXPECT_NE(fixed->effect->GetParameterByName(nullptr, "mtxWorld"), nullptr);
    ASSERT_EQ(ZeShaderSetup(fixed, &item), 1);
    D3DXMATRIX sent;
    // Read back plainly, the 10 from the item's m[3][2] is at m[2][3], so this effect was given
    // the transpose.
    fixed->effect->GetMatrix(fixed->semantics[ZE_SEM_MTXWORLD].handle, &sent);
    EXPECT_EQ(sent.m[2][3], 10.0f) << "sent transposed";
    UINT passes = 0;
    // Beginning the pass is what carries the effect's states to the device, so the world transform
    // can be read there. It has the 10 back at m[3][2], the place the device expects for row
    // vectors.
    fixed->effect->Begin(&passes, 0);
    fixed->effect->BeginPass(0);
    D3DMATRIX world;
    ZeD3DDevice->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world.m[3][2], 10.0f) << "the pass's transform takes the transpose back";
    EXPECT_EQ(NullD3DVertexShader(ZeD3DDevice), nullptr) << "fixed function";
    fixed->effect->EndPass();
    fixed->effect->End();

    // Effect 9 belongs to the same level but gets its world matrix untransposed, so the choice is
    // made per effect and not for the level as a whole.
    ZeShader* program = ZeShaderGet(9);
    ASSERT_NE(program->effect, nullptr);
    EXPECT_NE(program->effect->GetParameterByName(nullptr, "mtxViewProjection"), nullptr);
    ASSERT_EQ(ZeShaderSetup(program, &item), 1);
    program->effect->GetMatrix(program->semantics[ZE_SEM_MTXWORLD].handle, &sent);
    EXPECT_EQ(sent.m[3][2], 10.0f);
    ZeEffectsShutdown();
    ZeGpuLevel = 3;
}

TEST_F(EffectObjects, TheSkinPaletteIsATransposedCopyCutAtSixteenBones) {
    ZeShader* shader = ZeShaderGet(15);
    ASSERT_NE(shader->effect, nullptr);
    D3DXHANDLE palette = shader->semantics[ZE_SEM_MTXSKINMATRIX].handle;
    ASSERT_NE(palette, nullptr);
    ZeMtx matrices[2] = {At(1, 2, 3), At(4, 5, 6, 2.0f)};
    // An entry off the diagonal makes the matrix unsymmetric, so a missing transposition also
    // shows outside the translation. It must arrive as the first number of bone 1's second row,
    // got[12 + 4].
    matrices[0].m[0][1] = 0.5f;
    const ZeMtx before[2] = {matrices[0], matrices[1]};
    ZeGeom* geometry = Triangle(Material());
    // Bone 0 takes matrix 1 and bone 1 takes matrix 0, so an upload that ignored the indices would
    // fail. Bone 2 names matrix 7 while the item has two: it must be reported and get the identity
    // in place of a read past the array.
    geometry->skin = Skin({1, 0, 7});
    ZeRndrGeomItem item = Item(geometry, ZE_RNDR_SKINNED);
    item.matrix = matrices;
    item.instanceCount = 2;
    reports.Clear();
    ZeShaderSetSkinMatrices(shader, &item);
    EXPECT_EQ(std::memcmp(matrices, before, sizeof matrices), 0) << "the item's matrices are not changed";
    EXPECT_EQ(reports.Count("ZeShaderSetSkinMatrices - bone 2 names matrix 7"), 1) << reports.All();
    // A bone takes three rows of four floats, and the matrix's last column is not sent.
    // Transposing puts the translation at the end of each row: for bone 0, got[11] is m[3][2] of
    // matrix 1, which is 6.
    float got[3 * 12] = {};
    ASSERT_EQ(shader->effect->GetFloatArray(palette, got, 3 * 12), D3D_OK);
    const ZeMtx identity = At(0, 0, 0);
    const ZeMtx* expected[3] = {&matrices[1], &matrices[0], &identity};
    for (int bone = 0; bone < 3; ++bone)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(got[bone * 12 + row * 4 + column], expected[bone]->m[column][row])
                    << "bone " << bone << " row " << row << " column " << column;

    // Twenty bones: a warning and the first sixteen.
    uint8_t* bytes = New<uint8_t>(2 + 40);
    bytes[0] = 20;
    geometry->skin = reinterpret_cast<ZeGeomSkin*>(bytes);
    reports.Clear();
    ZeShaderSetSkinMatrices(shader, &item);
    EXPECT_TRUE(reports.Has("a skin of 20 bones; the first 16 are drawn")) << reports.All();
}

TEST_F(EffectObjects, ABlendGeometryOverTheBufferIsDrawnWithoutItsShapes) {
    ZeShader* shader = ZeShaderGet(19);
    ZeGeom* geometry = Triangle(Material());
    geometry->blendShapes = New<ZeGeomBlendShapes>();
    // One vertex more than the buffer holds. The triangle has no such number of real vertices, so
    // the count must be refused before any vertex is read. The return of 0 tells the caller that
    // no blended positions were written.
    geometry->vertexCount = ZE_BLEND_VERTICES + 1;
    ZeBlendWeights* weights = New<ZeBlendWeights>(2);
    weights->count = 1;
    ZeRndrGeomItem item = Item(geometry, ZE_RNDR_BLENDED);
    item.itemValue = ZeArenaOffsetOf(weights);
    reports.Clear();
    EXPECT_EQ(ZeShaderBlendPositions(shader, &item), 0);
    EXPECT_TRUE(reports.Has("is drawn without its blend shapes")) << reports.All();
}

TEST_F(EffectObjects, BlendPositionsSumTheWeightedTargetsAndAWeightOutsideTheListCountsZero) {
    ZeShader* shader = ZeShaderGet(19);
    ZeGeom* geometry = Triangle(Material());
    // Six deltas are two shapes of three vertices, the first shape's three coming first. The x
    // values run from 1 to 6, so both the vertex and the shape a result came from can be told
    // apart.
    ZeVec3* deltas = New<ZeVec3>(6);
    for (int i = 0; i < 6; ++i) deltas[i] = ZeVec3{1.0f + i, 2.0f, -4.0f};
    uint32_t* words = New<uint32_t>(2);
    // The word gives the index of the shape's weight in the item's list. The first shape uses
    // weight 1, which is 0.5; if it took the first weight instead, vertex 0 would come out at
    // 0.75.
    words[0] = 1;
    words[1] = 7;  // the item's list has two weights: this target counts 0
    ZeGeomBlendShapes* set = New<ZeGeomBlendShapes>();
    set->shapeCount = 2;
    set->shapeWords = words;
    set->deltas = deltas;
    geometry->blendShapes = set;
    // The record has its count at the start and the weights from byte 8, so two floats fill it to
    // 16 bytes. The item refers to it by arena offset and not by pointer.
    uint8_t* record = New<uint8_t>(16);
    reinterpret_cast<ZeBlendWeights*>(record)->count = 2;
    const float weights[2] = {0.75f, 0.5f};
    std::memcpy(record + 8, weights, sizeof weights);
    ZeRndrGeomItem item = Item(geometry, ZE_RNDR_BLENDED);
    item.itemValue = ZeArenaOffsetOf(record);
    ASSERT_EQ(ZeShaderBlendPositions(shader, &item), 1);
    void* data = nullptr;
    ASSERT_EQ(ZeEffectsBlendBuffer()->Lock(0, 36, &data, D3DLOCK_READONLY), D3D_OK);
    const float* out = static_cast<const float*>(data);
    for (int v = 0; v < 3; ++v) {
        // Vertex 2 has a delta x of 3 and must give 1.5. The second shape would add to this if its
        // missing weight were read from beyond the list or taken as 1.
        EXPECT_FLOAT_EQ(out[v * 3], (1.0f + v) * 0.5f) << "vertex " << v;
        EXPECT_FLOAT_EQ(out[v * 3 + 1], 1.0f);
        EXPECT_FLOAT_EQ(out[v * 3 + 2], -2.0f);
    }
    ZeEffectsBlendBuffer()->Unlock();
}

TEST_F(EffectObjects, ScreenCopiesStretchTheFrameIntoTheGlassAndFloorCopies) {
    ZeD3DUseFrameImage(0);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // The clear colour has red in its lowest byte, while the copied pixel has it in bits 16 to 23.
    // That is why 0xFF0000FF here is expected as 0xFF0000 below, where the alpha is masked off.
    ZeRndrClear(3, 0xFF0000FFu, 1.0f);  // red
    struct Case {
        int which;
        IDirect3DTexture9* copy;
    } cases[] = {{0, ZeEffectsHalfCopy(1)}, {1, ZeEffectsFloorCopy()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        ASSERT_NE(c.copy, nullptr);
        IDirect3DSurface9* surface = nullptr;
        c.copy->GetSurfaceLevel(0, &surface);
        // The log is cleared for each copy so that the count below proves exactly one stretch for
        // that copy.
        NullD3DClearLog();
        ZeEffectsScreenCopy(c.which);
        EXPECT_EQ(NullD3DCallCount(NULLD3D_STRETCHRECT), 1);
        UINT pitch = 0;
        uint32_t pixel = 0;
        // The first four bytes are the top left pixel, so the pitch is not needed. One pixel is
        // enough because the whole frame was cleared to a single colour.
        std::memcpy(&pixel, NullD3DSurfaceBytes(surface, &pitch), 4);
        EXPECT_EQ(pixel & 0xFFFFFFu, 0xFF0000u);
        surface->Release();
    }
    ZeRndrEndFrame();
}

TEST_F(EffectObjects, AResetReleasesAndRemakesTheLayersObjects) {
    // These objects must exist beforehand, or finding them after the reset would not show that
    // they were made again.
    ASSERT_NE(ZeEffectsHalfCopy(1), nullptr);
    ASSERT_NE(ZeHdrSceneImage(), nullptr);
    ASSERT_NE(ZeBloomGet()->full, nullptr);
    // The device claims to need a reset, which ZeWin32CheckDevice must answer with exactly one.
    // Direct3D 9 refuses a reset while objects in the default pool are still held, so the layer
    // has to release its own first and remake them afterwards.
    NullD3DSetCooperativeLevel(D3DERR_DEVICENOTRESET);
    reports.Clear();
    ZeWin32CheckDevice();
    NullD3DSetCooperativeLevel(D3D_OK);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 1);
    EXPECT_EQ(ZeD3DDevice->TestCooperativeLevel(), D3D_OK) << reports.All();
    EXPECT_FALSE(reports.Has("still referenced")) << reports.All();
    EXPECT_NE(ZeEffectsHalfCopy(1), nullptr);
    EXPECT_NE(ZeHdrSceneImage(), nullptr);
    EXPECT_NE(ZeBloomGet()->full, nullptr);
    EXPECT_NE(ZeShaderGet(10)->effect, nullptr) << "the effects survive resets";
    // After the reset the frame's own surface has to be bound as the target again. Target0 hands
    // back a reference, which is released once the pointers have been compared.
    IDirect3DSurface9* target = Target0();
    EXPECT_EQ(target, ZeD3DFrameSurface());
    target->Release();
}

}  // namespace
