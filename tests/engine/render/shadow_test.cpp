// Shadows on the null device: the shadow map inert when off, its pass saving and restoring the target
// and camera, the light's texture matrix, the colour components, the stencil state sequence, and the
// joint-locator pass's group filtering and strength.
#include <cstring>
#include <vector>

#include "engine/core/zeptr32.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zeshadow.h"
#include "rndr_fixture.h"

namespace {

// Fixture for the cases below. It switches shadow support on, rebuilds the shadow map before each
// case, and afterwards puts back the option, the enabled flag and the set colour. That state lives
// outside the fixture object, so a case that changes any other switch has to restore it itself.
class ShadowTest : public RndrTest {
protected:
    void SetUp() override {
        // Set before the base set-up runs, so anything that set-up reads already sees shadow
        // support switched on.
        ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 1);
        RndrTest::SetUp();
        // The suite's device is kept between cases: the shadow map starts as the device's making leaves it.
        ZeShadowMapRelease();
        ZeShadowMapInit();
    }
    void TearDown() override {
        ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 0);
        RndrTest::TearDown();
        ZeShadowMapSetEnabled(1);
        ZeShadowsClearColour();
    }
    // The value starts at 0, so a call that writes nothing reads as 0 rather than as stack
    // garbage.
    static DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        ZeD3DDevice->GetRenderState(state, &value);
        return value;
    }
    // Returns a borrowed pointer. The get call adds a reference, which is dropped at once so that
    // no case leaks one. The result is good for comparing identities, and a caller must not
    // release it.
    static IDirect3DSurface9* Target() {
        IDirect3DSurface9* surface = nullptr;
        d3dGetRenderTarget(0, &surface);
        if (surface) surface->Release();
        return surface;
    }
};

// The set-up has already built a map with support on, so the option is cleared first and the map
// then released and initialised again. Clearing the option alone would leave the built map in
// place.
TEST_F(ShadowTest, WithoutSupportEveryShadowMapCallIsInert) {
    ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 0);
    ZeShadowMapRelease();
    ZeShadowMapInit();
    EXPECT_EQ(ZeShadowMapEnabled(), 0);
    ZeShadowMap record{};
    EXPECT_EQ(ZeShadowMapRecordInit(&record, 512, 512), nullptr);
    EXPECT_EQ(ZeShadowMapRecord(0), nullptr);
    EXPECT_EQ(ZeShadowMapAddLight(ZeShadowMapLight(0)), -1);
    EXPECT_EQ(Shadow_Map_Light_update(&record), 0);
    IDirect3DSurface9* before = Target();
    EXPECT_EQ(ZeShadowMapBegin(0), -1);
    EXPECT_EQ(ZeShadowMapEnd(nullptr, 0), -1);
    EXPECT_EQ(Target(), before);
    EXPECT_EQ(ZeShadowMapPassDrawing(), 0);
    EXPECT_EQ(ZeShadowMapReceiver(), 0);
    // Clearing the log here makes the two zero counts speak only for the bind and the debug draw
    // that follow.
    NullD3DClearLog();
    ZeShadowMapBindTexture(0, 0, 2);
    ZeShadowMapDebugDraw(0);
    EXPECT_EQ(NullD3DDrawCount(), 0);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETTEXTURE), 0);
}

