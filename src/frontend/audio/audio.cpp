// Sound effects: the tables read from the audio configuration, the name hash, groups and sample sets,
// and the plays that turn a sample's settings into a voice of the sound device.
#include "frontend/audio/audio.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/zecarve.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zefpar.h"
#include "engine/core/zerand.h"
#include "engine/core/zestring.h"
#include "engine/render/zecamera.h"
#include "frontend/audio/music.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

// Turns the audio configuration into sample, file and group tables, then turns a request to play a
// sample into a call on the sound device. AudioInit clears the tables, carves the hash heads, puts
// the streamed tracks in the first file rows and reads the configuration, whose sections fill the
// rest. Look-ups by name go through a hash chained by sample index, and the PlaySfx functions end
// in PlaySfxEx, which picks a group member, culls by distance and works out volume and pitch.
// Sample sets are bit sets over file rows; marking a sample sets AudioRequestPending, and
// AudioRequestStep hands the loaded set to the device. Scheduled plays wait in a small array that
// SfxGameStep counts down.
AudioSample AudioSampleTable[SFX_SAMPLES];
// Each sample as its section left it. Groups are linked later and only in AudioSampleTable, so the
// group index here stays -1.
AudioSample AudioSampleConfigured[SFX_SAMPLES];
int32_t AudioSampleCount;
// One row longer than the limit, so the end row written by FileTableEnd fits even when the table
// is full.
AudioFileRow AudioFileTable[AUDIO_FILE_ROWS + 1];
int32_t AudioFileRowCount;
// Raised for each "fname" word that resolves to the row, including those of disabled samples.
// Streamed rows start at 0.
int32_t AudioFileRefCount[AUDIO_FILE_ROWS];
SfxGroup SfxGroups[SFX_GROUPS];
int32_t SfxGroupCount;
// One shared store: each group owns a run of count entries from its first, so the members of one
// group must be added before the next group begins.
int16_t SfxGroupMembers[SFX_GROUP_MEMBERS];
int32_t SfxGroupMemberCount;
// Rows of the samples marked "global", gathered by AudioInit and used as the starting content of
// the loaded set.
SfxSampleSet SfxGlobalSet;
// The rows handed to the device by AudioRequestStep; a change here has no effect on the device
// until that call.
SfxSampleSet SfxLoadedSet;
SfxSampleSet SfxLevelSet;
float AudioConfigValue;
// Applied to every volume in PlaySfxEx after the caller's own scale.
float SfxVolumeScale = 1.0f;
// These two are changed for the length of one play by DistanceScope, so a value read inside a play
// may be the sample's and not the level's.
float SfxNearDistance = 2.0f;
float SfxFarDistance = 15.0f;
// Starts at 1, so the first check of the flag loads the set AudioInit prepared.
int32_t AudioRequestPending = 1;

