// The level's music choice: the quiet and action pieces of the story levels, the ambience pieces that
// the music option plays instead, and the special levels' own rules.
#pragma once

// The level-sound step, every frame during play: 1 when a special level asks to keep the current music.
int DynamicMusicUpdate();
// The level start: clears the level's music words and takes the level's rows from its music word.
void DynamicMusicReset();
// The options menu closed: switches between music and ambience when the music option changed.
void MusicOptionChanged();
