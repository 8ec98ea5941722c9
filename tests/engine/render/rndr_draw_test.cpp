// Drawing queued items on the null device: dispatch by type, the draw arguments of each kind of block,
// bursts, face-on quads, dynamic geometry, the fading ring and sprites, the temporary stores, geometry
// copies and the small helpers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zerndrhelp.h"
#include "rndr_fixture.h"

namespace {

// Shared helpers for drawing without the queue: they build items and face-on parts by hand and
// read back, from the null device's log, which world matrix a draw really used.
class RndrDrawTest : public RndrTest {
protected:
    // An item made the way the queue makes them, with a state block of the current camera.
    ZeRndrGeomItem MakeItem(int type, ZeGeom* geometry, ZeFaceOnPart* part, const ZeMtx* matrix, int instances = 0) {
        ZeRndrGeomItem item{};
        ZeRndrFillItem(&item, type, 0, matrix, geometry, part, 0);
        // Every item made here points at the one block_ of the fixture, so items made later refill
        // the block of earlier ones. That is harmless while the camera and item states stay the
        // same within a test.
        ZeRndrFillStateBlock(&block_);
        item.stateBlock = &block_;
        item.instanceCount = static_cast<uint16_t>(instances);
        // Comes last because the selection is handed the whole item, and so needs its state block
        // and instance count in place.
        item.effectId = ZeEffectSelect(&item);
        return item;
    }

    // A face-on part of count quads of width and height factor 1 at the object's origin.
    ZeFaceOnPart* FaceOns(ZeMtl* material, int count, uint32_t colour = 0xFFFFFFFFu) {
        // The part only points at this array, so both come from the fixture's New rather than from
        // the stack of this helper.
        ZeFaceOnItem* items = New<ZeFaceOnItem>(count);
        for (int i = 0; i < count; ++i) items[i] = ZeFaceOnItem{{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, colour};
        ZeFaceOnPart* part = New<ZeFaceOnPart>();
        part->material = material;
        part->items = items;
        part->itemCount = count;
        return part;
    }

    // Items drawn directly need an open device scene.
    void Open() { ASSERT_EQ(ZeRndrBeginFrame(1), 1); }

    // A bytewise comparison with no tolerance: 0.0 and -0.0 count as different. It suits matrices
    // that are passed through unchanged, not ones that were computed again.
    static bool SameMatrix(const D3DMATRIX& a, const ZeMtx& b) { return std::memcmp(&a, &b, sizeof b) == 0; }
    // The world a draw used: with a vertex shader the effect's world matrix (its first numeric parameter, one
    // column a register from register 0), else the world transform.
    static D3DMATRIX World(const NullD3DDraw* draw) {
        if (!draw->vertexShader) return draw->world;
        D3DMATRIX m;
        // Turns the registers back into rows: register 0 holds column 0, so a translation in x,
        // m[3][0], is read from vertexConstants[0][3].
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) m.m[row][column] = draw->vertexConstants[column][row];
        return m;
    }

    ZeRndrStateBlock block_{};
};

// A handle taken before its buffer is made resolves to nothing until the buffer is put behind it, takes
// one buffer only, and is freed like any other, filled or not.
TEST_F(RndrDrawTest, AReservedDeviceHandleResolvesOnceFilled) {
    // Counts are compared with this start value, so device objects that already exist do not
    // matter.
    const int base = ZeGeomDeviceObjectCount();
    const uint32_t handle = ZeGeomDeviceObjectReserve();
    ASSERT_NE(handle, 0u);
    // A reservation counts as an object at once, before there is a buffer behind it.
    EXPECT_EQ(ZeGeomDeviceObjectCount(), base + 1);
    EXPECT_EQ(ZeGeomIndexBufferOf(handle), nullptr);
    EXPECT_EQ(ZeGeomVertexBufferOf(handle), nullptr);
    IDirect3DIndexBuffer9* buffers[2] = {};
    for (IDirect3DIndexBuffer9*& buffer : buffers)
        ASSERT_EQ(d3dCreateIndexBuffer(16, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    EXPECT_EQ(ZeGeomDeviceObjectFill(handle, buffers[0]), 1);
    EXPECT_EQ(ZeGeomIndexBufferOf(handle), buffers[0]);
    // The handle knows the kind of its buffer: asked for a vertex buffer, it does not hand out the
    // index buffer.
    EXPECT_EQ(ZeGeomVertexBufferOf(handle), nullptr);
    // A second buffer is refused (and released), the first stays.
    EXPECT_EQ(ZeGeomDeviceObjectFill(handle, buffers[1]), 0);
    EXPECT_TRUE(reports.Has("no reserved handle")) << reports.All();
    EXPECT_EQ(ZeGeomIndexBufferOf(handle), buffers[0]);
    ZeGeomDeviceObjectRelease(handle);
    EXPECT_EQ(ZeGeomIndexBufferOf(handle), nullptr);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), base);
    // Released unfilled, and filled after its release: the buffer is released, nothing is kept.
    const uint32_t unfilled = ZeGeomDeviceObjectReserve();
    // Leaves a handle value that names nothing any more; the fill below must notice this instead
    // of reviving the entry.
    ZeGeomDeviceObjectRelease(unfilled);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), base);
    IDirect3DIndexBuffer9* late = nullptr;
    ASSERT_EQ(d3dCreateIndexBuffer(16, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &late, nullptr), D3D_OK);
    EXPECT_EQ(ZeGeomDeviceObjectFill(unfilled, late), 0);
    EXPECT_EQ(ZeGeomDeviceObjectCount(), base);
}

TEST_F(RndrDrawTest, ItemsAreDrawnByTheirType) {
    Open();
    ZeMtl* material = Material();
    ZeGeom* triangle = Triangle(material);
    ZeFaceOnPart* part = FaceOns(material, 1);
    // Two matrices in a row, because the burst types walk an array of instanceCount matrices; the
    // other types draw once, with the first.
    ZeMtx matrices[2] = {At(0, 0, 10), At(1, 0, 10)};
    struct Case {
        int type;
        int indexedDraws, upDraws, plainDraws;
        bool unknown;
    } cases[] = {
        {ZE_RNDR_RIGID, 1, 0, 0, false},
        {ZE_RNDR_SKINNED, 1, 0, 0, false},
        {ZE_RNDR_BLENDED, 1, 0, 0, false},
        {ZE_RNDR_ATTACHED, 0, 1, 0, false},
        {ZE_RNDR_BURST, 2, 0, 0, false},
        {ZE_RNDR_BURST_ATTACHED, 0, 2, 0, false},
        {1, 0, 0, 0, true},
        {8, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        // Attached types draw a face-on part and the others a geometry, so exactly one of the two
        // pointers is set.
        const bool attached = c.type == ZE_RNDR_ATTACHED || c.type == ZE_RNDR_BURST_ATTACHED;
        ZeRndrGeomItem item = MakeItem(c.type, attached ? nullptr : triangle, attached ? part : nullptr, matrices, 2);
        // Cleared after the item is made, so the counts below cover nothing but the drawing
        // itself.
        NullD3DClearLog();
        reports.Clear();
        ZeRndrItem(&item);
        EXPECT_EQ(DrawsOf(NULLD3D_DRAWINDEXEDPRIMITIVE), c.indexedDraws);
        EXPECT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVEUP), c.upDraws);
        EXPECT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVE), c.plainDraws);
        EXPECT_EQ(reports.Has("ZeRndrItem : Unknown render item type!"), c.unknown);
    }
}

// Indexed blocks draw with their stored start index and primitive count. Blocks without indices
// have the count worked out from the vertex count: the strip gives 7 - 2 = 5, the list 9 / 3 = 3,
// although both store a primitive count of 0.
TEST_F(RndrDrawTest, EachKindOfBlockIsDrawnWithItsArguments) {
    Open();
    ZeMtl* material = Material();
    struct Case {
        const char* name;
        int kind, d3dType;
        bool indices;
        int vertexCount, firstVertex, startIndex, primitives;
        NullD3DCall call;
        D3DPRIMITIVETYPE type;
        UINT start, count;
    } cases[] = {
        {"indexed list", ZEPRIM_LIST, D3DPT_TRIANGLELIST, true, 6, 4, 3, 2, NULLD3D_DRAWINDEXEDPRIMITIVE,
         D3DPT_TRIANGLELIST, 3, 2},
        {"indexed strip", ZEPRIM_STRIP, D3DPT_TRIANGLESTRIP, true, 6, 0, 1, 4, NULLD3D_DRAWINDEXEDPRIMITIVE,
         D3DPT_TRIANGLESTRIP, 1, 4},
        {"strip without indices", ZEPRIM_STRIP, D3DPT_TRIANGLESTRIP, false, 7, 2, 0, 0, NULLD3D_DRAWPRIMITIVE,
         D3DPT_TRIANGLESTRIP, 0, 5},
        {"list without indices", ZEPRIM_LIST, D3DPT_TRIANGLELIST, false, 9, 0, 0, 0, NULLD3D_DRAWPRIMITIVE,
         D3DPT_TRIANGLELIST, 0, 3},
    };
    const ZeMtx at = At(0, 0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new geometry for each case, since the block is rewritten in place.
        ZeGeom* geometry = Triangle(material);
        ZePrim* block = geometry->prims.get();
        block->kind = c.kind;
        block->d3dType = c.d3dType;
        // A null index array is what selects the non-indexed draw; kind and d3dType stay as the
        // case gives them.
        if (!c.indices) block->indices = nullptr;
        block->firstVertex = c.firstVertex;
        block->startIndex = c.startIndex;
        block->primitiveCount = c.primitives;
        block->vertexCount = c.vertexCount;
        // Block and geometry each hold a vertex count, and both are kept equal here.
        geometry->vertexCount = c.vertexCount;
        ZeRndrGeomItem item = MakeItem(ZE_RNDR_RIGID, geometry, nullptr, &at);
        NullD3DClearLog();
        EXPECT_EQ(ZeRndrItem(&item), 1);
        // An assertion and not an expectation, because the record of draw 0 is read next.
        ASSERT_EQ(NullD3DDrawCount(), 1);
        const NullD3DDraw* draw = NullD3DDrawAt(0);
        EXPECT_EQ(draw->call, c.call);
        EXPECT_EQ(draw->type, c.type);
        EXPECT_EQ(draw->start, c.start);
        EXPECT_EQ(draw->primitiveCount, c.count);
        // The first vertex is applied through the stream offset alone. First vertex 4 gives 4 x 36
        // = 144 bytes; adding it as a base vertex as well would skip those vertices twice.
        EXPECT_EQ(draw->baseVertex, 0);
        EXPECT_EQ(draw->stride, 36u);
        EXPECT_EQ(draw->offset0, 36u * c.firstVertex) << "the stream starts at the block's first vertex";
        EXPECT_TRUE(SameMatrix(World(draw), at)) << "world = the item's matrix";
    }
}

