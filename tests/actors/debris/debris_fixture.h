// The debris tests' set-up: the debris tables carved from a buffer of the case's own (no particle page,
// so no materials, unless a case asks for one), the list slots empty, no camera, no switches, and types
// loaded through the particle list writer.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisemit.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "engine/core/zemath.h"
#include "game/world/levels.h"
#include "support/capture.h"
#include "support/ptl_file.h"

class DebrisTest : public ::testing::Test {
protected:
    void SetUp() override { Setup(); }

    void Setup(int blocks = 64, int emitters = 16, int types = 32, const char* texture = nullptr) {
        memory.assign(4u << 20, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), texture, blocks, emitters, types);
        ParticleListsReset();
        DebrisCameraPosition = nullptr;
        memset(DebrisGlobalSwitches, 0, sizeof DebrisGlobalSwitches);
        DebrisLevelSwitch = 0;
        reports.Clear();
    }

    // Loads the types as a General list (slot 0); returns the index of each, in order.
    std::vector<int> Load(const std::vector<PtlType>& types) {
        PtlDescription d;
        d.types = types;
        const int slot = LoadFile(PtlWrite(d), 0);
        EXPECT_EQ(slot, 0);
        std::vector<int> indices;
        for (const PtlType& t : types) indices.push_back(DebrisTypeFind(t.name.c_str()));
        return indices;
    }
    int LoadOne(const PtlType& type) { return Load({type})[0]; }

    // The file's bytes in a block of exactly their length: a read past them shows under the address sanitizer.
    static int LoadFile(const PtlFile& file, int kind, const void* scene = nullptr) {
        const ExactBlock exact = ExactBytes(file.bytes);
        return ParticleListLoadMemory(exact.data(), static_cast<int>(exact.size()), "test.ptl", kind, scene);
    }

    static DebrisType* Type(int index) { return DebrisTypeGet(index); }
    static DebrisEmitter* Emitter(int32_t handle) { return DebrisEmitterGet(handle); }
    static float& Clock(int clock = DEBRIS_GAME_CLOCK) { return DebrisSys.clocks[clock]; }

    // The live particles of an emitter at its type's clock.
    static std::vector<const DebrisParticle*> Live(const DebrisEmitter* e) {
        std::vector<const DebrisParticle*> live;
        const DebrisType* t = DebrisTypeGet(e->type);
        const float now = DebrisSys.clocks[DebrisTypeClock(t)];
        for (int b = 0; b < e->blockCount; ++b) {
            const DebrisParticle* p = e->blocks[b]->Slots();
            for (int i = 0; i < e->blocks[b]->slotCount; ++i) {
                const float age = (now - p[i].birth) * p[i].ageRate;
                if (age >= 0.0f && age < 64.0f) live.push_back(&p[i]);
            }
        }
        return live;
    }
    // Births held by an emitter's blocks (taken and not yet returned), dead or alive.
    static std::vector<float> Births(const DebrisEmitter* e) {
        std::vector<float> births;
        for (int b = 0; b < e->blockCount; ++b) {
            const DebrisParticle* p = e->blocks[b]->Slots();
            for (int i = 0; i < e->blocks[b]->slotCount; ++i)
                if (p[i].birth != DEBRIS_FREE_BIRTH && p[i].ageRate != DEBRIS_TAKEN_RATE) births.push_back(p[i].birth);
        }
        return births;
    }
    static int BlocksInUse(int glass = 0) {
        return glass ? DebrisSys.glassBlocksLaidOut - DebrisSys.freeGlassBlockCount
                     : DebrisSys.blocksLaidOut - DebrisSys.freeBlockCount;
    }
    static int Update(int frames, int paused = 0) {
        for (int i = 0; i < frames; ++i) DebrisUpdate(paused);
        return frames;
    }

    std::vector<uint8_t> memory;
    ReportCapture reports;
};
