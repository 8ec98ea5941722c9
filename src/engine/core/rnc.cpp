#include "engine/core/rnc.h"

#include <array>
#include <cstring>

#include "engine/core/zeerror.h"
#include "platform/byteorder.h"

namespace {

// Slicing-by-8 tables: kCrcTables[k][b] is the CRC of byte b followed by k zero bytes.
constexpr std::array<std::array<uint16_t, 256>, 8> BuildCrcTables() {
    std::array<std::array<uint16_t, 256>, 8> tables{};
    for (int b = 0; b < 256; ++b) {
        uint16_t crc = uint16_t(b);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        tables[0][b] = crc;
    }
    for (int k = 1; k < 8; ++k)
        for (int b = 0; b < 256; ++b)
            tables[k][b] = uint16_t((tables[k - 1][b] >> 8) ^ tables[0][tables[k - 1][b] & 0xFF]);
    return tables;
}

constexpr std::array<std::array<uint16_t, 256>, 8> kCrcTables = BuildCrcTables();

// The bit stream of the packed data. Bits come most significant first from one byte at a time; the
// bytes carrying bits and the raw bytes share the input, each taken when the decoder needs it.
// Reading past the end yields zeros and marks the stream as overrun, which the decoder checks once per
// token: no read ever leaves [in, end).
struct PackedInput {
    const uint8_t* in;
    const uint8_t* end;
    uint32_t bits;  // the unread bits, left-aligned, followed by a 1 that marks where they end
    bool overrun;

    uint32_t Byte() {
        if (in < end) return *in++;
        overrun = true;
        return 0;
    }
    uint32_t Bit() {
        if (bits == 0x80000000u) bits = Byte() << 24 | 0x00800000u;
        uint32_t bit = bits >> 31;
        bits <<= 1;
        return bit;
    }
    uint32_t Bits(int count) {
        uint32_t value = 0;
        while (count--) value = value << 1 | Bit();
        return value;
    }
    // Zero bits before the next 1 among the bits in hand (each one a literal byte).
    int LeadingZeros() const { return __builtin_clz(bits); }
    int BitsInHand() const { return 31 - __builtin_ctz(bits); }
    void Skip(int count) { bits <<= count; }
};

// The high part of a match offset, then its low byte: offsets 1 to 4,096.
inline __attribute__((always_inline)) uint32_t ReadOffset(PackedInput& input) {
    uint32_t high = 0;
    if (input.Bit()) {
        high = input.Bit();
        if (input.Bit()) {
            high = ((high << 1) | input.Bit()) | 4;
            if (!input.Bit()) high = (high << 1) | input.Bit();
        } else if (!high) {
            high = input.Bit() + 2;
        }
    }
    return ((high << 8) | input.Byte()) + 1;
}

// Copies length bytes from distance back. Overlapping copies repeat the pattern as byte copies would.
// limit is where the copy may write ahead in 8-byte steps (never into unread input nor past the output).
inline void CopyMatch(uint8_t* out, uint32_t distance, uint32_t length, const uint8_t* limit) {
    const uint8_t* from = out - distance;
    if (distance >= 8 && out + length + 8 <= limit) {
        uint8_t* stop = out + length;
        do {
            uint64_t word;
            memcpy(&word, from, 8);
            memcpy(out, &word, 8);
            out += 8;
            from += 8;
        } while (out < stop);
        return;
    }
    for (uint32_t i = 0; i < length; ++i) out[i] = from[i];
}

}  // namespace

uint16_t ZeRncCrc16Update(uint16_t crc, const void* data, int size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t c = crc;
    while (size >= 8) {
        uint32_t low = PlatReadLe32(p) ^ c;
        uint32_t high = PlatReadLe32(p + 4);
        c = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][(low >> 8) & 0xFF] ^ kCrcTables[5][(low >> 16) & 0xFF] ^
            kCrcTables[4][low >> 24] ^ kCrcTables[3][high & 0xFF] ^ kCrcTables[2][(high >> 8) & 0xFF] ^
            kCrcTables[1][(high >> 16) & 0xFF] ^ kCrcTables[0][high >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0) c = (c >> 8) ^ kCrcTables[0][(c ^ *p++) & 0xFF];
    return uint16_t(c);
}

uint16_t ZeRncCrc16(const void* data, int size) { return ZeRncCrc16Update(0, data, size); }

int ZeRncIsPacked(const void* data, int size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return data && size >= 4 && p[0] == 'R' && p[1] == 'N' && p[2] == 'C' && p[3] == ZE_RNC_METHOD;
}

int ZeRncReadHeader(const void* data, int size, ZeRncHeader* header) {
    if (size < ZE_RNC_HEADER_SIZE || !ZeRncIsPacked(data, size)) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    header->unpackedSize = PlatReadBe32(p + 4);
    header->packedSize = PlatReadBe32(p + 8);
    header->unpackedCrc = PlatReadBe16(p + 12);
    header->packedCrc = PlatReadBe16(p + 14);
    header->leeway = p[16];
    header->chunks = p[17];
    return 1;
}

