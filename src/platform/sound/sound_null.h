// The null sound back end's test controls: no output device; play cursors move only when a test advances
// the clock, so stream refills happen exactly when a test says, and operations can be made to fail.
#pragma once

#include "platform/dsound.h"

// Moves every playing buffer's play cursor as if milliseconds of sound had played (exactly, at each
// buffer's frequency; looping buffers wrap, others stop at their end). Does nothing on a device of
// another back end.
void PlatSoundNullAdvance(IDirectSound8* device, DWORD milliseconds);

// Makes the named operations fail until cleared with 0 (for failure paths in tests).
enum : DWORD {
    PLAT_SOUND_FAIL_CREATE_DEVICE = 1,  // DirectSoundCreate8 -> DSERR_NODRIVER
    PLAT_SOUND_FAIL_CREATE_BUFFER = 2,  // CreateSoundBuffer -> DSERR_OUTOFMEMORY
    PLAT_SOUND_FAIL_DUPLICATE = 4,      // DuplicateSoundBuffer -> DSERR_OUTOFMEMORY
};
void PlatSoundNullFail(DWORD operations);
