// The back ends of the sound device. A driver decides where the mixer's output goes and what moves the
// play cursors: the SDL driver pulls mixed frames from its audio callback; the null driver has no
// output, and the test clock moves the cursors.
#pragma once

#include "platform/dsound.h"

class SoundDevice;

// Every driver takes the mixer's output at this rate (SDL converts for the hardware when it must).
constexpr int kSoundOutputRate = 44100;

class SoundDriver {
public:
    virtual ~SoundDriver() = default;
    // 1 when the play cursors move with PlatSoundClockAdvance rather than with a device.
    virtual int TestClock() const { return 0; }
    // The device whose mixer the driver runs from now on.
    virtual void Attach(SoundDevice* device) { (void)device; }
    // Stops pulling from the mixer; once it returns, the mixer is not called by this driver again.
    virtual void Close() = 0;
};

// The back-end table rows' create: a started driver (as void*), or null when it cannot start. The
// driver pulls nothing from a mixer until it is attached to its device.
void* SoundDriverSdlCreate();
int SoundDriverSdlAvailable();
void* SoundDriverNullCreate();

// The null back end's failure switches (PLAT_SOUND_FAIL_*).
int SoundNullFails(DWORD operation);

// The mixer's fill, run by a driver: interleaved 16-bit stereo frames.
void SoundDeviceMix(SoundDevice* device, int16_t* out, int frames);
