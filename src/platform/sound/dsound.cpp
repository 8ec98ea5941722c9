// The sound device, its buffers and the mixer behind them.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/report.h"
#include "platform/sound/sound_backend.h"
#include "platform/sound/sound_null.h"
#include "platform/sys/backend_table.h"

namespace {

// Sample bytes shared by a buffer and its duplicates.
struct SoundData {
    // Starts at 1 for the buffer that creates the data; Duplicate adds one for each further
    // buffer, and the last Release frees the bytes.
    std::atomic<int> refs{1};
    uint8_t* bytes = nullptr;
    DWORD size = 0;
    DWORD frames = 0;  // whole frames in size
    WAVEFORMATEX format = {};

    void Release() {
        if (--refs == 0) {
            std::free(bytes);
            delete this;
        }
    }
};

// The derived fields must agree with the basic ones, since later code divides by nBlockAlign and
// trusts it for cursor offsets. 16-bit stereo at 44100 Hz needs nBlockAlign 2 * 16 / 8 = 4 and
// nAvgBytesPerSec 44100 * 4 = 176400.
int FormatValid(const WAVEFORMATEX* format) {
    if (format->wFormatTag != WAVE_FORMAT_PCM) return 0;
    if (format->nChannels != 1 && format->nChannels != 2) return 0;
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return 0;
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) return 0;
    if (format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX) return 0;
    return format->nAvgBytesPerSec == format->nSamplesPerSec * format->nBlockAlign;
}

// 10^(hundredths of a decibel / 2000); DSBVOLUME_MIN is silence.
float GainOf(LONG millibels) {
    // The formula alone would give a small but audible-scale factor at the minimum, so silence is
    // a case of its own. In between, -2000 gives 10^-1 = 0.1 and -600 gives about 0.5.
    if (millibels <= DSBVOLUME_MIN) return 0.0f;
    if (millibels >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
}

constexpr int kMixBlock = 256;  // output frames mixed per pass over the playing buffers

}  // namespace

class SoundBuffer;

// A bare reference-counted object: it starts with one reference, which the primary buffer takes
// over, and GetListener adds one for each caller.
class SoundListener : public IDirectSound3DListener8 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// Owns the driver and the list of playing buffers. Each buffer holds a reference to its device, so
// the device outlives its buffers even when the program releases it first.
class SoundDevice : public IDirectSound8 {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT SetCooperativeLevel(void* window, DWORD level) override;
    HRESULT GetCaps(DSCAPS* caps) override;
    HRESULT GetSpeakerConfig(DWORD* config) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** buffer, void* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** duplicate) override;

    void Mix(int16_t* out, int frames);
    void Advance(DWORD milliseconds);

    // The buffers that play, guarded by mixLock; play state of every buffer is guarded by it too.
    void StartPlaying(SoundBuffer* buffer);
    // Like StartPlaying, expects the caller to hold mixLock and does not take it itself. The mutex
    // is not recursive, so locking it here would hang Mix and Advance, which call this while they
    // hold it.
    void StopPlaying(SoundBuffer* buffer);

    std::mutex mixLock;
    // Owned by the device: set once in DirectSoundCreate8, closed and deleted by the last Release.
    SoundDriver* driver = nullptr;

private:
    // Private, so that the object can only be destroyed through Release.
    ~SoundDevice() override = default;
    std::atomic<ULONG> refs_{1};
    // Pointers without a reference. A buffer takes itself off the list in its last Release, and
    // the order of the list carries no meaning.
    std::vector<SoundBuffer*> playing_;
    // Scratch sums for one block, two floats (left, right) per frame; used only under mixLock.
    std::vector<float> mixBlock_ = std::vector<float>(kMixBlock * 2);
    DWORD cooperativeLevel_ = 0;
};

// One playing voice: its own cursor, volume, pan and rate over sample bytes that it may share with
// duplicates. A buffer without data is the primary buffer, so methods that touch data_ must rule
// that case out first.
class SoundBuffer : public IDirectSoundBuffer8 {
public:
    SoundBuffer(SoundDevice* device, SoundData* data, DWORD flags) : device_(device), data_(data), flags_(flags) {
        device_->AddRef();
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT SetCurrentPosition(DWORD offset) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT GetFormat(WAVEFORMATEX* format) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) override;
    HRESULT GetListener(IDirectSound3DListener8** listener) override;

