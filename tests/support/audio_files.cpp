/*
 * Turns sample and group records into the audio configuration text and a matching bank of
 * constant-level WAVs, and writes these and streamed left and right pieces below a root folder.
 * The bank takes its file names from the same sample records as the text, so the two agree when
 * both are built from one list. File writes go through AudioFileWrite, which turns data names into
 * host paths.
 */
#include "support/audio_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "support/wav.h"

namespace {

// A name as one word of the configuration: quoted, so that blanks and commas stay in it.
std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

}  // namespace

std::string AudioSampleLine(const AudioCfgSample& sample) {
    std::string line = "Sample name " + Quoted(sample.name);
    if (!sample.file.empty()) line += " fname " + Quoted(sample.file);
    if (!sample.keys.empty()) line += " " + sample.keys;
    return line;
}

std::string AudioGroupLine(const AudioCfgGroup& group) {
    std::string line = "Group " + Quoted(group.head);
    for (const std::string& member : group.members) line.append(" ").append(Quoted(member));
    return line;
}

AudioConfigImage AudioConfigText(const std::vector<AudioCfgSample>& samples, const std::vector<AudioCfgGroup>& groups,
                                 float audioValue) {
    AudioConfigImage image;
    image.text = "; the game's sound effects\r\n";
    // Offsets are taken just before a line is appended, so they point at its first character and
    // count the two-byte line ends before it.
    image.audioAt = static_cast<int>(image.text.size());
    char value[32];
    // %g writes the shortest form of up to six significant digits: 1.0 becomes "1" and 0.5 stays
    // "0.5".
    snprintf(value, sizeof value, "%g", static_cast<double>(audioValue));
    image.text += std::string("Audio ") + value + "\r\n";
    for (const AudioCfgSample& sample : samples) {
        image.sampleAt.push_back(static_cast<int>(image.text.size()));
        image.text += AudioSampleLine(sample) + "\r\n";
    }
    for (const AudioCfgGroup& group : groups) {
        image.groupAt.push_back(static_cast<int>(image.text.size()));
        image.text += AudioGroupLine(group) + "\r\n";
    }
    return image;
}

// Each file is made once per program: cases write the same pieces again and again, and making a long one
// sample by sample costs more than most of those cases' own work.
std::string AudioConstantWav(int rate, int milliseconds, int16_t level) {
    static std::mutex lock;
    static std::map<std::tuple<int, int, int16_t>, std::string> made;
    // Held until the function returns, so that two threads can't change the map at once; the
    // returned string is copied out before the lock is released.
    std::lock_guard<std::mutex> hold(lock);
    const auto [file, fresh] = made.try_emplace({rate, milliseconds, level});
    if (fresh) {
        // Multiplying before dividing keeps short lengths exact: 22050 Hz for 200 ms gives
        // 4,410,000 / 1000 = 4410 samples. A remainder is dropped, and the widening to size_t
        // comes before the product.
        const std::vector<int16_t> samples(static_cast<size_t>(rate) * static_cast<size_t>(milliseconds) / 1000, level);
        file->second = WavImage(1, rate, 16, Pcm16(samples));
    }
    return file->second;
}

ArchiveImage AudioBankImage(const std::vector<AudioCfgSample>& samples, int rate, int milliseconds, int16_t level) {
    std::vector<ArchiveMember> members;
    std::set<std::string> seen;
    const std::string wav = AudioConstantWav(rate, milliseconds, level);
    for (const AudioCfgSample& sample : samples) {
        // Samples may share a file, and a second member of the same name would be a duplicate in
        // the archive. The first use of a name adds it; samples without a file add nothing.
        if (sample.file.empty() || !seen.insert(sample.file).second) continue;
        members.push_back(ArchiveMember{sample.file + ".wav", wav});
    }
    return BuildArchive(members);
}

std::string AudioDataPath(const std::string& root, const std::string& name) {
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\') c = '/';
    return root + "/" + relative;
}

void AudioFileWrite(const std::string& root, const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = AudioDataPath(root, name);
    // An output stream doesn't make folders, so opening the file would fail without this. Folders
    // that already exist are left as they are.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void AudioFilesWrite(const std::string& root, const AudioConfigImage& config, const ArchiveImage& bank) {
    AudioFileWrite(root, "Audio\\Audio.cfg", config.text);
    AudioFileWrite(root, "Audio\\_SoundFX\\sfx.dat", bank.bytes);
}

void AudioStreamPairWrite(const std::string& root, const char* leftName, const char* rightName, int16_t leftLevel,
                          int16_t rightLevel, int milliseconds) {
    AudioFileWrite(root, std::string(leftName) + ".wav", AudioConstantWav(44100, milliseconds, leftLevel));
    AudioFileWrite(root, std::string(rightName) + ".wav", AudioConstantWav(44100, milliseconds, rightLevel));
}
