// The DirectSound 8-shaped sound interface of the stand-in layer: the device, its buffers (the primary
// buffer with its 3D listener, static sample buffers and their duplicates, streaming ring buffers) and
// the numbers the engine passes (flags, status bits, volumes, result codes), which keep their values.
//
// Behind it stands our own mixer. Every playing secondary buffer is mixed into the device's stereo
// output at the buffer's frequency (linear resampling), volume and pan; its play cursor advances by
// the frames the mixer consumed. Two back ends, chosen by the layer's chooser when a device is made
// (platform/backend.h):
//   "sdl"   an SDL2 audio device whose callback runs the mixer;
//   "null"  no device: play cursors move by the game's clock (PlatSoundClockAdvance), and creations can
//           be made to fail (platform/sound/sound_null.h).
// Without a name the first available one that starts is taken, so a machine without an audio device
// falls back to "null".
//
// Rules:
// - Reference counting: a new object has one reference; Release returns the count left and frees the
//   object at 0. A buffer holds a reference on its device, so the device lives until its last buffer.
// - A duplicate shares its original's sample bytes and has its own position, volume, pan, frequency and
//   looping; the bytes live until the last buffer sharing them is released.
// - Volume is in hundredths of a decibel from DSBVOLUME_MAX (0) down to DSBVOLUME_MIN (-10,000, silent);
//   pan from DSBPAN_LEFT (-10,000: the right side silenced) to DSBPAN_RIGHT; frequency in Hz from
//   DSBFREQUENCY_MIN to DSBFREQUENCY_MAX, DSBFREQUENCY_ORIGINAL (0) meaning the format's rate.
// - A lock that runs past the end of a buffer wraps: the second region starts at the buffer's start.
//   The mixer reads the bytes while the caller writes other parts of the buffer (as the original does),
//   so write only behind the play cursor or ahead of what is queued.
// - Buffers may be created, locked and filled on any thread; every state change takes the device's
//   mixer lock, which the audio callback holds while it mixes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

// ---------------------------------------------------------------------------------------------------
// Result codes.

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_ALLOCATED = (HRESULT)0x8878000Au;
constexpr HRESULT DSERR_CONTROLUNAVAIL = (HRESULT)0x8878001Eu;
constexpr HRESULT DSERR_INVALIDCALL = (HRESULT)0x88780032u;
constexpr HRESULT DSERR_BADFORMAT = (HRESULT)0x88780064u;
constexpr HRESULT DSERR_NODRIVER = (HRESULT)0x88780078u;

// ---------------------------------------------------------------------------------------------------
// Wave format: the 18-byte record stored in a WAV file's "fmt " chunk (cbSize counts extra bytes).

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is the 18-byte file record");
static_assert(offsetof(WAVEFORMATEX, nAvgBytesPerSec) == 8, "average bytes per second at 8");
static_assert(offsetof(WAVEFORMATEX, wBitsPerSample) == 14, "bits per sample at 14");

constexpr WORD WAVE_FORMAT_PCM = 1;

// ---------------------------------------------------------------------------------------------------
// Constants.

// Buffer description flags.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

// Buffer status bits.
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Speaker configurations (the low byte of the configuration word).
constexpr DWORD DSSPEAKER_HEADPHONE = 1;
constexpr DWORD DSSPEAKER_MONO = 2;
constexpr DWORD DSSPEAKER_QUAD = 3;
constexpr DWORD DSSPEAKER_STEREO = 4;
constexpr DWORD DSSPEAKER_SURROUND = 5;
constexpr DWORD DSSPEAKER_5POINT1 = 6;
constexpr DWORD DSSPEAKER_7POINT1 = 7;

constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
// The sizes a secondary buffer may have; others are refused with DSERR_INVALIDPARAM.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// The 3D processing asked for a buffer. Recorded only: the mixer plays every buffer in stereo and the
// engine does its own distance attenuation.
enum DS3DALG {
    DS3DALG_DEFAULT = 0,
    DS3DALG_NO_VIRTUALIZATION = 1,
    DS3DALG_HRTF_FULL = 2,
    DS3DALG_HRTF_LIGHT = 3,
};

// ---------------------------------------------------------------------------------------------------
// Records.

struct DSBUFFERDESC {
    DWORD dwSize;  // sizeof(DSBUFFERDESC), checked
    DWORD dwFlags;
    DWORD dwBufferBytes;  // 0 for the primary buffer
    DWORD dwReserved;
    const WAVEFORMATEX* lpwfxFormat;  // null for the primary buffer
    DS3DALG guid3DAlgorithm;
};