// Each case breaks one field of a good triangle, and both the rigid and the burst path must report
// it and issue no draw. The stale handle differs from the live one in a single bit; first vertex
// 0x7FFFFFFF times a stride of 36 gives an offset far beyond 32 bits.
TEST_F(RndrDrawTest, RecordsWithMissingPartsAreReportedAndNotDrawn) {
    Open();
    ZeMtl* material = Material();
    const ZeMtx at = At(0, 0, 10);
    struct Case {
        const char* name;
        void (*spoil)(ZeGeom*);
        const char* report;
        bool rigidOnly = false;  // bursts always draw indexed
    } cases[] = {
        {"no primitive block", [](ZeGeom* g) { g->prims = nullptr; }, "has no primitive block"},
        {"no vertex buffer", [](ZeGeom* g) { g->vertexBuffer = 0; }, "i don't have a vb"},
        {"a stale buffer handle", [](ZeGeom* g) { g->vertexBuffer ^= 0x100000u; }, "i don't have a vb"},
        {"a first vertex no buffer holds", [](ZeGeom* g) { g->prims->firstVertex = 0x7FFFFFFF; }, "i don't have a vb"},
        {"no index buffer", [](ZeGeom* g) { g->indexBuffer = 0; }, "i don't have an ib"},
        {"an unknown draw type", [](ZeGeom* g) { g->prims->d3dType = 7; }, "unknwon vertex type"},
        {"an unknown vertex type", [](ZeGeom* g) { g->vertexType = 2; }, "ZeVtxStride: Unknown vertex type!"},
        {"no primitives", [](ZeGeom* g) { g->prims->primitiveCount = 0; }, "is not drawn"},
        {"too few vertices",
         [](ZeGeom* g) {
             g->prims->indices = nullptr;
             // Two vertices make no triangle, either as a list (2 / 3 = 0) or as a strip (2 - 2 =
             // 0).
             g->vertexCount = 2;
         },
         "is not drawn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew so that the damage of one case does not reach the next; the two types of a
        // case share the damaged geometry.
        ZeGeom* geometry = Triangle(material);
        c.spoil(geometry);
        for (int type : {ZE_RNDR_RIGID, ZE_RNDR_BURST}) {
            if (c.rigidOnly && type == ZE_RNDR_BURST) continue;
            ZeRndrGeomItem item = MakeItem(type, geometry, nullptr, &at, 1);
            NullD3DClearLog();
            reports.Clear();
            ZeRndrItem(&item);
            EXPECT_EQ(NullD3DDrawCount(), 0);
            EXPECT_TRUE(reports.Has(c.report)) << reports.All();
        }
    }
}

TEST_F(RndrDrawTest, ABurstIsOneItemPerPartDrawnOncePerInstanceAtItsMatrix) {
    ZeGobj* object = Object({Triangle(Material())});
    const ZeMtx instances[3] = {At(-2, 0, 10), At(0, 0, 10), At(2, 0, 10)};
    // Behind the camera, so adding it returns 0 and takes no place among the instances: four are
    // offered and three are kept.
    const ZeMtx hidden = At(0, 0, -10);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrBurstObjBegin(object, nullptr), 1);
    EXPECT_EQ(ZeRndrBurstObjAdd(&instances[0]), 1);
    EXPECT_EQ(ZeRndrBurstObjAdd(&hidden), 0);
    ZeRndrBurstObjAdd(&instances[1]);
    ZeRndrBurstObjAdd(&instances[2]);
    ZeRndrBurstObjEndNoClip();
    EXPECT_FALSE(ZeRndrBurstOpen());
    ASSERT_EQ(QueuedCount(), 1);
    // Read before the frame ends, since ending it empties the queue.
    const ZeRndrGeomItem* item = QueuedItem(0);
    EXPECT_EQ(item->type, ZE_RNDR_BURST);
    EXPECT_EQ(item->instanceCount, 3);
    EXPECT_EQ(item->flags & ZE_RNDR_ITEM_INSIDE, ZE_RNDR_ITEM_INSIDE);
    NullD3DClearLog();
    ZeRndrEndFrame();
    ASSERT_EQ(DrawsOf(NULLD3D_DRAWINDEXEDPRIMITIVE), 3);
    // Matrices are kept in the order they were added, with no gap where the hidden one was
    // refused.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameMatrix(World(NullD3DDrawAt(i)), instances[i])) << "instance " << i;
}

// The frame end draws the queue through the material system's plane passes: opaque items by their
// material's key whatever order they came in, an alpha-tested material's items once more for the pixels
// that failed, then the depth-sorted items far to near. A face-on item of an alpha-tested material runs
// its own two passes and is not drawn again by the material's fail pass.
TEST_F(RndrDrawTest, AQueuedFrameIsDrawnInThePlanePassesOrder) {
    ZeMtl* late = Material();
    // The material with the higher key is queued first, so drawing in queue order would fail the
    // check below.
    late->sortId = 9;
    ZeMtl* early = Material();
    early->sortId = 2;
    // Turns on an alpha test, which gives this material's items their second draw.
    early->attrib.setAtst(5);
    ZeGobj* lateObject = Object({Triangle(late)});
    ZeGobj* earlyObject = Object({Triangle(early)});
    // No geometry at all, so the object's only item is its face-on part.
    ZeGobj* faceOnObject = Object({});
    faceOnObject->faceOns = FaceOns(early, 1);
    const ZeMtx at[5] = {At(-2, 0, 10), At(2, 0, 10), At(0, 0, 10), At(0, 0, 30), At(0, 2, 10)};
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrGobj(lateObject, &at[0], 0);
    ZeRndrGobj(earlyObject, &at[1], 0);
    ZeRndrGobj(faceOnObject, &at[4], 0);
    // Only the items queued between the two calls are depth-sorted. The near one goes in first, so
    // far before near can only come from the sort.
    ZeRndrSetDepthSort(1, 0, 0);
    ZeRndrGobj(lateObject, &at[2], 0);  // near
    ZeRndrGobj(lateObject, &at[3], 0);  // far
    ZeRndrSetDepthSort(0, 0, 0);
    ASSERT_EQ(QueuedCount(), 5);
    NullD3DClearLog();
    ZeRndrEndFrame();
    std::vector<const ZeMtx*> order;
    for (int i = 0; i < NullD3DDrawCount(); ++i) {
        // Face-on quads go out as user-pointer draws with their vertices already in world space;
        // they cannot be told by their matrix and are counted separately below.
        if (NullD3DDrawAt(i)->call != NULLD3D_DRAWINDEXEDPRIMITIVE) continue;
        // All five matrices differ, so a match names exactly one queued item.
        for (const ZeMtx& m : at)
            if (SameMatrix(World(NullD3DDrawAt(i)), m)) order.push_back(&m);
    }
    // Key 2 comes first, at[1] once for its test pass and once for its fail pass, then key 9 with
    // at[0], then the sorted items at depth 30 and depth 10.
    EXPECT_EQ(order, (std::vector<const ZeMtx*>{&at[1], &at[1], &at[0], &at[3], &at[2]}));
    EXPECT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVEUP), 2) << "the face-on quad's test and fail passes, once each";
    EXPECT_EQ(QueuedCount(), 0) << "the frame's lists are emptied";
}

// What the device held for an item's draw: the vertex shader of its last draw, and after it the textures,
// the world transform and every constant register.
struct DeviceAtDraw {
    IDirect3DVertexShader9* vertexShader;
    IDirect3DBaseTexture9* textures[4];
    float world[16];
    std::vector<float> vertexConstants, pixelConstants;
    // Compares member by member, the vectors in every element; the textures and the shader are
    // compared by address only.
    bool operator==(const DeviceAtDraw&) const = default;
};

