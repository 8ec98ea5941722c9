// A ".cut" cut-scene file from the fuzzer's bytes, loaded in place into a bounded buffer, fixed up against
// a small scene (one special, "box", which the seeds' rigid entries name) and a small trigger source,
// given a playing copy and played for 30 frames (looping, so the ends run too).
// Behind what the load and the copy took the room is off limits to the address sanitizer, so the play
// may read only what the load checked.
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"
#include "game/cutscene/gcutscn.h"
#include "scene_fuzz_common.h"
#include "support/scene_files.h"

namespace {

constexpr int BUFFER_BYTES = 1 << 20;
constexpr int SOURCE_RECORDS = 2;

uint8_t* s_buffer;
scenefuzz::KeptScene s_scene;  // put back before each input
uint8_t* s_triggerSource;
ZeGCutInstance* s_instance;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    scenefuzz::Init();
    uint8_t* top = scenefuzz::s_buffer;
    s_scene.Load("cut.gsc", WriteGsc(FixtureThingScene({{"box", {0, 0, 0}}})).bytes, &top);
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    s_triggerSource = static_cast<uint8_t*>(ZE_ALLOC(SOURCE_RECORDS * ZE_GCUT_TRIGGER_SOURCE_RECORD));
    memset(s_triggerSource, 0, SOURCE_RECORDS * ZE_GCUT_TRIGGER_SOURCE_RECORD);
    strcpy(reinterpret_cast<char*>(s_triggerSource), "trig_a");
    strcpy(reinterpret_cast<char*>(s_triggerSource + ZE_GCUT_TRIGGER_SOURCE_RECORD), "trig_b");
    s_instance = static_cast<ZeGCutInstance*>(ZE_ALLOC(sizeof(ZeGCutInstance)));
    new (s_instance) ZeGCutInstance{};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(BUFFER_BYTES / 4)) return 0;
    uint8_t* fill = s_buffer;
    uint8_t* const end = s_buffer + BUFFER_BYTES;
    memcpy(s_buffer, data, size);
    ZeGCutDef* def = ZeGCutLoadInPlace("cutscenes\\fuzz.cut", static_cast<int>(size), &fill, end, 0);
    if (!def) return 0;
    s_scene.Restore();
    ZeGCutFixUp(def, s_scene.scene, nullptr, s_triggerSource, SOURCE_RECORDS);
    if (instZeGCutCreate(def, s_instance, "fuzz", nullptr, s_triggerSource, &fill, end)) {
        ZeAsanPoison(fill, size_t(end - fill));
        s_instance->flagsA |= ZE_GCUTA_LOOP;
        instZeGCutStart(s_instance);
        for (int frame = 0; frame < 30; ++frame) {
            ZeGCutUpdateAll(0, 0, 7.5f);
            scenefuzz::DrawFrame([] {
                instZeGCutRigidDrawPass(s_instance, s_instance->time, 1);
                instZeGCutLocatorsPass(s_instance, s_instance->time, 1);
            });
        }
        ZeAsanUnpoison(fill, size_t(end - fill));
        ZeGCutInstDestroy(s_instance);
    }
    return 0;
}
