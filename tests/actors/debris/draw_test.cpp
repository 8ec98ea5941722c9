// Debris drawing: render blocks, draw lists, the frame's limits and the flush on the null device.
#include <cmath>

#include "debris_fixture.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapishader.h"
#include "support/images.h"
#include "support/render_fixture.h"

namespace {

// The particle page: 256 by 256 of opaque white.
std::string ParticlePage() {
    // The fill is 256 x 256 x 4 = 262,144 bytes, four for each pixel of the one mip level, so it
    // must change with the dimensions.
    return BuildDds(256, 256, 1, "A8R8G8B8", false, std::string(256 * 256 * 4, char(0xFF)));
}

// Particles born at the clock, at x = 0, 1, 2, ... along the X axis, still.
std::vector<DebrisParticle> Row(int count, float birth, float ageRate = 64.0f) {
    std::vector<DebrisParticle> row(static_cast<size_t>(count));
    // At the default age rate of 64, one second of age spans 64 steps: a birth at 9.5 drawn at
    // 10.0 is at step 32.
    for (int i = 0; i < count; ++i) row[size_t(i)] = DebrisParticle{{float(i), 0, 0}, birth, {0, 0, 0}, ageRate};
    return row;
}

}  // namespace

// Fixture for drawing debris without a game level. A test loads types, emits or adds groups,
// inspects the queued frame and then flushes it, which empties the frame for the next round.
class DebrisDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        dir.Write("stuff/particle.dds", ParticlePage());
        // Zeroed anew for each test. The debris tables are carved from this buffer, so it must
        // neither move nor be resized while a test runs.
        memory.assign(4u << 20, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), "stuff\\particle.pnt", 64, 16, 32);
        ParticleListsReset();
        DebrisCameraPosition = nullptr;
        ZeMtxIdentity(&identity);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
        ASSERT_NE(DebrisSys.materials[DEBRIS_MATERIAL_GLASS], nullptr);
    }
    void TearDown() override {
        // Whatever a test left queued is flushed while the device still exists; only then are the
        // debris device objects released and the base fixture taken down.
        Flush();
        DebrisPcRelease();
        RenderTest::TearDown();
    }
    // Sends the types through the real file format: they are written to bytes, loaded from memory
    // and looked up by name. Returns the index of the first type, so the vector must not be empty.
    int Load(const std::vector<PtlType>& types) {
        PtlDescription d;
        d.types = types;
        const PtlFile file = PtlWrite(d);
        ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()), "draw.ptl",
                               0, nullptr);
        return DebrisTypeFind(types[0].name.c_str());
    }
    static const DebrisFrame& Frame() { return *DebrisFrameQueued(); }
    // The flush, inside the device scene as the render queue's flush runs it.
    static void Flush() {
        d3dBeginScene();
        DebrisDrawGlass();
        d3dEndScene();
    }

    std::vector<uint8_t> memory;
    // Groups receive this matrix by address, so it is a member and outlives the flush in TearDown.
    ZeMtx identity;
};

