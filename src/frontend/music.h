// Music tracks and the level's music choice. The front-end issue builds them.
#pragma once

#include "frontend/dynamicmusic.h"

struct StreamedAudioRow;

extern const StreamedAudioRow* const MusicTrackTable;
void MusicTrackTableSet(const StreamedAudioRow* table);
// Asks for a piece (the row of its left channel); -1 asks for none.
void MusicStart(int piece);
void MusicUpdate(float frameTime);
// The music layer's state (4: playing).
int MusicCurrentState();
// A cut scene's music: start (mode 11 or 13), start without music, and ready once it plays.
void CutSceneMusicStart(int music, int mode, void* instance);
void CutSceneNoMusicStart(void* instance, int mode);
int CutSceneMusicReady();
