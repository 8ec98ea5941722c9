// Bodies of the AI system's services that are not built yet.
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisteer.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameai.h"
#include "actors/ai/gameaiscript.h"
#include "actors/creature.h"
#include "actors/gameobject.h"


// pending: the second game vocabulary's creature creation; no creature is made
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
