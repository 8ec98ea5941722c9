/*
 * Finds matches greedily through hash chains, writes them and the literals between them as prefix
 * codes mixed with raw bytes, then puts a header with sizes and checksums in front. RncPack holds
 * literals back until a match or a chunk end, and the Put functions write through one
 * PackedWriter, so the order of their calls is the stream. The header helpers overwrite bytes in
 * place and need an image that already has its header.
 */
#include "support/rnc_pack.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/rnc.h"

namespace {

// Bits go most significant first into bit bytes that sit in the output where the unpacker will want
// its next bit: a new bit byte is placed after whatever raw bytes were written before it.
class PackedWriter {
public:
    void Bit(unsigned bit) {
        // The new byte's place is taken now and its bits are filled in later, while Byte() may
        // append behind it. Starting used_ at 8 makes the first bit open the first byte.
        if (used_ == 8) {
            at_ = out_.size();
            out_.push_back(0);
            used_ = 0;
        }
        if (bit) out_[at_] |= uint8_t(0x80 >> used_);
        ++used_;
    }
    void Bits(unsigned value, int count) {
        while (count--) Bit((value >> count) & 1);
    }
    void Byte(unsigned value) { out_.push_back(uint8_t(value)); }
    const std::vector<uint8_t>& Bytes() const { return out_; }

private:
    std::vector<uint8_t> out_;
    size_t at_ = 0;
    int used_ = 8;
};

// distance is 1 to 4,096, stored as distance - 1: a prefix code for the high part, 0 to 15, then
// the low byte. For 3,000 that is 0xBB7, so high is 11, the bits are 101101 and the byte is 0xB7.
void PutOffset(PackedWriter& w, unsigned distance) {
    unsigned v = distance - 1;
    unsigned high = v >> 8;
    if (high == 0) {
        w.Bit(0);
    } else if (high == 1) {
        w.Bits(0b110, 3);
    } else if (high < 4) {
        w.Bits(0b100, 3);
        w.Bit(high - 2);
    } else if (high < 8) {
        w.Bit(1);
        w.Bit((high >> 1) & 1);
        w.Bit(1);
        w.Bit(high & 1);
        w.Bit(1);
    } else {
        unsigned top = high >> 1;
        w.Bit(1);
        w.Bit((top >> 1) & 1);
        w.Bit(1);
        w.Bit(top & 1);
        w.Bit(0);
        w.Bit(high & 1);
    }
    w.Byte(v & 0xFF);
}

void PutMatch(PackedWriter& w, unsigned length, unsigned distance) {
    // The short form has one byte for the distance, so length 2 works up to distance 256 and skips
    // PutOffset.
    if (length == 2) {
        w.Bits(0b110, 3);
        w.Byte(distance - 1);
        return;
    }
    if (length == 3) {
        w.Bits(0b1110, 4);
    } else if (length <= 8) {
        static const unsigned kCodes[5][2] = {{0b1000, 4}, {0b1010, 4}, {0b10010, 5}, {0b10011, 5}, {0b10110, 5}};
        w.Bits(kCodes[length - 4][0], int(kCodes[length - 4][1]));
    } else {
        // Lengths 9 to 263 become 1 to 255; the byte 0 is left free because it marks the end of a
        // chunk.
        w.Bits(0b1111, 4);
        w.Byte(length - 8);
    }
    PutOffset(w, distance);
}

void PutLiterals(PackedWriter& w, const uint8_t* bytes, size_t count) {
    while (count >= 12) {
        // A run is a multiple of 4 from 12 to 72, so its code fits 4 bits. 90 bytes give runs of
        // 72 (code 15) and 16 (code 1), then 2 single literals.
        size_t run = std::min<size_t>(72, count & ~size_t(3));
        w.Bits(0b10111, 5);
        w.Bits(unsigned(run / 4 - 3), 4);
        for (size_t i = 0; i < run; ++i) w.Byte(bytes[i]);
        bytes += run;
        count -= run;
    }
    for (size_t i = 0; i < count; ++i) {
        w.Bit(0);
        w.Byte(bytes[i]);
    }
}

}  // namespace

void RncPutBigEndian32(std::string& image, int at, unsigned value) {
    for (int i = 0; i < 4; ++i) image[at + i] = char(value >> (24 - 8 * i));
}

