// The render queue on the null device: pools and frames, culling, bucket choice, levels of detail,
// jointed models and hierarchies, item depth, fog and clears.
#include <cstring>
#include <utility>
#include <vector>

#include "engine/render/zeapieffects.h"
#include "engine/render/zerndrrec.h"
#include "rndr_fixture.h"

namespace {

// It adds nothing to RndrTest and exists to give these tests their own suite name; the helpers
// below take a plain RndrTest pointer, so they rely on the base fixture alone.
class RndrQueueTest : public RndrTest {};

// Queues objects of parts each (all in view) and returns the items the material list received.
int QueueObjects(RndrTest* test, int objects, int partsEach, ZeMtl* material) {
    // The objects share one matrix ten units down z, so each passes culling and takes one slot.
    // The result is the whole list's length, so anything queued before the call is counted too.
    std::vector<ZeGobj*> made;
    for (int o = 0; o < objects; ++o) {
        ZeGobj* object = test->Object({});
        // The link starts at the object's list head and then moves to each new part's next field,
        // so parts stay in creation order. With partsEach at 0 the head is left as Object made it
        // and the object brings no items.
        ZePtr32<ZeGeom>* link = &object->geoms;
        for (int p = 0; p < partsEach; ++p) {
            ZeGeom* part = test->Part(material);
            *link = part;
            link = &part->next;
        }
        made.push_back(object);
    }
    const ZeMtx at = RndrTest::At(0.0f, 0.0f, 10.0f);
    for (ZeGobj* object : made) ZeRndrGobj(object, &at, 0);
    return RndrTest::QueuedCount();
}

// Each row overruns one pool by a known amount. 4000 objects of 2 parts ask for 8000 items, so
// 4096 are queued and 8000 - 4096 = 3904 are reported, while their 4000 slots still fit. 6145
// objects without parts use no items but miss one slot, which puts the slot pool at 6144.
TEST_F(RndrQueueTest, PoolsGiveItemsAndSlotsUntilTheyRunOutAndReportEachPartLeftOut) {
    struct Case {
        int objects, partsEach;
        int items;          // queued
        int noItemReports;  // "No free geom item slots!"
        int noSlotReports;  // "No free matrix slots!"
    } cases[] = {
        {1, 3, 3, 0, 0},          {4096, 1, 4096, 0, 0}, {4097, 1, 4096, 1, 0},  // the 4,097th part
        {1, 4099, 4096, 3, 0},  // the parts after it are tried and skipped too
        {6145, 0, 0, 0, 1},     // one matrix slot per object
        {4000, 2, 4096, 3904, 0},
    };
    ZeMtl* material = Material();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objects << " objects of " << c.partsEach << " parts");
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        // Cleared after the begin, so that the counts below cover only what queuing the objects
        // reports.
        reports.Clear();
        EXPECT_EQ(QueueObjects(this, c.objects, c.partsEach, material), c.items);
        EXPECT_EQ(reports.Count("ZeRndrGobj : No free geom item slots!"), c.noItemReports);
        EXPECT_EQ(reports.Count("ZeRndrGobj : No free matrix slots!"), c.noSlotReports);
        // The buckets are emptied before the end, so the end has none of these thousands of items
        // to draw and the next row counts from zero.
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
    }
}

TEST_F(RndrQueueTest, EveryBeginRefillsThePoolsAndASecondBeginDropsTheOpenFramesItems) {
    ZeMtl* material = Material();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // 5000 objects outrun the 4096 items but not the slots. An object takes its matrix slot even
    // when its part gets no item, so the slot count falls by the full 5000.
    QueueObjects(this, 5000, 1, material);
    EXPECT_EQ(ZeRndrItemsFree(), 0);
    EXPECT_EQ(ZeRndrMatrixSlotsFree(), ZE_RNDR_MATRIX_SLOTS - 5000);
    ZeRndrEndFrame();
    EXPECT_EQ(QueuedCount(), 0) << "the end draws and empties the list";

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrItemsFree(), ZE_RNDR_ITEMS);
    EXPECT_EQ(ZeRndrMatrixSlotsFree(), ZE_RNDR_MATRIX_SLOTS);
    QueueObjects(this, 3, 1, material);
    ASSERT_EQ(QueuedCount(), 3);
    // The 5000 objects above left reports behind; clearing them here ties the assert found below
    // to the second begin.
    reports.Clear();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1) << "a second begin without an end";
    EXPECT_TRUE(reports.Has("assert"));
    EXPECT_EQ(QueuedCount(), 0) << "the open frame's items are dropped, not re-linked";
    EXPECT_EQ(ZeRndrItemsFree(), ZE_RNDR_ITEMS);
    ZeRndrEndFrame();

    // Items queued outside any frame live in the slots the next begin hands out again: the begin drops
    // them, so the frame's own items of that material are each listed once.
    QueueObjects(this, 2, 1, material);
    // Two items are listed although no frame is open: queuing does not depend on a begin, which is
    // why the begin has to empty the list itself.
    ASSERT_EQ(QueuedCount(), 2);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_EQ(QueueObjects(this, 3, 1, material), 3);
    ZeRndrEndFrame();
}

