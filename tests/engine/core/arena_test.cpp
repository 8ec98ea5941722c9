// The engine arena, its 4-byte reference slots and the handle tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/VuMath.h"
#include "engine/core/datsys.h"
#include "engine/core/zearena.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zefile.h"
#include "engine/core/zefilepak.h"
#include "engine/core/zehandle.h"
#include "engine/core/zeheap.h"
#include "engine/core/zemem.h"
#include "engine/core/zeptr32.h"
#include "engine/core/zesanitize.h"
#include "platform/dsound.h"
#include "support/capture.h"

// Records that files hold keep their layouts on every build.
#define ZE_STORED(type, bytes) static_assert(sizeof(type) == (bytes), #type " keeps its stored size")
#define ZE_AT(type, field, at) static_assert(offsetof(type, field) == (at), #type "::" #field " keeps its offset")
ZE_STORED(ZeDatDirEntry, 16);
ZE_AT(ZeDatDirEntry, unpackedSize, 8);
ZE_STORED(ZeDatNameRef, 8);
ZE_AT(ZeDatNameRef, nameOffset, 4);
ZE_STORED(FpkHeader, 24);
ZE_AT(FpkHeader, plainChecksum, 20);
ZE_STORED(ZeFileBlockHeader, 8);
ZE_AT(ZeFileBlockHeader, size, 4);
ZE_STORED(WAVEFORMATEX, 18);
ZE_AT(WAVEFORMATEX, wBitsPerSample, 14);
ZE_STORED(ZeMtx, 64);
ZE_STORED(ZePtr32<ZeMtx>, 4);
#undef ZE_STORED
#undef ZE_AT

namespace {

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleEchoSet(0);
        ASSERT_NE(ZeArenaHeap(), nullptr);
    }
    void TearDown() override { ZeConsoleEchoSet(~0u); }
};

// An image as a loader sees it: a record whose 4-byte slot the file gives as an offset from the
// image's start, and the target the offset names.
struct ImageRecord {
    ZePtr32<ZeVec3> position;
    int32_t count;
};
static_assert(sizeof(ImageRecord) == 8, "the record keeps its 32-bit layout");

TEST_F(ArenaTest, FixedUpSlotsReadBackAsTheAddressesTheyName) {
    auto* image = static_cast<uint8_t*>(ZE_ALLOC(64));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(ZeArenaContains(image, 64));
    const uint32_t fileOffset = 16;  // what the file holds in the slot
    auto* record = reinterpret_cast<ImageRecord*>(image);
    record->position = ZePtr32<ZeVec3>::FromOffset(ZeArenaOffsetOf(image) + fileOffset);
    auto* target = reinterpret_cast<ZeVec3*>(image + fileOffset);
    target->y = 2.5f;

    EXPECT_EQ(record->position.get(), target);
    EXPECT_EQ(record->position->y, 2.5f);
    EXPECT_EQ((*record->position).y, 2.5f);
    EXPECT_TRUE(record->position);
    // Stored from a pointer, the slot holds the same offset.
    ZePtr32<ZeVec3> again = ZePtr32<ZeVec3>::FromPointer(target);
    EXPECT_EQ(again, record->position);
    EXPECT_EQ(again.offset(), uint32_t(reinterpret_cast<uint8_t*>(target) - ze_arenaBase));
    ZE_FREE(image);
}

TEST_F(ArenaTest, NullSlotsAndAddressesOutsideTheArena) {
    ReportCapture capture;
    ImageRecord record;
    memset(&record, 0, sizeof record);  // as a zero-filled image leaves it
    EXPECT_EQ(record.position.get(), nullptr);
    EXPECT_FALSE(record.position);
    EXPECT_TRUE(record.position == nullptr);
    record.position = nullptr;
    EXPECT_TRUE(capture.Lines().empty()) << capture.All();

    ZeVec3 onTheStack{};
    record.position = ZePtr32<ZeVec3>::FromOffset(16);
    record.position = &onTheStack;
    EXPECT_EQ(record.position.get(), nullptr) << "an address the arena does not hold stores null";
    EXPECT_TRUE(capture.Has("lies outside the engine arena")) << capture.All();
    capture.Clear();
    record.position = reinterpret_cast<ZeVec3*>(ze_arenaBase);  // the heap record: never an allocation
    EXPECT_EQ(record.position.get(), nullptr);
    EXPECT_TRUE(capture.Has("lies outside the engine arena")) << capture.All();
}

