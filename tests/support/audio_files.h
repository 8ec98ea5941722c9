// The game audio's files for tests and the sample world: the audio configuration ("Audio\Audio.cfg")
// written from sample and group records, the bank of effect WAVs ("Audio\_SoundFX\sfx.dat"), and the
// left and right files of streamed pieces under a data root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/archive_builder.h"

// One Sample section: the sample's name, its file ("fname", without ".wav"; empty: none) and any further
// keys as they are written ("volume 8000 loop").
struct AudioCfgSample {
    std::string name;
    std::string file;
    std::string keys;
};

// One Group section: the head's name, then its members' names.
struct AudioCfgGroup {
    std::string head;
    std::vector<std::string> members;
};

// A configuration text and where each section's line starts in it.
struct AudioConfigImage {
    std::string text;
    int audioAt;                // the "Audio" line
    std::vector<int> sampleAt;  // sample i's line
    std::vector<int> groupAt;   // group i's line
};

// The line of a section (without its line end).
std::string AudioSampleLine(const AudioCfgSample& sample);
std::string AudioGroupLine(const AudioCfgGroup& group);
AudioConfigImage AudioConfigText(const std::vector<AudioCfgSample>& samples, const std::vector<AudioCfgGroup>& groups,
                                 float audioValue = 1.0f);

// The effect bank: one mono 16-bit WAV of a constant level for each distinct file the samples name, each a
// member named "<file>.wav".
ArchiveImage AudioBankImage(const std::vector<AudioCfgSample>& samples, int rate = 22050, int milliseconds = 200,
                            int16_t level = 8000);

// A mono 16-bit WAV file of a constant level.
std::string AudioConstantWav(int rate, int milliseconds, int16_t level);

// The host path under root of a data name ("\" separated, as the game names files).
std::string AudioDataPath(const std::string& root, const std::string& name);
// Writes bytes at a data name under root, making its folders.
void AudioFileWrite(const std::string& root, const std::string& name, const std::string& bytes);

// Writes "Audio\Audio.cfg" and "Audio\_SoundFX\sfx.dat" under root.
void AudioFilesWrite(const std::string& root, const AudioConfigImage& config, const ArchiveImage& bank);

// A streamed piece: its left and right rows' names (as the track table gives them, without ".wav") written
// as mono 44.1 kHz files of two constant levels.
void AudioStreamPairWrite(const std::string& root, const char* leftName, const char* rightName, int16_t leftLevel,
                          int16_t rightLevel, int milliseconds = 2000);
