// The AI system's start step at a level start (see aiscript.h): every character of the level's table and
// the level itself get their scripts afresh, before the scripts are resolved against the level.
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"

void AISysLevelStart(AISysLevel* level) {
    if (!level) return;
    uint64_t reported[4] = {};  // placements whose script was reported missing, one bit each
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!(object->stateFlags & GOS_USED)) continue;
        AICharacter* ai = &object->ai;
        const int placement = ai->levelCharacterIndex;
        if (placement == 0xff || placement >= level->levelCharacterCount) {
            AIScriptRestart(&ai->instance);
            continue;
        }
        AILevelCharacter* record = &level->levelCharacters[placement];
        AIScript* script = AIScriptFind(level, record->scriptName);
        const uint64_t bit = uint64_t(1) << (placement & 63);
        if (!script && !(reported[placement >> 6] & bit)) {
            reported[placement >> 6] |= bit;
            ZE_WARNING("AISysLevelStart: character \"%s\" names the script \"%s\", which no list holds; it runs none",
                       record->name, record->scriptName);
        }
        AIScriptAssign(level, ai, &ai->instance, record, script, nullptr);
    }
    AIScriptAssign(level, nullptr, AISysLevelInstance(level), nullptr, AIScriptLevelOwn(level), nullptr);
}