TEST_F(ShadowTest, ThePassTargetsTheMapFromTheLightAndEndRestoresEverything) {
    ASSERT_EQ(ZeShadowMapEnabled(), 1);
    ZeShadowMap* record = ZeShadowMapRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 512);
    EXPECT_EQ(record->viewportHeight, 512);
    ASSERT_NE(record->depthTexture, nullptr);
    EXPECT_NE(record->depthSurface, nullptr);

    // The set-up registered the start-up light record: one light only.
    EXPECT_EQ(ZeShadowMapAddLight(ZeShadowMapLight(0)), -1);
    EXPECT_EQ(ZeShadowMapEnd(nullptr, 0), -1) << "no pass open";

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    IDirect3DSurface9* sceneTarget = Target();
    // 0x7 enables red, green and blue but not alpha. Being neither 0 nor the full mask, it shows
    // after the pass that the earlier value came back, not merely some default.
    ZeD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
    // An index without a map is refused before a pass opens; otherwise the valid begin on the next
    // line would fail as already open.
    EXPECT_EQ(ZeShadowMapBegin(1), -1);
    ASSERT_EQ(ZeShadowMapBegin(0), 0);
    EXPECT_EQ(ZeShadowMapBegin(0), -1) << "already open";
    EXPECT_EQ(ZeShadowMapPassDrawing(), 1);
    EXPECT_NE(Target(), sceneTarget);
    // While the pass is open the current camera is the light's, so the position read here is the
    // light's own.
    ZeVec3 eye;
    ZeCameraGetPos(&eye);
    EXPECT_NEAR(eye.x, -7.21f, 1e-5f);
    EXPECT_NEAR(eye.y, 2.1f, 1e-5f);

    // A point straight below the light (it shines down) lands in the middle of the map.
    ZeVec3 below = {-7.21f, -7.9f, -0.054f}, texel;
    // The point shares the light's x and z and lies 10 units lower (2.1 - 10 = -7.9), so it sits
    // on the light's axis. The texture matrix maps to 0..1 rather than clip space's -1..1, which
    // puts the axis at 0.5, 0.5. A depth strictly between 0 and 1 means the point is inside the
    // light's near and far planes.
    ZeVec3MtxProject(&texel, &below, &record->textureMatrix);
    EXPECT_NEAR(texel.x, 0.5f, 1e-4f);
    EXPECT_NEAR(texel.y, 0.5f, 1e-4f);
    EXPECT_GT(texel.z, 0.0f);
    EXPECT_LT(texel.z, 1.0f);

    // The failed end must leave the pass open, because the valid end two lines below still has to
    // close it and restore the saved state.
    EXPECT_EQ(ZeShadowMapEnd(nullptr, 1), -1);
    EXPECT_EQ(ZeShadowMapPassDrawing(), 1) << "a bad index changes nothing";
    EXPECT_EQ(ZeShadowMapEnd(nullptr, 0), 0);
    EXPECT_EQ(ZeShadowMapPassDrawing(), 0);
    EXPECT_EQ(Target(), sceneTarget);
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 0x7u);
    ZeCameraGetPos(&eye);
    EXPECT_FLOAT_EQ(eye.y, 0.0f) << "the camera saved at the begin";

    // Receivers: drawn this frame, within the light's range of 50.
    EXPECT_EQ(ZeShadowMapReceiver(), 1);
    // Measured from the light at about (-7.21, 2.1, -0.05), the origin is some 7.5 units away and
    // inside the range of 50, while x = 60 is some 67 units away and outside it.
    const ZeVec3 near = {0, 0, 0}, far = {60, 0, 0};
    EXPECT_EQ(ZeShadowMapReceiverInRange(&near), 1);
    EXPECT_EQ(ZeShadowMapReceiverInRange(&far), 0);
    ZeRndrEndFrame();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeShadowMapReceiver(), 0) << "not drawn in this frame";
}

TEST_F(ShadowTest, TheOptionSetterWritesTheMapsWordAndItGatesTheDebugView) {
    struct Case {
        int option5, debug, draws;
    };
    // With a map present, the view is held back in one of these rows only: option on and debug
    // off. Option off still draws here because the map built in the set-up exists; the first case
    // gets no draw with the option off because it rebuilt without support.
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 1}};
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    for (const Case& c : cases) {
        ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, c.option5);
        ZeShadowMapSetDebug(c.debug);
        EXPECT_EQ(ZeShadowMapGetOption(), c.option5);
        NullD3DClearLog();
        ZeShadowMapDebugDraw(0);
        EXPECT_EQ(NullD3DDrawCount(), c.draws) << "option 5 " << c.option5 << ", debug " << c.debug;
    }
    // The fixture does not reset the debug flag, so it is cleared here to keep it from reaching
    // later cases.
    ZeShadowMapSetDebug(0);
    ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 1);
}