// The device's capabilities: 96 bytes, as the engine keeps them.
struct DSCAPS {
    DWORD dwSize;  // sizeof(DSCAPS), checked
    DWORD dwFlags;
    DWORD dwMinSecondarySampleRate;
    DWORD dwMaxSecondarySampleRate;
    DWORD dwPrimaryBuffers;
    DWORD dwMaxHwMixingAllBuffers;
    DWORD dwMaxHwMixingStaticBuffers;
    DWORD dwMaxHwMixingStreamingBuffers;
    DWORD dwFreeHwMixingAllBuffers;
    DWORD dwFreeHwMixingStaticBuffers;
    DWORD dwFreeHwMixingStreamingBuffers;
    DWORD dwMaxHw3DAllBuffers;
    DWORD dwMaxHw3DStaticBuffers;
    DWORD dwMaxHw3DStreamingBuffers;
    DWORD dwFreeHw3DAllBuffers;
    DWORD dwFreeHw3DStaticBuffers;
    DWORD dwFreeHw3DStreamingBuffers;
    DWORD dwTotalHwMemBytes;
    DWORD dwFreeHwMemBytes;
    DWORD dwMaxContigFreeHwMemBytes;
    DWORD dwUnlockTransferRateHwBuffers;
    DWORD dwPlayCpuOverheadSwBuffers;
    DWORD dwReserved1;
    DWORD dwReserved2;
};
static_assert(sizeof(DSCAPS) == 96, "the capabilities record is 96 bytes");

// Capability flags the mixer reports: it mixes 8- and 16-bit, mono and stereo at any rate.
constexpr DWORD DSCAPS_CONTINUOUSRATE = 0x00000010;
constexpr DWORD DSCAPS_SECONDARYMONO = 0x00000100;
constexpr DWORD DSCAPS_SECONDARYSTEREO = 0x00000200;
constexpr DWORD DSCAPS_SECONDARY8BIT = 0x00000400;
constexpr DWORD DSCAPS_SECONDARY16BIT = 0x00000800;

// ---------------------------------------------------------------------------------------------------
// Interfaces.

// The 3D listener of the primary buffer. The engine takes and releases it; the mixer does no 3D work.
class IDirectSound3DListener8 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectSound3DListener8() = default;
};

class IDirectSoundBuffer8 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // DSBSTATUS_PLAYING, plus DSBSTATUS_LOOPING while it plays looping.
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Byte offsets of the next frame the mixer reads and of the first byte safe to write (the same:
    // the mixer reads nothing ahead of the play cursor).
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT SetCurrentPosition(DWORD offset) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format) = 0;
    // Locks bytes at offset (or at the write cursor); a lock past the end wraps into a second region.
    // With DSBLOCK_ENTIREBUFFER the whole buffer from offset on is locked. The second pointer and size
    // may be null when no wrap is possible.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) = 0;
    // The 3D listener of a primary buffer created with DSBCAPS_CTRL3D.
    virtual HRESULT GetListener(IDirectSound3DListener8** listener) = 0;

protected:
    virtual ~IDirectSoundBuffer8() = default;
};

class IDirectSound8 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT SetCooperativeLevel(void* window, DWORD level) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer8** buffer, void* outer) = 0;
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer8* original, IDirectSoundBuffer8** duplicate) = 0;

protected:
    virtual ~IDirectSound8() = default;
};

// Creates the device of the back end the layer's chooser takes (platform/backend.h, PLAT_SOUND,
// ZE_SOUND_DRIVER: "sdl", or "null" when headless or without a display). The device guid must be null
// (the default device). DSERR_NODRIVER when no back end starts.
HRESULT DirectSoundCreate8(const void* deviceGuid, IDirectSound8** device, void* outer);

// ---------------------------------------------------------------------------------------------------
// The stand-in's own operations.

// The output of the mixer: interleaved signed 16-bit stereo at this rate.
int PlatSoundOutputRate(IDirectSound8* device);
// The mixer's fill, as the audio callback runs it: mixes every playing buffer into frames of stereo
// output and advances their play cursors by what it consumed. Callable directly (tests, benchmarks).
void PlatSoundMix(IDirectSound8* device, int16_t* out, int frames);
// The game's clock for a device without an output: moves every playing buffer's play cursor as if
// milliseconds of sound had played (exactly, at each buffer's frequency; looping buffers wrap, others stop
// at their end), so sounds end after their length in game time however fast the frames run. A device
// with an output moves its cursors by what it mixes and ignores this.
void PlatSoundClockAdvance(IDirectSound8* device, DWORD milliseconds);
// 1 when the device's play cursors move only with PlatSoundClockAdvance (a device without an output).
int PlatSoundFollowsClock(IDirectSound8* device);

// ---------------------------------------------------------------------------------------------------
// A stream of PCM fed from elsewhere (the movie player's sound): a looping ring buffer that the producer
// writes ahead of the play cursor. Space that has been played is cleared, so when the producer falls
// behind the mixer plays silence rather than old sound, and the next write starts at the play cursor.
// One producer thread per stream.

struct PlatPcmStream;
// A stream of bufferBytes (a multiple of the format's block size) in the format; null on failure.
PlatPcmStream* PlatPcmStreamCreate(IDirectSound8* device, const WAVEFORMATEX* format, DWORD bufferBytes);
// Bytes that can be written now without overtaking the play cursor.
DWORD PlatPcmStreamWritable(PlatPcmStream* stream);
// Copies up to bytes (whole frames) into the ring and starts it playing; returns the bytes taken.
DWORD PlatPcmStreamWrite(PlatPcmStream* stream, const void* data, DWORD bytes);
// The ring's buffer, for volume, pause (Stop) and resume (Play looping).
IDirectSoundBuffer8* PlatPcmStreamBuffer(PlatPcmStream* stream);
void PlatPcmStreamRelease(PlatPcmStream* stream);
