/*
 * Opening walks the chunks once, records where the data bytes lie and leaves the file positioned
 * on the first of them. Reads then continue from that position while bytesLeft counts down, so the
 * two have to move together. Rewinding resets both, and seeking by time moves both forward from
 * where the stream stands. A file refused by the chunk walk is closed again, so outside these
 * routines a non-null file means an accepted format. A reader must be zeroed before its first use,
 * because opening starts by closing whatever file it holds.
 */
#include "engine/pc/zewavloader.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "platform/byteorder.h"
#include "platform/mmio.h"

namespace {

// The derived fields must agree with the others: 16-bit stereo needs a block of 2 * 16 / 8 = 4
// bytes, and at 44100 Hz 176400 bytes per second. An accepted format therefore has a non-zero
// block size, which ZeWavSeekTime divides by.
int FormatAccepted(const WAVEFORMATEX& format) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return 0;
    if (format.nChannels != 1 && format.nChannels != 2) return 0;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return 0;
    if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return 0;
    if (format.nSamplesPerSec == 0) return 0;
    return format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

// Walks the chunks of the RIFF WAVE form for "fmt " and "data". Reports and returns 0 on damage.
int ParseRiff(ZeWavReader* reader, const char* name) {
    PlatMmio* file = reader->file;
    const int32_t fileSize = PlatMmioSize(file);
    uint8_t header[12];
    if (PlatMmioSeek(file, 0, PLAT_MMIO_SEEK_SET) != 0 || PlatMmioRead(file, header, 12) != 12 ||
        memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0) {
        ZE_WARNING("ZeWavOpen - %s is not a RIFF WAVE file", name);
        return 0;
    }
    const uint32_t riffSize = PlatReadLe32(header + 4);
    // The size counts the 4 bytes of "WAVE" but not the first 8 of the header. Twelve bytes were
    // read, so fileSize - 8 cannot wrap; bytes after the form are ignored.
    if (riffSize < 4 || riffSize > static_cast<uint32_t>(fileSize) - 8) {
        ZE_WARNING("ZeWavOpen - %s: RIFF size %u does not fit the file's %d bytes", name, riffSize, fileSize);
        return 0;
    }
    const uint32_t end = riffSize + 8;
    uint32_t at = 12;
    int haveFormat = 0, haveData = 0;
    // at never passes end, so the unsigned difference cannot wrap. A 5-byte chunk at 12 has its
    // body at 20 and takes 6 bytes with its pad, which puts the next header at 26.
    while (end - at >= 8) {
        uint8_t chunk[8];
        if (PlatMmioSeek(file, static_cast<int32_t>(at), PLAT_MMIO_SEEK_SET) < 0 || PlatMmioRead(file, chunk, 8) != 8) {
            ZE_WARNING("ZeWavOpen - %s: cannot read the chunk at %u", name, at);
            return 0;
        }
        const uint32_t size = PlatReadLe32(chunk + 4);
        const uint32_t body = at + 8;
        // Compared as a remainder, because body + size could wrap for a huge size and pass.
        if (size > end - body) {
            ZE_WARNING("ZeWavOpen - %s: chunk '%.4s' of %u bytes runs past the end of the file", name,
                       reinterpret_cast<const char*>(chunk), size);
            return 0;
        }
        // The first chunk of each kind counts and later ones are skipped; the two may come in
        // either order.
        if (memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (size < 16) {
                ZE_WARNING("ZeWavOpen - %s: format chunk of %u bytes is too short", name, size);
                return 0;
            }
            // Only the 16 bytes common to PCM headers are read, so cbSize stays 0. Longer format
            // chunks need no skipping here, since the next header is reached by an absolute seek.
            WAVEFORMATEX format = {};
            if (PlatMmioRead(file, &format, 16) != 16) return 0;
            if (!FormatAccepted(format)) {
                ZE_WARNING("ZeWavOpen - %s: format %u, %u channels, %u bits, %u Hz is not played", name,
                           format.wFormatTag, format.nChannels, format.wBitsPerSample, format.nSamplesPerSec);
                return 0;
            }
            reader->format = format;
            haveFormat = 1;
        } else if (memcmp(chunk, "data", 4) == 0 && !haveData) {
            reader->dataStart = body;
            reader->dataSize = size;
            haveData = 1;
        }
        // Chunks are padded to an even size; a pad byte missing at the very end is tolerated.
        const uint32_t padded = size + (size & 1);
        if (padded > end - body) break;
        at = body + padded;
    }
    if (!haveFormat || !haveData) {
        ZE_WARNING("ZeWavOpen - %s has no %s chunk", name, haveFormat ? "data" : "format");
        return 0;
    }
    return 1;
}

HRESULT Finish(ZeWavReader* reader, const char* name) {
    if (!ParseRiff(reader, name)) {
        ZeWavClose(reader);
        return E_FAIL;
    }
    reader->hasFormat = 1;
    // The walk leaves the file position at the last chunk it looked at, and bytesLeft is still 0
    // until this call.
    return ZeWavRewind(reader);
}

}  // namespace