int ZeRncUnpack(const void* source, int sourceSize, void* destination, int destinationSize) {
    ZeRncHeader header;
    if (!source || !destination || sourceSize < 0 || destinationSize < 0 ||
        !ZeRncReadHeader(source, sourceSize, &header)) {
        ZE_ERROR("ZeRncUnpack - not RNC method 2 data");
        return -1;
    }
    if (header.packedSize > uint32_t(sourceSize - ZE_RNC_HEADER_SIZE)) {
        ZE_ERROR("ZeRncUnpack - packed size %u but only %d bytes given", header.packedSize,
                 sourceSize - ZE_RNC_HEADER_SIZE);
        return -1;
    }
    if (header.unpackedSize > uint32_t(destinationSize)) {
        ZE_ERROR("ZeRncUnpack - unpacked size %u exceeds the %d-byte destination", header.unpackedSize,
                 destinationSize);
        return -1;
    }
    const uint8_t* packed = static_cast<const uint8_t*>(source) + ZE_RNC_HEADER_SIZE;
    if (ZeRncCrc16(packed, int(header.packedSize)) != header.packedCrc) {
        ZE_ERROR("ZeRncUnpack - packed data checksum failed");
        return -1;
    }

    uint8_t* const start = static_cast<uint8_t*>(destination);
    uint8_t* const end = start + header.unpackedSize;
    uint8_t* out = start;
    PackedInput input{packed, packed + header.packedSize, 0x80000000u, false};
    // Unpacking in place: the output trails the input through the same buffer, so word-sized steps of a
    // match copy must stay behind the unread input as well as inside the output.
    const bool inPlace = start < input.end && packed < end;
    const char* failure = nullptr;

    input.Bits(2);  // two flag bits that method 2 streams start with
    for (;;) {
        // A run of zero bits: one literal byte each.
        int literals = input.LeadingZeros();
        int inHand = input.BitsInHand();
        if (literals > inHand) literals = inHand;
        if (literals > 0) {
            if (literals > end - out || literals > input.end - input.in) {
                failure = literals > end - out ? "output overflow" : "input truncated";
                break;
            }
            memmove(out, input.in, size_t(literals));
            out += literals;
            input.in += literals;
            input.Skip(literals);
            if (literals == inHand) continue;  // the next bit lives in the next bit byte
        }
        if (!input.Bit()) {  // a literal whose bit was the first of a fresh bit byte
            uint8_t literal = uint8_t(input.Byte());
            if (input.overrun) {
                failure = "input truncated";
                break;
            }
            if (out == end) {
                failure = "output overflow";
                break;
            }
            *out++ = literal;
            continue;
        }

        uint32_t length;
        uint32_t distance;
        if (!input.Bit()) {  // 10: lengths 4 to 8, or a run of raw bytes
            length = 4 + input.Bit();
            if (input.Bit()) length = ((length - 1) << 1) + input.Bit();
            if (length == 9) {
                uint32_t raw = (input.Bits(4) + 3) * 4;
                if (input.overrun || raw > uint32_t(input.end - input.in) || raw > uint32_t(end - out)) {
                    failure = raw > uint32_t(end - out) ? "output overflow" : "input truncated";
                    break;
                }
                memmove(out, input.in, raw);
                out += raw;
                input.in += raw;
                continue;
            }
            distance = ReadOffset(input);
        } else if (!input.Bit()) {  // 110: two bytes from up to 256 back
            length = 2;
            distance = input.Byte() + 1;
        } else {
            if (input.Bit()) {  // 1111: a length byte; 0 ends a chunk
                length = input.Byte() + 8;
                if (length == 8) {
                    uint32_t more = input.Bit();
                    if (input.overrun) {
                        failure = "input truncated";
                        break;
                    }
                    if (out == end) break;
                    if (!more) {
                        failure = "data ends before the unpacked size";
                        break;
                    }
                    continue;
                }
            } else {  // 1110
                length = 3;
            }
            distance = ReadOffset(input);
        }
        if (input.overrun) {
            failure = "input truncated";
            break;
        }
        if (distance > uint32_t(out - start)) {
            failure = "match reaches before the start";
            break;
        }
        if (length > uint32_t(end - out)) {
            failure = "output overflow";
            break;
        }
        const uint8_t* limit = end;
        if (inPlace && input.in < limit && input.in >= out) limit = input.in;
        CopyMatch(out, distance, length, limit);
        out += length;
    }
    if (failure) {
        ZE_ERROR("ZeRncUnpack - bad packed data: %s", failure);
        return -1;
    }
    if (ZeRncCrc16(start, int(header.unpackedSize)) != header.unpackedCrc) {
        ZE_ERROR("ZeRncUnpack - unpacked data checksum failed");
        return -1;
    }
    return int(header.unpackedSize);
}
