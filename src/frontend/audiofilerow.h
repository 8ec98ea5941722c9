// A row of the audio file table: the sound layer plays files by their row. The game's audio module
// fills the table from the audio configuration and hands it to the sound layer (ZeSoundSetFileTable);
// the static table of streamed pieces uses the same layout.
#pragma once

#include <cstddef>
#include <cstdint>

struct AudioFileRow {
    const char* name;  // the file's name with ".wav" appended; null in the end row
    int32_t rate;      // playback rate in pitch units: 4096 plays at 48,000 Hz, 3763 at 44,100 Hz
    int32_t kind;      // streamed rows: 0 music (loops), 1 cut-scene audio (plays once)
    int32_t id;        // the row number for streamed rows, 4096 + n for the n-th sound-effect file;
                       // the volume (16383) in the static streamed-audio table; -1 in the end row
};

// Rows 0 to 245 are the streamed pieces, in left/right pairs ("_L" then "_R"); sound effects follow.
enum {
    AUDIO_FILE_ROWS = 800,
    AUDIO_STREAMED_ROWS = 246,
};