HRESULT ZeWavOpen(ZeWavReader* reader, const char* name) {
    if (!reader) return E_FAIL;
    ZeWavClose(reader);
    if (!name) return E_FAIL;
    reader->file = PlatMmioOpen(name);
    if (!reader->file) {
        ZE_WARNING("ZeWavOpen - cannot open %s", name);
        return E_FAIL;
    }
    return Finish(reader, name);
}

HRESULT ZeWavOpenMemory(ZeWavReader* reader, const void* bytes, int32_t size) {
    if (!reader) return E_FAIL;
    ZeWavClose(reader);
    reader->file = PlatMmioOpenMemory(bytes, size);
    if (!reader->file) return E_FAIL;
    reader->memorySource = 1;
    return Finish(reader, "(memory)");
}

void ZeWavClose(ZeWavReader* reader) {
    if (!reader) return;
    PlatMmioClose(reader->file);
    // With file null again, later reads, rewinds and seeks answer CO_E_NOTINITIALIZED.
    memset(reader, 0, sizeof *reader);
}

uint32_t ZeWavDataSize(const ZeWavReader* reader) { return reader && reader->hasFormat ? reader->dataSize : 0; }

HRESULT ZeWavRewind(ZeWavReader* reader) {
    if (!reader || !reader->file) return CO_E_NOTINITIALIZED;
    if (PlatMmioSeek(reader->file, static_cast<int32_t>(reader->dataStart), PLAT_MMIO_SEEK_SET) < 0) return E_FAIL;
    reader->bytesLeft = reader->dataSize;
    return S_OK;
}

HRESULT ZeWavRead(ZeWavReader* reader, void* buffer, uint32_t count, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!reader || !reader->file) return CO_E_NOTINITIALIZED;
    // Stops at the end of the data chunk, so chunks behind it are not read as sound: with 10 bytes
    // left, a request for 4096 reads 10.
    if (count > reader->bytesLeft) count = reader->bytesLeft;
    if (count == 0) return S_OK;
    const int32_t got = PlatMmioRead(reader->file, buffer, static_cast<int32_t>(count));
    if (got < 0) return E_FAIL;
    reader->bytesLeft -= static_cast<uint32_t>(got);
    if (bytesRead) *bytesRead = static_cast<uint32_t>(got);
    return S_OK;
}

// The skip counts from the current position, so a time from the start needs a rewind first. At
// 176400 bytes per second, 1.0001 seconds gives 176417 bytes, cut to 176416 for 4-byte frames.
HRESULT ZeWavSeekTime(ZeWavReader* reader, float seconds) {
    if (reader && reader->memorySource) return S_OK;
    ZE_TRACE("Starting Offset thing");
    if (!reader || !reader->file) return CO_E_NOTINITIALIZED;
    int64_t offset = static_cast<int64_t>(reader->format.nAvgBytesPerSec * static_cast<double>(seconds));
    // Whole frames inside the data: a seek past the end leaves nothing to play rather than reading on
    // past the data chunk, and a frame is never split between channels.
    if (offset < 0) offset = 0;
    if (offset > reader->bytesLeft) offset = reader->bytesLeft;
    offset -= offset % reader->format.nBlockAlign;
    // Moves nothing: it only tests that the position can be read before the real skip.
    if (PlatMmioSeek(reader->file, 0, PLAT_MMIO_SEEK_CUR) < 0) return E_FAIL;
    if (PlatMmioSeek(reader->file, static_cast<int32_t>(offset), PLAT_MMIO_SEEK_CUR) < 0) return E_FAIL;
    reader->bytesLeft -= static_cast<uint32_t>(offset);
    return S_OK;
}

HRESULT ZeWavFillBuffer(ZeWavReader* reader, IDirectSoundBuffer8* buffer, uint32_t size) {
    if (!reader || !buffer) return E_FAIL;
    void *region1 = nullptr, *region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (buffer->Lock(0, size, &region1, &bytes1, &region2, &bytes2, 0) != DS_OK) return E_FAIL;
    HRESULT result = ZeWavRewind(reader);
    uint32_t got = 0;
    if (result == S_OK) result = ZeWavRead(reader, region1, bytes1, &got);
    // Reached after a failed rewind or read too, so a locked buffer is always unlocked.
    buffer->Unlock(region1, bytes1, region2, bytes2);
    return result;
}
