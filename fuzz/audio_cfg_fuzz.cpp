// The audio configuration from the fuzzer's bytes, in an allocation of their exact size, read into fresh
// tables; then every configured sample is played by name and by index, with and without a position, on
// the null sound device, and marked for a level (with the members of the groups it heads).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefpar.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "platform/backend.h"

namespace {

std::vector<uint8_t> s_carve(4096);

void Mark(int sample) { SfxMarkCallback(sample); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    PlatBackEndSelect(PLAT_SOUND, "null");
    ZeSoundInit(0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    char* text = static_cast<char*>(malloc(size ? size : 1));
    memcpy(text, data, size);
    MusicTrackTableSet(MusicTrackTable);
    uint8_t* cursor = s_carve.data();
    AudioInit(&cursor, s_carve.data() + s_carve.size(), nullptr);
    if (ZeFPar* parser = ZeFParOpenMemory(text, static_cast<int>(size))) {
        AudioLoadConfigFrom(parser);
        ZeFParClose(parser);
    }
    const float position[3] = {1.0f, 0.0f, 2.0f};
    std::vector<int16_t> list;
    for (int i = 0; i < AudioSampleCount; ++i) {
        const char* name = AudioSampleTable[i].name;
        PlaySfxByName(name, nullptr);
        PlaySfxByName(name, position);
        PlaySfxEx(i, position, 0.5f, 2.0f);
        PlaySfxLoop(name, position, 0.75f);
        list.push_back(static_cast<int16_t>(i));
    }
    list.push_back(-1);
    SfxListForEach(list.data(), Mark);
    ZeSoundStopAllVoices();
    free(text);
    return 0;
}
