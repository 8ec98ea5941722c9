// The game audio's tests: the null sound device over a temporary data folder, the hooks the game installs
// (the sound distances, the camera as listener, the frame time, the sound switch), and the audio tables
// read from a configuration the test writes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/pc/zesound.h"
#include "engine/render/zecamera.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "frontend/menus/options.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/sound/sound_null.h"
#include "support/audio_files.h"
#include "support/capture.h"

class AudioTest : public ::testing::Test {
protected:
    static inline float frameTime = 1.0f / 60.0f;

    void SetUp() override {
        PlatBackEndSelect(PLAT_SOUND, "null");
        PlatDataRootSet(dir_.Path().c_str());
        PlatUserRootSet(dir_.File("user").c_str());
        GameFlowReset();
        OptionsReset();
        SfxNearDistance = 2.0f;
        SfxFarDistance = 15.0f;
        SfxVolumeScale = 1.0f;
        MusicVolumeScale = 1.0f;
        frameTime = 1.0f / 60.0f;
        ZeHookIndex hooks{};
        hooks.sound.frameTime = [] { return frameTime; };
        hooks.sound.listenerPosition = ZeCameraGetPos;
        hooks.sound.soundOff = [] { return static_cast<int>(SoundDisabled); };
        hooks.sound.positionalDistances = [](float* nearDistance, float* farDistance) {
            *nearDistance = SfxNearDistance;
            *farDistance = SfxFarDistance;
        };
        ZeHooksInstall(hooks);
        CameraAt(0.0f, 0.0f, 0.0f);
    }

    void TearDown() override {
        MusicStop();
        // The name hash lives in this fixture's carve: no later test may find names in it.
        AudioTablesForget();
        ZeSoundShutdown();
        ZeSoundSetFileTable(nullptr);
        ZeHooksReset();
        PlatBackEndSelect(PLAT_SOUND, nullptr);
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // The camera at a point, looking down +z.
    static void CameraAt(float x, float y, float z) {
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        ZeCameraSetMatrix(matrix);
    }

    // Writes the configuration and the bank, starts the device and reads the audio tables.
    int Start(const std::vector<AudioCfgSample>& samples, const std::vector<AudioCfgGroup>& groups = {}) {
        config_ = AudioConfigText(samples, groups);
        AudioFilesWrite(dir_.Path(), config_, AudioBankImage(samples));
        return StartDevice();
    }
    int StartDevice() {
        ZeSoundInit(0, 0);
        MusicTrackTableSet(MusicTrackTable);
        uint8_t* cursor = carve_.data();
        return AudioInit(&cursor, carve_.data() + carve_.size(), "Audio\\Audio.cfg");
    }

    // The voice of the last play (the highest serial), or null.
    static const ZeSoundVoice* LastVoice() {
        const ZeSoundVoice* last = nullptr;
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices)
            if (voice.buffer && (!last || static_cast<int32_t>(voice.serial - last->serial) > 0)) last = &voice;
        return last;
    }
    static int LiveVoices() { return ZeSoundDevice.liveVoices; }
    static void StopVoices() { ZeSoundStopAllVoices(); }

    // The sample's file row.
    static int RowOf(const char* name) {
        const int sample = SfxFindByName(name);
        return sample < 0 ? -1 : static_cast<int>(AudioSampleTable[sample].flags & SFX_FILE_MASK);
    }

    // The mean left and right of a few frames of the mixer's output (every playing voice and track).
    static std::pair<double, double> MixMeans() {
        int16_t out[2 * 64];
        PlatSoundMix(ZeSoundDevice.dsound, out, 64);
        double left = 0, right = 0;
        for (int i = 32; i < 64; ++i) {
            left += out[2 * i];
            right += out[2 * i + 1];
        }
        return {left / 32, right / 32};
    }

    // Makes the streams' pass that opens the track (the null device has no sound thread: the frame service
    // makes its passes). Returns whether the track is open.
    static bool PassOpens(int track) {
        ZeSoundUpdateStreams();
        return ZeSoundStreamStatus(track) != 2;
    }

    TempDir dir_;
    AudioConfigImage config_;
    // Kept for the process: the audio tables still point into it when the next test (of any fixture) looks
    // a sound up.
    static inline std::vector<uint8_t> carve_ = std::vector<uint8_t>(4096);
};
