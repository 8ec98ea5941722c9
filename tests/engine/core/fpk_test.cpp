/*
 * Checks how a pack file is loaded, verified and unscrambled in a buffer that the caller owns. A
 * test builds a pack in memory, writes it to a temporary directory and runs FpkCheck on it through
 * the fixture, which returns the header inside the buffer, or null with the reason in
 * FpkLastError. The cursor is shared between caller and loader: it goes in as the first free byte
 * and comes back aligned. The character key setting and the checksum are tested on their own as
 * well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zefilepak.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/fpk_builder.h"

namespace {

const std::string kPayload = "character_start\r\nscale=1.5\r\ncharacter_end\r\n";

class FpkTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
    }
    void TearDown() override {
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        // The key is a global setting, so one test's key would otherwise reach the next.
        FpkCharacterKeySet(nullptr, 0);
    }
    // Writes the pack and checks it into a buffer whose cursor starts at offset `at`.
    FpkHeader* Check(const std::string& pack, const std::string& key, int alignment = 16, int at = 3, int space = 4000) {
        dir.Write("chars/charstxt.fpk", pack);
        cursor = buffer.data() + at;
        // The request holds the address of the cursor, so FpkCheck can move it. An empty key is
        // passed as a null pointer, meaning that none is supplied.
        FpkRequest request{"chars\\charstxt.fpk", &cursor, space, alignment,
                           key.empty() ? nullptr : reinterpret_cast<const uint8_t*>(key.data()), int(key.size())};
        return FpkCheck(&request);
    }
    std::string Payload(const FpkHeader* pack) {
        // The size in the header includes the header itself, so it is taken off to get the length
        // of the payload.
        return std::string(reinterpret_cast<const char*>(pack) + FPK_HEADER_SIZE, pack->size - FPK_HEADER_SIZE);
    }
    TempDir dir;
    // Leaves room to spare: offset 3, the largest padding of 2047 and a space of 4000 add up to
    // 6050, even if the padding were not taken from the space.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(8192);
    uint8_t* cursor = nullptr;
};

TEST_F(FpkTest, CheckTable) {
    const std::string key = "TamoQuorvex/chars";
    std::string badSum = BuildFpk(kPayload, FPK_VERSION_CHECKSUM);
    // Byte 30 lies behind the 24-byte header, so only the payload changes and the stored checksum
    // no longer fits it.
    badSum[30] ^= 1;
    std::string badSize = BuildFpk(kPayload, FPK_VERSION_PLAIN);
    // Byte 8 belongs to the size word in the header. The plain version is used so that the size
    // check alone has to notice.
    badSize[8] ^= 1;
    struct Case {
        const char* what;
        std::string pack;
        std::string key;
        int error;
        // Text that must appear in the reports, or null to check none. The unknown version
        // 0x1234567B is reported in decimal, as 305419899.
        const char* trace;
    } cases[] = {
        {"plain", BuildFpk(kPayload, FPK_VERSION_PLAIN), "", FPK_ERROR_NONE, nullptr},
        {"checksummed", BuildFpk(kPayload, FPK_VERSION_CHECKSUM), "", FPK_ERROR_NONE, nullptr},
        {"checksum version 3, not scrambled", BuildFpk(kPayload, FPK_VERSION_SCRAMBLED), "", FPK_ERROR_NONE, nullptr},
        {"scrambled, right key", BuildFpk(kPayload, FPK_VERSION_SCRAMBLED, key), key, FPK_ERROR_NONE, nullptr},
        {"scrambled, wrong key", BuildFpk(kPayload, FPK_VERSION_SCRAMBLED, key), "TamoQuorvex/charz", FPK_ERROR_KEY,
         "Key Mismatch"},
        {"scrambled, no key", BuildFpk(kPayload, FPK_VERSION_SCRAMBLED, key), "", FPK_ERROR_KEY,
         "no key supplied but file is encrypted"},
        {"damaged", badSum, "", FPK_ERROR_CHECKSUM, "Checksum failed"},
        {"size word wrong", badSize, "", FPK_ERROR_SIZE, "fpk file Size mismatch - should not be possible"},
        {"unknown version", BuildFpk(kPayload, 0x1234567B), "", FPK_ERROR_VERSION,
         "unsupported fpk file type version 305419899"},
        {"shorter than its header", std::string(20, '\x78'), "", FPK_ERROR_SIZE, "shorter than its 24-byte header"},
        {"empty file", "", "", FPK_ERROR_READ, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that a message from an earlier one cannot satisfy the check.
        ReportCapture capture;
        FpkHeader* pack = Check(c.pack, c.key);
        EXPECT_EQ(FpkLastError(), c.error);
        EXPECT_EQ(pack != nullptr, c.error == FPK_ERROR_NONE);
        if (pack) {
            EXPECT_EQ(Payload(pack), kPayload);
            // The flag is cleared once the payload is unscrambled in place, so the header
            // describes the data as it now lies in the buffer.
            EXPECT_EQ(pack->flags & FPK_FLAG_SCRAMBLED, 0u);
            // The cursor is left on the pack's header, not behind its data.
            EXPECT_EQ(reinterpret_cast<uint8_t*>(pack), cursor);
        }
        if (c.trace) {
            EXPECT_TRUE(capture.Has(c.trace)) << capture.All();
        }
    }
}

TEST_F(FpkTest, AlignmentAndSpace) {
    const std::string pack = BuildFpk(kPayload, FPK_VERSION_CHECKSUM);
    const int size = int(pack.size());
    // The cursor is rounded up to the alignment (4 at least) and handed back.
    for (int alignment : {0, 4, 16, 2048}) {
        ASSERT_NE(Check(pack, "", alignment, 1), nullptr) << alignment;
        const uintptr_t step = alignment < 4 ? 4 : uintptr_t(alignment);
        const uintptr_t start = reinterpret_cast<uintptr_t>(buffer.data() + 1);
        // Rounds up to a multiple of step: a start of 4097 with step 16 gives 4112. Alignment 0 is
        // treated as 4.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(cursor), (start + step - 1) / step * step) << alignment;
    }
    ReportCapture capture;
    // 2048, used above, is the largest alignment accepted; one more is refused before the cursor
    // is touched.
    EXPECT_EQ(Check(pack, "", 2049), nullptr);
    EXPECT_EQ(FpkLastError(), FPK_ERROR_SIZE);
    EXPECT_TRUE(capture.Has("alignment granularity exceeds FILEPAK_MAX_ALIGN"));
    EXPECT_EQ(cursor, buffer.data() + 3);  // nothing done

    // The padding comes out of the space: from a 16-aligned start + 3, 13 bytes of it.
    const int at = int(16 - reinterpret_cast<uintptr_t>(buffer.data()) % 16) % 16 + 3;
    // After 13 bytes of padding this leaves size - 1, one byte short, while size + 13 fits
    // exactly.
    EXPECT_EQ(Check(pack, "", 16, at, size + 12), nullptr);
    EXPECT_EQ(FpkLastError(), FPK_ERROR_READ);
    EXPECT_NE(Check(pack, "", 16, at, size + 13), nullptr);
    // Five bytes cannot hold even the 24-byte header, whatever the padding comes to.
    EXPECT_EQ(Check(pack, "", 16, 3, 5), nullptr);
    EXPECT_EQ(FpkLastError(), FPK_ERROR_READ);
}

TEST_F(FpkTest, CharacterKeyIsASettingWithTheToolsDefault) {
    int length = 0;
    const uint8_t* key = FpkCharacterKey(&length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), size_t(length)), FPK_CHARACTER_KEY_DEFAULT);
    const std::string other = "another key";
    FpkCharacterKeySet(reinterpret_cast<const uint8_t*>(other.data()), int(other.size()));
    key = FpkCharacterKey(&length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), size_t(length)), other);
    // FpkCheck takes its key from the request, so the bytes handed back by the setting must open a
    // pack scrambled with the original string.
    EXPECT_NE(Check(BuildFpk(kPayload, FPK_VERSION_SCRAMBLED, other), std::string(reinterpret_cast<const char*>(key),
                                                                                  size_t(length))),
              nullptr);
}

TEST(FpkChecksum, IsAdler32) {
    // The low half is 1 plus the nine character codes, 1 + 919 = 920 = 0x0398; the high half adds
    // up the running sums, 4582 = 0x11E6.
    EXPECT_EQ(FpkChecksum("Wikipedia", 9), 0x11E60398u);
    EXPECT_EQ(FpkChecksum("", 0), 1u);
    // Large enough to overflow a sum that is reduced too rarely: unreduced, b would reach about
    // 1.275 million million, far beyond 32 bits. The loop below reduces after every byte.
    std::string big(100000, '\xFF');
    uint32_t a = 1, b = 0;
    // Unsigned, because a signed char would add 0xFF as -1.
    for (unsigned char c : big) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(FpkChecksum(big.data(), int(big.size())), b << 16 | a);
}

}  // namespace
