// The SDL2 sound back end: one audio device in signed 16-bit stereo whose callback runs the mixer.
#include <SDL.h>

#include "platform/report.h"
#include "platform/sound/sounddriver.h"

namespace {

constexpr int kCallbackFrames = 1024;  // about 23 ms per callback

class SdlDriver : public SoundDriver {
public:
    explicit SdlDriver(SDL_AudioDeviceID id) : id_(id) {}
    const char* Name() const override { return "sdl"; }
    void Close() override {
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);  // waits for a running callback to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        id_ = 0;
    }
    ~SdlDriver() override { Close(); }

private:
    SDL_AudioDeviceID id_;
};

void Callback(void* user, Uint8* stream, int length) {
    SoundDeviceMix(static_cast<SoundDevice*>(user), reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

int SoundDriverSdlAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 1;
}

SoundDriver* SoundDriverSdlCreate(SoundDevice* device) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        PLAT_WARNING("SDL audio could not start: %s", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want = {};
    want.freq = kSoundOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = Callback;
    want.userdata = device;
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        PLAT_WARNING("SDL audio device could not open: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return new SdlDriver(id);
}