namespace {

constexpr uint32_t kCrcPolynomial = 0x04C11DB7u;
constexpr int kFileHashBuckets = 1024;

uint32_t s_crcTable[256];
int16_t* s_hashHeads;  // SFX_HASH_BUCKETS, carved from the SuperBuffer; null before AudioInit
// Backing store for the sample name pointers: one fixed slot per sample index, so a renamed sample
// reuses its slot.
char s_sampleNames[SFX_SAMPLES][SFX_NAME_SIZE + 1];
// Each named sample's full hash: a look-up compares names only where the hashes agree.
uint32_t s_sampleHashes[SFX_SAMPLES];
char s_fileNames[SFX_FILE_NAME_SLOTS][SFX_FILE_NAME_SIZE];
int s_fileNameCount;
// File rows by name, letter case ignored: the configuration names each file again for every sample.
int16_t s_fileHashHeads[kFileHashBuckets];
int16_t s_fileHashNext[AUDIO_FILE_ROWS];

// ---------------------------------------------------------------------------------------------------
// Names.

// The case folding of ZeStrICmp, so that names equal to it hash alike.
unsigned FoldCase(unsigned char c) { return (c >= 'a' && c <= 'z') || c >= 0xE0 ? c - 0x20u : c; }

// FNV-1a over case-folded bytes. The mask works as a remainder only because the bucket count is a
// power of two.
unsigned FileNameHash(const char* name) {
    unsigned h = 2166136261u;
    for (; *name; ++name) h = (h ^ FoldCase(static_cast<unsigned char>(*name))) * 16777619u;
    return h & (kFileHashBuckets - 1);
}

// Walks one bucket's chain; -1 both marks an empty bucket and ends a chain, and is also the answer
// for no match.
int FileRowFind(const char* name) {
    for (int row = s_fileHashHeads[FileNameHash(name)]; row != -1; row = s_fileHashNext[row])
        if (ZeStrICmp(AudioFileTable[row].name, name) == 0) return row;
    return -1;
}

// Puts the row at the head of its bucket. The row's name must already be set, and a row must be
// added only once, or its chain would loop.
void FileRowIndex(int row) {
    const unsigned bucket = FileNameHash(AudioFileTable[row].name);
    s_fileHashNext[row] = s_fileHashHeads[bucket];
    s_fileHashHeads[bucket] = static_cast<int16_t>(row);
}

// A slot of the file-name store holding text (at most SFX_FILE_NAME_SIZE - 1 characters); null when the
// store is full (reported).
char* FileNameStore(const char* text) {
    if (s_fileNameCount >= SFX_FILE_NAME_SLOTS) {
        ZE_WARNING("AudioLoadConfig - the file name store is full (%d names): \"%s\" left out", SFX_FILE_NAME_SLOTS,
                   text);
        return nullptr;
    }
    char* slot = s_fileNames[s_fileNameCount++];
    ZeStrNCpy(slot, text, SFX_FILE_NAME_SIZE - 1);
    return slot;
}

// The row with a null name ends the table for whoever walks it. It is rewritten after each stage
// that adds rows, since a new row overwrites the old end.
void FileTableEnd() { AudioFileTable[AudioFileRowCount] = AudioFileRow{nullptr, 0, 0, -1}; }

int SampleValid(int sample) { return sample >= 0 && sample < AudioSampleCount; }

// The file row shares the flags word with the option bits; the mask takes it out, and the reserved
// value SFX_FILE_NONE becomes -1.
int SampleFileRow(const AudioSample& sample) {
    const int row = static_cast<int>(sample.flags & SFX_FILE_MASK);
    return row == SFX_FILE_NONE ? -1 : row;
}

// Takes a sample out of its hash chain. The bucket is computed from the name still stored, so this
// must run before the name slot is overwritten.
void HashUnlink(int sample) {
    if (!s_hashHeads || !AudioSampleTable[sample].name) return;
    int16_t* link = &s_hashHeads[SfxNameHash(AudioSampleTable[sample].name) & 0xff];
    // The link pointer addresses either the bucket head or a predecessor's next field, so removing
    // the first entry needs no special case. The guard bounds the walk should a chain ever loop.
    for (int guard = 0; *link != -1 && guard <= SFX_SAMPLES; ++guard) {
        if (*link == sample) {
            *link = AudioSampleTable[sample].next;
            return;
        }
        link = &AudioSampleTable[*link].next;
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading the configuration.

float ClampFloat(float value, float low, float high) {
    if (!(value >= low)) return low;  // NaN reads as the low end
    return value > high ? high : value;
}

int ClampInt(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Defaults for a section that leaves words out: no file, no group, no chain successor. Zero would
// not do for these, as 0 is a valid row, group and sample index.
void SfxSampleReset(int index) {
    AudioSample& sample = AudioSampleTable[index];
    sample = AudioSample{};
    sample.flags = SFX_FILE_NONE | SFX_SECTION_OPEN;
    sample.pitch = 22050;
    sample.next = -1;
    sample.volume = 16383;
    sample.group = -1;
}

// Without the hash heads the name is stored but not indexed, and SfxFindByName finds nothing. New
// names go to the head of the chain, so of two samples with the same name the later one is found.
void SampleName(AudioSample* sample, int index, const char* name) {
    HashUnlink(index);  // a second "name" in one section renames the sample
    char* slot = s_sampleNames[index];
    ZeStrNCpy(slot, name, SFX_NAME_SIZE);
    sample->name = slot;
    if (!s_hashHeads) return;
    s_sampleHashes[index] = SfxNameHash(slot);
    int16_t* head = &s_hashHeads[s_sampleHashes[index] & 0xff];
    sample->next = *head;
    *head = static_cast<int16_t>(index);
}

// Resolves a base name to a file row, reusing the row when the name is known and adding one
// otherwise. It goes by the flags read so far: "disable" or "comment" saves the row only when it
// stands before "fname" in the section.
void SampleFile(AudioSample* sample, const char* base) {
    char name[SFX_FILE_NAME_SIZE + 8];
    const int length = ZeStrLen(base);
    // The 4 is for ".wav". Checking first also keeps the copies below inside the local buffer; the
    // second copies 5 bytes to bring the ending zero along.
    if (length + 4 > SFX_EFFECT_FILE_NAME_MAX) {
        ZE_WARNING("AudioLoadConfig - the file name \"%s.wav\" is longer than %d characters; left out", base,
                   SFX_EFFECT_FILE_NAME_MAX);
        return;
    }
    memcpy(name, base, static_cast<size_t>(length));
    memcpy(name + length, ".wav", 5);
    const int found = FileRowFind(name);
    // Clears the row bits first, since a second "fname" would otherwise be OR-ed into the old row
    // number and give a third, unrelated one.
    sample->flags &= ~SFX_FILE_MASK;
    if (sample->flags & (SFX_DISABLED | SFX_COMMENT)) {
        // A sample that never plays keeps the file's name and takes no row.
        sample->flags |= SFX_FILE_NONE;
        if (found >= 0) {
            sample->fileName = AudioFileTable[found].name;
            ++AudioFileRefCount[found];
        } else {
            sample->fileName = FileNameStore(name);
        }
        return;
    }
    if (found >= 0) {
        sample->flags |= static_cast<uint32_t>(found);
        sample->fileName = AudioFileTable[found].name;
        ++AudioFileRefCount[found];
        return;
    }
    // Set before the two checks that can give up, so a full table or name store leaves the sample
    // without a file instead of with row 0.
    sample->flags |= SFX_FILE_NONE;
    if (AudioFileRowCount >= AUDIO_FILE_ROWS) {
        ZE_WARNING("AudioLoadConfig - the file table is full (%d rows): \"%s\" left out", AUDIO_FILE_ROWS, name);
        return;
    }
    // The name is stored before the row is counted, so a full name store does not leave a nameless
    // row in the middle of the table, which would read as its end.
    const char* stored = FileNameStore(name);
    if (!stored) return;
    const int row = AudioFileRowCount++;
    AudioFileTable[row] = AudioFileRow{stored, SFX_EFFECT_RATE, 0, SFX_EFFECT_FILE_ID + row - AUDIO_STREAMED_ROWS};
    AudioFileRefCount[row] = 1;
    // Indexing makes the next sample that names this file share the row.
    FileRowIndex(row);
    sample->flags = (sample->flags & ~SFX_FILE_MASK) | static_cast<uint32_t>(row);
    sample->fileName = stored;
}

void SectionAudio(ZeFPar* parser) { AudioConfigValue = ZeFParGetFloat(parser); }

void SectionSample(ZeFPar* parser) {
    // Past the limit the section's words are still read and thrown away, so that they are not
    // taken for section names.
    if (AudioSampleCount >= SFX_SAMPLES) {
        ZE_WARNING("AudioLoadConfig - more than %d samples; the sample on line %d is left out", SFX_SAMPLES,
                   parser->lineNumber);
        while (ZeFParGetWord(parser)) {
        }
        return;
    }
    // The sample is built in the slot just past the count and counted only when the section is
    // finished, so look-ups do not return a half-read one.
    const int index = AudioSampleCount;
    SfxSampleReset(index);
    AudioSample* sample = &AudioSampleTable[index];
    while (ZeFParGetWord(parser)) {
        const char* key = ZeFParWord(parser);
        if (!ZeStrICmp(key, "disable")) {
            sample->flags |= SFX_DISABLED;
        } else if (!ZeStrICmp(key, "comment")) {
            sample->flags |= SFX_COMMENT;
        } else if (!ZeStrICmp(key, "loop")) {
            sample->flags |= SFX_LOOP;
        } else if (!ZeStrICmp(key, "global")) {
            sample->flags |= SFX_GLOBAL;
        } else if (!ZeStrICmp(key, "name")) {
            if (ZeFParGetWord(parser)) SampleName(sample, index, ZeFParWord(parser));
        } else if (!ZeStrICmp(key, "fname")) {
            if (ZeFParGetWord(parser)) SampleFile(sample, ZeFParWord(parser));
        } else if (!ZeStrICmp(key, "pitch")) {
            sample->pitch = ZeFParGetInt(parser);
        } else if (!ZeStrICmp(key, "pan")) {
            sample->pan = ClampFloat(ZeFParGetFloat(parser), -1.0f, 1.0f);
        } else if (!ZeStrICmp(key, "pri")) {
            // Clamped before the cast: 200 becomes 127, where a bare cast to 8 bits would give
            // -56.
            sample->priority = static_cast<int8_t>(ClampInt(ZeFParGetInt(parser), -128, 127));
        } else if (!ZeStrICmp(key, "pitch_rnd")) {
            sample->pitchRandom = ClampFloat(ZeFParGetFloat(parser), 0.0f, 1.0f);
        } else if (!ZeStrICmp(key, "volume")) {
            sample->volume = static_cast<int16_t>(ClampInt(ZeFParGetInt(parser), 0, ZE_SOUND_MAX_VOLUME));
        } else if (!ZeStrICmp(key, "volume_rnd")) {
            // The range is zero or below because the random part can only lower the volume: -0.25
            // with a random draw of 0.4 gives a factor of 0.9.
            sample->volumeRandom = ClampFloat(ZeFParGetFloat(parser), -1.0f, 0.0f);
        } else if (!ZeStrICmp(key, "near")) {
            sample->nearScale = ClampFloat(ZeFParGetFloat(parser), 0.0f, 250.0f);
        } else if (!ZeStrICmp(key, "far")) {
            sample->farScale = ClampFloat(ZeFParGetFloat(parser), 0.0f, 250.0f);
        } else if (!ZeStrICmp(key, "rumble")) {
            // "rumble" takes four values in this order; all four are read so that none of them is
            // taken for a key.
            sample->vibrationTime = ClampFloat(ZeFParGetFloat(parser), 0.0f, 5.0f);
            sample->vibrationStrength = ClampInt(ZeFParGetInt(parser), 0, 255);
            sample->vibration2 = ClampFloat(ZeFParGetFloat(parser), 0.0f, 5.0f);
            sample->vibration3 = ClampFloat(ZeFParGetFloat(parser), 0.0f, 5.0f);
        } else if (!ZeStrICmp(key, "fcat")) {
            sample->category = static_cast<uint16_t>(ClampInt(ZeFParGetInt(parser), 0, 65535));
        }
    }
    sample->flags = (sample->flags & ~SFX_SECTION_OPEN) | SFX_SECTION_DONE;
    AudioSampleConfigured[index] = *sample;
    ++AudioSampleCount;
}

// Returns 0 when the store is full, so the caller counts only members really stored.
int GroupMemberAdd(int sample) {
    if (SfxGroupMemberCount >= SFX_GROUP_MEMBERS) {
        ZE_WARNING("AudioLoadConfig - more than %d group members; \"%s\" left out", SFX_GROUP_MEMBERS,
                   AudioSampleTable[sample].name);
        return 0;
    }
    SfxGroupMembers[SfxGroupMemberCount++] = static_cast<int16_t>(sample);
    return 1;
}

// The first word names the head sample, the one whose plays are spread over the group. Names are
// resolved at once, so the samples must come earlier in the configuration than the group.
void SectionGroup(ZeFPar* parser) {
    const int head = ZeFParGetWord(parser) ? SfxFindByName(ZeFParWord(parser)) : -1;
    if (head < 0) {
        while (ZeFParGetWord(parser)) {
        }
        return;
    }
    // Checking for room for one member here guarantees that the head is stored, so a group has at
    // least one member and the remainders in SfxGroupPick never divide by zero.
    if (SfxGroupCount >= SFX_GROUPS || SfxGroupMemberCount >= SFX_GROUP_MEMBERS) {
        ZE_WARNING("AudioLoadConfig - more than %d groups or %d group members; the group of \"%s\" is left out",
                   SFX_GROUPS, SFX_GROUP_MEMBERS, AudioSampleTable[head].name);
        while (ZeFParGetWord(parser)) {
        }
        return;
    }
    const int index = SfxGroupCount++;
    SfxGroup& group = SfxGroups[index];
    group = SfxGroup{static_cast<int16_t>(SfxGroupMemberCount), 1, 0};
    GroupMemberAdd(head);
    AudioSampleTable[head].group = static_cast<int16_t>(index);
    while (ZeFParGetWord(parser)) {
        const int member = SfxFindByName(ZeFParWord(parser));
        // Unknown names are skipped, and the count grows only with a stored member, which keeps
        // the group's run free of gaps.
        if (member >= 0 && GroupMemberAdd(member)) ++group.count;
    }
}

const ZeFParCommand kAudioSectionTable[] = {
    {"Audio", SectionAudio},
    {"Sample", SectionSample},
    {"Group", SectionGroup},
    {nullptr, nullptr},
};

// Leaves the hash heads alone, so callers set them to null first; otherwise old heads would lead
// to cleared samples.
void TablesClear() {
    AudioSampleCount = 0;
    AudioFileRowCount = 0;
    SfxGroupCount = 0;
    SfxGroupMemberCount = 0;
    s_fileNameCount = 0;
    memset(AudioSampleTable, 0, sizeof AudioSampleTable);
    memset(AudioSampleConfigured, 0, sizeof AudioSampleConfigured);
    memset(AudioFileRefCount, 0, sizeof AudioFileRefCount);
    memset(s_sampleNames, 0, sizeof s_sampleNames);
    // Filling with 0xff bytes makes every 16-bit head -1, the empty mark; zeros would point each
    // bucket at row 0.
    memset(s_fileHashHeads, 0xff, sizeof s_fileHashHeads);
    SfxGlobalSet = SfxLoadedSet = SfxLevelSet = SfxSampleSet{};
    FileTableEnd();
}

// The streamed pieces' rows: each name of the installed track table with ".wav" appended.
void StreamedRowsCopy() {
    // Runs on freshly cleared tables, before the configuration, so streamed pieces get rows from 0
    // up in track order and effects follow them. It stops at the first nameless track, a null
    // table or a full name store.
    const AudioFileRow* tracks = MusicTrackTableGet();
    for (int row = 0; tracks && row < AUDIO_STREAMED_ROWS && tracks[row].name; ++row) {
        char name[SFX_FILE_NAME_SIZE + 8];
        snprintf(name, sizeof name, "%s.wav", tracks[row].name);
        const char* stored = FileNameStore(name);
        if (!stored) break;
        AudioFileTable[row] = AudioFileRow{stored, tracks[row].rate, tracks[row].kind, row};
        FileRowIndex(row);
        AudioFileRowCount = row + 1;
    }
    FileTableEnd();
}

// ---------------------------------------------------------------------------------------------------
// Playing.

// The distances a sample plays with: its scales, when either is set, over the level's for one play.
struct DistanceScope {
    float savedNear = SfxNearDistance;
    float savedFar = SfxFarDistance;
    // The divisors match the default distances, so a near scale of 2 and a far scale of 15 change
    // nothing, and a far scale of 30 doubles the level's far distance.
    DistanceScope(const AudioSample& sample) {
        if (sample.nearScale == 0.0f && sample.farScale == 0.0f) return;
        SfxNearDistance = savedNear * sample.nearScale / 2.0f;
        SfxFarDistance = savedFar * sample.farScale / 15.0f;
    }
    // Puts the level's distances back on every way out of PlaySfxEx, the early returns included.
    ~DistanceScope() {
        SfxNearDistance = savedNear;
        SfxFarDistance = savedFar;
    }
};

// Pitch units of a rate in Hz (3763 for 44,100 Hz), within what a voice can take.
int PitchUnits(double hertz) {
    const double units = std::trunc(hertz * 3763.0 / 44100.0);
    return units < 0.0 ? 0 : units > 1e7 ? 10000000 : static_cast<int>(units);
}

int Truncate(float value) { return value < 0.0f ? 0 : value > 1e7f ? 10000000 : static_cast<int>(value); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Start-up and the configuration.

void SfxHashInit() {
    // Builds the table for a CRC taken from the top bit down, one entry per byte value. Entry 1 is
    // shifted until its bit falls out on the eighth step, which leaves the polynomial itself.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ kCrcPolynomial : c << 1;
        s_crcTable[i] = c;
    }
}

// Starts from 0 and has no final inversion. Letter case counts here, unlike for file names. Only
// the first SFX_NAME_SIZE characters enter, the same span that SfxFindByName compares.
uint32_t SfxNameHash(const char* name) {
    uint32_t h = 0;
    for (int i = 0; i < SFX_NAME_SIZE && name[i]; ++i)
        h = s_crcTable[((h >> 24) ^ static_cast<uint32_t>(static_cast<int8_t>(name[i]))) & 0xff] ^ (h << 8);
    return h;
}

// The order matters: the tables are cleared before anything fills them, the CRC table and the
// empty heads must exist before the first sample is named, and the global rows can be gathered
// only after the read. A missing configuration gives 0 but leaves the streamed rows in place.
int AudioInit(uint8_t** cursor, uint8_t* end, const char* configName) {
    s_hashHeads = nullptr;
    TablesClear();
    GameSoundsReset();
    // Rounds the cursor up to 4 bytes, so an address ending in 1 becomes one ending in 4, and
    // measures the room from there. Testing aligned against end before subtracting keeps the size
    // from going negative.
    uint8_t* aligned =
        cursor && *cursor
            ? reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 3) & ~static_cast<uintptr_t>(3))
            : nullptr;
    if (!aligned || !end || aligned > end || end - aligned < SFX_HASH_BUCKETS * 2) {
        ZE_ERROR("assert");
        return 0;
    }
    s_hashHeads = static_cast<int16_t*>(ZeCarve(cursor, end, SFX_HASH_BUCKETS * 2, 4));
    SfxHashInit();
    memset(s_hashHeads, 0xff, SFX_HASH_BUCKETS * 2);
    StreamedRowsCopy();
    const int read = AudioLoadConfig(configName);
    for (int i = 0; i < AudioSampleCount; ++i) {
        const AudioSample& sample = AudioSampleTable[i];
        const int row = SampleFileRow(sample);
        if ((sample.flags & SFX_GLOBAL) && row >= 0) SfxSampleSetAdd(&SfxGlobalSet, row);
    }
    // Comes after AudioLoadConfig, which empties the loaded set. The device receives the rows with
    // the next AudioRequestStep.
    SfxLoadedSet = SfxGlobalSet;
    return read;
}

// Only lets go of the carved memory and does not free it. Look-ups by name answer -1 until
// AudioInit runs again.
void AudioTablesForget() {
    s_hashHeads = nullptr;
    TablesClear();
}

// The first word of each line picks a section from the table, and the section's function reads the
// words that follow.
void AudioLoadConfigFrom(ZeFPar* parser) {
    ZeFParPushCommands(parser, kAudioSectionTable);
    while (ZeFParReadLine(parser))
        if (ZeFParGetWord(parser)) ZeFParInterpretWord(parser);
    // The section table goes with the read, whatever the text left on the stack.
    while (ZeFParPopCommands(parser) >= 0) {
    }
    FileTableEnd();
}

// The file table goes to the device even when the configuration cannot be opened, so the streamed
// rows still work. The device is then given an empty sample set.
int AudioLoadConfig(const char* configName) {
    ZeFPar* parser = configName ? ZeFParOpen(configName) : nullptr;
    if (!parser) {
        ZE_WARNING("AudioLoadConfig - cannot open \"%s\"", configName ? configName : "");
    } else {
        AudioLoadConfigFrom(parser);
        ZeFParClose(parser);
    }
    FileTableEnd();
    ZeSoundSetFileTable(AudioFileTable);
    SfxLoadedSet = SfxSampleSet{};
    ZeSoundLoadSampleSet(SfxLoadedSet.words, ZE_SOUND_SAMPLE_SET_WORDS);
    ZeSoundUpdate();
    return parser != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Look-ups, groups and sets.

int SfxFindByName(const char* name) {
    // A null name or a call before AudioInit gives -1, which the play functions take as nothing to
    // play.
    if (!name || !s_hashHeads) return -1;
    const uint32_t hash = SfxNameHash(name);
    int sample = s_hashHeads[hash & 0xff];
    for (int guard = 0; sample >= 0 && sample < AudioSampleCount && guard < SFX_SAMPLES; ++guard) {
        // The low 8 bits of the hash choose the bucket, so different names share chains; comparing
        // the full hash first spares most string comparisons.
        if (s_sampleHashes[sample] == hash && ZeStrNCmp(AudioSampleTable[sample].name, name, SFX_NAME_SIZE) == 0)
            return sample;
        sample = AudioSampleTable[sample].next;
    }
    return -1;
}

// Scans the table in index order, so among several matches the earliest sample wins. It does not
// use the hash and needs no hash heads.
int SfxFindByPrefix(const char* name, int n) {
    for (int i = 0; name && i < AudioSampleCount; ++i)
        if (AudioSampleTable[i].name && ZeStrNCmp(AudioSampleTable[i].name, name, n) == 0) return i;
    ZE_TRACE("Sfx \"%s\" not found!", name ? name : "");
    return -1;
}

// Without the random flag the members take turns: with 3 members the cursor runs 0, 1, 2, 0. The
// index must be that of an existing group.
int SfxGroupPick(int index, int randomPick) {
    SfxGroup& group = SfxGroups[index];
    if (randomPick) return SfxGroupMembers[group.first + ZeRandInt() % group.count];
    const int member = SfxGroupMembers[group.first + group.cursor];
    group.cursor = static_cast<int16_t>((group.cursor + 1) % group.count);
    return member;
}

// The list ends at -1; other negative entries are skipped. A sample that heads a group is passed
// first by itself and then again as the group's first member, so the callback must bear repeats.
// Groups of the members are not followed.
void SfxListForEach(const int16_t* list, void (*callback)(int sample)) {
    for (; *list != -1; ++list) {
        const int sample = *list;
        if (sample < 0) continue;
        callback(sample);
        if (!SampleValid(sample) || AudioSampleTable[sample].group < 0) continue;
        const SfxGroup& group = SfxGroups[AudioSampleTable[sample].group];
        for (int i = 0; i < group.count; ++i) callback(SfxGroupMembers[group.first + i]);
    }
}

void SfxSampleSetAnd(SfxSampleSet* destination, const SfxSampleSet* source) {
    for (int i = 0; i < ZE_SOUND_SAMPLE_SET_WORDS; ++i) destination->words[i] &= source->words[i];
}

// Row 37 is bit 5 of word 2. Rows out of range, the -1 of a sample without a file among them, are
// ignored, so callers need not check.
void SfxSampleSetAdd(SfxSampleSet* set, int row) {
    if (row >= 0 && row < AUDIO_FILE_ROWS) set->words[row / 16] |= static_cast<uint16_t>(1u << (row % 16));
}

int SfxSampleSetHas(const SfxSampleSet* set, int row) {
    return row >= 0 && row < AUDIO_FILE_ROWS && ((set->words[row / 16] >> (row % 16)) & 1);
}

// Fits SfxListForEach as a callback: setting the same bit twice changes nothing.
void SfxMarkCallback(int sample) {
    if (!SampleValid(sample)) return;
    const int row = SampleFileRow(AudioSampleTable[sample]);
    if (row < 0) return;
    SfxSampleSetAdd(&SfxLevelSet, row);
    SfxSampleSetAdd(&SfxLoadedSet, row);
    AudioRequestPending = 1;
}

// ---------------------------------------------------------------------------------------------------
// Plays.

void PlaySfxEx(int index, const float* position, float volumeScale, float pitchScale) {
    if (!SampleValid(index)) {
        ZE_TRACE("PlaySfxEx - no sample %d", index);
        return;
    }
    const AudioSample& requested = AudioSampleTable[index];
    if (requested.flags & (SFX_DISABLED | SFX_COMMENT)) return;
    // Priority is that of the requested sample, even when a group member plays in its place;
    // everything else comes from the chosen one.
    const int priority = requested.priority;
    // Picking moves the group's cursor even if the play is then dropped for distance or a disabled
    // member.
    const int chosen = requested.group >= 0 ? SfxGroupPick(requested.group, requested.flags & SFX_PICK_RANDOM) : index;
    const AudioSample& sample = AudioSampleTable[chosen];
    if (sample.flags & (SFX_DISABLED | SFX_COMMENT)) return;
    const int row = SampleFileRow(sample);
    const int loop = (sample.flags & SFX_LOOP) != 0;
    // Must stand before the distance test, which is to use the sample's own far distance.
    const DistanceScope distances(sample);

    ZeVec3 camera;
    ZeCameraGetPos(&camera);
    if (position) {
        const float dx = position[0] - camera.x, dy = position[1] - camera.y, dz = position[2] - camera.z;
        // Compares squares, which saves a square root. A sound without a position is not culled.
        if (SfxFarDistance * SfxFarDistance < dx * dx + dy * dy + dz * dz) return;
    }
    const float pitchFactor = pitchScale > 1.0f ? 1.0f : pitchScale;
    // A scale of 0.5 on a 22,050 Hz sample gives 11,025 Hz, or 940 pitch units.
    int pitch = PitchUnits(static_cast<double>(sample.pitch) * (pitchScale != 1.0f ? pitchFactor : 1.0f));
    int volume = sample.volume;
    if (volumeScale != 1.0f) volume = Truncate(volume * (volumeScale > 1.0f ? 1.0f : volumeScale));
    volume = Truncate(volume * SfxVolumeScale);
    if (sample.pitchRandom > 0.0f) {
        const float x = ZeRandFloat() * sample.pitchRandom;
        // Half the plays go up by x and half go down by x / 2: for x = 0.4 the factor is 1.4 or
        // 0.8. With x at most 1, the lower factor stays at 0.5 or more.
        const float factor = (ZeRandInt() & 1) ? 1.0f + x : 1.0f - x * 0.5f;
        pitch = Truncate(pitch * factor);
    }
    if (sample.volumeRandom != 0.0f) volume = Truncate(volume * (1.0f + ZeRandFloat() * sample.volumeRandom));
    if (row < 0 || row >= AUDIO_FILE_ROWS) return;

    const int vibrationTime = static_cast<int>(sample.vibrationTime);
    const int vibration2 = static_cast<int>(sample.vibration2);
    if (position) {
        const ZeVec3 at = {position[0], position[1], position[2]};
        if (loop)
            ZeSoundPlay3DLoop(&at, row, volume, volume, pitch, vibrationTime, sample.vibrationStrength, vibration2,
                              sample.vibration3);
        else if (priority != 0)
            ZeSoundPlay3DPriority(&at, row, volume, volume, pitch, vibrationTime, sample.vibrationStrength, vibration2,
                                  static_cast<int>(sample.vibration3), priority);
        else
            ZeSoundPlay3D(&at, row, volume, volume, pitch, vibrationTime, sample.vibrationStrength, vibration2,
                          sample.vibration3);
        return;
    }
    // Pan lowers the far side and leaves the near one at full volume: at 16,000 and a pan of 0.25,
    // left is 12,000 and right 16,000.
    const int left = sample.pan >= 0.0f ? Truncate((1.0f - sample.pan) * volume) : volume;
    const int right = sample.pan <= 0.0f ? Truncate((1.0f + sample.pan) * volume) : volume;
    if (loop) {
        // A loop needs a place to be kept alive at: one unit in front of the camera.
        ZeVec3 forward, at;
        // The point is taken anew on each call, so a loop kept alive every frame moves with the
        // camera.
        ZeCameraGetForward(&forward);
        at = {camera.x + forward.x, camera.y + forward.y, camera.z + forward.z};
        ZeSoundPlay3DLoop(&at, row, left, right, pitch, vibrationTime, sample.vibrationStrength, vibration2,
                          sample.vibration3);
        return;
    }
    // With a priority the last vibration value loses its fraction, as it does in the positioned
    // priority call above.
    ZeSoundPlay(row, left, right, pitch, vibrationTime, sample.vibrationStrength, vibration2,
                priority != 0 ? std::trunc(sample.vibration3) : sample.vibration3, priority);
}

void PlaySfxAt(int sample, const float* position) {
    ZeFlowNote("PlaySfxAt", sample);
    PlaySfxEx(sample, position, 1.0f, 1.0f);
}

void PlaySfxByName(const char* name, const float* position) {
    const int sample = SfxFindByName(name);
    ZeFlowNote("PlaySfxByName", sample);
    if (sample >= 0) PlaySfxEx(sample, position, 1.0f, 1.0f);
}

void PlaySfxNamedVolume(const char* name, const float* position, float volume) {
    const int sample = SfxFindByName(name);
    if (sample >= 0) PlaySfxEx(sample, position, volume, 1.0f);
}

// Samples without the loop flag are refused, since a call every frame would start a new voice each
// time.
void PlaySfxLoop(const char* name, const float* position, float value) {
    const int sample = SfxFindByName(name);
    ZeFlowNote("PlaySfxLoop", sample);
    if (sample < 0 || !(AudioSampleTable[sample].flags & SFX_LOOP)) return;
    PlaySfxEx(sample, position, 1.0f, value);
}

// A sample already listed keeps its first entry, and a later position for it is dropped. The
// unnamed parameter is not used.
void LevelSfxAdd(struct WorldInfo* world, const float* position, int, int sample) {
    if (!world || !SampleValid(sample)) return;
    for (int i = 0; i < world->soundListCount; ++i)
        if (world->soundList[i].sample == sample) return;
    if (world->soundListCount >= WORLD_SOUND_LIST_SIZE) {
        ZE_WARNING("LevelSfxAdd - the level's sound list is full (%d sounds): \"%s\" left out", WORLD_SOUND_LIST_SIZE,
                   AudioSampleTable[sample].name ? AudioSampleTable[sample].name : "");
        return;
    }
    WorldSoundEntry& entry = world->soundList[world->soundListCount++];
    entry.sample = static_cast<int16_t>(sample);
    entry.positioned = position != nullptr;
    for (int i = 0; i < 3; ++i) entry.position[i] = position ? position[i] : 0.0f;
    SfxSampleSetAdd(&world->sampleSet, SampleFileRow(AudioSampleTable[sample]));
}

// ---------------------------------------------------------------------------------------------------
// The main routine's steps.

void AudioStopAll() {
    // Scheduled sounds are dropped first, so that none of them starts after the voices were
    // stopped.
    ZeFlowNote("AudioStopAll");
    SfxScheduleClear();
    MusicStop();
    ZeSoundStopAll();
    ZeSoundUpdate();
}

// Leaves the scheduled sounds waiting, unlike AudioStopAll.
void AudioStopVoices() {
    if (SoundOff) return;
    ZeSoundStopAllVoices();
}

// Does not look at the pending flag itself; testing it is the caller's part.
void AudioRequestStep() {
    ZeSoundLoadSampleSet(SfxLoadedSet.words, ZE_SOUND_SAMPLE_SET_WORDS);
    AudioRequestPending = 0;
}

// No work of their own on this platform: the device's frame service runs from the main routine.
void SfxModuleStep() {}
void SfxEventStep(LevelInfo*, int) {}

// --- The scripts' scheduled sounds ---

namespace {

// One waiting request. Times are in the unit of FrameTime, which SfxGameStep subtracts.
struct SfxScheduledPlay {
    int sample;
    int playsLeft;
    float delay;   // until the next play
    float repeat;  // between plays
    int positioned;
    float position[3];
};

SfxScheduledPlay s_scheduled[SFX_SCHEDULED_MAX];
int s_scheduledCount;

}  // namespace

// The name is looked up once, now, and the position is copied, so neither pointer has to outlive
// the call. Unknown names and counts below 1 are dropped without a report.
void SfxPlayScheduled(const char* name, float startDelay, int count, float repeatDelay, const float* position) {
    if (count < 1 || !name) return;
    const int sample = SfxFindByName(name);
    if (sample < 0) return;
    if (s_scheduledCount == SFX_SCHEDULED_MAX) {
        ZeErrorAt("gameaiscript", __LINE__)("PlaySfx: more than %d sounds wait; \"%s\" dropped", SFX_SCHEDULED_MAX,
                                             name);
        return;
    }
    SfxScheduledPlay& play = s_scheduled[s_scheduledCount++];
    play.sample = sample;
    play.playsLeft = count;
    play.delay = startDelay;
    play.repeat = repeatDelay;
    play.positioned = position ? 1 : 0;
    for (int i = 0; i < 3; ++i) play.position[i] = position ? position[i] : 0.0f;
}

void SfxScheduleClear() { s_scheduledCount = 0; }

int SfxScheduledCount() { return s_scheduledCount; }

// Counts the waiting plays down and closes gaps in the same pass. The kept index never passes the
// read index, so no unread entry is overwritten, and the order stays as it was.
void SfxGameStep() {
    int kept = 0;
    for (int i = 0; i < s_scheduledCount; ++i) {
        SfxScheduledPlay play = s_scheduled[i];
        play.delay -= FrameTime;
        // One play a frame at most: a repeat delay of 0 plays once every frame, never in a loop.
        if (play.delay <= 0.0f) {
            PlaySfxAt(play.sample, play.positioned ? play.position : nullptr);
            --play.playsLeft;
            // The overshoot is not carried over, so gaps round up to whole frames: with a frame
            // time of 0.25 and a repeat of 0.3, the next play comes two frames later.
            play.delay = play.repeat;
        }
        if (play.playsLeft > 0) s_scheduled[kept++] = play;
    }
    s_scheduledCount = kept;
}
