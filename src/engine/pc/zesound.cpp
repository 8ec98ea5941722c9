#include "engine/pc/zesound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/core/zetimer.h"
#include "engine/pc/zesoundbank.h"

ZeSoundDeviceState ZeSoundDevice;

namespace {

ZeSoundDeviceState& D = ZeSoundDevice;
uint32_t s_lastVoiceUpdateMs;
bool s_haveLastVoiceUpdate;
uint64_t s_deviceClockMs;  // the game's clock when the device last followed it
int s_fileRowCount;        // rows of the file table before its end row

// One bank member at a time is read here and decoded in place.
uint8_t s_bankBuffer[ZE_SOUND_BANK_BUFFER_SIZE];

// The mono halves of a stream pair, read a piece at a time and interleaved into the ring. Used only
// under the sound lock.
constexpr uint32_t kPairPieceFrames = 4096;
uint8_t s_pairLeft[kPairPieceFrames * 2];
uint8_t s_pairRight[kPairPieceFrames * 2];

const char* const kBankName = "Audio\\_SoundFX\\sfx.dat";

// ---------------------------------------------------------------------------------------------------
// What the layers above provide.

int ApplicationActive() { return ZeHooks.sound.applicationActive ? ZeHooks.sound.applicationActive() : 1; }

int SoundOff() { return ZeHooks.sound.soundOff ? ZeHooks.sound.soundOff() : 0; }

float FrameTime() {
    if (ZeHooks.sound.frameTime) return ZeHooks.sound.frameTime();
    const uint32_t now = ZeTimerMs();
    float seconds = s_haveLastVoiceUpdate ? static_cast<float>(now - s_lastVoiceUpdateMs) / 1000.0f : 0.0f;
    s_lastVoiceUpdateMs = now;
    s_haveLastVoiceUpdate = true;
    return seconds > 0.25f ? 0.25f : seconds;
}

ZeVec3 ListenerPosition() {
    ZeVec3 position = {0.0f, 0.0f, 0.0f};
    if (ZeHooks.sound.listenerPosition) ZeHooks.sound.listenerPosition(&position);
    return position;
}

void PositionalDistances(float* nearDistance, float* farDistance) {
    *nearDistance = 2.0f;
    *farDistance = 15.0f;
    if (ZeHooks.sound.positionalDistances) ZeHooks.sound.positionalDistances(nearDistance, farDistance);
}

// ---------------------------------------------------------------------------------------------------
// Units.

int ClampVolume(int volume) { return volume < 0 ? 0 : volume > ZE_SOUND_MAX_VOLUME ? ZE_SOUND_MAX_VOLUME : volume; }

LONG ClampDeviceVolume(LONG volume) {
    return volume > DSBVOLUME_MAX ? DSBVOLUME_MAX : volume < DSBVOLUME_MIN ? DSBVOLUME_MIN : volume;
}

// Entry v = 20 log10(v / 16383) dB in hundredths, at least -10,000; entry 0 is silence.
void VolumeTableFill() {
    D.volumeTable[0] = DSBVOLUME_MIN;
    for (int v = 1; v < ZE_SOUND_VOLUMES; ++v) {
        const long level = std::lround(2000.0 * std::log10(static_cast<double>(v) / static_cast<double>(ZE_SOUND_MAX_VOLUME)));
        D.volumeTable[v] = level < DSBVOLUME_MIN ? DSBVOLUME_MIN : static_cast<int32_t>(level);
    }
}

// The balance of left and right volumes as a device pan: the quieter side is lowered by the
// difference of their device volumes.
LONG PanOf(int left, int right) {
    LONG pan = D.volumeTable[ClampVolume(right)] - D.volumeTable[ClampVolume(left)];
    return pan < DSBPAN_LEFT ? DSBPAN_LEFT : pan > DSBPAN_RIGHT ? DSBPAN_RIGHT : pan;
}

// ---------------------------------------------------------------------------------------------------
// Voices.

ZeSoundVoice* Voice(int voice) {
    if (voice < 0 || voice >= ZE_SOUND_VOICES || !D.voices[voice].buffer) return nullptr;
    return &D.voices[voice];
}

int VoiceFindFree() {
    for (int i = 0; i < ZE_SOUND_VOICES; ++i)
        if (!D.voices[i].buffer) return i;
    return -1;
}

// The live voice of the lowest priority below the request's, the oldest first; -1 when none.
int VoiceToSteal(int priority) {
    int chosen = -1;
    for (int i = 0; i < ZE_SOUND_VOICES; ++i) {
        const ZeSoundVoice& voice = D.voices[i];
        if (!voice.buffer || voice.priority >= priority) continue;
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const ZeSoundVoice& best = D.voices[chosen];
        if (voice.priority < best.priority ||
            (voice.priority == best.priority && static_cast<int32_t>(voice.serial - best.serial) < 0))
            chosen = i;
    }
    return chosen;
}

int SampleReady(int sample) { return sample >= 0 && sample < ZE_SOUND_SAMPLES && D.samples[sample].buffer; }

int VoiceStart(int sample, int priority) {
    if (!D.dsound || !ApplicationActive()) return -1;
    int index = VoiceFindFree();
    if (index < 0) {
        ZeSoundVoiceUpdate();
        index = VoiceFindFree();
    }
    if (index < 0 && priority > 0 && SampleReady(sample)) {
        index = VoiceToSteal(priority);
        if (index >= 0) ZeSoundVoiceRelease(index);
    }
    if (index < 0) {
        ZE_WARNING("Out of sound instances. Sound request will be ignored");
        return -1;
    }
    if (!SampleReady(sample)) return -1;
    IDirectSoundBuffer8* duplicate = nullptr;
    if (D.dsound->DuplicateSoundBuffer(D.samples[sample].buffer, &duplicate) != DS_OK) {
        ZE_WARNING("Failed to create duplicate buffer");
        return -1;
    }
    ZeSoundVoice& voice = D.voices[index];
    memset(&voice, 0, sizeof voice);
    voice.buffer = duplicate;
    voice.sample = sample;
    voice.priority = static_cast<int8_t>(priority < -128 ? -128 : priority > 127 ? 127 : priority);
    voice.serial = ++D.voiceSerial;
    ++D.liveVoices;
    return index;
}

// The distance law: full volume (the voice's levels) at or inside near, fading linearly to silence at
// far. The table index never passes the voice's levels or the table's end.
LONG DistanceVolume(const ZeSoundVoice& voice, const ZeVec3& listener) {
    const float distance = ZeVec3Dist(&listener, &voice.position, nullptr);
    const float span = voice.farDistance - voice.nearDistance;
    int level;
    if (distance <= voice.nearDistance)
        level = voice.levels;
    else if (distance >= voice.farDistance || span <= 0.0f)
        level = 0;
    else
        level = static_cast<int>(voice.levels - voice.levels * (distance - voice.nearDistance) / span);
    if (level > voice.levels) level = voice.levels;
    return D.volumeTable[ClampVolume(level)];
}

// Frequency, balance and full volume of a game play.
void VoiceShape(int index, int left, int right, int pitch) {
    ZeSoundVoice& voice = D.voices[index];
    voice.buffer->SetFrequency(ZeSoundPitchHertz(pitch));
    voice.buffer->SetPan(PanOf(left, right));
    voice.levels = ClampVolume(left > right ? left : right);
}

void VoicePlace(int index, const ZeVec3* position) {
    ZeSoundVoice& voice = D.voices[index];
    voice.positional = 1;
    voice.position = *position;
    PositionalDistances(&voice.nearDistance, &voice.farDistance);
}

int VoicePlaysSample(int sample) {
    for (const ZeSoundVoice& voice : D.voices)
        if (voice.buffer && voice.sample == sample) return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Stream tracks. Everything here runs under the sound lock.

void StreamReset(ZeSoundStream* stream) {
    if (stream->buffer) {
        stream->buffer->Stop();
        stream->buffer->Release();
    }
    for (ZeWavReader& reader : stream->readers) ZeWavClose(&reader);
    memset(stream, 0, sizeof *stream);
    stream->entry = -1;
    stream->firstUpdate = 1;
}

uint8_t SilenceOf(const WAVEFORMATEX& format) { return format.wBitsPerSample == 8 ? 0x80 : 0; }

// Copies frames of samples width bytes wide as left, right, left, ...
inline void InterleaveFrames(uint8_t* out, const uint8_t* left, const uint8_t* right, uint32_t frames,
                             uint32_t width) {
    for (uint32_t i = 0; i < frames; ++i) {
        memcpy(out, left + i * width, width);
        memcpy(out + width, right + i * width, width);
        out += 2 * width;
    }
}

// The reader takes 8 and 16 bit samples only; passing the width as a constant turns each copy into a
// single move.
void Interleave(uint8_t* out, const uint8_t* left, const uint8_t* right, uint32_t frames, uint32_t width) {
    if (width == 1)
        InterleaveFrames(out, left, right, frames, 1);
    else
        InterleaveFrames(out, left, right, frames, 2);
}

// Reads whole frames of the track's sound: the file as it is, or a pair interleaved as left and right
// (the shorter one padded with silence). Returns the bytes placed.
uint32_t SourceRead(ZeSoundStream* stream, uint8_t* out, uint32_t bytes) {
    if (stream->readerCount == 1) {
        uint32_t got = 0;
        ZeWavRead(&stream->readers[0], out, bytes, &got);
        return got;
    }
    const uint32_t sampleBytes = stream->format.wBitsPerSample / 8;
    const uint8_t silence = SilenceOf(stream->format);
    uint32_t frames = bytes / stream->format.nBlockAlign;
    uint32_t placed = 0;
    while (frames > 0) {
        const uint32_t piece = frames < kPairPieceFrames ? frames : kPairPieceFrames;
        const uint32_t want = piece * sampleBytes;
        uint32_t gotLeft = 0, gotRight = 0;
        ZeWavRead(&stream->readers[0], s_pairLeft, want, &gotLeft);
        ZeWavRead(&stream->readers[1], s_pairRight, want, &gotRight);
        const uint32_t got = (gotLeft > gotRight ? gotLeft : gotRight) / sampleBytes;
        // Only the frames placed need the shorter side's silence.
        const uint32_t used = got * sampleBytes;
        if (gotLeft < used) memset(s_pairLeft + gotLeft, silence, used - gotLeft);
        if (gotRight < used) memset(s_pairRight + gotRight, silence, used - gotRight);
        Interleave(out, s_pairLeft, s_pairRight, got, sampleBytes);
        out += got * 2 * sampleBytes;
        placed += got * 2 * sampleBytes;
        if (got < piece) break;
        frames -= piece;
    }
    return placed;
}

void SourceRewind(ZeSoundStream* stream) {
    for (int i = 0; i < stream->readerCount; ++i) ZeWavRewind(&stream->readers[i]);
}

// Fills the locked regions from the source, starting skip bytes in; returns the bytes placed.
uint32_t FillRegions(ZeSoundStream* stream, uint8_t* region1, uint32_t bytes1, uint8_t* region2, uint32_t bytes2,
                     uint32_t skip) {
    uint32_t placed = 0;
    if (skip < bytes1) {
        const uint32_t got = SourceRead(stream, region1 + skip, bytes1 - skip);
        placed += got;
        if (got < bytes1 - skip) return placed;
        skip = 0;
    } else {
        skip -= bytes1;
    }
    if (region2 && skip < bytes2) placed += SourceRead(stream, region2 + skip, bytes2 - skip);
    return placed;
}

// Sets the locked bytes from offset `from` on, across both regions, to silence.
void SilenceFrom(uint8_t* region1, uint32_t bytes1, uint8_t* region2, uint32_t bytes2, uint32_t from,
                 uint8_t silence) {
    if (from < bytes1) {
        memset(region1 + from, silence, bytes1 - from);
        from = 0;
    } else {
        from -= bytes1;
    }
    if (region2 && from < bytes2) memset(region2 + from, silence, bytes2 - from);
}

// Two chunks at the first fill, one after: the locked bytes are read into and what the source did not
// fill is silence; a looping track that runs out starts its file again for the rest, as often as it
// takes (an empty file gives up). The source fills a prefix of the regions, so only the rest is cleared.
void StreamRefill(ZeSoundStream* stream) {
    const uint32_t amount = stream->started ? stream->chunkSize : 2 * stream->chunkSize;
    void *region1 = nullptr, *region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (stream->buffer->Lock(stream->writeOffset, amount, &region1, &bytes1, &region2, &bytes2, 0) != DS_OK) return;
    auto* first = static_cast<uint8_t*>(region1);
    auto* second = static_cast<uint8_t*>(region2);
    uint32_t got = FillRegions(stream, first, bytes1, second, bytes2, 0);
    if (got < amount) {
        if (stream->loop) {
            while (got < amount) {
                SourceRewind(stream);
                const uint32_t more = FillRegions(stream, first, bytes1, second, bytes2, got);
                if (more == 0) break;
                got += more;
            }
        } else {
            stream->exhausted = 1;
        }
    }
    SilenceFrom(first, bytes1, second, bytes2, got, SilenceOf(stream->format));
    stream->buffer->Unlock(region1, bytes1, region2, bytes2);
    stream->writeOffset += amount;
    if (stream->writeOffset >= stream->bufferSize) stream->writeOffset -= stream->bufferSize;
    stream->bytesStreamed += got;
}

int TrackValid(int track) { return track >= 0 && track < ZE_SOUND_TRACKS; }

// Opens the track's readers; returns the reader count (0 when nothing plays).
int StreamOpen(ZeSoundStream* stream, const char* left, const char* right) {
    ZeWavReader* readers = stream->readers;
    const int haveLeft = left && ZeWavOpen(&readers[0], left) == S_OK;
    const int haveRight = right && ZeWavOpen(&readers[1], right) == S_OK;
    if (haveLeft && haveRight) {
        const WAVEFORMATEX& a = readers[0].format;
        const WAVEFORMATEX& b = readers[1].format;
        if (a.nChannels == 1 && b.nChannels == 1 && a.nSamplesPerSec == b.nSamplesPerSec &&
            a.wBitsPerSample == b.wBitsPerSample)
            return 2;
        ZE_WARNING("ZeSoundStreamStart - %s and %s do not make a mono pair; playing %s alone", left, right, left);
        ZeWavClose(&readers[1]);
        return 1;
    }
    if (haveRight) {  // one file of a pair missing: the other plays on both sides
        readers[0] = readers[1];
        memset(&readers[1], 0, sizeof readers[1]);
    }
    return haveLeft || haveRight ? 1 : 0;
}

void StreamStart(int track, const char* left, const char* right, float offset, int paused, int loop, LONG volume,
                 int entry) {
    if (!TrackValid(track)) return;
    EnterCriticalSection(&D.lock);
    ZeSoundStream* stream = &D.streams[track];
    StreamReset(stream);
    stream->loop = loop ? 1 : 0;
    stream->entry = entry;
    stream->readerCount = StreamOpen(stream, left, right);
    if (stream->readerCount == 0) {
        ZE_WARNING("ZeSoundStreamStart - no format for %s", left ? left : right ? right : "");
        StreamReset(stream);
        LeaveCriticalSection(&D.lock);
        return;
    }
    const WAVEFORMATEX& file = stream->readers[0].format;
    stream->format = file;
    if (stream->readerCount == 2) {
        stream->format.nChannels = 2;
        stream->format.nBlockAlign = static_cast<WORD>(file.nBlockAlign * 2);
        stream->format.nAvgBytesPerSec = file.nAvgBytesPerSec * 2;
    }
    stream->length = static_cast<float>(ZeWavDataSize(&stream->readers[0])) / file.nAvgBytesPerSec;
    snprintf(stream->name, sizeof stream->name, "%s", left ? left : right);
    stream->offsetPending = offset != 0.0f;
    stream->startOffset = offset;
    stream->chunkSize = stream->format.nAvgBytesPerSec * 4;
    stream->bufferSize = stream->format.nAvgBytesPerSec * 12;
    if (D.dsound) {
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;
        desc.dwBufferBytes = stream->bufferSize;
        desc.lpwfxFormat = &stream->format;
        if (D.dsound->CreateSoundBuffer(&desc, &stream->buffer, nullptr) != DS_OK) {
            ZE_WARNING("ZeSoundStreamStart - no stream buffer for %s", stream->name);
            StreamReset(stream);
            LeaveCriticalSection(&D.lock);
            return;
        }
    }
    stream->playRequested = paused ? 0 : 1;
    stream->opening = 1;
    stream->started = 0;
    stream->volume = ClampDeviceVolume(volume);
    LeaveCriticalSection(&D.lock);
}

void StreamUpdate(int track) {
    ZeSoundStream* stream = &D.streams[track];
    IDirectSoundBuffer8* buffer = stream->buffer;
    if (stream->offsetPending) {
        for (int i = 0; i < stream->readerCount; ++i) ZeWavSeekTime(&stream->readers[i], stream->startOffset);
        stream->offsetPending = 0;
    }
    DWORD play = 0, write = 0, status = 0;
    buffer->GetCurrentPosition(&play, &write);
    buffer->GetStatus(&status);
    if (status & DSBSTATUS_PLAYING)
        stream->bytesPlayed += (play + stream->bufferSize - stream->lastPlayCursor) % stream->bufferSize;
    stream->lastPlayCursor = play;

    int refilled = 0;
    if (stream->firstUpdate || play != 0) {
        stream->firstUpdate = 0;
        uint32_t played;
        if (play == 0 && stream->refillPoint == 0)
            played = stream->chunkSize + 1;
        else  // a cursor that has not moved since the refill has played nothing
            played = play - stream->refillPoint + (stream->refillPoint > play ? stream->bufferSize : 0);
        if (played >= stream->chunkSize && ((status & DSBSTATUS_PLAYING) || !stream->started)) {
            ZE_TRACE("time to update stream audio track %i", track);
            // The point moves on by the chunk the refill writes, not to where the cursor was found: a pass
            // comes a little after the cursor crossed it, and taking the cursor would let every refill fall
            // that much further behind, until the cursor overtook the writing and played the ring's old bytes.
            stream->refillPoint = stream->started ? (stream->refillPoint + stream->chunkSize) % stream->bufferSize : 0;
            StreamRefill(stream);
            stream->started = 1;
            refilled = 1;
        }
    }
    buffer->SetVolume(stream->volume);
    if (stream->playRequested) {
        stream->playRequested = 0;
        buffer->SetCurrentPosition(0);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    if (stream->volumeUpdate) {
        stream->volumeUpdate = 0;
        buffer->SetVolume(stream->volume);
    }
    if (refilled) stream->opening = 0;
    // A track that plays once ends when the cursor has passed its last byte.
    if (stream->exhausted && stream->bytesPlayed >= stream->bytesStreamed && (status & DSBSTATUS_PLAYING))
        buffer->Stop();
}

}  // namespace

// -------------------------------------------------------------------------------------------------------
// Start-up and shut-down.

DWORD ZeSoundThread(void*) {
    while (!D.threadStop.load()) {
        ZeSoundUpdateStreams();
        Sleep(ZE_SOUND_UPDATE_MS);
    }
    return 0;
}

void ZeSoundSetup(float, float, int) { ZeSoundInit(D.settings[0], D.settings[1]); }

void ZeSoundStreamListSetup(int first, int second) {
    D.settings[0] = first;
    D.settings[1] = second;
}

void ZeSoundInit(int setting0, int setting1) {
    if (D.initialised) {
        ZE_TRACE("ZeSoundInit - the sound device is already set up");
        return;
    }
    // A program that ends without the shut-down still stops the sound thread before its statics go.
    static bool s_exitRegistered = false;
    if (!s_exitRegistered) s_exitRegistered = atexit(ZeSoundShutdown) == 0;
    InitializeCriticalSection(&D.lock);
    D.settings[0] = setting0;
    D.settings[1] = setting1;
    VolumeTableFill();
    for (ZeSoundStream& stream : D.streams) StreamReset(&stream);
    s_deviceClockMs = ZeFrameClockMs();
    if (DirectSoundCreate8(nullptr, &D.dsound, nullptr) == DS_OK) {
        D.dsound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        D.caps.dwSize = sizeof D.caps;
        D.dsound->GetCaps(&D.caps);
        D.dsound->GetSpeakerConfig(&D.speakerConfig);
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        if (D.dsound->CreateSoundBuffer(&desc, &D.primary, nullptr) == DS_OK) D.primary->GetListener(&D.listener);
        // A device that follows the game's clock gets its stream passes from the frame service instead, so
        // when a stream opens and refills depends on the frames alone, not on the thread's timing.
        D.threadStop = 0;
        if (!PlatSoundFollowsClock(D.dsound)) D.thread = CreateThread(nullptr, 0, ZeSoundThread, nullptr, 0, nullptr);
    } else {
        D.dsound = nullptr;
        ZE_WARNING("ZeSoundInit - no sound device: nothing will play");
    }
    // The bank is named inside the data folder (the program's folder), so no folder is joined here.
    D.bankOpen = ZeSoundBankOpen(kBankName);
    D.initialised = 1;
}

void ZeSoundShutdown() {
    if (!D.initialised) return;
    // The thread finishes its pass (which leaves the sound lock free) and ends; it is not cut off.
    if (D.thread) {
        D.threadStop = 1;
        WaitForSingleObject(D.thread, INFINITE);
        CloseHandle(D.thread);
        D.thread = nullptr;
    }
    ZeSoundStopAllVoices();
    for (int i = 0; i < ZE_SOUND_SAMPLES; ++i) ZeSoundReleaseSample(i);
    EnterCriticalSection(&D.lock);
    for (ZeSoundStream& stream : D.streams) StreamReset(&stream);
    LeaveCriticalSection(&D.lock);
    if (D.listener) D.listener->Release();
    if (D.primary) D.primary->Release();
    if (D.dsound) D.dsound->Release();
    D.listener = nullptr;
    D.primary = nullptr;
    D.dsound = nullptr;
    if (D.bankOpen) ZeSoundBankClose();
    D.bankOpen = 0;
    D.sampleBytes = 0;
    D.initialised = 0;
}

// -------------------------------------------------------------------------------------------------------
// Samples.

void ZeSoundLoadSample(const char* name, int index) {
    if (index < 0 || index >= ZE_SOUND_SAMPLES) {
        ZE_ERROR("ZeSoundLoadSample - sample index %i is outside 0 to %i", index, ZE_SOUND_SAMPLES - 1);
        return;
    }
    if (!name) return;
    ZeSoundSample& sample = D.samples[index];
    if (sample.buffer) {
        ZE_WARNING("should be null");
        ZeSoundReleaseSample(index);
    }
    sample.loaded = 0;

    // The bank is trusted no further than its directory and the read buffer allow.
    ZeSoundBankMember member = {};
    const int found = ZeSoundBankFind(name);
    if (found < 0 || !ZeSoundBankMemberGet(found, &member)) {
        ZE_WARNING("sound failed to load: %s (not in the sound bank)", name);
        return;
    }
    if (member.storedSize <= 0 || member.storedSize > ZE_SOUND_BANK_BUFFER_SIZE) {
        ZE_WARNING("sound failed to load: %s (%d bytes do not fit the %d-byte read buffer)", name, member.storedSize,
                   ZE_SOUND_BANK_BUFFER_SIZE);
        return;
    }
    if (ZeSoundBankRead(member.offset, s_bankBuffer, member.storedSize) != member.storedSize) {
        ZE_WARNING("sound failed to load: %s (the bank could not be read)", name);
        return;
    }
    ZeWavReader reader = {};
    if (ZeWavOpenMemory(&reader, s_bankBuffer, member.storedSize) != S_OK) {
        ZE_WARNING("sound failed to load: %s", name);
        return;
    }
    if (!D.dsound) {
        ZeWavClose(&reader);
        return;
    }
    snprintf(sample.name, sizeof sample.name, "%s", name);
    const uint32_t size = ZeWavDataSize(&reader);
    if (size > DSBSIZE_MAX) ZE_WARNING("Sound file id<%i> is too big.", index);
    if (size <= DSBSIZE_MIN) ZE_WARNING("Sound file id<%i> is too small.", index);
    const DWORD speakers = D.speakerConfig & 0xFF;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRL3D | DSBCAPS_STATIC;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = &reader.format;
    desc.guid3DAlgorithm = speakers >= DSSPEAKER_SURROUND && speakers <= DSSPEAKER_7POINT1 ? DS3DALG_HRTF_LIGHT
                                                                                           : DS3DALG_NO_VIRTUALIZATION;
    IDirectSoundBuffer8* buffer = nullptr;
    if (D.dsound->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK) {
        if (ZeWavFillBuffer(&reader, buffer, size) == S_OK) {
            sample.buffer = buffer;
            sample.loaded = 1;
            sample.bytes = size;
            D.sampleBytes += size;
        } else {
            ZE_WARNING("sound failed to load: %s", name);
            buffer->Release();
        }
    }
    ZeWavClose(&reader);
}

void ZeSoundReleaseSample(int index) {
    if (index < 0 || index >= ZE_SOUND_SAMPLES) return;
    ZeSoundSample& sample = D.samples[index];
    if (sample.buffer) sample.buffer->Release();
    D.sampleBytes -= sample.bytes;
    memset(&sample, 0, sizeof sample);
}

void ZeSoundSetFileTable(const AudioFileRow* table) {
    D.fileTable = table;
    s_fileRowCount = 0;
    if (!table) return;
    while (s_fileRowCount < AUDIO_FILE_ROWS && table[s_fileRowCount].name) ++s_fileRowCount;
}

void ZeSoundLoadSampleSet(const uint16_t* set, int words) {
    if (!set || !D.fileTable) return;
    if (words > ZE_SOUND_SAMPLE_SET_WORDS) words = ZE_SOUND_SAMPLE_SET_WORDS;
    for (int row = 0; row < s_fileRowCount; ++row) {
        const AudioFileRow& file = D.fileTable[row];
        if (file.id < 4096) continue;  // streamed pieces are never held in memory
        const int wanted = row / 16 < words && ((set[row / 16] >> (row % 16)) & 1);
        if (wanted && !D.samples[row].loaded)
            ZeSoundLoadSample(file.name, row);
        else if (!wanted && D.samples[row].buffer && !VoicePlaysSample(row))
            ZeSoundReleaseSample(row);
    }
}

// -------------------------------------------------------------------------------------------------------
// Voices.

int ZeSoundStartVoice(int sample) { return VoiceStart(sample, 0); }

void ZeSoundVoicePlay(int index, int loop, LONG volume) {
    ZeSoundVoice* voice = Voice(index);
    if (!voice) return;
    voice->buffer->SetVolume(ClampDeviceVolume(volume));
    DWORD status = 0;
    voice->buffer->GetStatus(&status);
    if (status & DSBSTATUS_PLAYING) {
        ZE_ERROR("ff");
        return;
    }
    voice->buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

void ZeSoundVoiceSetFrequency(int index, DWORD hertz) {
    if (ZeSoundVoice* voice = Voice(index)) voice->buffer->SetFrequency(hertz);
}

void ZeSoundVoiceRelease(int index) {
    ZeSoundVoice* voice = Voice(index);
    if (!voice) return;
    voice->buffer->Stop();
    voice->buffer->Release();
    --D.liveVoices;
    memset(voice, 0, sizeof *voice);
}

void ZeSoundVoiceUpdate() {
    // Read every update, voices or not, so the first fade after a quiet spell spans one update.
    const float frameTime = FrameTime();
    // The walk ends at the last live voice: a quiet frame walks nothing.
    int unvisited = D.liveVoices;
    if (unvisited <= 0) return;
    const ZeVec3 listener = ListenerPosition();
    for (int i = 0; i < ZE_SOUND_VOICES && unvisited > 0; ++i) {
        ZeSoundVoice& voice = D.voices[i];
        if (!voice.buffer) continue;
        --unvisited;
        DWORD status = 0;
        voice.buffer->GetStatus(&status);
        if (voice.positional && (status & DSBSTATUS_LOOPING)) {
            if (!voice.refreshed) {
                LONG volume = DSBVOLUME_MIN;
                if (voice.buffer->GetVolume(&volume) != DS_OK) ZE_WARNING("should never fail");
                const float faded = static_cast<float>(volume) - ZE_SOUND_FADE_PER_SECOND * frameTime;
                if (faded < static_cast<float>(ZE_SOUND_FADE_RELEASE)) {
                    ZeSoundVoiceRelease(i);
                    continue;
                }
                voice.buffer->SetVolume(static_cast<LONG>(faded));
            } else {
                voice.buffer->SetVolume(DistanceVolume(voice, listener));
            }
            voice.refreshed = 0;
        } else if (!(status & DSBSTATUS_PLAYING)) {
            ZeSoundVoiceRelease(i);
        }
    }
}

void ZeSoundStopAllVoices() {
    for (int i = 0; i < ZE_SOUND_VOICES; ++i) ZeSoundVoiceRelease(i);
}

void ZeSoundStopPositionalVoices() {
    for (int i = 0; i < ZE_SOUND_VOICES; ++i) {
        const ZeSoundVoice& voice = D.voices[i];
        if (!voice.buffer || !voice.positional) continue;
        DWORD status = 0;
        voice.buffer->GetStatus(&status);
        if (status & DSBSTATUS_LOOPING) ZeSoundVoiceRelease(i);
    }
}

// -------------------------------------------------------------------------------------------------------
// The game's plays.

void ZeSoundPlay(int row, int left, int right, int pitch, int, int, int, float, int priority) {
    if (SoundOff() || !D.dsound) return;
    const int voice = VoiceStart(row, priority);
    if (voice < 0) return;
    VoiceShape(voice, left, right, pitch);
    ZeSoundVoicePlay(voice, 0, D.volumeTable[D.voices[voice].levels]);
}

void ZeSoundPlay3DPriority(const ZeVec3* position, int row, int left, int right, int pitch, int, int, int, int,
                           int priority) {
    if (SoundOff() || !D.dsound || !position) return;
    float nearDistance, farDistance;
    PositionalDistances(&nearDistance, &farDistance);
    const ZeVec3 listener = ListenerPosition();
    if (ZeVec3Dist(&listener, position, nullptr) >= farDistance) return;
    const int voice = VoiceStart(row, priority);
    if (voice < 0) return;
    VoiceShape(voice, left, right, pitch);
    VoicePlace(voice, position);
    ZeSoundVoicePlay(voice, 0, DistanceVolume(D.voices[voice], listener));
}

void ZeSoundPlay3D(const ZeVec3* position, int row, int left, int right, int pitch, int vibrationTime,
                   int vibrationStrength, int vibration2, float vibration3) {
    ZeSoundPlay3DPriority(position, row, left, right, pitch, vibrationTime, vibrationStrength, vibration2,
                          static_cast<int>(vibration3), 0);
}

void ZeSoundPlay3DLoop(const ZeVec3* position, int row, int left, int right, int pitch, int, int, int, float) {
    if (SoundOff() || !D.dsound || !position) return;
    // The same loop asked for again, at about the same place: keep it going from where it is.
    for (int i = 0; i < ZE_SOUND_VOICES; ++i) {
        ZeSoundVoice& voice = D.voices[i];
        if (!voice.buffer || !voice.positional || voice.sample != row) continue;
        if (ZeVec3Dist(&voice.position, position, nullptr) >= ZE_SOUND_LOOP_MATCH_DISTANCE) continue;
        DWORD status = 0;
        voice.buffer->GetStatus(&status);
        if (!(status & DSBSTATUS_LOOPING)) continue;
        VoiceShape(i, left, right, pitch);
        VoicePlace(i, position);
        voice.refreshed = 1;
        return;
    }
    float nearDistance, farDistance;
    PositionalDistances(&nearDistance, &farDistance);
    const ZeVec3 listener = ListenerPosition();
    if (ZeVec3Dist(&listener, position, nullptr) >= farDistance) return;
    const int voice = VoiceStart(row, 0);
    if (voice < 0) return;
    VoiceShape(voice, left, right, pitch);
    VoicePlace(voice, position);
    D.voices[voice].refreshed = 1;
    ZeSoundVoicePlay(voice, 1, DistanceVolume(D.voices[voice], listener));
}

// -------------------------------------------------------------------------------------------------------
// Stream tracks.

void ZeSoundStreamStart(int track, const char* name, float offset, int paused, int loop, LONG volume) {
    StreamStart(track, name, nullptr, offset, paused, loop, volume, -1);
}

void ZeSoundStreamStartPair(int track, const char* left, const char* right, float offset, int paused, int loop,
                            LONG volume) {
    StreamStart(track, left, right, offset, paused, loop, volume, -1);
}

// Tokens, each followed by its values, ended by 1: 0 nothing; 2 an int, the paused flag; 3 or 4 the file
// table row (a left row of a pair when its pair follows); 5, 8, 9, 11 an int that is skipped; 6 or 7 a
// volume (0..16,383); 10 a double (two words), the start offset in seconds; 12 a flag of no use here.
// Nothing starts while the row or the volume is still -1. The row's kind decides the looping: music
// (0) loops.
void ZeSoundStreamStartList(int track, const int* tokens) {
    if (!tokens) return;
    int paused = 0, entry = -1, level = -1;
    double offset = 0.0;
    for (int i = 0; tokens[i] != 1;) {
        const int token = tokens[i++];
        switch (token) {
            case 0:
            case 12:
                break;
            case 2:
                paused = tokens[i++];
                break;
            case 3:
            case 4:
                entry = tokens[i++];
                break;
            case 5:
            case 8:
            case 9:
            case 11:
                ++i;
                break;
            case 6:
            case 7:
                level = tokens[i++];
                break;
            case 10:
                memcpy(&offset, &tokens[i], sizeof offset);
                i += 2;
                break;
            default:
                ZE_ERROR("unhandled case");
                break;
        }
    }
    if (entry == -1 || level == -1) return;
    if (!D.fileTable || entry < 0 || entry >= s_fileRowCount) {
        ZE_WARNING("ZeSoundStreamStartList - no file table row %i", entry);
        return;
    }
    const AudioFileRow& row = D.fileTable[entry];
    const char* right = nullptr;
    if ((entry & 1) == 0 && entry + 1 < s_fileRowCount && entry + 1 < AUDIO_STREAMED_ROWS)
        right = D.fileTable[entry + 1].name;
    StreamStart(track, row.name, right, static_cast<float>(offset), paused, row.kind == 0, ZeSoundVolume(level),
                entry);
}

void ZeSoundStreamStop(int track) {
    if (!TrackValid(track)) return;
    EnterCriticalSection(&D.lock);
    StreamReset(&D.streams[track]);
    LeaveCriticalSection(&D.lock);
}

void ZeSoundStreamPlay(int track) {
    if (!TrackValid(track)) return;
    EnterCriticalSection(&D.lock);
    if (D.streams[track].buffer) D.streams[track].buffer->Play(0, 0, DSBPLAY_LOOPING);
    LeaveCriticalSection(&D.lock);
}

void ZeSoundStreamPause(int track) {
    if (!TrackValid(track)) return;
    EnterCriticalSection(&D.lock);
    if (D.streams[track].buffer) D.streams[track].buffer->Stop();
    LeaveCriticalSection(&D.lock);
}

int ZeSoundStreamStatus(int track) {
    if (!TrackValid(track)) return 0;
    EnterCriticalSection(&D.lock);
    const ZeSoundStream& stream = D.streams[track];
    int result = 0;
    if (stream.buffer) {
        DWORD status = 0;
        stream.buffer->GetStatus(&status);
        result = stream.opening ? 2 : (status & DSBSTATUS_PLAYING) ? 1 : 0;
    }
    LeaveCriticalSection(&D.lock);
    return result;
}

int ZeSoundStreamStopId(int entry) {
    EnterCriticalSection(&D.lock);
    for (ZeSoundStream& stream : D.streams)
        if (stream.buffer && stream.entry == entry) StreamReset(&stream);
    LeaveCriticalSection(&D.lock);
    return 1;
}

void ZeSoundStreamSetVolume(int track, int volume) {
    if (!TrackValid(track)) return;
    EnterCriticalSection(&D.lock);
    D.streams[track].volume = ZeSoundVolume(volume);
    D.streams[track].volumeUpdate = 1;
    LeaveCriticalSection(&D.lock);
}

void ZeSoundUpdateStreams() {
    EnterCriticalSection(&D.lock);
    for (int track = 0; track < ZE_SOUND_TRACKS; ++track)
        if (D.streams[track].buffer) StreamUpdate(track);
    LeaveCriticalSection(&D.lock);
}

void ZeSoundStopAll() {
    ZeSoundStreamStop(0);
    ZeSoundStreamStop(1);
    ZeSoundStopAllVoices();
}

// -------------------------------------------------------------------------------------------------------
// The frame service and the rest.

void ZeSoundUpdate() {
    if (!D.dsound) return;
    // A device without an output (headless) plays by the game's clock, so its voices end after their
    // length in game time, as on a real-time device, however fast the frames run; a device with an output
    // ignores it. The clock is read, not stepped, so the extra calls some steps make cost no time.
    const uint64_t clockMs = ZeFrameClockMs();
    PlatSoundClockAdvance(D.dsound, static_cast<DWORD>(clockMs - s_deviceClockMs));
    s_deviceClockMs = clockMs;
    // Without the sound thread (such a device), the streams' pass is made here, after the clock moved.
    if (!D.thread) ZeSoundUpdateStreams();
    // The frame service: every call runs the voice update, which keeps positional loops at their
    // distance volume and fades the ones nobody asked for.
    ZeSoundVoiceUpdate();
}

void ZeSoundRestoreStereo() { ZE_ERROR("ZeSoundRestoreStereo implement me"); }

void ZeSoundHoldOffMusic() { ZE_ERROR("ZeSoundHoldOffMusic implement me"); }

LONG ZeSoundVolume(int volume) { return D.volumeTable[ClampVolume(volume)]; }

DWORD ZeSoundPitchHertz(int pitch) {
    const double hertz = static_cast<double>(pitch) * 48000.0 / 4096.0;
    if (hertz < DSBFREQUENCY_MIN) return DSBFREQUENCY_MIN;
    if (hertz > DSBFREQUENCY_MAX) return DSBFREQUENCY_MAX;
    return static_cast<DWORD>(std::lround(hertz));
}