// Items queued in a glowing material join the bloom list, which the bloom pass reads after the frame's
// last pass: until the post-process has read it, later begins take items and slots below them.
TEST_F(RndrQueueTest, GlowItemsJoinTheBloomListAndKeepTheirPoolsUntilThePostProcess) {
    ZeMtl* plain = Material();
    ZeMtl* glowing = Material();
    // A non-zero first file value is what makes this material glow here; the plain one keeps the
    // value that Material gave it.
    glowing->fileValues[0] = 1.0f;
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // The plain items are queued first on purpose: they lie ahead of the glowing ones in the pool,
    // so holding the three glow items holds these two as well. That is why the next begin has 5
    // fewer items and slots, not 3.
    QueueObjects(this, 2, 1, plain);
    QueueObjects(this, 3, 1, glowing);
    EXPECT_EQ(ZeMtlBloomItemCount(), 3);
    ZeRndrEndFrame();
    EXPECT_EQ(ZeMtlBloomItemCount(), 3) << "the frame's draw leaves the list for the bloom pass";
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrItemsFree(), ZE_RNDR_ITEMS - 5) << "the glow items are not handed out again";
    EXPECT_EQ(ZeRndrMatrixSlotsFree(), ZE_RNDR_MATRIX_SLOTS - 5);
    // A dynamic strip in a glowing material keeps its vertices in the store too.
    ZeVtxTC1 strip[4] = {};
    // Four vertices move the store position from 0 to 4. Because the material glows, the following
    // begin must leave the position at 4 instead of rewinding it, or new strips would overwrite
    // vertices the bloom pass has yet to read.
    ZeRndrDynGeom(strip, glowing, nullptr, 4);
    EXPECT_EQ(ZeRndrDynStorePosition(), 4);
    ZeRndrEndFrame();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrDynStorePosition(), 4);
    ZeRndrEndFrame();
    // Reading the bloom list is what releases the held items, slots and vertices. An end followed
    // by a begin does not, as the frames above show.
    ZeEffectsPostProcess();
    EXPECT_EQ(ZeMtlBloomItemCount(), 0);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrItemsFree(), ZE_RNDR_ITEMS) << "refilled once the list is read";
    EXPECT_EQ(ZeRndrDynStorePosition(), 0);
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, AFailedDeviceBeginLeavesNoFrameOpen) {
    // The failure is armed for a single BeginScene call, so the second begin below goes through on
    // the same device.
    NullD3DFailCall(NULLD3D_BEGINSCENE, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(ZeRndrBeginFrame(1), 0);
    EXPECT_EQ(ZeRndrInFrame(), 0);
    reports.Clear();
    // If the failed begin had left its frame marked as open, this one would raise the assert that
    // a begin without an end raises.
    EXPECT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_FALSE(reports.Has("assert")) << "the failed begin left no frame open";
    ZeRndrEndFrame();
}

// The return value is the cull result: 0 for hidden and 2 for partly visible. With culling off the
// hidden object is queued, yet 0 still comes back, so a caller cannot read 0 as "nothing was
// queued".
TEST_F(RndrQueueTest, CullOffQueuesAHiddenObjectAsWhollyVisibleAndStillReturnsItsCullResult) {
    ZeGobj* object = Object({Part(Material())});
    const ZeMtx behind = At(0.0f, 0.0f, -10.0f);
    const ZeMtx partly = At(0.0f, 0.0f, 1.0f);  // across the near plane
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrGobj(object, &behind, 7), 0);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_EQ(ZeRndrGobj(object, &partly, 7), 2);
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(QueuedItem(0)->flags & ZE_RNDR_ITEM_INSIDE, 0u) << "partly visible: clipping needed";

    ZeRndrSetCullOff(1);
    EXPECT_EQ(ZeRndrGobj(object, &behind, 7), 0);
    ASSERT_EQ(QueuedCount(), 2);
    const ZeRndrGeomItem* item = QueuedItem(1);
    // The item is marked as fully inside although it lies behind the camera: with culling off the
    // clip result is not carried into the flags.
    EXPECT_EQ(item->flags & ZE_RNDR_ITEM_INSIDE, ZE_RNDR_ITEM_INSIDE);
    EXPECT_EQ(item->type, ZE_RNDR_RIGID);
    EXPECT_EQ(item->itemValue, 7u);
    EXPECT_EQ(item->fixedWord, 1);
    EXPECT_EQ(item->matrix->m[3][2], -10.0f) << "the matrix is copied into a slot";
    // The item points at its own slot and not at the caller's matrix, so a caller may change or
    // discard its matrix once the call returns.
    EXPECT_NE(item->matrix, &behind);
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, ItemsKeepTheCameraAndSettingsTheyWereQueuedUnder) {
    ZeGobj* object = Object({Part(Material())});
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrSetDepthSort(1, 11, 22);
    ZeRndrSetItemFlag8(1);
    ZeRndrSetItemAlpha(0.5f);
    ZeRndrGobj(object, &at, 0);
    // The view is read before the camera moves, to have something to compare with the item's block
    // afterwards.
    ZeMtx firstView;
    ZeCameraGetViewMtx(&firstView);
    // Moving the camera back by 5 would put the object at depth 15. The item must still give 10,
    // because its depth comes from the view stored in its state block.
    SetCamera({0.0f, 0.0f, -5.0f});
    ZeRndrSetItemAlpha(-1.0f);
    const ZeRndrGeomItem* item = QueuedItem(0);
    EXPECT_EQ(item->flags, uint32_t(ZE_RNDR_ITEM_INSIDE | ZE_RNDR_ITEM_DEPTH_SORTED | ZE_RNDR_ITEM_FLAG8));
    EXPECT_EQ(item->wordA, 11u);
    EXPECT_EQ(item->wordB, 22u);
    EXPECT_EQ(std::memcmp(&item->stateBlock->view, &firstView, sizeof firstView), 0);
    EXPECT_EQ(item->stateBlock->itemAlpha, 0.5f);
    EXPECT_FLOAT_EQ(ZeRndrItemDepth(item), 10.0f) << "depth under the block's view, not the camera's now";
    ZeRndrEndFrame();
    // Depth sorting and flag 8 are not switched off by hand: the new item carries the inside flag
    // alone because the begin dropped the other two. A caller has to set them again in each frame.
    ZeRndrBeginFrame(1);
    ZeRndrGobj(object, &at, 0);
    EXPECT_EQ(QueuedItem(0)->flags, uint32_t(ZE_RNDR_ITEM_INSIDE)) << "the begin clears the flags template";
    ZeRndrEndFrame();
}

