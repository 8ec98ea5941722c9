// The game's sounds: a sample for every effect the running code looks up (the game-sound module's name
// table), the bank of their WAV files, and the music pieces the titles, the credits, the hub, the status
// screens and the first chapter play.
#include <set>

#include "frontend/audio/gamesounds.h"
#include "frontend/audio/music.h"
#include "sampleworld/content.h"
#include "sampleworld/layout.h"
#include "support/audio_files.h"

namespace {

// Effects the level flow, the level objects and the characters play by name outside the game-sound
// table, the ones the story level's text names (its doors and its crate), the creatures' death cry and the
// fighter craft's laser.
const char* const NAMED_SOUNDS[] = {"WipeScreen", "CoinDropG",  "CoinDropS",     "TamoSingle", "ZD-Loop",
                                    "DoorClose",  "DPanelDis",  "DoorOpen",      "CratePush",  "CrateDone",
                                    "crate_land", "CharacterSwap", STORY.creatureDieSound, "FighterLaser"};

// Effects loaded for every level: walking, coins, doors, the creatures' death cry and the fighter craft's
// laser (a type text's own sounds and a bolt's fire sound join no level's list).
const char* const GLOBAL_SOUNDS[] = {"Jump",     "FS_JLandS", "FS_JLandM",  "CoinDropG",           "CoinDropS",
                                     "TamoSingle", "DoorOpen", "DoorClose", STORY.creatureDieSound, "FighterLaser"};

// The pieces played: titles, credits, the hub, the status screens and the first chapter's quiet and action
// pieces, and the ambience the hub and the first chapter play instead while the music option is off.
const int MUSIC_PIECES[] = {0, 2, 4, 6, 12, 14, 16, 18};

std::string FileOf(const std::string& name) { return "sfx_" + name; }

}  // namespace

void SampleAudio(std::vector<SampleWorldFile>* files) {
    std::vector<AudioCfgSample> samples;
    std::set<std::string> seen;
    const std::set<std::string> global(std::begin(GLOBAL_SOUNDS), std::end(GLOBAL_SOUNDS));
    auto add = [&](const char* name) {
        if (!name || !name[0] || !seen.insert(name).second) return;
        samples.push_back({name, FileOf(name), global.count(name) ? "global" : ""});
    };
    for (const char* name : GameSoundNames) add(name);
    for (const char* name : NAMED_SOUNDS) add(name);
    std::vector<AudioCfgGroup> groups = {{"Landing", {"FS_JLandS", "FS_JLandM"}}};
    SampleAdd(files, "Audio/Audio.cfg", AudioConfigText(samples, groups).text);
    SampleAdd(files, "Audio/_SoundFX/sfx.dat", AudioBankImage(samples).bytes);

    // Each piece is a pair of rows, left then right ("Audio\_Music\music000_L"), each a WAV file.
    for (int piece : MUSIC_PIECES)
        for (int channel = 0; channel < 2; ++channel)
            SampleAdd(files, std::string(MusicTrackTable[piece + channel].name) + ".wav",
                      AudioConstantWav(44100, 2000, int16_t(channel ? 3000 : 2000)));
}