TEST_F(ShadowTest, TheSecondTargetIsRefusedWhileTheMapIsDrawn) {
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ASSERT_EQ(ZeShadowMapBegin(0), 0);
    // Earlier messages are dropped so that the check below can only match a report made by the
    // next call.
    reports.Clear();
    ZeEffectsSetSecondTarget(1, 1);
    EXPECT_TRUE(reports.Has("ZeEffectsSetSecondTarget - the second target cannot be set while the shadow map is drawn"))
        << reports.All();
    IDirect3DSurface9* second = nullptr;
    d3dGetRenderTarget(1, &second);
    EXPECT_EQ(second, nullptr) << "render target 1 untouched";
    ASSERT_EQ(ZeShadowMapEnd(nullptr, 0), 0);
    ZeEffectsSetSecondTarget(1, 1);
    d3dGetRenderTarget(1, &second);
    ASSERT_NE(second, nullptr) << "allowed again once the pass is closed";
    // The get call handed over a reference, which must be given back here. The second target is
    // then switched off, as the device is kept for the following cases.
    second->Release();
    ZeEffectsSetSecondTarget(0, 0);
}

// Frame 4's casters go into the map with the light's matrices; the receivers queued before it take their
// shadowed effects once it is drawn, within the light's range only.
TEST_F(ShadowTest, TheFramePassDrawsTheCastersAndTurnsTheQueuedReceivers) {
    // The effect numbers expected below are checked at level 3 only; at another level the case
    // stops here.
    ASSERT_EQ(ZeGpuLevel, 3);
    ZeMtl* lit = Material();
    ZeMtl* unlit = Material();
    // The lighting value separates the roles: the material left at its default is drawn into the
    // map, while those set to 2 receive. The floor has the same value, and its fxKind of 147 gives
    // it effect 25 where the plain receiver gets 10.
    unlit->attrib.setLighting(2);
    ZeMtl* floor = Material();
    floor->attrib.setLighting(2);
    floor->fxKind = 147;
    ZeEffectsSetFloorSwitches(1, 1);
    ZeGobj* caster = Object({Triangle(lit)});
    ZeGobj* receiver = Object({Triangle(unlit)});
    ZeGobj* floorObject = Object({Triangle(floor)});
    // Each position is different because the lookup below uses it as the key. From the light, near
    // is about 12.5 units away, the floor about 13.8 and far about 60.5, so only far is beyond 50.
    const ZeMtx casterAt = At(0, 0, 8), near = At(0, 0, 10), far = At(0, 0, 60), floorAt = At(2, 0, 10);

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    IDirect3DSurface9* sceneTarget = Target();
    ZeRndrGobj(caster, &casterAt, 0);
    ZeRndrGobj(receiver, &near, 0);
    ZeRndrGobj(receiver, &far, 0);
    ZeRndrGobj(floorObject, &floorAt, 0);
    // Finds a queued item by comparing the translation row of its matrix byte for byte, and gives
    // -1 when none matches. It reads the queue afresh on each call, so the same lookup shows the
    // effect before and after the frame pass. Two items at one position would yield the first
    // only.
    auto effectOf = [](const ZeMtx* at) {
        for (const Queued& q : QueuedItems())
            if (q.item->matrix && std::memcmp(q.item->matrix->m[3], at->m[3], sizeof at->m[3]) == 0)
                return q.item->effectId;
        return -1;
    };
    ASSERT_EQ(effectOf(&casterAt), 9);
    ASSERT_EQ(effectOf(&near), 10) << "no map yet";
    ASSERT_EQ(effectOf(&floorAt), 25);
    // Held by value, since the pass puts the light's matrices into the state blocks for a while
    // and a pointer would follow that change.
    const ZeMtx cameraViewProjection = QueuedItems()[0].item->stateBlock->viewProjection;

    // The two gates are closed one at a time with the other open, so each 0 can be put down to a
    // single switch.
    ZeWin32SetRenderOption(ZE_SHADOW_MAP_FRAME_OPTION, 0);
    ZeEffectsSetShadowMapSwitches(1, 0);
    EXPECT_EQ(ZeShadowMapFramePass(), 0) << "option 7 off";
    ZeWin32SetRenderOption(ZE_SHADOW_MAP_FRAME_OPTION, 1);
    ZeEffectsSetShadowMapSwitches(0, 0);
    EXPECT_EQ(ZeShadowMapFramePass(), 0) << "the level's shadow-map switch off";
    ZeEffectsSetShadowMapSwitches(1, 0);
    NullD3DClearLog();
    EXPECT_EQ(ZeShadowMapFramePass(), 1);
    EXPECT_EQ(ZeShadowMapPassDrawing(), 0);
    ASSERT_EQ(NullD3DDrawCount(), 1) << "the caster alone";
    EXPECT_NE(NullD3DDrawAt(0)->renderTarget0, sceneTarget);
    ZeShader* casterEffect = ZeShaderGet(9);
    D3DXMATRIX used{};
    // The effect keeps the last matrix set on it, so reading it back after the pass shows what the
    // caster was drawn with.
    casterEffect->effect->GetMatrix(casterEffect->semantics[ZE_SEM_MTXVIEWPROJECTION].handle, &used);
    EXPECT_EQ(std::memcmp(&used, ZeShadowMapLightMatrix(0), sizeof used), 0) << "the light's view-projection";
    for (const Queued& q : QueuedItems())
        EXPECT_EQ(std::memcmp(&q.item->stateBlock->viewProjection, &cameraViewProjection, sizeof(ZeMtx)), 0)
            << "the camera's matrices are back in every block";

    EXPECT_EQ(effectOf(&casterAt), 9);
    EXPECT_EQ(effectOf(&near), 23);
    EXPECT_EQ(effectOf(&far), 10) << "beyond the light's range of 50";
    EXPECT_EQ(effectOf(&floorAt), 26);
    // Items queued from here on choose the receivers' effects themselves.
    const ZeMtx later = At(0, 1, 10);
    // One unit higher than the near receiver, so the lookup cannot return that earlier item, whose
    // effect has already been turned to 23.
    ZeRndrGobj(receiver, &later, 0);
    EXPECT_EQ(effectOf(&later), 23);
    ZeRndrEndFrame();
    EXPECT_EQ(Target(), sceneTarget);
    // These switches are not part of the fixture's tear-down and are cleared by hand.
    ZeEffectsSetFloorSwitches(0, 0);
    ZeEffectsSetShadowMapSwitches(0, 0);
}

