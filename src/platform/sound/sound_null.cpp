// The null sound back end: no output device. Play cursors move only by the clock the game or a test
// gives (PlatSoundClockAdvance), so stream refills happen exactly when they say.
#include <atomic>

#include "platform/sound/sound_backend.h"
#include "platform/sound/sound_null.h"

namespace {

std::atomic<DWORD> s_failures{0};

class NullDriver : public SoundDriver {
public:
    int TestClock() const override { return 1; }
    void Close() override {}
};

}  // namespace

void* SoundDriverNullCreate() {
    if (SoundNullFails(PLAT_SOUND_FAIL_CREATE_DEVICE)) return nullptr;
    return static_cast<SoundDriver*>(new NullDriver);
}

int SoundNullFails(DWORD operation) { return (s_failures.load() & operation) ? 1 : 0; }

void PlatSoundNullFail(DWORD operations) { s_failures = operations; }
