/*
 * Builds WAV bytes in memory from the inside out: samples and a format body are wrapped in chunks,
 * and the chunks in a RIFF header. Size fields follow the real bytes unless a non-negative
 * override replaces the number, which leaves the contents as they are.
 */
#include "support/wav.h"

namespace {

void PutU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

void PutU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value));
    out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string WavChunk(const char* id, const std::string& body, int32_t sizeOverride) {
    std::string out(id, 4);
    PutU32(out, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(body.size()));
    out += body;
    // The size excludes the pad byte: a 3-byte body is stored as size 3 but takes 4 bytes.
    if (body.size() & 1) out.push_back(0);
    return out;
}

std::string WavRiff(const std::string& chunks, int32_t sizeOverride) {
    std::string out = "RIFF";
    PutU32(out, sizeOverride >= 0 ? static_cast<uint32_t>(sizeOverride) : static_cast<uint32_t>(chunks.size() + 4));
    out += "WAVE";
    out += chunks;
    return out;
}

std::string WavFormatBody(int channels, int rate, int bits) {
    std::string out;
    // Bytes per sample frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
    const int block = channels * bits / 8;
    PutU16(out, 1);
    PutU16(out, static_cast<uint16_t>(channels));
    PutU32(out, static_cast<uint32_t>(rate));
    PutU32(out, static_cast<uint32_t>(rate * block));
    PutU16(out, static_cast<uint16_t>(block));
    PutU16(out, static_cast<uint16_t>(bits));
    return out;
}

std::string WavImage(int channels, int rate, int bits, const std::string& data) {
    return WavRiff(WavChunk("fmt ", WavFormatBody(channels, rate, bits)) + WavChunk("data", data));
}

std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string out;
    for (int16_t sample : samples) PutU16(out, static_cast<uint16_t>(sample));
    return out;
}
