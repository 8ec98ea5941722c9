// What the sample world's runs count on the game's own records: the parts alive and the debris particles
// alive, by emitter or over every emitter in use.
#pragma once

#include "actors/debris/debrisrec.h"
#include "actors/parts/parts.h"

inline int SampleLiveParts() {
    int live = 0;
    for (int i = 0; i < PART_POOL_SIZE; ++i) live += (PartPool()[i].state & PARTS_ALIVE) ? 1 : 0;
    return live;
}

// 1 for a particle of the type born and not yet past its life (a slot never written has no age rate).
inline int SampleParticleLive(const DebrisParticle& particle, const DebrisType* type) {
    const float age = (DebrisSys.clocks[DebrisTypeClock(type)] - particle.birth) * particle.ageRate;
    return particle.ageRate > 0.0f && age >= 0.0f && age < 64.0f;
}

inline int SampleLiveParticles(const DebrisBlock* block, const DebrisType* type) {
    int live = 0;
    for (int i = 0; i < block->slotCount; ++i) live += SampleParticleLive(block->Slots()[i], type);
    return live;
}

inline int SampleLiveParticles(const DebrisEmitter* emitter) {
    const DebrisType* type = emitter ? DebrisTypeGet(emitter->type) : nullptr;
    int live = 0;
    for (int b = 0; type && b < emitter->blockCount; ++b) live += SampleLiveParticles(emitter->blocks[b], type);
    return live;
}

// The live particles of every emitter in use and of the blocks the released ones left to be drawn out.
inline int SampleLiveParticles() {
    int live = 0;
    for (int i = 0; DebrisSys.emitters && i < DebrisSys.emitterCount; ++i)
        if (DebrisSys.emitters[i].type) live += SampleLiveParticles(&DebrisSys.emitters[i]);
    for (const DebrisDrawNode* list : DebrisSys.drawLists)
        for (const DebrisDrawNode* node = list; node; node = node->next)
            if (!node->emitter && node->type)
                for (const DebrisBlock* block = node->first; block; block = block->next)
                    live += SampleLiveParticles(block, node->type);
    return live;
}
