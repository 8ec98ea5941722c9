// The progress along the level's camera rails that the dogfight and the races read.
#include "actors/gameobject_record.h"
#include "game/camera/socksys.h"
#include "game/levels/levelsteps.h"
#include "game/world/worldinfo.h"

float LevelRailProgress(const GameObject* character) {
    if (!character || !WorldInfo || !WorldInfo->rails || character->railPos.sock < 0) return 0.0f;
    return SockDistanceAlong(WorldInfo->rails, &character->railPos);
}
