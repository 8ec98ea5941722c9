// The WAV reader: a RIFF WAVE file (or an image of one in memory) read as its format and the bytes of
// its "data" chunk. The stream tracks read their music through it, and sample loading decodes a bank
// member through it. Only PCM, 8 or 16 bits, mono or stereo is accepted. Every chunk size is checked
// against the file: a damaged file is reported and refused.
#pragma once

#include <cstdint>

#include "platform/dsound.h"

struct PlatMmio;

struct ZeWavReader {
    PlatMmio* file;          // null while nothing is open
    WAVEFORMATEX format;
    int32_t hasFormat;       // 1 once a file with a good format is open
    uint32_t dataStart;      // offset of the data chunk's bytes in the file
    uint32_t dataSize;
    uint32_t bytesLeft;      // data bytes not yet read
    int32_t memorySource;    // 1 when reading an image in memory
};

// Both open calls close what the reader had open first. S_OK, or E_FAIL after a report.
HRESULT ZeWavOpen(ZeWavReader* reader, const char* name);
HRESULT ZeWavOpenMemory(ZeWavReader* reader, const void* bytes, int32_t size);
void ZeWavClose(ZeWavReader* reader);

uint32_t ZeWavDataSize(const ZeWavReader* reader);
// Back to the first data byte.
HRESULT ZeWavRewind(ZeWavReader* reader);
// Reads up to count data bytes; bytesRead gets what was read (0 at the end of the data).
HRESULT ZeWavRead(ZeWavReader* reader, void* buffer, uint32_t count, uint32_t* bytesRead);
// Skips the data of the first seconds: S_OK (also, doing nothing, for a memory source),
// CO_E_NOTINITIALIZED with no file open, E_FAIL when the file position cannot be read or moved.
HRESULT ZeWavSeekTime(ZeWavReader* reader, float seconds);
// Fills a whole static buffer from the start of the data: lock, rewind, read, unlock.
HRESULT ZeWavFillBuffer(ZeWavReader* reader, IDirectSoundBuffer8* buffer, uint32_t size);

constexpr HRESULT CO_E_NOTINITIALIZED = (HRESULT)0x800401F0u;