// The flush calls plain function pointers, which cannot capture anything, so the noted draws are
// kept in globals that the test clears first.
std::vector<DeviceAtDraw> s_atDraws;
std::vector<ZeRndrGeomItem*> s_drawnItems;

DeviceAtDraw DeviceNow() {
    DeviceAtDraw at{};
    const int draws = NullD3DDrawCount();
    // Taken from the log and not from the device: a lone draw has its shader unbound again
    // afterwards, while inside a run it can still be bound, and that difference is not to count.
    at.vertexShader = draws ? NullD3DDrawAt(draws - 1)->vertexShader : nullptr;
    for (DWORD stage = 0; stage < 4; ++stage) {
        ZeD3DDevice->GetTexture(stage, &at.textures[stage]);
        // GetTexture adds a reference, which is given back at once; the pointer is kept only to be
        // compared.
        if (at.textures[stage]) at.textures[stage]->Release();
    }
    D3DMATRIX world;
    ZeD3DDevice->GetTransform(D3DTS_WORLD, &world);
    std::memcpy(at.world, &world, sizeof at.world);
    const float* vertex = NullD3DShaderConstants(ZeD3DDevice, 0);
    const float* pixel = NullD3DShaderConstants(ZeD3DDevice, 1);
    // Four floats a register: 256 registers give 1,024 floats for the vertex shader, and 224 give
    // 896 for the pixel shader.
    at.vertexConstants.assign(vertex, vertex + 256 * 4);
    at.pixelConstants.assign(pixel, pixel + 224 * 4);
    return at;
}

// Stands in for the flush's item call. It notes the device straight after each draw, before the
// next item can change it, and passes on the result of the draw.
int DrawAndNoteTheDevice(ZeRndrGeomItem* item) {
    const int drawn = ZeRndrItem(item);
    s_drawnItems.push_back(item);
    s_atDraws.push_back(DeviceNow());
    return drawn;
}

// Items one after another in a material's run share their effect's pass and upload only their matrices;
// each must still be drawn with the device as drawing it alone leaves it. The run holds items under two
// state blocks (the item alpha changes between them), two materials and a lit material's items.
TEST_F(RndrDrawTest, ItemsOfARunAreDrawnWithTheDeviceAsEachAloneLeavesIt) {
    ZeMtl* plain = Material();
    ZeMtl* lit = Material();
    lit->sortId = 4;
    // Lighting gives this material more values to upload than the plain one, so a value left over
    // from the other run would show.
    lit->attrib.setLighting(1);
    lit->diffuse[0] = 0.25f;
    ZeGobj* plainObject = Object({Triangle(plain)});
    ZeGobj* litObject = Object({Triangle(lit)});
    const ZeMtx at[6] = {At(-2, 0, 10), At(2, 0, 10), At(0, 1, 12), At(0, -1, 9), At(1, 1, 11), At(-1, -1, 14)};
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrGobj(plainObject, &at[0], 0);
    ZeRndrGobj(litObject, &at[1], 0);
    ZeRndrGobj(plainObject, &at[2], 0);
    // Plain and lit items are queued on both sides of this change, so each material's run has to
    // cross from one state block to another.
    ZeRndrSetItemAlpha(0.5f);
    ZeRndrGobj(plainObject, &at[3], 0);
    ZeRndrGobj(litObject, &at[4], 0);
    ZeRndrSetItemAlpha(-1.0f);
    ZeRndrGobj(litObject, &at[5], 0);
    std::vector<ZeMtl*> materialOf;
    std::vector<ZeRndrGeomItem*> queued;
    // The item does not lead back to its material here, so the pairs are noted now; ending the
    // frame empties the lists.
    for (const Queued& q : QueuedItems()) {
        queued.push_back(q.item);
        materialOf.push_back(q.material);
    }
    ASSERT_EQ(queued.size(), 6u);

    s_atDraws.clear();
    s_drawnItems.clear();
    // Only the draw call is replaced. The depth call stays the renderer's own, so sorting is not
    // affected.
    const ZeMtlItemCalls calls = {DrawAndNoteTheDevice, ZeRndrItemDepth};
    ZeMtlSetItemCalls(&calls);
    ZeRndrEndFrame();
    // Takes the noting call out again, so that later frames do not add to the lists.
    ZeMtlSetItemCalls(nullptr);
    const std::vector<DeviceAtDraw> inRuns = s_atDraws;
    ASSERT_EQ(inRuns.size(), 6u);

    // The same items drawn one by one, each after its material, in the order the runs drew them.
    std::vector<ZeRndrGeomItem> items;
    std::vector<ZeRndrStateBlock> blocks;
    std::vector<ZeMtl*> materials;
    // Items and state blocks are copied by value, so the second drawing does not rest on queue
    // records that a new frame may fill again.
    for (ZeRndrGeomItem* item : s_drawnItems) {
        items.push_back(*item);
        blocks.push_back(*item->stateBlock);
        for (size_t i = 0; i < queued.size(); ++i)
            if (queued[i] == item) materials.push_back(materialOf[i]);
    }
    // Proves that each drawn item was found among the queued ones exactly once; otherwise the
    // indices of the three lists would not match.
    ASSERT_EQ(materials.size(), 6u);
    Open();
    for (size_t i = 0; i < items.size(); ++i) {
        // The pointer is set here and not while copying: blocks is now complete, whereas an
        // element's address could have changed while the vector was still growing.
        items[i].stateBlock = &blocks[i];
        ZeMtlApply(materials[i]);
        ZeMtlSetAlphaTest(materials[i]);
        ZeRndrItem(&items[i]);
        // Matrices, lights, textures and every constant must agree, so a value that a run wrongly
        // skipped shows up even if this draw would not read it.
        EXPECT_TRUE(DeviceNow() == inRuns[i]) << "item " << i << " of the runs";
    }
    ZeRndrEndFrame();
    EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();
}

// Runs of several materials one after another keep their effect's shaders bound between them, each run
// drawing with them bound; the flush's end unbinds them, as drawing an item alone does.
TEST_F(RndrDrawTest, AFlushOfManyRunsDrawsEachWithItsShadersAndEndsWithNoneBound) {
    std::vector<ZeGobj*> objects;
    for (int m = 0; m < 3; ++m) {
        ZeMtl* material = Material();
        // Keys 1, 2 and 3 keep the materials in separate runs, and the different cull values make
        // the device states change between them.
        material->sortId = static_cast<int16_t>(m + 1);
        material->attrib.setCull(static_cast<uint32_t>(m));
        objects.push_back(Object({Triangle(material)}));
    }
    const ZeMtx at = At(0, 0, 10);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    for (ZeGobj* object : objects) ZeRndrGobj(object, &at, 0);
    NullD3DClearLog();
    ZeRndrEndFrame();
    ASSERT_EQ(DrawsOf(NULLD3D_DRAWINDEXEDPRIMITIVE), 3);
    // The log holds the shader bound at the time of each draw, while the two checks after it ask
    // the device for what is bound now.
    for (int i = 0; i < NullD3DDrawCount(); ++i) EXPECT_NE(NullD3DDrawAt(i)->vertexShader, nullptr) << "draw " << i;
    EXPECT_EQ(NullD3DVertexShader(ZeD3DDevice), nullptr);
    EXPECT_EQ(NullD3DPixelShader(ZeD3DDevice), nullptr);
}

// Draws the item through a call other than ZeRndrItem itself, which makes the flush close each run's pass.
int DrawThroughAnotherCall(ZeRndrGeomItem* item) { return ZeRndrItem(item); }

// What each draw since the log was cleared read: its vertex stream and the digest of the device's state.
struct DrawnWith {
    NullD3DCall call;
    UINT start, primitiveCount, stride;
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexBuffer9* stream0;
    UINT offset0;
    // One number for the device's state at the draw, which lets two frames be compared draw by
    // draw without storing every state and constant.
    uint64_t stateDigest;
    bool operator==(const DrawnWith&) const = default;
};
// Copies the log into values, because the next recorded frame replaces it and the test compares
// two frames with each other.
std::vector<DrawnWith> DrawsWith() {
    std::vector<DrawnWith> draws;
    for (int i = 0; i < NullD3DDrawCount(); ++i) {
        const NullD3DDraw* d = NullD3DDrawAt(i);
        draws.push_back(
            {d->call, d->start, d->primitiveCount, d->stride, d->declaration, d->stream0, d->offset0, d->stateDigest});
    }
    return draws;
}

// Draws the item alone: its effect set up whole, and its pass closed after it.
int DrawAlone(ZeRndrGeomItem* item) {
    // Ending the run first closes any pass the item before left open. The run is begun again after
    // the draw, so that the flush, which still believes itself inside a run, can end it as usual.
    ZeRndrRunEnd();
    const int drawn = ZeRndrItem(item);
    ZeRndrRunBegin();
    return drawn;
}

