/*
 * Checks the RNC method 2 unpacker against images that the support packer builds on the spot. Good
 * images must give back their exact bytes, into a separate buffer and over themselves. Damaged
 * ones start from a valid image with a field or byte altered, and the packed checksum is
 * recomputed where the damage has to get past it to a later check. A refusal shows as a result of
 * -1 plus a report, which the tests read through a capture.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/rnc.h"
#include "support/capture.h"
#include "support/rnc_pack.h"

namespace {

// A second call with the same arguments gives an identical block; RoundTrips uses that to build a
// repeat exactly 4,096 bytes back.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

// Text with repeats near and far, a long run, and a stretch of noise.
std::string MixedData(size_t size) {
    std::string data;
    const char* words[] = {"scale=", "fog=new ", "\"stuff\\general.par\" ", "12.5, ", "character ", "\r\n"};
    std::mt19937 random(7);
    while (data.size() < size) {
        switch (random() % 5) {
        case 0: data += RandomBytes(random() % 40, unsigned(data.size())); break;
        case 1: data += std::string(random() % 300, char(random())); break;
        default: data += words[random() % 6]; break;
        }
    }
    // The last piece may overshoot; the cut gives the exact length that the header and size checks
    // count on.
    data.resize(size);
    return data;
}

// The buffer holds exactly destinationSize bytes. The unpacker's return value goes out through
// result, and the returned bytes mean something only when it is not -1.
std::string Unpack(const std::string& image, int destinationSize, int* result) {
    std::string out(size_t(destinationSize), '\0');
    *result = ZeRncUnpack(image.data(), int(image.size()), out.data(), destinationSize);
    return out;
}

TEST(Rnc, RoundTrips) {
    struct Case {
        const char* what;
        std::string data;
        int chunkSize;
    } cases[] = {
        {"empty", "", 0x3000},
        {"one byte", "x", 0x3000},
        {"noise, all raw runs and literals", RandomBytes(5000, 1), 0x3000},
        {"one long run (overlapping matches)", std::string(10000, 'a'), 0x3000},
        {"mixed text and binary", MixedData(200000), 0x3000},
        {"matches 4,096 back", RandomBytes(4096, 2) + RandomBytes(4096, 2) + RandomBytes(300, 3), 0x3000},
        {"many small chunks", MixedData(20000), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string image = RncPack(c.data, c.chunkSize);
        ASSERT_TRUE(ZeRncIsPacked(image.data(), int(image.size())));
        int result = 0;
        std::string out = Unpack(image, int(c.data.size()), &result);
        EXPECT_EQ(result, int(c.data.size()));
        EXPECT_TRUE(out == c.data);
    }
}

TEST(Rnc, HeaderFieldsAreBigEndian) {
    std::string image = RncPack(MixedData(1000));
    ZeRncHeader header;
    ASSERT_TRUE(ZeRncReadHeader(image.data(), int(image.size()), &header));
    EXPECT_EQ(header.unpackedSize, 1000u);
    EXPECT_EQ(header.packedSize + ZE_RNC_HEADER_SIZE, image.size());
    // 1000 is 0x000003E8, so the size field holds 00 at byte 4 and E8 at byte 7; little-endian
    // order would swap those two.
    EXPECT_EQ(uint8_t(image[4]), 0);
    EXPECT_EQ(uint8_t(image[7]), 1000 & 0xFF);
    EXPECT_FALSE(ZeRncReadHeader(image.data(), 17, &header));
    image[3] = 1;
    EXPECT_FALSE(ZeRncIsPacked(image.data(), int(image.size())));
}

TEST(Rnc, Crc16IsTheReflectedA001Crc) {
    // The standard check value of this CRC over "123456789".
    EXPECT_EQ(ZeRncCrc16("123456789", 9), 0xBB3D);
    std::string data = RandomBytes(1001, 9);
    EXPECT_EQ(ZeRncCrc16Update(ZeRncCrc16(data.data(), 500), data.data() + 500, 501),
              ZeRncCrc16(data.data(), 1001));
}

// Unpacking into the same buffer: the packed image ends 256 bytes past the unpacked end.
TEST(Rnc, UnpacksInPlace) {
    for (const std::string& data : {MixedData(50000), RandomBytes(3000, 4)}) {
        std::string image = RncPack(data);
        std::vector<char> buffer(data.size() + 256);
        // Input sits at the end of the buffer, so output written from the front runs over input
        // already read. Noise packs to about its own length, so there the two overlap almost
        // wholly and the 256 spare bytes keep the writes behind the reads.
        char* packed = buffer.data() + buffer.size() - image.size();
        memcpy(packed, image.data(), image.size());
        EXPECT_EQ(ZeRncUnpack(packed, int(image.size()), buffer.data(), int(data.size())), int(data.size()));
        EXPECT_TRUE(std::string(buffer.data(), data.size()) == data);
    }
}

TEST(Rnc, CorruptImagesAreRefused) {
    const std::string data = MixedData(3000);
    const std::string good = RncPack(data);
    struct Case {
        const char* what;
        std::string image;
        int destinationSize;
        const char* report;
    };
    std::vector<Case> cases;
    {
        std::string image = good;
        image[40] ^= 0x10;
        cases.push_back({"packed byte changed", image, 3000, "packed data checksum failed"});
        // With the checksum made right, the same damaged byte reaches the decoder. Which check
        // then trips depends on the stream, so just the common start of the report is asked for.
        RncFixPackedCrc(image);
        cases.push_back({"packed byte changed, packed CRC fixed", image, 3000, "ZeRncUnpack - "});
    }
    {
        std::string image = good;
        RncPutBigEndian16(image, RNC_AT_UNPACKED_CRC, ZeRncCrc16(data.data(), 3000) ^ 1);
        cases.push_back({"unpacked CRC wrong", image, 3000, "unpacked data checksum failed"});
    }
    cases.push_back({"truncated file", good.substr(0, good.size() - 1), 3000, "packed size"});
    cases.push_back({"header only", good.substr(0, 10), 3000, "not RNC method 2 data"});
    {
        std::string image = good;
        // 0xFFFFFFF0 is -16 as a signed int and would pass a signed comparison with 3000. The
        // packed checksum is not redone for these size edits, as it covers the packed bytes and
        // not the header.
        RncPutBigEndian32(image, RNC_AT_UNPACKED_SIZE, 0xFFFFFFF0u);
        cases.push_back({"unpacked size beyond the destination", image, 3000, "exceeds the 3000-byte destination"});
        RncPutBigEndian32(image, RNC_AT_UNPACKED_SIZE, 3100);
        cases.push_back({"unpacked size larger than the data", image, 3100, "data ends before the unpacked size"});
        RncPutBigEndian32(image, RNC_AT_UNPACKED_SIZE, 2000);
        cases.push_back({"unpacked size smaller than the data", image, 2000, "output overflow"});
    }
    {
        std::string image = good;
        RncPutBigEndian32(image, RNC_AT_PACKED_SIZE, 0x7FFFFFF0u);
        cases.push_back({"packed size beyond the file", image, 3000, "packed size"});
        // A shorter packed size that still checks out: the stream runs dry.
        image.resize(100);
        RncPutBigEndian32(image, RNC_AT_PACKED_SIZE, 100 - ZE_RNC_HEADER_SIZE);
        RncFixPackedCrc(image);
        cases.push_back({"stream cut short", image, 3000, "input truncated"});
    }
    {
        // Flag bits 00, then 110: a two-byte match 6 back before anything was written.
        std::string image = good.substr(0, ZE_RNC_HEADER_SIZE) + std::string("\x30\x05", 2);
        // Read from the top bit, 0x30 is 00 110 000, and 0x05 is the distance less one. A declared
        // size of 2 fits the match exactly, so the distance is what the decoder has to refuse.
        RncPutBigEndian32(image, RNC_AT_UNPACKED_SIZE, 2);
        RncPutBigEndian32(image, RNC_AT_PACKED_SIZE, 2);
        RncFixPackedCrc(image);
        cases.push_back({"match before the start", image, 2, "match reaches before the start"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture per case, so a report from an earlier case cannot satisfy this one.
        ReportCapture capture;
        int result = 0;
        Unpack(c.image, c.destinationSize, &result);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(capture.Has(c.report)) << capture.All();
    }
}

// Whatever the packed bytes say, the unpacker stays inside its input and output: each stream unpacks to
// its declared size or fails with one report, and the bytes past the output are never written (reads past
// the input are the sanitizers' to catch).
TEST(Rnc, RandomStreamsStayInBounds) {
    // Signature and method are borrowed from a real image; sizes and packed checksum are set per
    // seed below, so the random bytes get as far as the decoder.
    const std::string header = RncPack("x").substr(0, ZE_RNC_HEADER_SIZE);
    const std::string guard(16, '\x5A');
    for (unsigned seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        const int size = int(seed * 7 % 500);
        std::string image = header + RandomBytes(1 + seed % 200, seed);
        RncPutBigEndian32(image, RNC_AT_UNPACKED_SIZE, unsigned(size));
        RncPutBigEndian32(image, RNC_AT_PACKED_SIZE, unsigned(image.size()) - ZE_RNC_HEADER_SIZE);
        RncFixPackedCrc(image);
        std::string out = std::string(size_t(size), '\0') + guard;
        ReportCapture capture;
        const int result = ZeRncUnpack(image.data(), int(image.size()), out.data(), size);
        if (result == -1) {
            EXPECT_EQ(capture.Count("ZeRncUnpack - "), 1) << capture.All();
        } else {
            EXPECT_EQ(result, size);
            EXPECT_TRUE(capture.Lines().empty()) << capture.All();
        }
        // Checked after both outcomes, since a stream that fails part way must not have written
        // past the size either.
        EXPECT_EQ(out.substr(size_t(size)), guard);
    }
}

}  // namespace
