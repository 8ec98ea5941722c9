// A particle list (".ptl") from the fuzzer's bytes. First the writer's round trip: whatever the reader
// accepts as a General or a Level list is encoded, loaded into reset tables and encoded again, and the two
// encodings must be equal. Then it is read from memory as the General list, a level's list and the
// characters' list, and what loaded runs: the level's placements start, 120 debris frames pass and
// the frame's particles are drawn on the null device. The input is copied into a block of exactly its
// size, so a read past it is caught. The debris tables are set up once, with the particle page, and put
// back to that state before each input.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlelistwrite.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "fuzz_support.h"
#include "game/world/levels.h"
#include "platform/backend.h"
#include "support/images.h"

namespace {

constexpr size_t TABLE_BYTES = 4u << 20;
std::vector<uint8_t> s_memory, s_memoryAtStart;
std::vector<uint8_t> s_tablesAtStart;  // DebrisSys up to its lock
ParticleLists s_listsAtStart;

// The particle page, 256 x 256 of opaque white.
void WriteParticlePage(const std::string& folder) {
    const std::string dir = folder + "/stuff";
    mkdir(dir.c_str(), 0755);
    FILE* file = fopen((dir + "/particle.dds").c_str(), "wb");
    if (!file) return;
    const std::string page = BuildDds(256, 256, 1, "A8R8G8B8", false, std::string(256 * 256 * 4, '\xff'));
    fwrite(page.data(), 1, page.size(), file);
    fclose(file);
}

void Restore() {
    memcpy(s_memory.data(), s_memoryAtStart.data(), TABLE_BYTES);
    memcpy(static_cast<void*>(&DebrisSys), s_tablesAtStart.data(), s_tablesAtStart.size());
    memcpy(static_cast<void*>(&ParticleListState), &s_listsAtStart, sizeof s_listsAtStart);
    DebrisDrawReset();
    DebrisLevelSwitch = 0;
    memset(DebrisGlobalSwitches, 0, sizeof DebrisGlobalSwitches);
}

int Load(const std::vector<uint8_t>& bytes, int kind) {
    return ParticleListLoadMemory(bytes.data(), int(bytes.size()), "fuzz.ptl", kind, nullptr);
}

std::vector<uint8_t> Encode(int kind, int slot) {
    std::vector<uint8_t> bytes(size_t(ParticleListEncode(kind, slot, nullptr, 0)));
    if (!bytes.empty() && ParticleListEncode(kind, slot, bytes.data(), int(bytes.size())) != int(bytes.size())) abort();
    return bytes;
}

// Loaded as the kind into reset tables, encoded, loaded again into reset tables and encoded again.
void RoundTrip(const std::vector<uint8_t>& bytes, int kind) {
    Restore();
    const int slot = Load(bytes, kind);
    if (slot < 0) return;
    const std::vector<uint8_t> first = Encode(kind, slot);
    Restore();
    if (Load(first, kind) != slot) abort();
    if (Encode(kind, slot) != first) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    WriteParticlePage(fuzzsupport::TempFolder("ptl_fuzz"));
    PlatBackEndSelect(PLAT_D3D, "null");
    ZeD3DCoreInit();
    ZeMtlInit();
    ZeTexInit();
    s_memory.assign(TABLE_BYTES, 0);
    uint8_t* cursor = s_memory.data();
    DebrisSetupBuffers(&cursor, &cursor, s_memory.data() + s_memory.size(), "stuff\\particle.pnt", 256, 64, 64);
    ParticleListsReset();
    DebrisCameraPosition = nullptr;
    s_memoryAtStart = s_memory;
    s_tablesAtStart.assign(reinterpret_cast<const uint8_t*>(&DebrisSys),
                           reinterpret_cast<const uint8_t*>(&DebrisSys) + offsetof(DebrisTables, lock));
    memcpy(static_cast<void*>(&s_listsAtStart), &ParticleListState, sizeof s_listsAtStart);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    RoundTrip(bytes, PARTICLE_LIST_GENERAL);
    RoundTrip(bytes, PARTICLE_LIST_LEVEL);
    Restore();
    Load(bytes, PARTICLE_LIST_GENERAL);
    const int level = Load(bytes, PARTICLE_LIST_LEVEL);
    Load(bytes, PARTICLE_LIST_CHAR);
    if (level >= 0) ParticleListStart(level);
    for (int frame = 0; frame < 120; ++frame) {
        DebrisUpdate(0);
        if (frame % 40 == 39) {
            DebrisDrawList(nullptr, 1);
            DebrisDrawList(nullptr, 0);
            DebrisDrawList(nullptr, 2);
            d3dBeginScene();
            DebrisDrawGlass();
            d3dEndScene();
            DebrisDrawReset();
        }
    }
    if (level >= 0) {
        ParticlePlacementsRelease(level);
        ParticleListClear(level);
    }
    DebrisLevelReset();
    return 0;
}
