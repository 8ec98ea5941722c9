// The particle editor tests' set-up: the debris tables carved from the case's own buffer, the list slots
// empty, a sound table of named samples, the played world with no list, the editors' file locations of
// level c01_a, and temporary data and user folders. Lists are written by tests/support's ptl_file writer,
// the independent side of every round trip.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlefiles.h"
#include "editors/particles/particlelistwrite.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zefile_pc.h"
#include "frontend/audio/audio.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/audio_files.h"
#include "support/capture.h"
#include "support/ptl_file.h"

class ParticlesTest : public ::testing::Test {
protected:
    // The samples of the sound table, in table order.
    static inline const char* const kSamples[] = {"ZD-Loop", "Hiss", "Pop", "Twenty-Char-Sample-X"};
    static constexpr const char* kLevelFile = "levels\\chapter01\\c01_a.ptl";

    void SetUp() override {
        ZeConsoleEchoSet(0);
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        std::vector<AudioCfgSample> samples;
        for (const char* name : kSamples) samples.push_back({name, "", ""});
        AudioFilesWrite(data.Path(), AudioConfigText(samples, {}), AudioBankImage({}));
        uint8_t* cursor = carve_.data();
        ASSERT_EQ(AudioInit(&cursor, carve_.data() + carve_.size(), "Audio\\Audio.cfg"), 1);
        Tables();
        WorldInfo = &WorldA;
        WorldA.particlePlacementSet = WorldA.debrisTypeSet = -1;
        WorldB.particlePlacementSet = WorldB.debrisTypeSet = -1;
        EditorFileLocationsSet("chapter01", "c01_a", nullptr);
        reports.Clear();
    }

    void TearDown() override {
        ZePcFileFailSet(ZE_PC_FAIL_WRITE | ZE_PC_FAIL_CLOSE | ZE_PC_FAIL_READ | ZE_PC_FAIL_SEEK, 0);
        AudioTablesForget();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Fresh debris tables of that many type entries, the list slots empty.
    void Tables(int types = 32, int emitters = 32) {
        memory.assign(4u << 20, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), nullptr, 64, emitters, types);
        ParticleListsReset();
        DebrisCameraPosition = nullptr;
        memset(DebrisGlobalSwitches, 0, sizeof DebrisGlobalSwitches);
        DebrisLevelSwitch = 0;
    }

    static int Load(const std::string& bytes, int kind, const void* scene = nullptr) {
        const ExactBlock exact = ExactBytes(bytes);
        return ParticleListLoadMemory(exact.data(), int(exact.size()), "test.ptl", kind, scene);
    }
    static int Load(const PtlDescription& list, int kind) { return Load(PtlWrite(list).bytes, kind); }
    // A Level list loaded as the played world's.
    static int LoadPlayed(const PtlDescription& list) {
        const int slot = Load(list, PARTICLE_LIST_LEVEL);
        WorldA.particlePlacementSet = WorldA.debrisTypeSet = slot;
        return slot;
    }

    static std::string Encode(int kind, int levelSlot) {
        const int size = ParticleListEncode(kind, levelSlot, nullptr, 0);
        std::string bytes(size_t(size > 0 ? size : 0), '\0');
        if (size > 0) {
            EXPECT_EQ(ParticleListEncode(kind, levelSlot, reinterpret_cast<uint8_t*>(bytes.data()), size), size);
        }
        return bytes;
    }

    static DebrisType* Type(const char* name) { return DebrisTypeGet(DebrisTypeFind(name)); }
    static int Sample(const char* name) {
        for (int i = 0; i < AudioSampleCount; ++i)
            if (AudioSampleTable[i].name && strcmp(AudioSampleTable[i].name, name) == 0) return i;
        return -1;
    }
    static std::string Name16(const char* field) { return std::string(field, strnlen(field, 16)); }

    // The user folder's file of a data name ("\" separated).
    std::string UserFile(const std::string& name) const { return AudioDataPath(user.Path(), name); }
    std::string DataFile(const std::string& name) const { return AudioDataPath(data.Path(), name); }
    static bool Exists(const std::string& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (f) fclose(f);
        return f != nullptr;
    }

    TempDir data, user;
    std::vector<uint8_t> memory;
    ReportCapture reports;
    // Kept for the process: the sound table's name hash lives in it.
    static inline std::vector<uint8_t> carve_ = std::vector<uint8_t>(4096);
};
