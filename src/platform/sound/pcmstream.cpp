// A ring of PCM fed by another producer (the movie player's sound), played through the mixer.
//
// The stream follows the play cursor: the bytes from the play cursor to the write offset are queued;
// the rest may be written. Each call first takes what the mixer consumed since the last call off the
// queue and clears it to silence, so a producer that falls behind is heard as silence, never as old
// sound, and its next write starts at the play cursor. Calls must come at least once per ring length.
#include <cstring>
#include <new>

#include "platform/dsound.h"

struct PlatPcmStream {
    IDirectSoundBuffer8* buffer;
    DWORD size;
    DWORD blockAlign;
    uint8_t silence;
    DWORD writeOffset;
    DWORD queued;
    DWORD lastPlay;
    bool started;
};

namespace {

void Clear(PlatPcmStream* stream, DWORD from, DWORD bytes) {
    if (bytes == 0) return;
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    if (stream->buffer->Lock(from, bytes, &a, &na, &b, &nb, 0) != DS_OK) return;
    memset(a, stream->silence, na);
    if (b) memset(b, stream->silence, nb);
    stream->buffer->Unlock(a, na, b, nb);
}

// Takes what the mixer consumed since the last call off the queue.
void Follow(PlatPcmStream* stream) {
    DWORD play = 0;
    if (!stream->started || stream->buffer->GetCurrentPosition(&play, nullptr) != DS_OK) return;
    const DWORD consumed = (play + stream->size - stream->lastPlay) % stream->size;
    if (consumed == 0) return;
    Clear(stream, stream->lastPlay, consumed);
    if (consumed >= stream->queued) {
        // Ran dry: the mixer is playing cleared space; new sound goes in at the play cursor.
        stream->queued = 0;
        stream->writeOffset = play;
    } else {
        stream->queued -= consumed;
    }
    stream->lastPlay = play;
}

}  // namespace

PlatPcmStream* PlatPcmStreamCreate(IDirectSound8* device, const WAVEFORMATEX* format, DWORD bufferBytes) {
    if (!device || !format || format->nBlockAlign == 0 || bufferBytes % format->nBlockAlign != 0) return nullptr;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = bufferBytes;
    desc.lpwfxFormat = format;
    IDirectSoundBuffer8* buffer = nullptr;
    if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK) return nullptr;
    auto* stream = new (std::nothrow) PlatPcmStream{buffer, bufferBytes, format->nBlockAlign,
                                                    static_cast<uint8_t>(format->wBitsPerSample == 8 ? 0x80 : 0),
                                                    0, 0, 0, false};
    if (!stream) {
        buffer->Release();
        return nullptr;
    }
    Clear(stream, 0, bufferBytes);
    return stream;
}

DWORD PlatPcmStreamWritable(PlatPcmStream* stream) {
    if (!stream) return 0;
    Follow(stream);
    return stream->size - stream->queued;
}

DWORD PlatPcmStreamWrite(PlatPcmStream* stream, const void* data, DWORD bytes) {
    if (!stream || !data) return 0;
    Follow(stream);
    DWORD room = stream->size - stream->queued;
    DWORD count = bytes < room ? bytes : room;
    count -= count % stream->blockAlign;
    if (count == 0) return 0;
    void *a = nullptr, *b = nullptr;
    DWORD na = 0, nb = 0;
    if (stream->buffer->Lock(stream->writeOffset, count, &a, &na, &b, &nb, 0) != DS_OK) return 0;
    memcpy(a, data, na);
    if (b) memcpy(b, static_cast<const uint8_t*>(data) + na, nb);
    stream->buffer->Unlock(a, na, b, nb);
    stream->writeOffset = (stream->writeOffset + count) % stream->size;
    stream->queued += count;
    if (!stream->started) {
        stream->buffer->GetCurrentPosition(&stream->lastPlay, nullptr);
        stream->buffer->Play(0, 0, DSBPLAY_LOOPING);
        stream->started = true;
    }
    return count;
}

IDirectSoundBuffer8* PlatPcmStreamBuffer(PlatPcmStream* stream) { return stream ? stream->buffer : nullptr; }

void PlatPcmStreamRelease(PlatPcmStream* stream) {
    if (!stream) return;
    stream->buffer->Release();
    delete stream;
}
