// The null sound back end's test controls: no output device; play cursors move only by the clock given
// to PlatSoundClockAdvance (platform/dsound.h), so stream refills happen exactly when the game or a test
// says, and operations can be made to fail.
#pragma once

#include "platform/dsound.h"

// Makes the named operations fail until cleared with 0 (for failure paths in tests).
enum : DWORD {
    PLAT_SOUND_FAIL_CREATE_DEVICE = 1,  // DirectSoundCreate8 -> DSERR_NODRIVER
    PLAT_SOUND_FAIL_CREATE_BUFFER = 2,  // CreateSoundBuffer -> DSERR_OUTOFMEMORY
    PLAT_SOUND_FAIL_DUPLICATE = 4,      // DuplicateSoundBuffer -> DSERR_OUTOFMEMORY
};
void PlatSoundNullFail(DWORD operations);
