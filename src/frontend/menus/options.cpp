// The options record's two copies and its apply steps.
#include "frontend/menus/options.h"

#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"

namespace {
// Music on; the level values a level's tuning starts from.
constexpr OptionsRecord OPTIONS_START = {1, 0, 8, 6, 0, 0, {0, 0}, 0, 0, {0, 0}};

// A level value in tenths as a volume scale, 0 to 1.
float VolumeScale(uint8_t level) {
    const float scale = level / 10.0f;
    return scale > 1.0f ? 1.0f : scale;
}
}  // namespace

OptionsRecord OptionsWorking = OPTIONS_START;
OptionsRecord OptionsSaved = OPTIONS_START;

void OptionsReset() { OptionsWorking = OptionsSaved = OPTIONS_START; }

void OptionsApply(const OptionsRecord* record) {
    if (!record) return;
    // Music: level value A; the streams take a new scale at once.
    const float music = VolumeScale(record->levelA);
    if (music != MusicVolumeScale) {
        MusicVolumeScale = music;
        MusicVolumesApply();
    }
    // Effects: level value B.
    SfxVolumeScale = VolumeScale(record->levelB);
}