// Items queued under the same camera and lighting share one state block; a change of either gives the
// next item a block of its own and leaves the earlier items' block as it was.
TEST_F(RndrQueueTest, ItemsShareAStateBlockUntilTheCameraOrALightingValueChanges) {
    ZeGobj* object = Object({Part(Material())});
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    struct Change {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing and can act
        // only through global settings.
        void (*apply)();
    };
    const Change changes[] = {
        {"camera",
         [] {
             SetCamera({0.0f, 0.0f, -1.0f});
         }},
        {"item alpha", [] { ZeRndrSetItemAlpha(0.25f); }},
        {"lights",
         [] {
             const ZeVec3 directions[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
             const float colours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}};
             ZeRndrSetLights(directions, colours);
         }},
        {"auxiliary matrix",
         [] {
             const ZeMtx m = At(1.0f, 2.0f, 3.0f);
             ZeRndrSetAuxMatrix(&m);
         }},
        {"item word", [] { ZeRndrSetItemWord(7); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrGobj(object, &at, 0);
        ZeRndrGobj(object, &at, 0);
        const ZeRndrStateBlock* shared = QueuedItem(0)->stateBlock;
        EXPECT_EQ(QueuedItem(1)->stateBlock, shared);
        // A copy by value, because the pointer alone could not show whether a later change had
        // written into the shared block.
        const ZeRndrStateBlock before = *shared;
        change.apply();
        ZeRndrGobj(object, &at, 0);
        ZeRndrGobj(object, &at, 0);
        const ZeRndrStateBlock* next = QueuedItem(2)->stateBlock;
        EXPECT_NE(next, shared);
        EXPECT_EQ(QueuedItem(3)->stateBlock, next);
        EXPECT_EQ(std::memcmp(shared, &before, sizeof before), 0)
            << "the earlier items keep what they were queued under";
        // The local block starts uninitialised and the whole of it is compared with memcmp, so the
        // fill has to write every byte, padding included, for the comparison to hold.
        ZeRndrStateBlock now;
        ZeRndrFillStateBlock(&now);
        EXPECT_EQ(std::memcmp(next, &now, sizeof now), 0);
        ZeRndrEndFrame();
        // Puts the camera, item alpha, auxiliary matrix and item word back, so that one row's
        // change does not carry over into the next row.
        SetCamera({0.0f, 0.0f, 0.0f});
        ZeRndrSetItemAlpha(-1.0f);
        ZeRndrSetAuxMatrix(nullptr);
        ZeRndrSetItemWord(0);
    }
}

// The choice runs in a fixed order: the override, then the object table if one is set and the
// material's index is not 0, then the default, then the part's own material. A null table entry
// ends the search and drops the item; it does not fall through to the default.
TEST_F(RndrQueueTest, TheBucketIsTheOverrideTheObjectTableTheDefaultOrTheOwnMaterial) {
    ZeMtl* own = Material(1);
    ZeMtl* indexed = Material(2);
    // Index 3 selects table[3], the one entry the rows fill or leave null. The own material keeps
    // its index of 0 and so passes the table by.
    indexed->objectIndex = 3;
    ZeMtl* override = Material(3);
    ZeMtl* fallback = Material(4);
    ZeMtl* tableEntry = Material(5);
    // The override and the table's entry choose the effect by a kind with its own rule; the part's own
    // material takes the plain rules.
    override->fxKind = 130;
    tableEntry->fxKind = 130;
    ZeMtl* table[4] = {nullptr, nullptr, nullptr, nullptr};
    struct Case {
        const char* name;
        ZeMtl* partMaterial;
        bool useOverride, useTable, tableHasEntry, useDefault;
        ZeMtl* expected;  // null: dropped
    } cases[] = {
        {"own", own, false, false, false, false, own},
        {"default over own", own, false, false, false, true, fallback},
        {"override over all", indexed, true, true, true, true, override},
        {"table entry", indexed, false, true, true, true, tableEntry},
        {"null table entry drops", indexed, false, true, false, true, nullptr},
        {"index 0 skips the table", own, false, true, true, false, own},
        {"no table: default", indexed, false, false, false, true, fallback},
    };
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table[3] = c.tableHasEntry ? tableEntry : nullptr;
        ZeRndrSetMtlOverride(c.useOverride ? override : nullptr);
        ZeRndrSetObjectMtlTable(c.useTable ? table : nullptr);
        ZeRndrSetDefaultMtl(c.useDefault ? fallback : nullptr);
        // A new object is made for each row, since a part carries its material from the moment it
        // is created.
        ZeGobj* object = Object({Part(c.partMaterial)});
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrGobj(object, &at, 0);
        // The item leaves the pool before the material is chosen, so a part dropped for a null
        // table entry still costs one item.
        EXPECT_EQ(ZeRndrItemsFree(), ZE_RNDR_ITEMS - 1) << "the item is taken either way";
        if (c.expected) {
            ASSERT_EQ(QueuedCount(), 1);
            EXPECT_EQ(QueuedMaterial(0), c.expected);
            const ZeRndrGeomItem* item = QueuedItem(0);
            // The selection is repeated while this row's override and table are still in force;
            // asking after the next row had changed them could give another effect.
            EXPECT_EQ(item->effectId, ZeEffectSelect(item)) << "the effect of the kind material the settings give";
        } else {
            EXPECT_EQ(QueuedCount(), 0);
        }
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
    }
}

