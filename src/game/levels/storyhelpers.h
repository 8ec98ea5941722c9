// What the story levels' rows share beyond the level framework: look-ups by name into the shared slots,
// sound roles, the players' tests and the level endings of the story and of free play. Main thread.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/gamesounds.h"

struct AITriggerArea;
struct AILocator;
struct ForceObject;
struct GameObject;
struct LevelObject;
struct ScriptMessage;

// --- Look-ups in the playing world ---

// Each name into LevelForceSlots / LevelObjectSlots from first on (null where missing).
void ForceSlotsFind(const char* const* names, int count, int first);
void ObjectSlotsFind(const char* const* names, int count, int first);
ForceObject* ForceFindNamed(const char* name);
LevelObject* ObjectFindNamed(const char* name);
// The level scene's special; 1 when found (the handle empty otherwise).
int SpecialFind(const char* name, ZeSpecial* handle);
AITriggerArea* AreaFindNamed(const char* name);
AILocator* LocatorFindNamed(const char* name);

// --- Sounds by role (the names in gamesounds.h) ---

// The role's sample id, -1 when the audio configuration lacks it (looked up at a row's init).
int SoundRoleId(GameSound role);
// A one-shot sound at a position (nothing for an id below 0).
void SoundPlayAt(int sound, const ZeVec3& position);
// The role's looping sound at a position (null: not positioned), kept going while called every frame.
void SoundLoopAt(GameSound role, const ZeVec3* position);
void SoundLoopAtSpecial(GameSound role, const ZeSpecial* special);

// --- Tests ---

// A force object hit or worked: any of its flags 0x101.
int ForceHit(const ForceObject* object);
// The special's animation: playing; stopped beyond frame 1.0; its frame (0 without animation).
int SpecialPlaying(const ZeSpecial* special);
int SpecialStoppedBeyondStart(const ZeSpecial* special);
float SpecialFrame(const ZeSpecial* special);
// The object stands in the area (its bit in the area's occupancy mask); 0 for a null area or object.
int InArea(const AITriggerArea* area, const GameObject* object);
// The players' characters (slots 0 and 1), null when absent.
GameObject* PlayerCharacter(int player);

// --- Exits by the exit record ---

struct LevelExitRecord;
// The exit choice of the rows that choose by the exit record (2, 89, 90, 92, 109, 120): ExitLevelChoice
// from the record's section, value and flags (and the position, for the rows that then choose by the
// back-exit area); a section of 255 leaves the choice where the row says so.
void ExitChooseByRecord(int level, const LevelExitRecord& record, const ZeVec3& position);
// Their late update: the exit query with the record, then the choice.
void LevelExitRecordLateUpdate();

// --- Endings ---

// Free play: LevelEndPickNext; story: the direct ending to level next.
void StoryLevelEnd(int next);
// Free play: LevelEndPickNext; story: the cut scene (started once).
void StoryLevelEndByCutScene(int id);
// The whole seconds a HUD countdown shows for the time left: rounded up, so that a countdown set to 45.0
// shows 45 (not 46) and its last second shows 1.
int CountdownSecondsShown(float seconds);
// A cached variable's value, 0.0 for none.
float VarValue(const ScriptMessage* variable);
void VarSet(ScriptMessage* variable, float value);