// A flush draws a bucket's items in one loop, which draws an item in the pass the item before left open
// only when nothing but its matrix differs. Between two items of the first geometry, the middle one
// differs from them in one thing each; every draw must find the device as when each item is set up
// alone.
TEST_F(RndrDrawTest, ABucketsItemsDrawAsItemsSetUpAlone) {
    ZeMtl* material = Material();
    ZeGeom* first = Triangle(material);
    // Copies the geometry and its block, so the copy still names the buffers of the first one. The
    // change is applied last and can reach both, which leaves each case with a single difference
    // from the items around it.
    auto copyOfFirst = [&](auto change) {
        ZeGeom* geometry = New<ZeGeom>();
        *geometry = *first;
        ZePrim* block = New<ZePrim>();
        *block = *first->prims.get();
        geometry->prims = block;
        change(geometry, block);
        return geometry;
    };
    struct Case {
        const char* name;
        ZeGeom* middle;
        bool mirrored;  // the middle item is queued under the mirrored item word (a state block of its own)
    } cases[] = {
        {"nothing but the matrix", first, false},
        {"the part of another model", copyOfFirst([](ZeGeom*, ZePrim*) {}), false},
        {"its own buffers", Triangle(material, 0xFF00FF00u), false},
        {"its first vertex", copyOfFirst([](ZeGeom*, ZePrim* b) { b->firstVertex = 3; }), false},
        {"its start index", copyOfFirst([](ZeGeom*, ZePrim* b) { b->startIndex = 3; }), false},
        {"no indices", copyOfFirst([](ZeGeom*, ZePrim* b) { b->indices = nullptr; }), false},
        {"its state block", first, true},
    };
    const ZeMtx at[3] = {At(-1, 0, 10), At(0, 1, 11), At(1, 0, 12)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZeGobj* objects[3] = {Object({first}), Object({c.middle}), Object({first})};
        // The same geometry is put into several objects. Cutting the link leaves each object with
        // one part, so that three objects give exactly three draws.
        for (ZeGobj* object : objects) object->geoms.get()->next = nullptr;
        auto drawFrame = [&] {
            // Switched on for each frame anew; the list returned must hold this frame's draws
            // alone, as the size check of 3 requires.
            NullD3DRecordDraws(1);
            EXPECT_EQ(ZeRndrBeginFrame(1), 1);
            for (int i = 0; i < 3; ++i) {
                // The word is 1 for the middle item only: i = 1 sets it and i = 2 puts it back to
                // 0, so the first and last items have equal states.
                if (c.mirrored && i > 0) ZeRndrSetItemWord(i == 1 ? 1u : 0u);
                ZeRndrGobj(objects[i], &at[i], 0);
            }
            ZeRndrEndFrame();
            return DrawsWith();
        };
        // Its result is dropped. It brings the device to the state a frame leaves behind, so both
        // compared frames start from the same place.
        drawFrame();
        const std::vector<DrawnWith> inOneLoop = drawFrame();
        // The second frame draws the same objects, but with every item set up from nothing; any
        // difference in a draw means the shared pass left out something that item needed.
        const ZeMtlItemCalls calls = {DrawAlone, ZeRndrItemDepth};
        ZeMtlSetItemCalls(&calls);
        const std::vector<DrawnWith> alone = drawFrame();
        ZeMtlSetItemCalls(nullptr);
        NullD3DRecordDraws(0);
        ASSERT_EQ(inOneLoop.size(), 3u);
        EXPECT_TRUE(inOneLoop == alone);
        EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();
        // Reports of one case are cleared so that they are not counted against the next.
        reports.Clear();
    }
}

// A flush's next run takes up the previous run's pass, setting only its own material's values; each draw
// must still find the device as when every run sets its effect up whole. The materials differ in all a
// set-up reads from them (lighting and colour, texture offsets, blending, culling, an alpha test with its
// fail pass), under a plain and under a mirrored item word (the cull turned round); each material's items
// have their own vertex buffer, and the lights differ from the previous frame's. The last materials give
// the values of the one before them under other device states, then differ from it in one input each.
TEST_F(RndrDrawTest, RunsTakingUpThePreviousRunsPassDrawAsRunsSetUpWhole) {
    // Applied in steps: material 8 gets the first change, material 9 the first two, material 10
    // all three. Each therefore differs from the one before it by just one entry.
    const std::function<void(ZeMtl*)> laterChanges[] = {
        [](ZeMtl* m) {
            m->attrib.setAlpha(0);
            m->attrib.setCull(2);
        },
        [](ZeMtl* m) { m->diffuse[2] = 0.5f; },
        [](ZeMtl* m) { m->vOffset = 0.5f; },
    };
    constexpr int kFirstMaterials = 8;
    // 8 + 3 = 11 materials.
    constexpr int kMaterials = kFirstMaterials + static_cast<int>(std::size(laterChanges));
    std::vector<ZeGobj*> objects;
    for (int m = 0; m < kMaterials; ++m) {
        // Materials 8 to 10 are built with the values of material 7, and only the changes below
        // tell them apart.
        const int base = std::min(m, kFirstMaterials - 1);
        ZeMtl* material = Material();
        material->sortId = static_cast<int16_t>(m + 1);
        material->attrib.setLighting(base == 3 ? 2 : 1);
        // Steps of an eighth, which floats hold exactly. Base 2 gives 0.25 and 0.75, base 7 gives
        // 0.875 and 0.125, so no two of the first eight share a colour.
        material->diffuse[0] = 0.125f * static_cast<float>(base);
        material->diffuse[1] = 1.0f - 0.125f * static_cast<float>(base);
        material->uOffset = 0.25f * static_cast<float>(base);
        material->attrib.setAlpha(static_cast<uint32_t>(base % 3));
        // Integer division first: bases 0 to 7 give 0, 0, 1, 1, 2, 2, 0, 0, so the cull both stays
        // and changes from one run to the next.
        material->attrib.setCull(static_cast<uint32_t>(base / 2 % 3));
        // True for bases 1 and 5 only, with reference values 41 and 45 and afail 0 and 1. Base 7
        // gives 3, so the last three materials have no alpha test.
        if (base % 4 == 1) {
            material->attrib.setAtst(5);
            material->attrib.setAlphaRef(40u + static_cast<uint32_t>(base));
            material->attrib.setAfail(static_cast<uint32_t>(base / 4));
        }
        // m - base is 0 for the first eight materials, so the loop does nothing for them.
        for (int change = 0; change < m - base; ++change) laterChanges[change](material);
        objects.push_back(Object({Triangle(material)}));
    }
    const ZeMtx at[2] = {At(-1, 0, 10), At(1, 0, 12)};
    auto drawFrame = [&](float lightColour) {
        const ZeVec3 directions[3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
        const float colours[4][4] = {
            {lightColour, 1, 1, 1}, {0, lightColour, 0, 1}, {0, 0, 1, 1}, {0.25f, 0.25f, 0.25f, 1}};
        ZeRndrSetLights(directions, colours);
        NullD3DRecordDraws(1);
        EXPECT_EQ(ZeRndrBeginFrame(1), 1);
        for (int m = 0; m < kMaterials; ++m) {
            // Hits m = 0 and m = 4 only. The word set at 4 stays for all later materials,
            // including the last three, until it is put back after the loop.
            if (m % (kFirstMaterials / 2) == 0 && m < kFirstMaterials)
                ZeRndrSetItemWord(m == 0 ? 0u : 1u);  // a state block each half of the first materials
            for (const ZeMtx& matrix : at) ZeRndrGobj(objects[static_cast<size_t>(m)], &matrix, 0);
        }
        ZeRndrSetItemWord(0);
        ZeRndrEndFrame();
        return DrawsWith();
    };

    // The first frame starts from the device as set-up left it, the others from a frame's end; the lights
    // change after it, the state blocks' places staying.
    drawFrame(0.5f);
    const std::vector<DrawnWith> sharedPasses = drawFrame(0.75f);
    // Has the same effect on the screen as the usual call, but being another function it keeps the
    // flush from carrying a pass over to the next run.
    const ZeMtlItemCalls calls = {DrawThroughAnotherCall, ZeRndrItemDepth};
    ZeMtlSetItemCalls(&calls);
    // The light colour is the same as in the frame it is compared with, so only the way the
    // effects are set up differs.
    const std::vector<DrawnWith> wholeSetUps = drawFrame(0.75f);
    ZeMtlSetItemCalls(nullptr);
    NullD3DRecordDraws(0);

    // Two items a material, twice over for the alpha-tested ones.
    ASSERT_EQ(sharedPasses.size(), 2u * (kMaterials + 2));
    EXPECT_TRUE(sharedPasses == wholeSetUps);
    // Draws come in pairs that share a material and pass, so a step of 2 compares each pair with
    // the one before. This guards the comparison above: a digest blind to material values would
    // make any two frames look equal.
    for (size_t i = 2; i < sharedPasses.size(); i += 2)
        EXPECT_NE(sharedPasses[i].stateDigest, sharedPasses[i - 2].stateDigest)
            << "draw " << i << " shows its material";
    EXPECT_EQ(reports.Lines().size(), 0u) << reports.All();
}

// A material's stage texture set while a pass is left open waits only for that pass: when the next run's
// first item closes it instead (an effect without a texture of its own), the item finds the material's.
TEST_F(RndrDrawTest, AStageTextureHeldForAnOpenPassIsSetWhenThePassCloses) {
    ZeMtl* first = Material();
    // Lighting makes the two items choose different effects, which is what forces the open pass to
    // close rather than be taken up.
    first->attrib.setLighting(1);
    ZeMtl* next = Material();
    const ZeMtx at = At(0, 0, 10);
    ZeRndrGeomItem opener = MakeItem(ZE_RNDR_RIGID, Triangle(first), nullptr, &at);
    ZeRndrGeomItem plain = MakeItem(ZE_RNDR_RIGID, Triangle(next), nullptr, &at);
    // Set by hand after MakeItem, whose selection would otherwise decide the effect.
    plain.effectId = 22;  // binds no texture
    ASSERT_NE(ZeShaderGet(opener.effectId), ZeShaderGet(plain.effectId));
    // Gives back the reference GetTexture added and returns the bare pointer, which is only tested
    // for null.
    auto stage0 = [] {
        IDirect3DBaseTexture9* texture = nullptr;
        ZeD3DDevice->GetTexture(0, &texture);
        if (texture) texture->Release();
        return texture;
    };
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // The order matters: the outer pair spans several runs, so ending the first inner run leaves
    // its pass open for the next one. Without the outer pair there would be no open pass to hold a
    // texture for.
    ZeRndrRunsBegin();
    ZeRndrRunBegin();
    ASSERT_EQ(ZeRndrItem(&opener), 1);
    ZeRndrRunEnd();
    ASSERT_NE(stage0(), nullptr) << "the opening pass binds its texture";
    // Called while the first pass is still open; this is the moment at which the new material's
    // stage texture is held back.
    ZeMtlApply(next);
    ZeRndrRunBegin();
    ASSERT_EQ(ZeRndrItem(&plain), 1);
    // If the held texture were dropped on closing, stage 0 would still show the one the first pass
    // bound.
    EXPECT_EQ(stage0(), nullptr) << "the untextured material's stage";
    ZeRndrRunEnd();
    ZeRndrRunsEnd();
    ZeRndrEndFrame();
}

TEST_F(RndrDrawTest, TheBurstFlushesAt128AndAnEmptyBurstTakesNothing) {
    ZeGobj* object = Object({Triangle(Material())});
    const ZeMtx at = At(0, 0, 10);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrBurstObjBegin(object, nullptr);
    // One short of the limit: the instances are still being gathered, and nothing is in the queue.
    for (int i = 0; i < 127; ++i) ZeRndrBurstObjAdd(&at);
    EXPECT_EQ(QueuedCount(), 0);
    ZeRndrBurstObjAdd(&at);  // the 128th
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(QueuedItem(0)->instanceCount, 128);
    EXPECT_TRUE(ZeRndrBurstOpen()) << "reopened";
    // The full stream was queued as one item, and a new empty one for the same object took its
    // place without another begin.
    EXPECT_EQ(ZeRndrBurstCount(), 0);
    ZeRndrBurstObjAdd(&at);
    EXPECT_EQ(ZeRndrBurstCount(), 1) << "the 129th is the first of the new stream";
    ZeRndrBurstObjEndNoClip();
    EXPECT_EQ(QueuedCount(), 2);

    // Both the matrix store and the item store are compared, because a burst that reserved space
    // at begin would have to hand it back.
    const int slots = ZeRndrMatrixSlotsFree();
    const int items = ZeRndrItemsFree();
    ZeRndrBurstObjBegin(object, nullptr);
    ZeRndrBurstObjEndNoClip();
    EXPECT_EQ(ZeRndrMatrixSlotsFree(), slots);
    EXPECT_EQ(ZeRndrItemsFree(), items);
    reports.Clear();
    EXPECT_EQ(ZeRndrBurstObjAdd(&at), 0);
    EXPECT_TRUE(reports.Has("ZeRndrBurstObjAdd without ZeRndrBurstObjBegin"));
    ZeRndrBurstObjBegin(object, nullptr);
    // The second begin is reported and opens nothing extra; the single end below is enough to
    // close the stream.
    ZeRndrBurstObjBegin(object, nullptr);
    EXPECT_TRUE(reports.Has("Attempted to open more than one burst render stream"));
    ZeRndrBurstObjEndNoClip();
    ZeRndrEndFrame();
}

TEST_F(RndrDrawTest, ABurstsFaceOnPartsAreDrawnAtEachInstance) {
    // With no geometry, the burst consists of the face-on part alone and makes one item for both
    // instances.
    ZeGobj* object = Object({});
    object->faceOns = FaceOns(Material(), 1);
    const ZeMtx instances[2] = {At(-3, 0, 10), At(3, 0, 10)};
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrBurstObjBegin(object, nullptr);
    ZeRndrBurstObjAdd(&instances[0]);
    ZeRndrBurstObjAdd(&instances[1]);
    ZeRndrBurstObjEndNoClip();
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(QueuedItem(0)->type, ZE_RNDR_BURST_ATTACHED);
    NullD3DClearLog();
    reports.Clear();
    ZeRndrEndFrame();
    EXPECT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVEUP), 2);
    EXPECT_FALSE(reports.Has("Unknown render item type"));
    // Vertex 2 is the upper right corner: 3 from the matrix plus a half-width of 0.5. The array is
    // filled again for each instance, so it shows the last one.
    EXPECT_NEAR(ZeRndrFaceOnVertices()[2].position.x, 3.5f, 1e-4f) << "the last quad is at the second instance";
}