    SoundBuffer* Duplicate() const;
    bool IsPrimary() const { return data_ == nullptr; }
    // Takes over the caller's reference, which the buffer's last Release gives back.
    void SetListener(SoundListener* listener) { listener_ = listener; }

    // Mixer side, called with the device's mixLock held.
    // Mixes frames of output into acc (interleaved stereo); false when a one-shot play reached its end.
    bool MixInto(float* acc, int frames, int outputRate);
    // Moves the cursor by exactly milliseconds x rate / 1000 frames, carrying the rest to the next
    // call; false when a one-shot play ended.
    bool AdvanceClock(DWORD milliseconds);
    // Resets only the buffer's own state, rewinding it so that the next Play starts at the
    // beginning. The caller must also take it off the playing list with StopPlaying.
    void EndPlay() {
        playing_ = false;
        looping_ = false;
        position_ = 0;
        clockRemainder_ = 0;
    }
    // The rate in force: a stored 0 means the rate of the buffer's format.
    DWORD Rate() const { return frequency_ ? frequency_ : data_->format.nSamplesPerSec; }

    // Kept at -1 while the buffer is not listed; it lets StopPlaying find the slot without a
    // search.
    int playingIndex = -1;  // slot in the device's playing list

private:
    ~SoundBuffer() override = default;
    // Must run after each change of volume_ or pan_, as the mixer reads only the two gains. Pan
    // turns down the far side and leaves the near one alone: pan 600 at full volume gives left
    // 10^(-600/2000), about 0.5, and right 1.0.
    void UpdateGains() {
        float gain = GainOf(volume_);
        gainLeft_ = pan_ > 0 ? gain * GainOf(-pan_) : gain;
        gainRight_ = pan_ < 0 ? gain * GainOf(pan_) : gain;
    }
    template <typename Sample, int Channels>
    bool MixFormat(float* acc, int frames, uint64_t step);

    SoundDevice* device_;
    SoundData* data_;  // null for the primary buffer
    SoundListener* listener_ = nullptr;
    DWORD flags_;
    std::atomic<ULONG> refs_{1};
    // Play state, guarded by the device's mixLock.
    bool playing_ = false;
    bool looping_ = false;
    // The high half is the frame index and the low half the fraction between two frames: frame 2.5
    // is 2 * 2^32 + 2^31.
    uint64_t position_ = 0;        // frames, 32.32 fixed point
    uint32_t clockRemainder_ = 0;  // null clock: milliseconds x rate not yet a whole frame (x 1000)
    LONG volume_ = DSBVOLUME_MAX;
    LONG pan_ = DSBPAN_CENTER;
    DWORD frequency_ = DSBFREQUENCY_ORIGINAL;
    float gainLeft_ = 1.0f;
    float gainRight_ = 1.0f;
};

// ---------------------------------------------------------------------------------------------------
// Device.

ULONG SoundDevice::Release() {
    // The count is copied to a local because the object may be gone by the time it is returned.
    ULONG left = --refs_;
    if (left == 0) {
        // The driver was given this device by Attach, so it is closed and deleted while the device
        // still exists.
        if (driver) {
            driver->Close();
            delete driver;
        }
        delete this;
    }
    return left;
}

HRESULT SoundDevice::SetCooperativeLevel(void*, DWORD level) {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    cooperativeLevel_ = level;
    return DS_OK;
}

HRESULT SoundDevice::GetCaps(DSCAPS* caps) {
    // The caller must fill in dwSize beforehand; a structure of another size is refused before
    // anything is written to it.
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    memset(caps, 0, sizeof *caps);
    // The memset has just wiped the size, so it is put back for the caller.
    caps->dwSize = sizeof(DSCAPS);
    caps->dwFlags = DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                    DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
}