TEST_F(ShadowTest, ALightOfAnotherTypeIsReported) {
    // The start-up light is edited in place. The update then returns 0, and the begin refuses with
    // -1, so no pass is left open to close.
    ZeShadowMapStartupLight()->type = 1;
    EXPECT_EQ(Shadow_Map_Light_update(ZeShadowMapRecord(0)), 0);
    EXPECT_TRUE(reports.Has("Shadow_Map_Light_update() - Un-supported shadow map light type"));
    EXPECT_EQ(ZeShadowMapBegin(0), -1);
}

TEST_F(ShadowTest, ColourComponentsAreBytesOver128) {
    struct Case {
        uint32_t colour;
        float components[4];
    };
    // Each byte is divided by 128 without clamping: 0x80 gives 1, 0x40 gives 64 / 128 = 0.5 and
    // 0xFF gives about 1.99. The top byte lands in the last component.
    const Case cases[] = {{0x80808080u, {1, 1, 1, 1}}, {0xFF004000u, {0, 0.5f, 0, 255.0f / 128.0f}}};
    for (const Case& c : cases) {
        ZeShadowsSetColour(nullptr, c.colour);
        EXPECT_EQ(ZeShadowsColourSet(), 1);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ZeShadowsGetColour()[i], c.components[i]) << i;
    }
    ZeShadowsClearColour();
    EXPECT_EQ(ZeShadowsColourSet(), 0);
}

