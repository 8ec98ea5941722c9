// A sample set: 800 bits over the rows of the audio file table, row r being bit r % 16 of word r / 16.
// Says which sound-effect files the sound device holds in memory; a world keeps the set of its sounds.
#pragma once

#include <cstdint>

enum { SFX_SAMPLE_SET_WORDS = 50 };

struct SfxSampleSet {
    uint16_t words[SFX_SAMPLE_SET_WORDS];
};
