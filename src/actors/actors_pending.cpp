// Bodies of the characters code's services that are not built yet: each does the least that keeps the
// game flow correct (nothing happens, nothing is found) and claims nothing it did not do. The party steps
// the level end chooses between announce themselves (engine/core/zeflow.h), so its tests see the choice.
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "engine/core/zeflow.h"

// pending: the per-frame character-type step (the race craft's engine pitches: the craft controls)
void CharacterTypesUpdate() {}