void RncPutBigEndian16(std::string& image, int at, unsigned value) {
    image[at] = char(value >> 8);
    image[at + 1] = char(value);
}

void RncFixPackedCrc(std::string& image) {
    RncPutBigEndian16(image, RNC_AT_PACKED_CRC,
                      ZeRncCrc16(image.data() + ZE_RNC_HEADER_SIZE, int(image.size()) - ZE_RNC_HEADER_SIZE));
}

std::string RncPack(const std::string& text, int chunkSize) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    const int kWindow = ZE_RNC_MAX_OFFSET;
    const size_t kMaxLength = 255 + 8;
    const int kChainDepth = 64;
    std::vector<int> head(1 << 15, -1);
    std::vector<int> previous(size, -1);
    auto hash = [&](size_t at) { return ((data[at] << 10) ^ (data[at + 1] << 5) ^ data[at + 2]) & 0x7FFF; };
    std::vector<int> lastPair(1 << 16, -1);  // latest position of each 2-byte pair
    auto insert = [&](size_t at) {
        if (at + 1 < size) lastPair[data[at] << 8 | data[at + 1]] = int(at);
        if (at + 2 < size) {
            int h = hash(at);
            previous[at] = head[h];
            head[h] = int(at);
        }
    };

    PackedWriter w;
    w.Bits(0, 2);
    int chunks = 1;
    size_t chunkStart = 0;
    size_t literalStart = 0;
    size_t at = 0;
    while (at < size) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (at + 2 < size) {
            int depth = kChainDepth;
            // previous leads to ever older positions, so the first one outside the window ends the
            // search, and on equal lengths the nearest stays. A match may run into its own output:
            // "aaaaaaaa" becomes one literal and a match of length 7 at distance 1.
            for (int candidate = head[hash(at)]; candidate >= 0 && depth-- > 0; candidate = previous[candidate]) {
                size_t distance = at - size_t(candidate);
                if (distance > size_t(kWindow)) break;
                size_t length = 0;
                size_t most = std::min(kMaxLength, size - at);
                while (length < most && data[candidate + length] == data[at + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = distance;
                }
            }
        }
        if (bestLength < 2 && at + 1 < size) {
            int pair = lastPair[data[at] << 8 | data[at + 1]];
            if (pair >= 0 && at - size_t(pair) <= 256) {
                bestLength = 2;
                bestDistance = at - size_t(pair);
            }
        }
        if (bestLength == 2 && bestDistance > 256) bestLength = 0;
        if (bestLength >= 2) {
            PutLiterals(w, data + literalStart, at - literalStart);
            PutMatch(w, unsigned(bestLength), unsigned(bestDistance));
            // Positions inside the match are entered too, so that later matches can start there.
            for (size_t i = 0; i < bestLength; ++i) insert(at + i);
            at += bestLength;
            literalStart = at;
        } else {
            insert(at);
            ++at;
        }
        // Checked between items, so a chunk can run past chunkSize by part of a match. The last
        // chunk is closed after the loop, with the bit 0 for no further chunk.
        if (at - chunkStart >= size_t(chunkSize) && at < size) {
            PutLiterals(w, data + literalStart, at - literalStart);
            literalStart = at;
            w.Bits(0b1111, 4);
            w.Byte(0);
            w.Bit(1);
            chunkStart = at;
            ++chunks;
        }
    }
    PutLiterals(w, data + literalStart, size - literalStart);
    w.Bits(0b1111, 4);
    w.Byte(0);
    w.Bit(0);

    const std::vector<uint8_t>& packed = w.Bytes();
    std::string image(ZE_RNC_HEADER_SIZE, '\0');
    image[0] = 'R';
    image[1] = 'N';
    image[2] = 'C';
    image[3] = char(ZE_RNC_METHOD);
    RncPutBigEndian32(image, RNC_AT_UNPACKED_SIZE, unsigned(size));
    RncPutBigEndian32(image, RNC_AT_PACKED_SIZE, unsigned(packed.size()));
    RncPutBigEndian16(image, RNC_AT_UNPACKED_CRC, ZeRncCrc16(text.data(), int(size)));
    image[16] = 0;  // leeway: the loaders keep a fixed 256-byte margin instead
    image[17] = char(std::min(chunks, 255));
    image.append(reinterpret_cast<const char*>(packed.data()), packed.size());
    // Last, because it sums the packed bytes just appended.
    RncFixPackedCrc(image);
    return image;
}