TEST_F(ShadowTest, TheStencilPassCountsThenDarkensWithColourWritesBack) {
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    IDirect3DSurface9* target = Target();
    IDirect3DSurface9* depth = nullptr;
    d3dGetDepthStencilSurface(&depth);
    ASSERT_NE(depth, nullptr);
    depth->Release();
    UINT pitch = 0;
    NullD3DSurfaceBytes(target, &pitch);  // writes the frame's own clears
    // Both surfaces are read so that neither has a clear pending; the counts below then belong to
    // the shadow pass alone.
    NullD3DSurfaceBytes(depth, &pitch);
    NullD3DClearLog();
    ZeShadowsBegin();
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CLEAR), 1);
    EXPECT_EQ(NullD3DPendingClears(target), 0) << "the frame's colour is kept";
    EXPECT_EQ(NullD3DPendingClears(depth), 1) << "the stencil";
    EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_STENCILWRITEMASK), 0xFFFFFFFFu);
    // Together with the always-passing stencil function, every covered pixel is counted whether
    // its depth test passes or fails. The saturating increment stops at the maximum; a wrapping
    // one could return to 0, which the darkening test would take for no shadow.
    for (D3DRENDERSTATETYPE op : {D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS})
        EXPECT_EQ(RenderState(op), DWORD(D3DSTENCILOP_INCRSAT));
    EXPECT_EQ(RenderState(D3DRS_STENCILFUNC), DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 0u);

    ZeShadowsEnd();
    ASSERT_EQ(NullD3DDrawCount(), 1);
    const NullD3DDraw* quad = NullD3DDrawAt(0);
    EXPECT_EQ(quad->type, D3DPT_TRIANGLESTRIP);
    EXPECT_NE(quad->vertexShader, nullptr) << "the module's own shader pair";
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), DWORD(D3DCOLORWRITEENABLE_ALL));
    // Direct3D compares the reference with the stored value, so LESS against 0 passes wherever the
    // count is at least 1. A pixel counted three times is darkened once, the same as one counted
    // once.
    EXPECT_EQ(RenderState(D3DRS_STENCILFUNC), DWORD(D3DCMP_LESS));
    EXPECT_EQ(RenderState(D3DRS_STENCILREF), 0u);
    // The quad covers the picture regardless of scene depth, leaving the stencil alone to choose
    // the pixels.
    EXPECT_EQ(RenderState(D3DRS_ZFUNC), DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), 0u);
    EXPECT_FALSE(reports.Has("D3DRS_COLORWRITEENABLE")) << "no warning: the writes are simply restored";
}

TEST_F(ShadowTest, LocatorGroupsAreFilteredByColourByteAndCameraDistance) {
    // One shape per record: a half-unit box as a matrix of the second list.
    ZeMtx* shape = New<ZeMtx>();
    *shape = At(0, 0, 0, 0.5f);
    // Records hold 32-bit offsets instead of pointers, so the shape has to stay alive at its
    // address until the locators are drawn.
    const uint32_t shapeOffset = ZePtr32<ZeMtx>::FromPointer(shape).offset();
    auto record = [&](uint8_t group, int colourByte, float z) {
        ZeRndrJointLocator r{};
        r.world = At(0, 0, z);
        r.words[1] = shapeOffset;
        r.counts[1] = 1;
        // Deliberately not of unit length (about 1.06). The expected octagon position further down
        // holds only if the direction is normalised, which makes each part about -0.7071.
        r.direction = {0.0f, -0.75f, -0.75f};
        r.colourByte = colourByte;
        // Strength rises from near to far: at a distance of 5 it is (5 - 4) / (6 - 4) = 0.5, and
        // at 20 it is held at full.
        r.nearValue = 4.0f;
        r.farValue = 6.0f;
        r.group = group;
        return r;
    };
    const ZeRndrJointLocator records[] = {
        record(1, 0x10, 20), record(1, 0x00, 20),  // the first fails the mask: the whole group is skipped
        record(2, 0x00, 20),                       // drawn at full strength
        record(3, 0x00, 3),                        // nearer than 4: skipped
        record(4, 0x20, 5),                        // half way from near to far: half strength
    };
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // A group is drawn when its first record's colour byte, masked with 0x10, equals the last
    // argument, 0. Group 1 starts with 0x10 and fails, although its second record would pass; 0x20
    // masked gives 0, so group 4 passes. Group 3 is dropped by distance, which leaves two.
    EXPECT_EQ(ZeShadowsDrawLocators(records, 5, 0x10, 0), 2);
    // One strip: the first octagon, two joining vertices, the second octagon.
    ASSERT_EQ(QueuedCount(), 1);
    const ZeVtxTC1* full = ZeRndrDynFirstVertex(QueuedItem(0)->geometry);
    ASSERT_NE(full, nullptr);
    // Eight corners and two joining vertices come first, so the second octagon starts at index 10.
    const ZeVtxTC1* half = full + 10;
    EXPECT_EQ(full->colour >> 24, uint32_t(ZE_SHADOW_DEFAULT_ALPHA));
    EXPECT_EQ(half->colour >> 24, uint32_t(ZE_SHADOW_DEFAULT_ALPHA / 2));
    EXPECT_EQ(full->colour & 0xFFFFFFu, 0u) << "black without a set colour";
    // The octagon lies four units along the direction from the joint.
    float y = 0.0f;
    const ZeVtxTC1* v = full;
    // The corners lie evenly round the centre, so their mean height is the centre's: 4 units along
    // the normalised direction, or about -2.83.
    for (int i = 0; i < 8; ++i) y += v[i].position.y;
    EXPECT_NEAR(y / 8.0f, -4.0f * 0.70710677f, 1e-3f);
    EXPECT_EQ(QueuedMaterial(0)->attrib.alpha(), 1u);
    EXPECT_EQ(QueuedMaterial(0)->attrib.zmode(), 1u);

    // With a colour set the octagons take it; the value selects the other groups.
    ZeShadowsSetColour(nullptr, 0x80204060u);
    ZeMtlClearBuckets();
    EXPECT_EQ(ZeShadowsDrawLocators(records, 5, 0x10, 0x10), 2) << "group 1's first record decides for both";
    // Starting one record later makes the 0x00 record the first of group 1, so that group now
    // passes, as does group 2.
    EXPECT_EQ(ZeShadowsDrawLocators(records + 1, 2, 0xFF, 0), 2);

    // A full frame of records (more than the frame's dynamic geometries) goes out in a few strips.
    ZeRndrEndFrame();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    std::vector<ZeRndrJointLocator> many;
    // Neighbouring records get different groups, even where the byte wraps past 255, so one
    // group's filter result cannot stand for the whole run.
    for (int i = 0; i < ZE_RNDR_JOINT_LOCATORS; ++i) many.push_back(record(uint8_t(i), 0, 20));
    // A mask of 0 with a value of 0 accepts any colour byte.
    EXPECT_EQ(ZeShadowsDrawLocators(many.data(), int(many.size()), 0, 0), ZE_RNDR_JOINT_LOCATORS);
    EXPECT_EQ(QueuedCount(), 1);
    EXPECT_FALSE(reports.Has("limit"));
}

}  // namespace