TEST_F(DebrisDrawTest, RenderBlocksHoldSizesAndClampedColours) {
    PtlType plain = PtlSparkType("plain");
    // Equal keys at both ends hold the size at 500 for the whole life, so the expected corners
    // don't depend on interpolation.
    for (PtlKey* envelope : {plain.width, plain.height}) {
        envelope[0] = {0.0f, 500.0f};
        envelope[1] = {1.0f, 500.0f};
    }
    // The stored rectangle carries an offset. Without it the edges are 0 and 255, which must come
    // out as the texture coordinates 0 and 1.
    plain.textureRect[0] = DEBRIS_TEXTURE_OFFSET + 0.0f;
    plain.textureRect[2] = DEBRIS_TEXTURE_OFFSET + 255.0f;
    plain.colour[0] = {0.0f, 255, 0, 10, 0};
    plain.colour[1] = {1.0f, 255, 0, 10, 0};
    plain.alpha[0] = {0.0f, 300.0f};  // past the byte: 255
    plain.alpha[1] = {0.5f, -20.0f};  // below it: 0
    plain.alpha[2] = {1.0f, 0.0f};
    const int type = Load({plain});
    DebrisType* t = DebrisTypeGet(type);
    DebrisTypeRenderPrep(t);
    ASSERT_NE(t->renderBlock, nullptr);
    const DebrisRenderBlock& rb = *t->renderBlock;
    // 0.8 x 500 / 4 / 2048 along each axis before any rotation.
    EXPECT_FLOAT_EQ(rb.steps[0].corner[0][0], -0.048828125f);
    EXPECT_FLOAT_EQ(rb.steps[0].corner[0][1], -0.048828125f);
    // The half extent is 0.8 x 500 = 400, / 4 = 100, / 2048 = 0.048828125; the corners differ only
    // in its signs.
    EXPECT_FLOAT_EQ(rb.steps[0].corner[1][0], 0.048828125f);
    EXPECT_FLOAT_EQ(rb.steps[0].corner[1][1], -0.048828125f);
    EXPECT_FLOAT_EQ(rb.steps[0].corner[2][1], 0.048828125f);
    EXPECT_EQ(rb.steps[0].colour, 0xFFFF000Au);
    // Step 32 of 64 is half the life, where the alpha key of -20 clamps to 0. The colour is packed
    // as alpha, red, green, blue, so only the top byte differs from step 0.
    EXPECT_EQ(rb.steps[32].colour, 0x00FF000Au);
    EXPECT_EQ(rb.ua, 0.0f);
    EXPECT_EQ(rb.ub, 1.0f);
    // Render blocks come back with their type's list and are handed out again.
    const int before = DebrisSys.freeRenderBlockCount;
    // Clearing the list returns the type's block to the pool, so rb must not be read after this.
    ParticleListClear(0);
    EXPECT_EQ(DebrisSys.freeRenderBlockCount, before + 1);
}

TEST_F(DebrisDrawTest, RunningOutOfRenderBlocksIsReportedOnce) {
    const int type = Load({PtlSparkType("a"), PtlSparkType("b")});
    // Emptying the free count stands in for using up the pool. Both types then fail to get a
    // block, yet only one report may appear.
    DebrisSys.freeRenderBlockCount = 0;
    DebrisTypeRenderPrep(DebrisTypeGet(type));
    DebrisTypeRenderPrep(DebrisTypeGet(type + 1));
    EXPECT_EQ(reports.Count("no render block is left"), 1);
    EXPECT_EQ(DebrisTypeGet(type)->renderBlock, nullptr);
    // The type draws nothing and emits without fault.
    const ZeVec3 at{0, 0, 0};
    DebrisEmitCount(type, &at, 5, nullptr, nullptr);
    DebrisDrawList(nullptr, 0);
    EXPECT_EQ(Frame().vertexCount, 0);
}

TEST_F(DebrisDrawTest, ListsKeepTheirPrioritiesInOrder) {
    DebrisDrawNode nodes[4]{};
    DebrisDrawNode* head = nullptr;
    const uint16_t priorities[4] = {5, 9, 5, 9};
    // Higher priorities come first. Node 0 (5) becomes the head, node 1 (9) goes ahead of it, and
    // node 2 (5) lands before its equal, node 0, because that one is no longer the head.
    for (int i = 0; i < 3; ++i) {
        nodes[i].priority = priorities[i];
        DebrisDrawNodeInsert(&nodes[i], &head);
    }
    EXPECT_EQ(head, &nodes[1]);
    EXPECT_EQ(head->next, &nodes[2]);
    EXPECT_EQ(head->next->next, &nodes[0]);
    // An equal priority never displaces the head.
    nodes[3].priority = 9;
    DebrisDrawNodeInsert(&nodes[3], &head);
    EXPECT_EQ(head, &nodes[1]);
    EXPECT_EQ(head->next, &nodes[3]);
    // Unlinking takes no head argument, yet the local head must move on. The link back to it was
    // made at insertion, so the head variable has to outlive its linked nodes.
    DebrisDrawNodeUnlink(&nodes[1]);
    EXPECT_EQ(head, &nodes[3]);
    EXPECT_EQ(nodes[3].previous, nullptr);
}