HRESULT SoundDevice::GetSpeakerConfig(DWORD* config) {
    if (!config) return DSERR_INVALIDPARAM;
    *config = DSSPEAKER_STEREO;  // the mixer's output
    return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** buffer, void* outer) {
    if (!desc || !buffer || outer || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // Lets a test make the creation fail on request; a driver without the test clock never gets as
    // far as asking.
    if (driver->TestClock() && SoundNullFails(PLAT_SOUND_FAIL_CREATE_BUFFER)) return DSERR_OUTOFMEMORY;
    // The primary buffer stands for the mixer's output and has no samples of its own, so a size or
    // a format is refused. It is also the only kind that can get a listener.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        auto* primary = new (std::nothrow) SoundBuffer(this, nullptr, desc->dwFlags);
        if (!primary) return DSERR_OUTOFMEMORY;
        if (desc->dwFlags & DSBCAPS_CTRL3D) primary->SetListener(new SoundListener);
        *buffer = primary;
        return DS_OK;
    }
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    if (!FormatValid(desc->lpwfxFormat)) return DSERR_BADFORMAT;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    auto* data = new (std::nothrow) SoundData;
    if (!data) return DSERR_OUTOFMEMORY;
    // Silent from the start. calloc takes a large block (a stream's buffer holds 12 seconds and is made at
    // every level start) as fresh pages that read zero, so what is never played costs no writes.
    data->bytes = static_cast<uint8_t*>(std::calloc(desc->dwBufferBytes, 1));
    if (!data->bytes) {
        delete data;
        return DSERR_OUTOFMEMORY;
    }
    data->size = desc->dwBufferBytes;
    data->format = *desc->lpwfxFormat;
    // Only the plain structure is copied, so the stored format must not announce extra bytes
    // behind it.
    data->format.cbSize = 0;
    // Rounds down, so bytes of an incomplete last frame are never played: 10 bytes of 4-byte
    // frames give 2 frames. The count can be 0, which Play checks for.
    data->frames = data->size / data->format.nBlockAlign;
    auto* created = new (std::nothrow) SoundBuffer(this, data, desc->dwFlags);
    if (!created) {
        // No buffer took over the data, so dropping the first reference frees both the bytes and
        // the record.
        data->Release();
        return DSERR_OUTOFMEMORY;
    }
    *buffer = created;
    return DS_OK;
}

