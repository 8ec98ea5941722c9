// The SDL2 sound back end: one audio device in signed 16-bit stereo whose callback runs the mixer.
#include <atomic>
#include <cstring>

#include "platform/report.h"
#include "platform/sound/sound_backend.h"
#include "platform/window/sdl_library.h"

namespace {

const PlatSdl& sdl = PlatSdlFunctions();

constexpr int kCallbackFrames = 1024;  // about 23 ms per callback

class SdlDriver : public SoundDriver {
public:
    // The device starts pulling once it has its mixer.
    void Attach(SoundDevice* device) override {
        device_ = device;
        sdl.SDL_PauseAudioDevice(id_, 0);
    }
    void Close() override {
        if (id_ == 0) return;
        sdl.SDL_CloseAudioDevice(id_);  // waits for a running callback to return
        sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        id_ = 0;
    }
    ~SdlDriver() override { Close(); }

    static void Callback(void* user, Uint8* stream, int length) {
        SoundDevice* device = static_cast<SdlDriver*>(user)->device_.load();
        if (device)
            SoundDeviceMix(device, reinterpret_cast<int16_t*>(stream), length / 4);
        else
            memset(stream, 0, length);
    }

    SDL_AudioDeviceID id_ = 0;

private:
    std::atomic<SoundDevice*> device_{nullptr};
};

}  // namespace

int SoundDriverSdlAvailable() {
    if (!PlatSdlLoad()) return 0;
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 1;
}

void* SoundDriverSdlCreate() {
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PLAT_WARNING("SDL audio could not start: %s", sdl.SDL_GetError());
        return nullptr;
    }
    auto* driver = new SdlDriver;
    SDL_AudioSpec want = {};
    want.freq = kSoundOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = SdlDriver::Callback;
    want.userdata = driver;
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts to whatever the hardware takes.
    driver->id_ = sdl.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (driver->id_ == 0) {
        PLAT_WARNING("SDL audio device could not open: %s", sdl.SDL_GetError());
        sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete driver;
        return nullptr;
    }
    return static_cast<SoundDriver*>(driver);  // paused until attached
}