TEST_F(DebrisDrawTest, OnlyLiveAgeStepsDrawAndTheFrameKeepsItsLimits) {
    const int type = Load({PtlSparkType("steps")});
    DebrisType* t = DebrisTypeGet(type);
    DebrisTypeRenderPrep(t);
    const ZeMtl* material = DebrisTypeMaterial(t);
    // Age rate 64: the step is the age in seconds x 64; 64 and past, or before the birth, are not drawn.
    struct Case {
        float birth;
        int vertices;
    } cases[] = {{9.5f, 6}, {9.0f + 1.0f / 64.0f, 6}, {9.0f, 0}, {10.5f, 0}};
    // Drawn at time 10.0, the births give steps 32, 63, 64 and -32. The first two are drawn as two
    // triangles, six vertices; the others add neither vertices nor a group.
    for (const Case& c : cases) {
        const std::vector<DebrisParticle> one = Row(1, c.birth);
        DebrisPcGroupAdd(one.data(), 1, t->renderBlock, material, 10.0f, &identity, 0, 0);
        EXPECT_EQ(Frame().vertexCount, c.vertices) << c.birth;
        EXPECT_EQ(Frame().groupCount, c.vertices ? 1 : 0) << c.birth;
        Flush();
    }
    // 8,192 particles fit a frame; the next is refused with one report.
    const std::vector<DebrisParticle> block = Row(32, 10.0f);
    // 256 groups of 32 are 8,192 particles, or 49,152 vertices. That is only half the group limit,
    // so the vertex limit is the one reached.
    for (int i = 0; i < 256; ++i) DebrisPcGroupAdd(block.data(), 32, t->renderBlock, material, 10.0f, &identity, 0, 0);
    EXPECT_EQ(Frame().vertexCount, DEBRIS_MAX_VERTICES);
    EXPECT_FALSE(reports.Has("maxParticleVtx reached"));
    DebrisPcGroupAdd(block.data(), 1, t->renderBlock, material, 10.0f, &identity, 0, 0);
    DebrisPcGroupAdd(block.data(), 1, t->renderBlock, material, 10.0f, &identity, 0, 0);
    EXPECT_EQ(reports.Count("maxParticleVtx reached"), 1);
    Flush();
    // 512 groups fit; the 513th is refused, reported once a level.
    for (int i = 0; i < 514; ++i) DebrisPcGroupAdd(block.data(), 1, t->renderBlock, material, 10.0f, &identity, 0, 0);
    // Groups of one particle use just 512 x 6 = 3,072 vertices, so here the group limit is met
    // first. The loop's last two calls are refused but share one report.
    EXPECT_EQ(Frame().groupCount, DEBRIS_MAX_GROUPS);
    EXPECT_EQ(reports.Count("maxParticleGroups reached"), 1);
    Flush();
    // A flush empties the frame but does not rearm the report; only the level reset below does.
    for (int i = 0; i < 514; ++i) DebrisPcGroupAdd(block.data(), 1, t->renderBlock, material, 10.0f, &identity, 0, 0);
    EXPECT_EQ(reports.Count("maxParticleGroups reached"), 1);
    DebrisLevelReset();
    Flush();
    for (int i = 0; i < 514; ++i) DebrisPcGroupAdd(block.data(), 1, t->renderBlock, material, 10.0f, &identity, 0, 0);
    EXPECT_EQ(reports.Count("maxParticleGroups reached"), 2) << "a new level reports again";
}

TEST_F(DebrisDrawTest, TheFlushUploadsOnceAndCopiesTheScreenOnlyForGlass) {
    PtlType glass = PtlSparkType("glass");
    glass.renderKind = DEBRIS_GLASS;
    glass.drawFlag = DEBRIS_GLASS_LIST;
    const int spark = Load({PtlSparkType("spark"), glass});
    const int glassType = DebrisTypeFind("glass");
    const ZeVec3 at{0, 0, 0};
    struct Case {
        const char* name;
        bool withGlass;
        int stretches;
        int draws;
    } cases[] = {{"textured", false, 0, 1}, {"with glass", true, 1, 2}};
    for (const Case& c : cases) {
        // The types are loaded once and serve both cases, so the reset has to leave them loaded.
        DebrisLevelReset();
        DebrisEmitCount(spark, &at, 4, nullptr, nullptr);
        if (c.withGlass) DebrisEmitCount(glassType, &at, 4, nullptr, nullptr);
        DebrisDrawList(nullptr, 0);
        // Glass is drawn through list 2 and the sparks through list 0. Without glass births this
        // call adds nothing.
        DebrisDrawList(nullptr, 2);
        ASSERT_GT(Frame().vertexCount, 0) << c.name;
        NullD3DClearLog();
        Flush();
        // One lock covers both groups: the vertices of the whole frame go up together, even when
        // two draws follow.
        EXPECT_EQ(NullD3DCallCount(NULLD3D_LOCK), 1) << c.name;
        EXPECT_EQ(NullD3DCallCount(NULLD3D_STRETCHRECT), c.stretches) << c.name;
        ASSERT_EQ(NullD3DDrawCount(), c.draws) << c.name;
        for (int i = 0; i < c.draws; ++i) {
            const NullD3DDraw* draw = NullD3DDrawAt(i);
            EXPECT_EQ(draw->stride, UINT(DEBRIS_VERTEX_STRIDE));
            EXPECT_EQ(draw->declaration, ZeWin32GetVertexDeclaration(VTXDCL_LC1));
            EXPECT_EQ(draw->type, D3DPT_TRIANGLELIST);
            // Four particles of two triangles each make 8 primitives, in the textured draw and the
            // glass draw alike.
            EXPECT_EQ(draw->primitiveCount, 4u * 2u);
        }
        EXPECT_EQ(Frame().vertexCount, 0);
        // Nothing queued: nothing uploaded.
        NullD3DClearLog();
        Flush();
        EXPECT_EQ(NullD3DCallCount(NULLD3D_LOCK), 0);
    }
}

