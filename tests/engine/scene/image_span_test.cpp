// The checked view of a loaded image: record claims over the word bitmaps (records inside one map word
// and across map words), the table of records walked, and the index bounds the loaders check blocks by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/scene/zescnload.h"
#include "support/capture.h"

namespace {

class ImageSpanTest : public ::testing::Test {
protected:
    static constexpr int kBytes = 4096;

    void SetUp() override {
        slotsUsed = 0;
        block = static_cast<uint8_t*>(ZE_ALLOC(kBytes));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(ZeImageOpen(&span, block, block, block + kBytes, "test image"), 1);
    }
    void TearDown() override {
        ZeImageClose(&span);
        ZE_FREE(block);
    }
    int Claim(int offset, int bytes) { return ZeImageClaim(&span, block + offset, uint64_t(bytes), "record"); }
    // The same claim made the loaders' way: a fresh slot near the image's end names the record and is fixed.
    int ClaimBySlot(int offset, int bytes) {
        auto* slot = reinterpret_cast<uint32_t*>(block + kBytes - 64 + 4 * slotsUsed++);
        *slot = uint32_t(offset);
        return ZeImageFixWord(&span, slot, uint64_t(bytes), "record") == block + offset ? 1 : 0;
    }

    ReportCapture reports;
    uint8_t* block = nullptr;
    ZeImageSpan span{};
    int slotsUsed = 0;
};

// A second claim after a first: the same record again is allowed, anything sharing a word with another
// record is refused. Word 64 starts the second map word, so records from offset 240 to 272 cross it.
// Each case runs with both claims made directly and with both made by fixing slots that name the
// records, whose common case is checked inline.
TEST_F(ImageSpanTest, ClaimsAllowTheSameRecordAgainAndRefuseOverlaps) {
    struct Case {
        const char* what;
        int firstOffset, firstBytes, secondOffset, secondBytes;
        bool allowed;
    } cases[] = {
        {"the same record", 16, 12, 16, 12, true},
        {"the same record across map words", 240, 40, 240, 40, true},
        {"a long record again", 8, 1000, 8, 1000, true},
        {"the record just after", 16, 12, 28, 12, true},
        {"the record just before", 16, 12, 4, 12, true},
        {"after a record across map words", 240, 40, 280, 8, true},
        {"a shorter record at the same start", 16, 12, 16, 8, false},
        {"a longer record at the same start", 16, 12, 16, 16, false},
        {"a record inside", 16, 16, 20, 4, false},
        {"a record around", 20, 4, 16, 16, false},
        {"the last word shared", 16, 12, 24, 8, false},
        {"the first word shared", 16, 12, 8, 12, false},
        {"a record inside across map words", 200, 200, 252, 8, false},
        {"the last word shared across map words", 240, 40, 276, 12, false},
        {"the first word shared across map words", 252, 40, 200, 56, false},
        {"after a 64-word record across map words", 128, 256, 384, 8, true},
        {"the last word of a 64-word record shared", 128, 256, 380, 8, false},
        {"a 65-word record across map words again", 128, 260, 128, 260, true},
        {"the last word of a 65-word record shared", 128, 260, 384, 8, false},
    };
    for (bool bySlot : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (bySlot ? ", by slot" : ""));
            TearDown();
            SetUp();
            auto claim = [&](int offset, int bytes) {
                return bySlot ? ClaimBySlot(offset, bytes) : Claim(offset, bytes);
            };
            ASSERT_EQ(claim(c.firstOffset, c.firstBytes), 1);
            EXPECT_EQ(claim(c.secondOffset, c.secondBytes), c.allowed ? 1 : 0);
            EXPECT_EQ(span.ok, c.allowed);
            EXPECT_EQ(reports.Has("shares bytes with another record"), !c.allowed) << reports.All();
            reports.Clear();
        }
    }
}

// Two records side by side: the first claimed again still ends where it ended, though the words after
// it are claimed now.
TEST_F(ImageSpanTest, ARecordBesideAnotherIsStillItself) {
    EXPECT_EQ(Claim(240, 24), 1);
    EXPECT_EQ(Claim(264, 24), 1);
    EXPECT_EQ(Claim(240, 24), 1);
    EXPECT_EQ(Claim(264, 24), 1);
    EXPECT_EQ(Claim(240, 48), 0);
}

// More records than the walk table's first size: each is walked once, a second walk as the same kind is
// skipped and a walk as another kind is refused.
TEST_F(ImageSpanTest, RecordsAreWalkedOnceEachAsOneKind) {
    for (int word = 0; word < kBytes / 4; ++word)
        ASSERT_EQ(ZeImageFirstVisit(&span, block + 4 * word, ZE_IMAGE_GEOMETRY), 1) << word;
    for (int word = 0; word < kBytes / 4; ++word)
        ASSERT_EQ(ZeImageFirstVisit(&span, block + 4 * word, ZE_IMAGE_GEOMETRY), 0) << word;
    EXPECT_TRUE(span.ok);
    EXPECT_EQ(ZeImageFirstVisit(&span, block + 400, ZE_IMAGE_OBJECT), 0);
    EXPECT_FALSE(span.ok);
    EXPECT_TRUE(reports.Has("read as two kinds of record")) << reports.All();
}

// Fixing a slot: a record is claimed as it is fixed, the slot fixed once keeps its reference, a null
// slot stays null, and a second slot naming part of a record already claimed is refused.
TEST_F(ImageSpanTest, FixedSlotsClaimTheirRecords) {
    auto* words = reinterpret_cast<uint32_t*>(block);
    words[0] = 64;  // a 16-byte record at 64
    words[1] = 0;
    words[2] = 68;  // inside that record
    EXPECT_EQ(ZeImageFixWord(&span, &words[0], 16, "first"), block + 64);
    EXPECT_EQ(ZeImageFixWord(&span, &words[0], 16, "first again"), block + 64);
    EXPECT_EQ(ZeImageFixWord(&span, &words[1], 16, "null"), nullptr);
    EXPECT_EQ(ZeImageFixWord(&span, &words[1], 16, "null again"), nullptr);
    EXPECT_TRUE(span.ok);
    EXPECT_EQ(ZeImageFixWord(&span, &words[2], 8, "inside"), nullptr);
    EXPECT_FALSE(span.ok);
    EXPECT_EQ(words[2], 0u);
}

// Bounds over lengths below, at and past the eight a vector step takes, with the extremes at the ends
// and in the middle, among values on both sides of 0x8000 (where signed and unsigned order differ).
TEST(IndexBounds, SmallestAndLargestOfEveryLength) {
    for (int count = 1; count <= 41; ++count) {
        for (int at : {0, count / 2, count - 1}) {
            std::vector<uint16_t> indices(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) indices[size_t(i)] = uint16_t(0x7FF0 + (i * 7) % 32);
            indices[size_t(at)] = 0xFFFF;
            indices[size_t(count - 1 - at)] = 0;
            const auto expected = std::minmax_element(indices.begin(), indices.end());
            const ZeIndexBounds bounds = ZeLoadIndexBounds(indices.data(), count);
            SCOPED_TRACE(testing::Message() << count << " indices, extreme at " << at);
            EXPECT_EQ(bounds.smallest, *expected.first);
            EXPECT_EQ(bounds.largest, *expected.second);
        }
    }
}

}  // namespace