TEST_F(RndrDrawTest, FaceOnQuadsFaceTheCameraAtTheScaleOfTheirMatrix) {
    Open();
    ZeFaceOnPart* part = FaceOns(Material(), 1, 0x80FFFFFFu);
    // Scale 2 and width factor 1 give a half-size of 0.5 x 1 x 2 = 1 around (0, 0, 10).
    const ZeMtx scaled = At(0, 0, 10, 2.0f);
    ZeRndrGeomItem item = MakeItem(ZE_RNDR_ATTACHED, nullptr, part, &scaled);
    NullD3DClearLog();
    ZeRndrItem(&item);
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->stride, 24u);
    EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 2u);
    const ZeVtxLC1* v = ZeRndrFaceOnVertices();
    // Two triangles that share the diagonal, written out as six vertices without indices. The u
    // axis runs against x: the left edge has u = 1 and the right edge u = 0.
    const ZeVec3 expected[6] = {{-1, 1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}, {-1, -1, 10}, {1, -1, 10}};
    const float uv[6][2] = {{1, 0}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].position.x, expected[i].x, 1e-4f) << "half-size 1: 0.5 x scale 2";
        EXPECT_NEAR(v[i].position.y, expected[i].y, 1e-4f);
        EXPECT_NEAR(v[i].position.z, expected[i].z, 1e-4f);
        EXPECT_EQ(v[i].u, uv[i][0]);
        EXPECT_EQ(v[i].v, uv[i][1]);
        EXPECT_EQ(v[i].colour, 0x80FFFFFFu);
    }
    // The vertices already contain the item's matrix. If the draw set it as the world too,
    // position and scale would be applied twice.
    ZeMtx identity;
    ZeMtxIdentity(&identity);
    EXPECT_TRUE(SameMatrix(World(NullD3DDrawAt(0)), identity)) << "the quads are in world space";
}

// An alpha test adds a second draw, except under blend 10, which draws once whatever the
// material's test says. The quad count matters separately: 1,500 quads do not fit into the array
// and are split.
TEST_F(RndrDrawTest, FaceOnPassesFollowTheMaterialsAlphaTestAndBlendMode) {
    Open();
    struct Case {
        int blend, atst, quads;
        int draws;
        DWORD alphaTest;
    } cases[] = {
        {0, 1, 1, 1, 0},                       // no test: one draw
        {0, 5, 1, 2, 1},                       // tested: a second draw for the pixels that failed
        {10, 1, 1, 1, 1},                      // blend 10: the test turned on at greater-or-equal 128
        {10, 5, 1, 1, 1}, {0, 1, 1500, 2, 0},  // more quads than the array holds: two calls
    };
    const ZeMtx at = At(0, 0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " atst " << c.atst << " quads " << c.quads);
        ZeMtl* material = Material();
        material->attrib.setAlpha(static_cast<uint32_t>(c.blend));
        material->attrib.setAtst(static_cast<uint32_t>(c.atst));
        ZeRndrGeomItem item = MakeItem(ZE_RNDR_ATTACHED, nullptr, FaceOns(material, c.quads), &at);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
        NullD3DClearLog();
        ZeRndrItem(&item);
        EXPECT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVEUP), c.draws);
        DWORD alphaTest = 0, zwrite = 1;
        // Read after the item, so this checks the states its last draw left on the device.
        d3dGetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
        d3dGetRenderState(D3DRS_ZWRITEENABLE, &zwrite);
        EXPECT_EQ(alphaTest, c.alphaTest);
        // The material itself asks for no test here, so function and reference must come from the
        // blend mode.
        if (c.blend == 10 && c.atst == 1) {
            DWORD function = 0, reference = 0;
            d3dGetRenderState(D3DRS_ALPHAFUNC, &function);
            d3dGetRenderState(D3DRS_ALPHAREF, &reference);
            EXPECT_EQ(function, DWORD(D3DCMP_GREATEREQUAL));
            EXPECT_EQ(reference, 128u);
        }
        if (c.quads > ZE_RNDR_FACEON_QUADS) {
            // Two triangles a quad: the first call takes a full array, the second the remainder of
            // the 1,500.
            EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 2u * ZE_RNDR_FACEON_QUADS);
            EXPECT_EQ(NullD3DDrawAt(1)->primitiveCount, 2u * (c.quads - ZE_RNDR_FACEON_QUADS));
        }
    }
}

