/*
 * Exercises the tracked allocator, which wraps each user block in a header, a tail guard and the
 * caller's file name, and keeps live blocks in a list. Blocks come from a default back end or an
 * installed ZeHeap; two bump modes, an external area and a caller's buffer, hand out bare memory
 * instead. The fixtures record the live total before a test and compare it afterwards, so each
 * test must free what it took. Freeing is refused while a bump mode is on, so the modes are
 * cleared before live blocks are released.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeheap.h"
#include "engine/core/zemem.h"
#include "support/capture.h"

namespace {

// The header lies directly in front of the user bytes, so one step back reaches it. This holds for
// tracked blocks; memory from the bump modes has no header.
ZeMemBlockHeader* HeaderOf(void* user) { return static_cast<ZeMemBlockHeader*>(user) - 1; }

// Every test leaves the allocator as it found it: no bump mode, no heap, no new live block.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet(nullptr);
        // Totals are compared with this starting value, so the checks that use it do not assume an
        // allocator with nothing live.
        startTotal = ZeMemTotal();
    }
    void TearDown() override {
        ZeMemExternalClear();
        ZeMemBufferClear();
        // The fixture's area is destroyed after TearDown, so the allocator must let go of the heap
        // here.
        ZeMemHeapSet(nullptr);
        EXPECT_EQ(ZeMemTotal(), startTotal) << "a test left live blocks";
        ZeConsoleEchoSet(~0u);
    }
    int startTotal = 0;
};

// A heap over a test-owned area keeps freed blocks and guards readable (the arena poisons them), so
// a block's layout and a second free can be examined.
class HeapBackedMemoryTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        heap = ZeHeapCreate(area.data(), static_cast<int>(area.size()));
        ASSERT_NE(heap, nullptr);
        // Installed last, so that a failed creation above ends the setup with no heap in place.
        ZeMemHeapSet(heap);
    }
    std::vector<uint8_t> area = std::vector<uint8_t>(8192);
    ZeHeap* heap = nullptr;
};

TEST_F(HeapBackedMemoryTest, BlockIsZeroedAndWrappedInHeaderTailAndFileName) {
    // The path has 14 characters and a terminator, hence the 12 + 15 bytes read behind the 10 user
    // bytes below.
    auto* first = static_cast<uint8_t*>(ZeMemAlloc(10, "game/first.cpp", 7));
    auto* second = static_cast<uint8_t*>(ZeMemAlloc(3, "b.cpp", 9));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    ZeMemBlockHeader* header = HeaderOf(first);
    EXPECT_EQ(header->size, 10);
    EXPECT_EQ(header->line, 7);
    EXPECT_EQ(std::string(header->guard, 12), "MEMBLKHEADER");
    EXPECT_EQ(std::string(first, first + 10), std::string(10, '\0'));
    // The tail follows the user bytes with no padding, then the file name with its terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first) + 10, 12 + 15),
              std::string("MEMBLKTAIL01game/first.cpp") + '\0');

    // Newest first: the second block is the newer neighbour of the first and took the next serial.
    EXPECT_EQ(HeaderOf(second)->prev, header);
    EXPECT_EQ(header->next, HeaderOf(second));
    EXPECT_EQ(HeaderOf(second)->next, nullptr);
    EXPECT_EQ(HeaderOf(second)->serial, header->serial + 1);
    // The total counts the user bytes asked for, 10 + 3, without headers, tails or names.
    EXPECT_EQ(ZeMemTotal(), startTotal + 13);

    ZeMemFree(first, "f", 1);
    // With first unlinked, second becomes the oldest block of the list. This expects that no older
    // block was live when the test began.
    EXPECT_EQ(HeaderOf(second)->prev, nullptr);
    EXPECT_EQ(ZeMemTotal(), startTotal + 3);
    ZeMemFree(second, "f", 2);
}

TEST_F(MemoryTest, LeakReportListsNewestFirstThenTheTotal) {
    void* a = ZeMemAlloc(16, "a.cpp", 1);
    void* b = ZeMemAlloc(32, "b.cpp", 2);
    void* c = ZeMemAlloc(8, "c.cpp", 3);
    // The three allocations take consecutive serials, so b has this value plus 1 and c plus 2.
    int serial = HeaderOf(a)->serial;
    {
        ReportCapture capture;
        ZeMemReport(0);
        const std::vector<std::string>& lines = capture.Lines();
        ASSERT_EQ(lines.size(), 4u);
        auto expect = [](const std::string& line, const std::string& text) {
            // Matches from the start of the line and leaves the reporting file and line open.
            EXPECT_EQ(line.rfind("ZEDEBUG: " + text + " - File: ", 0), 0u) << line;
        };
        expect(lines[0], "Mem block not released c.cpp(3)[CNT:" + std::to_string(serial + 2) + "] ->8 bytes");
        expect(lines[1], "Mem block not released b.cpp(2)[CNT:" + std::to_string(serial + 1) + "] ->32 bytes");
        expect(lines[2], "Mem block not released a.cpp(1)[CNT:" + std::to_string(serial) + "] ->16 bytes");
        // 16 + 32 + 8 = 56 bytes.
        expect(lines[3], "Total allocated memory " + std::to_string(startTotal + 56));
    }
    {
        ReportCapture capture;
        ZeMemReport(16);  // the threshold keeps blocks of at least that size
        EXPECT_EQ(capture.Count("Mem block not released"), 2);
        EXPECT_FALSE(capture.Has("c.cpp"));
    }
    // Released in the order middle, newest, oldest, so unlinking is tried at each position of the
    // list.
    ZeMemFree(b, "f", 1);
    ZeMemFree(c, "f", 2);
    ZeMemFree(a, "f", 3);
    ReportCapture capture;
    ZeMemReport(0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // Expects a literal zero, so blocks left live by anything that ran earlier would fail this
    // line.
    EXPECT_TRUE(capture.Has("ZEDEBUG: Total allocated memory 0 - File: ")) << capture.All();
}

TEST_F(MemoryTest, LeakReportNamesDuffLinksAndStopsThere) {
    void* a = ZeMemAlloc(4, "a.cpp", 1);
    void* b = ZeMemAlloc(4, "b.cpp", 2);
    void* c = ZeMemAlloc(4, "c.cpp", 3);
    // The walk goes from c to b to a through prev, so the link of a is the last one the report
    // would follow. Its real value is kept, because the frees below need an intact list.
    ZeMemBlockHeader* saved = HeaderOf(a)->prev;
    memset(&HeaderOf(a)->prev, 0xFE, sizeof(ZeMemBlockHeader*));  // the fill of freed memory
    ReportCapture capture;
    ZeMemReport(0);
    // Restored before the first assertion, since a failed ASSERT returns at once and would leave
    // the damaged link in the shared list.
    HeaderOf(a)->prev = saved;
    const std::vector<std::string>& lines = capture.Lines();
    // Six lines: c, b, the warning raised one block early because b looks two links ahead, a, the
    // error on the link of a itself, and the total.
    ASSERT_EQ(lines.size(), 6u) << capture.All();
    EXPECT_NE(lines[0].find("c.cpp(3)"), std::string::npos);
    EXPECT_NE(lines[1].find("b.cpp(2)"), std::string::npos);
    EXPECT_NE(lines[2].find("ZEERROR: "), std::string::npos);
    EXPECT_NE(lines[2].find("Description: Next but one memlist pointer is duff"), std::string::npos);
    EXPECT_NE(lines[3].find("a.cpp(1)"), std::string::npos);
    EXPECT_NE(lines[4].find("Description: Next memlist pointer is duff"), std::string::npos);
    EXPECT_NE(lines[5].find("Total allocated memory"), std::string::npos);
    ZeMemFree(c, "f", 1);
    ZeMemFree(b, "f", 2);
    ZeMemFree(a, "f", 3);
}

TEST_F(HeapBackedMemoryTest, GuardDamageIsTracedAndTheBlockStillReleased) {
    struct Case {
        int offset;  // from the user pointer, for a block of 8 bytes
        const char* trace;
    };
    // Offset 8 is the first byte after the user's 8, where the tail starts; -1 is the last byte of
    // the header.
    const Case cases[] = {
        {8, "Mem Block tail overwritten damage.cpp (42)"},
        {-1, "Mem Block header overwritten damage.cpp (42)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        auto* p = static_cast<uint8_t*>(ZeMemAlloc(8, "x.cpp", 1));
        // Flipping one bit changes the byte for certain, whatever it held.
        p[c.offset] ^= 0x20;
        ReportCapture capture;
        // The trace names the place of the free, damage.cpp (42), and not that of the allocation.
        ZeMemFree(p, "damage.cpp", 42);
        EXPECT_EQ(capture.Count("ZEDEBUG: "), 1) << capture.All();
        EXPECT_TRUE(capture.Has(c.trace)) << capture.All();
        EXPECT_EQ(ZeHeapUsedCount(heap), 0);
        EXPECT_EQ(ZeMemTotal(), startTotal);
    }
}

TEST_F(HeapBackedMemoryTest, SecondFreeIsTracedAndChangesNothing) {
    // Reads the block's guards after it has been freed, which works because the heap-backed
    // fixture keeps that memory readable.
    auto freeTwice = [](void* block) {
        ReportCapture capture;
        ZeMemFree(block, "once.cpp", 1);
        EXPECT_TRUE(capture.Lines().empty()) << capture.All();
        ZeMemFree(block, "twice.cpp", 7);
        EXPECT_EQ(capture.Lines().size(), 1u) << capture.All();  // no heap error: it was not freed again
        EXPECT_TRUE(capture.Has("ZEDEBUG: Attempted to free already free memory twice.cpp (7)")) << capture.All();
    };
    // The only live block: the first free leaves the list empty, the second is caught.
    freeTwice(ZeMemAlloc(8, "only.cpp", 1));
    EXPECT_EQ(ZeHeapUsedCount(heap), 0);

    // A block between two others: the list keeps both neighbours, newest first.
    void* older = ZeMemAlloc(8, "older.cpp", 3);
    void* middle = ZeMemAlloc(8, "middle.cpp", 4);
    void* newer = ZeMemAlloc(8, "newer.cpp", 5);
    // Both neighbours must be linked to each other after the first free, and the second must not
    // unlink the block again.
    freeTwice(middle);
    EXPECT_EQ(ZeHeapUsedCount(heap), 2);
    ReportCapture capture;
    ZeMemReport(0);
    // Two live blocks and the total line.
    ASSERT_EQ(capture.Lines().size(), 3u) << capture.All();
    EXPECT_NE(capture.Lines()[0].find("newer.cpp(5)"), std::string::npos);
    EXPECT_NE(capture.Lines()[1].find("older.cpp(3)"), std::string::npos);
    ZeMemFree(newer, "x.cpp", 8);
    ZeMemFree(older, "x.cpp", 9);
    EXPECT_EQ(ZeHeapUsedCount(heap), 0);
}

TEST_F(HeapBackedMemoryTest, BlocksComeFromTheInstalledHeap) {
    auto* p = static_cast<uint8_t*>(ZeMemAlloc(64, "x.cpp", 1));
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p, area.data());
    EXPECT_LT(p, area.data() + area.size());
    EXPECT_EQ(ZeHeapUsedCount(heap), 1);
    ZeMemFree(p, "x.cpp", 2);
    EXPECT_EQ(ZeHeapUsedCount(heap), 0);
}

TEST_F(MemoryTest, SizeBelowOneIsRefusedAfterTheReport) {
    // Blocks before and after the refused calls, so that their serials show whether a refusal used
    // one up.
    void* before = ZeMemAlloc(1, "x.cpp", 1);
    for (int size : {0, -5}) {
        ReportCapture capture;
        EXPECT_EQ(ZeMemAlloc(size, "small.cpp", 12), nullptr);
        EXPECT_TRUE(capture.Has("Description: Alloc failed " + std::to_string(size) + " requested at : small.cpp (12)"))
            << capture.All();
    }
    void* after = ZeMemAlloc(1, "x.cpp", 2);
    EXPECT_EQ(HeaderOf(after)->serial, HeaderOf(before)->serial + 1);  // nothing was allocated in between
    EXPECT_EQ(ZeMemTotal(), startTotal + 2);
    ZeMemFree(after, "x.cpp", 3);
    ZeMemFree(before, "x.cpp", 4);
}

TEST_F(MemoryTest, BackEndFailureIsTracedThenReported) {
    std::vector<uint8_t> small(256);
    ZeHeap* heap = ZeHeapCreate(small.data(), static_cast<int>(small.size()));
    struct Case {
        ZeHeap* heap;
        int size;
    };
    // The default back end is asked for INT_MAX bytes, a size that passes the int range once
    // header and tail are added. The second case asks a heap of 256 bytes for 1000.
    for (const Case& c : {Case{nullptr, INT_MAX}, Case{heap, 1000}}) {
        SCOPED_TRACE(c.size);
        ZeMemHeapSet(c.heap);
        ReportCapture capture;
        EXPECT_EQ(ZeMemAlloc(c.size, "big.cpp", 5), nullptr);
        std::string text = "Alloc failed " + std::to_string(c.size) + " requested at : big.cpp (5)";
        // The same text must arrive twice, once as a trace and once as an error description.
        EXPECT_TRUE(capture.Has("ZEDEBUG: " + text)) << capture.All();
        EXPECT_TRUE(capture.Has("Description: " + text)) << capture.All();
    }
}

TEST_F(MemoryTest, NullFreeIsTraced) {
    ReportCapture capture;
    ZeMemFree(nullptr, "null.cpp", 3);
    EXPECT_TRUE(capture.Has("ZEDEBUG: Invalid Free attempted at : null.cpp (3)")) << capture.All();
}

TEST_F(MemoryTest, HighWaterMarksFollowTheHighestBlockEnd) {
    ZeMemLevelHighWaterReset();
    EXPECT_EQ(ZeMemLevelHighWater(), 0u);
    auto* p = static_cast<uint8_t*>(ZeMemAlloc(100, "x.cpp", 1));
    // The marks are addresses, not byte counts. The comparison is "at least", as an earlier test
    // may have pushed the run's mark higher.
    uintptr_t end = reinterpret_cast<uintptr_t>(p + 100);
    EXPECT_GE(ZeMemHighWater(), end);
    EXPECT_GE(ZeMemLevelHighWater(), end);
    uintptr_t run = ZeMemHighWater();
    ZeMemLevelHighWaterReset();
    EXPECT_EQ(ZeMemLevelHighWater(), 0u);
    EXPECT_EQ(ZeMemHighWater(), run);  // only the level mark resets
    ZeMemFree(p, "x.cpp", 2);
}

TEST_F(MemoryTest, ExternalAreaHandsOutSixteenByteAlignedBareMemory) {
    alignas(16) static uint8_t area[64];
    uint8_t* cursor = area + 1;
    // The allocator gets the address of the caller's cursor and moves that variable itself. From
    // area + 1 it rounds up to 16 and stops at 17, then rounds to 32 and stops at 33; the next
    // request rounds to 48, which is the end.
    ZeMemExternalSet(&cursor, area + 48);
    auto* a = static_cast<uint8_t*>(ZeMemAlloc(1, "x.cpp", 1));
    auto* b = static_cast<uint8_t*>(ZeMemAlloc(1, "x.cpp", 2));
    EXPECT_EQ(a, area + 16);
    EXPECT_EQ(b, area + 32);
    EXPECT_EQ(cursor, area + 33);
    EXPECT_EQ(ZeMemTotal(), startTotal);  // nothing joins the live list

    {
        ReportCapture capture;
        EXPECT_EQ(ZeMemAlloc(1, "full.cpp", 3), nullptr);  // the cursor rounds exactly onto the end
        EXPECT_TRUE(capture.Has("Description: External memory alloc of 1 bytes failed at: full.cpp (3)."))
            << capture.All();
    }
    // A cursor that rounds up past the end: no room, and the cursor is not carried beyond the end.
    cursor = area + 41;
    // From 41 the cursor rounds up to 48, past the end at 44. The room left is then negative and
    // must not be taken for a large unsigned number.
    ZeMemExternalSet(&cursor, area + 44);
    {
        ReportCapture capture;
        EXPECT_EQ(ZeMemAlloc(1, "past.cpp", 4), nullptr);
        EXPECT_TRUE(capture.Has("External memory alloc of 1 bytes failed at: past.cpp (4).")) << capture.All();
        EXPECT_EQ(cursor, area + 41);
    }
    // Exactly the room left fits.
    cursor = area + 20;
    // From 20 the cursor rounds up to 32, and 32 + 16 lands exactly on the end, which this mode
    // accepts.
    ZeMemExternalSet(&cursor, area + 48);
    EXPECT_EQ(ZeMemAlloc(16, "x.cpp", 5), area + 32);
    EXPECT_EQ(cursor, area + 48);
    ZeMemExternalClear();
}

TEST_F(MemoryTest, CallersBufferNeedsMoreThanTheRoundedSizeLeft) {
    alignas(16) static uint8_t buffer[48];
    ZeMemBufferSet(buffer, sizeof buffer);
    ReportCapture capture;
    EXPECT_EQ(ZeMemAlloc(1, "x.cpp", 1), buffer);        // 16 used, 32 left
    EXPECT_EQ(ZeMemAlloc(16, "x.cpp", 2), buffer + 16);  // 16 left
    // An exact fit is refused here, unlike in the external area, so the last 16 bytes of the
    // buffer stay unused.
    EXPECT_EQ(ZeMemAlloc(1, "x.cpp", 3), nullptr);       // rounded 16 is not below 16
    // Rounding INT_MAX up to a multiple of 16 passes the int range; a wrapped negative size would
    // look as if it fitted.
    EXPECT_EQ(ZeMemAlloc(INT_MAX, "x.cpp", 4), nullptr);
    EXPECT_TRUE(capture.Lines().empty()) << capture.All();  // refused without a message
    EXPECT_EQ(ZeMemTotal(), startTotal);
    ZeMemBufferClear();
}

TEST_F(MemoryTest, FreeIsRefusedWhileABumpModeIsActive) {
    // Static storage lets the lambdas below use the area without capturing it, which they need in
    // order to convert to plain function pointers.
    alignas(16) static uint8_t area[64];
    uint8_t* cursor = area;
    struct Case {
        void (*install)(uint8_t** cursor);
        const char* error;
    };
    const Case cases[] = {
        {[](uint8_t** c) { ZeMemExternalSet(c, area + sizeof area); }, "cannot free while memexternal active"},
        {[](uint8_t**) { ZeMemBufferSet(area, sizeof area); }, "cannot free while membuffer active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Allocated before the mode is installed, so it is a tracked block; the next one is bare
        // memory.
        void* live = ZeMemAlloc(8, "live.cpp", 1);
        c.install(&cursor);
        void* bare = ZeMemAlloc(8, "bare.cpp", 2);
        ASSERT_NE(bare, nullptr);
        {
            ReportCapture capture;
            ZeMemFree(bare, "x.cpp", 3);
            ZeMemFree(live, "x.cpp", 4);
            // Both frees are refused, because the mode is what counts and not where the block came
            // from.
            EXPECT_EQ(capture.Count(std::string("Description: ") + c.error), 2) << capture.All();
        }
        EXPECT_EQ(ZeMemTotal(), startTotal + 8);  // the live block was kept
        // Clearing both modes covers either case, and only then can the live block be freed.
        ZeMemExternalClear();
        ZeMemBufferClear();
        ZeMemFree(live, "x.cpp", 5);
    }
}

TEST_F(MemoryTest, MoveCopiesOverlappingRangesEitherWay) {
    struct Case {
        int destination, source, count;
        const char* expected;
    };
    // In the second case a plain forward copy would read bytes it had already replaced and give
    // "abababah". The last two cases move a range onto itself and move nothing.
    const Case cases[] = {
        {0, 2, 5, "cdefgfgh"},  // destination below the source
        {2, 0, 5, "ababcdeh"},  // destination above the source
        {1, 1, 3, "abcdefgh"},
        {0, 4, 0, "abcdefgh"},
    };
    for (const Case& c : cases) {
        char text[] = "abcdefgh";
        ZeMemMove(text + c.destination, text + c.source, c.count);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST_F(MemoryTest, ThreadsShareTheAllocatorSafely) {
    // Each thread keeps up to 8 blocks of 1 to 200 bytes and replaces the oldest each time. Blocks
    // of different threads mix in the one live list, so unlinking touches neighbours that another
    // thread owns.
    auto churn = [] {
        void* held[8] = {};
        for (int i = 0; i < 4000; ++i) {
            int slot = i % 8;
            if (held[slot]) ZeMemFree(held[slot], "thread.cpp", 1);
            held[slot] = ZeMemAlloc(1 + i % 200, "thread.cpp", 2);
        }
        // After 4000 rounds each slot holds a block, so no null is passed here.
        for (void* p : held) ZeMemFree(p, "thread.cpp", 3);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(churn);
    // Joined before the report, so the list is at rest while it is walked.
    for (std::thread& thread : threads) thread.join();
    ReportCapture capture;
    ZeMemReport(0);
    EXPECT_EQ(capture.Count("Mem block not released"), 0);
}

}  // namespace
