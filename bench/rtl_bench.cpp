// A character's lighting each frame: gathering a full set of 128 lights (point, flicker, blend, ramp,
// directional, ambient and antilights spread over a 200-unit level) for a character's position, then
// building its three lights and ambient colour. Goal: under 3 microseconds per character, with no
// allocation.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/scene/rtl.h"

namespace {

RtlLightSet* LevelLights() {
    auto* set = static_cast<RtlLightSet*>(ZE_ALLOC(int(sizeof(RtlLightSet))));
    *set = RtlLightSet{};
    set->version = RTL_VERSION;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
    const uint8_t kinds[] = {RTL_POINT, RTL_POINT_FLICKER, RTL_POINT_BLEND, RTL_RAMP_FLICKER, RTL_POINT,
                             RTL_DIRECTIONAL, RTL_POINT, RTL_ANTILIGHT};
    for (int i = 0; i < RTL_LIGHTS; ++i) {
        RtlLight& light = set->lights[i];
        light.kind = i == 0 ? uint8_t(RTL_AMBIENT) : kinds[i % 8];
        light.position = ZeVec3{spread(rng), spread(rng) * 0.1f, spread(rng)};
        light.direction = ZeVec3{0.0f, -1.0f, 0.0f};
        light.colourA = light.colour = ZeVec3{0.8f, 0.7f, 0.6f};
        light.colourB = ZeVec3{0.1f, 0.1f, 0.2f};
        light.inner = 10.0f;
        light.outer = 60.0f;
        light.multiplier = 1.0f;
        light.flags = i % 16 == 3 ? RTL_FLAG_SHADOW : 0;
        light.number = uint16_t(i + 1);
    }
    set->lights[0].outer = 1000.0f;
    return set;
}

void BM_RtlGatherAndBuild(benchmark::State& state) {
    RtlLightSet* set = LevelLights();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> spread(-90.0f, 90.0f);
    std::vector<ZeVec3> characters(32);
    for (ZeVec3& at : characters) at = ZeVec3{spread(rng), 0.0f, spread(rng)};
    RtlCharacterLights record{};
    size_t next = 0;
    for (auto _ : state) {
        const ZeVec3& position = characters[next];
        RtlCharacterLightsClear(&record);
        RtlGatherLights(&record, &position, set, -1);
        RtlBuildLights(&record, &position, 1.0f, nullptr);
        benchmark::DoNotOptimize(record.ambient);
        next = next + 1 == characters.size() ? 0 : next + 1;
    }
    ZE_FREE(set);
}
BENCHMARK(BM_RtlGatherAndBuild);

}  // namespace

BENCHMARK_MAIN();
