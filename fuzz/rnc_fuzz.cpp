// RNC method 2 streams from the fuzzer's bytes. The first byte chooses the form: the bytes as a whole
// image, or (most inputs) the bytes as a packed stream under a header with a correct packed checksum,
// so that the decoder itself is exercised, into a separate buffer or in place.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/rnc.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"

namespace {

void PutBigEndian(uint8_t* p, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

}  // namespace

// Reports are formatted but not shown; traces are filtered out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int form = data[0] % 4;
    if (form == 0) {
        std::vector<uint8_t> image(data + 1, data + size);
        std::vector<uint8_t> out(1 << 16);
        ZeRncUnpack(image.data(), int(image.size()), out.data(), int(out.size()));
        return 0;
    }
    // Byte 1-3: the unpacked size claimed (under 1 MB); then the packed stream.
    const uint32_t unpacked = (uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3]) % (1 << 20);
    const uint8_t* stream = data + 4;
    const uint32_t packed = uint32_t(size - 4);
    std::vector<uint8_t> image(ZE_RNC_HEADER_SIZE + packed);
    memcpy(image.data(), "RNC\x02", 4);
    PutBigEndian(&image[4], unpacked, 4);
    PutBigEndian(&image[8], packed, 4);
    PutBigEndian(&image[12], ZeRncCrc16(stream, int(packed)), 2);  // any value: rarely right
    PutBigEndian(&image[14], ZeRncCrc16(stream, int(packed)), 2);
    memcpy(&image[ZE_RNC_HEADER_SIZE], stream, packed);
    if (form == 1 && image.size() <= unpacked + 256) {
        // In place: the image ends 256 bytes past the unpacked end of one buffer.
        std::vector<uint8_t> buffer(unpacked + 256);
        uint8_t* at = buffer.data() + buffer.size() - image.size();
        memcpy(at, image.data(), image.size());
        ZeRncUnpack(at, int(image.size()), buffer.data(), int(unpacked));
    } else {
        std::vector<uint8_t> out(unpacked);
        ZeRncUnpack(image.data(), int(image.size()), out.data(), int(out.size()));
    }
    return 0;
}
