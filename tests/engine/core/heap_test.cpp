/*
 * Exercises a heap laid over a caller's buffer: rounding of sizes, accounting, merging of freed
 * neighbours, aligned requests and refused calls. The fixture builds a fresh heap for each test
 * and works out its capacity, which then serves as a probe: a request for that many bytes fits
 * when the whole area is one free block again. Several tests end with that probe, since a used
 * count of zero would not reveal lost or split space. Messages are read through a ReportCapture
 * opened after the allocations that set up the case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeheap.h"
#include "support/capture.h"

namespace {

bool Aligned(const void* p, uintptr_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

// A heap over 4,096 bytes that start off the 16-byte grid, as a caller's area may.
class HeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleEchoSet(0);
        // The buffer is 3 bytes longer than the area, so an area shifted by 3 still ends exactly
        // at the buffer's end.
        heap = ZeHeapCreate(storage.data() + 3, 4096);
        ASSERT_NE(heap, nullptr);
        // The whole free area as one block: the largest allocation a fresh heap can serve.
        capacity = static_cast<int>(heap->end - heap->area) - static_cast<int>(sizeof(ZeHeapBlock));
    }
    void TearDown() override { ZeConsoleEchoSet(~0u); }
    std::vector<uint8_t> storage = std::vector<uint8_t>(4096 + 3);
    ZeHeap* heap = nullptr;
    // Payload bytes of the one free block, with its header already taken off; SetUp derives it
    // from the heap's own bounds, so it follows any loss to alignment.
    int capacity = 0;
};

TEST_F(HeapTest, BlocksAreAlignedAndCountedWithTheirHeader) {
    void* a = ZeHeapAlloc(heap, 1, 4);
    void* b = ZeHeapAlloc(heap, 20, 4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Aligned(a, 16));
    EXPECT_TRUE(Aligned(b, 16));
    EXPECT_EQ(ZeHeapUsedCount(heap), 2);
    const int64_t header = sizeof(ZeHeapBlock);
    // The request for 1 byte counts as 16 and the one for 20 as 32; each block adds one header.
    EXPECT_EQ(ZeHeapUsedBytes(heap), (16 + header) + (32 + header));  // sizes rounded to 16, plus the header
    ZeHeapFree(heap, a);
    EXPECT_EQ(ZeHeapUsedCount(heap), 1);
    EXPECT_EQ(ZeHeapUsedBytes(heap), 32 + header);
    ZeHeapFree(heap, b);
    EXPECT_EQ(ZeHeapUsedBytes(heap), 0);
}

TEST_F(HeapTest, SizeBelowOneGivesNullWithoutAReport) {
    ReportCapture capture;
    EXPECT_EQ(ZeHeapAlloc(heap, 0, 4), nullptr);
    // A negative size must not reach the rounding as a huge unsigned number; it is treated just
    // like 0.
    EXPECT_EQ(ZeHeapAlloc(heap, -1, 4), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(ZeHeapUsedCount(heap), 0);
}

TEST_F(HeapTest, OutOfMemoryIsReported) {
    // Taking the full capacity leaves no free block behind, so even the 1-byte request below has
    // to fail.
    void* whole = ZeHeapAlloc(heap, capacity, 4);
    ASSERT_NE(whole, nullptr);
    ReportCapture capture;
    EXPECT_EQ(ZeHeapAlloc(heap, 1, 4), nullptr);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("\n\nDescription: ZeHeap: Out of memory\n\r\n"), std::string::npos)
        << capture.All();
    ZeHeapFree(heap, whole);
    // The heap is empty again here, so this failure shows that capacity is the exact limit and not
    // merely a size that happens to fit.
    EXPECT_EQ(ZeHeapAlloc(heap, capacity + 1, 4), nullptr);
}

// Whatever order the blocks go back in, the free neighbours merge into one block again.
TEST_F(HeapTest, FreedNeighboursMergeInAnyOrder) {
    // Index orders for three adjacent blocks. {0, 2, 1} frees the middle one last, so it must join
    // free space on both sides; {1, 0, 2} frees it first.
    const std::array<std::array<int, 3>, 4> orders = {{{0, 1, 2}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}}};
    for (const std::array<int, 3>& order : orders) {
        // The trace shows the order as decimal digits: {2, 1, 0} prints 210, and {0, 1, 2} prints
        // 12.
        SCOPED_TRACE(order[0] * 100 + order[1] * 10 + order[2]);
        void* blocks[3];
        for (void*& block : blocks) {
            block = ZeHeapAlloc(heap, 1000, 4);
            ASSERT_NE(block, nullptr);
        }
        for (int index : order) ZeHeapFree(heap, blocks[index]);
        EXPECT_EQ(ZeHeapUsedCount(heap), 0);
        // Fails if any two neighbours stayed apart, because no single free block would then be
        // large enough.
        void* whole = ZeHeapAlloc(heap, capacity, 4);
        EXPECT_NE(whole, nullptr);
        ZeHeapFree(heap, whole);
    }
}

// The runs of neighbouring blocks in use, as the leak checker is told of them: a free block ends a run,
// and free space is never visited.
std::vector<std::pair<const uint8_t*, size_t>> s_runs;
// The callback gets no context argument, so the runs travel through the file-level vector.
void CollectRun(const void* at, size_t bytes) { s_runs.emplace_back(static_cast<const uint8_t*>(at), bytes); }

std::vector<std::pair<const uint8_t*, size_t>> UsedRuns(const ZeHeap* heap) {
    // Cleared first, so that the copy returned holds the runs of this walk alone.
    s_runs.clear();
    ZeHeapForEachUsedRun(heap, CollectRun);
    return s_runs;
}

TEST_F(HeapTest, UsedBlocksAreVisitedAsRunsBetweenFreeBlocks) {
    using Runs = std::vector<std::pair<const uint8_t*, size_t>>;
    EXPECT_EQ(UsedRuns(heap), Runs{});
    auto* a = static_cast<uint8_t*>(ZeHeapAlloc(heap, 64, 4));
    auto* b = static_cast<uint8_t*>(ZeHeapAlloc(heap, 100, 4));
    auto* c = static_cast<uint8_t*>(ZeHeapAlloc(heap, 32, 4));
    auto* d = static_cast<uint8_t*>(ZeHeapAlloc(heap, 16, 4));
    ASSERT_TRUE(a && b && c && d);
    // A run starts at the first block's payload and ends with the last block's payload. The
    // headers in between are part of its length, while the header of a is not.
    EXPECT_EQ(UsedRuns(heap), (Runs{{a, size_t(d + 16 - a)}}));
    ZeHeapFree(heap, b);
    // The hole left by b splits the run, and the second part starts at the payload of c.
    EXPECT_EQ(UsedRuns(heap), (Runs{{a, 64}, {c, size_t(d + 16 - c)}}));
    ZeHeapFree(heap, d);
    // Freeing the last block shortens its run to the 32 bytes of c and adds no new run.
    EXPECT_EQ(UsedRuns(heap), (Runs{{a, 64}, {c, 32}}));
    ZeHeapFree(heap, a);
    ZeHeapFree(heap, c);
    EXPECT_EQ(UsedRuns(heap), Runs{});
}

TEST_F(HeapTest, FreedSpaceIsReusedFirstFit) {
    void* a = ZeHeapAlloc(heap, 64, 4);
    void* b = ZeHeapAlloc(heap, 64, 4);
    ZeHeapFree(heap, a);
    // The 48 bytes also fit in the space after b, but the hole left by a comes first and is large
    // enough.
    EXPECT_EQ(ZeHeapAlloc(heap, 48, 4), a);
    ZeHeapFree(heap, a);
    ZeHeapFree(heap, b);
}

TEST_F(HeapTest, LargerAlignmentsAreHonouredAndGiveTheirPaddingBack) {
    void* small = ZeHeapAlloc(heap, 16, 4);  // puts the next free block off the larger grids
    for (int alignment : {32, 64, 256}) {
        SCOPED_TRACE(alignment);
        void* block = ZeHeapAlloc(heap, 40, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(Aligned(block, alignment));
        ZeHeapFree(heap, block);
    }
    ZeHeapFree(heap, small);
    // Works only if the padding skipped in front of each aligned block went back to the free
    // space.
    void* whole = ZeHeapAlloc(heap, capacity, 4);
    EXPECT_NE(whole, nullptr);
    ZeHeapFree(heap, whole);

    ReportCapture capture;
    // 48 is a multiple of 16, so a test for multiples would let it through; the rule is a power of
    // two.
    EXPECT_EQ(ZeHeapAlloc(heap, 16, 48), nullptr);
    EXPECT_TRUE(capture.Has("ZeHeapAlloc - alignment 48 is not a power of two")) << capture.All();
}

TEST_F(HeapTest, FreeOfABlockNotInUseIsRefused) {
    void* a = ZeHeapAlloc(heap, 64, 4);
    void* b = ZeHeapAlloc(heap, 64, 4);
    ZeHeapFree(heap, a);
    ReportCapture capture;
    ZeHeapFree(heap, a);
    ZeHeapFree(heap, storage.data() + 4096 + 3);  // beyond the area
    ZeHeapFree(heap, nullptr);                    // nothing to do
    // The two reports come from the second free of a and from the pointer past the area; the null
    // free adds none.
    EXPECT_EQ(capture.Count("ZeHeapFree - the block is not in use"), 2) << capture.All();
    EXPECT_EQ(ZeHeapUsedCount(heap), 1);
    ZeHeapFree(heap, b);
    void* whole = ZeHeapAlloc(heap, capacity, 4);  // the free list is intact
    EXPECT_NE(whole, nullptr);
    ZeHeapFree(heap, whole);
}

TEST(HeapCreate, RefusesAnAreaTooSmallForOneBlock) {
    // This test has no fixture, so it switches the echo off and on again by itself.
    ZeConsoleEchoSet(0);
    uint8_t area[48];
    ReportCapture capture;
    EXPECT_EQ(ZeHeapCreate(area, 8), nullptr);
    EXPECT_EQ(ZeHeapCreate(nullptr, 4096), nullptr);
    EXPECT_EQ(capture.Count("ZeHeapCreate - an area of"), 2) << capture.All();
    ZeConsoleEchoSet(~0u);
}

}  // namespace
