// pending: the force-objects module; no level has force objects yet, so every look-up finds none and
// there is nothing to restart or save.
#include "game/objects/force.h"

ForceObject* ForceObjectFind(struct WorldInfo*, const char*, const ZeSpecial*) { return nullptr; }
void ForceObjectRestart(struct WorldInfo*, ForceObject*) {}
void ForceObjectsRestart(struct WorldInfo*) {}
void SaveForceObjectStates(struct WorldInfo*) {}
ForceObject* ForceObjectAt(struct WorldInfo*, int) { return nullptr; }
int ForceObjectGroup(struct WorldInfo*, const ForceObject*) { return -1; }
int ForceGroupKind(struct WorldInfo*, int) { return -1; }
void ForceArenaInit(struct WorldInfo*) {}
void ForceObjectsReset(struct WorldInfo*) {}
void CharacterActionCancel(GameObject*, int) {}
void ForceObjectsLateRestart(struct WorldInfo*) {}
void ForceObjectFinish(ForceObject*, int, int) {}