// Round 0 takes its block unfilled (as a file read whole into it does) and writes it: the zero-filled
// blocks of the later rounds over the same bytes must still read zero. A large block's fill hands its
// whole pages back instead of writing them, and writes only the partial pages at its ends.
TEST_F(ArenaTest, BlocksComeZeroFilledFreshOrReused) {
    for (int bytes : {4000, (3 << 20) + 4000}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, round " << round);
            auto* block = static_cast<uint8_t*>(round == 0 ? ZE_ALLOC_UNFILLED(bytes) : ZE_ALLOC(bytes));
            ASSERT_NE(block, nullptr);
            if (round > 0) {
                const uint8_t* dirty = std::find_if(block, block + bytes, [](uint8_t b) { return b != 0; });
                ASSERT_EQ(dirty, block + bytes) << "byte " << dirty - block << " is not zero";
            }
            memset(block, 0xAB, bytes);  // the next round reuses these bytes
            ZE_FREE(block);
        }
    }
    auto* level = static_cast<uint8_t*>(ZeArenaAllocPermanent(1 << 20, 128, "a fixed table"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(level) % 128, 0u);
    EXPECT_TRUE(ZeArenaContains(level, 1 << 20));
    EXPECT_EQ(level[0], 0);
    EXPECT_EQ(level[(1 << 20) - 1], 0);
    EXPECT_GE(ZeArenaCommittedBytes(), uint64_t(1) << 20);
    EXPECT_EQ(ZeArenaCommittedBytes() % ZE_ARENA_COMMIT_STEP, 0u);
}

TEST_F(ArenaTest, ExhaustionIsReportedAndTheArenaGoesOn) {
    ASSERT_LT(ZeArenaBytes(), uint64_t(INT_MAX)) << "tests run on the default arena";
    ReportCapture capture;
    const int tooBig = static_cast<int>(ZeArenaBytes());
    EXPECT_EQ(ZE_ALLOC(tooBig), nullptr);
    EXPECT_TRUE(capture.Has("ZeHeap: Out of memory")) << capture.All();
    EXPECT_TRUE(capture.Has("Alloc failed " + std::to_string(tooBig))) << capture.All();
    capture.Clear();
    EXPECT_EQ(ZeArenaAllocPermanent(tooBig, 16, "the test's table"), nullptr);
    EXPECT_TRUE(capture.Has("no room for the test's table")) << capture.All();

    void* after = ZE_ALLOC(64);
    EXPECT_NE(after, nullptr);
    ZE_FREE(after);
}

TEST_F(ArenaTest, OverrunsAndStaleReadsFailUnderAddressSanitizer) {
#if !defined(ZE_ASAN)
    GTEST_SKIP() << "built without AddressSanitizer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each death re-runs the program; its report is matched by kind alone, so the child does not spend a
    // second turning the stack into names.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string parentOptions = inherited ? inherited : "";
    setenv("ASAN_OPTIONS", (parentOptions + (inherited ? ":" : "") + "symbolize=0").c_str(), 1);
    struct RestoreOptions {
        const char* inherited;
        std::string value;
        ~RestoreOptions() { inherited ? setenv("ASAN_OPTIONS", value.c_str(), 1) : unsetenv("ASAN_OPTIONS"); }
    } restore{inherited, parentOptions};
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(ZE_ALLOC(13));
            block[13] = 1;  // onto the tail guard
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(ZE_ALLOC(13));
            block[-1] = 1;  // onto the header guard
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(ZeHeapAlloc(ZeArenaHeap(), 20, 16));
            block[20] = 1;  // into the heap block's slack
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile char*>(ZE_ALLOC(64));
            ZE_FREE(const_cast<char*>(block));
            (void)block[8];  // freed space
        },
        "use-after-poison");
#endif
}

TEST(HandleTable, HandlesNameTheirObjectUntilReleased) {
    ZeHandleTable<int, 2> table("test object");
    const uint32_t a = table.Add(10);
    const uint32_t b = table.Add(20);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    ASSERT_NE(table.Get(a), nullptr);
    EXPECT_EQ(*table.Get(a), 10);
    EXPECT_EQ(*table.Get(b), 20);
    EXPECT_EQ(table.Get(0), nullptr);

    {
        ReportCapture capture;
        ZeConsoleEchoSet(0);
        EXPECT_EQ(table.Add(30), 0u);
        ZeConsoleEchoSet(~0u);
        EXPECT_TRUE(capture.Has("test object table full (2)")) << capture.All();
    }

    EXPECT_EQ(table.Release(a), 1);
    EXPECT_EQ(table.Release(a), 0) << "a second release names nothing";
    const uint32_t c = table.Add(30);  // takes a's slot
    ASSERT_NE(c, 0u);
    EXPECT_EQ(c & ZE_HANDLE_INDEX_MASK, a & ZE_HANDLE_INDEX_MASK);
    EXPECT_EQ(table.Get(a), nullptr) << "a stale handle does not reach the slot's new object";
    EXPECT_EQ(*table.Get(c), 30);
    EXPECT_EQ(table.Get(c ^ (1u << 31)), nullptr) << "another generation";
    EXPECT_EQ(table.Count(), 2u);
    table.Clear();
    EXPECT_EQ(table.Get(b), nullptr);
    EXPECT_EQ(table.Count(), 0u);
}

}  // namespace