HRESULT SoundDevice::DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** duplicate) {
    if (!original || !duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    // The cast is unchecked: original must be a buffer made by this layer.
    auto* source = static_cast<SoundBuffer*>(original);
    if (source->IsPrimary()) return DSERR_INVALIDCALL;
    if (driver->TestClock() && SoundNullFails(PLAT_SOUND_FAIL_DUPLICATE)) return DSERR_OUTOFMEMORY;
    SoundBuffer* copy = source->Duplicate();
    if (!copy) return DSERR_OUTOFMEMORY;
    *duplicate = copy;
    return DS_OK;
}

void SoundDevice::StartPlaying(SoundBuffer* buffer) {
    // A buffer that plays already keeps its slot; a second entry would be mixed twice and would
    // break the match between slot and playingIndex.
    if (buffer->playingIndex >= 0) return;
    buffer->playingIndex = static_cast<int>(playing_.size());
    playing_.push_back(buffer);
}

void SoundDevice::StopPlaying(SoundBuffer* buffer) {
    int index = buffer->playingIndex;
    if (index < 0) return;
    // Fills the gap with the last entry instead of shifting the rest: taking A out of A, B, C
    // leaves C, B. When the buffer is itself the last one, the moves change nothing, and
    // playingIndex is set to -1 at the end so that this case comes out right too.
    SoundBuffer* last = playing_.back();
    playing_[index] = last;
    last->playingIndex = index;
    playing_.pop_back();
    buffer->playingIndex = -1;
}

// Holds mixLock for the whole request, so changes made through the buffers take effect between
// calls and not inside one. 600 frames are done as blocks of 256, 256 and 88; with nothing
// playing, the output is zeros.
void SoundDevice::Mix(int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(mixLock);
    const int rate = kSoundOutputRate;
    float* acc = mixBlock_.data();
    while (frames > 0) {
        const int block = frames < kMixBlock ? frames : kMixBlock;
        std::fill(acc, acc + block * 2, 0.0f);
        // Runs backwards because StopPlaying moves the last entry into the freed slot. That entry
        // has been mixed already, so none is skipped or mixed twice.
        for (size_t i = playing_.size(); i-- > 0;) {
            SoundBuffer* buffer = playing_[i];
            if (!buffer->MixInto(acc, block, rate)) {
                buffer->EndPlay();
                StopPlaying(buffer);
            }
        }
        // The sums may exceed 16 bits when several buffers are loud at once, so they are clamped
        // only here, after all buffers were added: 40000 becomes 32767 instead of wrapping to a
        // negative value.
        for (int i = 0; i < block * 2; ++i) {
            float value = std::nearbyint(acc[i]);
            out[i] = static_cast<int16_t>(value > 32767.0f ? 32767.0f : value < -32768.0f ? -32768.0f : value);
        }
        out += block * 2;
        frames -= block;
    }
}

// Moves the cursors by time without producing sound, for a driver on the test clock. It walks
// backwards for the same reason as Mix.
void SoundDevice::Advance(DWORD milliseconds) {
    std::lock_guard<std::mutex> lock(mixLock);
    for (size_t i = playing_.size(); i-- > 0;) {
        SoundBuffer* buffer = playing_[i];
        if (!buffer->AdvanceClock(milliseconds)) {
            buffer->EndPlay();
            StopPlaying(buffer);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Buffers.

ULONG SoundBuffer::Release() {
    ULONG left = --refs_;
    if (left != 0) return left;
    {
        // The buffer must leave the playing list under the lock before its data is released, or
        // the mixer could read freed samples. The block ends the lock before the device is
        // released, since the mutex lives in the device.
        std::lock_guard<std::mutex> lock(device_->mixLock);
        device_->StopPlaying(this);
    }
    if (data_) data_->Release();
    if (listener_) listener_->Release();
    // Saved first, because device_ is gone after the delete. The device's reference goes last and
    // may destroy the device.
    SoundDevice* device = device_;
    delete this;
    device->Release();
    return 0;
}

// The copy shares the sample bytes and takes over volume, pan and rate, but not the play state: it
// starts stopped at frame 0.
SoundBuffer* SoundBuffer::Duplicate() const {
    auto* copy = new (std::nothrow) SoundBuffer(device_, data_, flags_);
    if (!copy) return nullptr;
    // Counted only once the copy exists, so a failed allocation leaves nothing to undo. The
    // source's own reference keeps the data alive meanwhile.
    ++data_->refs;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    copy->volume_ = volume_;
    copy->pan_ = pan_;
    copy->frequency_ = frequency_;
    copy->UpdateGains();
    return copy;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
    if (IsPrimary()) {
        if (playCursor) *playCursor = 0;
        if (writeCursor) *writeCursor = 0;
        return DS_OK;
    }
    std::lock_guard<std::mutex> lock(device_->mixLock);
    // Drops the fraction, so the offset falls on a frame boundary: frame 2.5 of 4-byte frames
    // reports 8. Both cursors are the same, as this mixer keeps no lead between them.
    DWORD play = static_cast<DWORD>(position_ >> 32) * data_->format.nBlockAlign;
    if (playCursor) *playCursor = play;
    if (writeCursor) *writeCursor = play;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
    if (IsPrimary()) return DSERR_INVALIDCALL;
    if (offset >= data_->size) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    // Rounds down to a whole frame: offset 10 with 4-byte frames goes to frame 2, and its fraction
    // is zero.
    position_ = static_cast<uint64_t>(offset / data_->format.nBlockAlign) << 32;
    clockRemainder_ = 0;
    return DS_OK;
}

// Goes on from the current position, so Play after Stop resumes. On a buffer that plays already,
// it only changes whether it loops.
HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    if (IsPrimary()) return DS_OK;  // the primary buffer is the mixer's output, always running
    std::lock_guard<std::mutex> lock(device_->mixLock);
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    if (data_->frames == 0) return DS_OK;  // shorter than one frame: over at once
    playing_ = true;
    device_->StartPlaying(this);
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    if (IsPrimary()) return DS_OK;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    // The position is left alone, unlike in EndPlay, so a stopped buffer can be resumed.
    playing_ = false;
    device_->StopPlaying(this);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
    if (!volume) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    *volume = volume_;
    return DS_OK;
}

// Out-of-range values are refused, not clamped, and leave the old volume in force.
HRESULT SoundBuffer::SetVolume(LONG volume) {
    if (volume > DSBVOLUME_MAX || volume < DSBVOLUME_MIN) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    volume_ = volume;
    UpdateGains();
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan) {
    if (!pan) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    *pan = pan_;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    pan_ = pan;
    UpdateGains();
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency) {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (IsPrimary()) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    *frequency = Rate();
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
    if (IsPrimary()) return DSERR_INVALIDCALL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> lock(device_->mixLock);
    // The position counts source frames, so it stays right across a change of rate; the mixer
    // works out the new step at its next block.
    frequency_ = frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* format) {
    if (!format || IsPrimary()) return DSERR_INVALIDPARAM;
    *format = data_->format;
    return DS_OK;
}

// Gives direct pointers into the sample bytes. A range that runs past the end wraps to the start
// as a second region.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
                          DWORD flags) {
    if (IsPrimary()) return DSERR_INVALIDCALL;  // writing the primary buffer needs DSSCL_WRITEPRIMARY
    if (!region1 || !bytes1) return DSERR_INVALIDPARAM;
    const DWORD size = data_->size;
    // Replaces the caller's offset with the write cursor. GetCurrentPosition takes mixLock itself,
    // so this method must not hold it here.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // The part up to the end of the buffer: size 1000, offset 900 and 300 bytes give 100 here and
    // 200 from the start.
    const DWORD first = size - offset < bytes ? size - offset : bytes;
    // A wrapping range is refused when the caller passed nowhere to put the second region, rather
    // than being cut short unnoticed.
    if (first < bytes && (!region2 || !bytes2)) return DSERR_INVALIDPARAM;
    *region1 = data_->bytes + offset;
    *bytes1 = first;
    if (region2) *region2 = first < bytes ? data_->bytes : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
}

// The samples were written in place, so nothing is copied back; it only checks that both regions
// lie inside the buffer. A null region is accepted with 0 bytes, which is what Lock hands out when
// the range did not wrap.
HRESULT SoundBuffer::Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) {
    if (IsPrimary()) return DSERR_INVALIDCALL;
    auto inside = [this](void* region, DWORD bytes) {
        if (!region) return bytes == 0;
        const uint8_t* at = static_cast<uint8_t*>(region);
        // The bytes <= size test must come before the subtraction, which is unsigned and would
        // wrap to a huge limit.
        return at >= data_->bytes && bytes <= data_->size &&
               at - data_->bytes <= static_cast<ptrdiff_t>(data_->size - bytes);
    };
    return inside(region1, bytes1) && inside(region2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT SoundBuffer::GetListener(IDirectSound3DListener8** listener) {
    if (!listener) return DSERR_INVALIDPARAM;
    *listener = nullptr;
    if (!listener_) return DSERR_CONTROLUNAVAIL;
    // This reference belongs to the caller, who must release it.
    listener_->AddRef();
    *listener = listener_;
    return DS_OK;
}

// Carrying the remainder keeps many small steps exact: at 22050 Hz, 15 ms is 330.75 frames, so the
// first call moves 330 and keeps 750, and the second moves 331 and keeps 500.
bool SoundBuffer::AdvanceClock(DWORD milliseconds) {
    const uint64_t scaled = static_cast<uint64_t>(milliseconds) * Rate() + clockRemainder_;
    clockRemainder_ = static_cast<uint32_t>(scaled % 1000);
    uint64_t frames = scaled / 1000;
    const uint64_t total = data_->frames;
    // Both reductions come before the shift by 32 bits below, which a very long step would
    // otherwise overflow. Dropping whole loops first also means that a single subtraction of end
    // is enough to wrap. total is not 0 here, since Play does not list a buffer without frames.
    if (!looping_ && frames >= total) return false;
    if (looping_) frames %= total;
    const uint64_t end = total << 32;
    uint64_t position = position_ + (frames << 32);
    if (position >= end) {
        if (!looping_) return false;
        position -= end;
    }
    position_ = position;
    return true;
}

// Resamples by linear interpolation and adds to acc, so the caller must clear it first. Sample
// type and channel count are template parameters, which settles the format outside the loop.
template <typename Sample, int Channels>
bool SoundBuffer::MixFormat(float* acc, int frames, uint64_t step) {
    const Sample* samples = reinterpret_cast<const Sample*>(data_->bytes);
    const uint32_t total = data_->frames;
    const uint64_t end = static_cast<uint64_t>(total) << 32;
    // 8-bit samples are unsigned around 128; both widths mix on the 16-bit scale.
    constexpr float scale = sizeof(Sample) == 1 ? 256.0f : 1.0f;
    // Byte 128 becomes 0, byte 255 becomes 127 * 256 = 32512 and byte 0 becomes -32768.
    constexpr float bias = sizeof(Sample) == 1 ? 128.0f : 0.0f;
    const float gainLeft = gainLeft_ * scale;
    const float gainRight = gainRight_ * scale;
    uint64_t position = position_;
    for (int i = 0; i < frames; ++i) {
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        uint32_t next = index + 1;
        // The last frame has no successor: a loop blends into its first frame, which avoids a
        // click at the seam, and a one-shot play holds the last value.
        if (next >= total) next = looping_ ? 0 : index;
        // The low 32 bits as a fraction from 0 to 1. At position 2.25, with frames 2 and 3 holding
        // 100 and 200, the result is 100 + 100 * 0.25 = 125.
        const float t = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
        const float a0 = samples[index * Channels] - bias;
        const float left = a0 + (samples[next * Channels] - bias - a0) * t;
        // A mono sample goes to both sides and is told apart only by the two gains.
        float right = left;
        if (Channels == 2) {
            const float b0 = samples[index * Channels + 1] - bias;
            right = b0 + (samples[next * Channels + 1] - bias - b0) * t;
        }
        acc[i * 2] += left * gainLeft;
        acc[i * 2 + 1] += right * gainRight;
        position += step;
        if (position >= end) {
            // The rest of the block is left as it was, so a one-shot play ends in silence; Mix
            // then rewinds the buffer and unlists it.
            if (!looping_) {
                position_ = position;
                return false;
            }
            while (position >= end) position -= end;
        }
    }
    position_ = position;
    return true;
}

bool SoundBuffer::MixInto(float* acc, int frames, int outputRate) {
    // Source frames per output frame in 32.32 fixed point: a buffer at half the output rate gets
    // 2^31, so each source frame spans two output frames. The rate is widened to 64 bits before
    // the shift, which would otherwise lose it.
    const uint64_t step = (static_cast<uint64_t>(Rate()) << 32) / static_cast<uint64_t>(outputRate);
    const WAVEFORMATEX& format = data_->format;
    if (format.wBitsPerSample == 16)
        return format.nChannels == 2 ? MixFormat<int16_t, 2>(acc, frames, step)
                                     : MixFormat<int16_t, 1>(acc, frames, step);
    return format.nChannels == 2 ? MixFormat<uint8_t, 2>(acc, frames, step) : MixFormat<uint8_t, 1>(acc, frames, step);
}

// ---------------------------------------------------------------------------------------------------
// Creation and back-end choice.

namespace {

const PlatBackEnd kRows[] = {
    {"sdl", SoundDriverSdlAvailable, SoundDriverSdlCreate},
    {"null", nullptr, SoundDriverNullCreate},
};

}  // namespace

// The row count is taken from the array, so a row added to kRows is counted without a change here.
const PlatBackEndTable PlatSoundBackEnds = {"sound", "ZE_SOUND_DRIVER", kRows, sizeof kRows / sizeof kRows[0]};

// Only the default device is offered, so a device GUID is refused, as is an outer object. The
// caller gets the device with one reference.
HRESULT DirectSoundCreate8(const void* deviceGuid, IDirectSound8** device, void* outer) {
    if (!device || deviceGuid || outer) return DSERR_INVALIDPARAM;
    *device = nullptr;
    auto* driver = static_cast<SoundDriver*>(PlatBackEndStart(PLAT_SOUND));
    if (!driver) return DSERR_NODRIVER;
    auto* created = new (std::nothrow) SoundDevice;
    if (!created) {
        // No device exists yet to own the driver, so it is closed and deleted here.
        driver->Close();
        delete driver;
        return DSERR_OUTOFMEMORY;
    }
    // Set before Attach, so that the device is complete when the driver first sees it.
    created->driver = driver;
    driver->Attach(created);
    *device = created;
    return DS_OK;
}

int PlatSoundOutputRate(IDirectSound8* device) { return device ? kSoundOutputRate : 0; }

// For callers that already hold a valid device: unlike PlatSoundMix, it checks none of its
// arguments.
void SoundDeviceMix(SoundDevice* device, int16_t* out, int frames) { device->Mix(out, frames); }

void PlatSoundMix(IDirectSound8* device, int16_t* out, int frames) {
    if (device && out && frames > 0) static_cast<SoundDevice*>(device)->Mix(out, frames);
}

// Does nothing for a null device or a driver without the test clock, whose cursors are moved by
// mixing alone. Casting a null pointer keeps it null, so the check may follow the cast.
void PlatSoundClockAdvance(IDirectSound8* device, DWORD milliseconds) {
    auto* sound = static_cast<SoundDevice*>(device);
    if (sound && sound->driver->TestClock()) sound->Advance(milliseconds);
}

int PlatSoundFollowsClock(IDirectSound8* device) {
    auto* sound = static_cast<SoundDevice*>(device);
    return sound && sound->driver->TestClock() ? 1 : 0;
}