// Each item reaches its material's bucket in its plane, whatever came before it: runs of one material,
// a return to an earlier one, a material moved to another plane mid-frame, and a new frame whose
// buckets were emptied.
TEST_F(RndrQueueTest, ItemsJoinTheirMaterialsBucketAcrossRunsPlaneMovesAndFrames) {
    ZeMtl* a = Material(1);
    ZeMtl* b = Material(2);
    ZeGobj* objectA = Object({Part(a)});
    ZeGobj* objectB = Object({Part(b)});
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    const auto queue = [&](ZeGobj* object, uint32_t value) { ZeRndrGobj(object, &at, value); };
    // Reads the list as pairs of material and item value. The values number the calls, so the
    // result shows both the order of the buckets and the order within each.
    const auto order = [] {
        std::vector<std::pair<ZeMtl*, uint32_t>> seen;
        for (const Queued& q : QueuedItems()) seen.push_back({q.material, q.item->itemValue});
        return seen;
    };
    // The plane sits in bits 4 to 11 of the flags, so plane 5 is written as 0x050 and the other
    // bits are kept.
    const auto setPlane = [](ZeMtl* material, int plane) {
        material->flags = static_cast<uint16_t>((material->flags & ~0xFF0u) | (static_cast<uint32_t>(plane) << 4));
    };

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    queue(objectA, 1);
    queue(objectA, 2);
    queue(objectB, 3);
    queue(objectA, 4);
    setPlane(a, 5);
    queue(objectA, 5);
    queue(objectB, 6);
    using Seen = std::vector<std::pair<ZeMtl*, uint32_t>>;
    // In plane 0 the buckets stand in order of first use: a with 1, 2 and 4, then b with 3 and 6.
    // Value 5 was queued after a moved to plane 5, so it comes last, while a's earlier items stay
    // where they were.
    EXPECT_EQ(order(), (Seen{{a, 1}, {a, 2}, {a, 4}, {b, 3}, {b, 6}, {a, 5}}));
    ZeMtlClearBuckets();
    ZeRndrEndFrame();

    // The material returns to plane 0 only after its buckets were emptied. In the new frame b is
    // queued first and so comes first, which shows that no bucket order is kept from the frame
    // before.
    setPlane(a, 0);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    queue(objectB, 7);
    queue(objectA, 8);
    queue(objectA, 9);
    EXPECT_EQ(order(), (Seen{{b, 7}, {a, 8}, {a, 9}}));
    ZeMtlClearBuckets();
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, AGeometryWithoutAMaterialIsReportedAndDropped) {
    ZeGeom* part = Part(Material());
    ZeGeom* copy = ZeGeomDuplicate(part);  // the copy takes the material
    ZeGobj* object = Object({part});
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    reports.Clear();
    ZeRndrGobj(object, &at, 0);
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_TRUE(reports.Has("has no material"));
    ZeRndrEndFrame();
    // The copy was never linked into the object, so the test frees it itself.
    ZE_FREE(copy);
}

