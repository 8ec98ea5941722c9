// Ripple effects on water: a pool of ground-aligned quads, each growing from the record's start radius to
// its end radius and fading from its start colour to its end colour over its life.
#include "actors/parts/ripples.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/render/zerndrstore.h"
#include "game/objects/levelextras.h"

namespace {

struct Ripple {
    ZeMtx ground;
    const RippleEffect* record;
    float age;
};

Ripple s_ripples[RIPPLES];
int s_count;
uint8_t s_fullReported;

uint8_t Mix(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t + 0.5f);
}

float Share(const Ripple& ripple) {
    const float life = ripple.record->life;
    if (!(life > 0.0f)) return 1.0f;
    const float t = ripple.age / life;
    return t < 1.0f ? t : 1.0f;
}

}  // namespace

void RippleEffectSpawn(const ZeMtx* ground, const RippleEffect* ripple, int) {
    if (!ground || !ripple) return;
    if (s_count >= RIPPLES) {
        if (!s_fullReported) ZE_WARNING("RippleEffectSpawn - all %d ripples show; the new one is left out", RIPPLES);
        s_fullReported = 1;
        return;
    }
    s_ripples[s_count++] = Ripple{*ground, ripple, 0.0f};
}

void RipplesUpdate(float frameTime) {
    int kept = 0;
    for (int i = 0; i < s_count; ++i) {
        Ripple& ripple = s_ripples[i];
        ripple.age += frameTime;
        if (ripple.age < ripple.record->life) s_ripples[kept++] = ripple;
    }
    s_count = kept;
}

int RippleCount() { return s_count; }

int RippleLook(int index, float* radius, uint8_t colour[4]) {
    if (index < 0 || index >= s_count) return 0;
    const Ripple& ripple = s_ripples[index];
    const float t = Share(ripple);
    const RippleEffect& record = *ripple.record;
    if (radius) *radius = record.startRadius + (record.endRadius - record.startRadius) * t;
    if (colour)
        for (int c = 0; c < 4; ++c) colour[c] = Mix(record.startColour[c], record.endColour[c], t);
    return 1;
}

void RipplesDraw() {
    for (int i = 0; i < s_count; ++i) {
        // A record whose texture did not load (reported then) has nothing to draw with.
        if (!s_ripples[i].record->material) continue;
        float radius = 0.0f;
        uint8_t rgba[4];
        RippleLook(i, &radius, rgba);
        // The dynamic store takes colour words as 0xAABBGGRR.
        const uint32_t colour = uint32_t(rgba[3]) << 24 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[1]) << 8 | rgba[0];
        // A square of the radius in the ground's plane (its x and z axes), as a strip of two triangles,
        // queued at the ground matrix with the record's material.
        const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}};
        ZeVtxTC1 strip[4];
        for (int k = 0; k < 4; ++k)
            strip[k] = ZeVtxTC1{{corners[k][0] * radius, 0.0f, corners[k][1] * radius},
                                {0.0f, 1.0f, 0.0f},
                                colour,
                                (corners[k][0] + 1.0f) * 0.5f,
                                (corners[k][1] + 1.0f) * 0.5f};
        ZeRndrDynGeom(strip, s_ripples[i].record->material, &s_ripples[i].ground, 4);
        ZeFlowNote("RippleDraw", i);
    }
}

void RipplesClear() {
    s_count = 0;
    s_fullReported = 0;
}