// The reflection is drawn only on the floor path and never while the map draws; the two brackets are one
// counted bracket that sets the queue's floor-reflection pass; one left open is closed at the frame's end
// and reported once a run.
TEST_F(ShadowTest, TheReflectionBracketIsCountedAndClosedAtTheFramesEnd) {
    // Saved because the fixture restores only the shadow support option; the last line of the case
    // puts it back.
    const int option6 = ZeWin32GetRenderOption(6);
    ZeWin32SetRenderOption(6, 1);
    ZeEffectsSetFloorSwitches(1, 0);
    EXPECT_EQ(ShadowReflectionActive(), 0) << "one floor switch off";
    ZeEffectsSetFloorSwitches(1, 1);
    EXPECT_EQ(ShadowReflectionActive(), 1);
    ASSERT_EQ(ZeShadowMapBegin(0), 0);
    EXPECT_EQ(ShadowReflectionActive(), 0) << "the shadow map is drawing";
    ZeShadowMapEnd(nullptr, 0);
    EXPECT_EQ(ShadowReflectionActive(), 1);

    // The brackets are closed in the order they were opened, not nested. That works because they
    // share one depth count, and the pass ends only when it returns to 0.
    ShadowSecondBracket(1);
    ShadowReflectionBracket(1);
    EXPECT_EQ(ShadowBracketDepth(), 2);
    EXPECT_EQ(ZeRndrFloorReflectionPass(), 1);
    ShadowReflectionBracket(0);
    EXPECT_EQ(ZeRndrFloorReflectionPass(), 1) << "the second bracket is still open";
    ShadowSecondBracket(0);
    EXPECT_EQ(ZeRndrFloorReflectionPass(), 0);
    // If the count could fall to -1, the next open would only bring it to 0 and the reflection
    // pass would stay off.
    ShadowSecondBracket(0);
    EXPECT_EQ(ShadowBracketDepth(), 0) << "a close without an open changes nothing";

    const char* report = "ShadowBracketsFrameEnd - the reflection bracket is still open";
    // Two frames each leave a bracket open. Both must end with the depth at 0, while the report is
    // counted after the loop and must have appeared once, not once per frame.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ShadowReflectionBracket(1);
        ZeRndrEndFrame();
        EXPECT_EQ(ShadowBracketDepth(), 0) << frame;
        EXPECT_EQ(ZeRndrFloorReflectionPass(), 0) << frame;
    }
    EXPECT_EQ(reports.Count(report), 1) << reports.All();
    ZeEffectsSetFloorSwitches(0, 0);
    ZeWin32SetRenderOption(6, option6);
}