TEST_F(RndrDrawTest, DynamicGeometryIsCopiedRedBlueSwappedAndDrawnFromTheSharedBuffer) {
    ZeMtl* material = Material();
    ZeVtxTC1 strip[4];
    // Corners in zigzag order, (0,0), (1,0), (0,1), (1,1), as a strip needs them; all at depth 5.
    for (int i = 0; i < 4; ++i)
        strip[i] = ZeVtxTC1{{float(i % 2), float(i / 2), 5.0f}, {0, 0, -1}, 0xFF0000FFu, 0.0f, 0.0f};
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // Two vertices make no triangle. The call still returns 1, so the result does not tell whether
    // something was queued.
    EXPECT_EQ(ZeRndrDynGeom(strip, material, nullptr, 2), 1);
    EXPECT_EQ(QueuedCount(), 0) << "fewer than 3 vertices";
    const ZeMtx moved = At(0, 0, 5);
    EXPECT_EQ(ZeRndrDynGeom(strip, material, nullptr, 4), 1);
    EXPECT_EQ(ZeRndrDynGeom(strip, material, &moved, 4), 1);
    EXPECT_EQ(strip[0].colour, 0xFF0000FFu) << "the caller's vertices are not changed";
    ASSERT_EQ(QueuedCount(), 2);
    const ZeRndrGeomItem* first = QueuedItem(0);
    const ZeRndrGeomItem* second = QueuedItem(1);
    EXPECT_EQ(first->type, ZE_RNDR_DYNAMIC);
    EXPECT_EQ(first->effectId, 10);
    // Without a matrix the item points at the shared identity instead of using up a matrix of its
    // own.
    EXPECT_EQ(first->matrix, ZeRndrIdentity());
    EXPECT_FLOAT_EQ(second->matrix->m[3][2], 5.0f);
    // Position and matrix both count: vertex 0 has z = 5, and the second item's matrix moves it by
    // another 5 to 10.
    EXPECT_FLOAT_EQ(ZeRndrItemDepth(first), 5.0f) << "the depth of the first vertex";
    EXPECT_FLOAT_EQ(ZeRndrItemDepth(second), 10.0f);
    NullD3DClearLog();
    ZeRndrEndFrame();
    ASSERT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVE), 2);
    // Strips lie one after another in one buffer: 4 vertices x 36 bytes put the second at byte
    // 144.
    EXPECT_EQ(NullD3DDrawAt(1)->offset0, 4u * 36u) << "the second strip starts at store position 4";
    EXPECT_EQ(NullD3DDrawAt(1)->type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(NullD3DDrawAt(1)->primitiveCount, 2u);
    IDirect3DVertexBuffer9* buffer = ZeGeomVertexBufferOf(ZeRndrDynBufferHandle());
    ASSERT_NE(buffer, nullptr);
    void* data = nullptr;
    ASSERT_TRUE(SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)));
    // Both strips of four vertices, read back from the start of the buffer.
    ZeVtxTC1 stored[8];
    std::memcpy(stored, data, sizeof stored);
    buffer->Unlock();
    // Entry 5 is vertex 1 of the second strip. Red and blue have changed places, 0xFF0000FF to
    // 0xFFFF0000, while x is still the caller's 1, as the matrix is not applied to stored
    // vertices.
    EXPECT_EQ(stored[5].colour, 0xFFFF0000u) << "the device's ARGB";
    EXPECT_EQ(stored[5].position.x, 1.0f);
}

TEST_F(RndrDrawTest, DynamicGeometryStopsAtItsLimitsAndStartsAgainEachFrame) {
    ZeMtl* material = Material();
    // Static because 6,000 vertices of 36 bytes are 216,000 bytes, a lot for the stack. The
    // contents, all zero, do not matter: only the counts are tested.
    static ZeVtxTC1 many[6000];
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    for (int i = 0; i < MAX_DYNAMICGEOMS; ++i) ZeRndrDynGeom(many, material, nullptr, 3);
    EXPECT_EQ(QueuedCount(), MAX_DYNAMICGEOMS);
    reports.Clear();
    // A refused strip also returns 1; the report and the unchanged queue are the only signs of it.
    EXPECT_EQ(ZeRndrDynGeom(many, material, nullptr, 3), 1);
    EXPECT_TRUE(reports.Has("MAX_DYNAMICGEOMS limit reached"));
    EXPECT_EQ(QueuedCount(), MAX_DYNAMICGEOMS) << "nothing is queued after the report";
    ZeRndrEndFrame();

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrDynGeomsLeft(), MAX_DYNAMICGEOMS);
    EXPECT_EQ(ZeRndrDynStorePosition(), 0);
    // 6,000 + 4,000 fill the store to the last vertex, which must still be accepted. Only the 3
    // vertices after that go over, and this frame is far from the limit on the number of strips.
    ZeRndrDynGeom(many, material, nullptr, 6000);
    ZeRndrDynGeom(many, material, nullptr, 4000);
    EXPECT_EQ(ZeRndrDynStorePosition(), ZE_RNDR_DYN_BUFFER_VERTICES);
    reports.Clear();
    ZeRndrDynGeom(many, material, nullptr, 3);
    EXPECT_TRUE(reports.Has("10000 limit vertex reached"));
    EXPECT_EQ(QueuedCount(), 2);
    // Empties the queue first, so that ending the frame draws none of these strips.
    ZeMtlClearBuckets();
    ZeRndrEndFrame();
}

TEST_F(RndrDrawTest, TheFadingRingOverwritesItsOldestQuadsAfterFadingThem) {
    const ZeMtx ground = At(0, 0, 10);
    // One more than the ring's 64 places; the loop index is passed along as the word, so each
    // entry can be recognised.
    for (int i = 0; i < 65; ++i) ZeRndrFadingQuadAdd(&ground, 1.0f, 2.0f, 1, 1, static_cast<uint32_t>(i));
    const ZeRndrFadingQuad* ring = ZeRndrFadingQuadRing();
    EXPECT_EQ(ring[0].word, 64u) << "the 65th overwrote the first";
    // 65 writes into 64 places leave the next write at 65 - 64 = 1, the oldest entry.
    EXPECT_EQ(ZeRndrFadingQuadWriteIndex(), 1);
    // The eight entries next to be overwritten, 1 to 8, have started to fade; entry 9 still has
    // its full 16. A quad is thus already fading when its place is taken.
    for (int ahead = 0; ahead < 8; ++ahead) EXPECT_LE(ring[1 + ahead].countdown, 15) << ahead;
    EXPECT_EQ(ring[9].countdown, 16);
    // The corner lies 1.5 in x and 3 in z from the matrix origin (0, 0, 10), one and a half times
    // the 1 and 2 passed in.
    EXPECT_FLOAT_EQ(ring[0].corners[0].x, 1.5f);
    EXPECT_FLOAT_EQ(ring[0].corners[0].z, 13.0f);
    EXPECT_EQ(ring[0].uvSet, 4);

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrFadingQuads(nullptr, nullptr, nullptr);
    EXPECT_EQ(QueuedCount(), 0) << "without a material the ring only ages";
    // Only entries that have started to fade count down, from 15 to 14; an entry at 16 waits there
    // until the writer comes near.
    EXPECT_EQ(ring[1].countdown, 14);
    EXPECT_EQ(ring[9].countdown, 16);
    // Only entries 4 to 7 are filled, and the quads above carry uvSet 4.
    const float u[8] = {0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.4f};
    const float v[8] = {0, 0, 0, 0, 0.5f, 0.6f, 0.7f, 0.8f};
    ZeRndrFadingQuads(Material(), u, v);
    // Fading quads are queued like the others, so the full ring gives 64 items.
    EXPECT_EQ(QueuedCount(), 64);
    ZeMtlClearBuckets();
    ZeRndrEndFrame();
}

