// Physical effect parts, bolts, thrown pieces and shock waves, and the combat passes: what the game
// flow calls each frame. The characters code builds them.
#pragma once

struct PartSpawnDesc;
struct Part;

void PartUpdate(float frameTime);
// keep: non-zero keeps off-screen parts (the game passes GamePaused).
void PartDraw(int keep);
Part* PartSpawn(const PartSpawnDesc* desc);
void PartKill(Part* part, int how);
void BoltsDraw();
// The four shock-wave slots of thrown pieces and landings.
void TimedRampSlotsUpdate();
// The combat step: the flight of active bolts.
void CombatUpdate();