TEST_F(RndrQueueTest, TheLodWalkTakesTheChainMemberForTheDistance) {
    // A chain fine -> middle -> coarse; each member moves on while the distance is below its LOD distance.
    ZeMtl* material = Material();
    ZeGeom* parts[3] = {Part(material), Part(material), Part(material)};
    ZeGobj* fine = Object({parts[0]});
    ZeGobj* middle = Object({parts[1]});
    ZeGobj* coarse = Object({parts[2]});
    fine->flags = middle->flags = coarse->flags = ZEGOBJ_LOD_MEMBER;  // the last member's bit too
    fine->nextLod = middle;
    middle->nextLod = coarse;
    // Limits are squared distances: 1600 for the first member and 400 for the second. At 50 (2500)
    // the walk stays on the first. At 30 (900) it passes 1600 but not 400 and stops on the second.
    // At 10 (100) it passes both and ends on the third.
    fine->lodDistanceSqr = 40.0f * 40.0f;
    middle->lodDistanceSqr = 20.0f * 20.0f;
    // Every distance used here is below this limit, so what stops the walk at the last member is
    // its missing next link, not its distance.
    coarse->lodDistanceSqr = 1e9f;
    for (ZeGobj* o : {fine, middle, coarse}) o->centreFlags = ZEGOBJ_CENTRE_AT_ORIGIN;
    struct Case {
        float distance;
        int lodOff;
        int expected;
    } cases[] = {{50.0f, 0, 0}, {30.0f, 0, 1}, {10.0f, 0, 2}, {10.0f, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " LOD off " << c.lodOff);
        // With the walk switched off the first member is used as it is: distance 10 gives member 0
        // in the last row, where the row before gives member 2.
        ZeRndrSetLodOff(c.lodOff);
        const ZeMtx at = At(0.0f, 0.0f, c.distance);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        EXPECT_NE(ZeRndrGobj(fine, &at, 0), 0);
        ASSERT_EQ(QueuedCount(), 1);
        EXPECT_EQ(QueuedItem(0)->geometry, parts[c.expected]);
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
    }
}

TEST_F(RndrQueueTest, ALinkedObjectOutsideAChainIsCulledAtItsOffsetMatrix) {
    ZeGobj* object = Object({Part(Material())});
    ZeGobj* other = Object({});
    // The linked object is empty and serves only to make the link non-null. Without the chain
    // flag, lodDistance, lodDistanceSqr and centreFlags are read as the x, y and z of an offset.
    object->nextLod = other;  // bit 1 clear: the three words after the link move the box
    object->lodDistance = 0.0f;
    object->lodDistanceSqr = 0.0f;
    const float back = -30.0f;
    // The third word is an integer field, so the float's bits are copied in as they are; an
    // assignment would convert the value. The box then lies at z = 10 - 30 = -20.
    std::memcpy(&object->centreFlags, &back, sizeof back);
    const ZeMtx at = At(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrGobj(object, &at, 0), 0) << "moved 30 back, behind the camera";
    EXPECT_EQ(ZeRndrGobjOffset(object, &at, 0), 0);
    ZeRndrEndFrame();
}

// A model of `joints` joints in a row along x, one rigid object per joint in layer 0's first table and a
// skinned object in each slot of layer 1.
struct Model {
    ZeHGobj* record;
    // Object-space joint matrices that the tests pass to ZeRndrHGobj. The array limits MakeModel
    // to 8 joints.
    ZeMtx joints[8];
};

