// Force objects: the marked scene objects characters work on with the force power or strike. The
// force-objects module builds them; the level objects, door triggers and tubes read them.
#pragma once

#include <cstdint>

#include "engine/scene/zespecial.h"

struct WorldInfo;
struct GameObject;

// ForceObject flags read outside the module.
enum : uint16_t {
    FOF_COMPLETED = 0x1,
    FOF_USED_UP = 0x100,
};

enum {
    FORCE_CLUSTERS = 192,           // force groups
    FORCE_GROUP_SHARED_SOUNDS = 8,  // the kind of group whose members share their sounds
};

// The three sounds of a force object.
enum { FORCE_SFX_PROCESS, FORCE_SFX_COMPLETE, FORCE_SFX_RETURN, FORCE_SFX_COUNT };

// pending: the force-objects module; the fields the level objects and the level text's readers read
struct ForceObject {
    const char* name;
    ZeSpecial special;
    uint16_t flags;
    int32_t sounds[FORCE_SFX_COUNT];  // -1 none
};

// The force object of a scene instance (instance given) or of a name; null when the world has none.
ForceObject* ForceObjectFind(struct WorldInfo* world, const char* name, const ZeSpecial* instance);
// Restarts one force object (a level object's part tied to it).
void ForceObjectRestart(struct WorldInfo* world, ForceObject* object);
void ForceObjectsRestart(struct WorldInfo* world);
// The force-object late restart (deferred level events, after ForceObjectsRestart).
void ForceObjectsLateRestart(struct WorldInfo* world);
// The force system's finish step on one object.
void ForceObjectFinish(ForceObject* object, int a, int b);
// Carves the world's force arena (level load).
void ForceArenaInit(struct WorldInfo* world);
// Builds the world's force objects from its special-object records (level load).
void ForceObjectsReset(struct WorldInfo* world);
void SaveForceObjectStates(struct WorldInfo* world);
// The world's force objects in order: null past the last.
ForceObject* ForceObjectAt(struct WorldInfo* world, int index);
// The force group (cluster) an object belongs to, -1 none, and a group's kind.
int ForceObjectGroup(struct WorldInfo* world, const ForceObject* object);
int ForceGroupKind(struct WorldInfo* world, int group);
// Ends a character's special action (9 to 40): lets go what it holds and leaves it in no action.
void CharacterActionCancel(GameObject* character, int flag);
