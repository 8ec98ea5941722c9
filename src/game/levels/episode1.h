// The story levels of the first episode: their level-table callbacks (rows 2 to 4, 8 to 11, 18 to 20, 37
// to 41, 45 to 49) and the coin door that level 94 shares with level 2.
#pragma once

#include <cstdint>

struct ForceObject;

void Level2Init();
void Level2Update();
void Level3Init();
void Level3LateUpdate();
void Level4Init();
void Level4LateUpdate();
void Level8Init();
void Level8Update();
void Level9Init();
void Level9ModeStart();
void Level9Update();
void Level11Init();
void Level19Init();
void Level19LateUpdate();
void Level20Init();
void Level37Init();
void Level37ModeStart();
void Level37Update();
void Level37LateUpdate();
void Level38Init();
void Level38LateUpdate();
void Level39Init();
void Level39Update();
void Level40Init();
void Level40ModeStart();
void Level41Init();
void Level41ModeStart();
void Level41Update();
void Level41Draw();
void Level45Init();
void Level45Update();
void Level45Draw();
void Level46Init();
void Level46Update();
void Level47Init();
void Level47LateUpdate();
void Level48Init();
void Level48Update();
void Level49Init();
void Level49Update();
void Level49Draw();
// The late update of the levels whose only late work is the exit choice by the back-exit area.
void LevelExitLateUpdate();

// The coin door: while its animation plays, each entry of its frame into [35.0, 36.0) from below clears
// bit 0 of LevelSoundLatches, which then plays the door-rise sound once and is set again.
void CoinDoorStep(const ForceObject* door, uint8_t* windowByte, int riseSound);

// Each level start: the module's per-level state cleared.
void EpisodeOneClear();