// Builds a model whose parts all share one material, so they land in one bucket and keep their
// queue order, which the tests' item indices depend on. Joints must be from 1 to 8, as the array
// size and the locators' modulo require.
Model MakeModel(RndrTest* test, int joints, int layers, int locators) {
    Model model{};
    ZeHGobj* record = test->New<ZeHGobj>();
    record->jointCount = static_cast<uint8_t>(joints);
    record->layerCount = static_cast<uint8_t>(layers);
    ZeMtl* material = test->Material();
    ZeHGobjLayer* layerRecords = test->New<ZeHGobjLayer>(layers);
    // Every layer is filled alike: one rigid object for each joint, a skinned object of one part
    // and a second of two parts. A layer of n joints thus gives n + 3 items.
    for (int l = 0; l < layers; ++l) {
        auto* table = test->New<ZePtr32<ZeGobj>>(joints);
        for (int j = 0; j < joints; ++j) table[j] = test->Object({test->Part(material)});
        layerRecords[l].rigid1 = table;
        layerRecords[l].skinned1 = test->Object({test->Part(material)});
        layerRecords[l].skinned2 = test->Object({test->Part(material), test->Part(material)});
    }
    record->layers = layerRecords;
    ZeMtx* bind = test->New<ZeMtx>(joints);
    ZeJoint* jointRecords = test->New<ZeJoint>(joints);
    for (int j = 0; j < joints; ++j) {
        ZeMtxIdentity(&bind[j]);
        // The two sets of positions differ on purpose. These matrices put joint j at x = j, while
        // the local matrices step 1 from the parent, joint 0 included, so the chain puts joint j
        // at x = j + 1. The x of an item shows which set was used.
        model.joints[j] = RndrTest::At(static_cast<float>(j), 0.0f, 0.0f);
        jointRecords[j].local = RndrTest::At(1.0f, 0.0f, 0.0f);
        // 255 marks the root, which has no parent; every other joint hangs from the one before it.
        jointRecords[j].parent = static_cast<uint8_t>(j == 0 ? 255 : j - 1);
    }
    record->bindMatrices = bind;
    record->joints = jointRecords;
    if (locators > 0) {
        // One extra entry holds the end mark, joint 255, which locatorCount leaves out. Locators
        // go round the joints in turn and odd ones have a third count of 1, so with 4 joints
        // locator 5 is on joint 1 with that count set.
        ZeHGobjLocator* list = test->New<ZeHGobjLocator>(locators + 1);
        for (int i = 0; i < locators; ++i) {
            list[i] =
                ZeHGobjLocator{{1u, 2u, 3u}, {1, 1, static_cast<uint8_t>(i & 1)}, static_cast<uint8_t>(i % joints)};
        }
        list[locators].joint = 255;
        record->locators = list;
        record->locatorCount = locators;
    }
    model.record = record;
    return model;
}