TEST_F(RndrDrawTest, SpritesFollowTheirCurveAndEndWithTheirCountdown) {
    ZeVec3 position{1.0f, 2.0f, 3.0f};
    ZeRndrSpriteAdd(&position, 1.0f, 0.0f, 100, 0xFF112233u);
    EXPECT_EQ(position.y, 2.0f) << "the caller's vector is not changed";
    // A reference into the sprite table, so the checks below see each update without fetching the
    // sprite again.
    const ZeRndrSprite& sprite = ZeRndrSprites()[0];
    // The stored copy is raised by 0.01 in y.
    EXPECT_FLOAT_EQ(sprite.position.y, 2.01f);
    struct Step {
        int ticks;
        int countdown;
        float value;
        uint32_t alpha;
    } steps[] = {{10, 90, 0.9f, 102}, {40, 50, 0.5f, 170}, {60, 0, 0.5f, 170}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ticks);
        ZeRndrSpritesUpdate(s.ticks);
        EXPECT_EQ(sprite.countdown, s.countdown);
        EXPECT_NEAR(sprite.value, s.value, 1e-5f);
        // Only the top byte, the alpha, follows the curve; the lower three bytes stay the caller's
        // colour.
        EXPECT_EQ(sprite.currentColour >> 24, s.alpha);
        EXPECT_EQ(sprite.currentColour & 0xFFFFFFu, 0x112233u);
    }
    // Lands in slot 0 again, because the first sprite's countdown has reached 0 and a slot at 0
    // counts as free.
    ZeRndrSpriteAdd(&position, 1.0f, 0.0f, 60, 0xFF000000u);
    ZeRndrPauseStep(1);
    ZeRndrClockStep(0.5f);
    EXPECT_EQ(ZeRndrSprites()[0].countdown, 60) << "paused";
    ZeRndrPauseStep(0);
    ZeRndrClockStep(0.5f);
    // 0.5 s x 60 = 30 ticks, so 60 becomes 30; the half second stepped while paused is not made up
    // for.
    EXPECT_EQ(ZeRndrSprites()[0].countdown, 30) << "frame time x 60 ticks";
    // Slot 0 is still in use, so this loop offers at least two sprites more than there is room
    // for.
    for (int i = 0; i < ZE_RNDR_SPRITES + 1; ++i) ZeRndrSpriteAdd(&position, 0, 0, 10, 0);
    int used = 0;
    for (int i = 0; i < ZE_RNDR_SPRITES; ++i) used += ZeRndrSprites()[i].countdown != 0;
    EXPECT_EQ(used, ZE_RNDR_SPRITES) << "with none free nothing is added";
}

// The matrix and vertex stores follow the same rules, so one table of function pointers runs both.
// The lambdas only turn the differing pointer types into void*.
TEST_F(RndrDrawTest, TemporaryStoresRefuseOverflowAndOverReleaseWithoutChangingTheirCounts) {
    struct Store {
        const char* name;
        void* (*alloc)(int);
        void (*release)(int);
        int (*used)();
        const char* full;
        const char* over;
    } stores[] = {
        {"matrices", [](int n) -> void* { return ZeRndrTempMtxAlloc(n); }, ZeRndrTempMtxRelease, ZeRndrTempMtxUsed,
         "Not enough temp matrices in buffer", "Tried to release too many temp matrices"},
        {"vertices", [](int n) -> void* { return ZeRndrTempVtxAlloc(n); }, ZeRndrTempVtxRelease, ZeRndrTempVtxUsed,
         "Not enough temp vertices in buffer", "Tried to release too many temp vertices"},
    };
    for (const Store& s : stores) {
        SCOPED_TRACE(s.name);
        reports.Clear();
        EXPECT_EQ(s.alloc(2560), nullptr);
        EXPECT_TRUE(reports.Has(s.full));
        // A refused request takes nothing, not even the part that would have fitted.
        EXPECT_EQ(s.used(), 0);
        // 2,000 + 559 = 2,559, the most a store gives out; both blocks must be had at the same
        // time and must not be the same.
        void* first = s.alloc(2000);
        void* second = s.alloc(559);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        reports.Clear();
        EXPECT_EQ(s.alloc(1), nullptr) << "at most 2,559 at a time";
        EXPECT_TRUE(reports.Has(s.full));
        // One more than is in use. The whole release is refused rather than cut down to what is
        // there, so the count stays at 2,559.
        s.release(2560);
        EXPECT_TRUE(reports.Has(s.over));
        EXPECT_EQ(s.used(), 2559);
        s.release(2559);
        EXPECT_EQ(s.used(), 0);
    }
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    reports.Clear();
    // Worked back from the size of the store: 516 units come off before the rest is divided by 4.
    // A request for 0 then fails, so a request needs room even when it asks for nothing.
    EXPECT_NE(ZeRndrBlendDeformerAlloc((ZE_RNDR_DEFORMER_UNITS - 516) / 4), nullptr) << "exactly the space";
    EXPECT_EQ(ZeRndrBlendDeformerAlloc(0), nullptr);
    EXPECT_NE(ZeRndrBlendWeightsAlloc(ZE_RNDR_BLEND_WEIGHTS), nullptr);
    EXPECT_EQ(ZeRndrBlendWeightsAlloc(1), nullptr);
    // One refusal from each store; both use the same message.
    EXPECT_EQ(reports.Count("No free blend shape deformer weights"), 2);
    ZeRndrEndFrame();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_NE(ZeRndrBlendWeightsAlloc(1), nullptr) << "refilled at begin";
    ZeRndrEndFrame();
}

// Builds a source with every kind of attached data, duplicates it, and checks for each part
// whether it was copied or handed over. Material, vertex buffer and created index arrays move to
// the copy; records, blend shapes and the following geometries are copied.
TEST_F(RndrDrawTest, ADuplicatedGeometryOwnsEveryPartOfItself) {
    ZeGeom* source = Triangle(Material());
    ZeMtl* material = source->material.get();
    ZePrim* indexed = ZePrimCreate(6, ZEPRIM_STRIP);
    ASSERT_NE(indexed, nullptr);
    // Marks a block created at run time. The triangle's own block has an index marker instead of
    // an index array, and the copy treats the two differently.
    EXPECT_EQ(indexed->made, 255);
    for (int i = 0; i < 6; ++i) indexed->indices.get()[i] = static_cast<uint16_t>(i);
    ZeGeomAddPrim(source, indexed);
    ZeGeomVertexRecord* records = New<ZeGeomVertexRecord>(3);
    for (int i = 0; i < 3; ++i) {
        // The records lie in one array and are also linked in order, so a copy has to point its
        // links into its own array and not back at the source.
        records[i].next = i < 2 ? &records[i + 1] : nullptr;
        records[i].countA = 2;
        records[i].countB = 1;
        uint32_t* a = New<uint32_t>(2);
        // Each record carries its own number, so a mix-up between records would be seen.
        a[0] = a[1] = static_cast<uint32_t>(i);
        records[i].wordsA = a;
        records[i].wordsB = New<uint32_t>(1);
    }
    source->vertexRecords = records;
    ZeGeomBlendShapes* shapes = New<ZeGeomBlendShapes>();
    shapes->shapeCount = 2;
    // 2 shapes x 3 vertices = 6 deltas; entry 3 is the first one of shape 1.
    ZeVec3* deltas = New<ZeVec3>(6);
    deltas[3] = {4.0f, 4.0f, 4.0f};
    shapes->deltas = deltas;
    shapes->shapeWords = New<uint32_t>(2);
    source->blendShapes = shapes;
    // A following geometry, to show that the duplicate covers the whole chain and not just its
    // first member.
    source->next = Part(material);

    ZeGeom* copy = ZeGeomDuplicate(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->material.get(), material) << "the copy takes the material";
    // The source is left without material and index -1, so only one geometry refers to the
    // material and it is not given up twice.
    EXPECT_EQ(source->material.get(), nullptr);
    EXPECT_EQ(source->materialIndex, -1);
    EXPECT_EQ(source->vertexBuffer, 0u) << "the source gives up its buffer";
    EXPECT_NE(copy->vertexBuffer, 0u);
    ASSERT_TRUE(copy->next);
    EXPECT_NE(copy->next.get(), source->next.get());
    // The second block in the chain is the one added above; the first is the triangle's own.
    ZePrim* copiedIndexed = copy->prims->next.get();
    ASSERT_NE(copiedIndexed, nullptr);
    EXPECT_NE(copiedIndexed, indexed);
    ASSERT_TRUE(copiedIndexed->indices);
    EXPECT_EQ(copiedIndexed->indices.get()[5], 5);
    EXPECT_FALSE(indexed->indices) << "the source's index array moved to the copy";
    EXPECT_EQ(copy->prims->indices.offset(), uint32_t(ZE_PRIM_INDEX_MARKER)) << "a file block's marker is kept";
    ZeGeomVertexRecord* copiedRecords = copy->vertexRecords.get();
    ASSERT_NE(copiedRecords, records);
    // The link must lead to the neighbour inside the copied array; a plain byte copy would still
    // point at the source's records.
    EXPECT_EQ(copiedRecords[0].next.get(), &copiedRecords[1]);
    EXPECT_EQ(copiedRecords[2].next.get(), nullptr);
    EXPECT_NE(copiedRecords[1].wordsA.get(), records[1].wordsA.get());
    EXPECT_EQ(copiedRecords[1].wordsA.get()[1], 1u);
    const ZeGeomBlendShapes* copiedShapes = copy->blendShapes.get();
    ASSERT_NE(copiedShapes, shapes);
    EXPECT_NE(copiedShapes->deltas.get(), deltas);
    // The shape pointers are set up for the copy: shape 1 points at delta 1 x 3 of the copied
    // array, where the (4, 4, 4) was stored.
    EXPECT_EQ(copiedShapes->shapes.get()[1].get(), copiedShapes->deltas.get() + 3) << "shape 1 starts 3 vertices on";
    EXPECT_EQ(copiedShapes->shapes.get()[1]->x, 4.0f);

    // Counts no allocation can hold (a file's) copy nothing rather than overflow their sizes.
    ZeGeom* huge = Triangle(material);
    // 2 to the power 29 vertices: at 8 bytes or more each, the size no longer fits into 32 bits.
    // The geometry itself is still copied, only this array is left out.
    huge->vertexCount = 0x20000000;
    huge->vertexRecords16 = New<uint8_t>(16);
    ZeGeom* hugeCopy = ZeGeomDuplicate(huge);
    ASSERT_NE(hugeCopy, nullptr);
    EXPECT_EQ(hugeCopy->vertexRecords16.get(), nullptr);
}

