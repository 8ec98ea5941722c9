// Builders for small RIFF WAVE images: whole PCM files, or chunk by chunk for damaged ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A chunk: four-character id, little-endian size, body, and a pad byte after an odd body.
std::string WavChunk(const char* id, const std::string& body, int32_t sizeOverride = -1);
// "RIFF", size (of what follows, unless overridden), "WAVE", then the chunks.
std::string WavRiff(const std::string& chunks, int32_t sizeOverride = -1);
// The 16-byte PCM "fmt " body.
std::string WavFormatBody(int channels, int rate, int bits);
// A whole PCM file.
std::string WavImage(int channels, int rate, int bits, const std::string& data);
// Little-endian 16-bit samples as bytes.
std::string Pcm16(const std::vector<int16_t>& samples);