TEST_F(RndrQueueTest, AModelQueuesItsRequestedLayersRigidAndSkinned) {
    Model model = MakeModel(this, 4, 2, 0);
    const ZeMtx at = At(0.0f, 0.0f, 20.0f);
    struct Case {
        const char* name;
        std::vector<int16_t> layers;
        bool nullList;
        int items, slots;
    } cases[] = {
        // Per layer: 4 rigid items in 4 slots, then 4 skin slots for the 1 + 2 skinned parts.
        {"null list: layer 0 once", {}, true, 7, 8},
        {"both layers", {0, 1}, false, 14, 16},
        {"out of range entries skipped", {-1, 2, 1}, false, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        const int result = ZeRndrHGobj(model.record, &at, static_cast<int>(c.layers.size()),
                                       c.nullList ? nullptr : c.layers.data(), model.joints, nullptr);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(QueuedCount(), c.items);
        EXPECT_EQ(ZE_RNDR_MATRIX_SLOTS - ZeRndrMatrixSlotsFree(), c.slots);
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
    }
    // The skin slots hold bind x joint x object matrix; the rigid items joint x object matrix.
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // Values are looked up by layer number and not by position in the list: the list holds only
    // layer 1, and its items carry values[1], which is 99.
    const uint32_t values[2] = {0, 99};
    const int16_t layer1 = 1;
    ZeRndrHGobj(model.record, &at, 1, &layer1, model.joints, values);
    ASSERT_EQ(QueuedCount(), 7);
    // The layer's items come in a fixed order: 0 to 3 are the rigid objects by joint, 4 is the
    // single skinned part, 5 and 6 are the two blended ones. Item 2 is therefore joint 2, at x =
    // 2.
    const ZeRndrGeomItem* rigid = QueuedItem(2);
    EXPECT_EQ(rigid->type, ZE_RNDR_RIGID);
    EXPECT_FLOAT_EQ(rigid->matrix->m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(rigid->matrix->m[3][2], 20.0f);
    const ZeRndrGeomItem* skinned = QueuedItem(4);
    const ZeRndrGeomItem* blended = QueuedItem(6);
    EXPECT_EQ(skinned->type, ZE_RNDR_SKINNED);
    EXPECT_EQ(blended->type, ZE_RNDR_BLENDED);
    EXPECT_EQ(blended->itemValue, 99u) << "the layer's value";
    EXPECT_EQ(skinned->matrix, blended->matrix) << "both skinned parts share the slots";
    // A skinned item points at the first of its four consecutive slots, so index 3 is joint 3. The
    // bind matrices are identity, which leaves the joint's own x = 3.
    EXPECT_FLOAT_EQ(skinned->matrix[3].m[3][0], 3.0f);
    ZeRndrEndFrame();

    ZeRndrSetModelDraw(0);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // The call still returns 1 with model drawing off, so its result does not tell whether
    // anything was queued.
    EXPECT_EQ(ZeRndrHGobj(model.record, &at, 0, nullptr, model.joints, nullptr), 1);
    EXPECT_EQ(QueuedCount(), 0) << "the model-draw switch is off";
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, JointLocatorsAreRecordedUpTo280AFrameAndCountedFromZeroAfterEachPresent) {
    Model model = MakeModel(this, 4, 1, 100);
    const ZeMtx at = At(0.0f, 0.0f, 20.0f);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrHGobj(model.record, &at, 0, nullptr, model.joints, nullptr);
    EXPECT_EQ(ZeRndrJointLocatorCount(), 0) << "recording starts off";
    ZeRndrSetLocatorRecording(1);
    // Three calls offer 300 locators against 280 places, so the last call can record only its
    // first 80.
    for (int i = 0; i < 3; ++i) ZeRndrHGobj(model.record, &at, 0, nullptr, model.joints, nullptr);
    EXPECT_EQ(ZeRndrJointLocatorCount(), ZE_RNDR_JOINT_LOCATORS);
    const ZeRndrJointLocator& record = ZeRndrJointLocators()[5];  // locator 5: joint 1, third count 1
    EXPECT_FLOAT_EQ(record.world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(record.world.m[3][2], 20.0f);
    EXPECT_EQ(record.words[2], 3u);
    EXPECT_EQ(ZeRndrJointLocators()[4].words[2], 0u) << "a zero third count clears the third word";
    EXPECT_EQ(record.colourByte, 0);
    EXPECT_FLOAT_EQ(record.direction.z, -0.75f);
    EXPECT_FLOAT_EQ(record.nearValue, 4.0f);
    const uint8_t lastGroup = ZeRndrJointLocators()[279].group;
    // Each record's group is one higher than the last and is kept in a byte, so the difference of
    // 279 - 5 = 274 wraps to 18. Both sides are cut to a byte to compare alike.
    EXPECT_EQ(static_cast<uint8_t>(lastGroup - record.group), static_cast<uint8_t>(274));
    ZeRndrEndFrame();
    ZeRndrPresentFrame(1);
    EXPECT_EQ(ZeRndrJointLocatorCount(), 0);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrHGobj(model.record, &at, 0, nullptr, model.joints, nullptr);
    // The next group follows directly on record 279, so the 20 locators that found no place used
    // up no group number. The present resets the record count but not this counter.
    EXPECT_EQ(ZeRndrJointLocators()[0].group, static_cast<uint8_t>(lastGroup + 1)) << "the group counter runs on";
    ZeRndrEndFrame();

    // The model has joints 0 to 3, so joint 9 is out of range without being the end mark 255. The
    // same model is queued twice below to show that the second call stays silent.
    model.record->locators.get()[7].joint = 9;  // beyond the joint count
    reports.Clear();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrHGobj(model.record, &at, 0, nullptr, model.joints, nullptr);
    ZeRndrHGobj(model.record, &at, 0, nullptr, model.joints, nullptr);
    EXPECT_EQ(reports.Count("names a joint beyond"), 1) << "one report per model";
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, ALayerBuildsJointWorldMatricesAndRefusesWhatItCannotWalk) {
    Model model = MakeModel(this, 3, 2, 0);
    const ZeMtx at = At(0.0f, 0.0f, 20.0f);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    // Layers are counted from 1 here, unlike in ZeRndrHGobj's list: 2 is the second of two layers,
    // and 0 is refused below. No joint matrices are passed in, since the call builds them from the
    // local matrices and parents.
    EXPECT_EQ(ZeRndrHGobjLayer(model.record, &at, 2), 1);
    ASSERT_EQ(QueuedCount(), 6);  // three rigid, then 1 + 2 skinned
    EXPECT_FLOAT_EQ(QueuedItem(2)->matrix->m[3][0], 3.0f) << "joint 2 sits three steps along x";
    // The first item after the rigid ones is blended here, where ZeRndrHGobj gives a skinned item
    // in that place.
    EXPECT_EQ(QueuedItem(3)->type, ZE_RNDR_BLENDED);
    struct Case {
        int layer;
        int badParent;
    } cases[] = {{0, 0}, {3, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layer " << c.layer << " bad parent " << c.badParent);
        // Parent 2 comes after joint 1, so its matrix would not be ready when joint 1 needs it in
        // a walk by index. The other rows set parent 0, the value MakeModel gave it.
        model.record->joints.get()[1].parent = c.badParent ? 2 : 0;
        ZeMtlClearBuckets();
        reports.Clear();
        EXPECT_EQ(ZeRndrHGobjLayer(model.record, &at, c.layer), 0);
        EXPECT_EQ(QueuedCount(), 0);
        EXPECT_EQ(reports.Lines().size(), 1u);
    }
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, AHierarchyQueuesEachKindAndRefusesSkinsOf256Joints) {
    ZeMtl* material = Material();
    ZeHNode root{}, rigid{}, skinned{}, child{};
    root.kind = 1;
    root.local = At(0.0f, 0.0f, 10.0f);
    root.firstChild = &rigid;
    rigid.kind = 4;
    rigid.object = Object({Part(material)});
    rigid.nextSibling = &skinned;
    // The child hangs below the rigid node, which also has a sibling. The order of items checked
    // below shows that a node's children are queued before its next sibling.
    rigid.firstChild = &child;
    child.kind = 4;
    child.object = Object({Part(material)});
    skinned.kind = 3;
    skinned.object = Object({Part(material)});
    // A skin names its joints by node, and its bind matrices run parallel to this array, so both
    // must hold jointCount entries.
    const ZeHNode* jointNodes[2] = {&root, &rigid};
    ZeMtx bind[2];
    ZeMtxIdentity(&bind[0]);
    ZeMtxIdentity(&bind[1]);
    skinned.jointCount = 2;
    skinned.jointNodes = jointNodes;
    skinned.bindMatrices = bind;
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    EXPECT_EQ(ZeRndrGobjTreeRoot(&root), 1);
    ASSERT_EQ(QueuedCount(), 3);
    // The kind 4 nodes' own local matrices are never set in this test, yet both items stand at z =
    // 10: the matrix comes from the root, and neither node's local takes part.
    EXPECT_FLOAT_EQ(QueuedItem(0)->matrix->m[3][2], 10.0f) << "kind 4 at its parent's local matrix";
    EXPECT_FLOAT_EQ(QueuedItem(1)->matrix->m[3][2], 10.0f) << "and its children at the same";
    EXPECT_EQ(QueuedItem(2)->type, ZE_RNDR_SKINNED);
    ZeMtlClearBuckets();
    // Both arrays still hold two entries, so the count has to be refused before any joint is read;
    // otherwise the walk would run past their ends.
    skinned.jointCount = 256;
    reports.Clear();
    ZeRndrGobjTree(&skinned, ZeRndrIdentity());
    EXPECT_TRUE(reports.Has("assert"));
    EXPECT_EQ(QueuedCount(), 0);
    ZeRndrEndFrame();
}

TEST_F(RndrQueueTest, ClearsTakeCallerColoursRedLowAndBitsTwoAndThreeClearTheStencil) {
    ZeD3DUseFrameImage(0);  // the 8-bit scene texture rather than the tone-mapping image
    IDirect3DSurface9* target = Target0();
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrClear(11, 0xFF0000FFu, 1.0f);  // red, as callers write it
    UINT pitch = 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, NullD3DSurfaceBytes(target, &pitch), 4);
    // The caller's red is in the low byte, 0x0000FF, and the device's is in bits 16 to 23,
    // 0xFF0000, so the clear swaps red and blue. The mask leaves alpha out of the check.
    EXPECT_EQ(pixel & 0xFFFFFFu, 0xFF0000u) << "stored as the device's ARGB";
    // Emptying the log lets the counts below cover the two-colour clear alone. Its colour comes
    // from the drawn quad, which leaves a single device clear.
    NullD3DClearLog();
    ZeRndrClearTwoColour(15, 0xFF0000FFu, 0xFFFF0000u, 1.0f);
    ASSERT_EQ(NullD3DDrawCount(), 1) << "the gradient quad";
    EXPECT_EQ(NullD3DDrawAt(0)->stride, sizeof(ZeVtxTLTC1));
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CLEAR), 1) << "depth and stencil";
    ZeRndrEndFrame();
    // Target0 hands over a reference, which has to be given back once the surface has been read.
    target->Release();
}

TEST_F(RndrQueueTest, TheFogStepSetsTheFogEndWhileItsValueIsAboveZero) {
    ASSERT_EQ(ZeRndrFogSupported(), 1);
    ZeRndrFogStep(250.0f);
    DWORD enabled = 0, mode = 0, end = 0;
    d3dGetRenderState(D3DRS_FOGENABLE, &enabled);
    d3dGetRenderState(D3DRS_FOGTABLEMODE, &mode);
    d3dGetRenderState(D3DRS_FOGEND, &end);
    float endValue;
    // Render states are passed as DWORDs, and the fog end travels as the bit pattern of a float,
    // so it is copied back bit by bit and not converted.
    std::memcpy(&endValue, &end, 4);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(mode, DWORD(D3DFOG_LINEAR));
    EXPECT_EQ(endValue, 250.0f);
    // A value of 0 turns fog off and also takes the table mode back to none, so the linear mode
    // set above does not linger.
    ZeRndrFogStep(0.0f);
    d3dGetRenderState(D3DRS_FOGENABLE, &enabled);
    d3dGetRenderState(D3DRS_FOGTABLEMODE, &mode);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(mode, DWORD(D3DFOG_NONE));
}

}  // namespace
