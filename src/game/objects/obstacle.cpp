// Level objects and doors (see obstacle.h).
#include "game/objects/obstacle.h"

#include "engine/core/zestring.h"
#include "game/world/worldinfo.h"

LevelObject* FindLevelObject(struct WorldInfo* world, const char* name) {
    if (!world || !name) return nullptr;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object))
        if (ZeStrICmp(object->name, name) == 0) return object;
    return nullptr;
}

int LevelObjectIndex(struct WorldInfo* world, const LevelObject* wanted) {
    if (!world || !wanted) return -1;
    LevelObject* object = world->levelObjects;
    for (int i = 0; object && i < world->levelObjectCount; ++i, object = LevelObjectNext(object))
        if (object == wanted) return i;
    return -1;
}

// pending: the level-object states; nothing is saved or restored yet
void SaveLevelObjectStates(struct WorldInfo*) {}
void RestoreLevelObjectStates(struct WorldInfo*) {}
// pending: the panel look-up; no panel is paired yet
LevelObject* LevelObjectPanelFind(struct WorldInfo*, const GameObject*) { return nullptr; }
