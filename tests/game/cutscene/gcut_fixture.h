// Cut-scene test set-up: a level buffer in the engine arena, data and user roots in a scratch folder,
// the module's hooks cleared, and helpers that load a written file and make a playing copy of it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "game/cutscene/gcutscn.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/cut_file.h"

class GCutTest : public ::testing::Test {
protected:
    static constexpr int kBytes = 1 << 20;

    void SetUp() override {
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBytes));
        memset(buffer, 0, kBytes);
        fill = buffer;
        end = buffer + kBytes;
        ZeGCutGameHooks = {};
        ZeGCutStreamAbort(0);
    }
    void TearDown() override {
        for (ZeGCutInstance* instance : instances) {
            ZeGCutInstDestroy(instance);
            instance->~ZeGCutInstance();
            ZE_FREE(instance);
        }
        ZeGCutGameHooks = {};
        ZE_FREE(buffer);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Writes the file under the data folder and loads it into the buffer.
    ZeGCutDef* Load(const CutFile& file, const char* name = "cutscenes\\scene.cut") {
        std::string path = name;
        for (char& c : path)
            if (c == '\\') c = '/';
        dir.Write(path, CutFileBuild(file).bytes);
        return ZeGCutLoad(name, &fill, end, 0);
    }
    void WriteFile(const CutFile& file, const char* name) {
        std::string path = name;
        for (char& c : path)
            if (c == '\\') c = '/';
        dir.Write(path, CutFileBuild(file).bytes);
    }
    ZeGCutInstance* Create(ZeGCutDef* def, const char* name = "scene") {
        auto* instance = static_cast<ZeGCutInstance*>(ZE_ALLOC(sizeof(ZeGCutInstance)));
        new (instance) ZeGCutInstance{};
        if (!instZeGCutCreate(def, instance, name, nullptr, nullptr, &fill, end)) {
            instance->~ZeGCutInstance();
            ZE_FREE(instance);
            return nullptr;
        }
        instances.push_back(instance);
        return instance;
    }

    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer = nullptr;
    uint8_t* fill = nullptr;
    uint8_t* end = nullptr;
    std::vector<ZeGCutInstance*> instances;
};

// A camera whose x follows the time (a key at frame 1 with x = 1 and at frame 100 with x = 100, a
// straight line) plus base, and whose other channels are 0.
inline CutFile TimedCameraFile(float length = 100.0f, float base = 0.0f) {
    CutFile f;
    f.length = length;
    f.cameraSystem = true;
    f.cameras = {CutCamera{CutMatrix{}, 1, 0}};
    f.startCamera = 0;
    PackedCurve line;
    line.keyType = 1;
    line.keys = {PackedKey{1, 1.0f + base, 1.0f}, PackedKey{100, 100.0f + base, 1.0f}};
    f.curves = {line};
    f.records = {CutPackedRecord(length, 9, {}, {{0, 0}})};
    return f;
}