TEST_F(RndrDrawTest, VertexStrides) {
    // Pairs of vertex type and bytes a vertex. Types 0 and 2 both give 0, but only 2 is reported
    // as unknown.
    const int strides[][2] = {{0, 0},   {1, 12},  {3, 160}, {17, 16},  {75, 36},  {81, 24},
                              {83, 28}, {89, 36}, {93, 56}, {217, 44}, {221, 64}, {2, 0}};
    for (const auto& s : strides) {
        reports.Clear();
        EXPECT_EQ(ZeVtxStride(s[0]), s[1]) << s[0];
        EXPECT_EQ(reports.Has("ZeVtxStride: Unknown vertex type!"), s[0] == 2);
    }
}

TEST_F(RndrDrawTest, LinesAndStripsDrawAtOnceWithoutChangingTheCallersVertices) {
    Open();
    // Three floats of position, three of normal, a colour and two texture coordinates: 12 + 12 + 4
    // + 8 = 36 bytes, the stride checked below.
    ZeVtxTC1 line[2] = {{{0, 0, 0}, {0, 0, 1}, 0xFF00FF00u, 0, 0}, {{1, 0, 0}, {0, 0, 1}, 0xFF00FF00u, 0, 0}};
    const ZeMtx moved = At(0, 0, 10);
    NullD3DClearLog();
    EXPECT_EQ(ZeRndrLine3d(line, nullptr, &moved), 1);
    EXPECT_EQ(line[0].position.z, 0.0f);
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->type, D3DPT_LINELIST);
    EXPECT_EQ(NullD3DDrawAt(0)->stride, 36u);
    ZeMtx identity;
    ZeMtxIdentity(&identity);
    // The line is moved in a copy of its vertices, so the device's world must not move it a second
    // time.
    EXPECT_TRUE(SameMatrix(World(NullD3DDrawAt(0)), identity));

    // Seven values of four bytes each, which makes the stride of 28 checked below.
    ZeVtxTLTC1 strip[4] = {};
    for (int i = 0; i < 4; ++i) strip[i] = ZeVtxTLTC1{float(i % 2) * 10, float(i / 2) * 10, 0.5f, 1.0f, 0, 0, 0};
    NullD3DClearLog();
    ZeRndrTriStrip3d(strip, 4, &moved, nullptr);
    EXPECT_EQ(strip[3].z, 0.5f) << "the strip is transformed in a copy";
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->stride, 28u);
    // A strip of 4 vertices gives 4 - 2 = 2 triangles.
    EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 2u);
}

TEST_F(RndrDrawTest, LinesDrawAsOneLineListWithTheStatesSetOnce) {
    Open();
    ZeVtxTC1 lines[5] = {};
    // An odd number on purpose: 5 vertices make 2 lines and leave one over.
    for (int i = 0; i < 5; ++i) lines[i] = {{float(i), 0, 10}, {0, 0, 1}, 0xFF0000FFu, 0, 0};
    NullD3DClearLog();
    ZeRndrLines3d(lines, 5, nullptr);
    ASSERT_EQ(NullD3DDrawCount(), 1) << "one draw for every line";
    EXPECT_EQ(NullD3DDrawAt(0)->type, D3DPT_LINELIST);
    EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 2u) << "the odd last vertex is left out";
    EXPECT_EQ(lines[0].colour, 0xFF0000FFu) << "the caller's vertices are not swapped in place";

    NullD3DClearLog();
    // One vertex is no whole line and a null array has none to read; both calls return without
    // touching the device.
    ZeRndrLines3d(lines, 1, nullptr);
    ZeRndrLines3d(nullptr, 4, nullptr);
    EXPECT_EQ(NullD3DDrawCount(), 0);

    // One line more than the capacity. The lines that fit are drawn and the rest is dropped with a
    // report, rather than being sent in a second call.
    std::vector<ZeVtxTC1> many(ZE_RNDR_LINES3D_MAX + 2, lines[0]);
    reports.Clear();
    NullD3DClearLog();
    ZeRndrLines3d(many.data(), int(many.size()), nullptr);
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, UINT(ZE_RNDR_LINES3D_MAX / 2));
    EXPECT_TRUE(reports.Has("ZeRndrLines3d")) << "the capacity is reported";
}

TEST_F(RndrDrawTest, SmallHelpers) {
    Open();
    const ZeVec3 lo{0, 0, 0}, hi{1, 2, 3};
    // The second round uses the same corner twice, giving a box without size; its edges are not
    // filtered out, so the count stays at 12.
    for (const ZeVec3* top : {&hi, &lo}) {
        NullD3DClearLog();
        ZeDrawWireBox(&lo, top, nullptr, 0xFFFFFFFFu);
        ASSERT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVEUP), 1) << "one line list";
        EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 12u) << "12 lines, zero-length ones too";
    }
    NullD3DClearLog();
    ZeDrawMarker3d(0, 0, 10, 2, 2, 2, 0, 0, 0, 0, 0, 0xFFFFFFFFu, Material());
    ASSERT_EQ(DrawsOf(NULLD3D_DRAWPRIMITIVEUP), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 12u);

    // Bits 1, 2 and 4 stand for x, y and z at or above the upper corner; 8, 0x10 and 0x20 for at
    // or below the lower one. The border counts as outside: (0.5, 2, 0) has y on the upper and z
    // on the lower side, 2 + 0x20 = 0x22.
    struct Outcode {
        ZeVec3 p;
        int code;
    } outcodes[] = {{{0.5f, 1, 1}, 0}, {{2, 3, 4}, 7},       {{-1, -1, -1}, 0x38},
                    {{1, 1, 1}, 1},    {{0, 0.5f, 5}, 0x0C}, {{0.5f, 2, 0}, 0x22}};
    for (const Outcode& o : outcodes) EXPECT_EQ(ZeBoxOutcode(&o.p, &hi, &lo), o.code) << o.p.x << o.p.y << o.p.z;
    reports.Clear();
    // The 0 returned here is also the code of a point inside the box, so only the report tells a
    // missing point from an inner one.
    EXPECT_EQ(ZeBoxOutcode(nullptr, &hi, &lo), 0);
    EXPECT_TRUE(reports.Has("ZeBoxOutcode"));

    alignas(16) uint8_t packet[64] = {};
    reports.Clear();
    // Ending without a begin hands back the pointer it was given and writes nothing.
    EXPECT_EQ(DmaTag_End(packet + 32), packet + 32);
    EXPECT_TRUE(reports.Has("Attempted to DmaTag_End without Begin or Add"));
    EXPECT_EQ(packet[0], 0) << "no tag without a packet";
    DmaTag_Begin(packet);
    DmaTag_End(packet + 32);
    // The first two bytes, low byte first, hold the count of 16-byte units after the tag itself:
    // (32 - 16) / 16 = 1.
    EXPECT_EQ(packet[0] | packet[1] << 8, 1);

    ZeMtx markerMatrix = At(10, 0, 0);
    ZeCameraMarkerSetMatrix(&markerMatrix);
    // Order matters: the matrix is set first, then the marker is frozen while its bounds are
    // worked out, and it is released again before they are read.
    ZeCameraMarkerFreeze(1);
    const ZeVec3 size{2, 2, 2};
    ZeCameraMarkerBounds(&size);
    ZeCameraMarkerFreeze(0);
    ZeVec3 gotSize, offset;
    ZeCameraMarkerGet(&gotSize, &offset);
    EXPECT_EQ(gotSize.x, 2.0f);
    EXPECT_NEAR(offset.x, 10.0f - 1.0f, 1e-5f) << "centre 10 less half the size";
    // The same rule as in x, with a centre of (1.6 - 0.1) / 2 = 0.75 instead: 0.75 less half the
    // size, 1, gives -0.25.
    EXPECT_NEAR(offset.z, (1.6f - 0.1f) / 2 - 1.0f, 1e-5f);
}

TEST_F(RndrDrawTest, TheNodeListFreesEveryNodeWithoutAReport) {
    ZeGobjNode nodes[3] = {};
    for (ZeGobjNode& node : nodes) {
        node.object = Object({Triangle(Material())});
        // Nodes are linked by address and live on this test's stack, so the list has to be emptied
        // before the test returns.
        ZeGobjLink(&node);
    }
    EXPECT_EQ(ZeGobjLiveCount(), 3);
    // Taking out the middle node checks that its neighbours are joined up: the walk in
    // ZeGobjFreeAll must still reach both of the others.
    ZeGobjFree(&nodes[1]);
    EXPECT_EQ(ZeGobjLiveCount(), 2);
    reports.Clear();
    ZeGobjFreeAll();
    EXPECT_EQ(ZeGobjLiveCount(), 0);
    EXPECT_FALSE(reports.Has("assert"));
}

}  // namespace
