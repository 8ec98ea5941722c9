// Bitmaps from the fuzzer's bytes through the texture table's two readers: the in-memory reader over a
// copy of exactly the image's size, and the file reader (with 0 to 3 mip levels) over the same bytes
// served from memory as a file. The first byte chooses the reader and the level count.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zemem.h"
#include "engine/render/zetex.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::TempFolder("bitmap_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int choice = data[0];
    const uint8_t* image = data + 1;
    const size_t bytes = size - 1;
    if ((choice & 1) == 0) {
        uint8_t* exact = static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
        memcpy(exact, image, bytes);
        if (ZeTexDesc* desc = ZeTexLoadBitmapMemory(exact, static_cast<int>(bytes))) ZeTexFreeBitmapDesc(desc);
        free(exact);
        return 0;
    }
    fuzzsupport::Serve("fuzz.bmp", image, bytes);
    ZeTexDesc desc;
    if (ZeTexLoadBitmap("fuzz.bmp", (choice >> 1) & 3, &desc)) {
        if (desc.pixels) ZE_FREE(desc.pixels.get());
        if (desc.palette) ZE_FREE(desc.palette.get());
    }
    return 0;
}