TEST_F(DebrisDrawTest, WithoutShadersGlassIsQueuedButNotDrawn) {
    ZeEffectsShutdown();
    // The level is changed between shutdown and init so that the effects are set up again under
    // it.
    ZeGpuLevel = 0;
    ZeEffectsInit();
    PtlType glass = PtlSparkType("glass");
    glass.renderKind = DEBRIS_GLASS;
    glass.drawFlag = DEBRIS_GLASS_LIST;
    const int spark = Load({PtlSparkType("spark"), glass});
    const ZeVec3 at{0, 0, 0};
    DebrisEmitCount(spark, &at, 4, nullptr, nullptr);
    DebrisEmitCount(DebrisTypeFind("glass"), &at, 4, nullptr, nullptr);
    DebrisDrawList(nullptr, 0);
    DebrisDrawList(nullptr, 2);
    // Queuing glass does not depend on shaders; the flush is what leaves out both the screen copy
    // and the glass draw.
    EXPECT_TRUE(Frame().glassQueued);
    NullD3DClearLog();
    Flush();
    EXPECT_EQ(NullD3DCallCount(NULLD3D_STRETCHRECT), 0);
    EXPECT_EQ(NullD3DDrawCount(), 1) << "the textured group only";
    ZeEffectsShutdown();
    ZeD3DCoreRelease();
}

TEST_F(DebrisDrawTest, DeviceObjectsGoBeforeAResetAndComeBackAtTheFlush) {
    const int spark = Load({PtlSparkType("spark")});
    const ZeVec3 at{0, 0, 0};
    DebrisEmitCount(spark, &at, 4, nullptr, nullptr);
    DebrisDrawList(nullptr, 0);
    Flush();
    // Counted after a first flush, because the vertex buffer and texture are made there and not at
    // setup.
    const int live = NullD3DLiveObjects(ZeD3DDevice);
    DebrisPcRelease();
    EXPECT_LT(NullD3DLiveObjects(ZeD3DDevice), live);
    // A second release in a row must find nothing left to free.
    DebrisPcRelease();
    // The emitted particles belong to the emitter, not to the device objects, so the list can be
    // drawn again without a new emission.
    DebrisDrawList(nullptr, 0);
    NullD3DClearLog();
    Flush();
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CREATEVERTEXBUFFER), 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CREATETEXTURE), 1);
    EXPECT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DLiveObjects(ZeD3DDevice), live) << "made again, nothing more";
}

TEST_F(DebrisDrawTest, AHiddenEmitterIsLeftOutOfTheDraw) {
    const int spark = Load({PtlSparkType("spark")});
    int32_t h = -1;
    DebrisEmitterCreate(&h, spark, 0, 0, 0);
    // The clock does not advance in this test, so prewarming supplies the particles to count.
    DebrisEmitterPrewarm(h, 0.0f);
    DebrisDrawList(nullptr, 0);
    const int shown = Frame().vertexCount;
    EXPECT_GT(shown, 0);
    Flush();
    DebrisEmitterHide(h, 1);
    DebrisDrawList(nullptr, 0);
    EXPECT_EQ(Frame().vertexCount, 0);
    DebrisEmitterHide(h, 0);
    DebrisDrawList(nullptr, 0);
    // The same count as before shows that hiding only skips the emitter and keeps its particles.
    EXPECT_EQ(Frame().vertexCount, shown);
}
