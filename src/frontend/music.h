// Music tracks and the level's music choice. The front-end issue builds them.
#pragma once

struct StreamedAudioRow;

extern const StreamedAudioRow* const MusicTrackTable;
void MusicTrackTableSet(const StreamedAudioRow* table);
// Asks for a piece (the row of its left channel); -1 asks for none.
void MusicStart(int piece);
void MusicUpdate(float frameTime);
// 1 when a special level asks to keep the current music.
int DynamicMusicUpdate();
