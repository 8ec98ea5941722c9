// Bodies of the combat steps that are not built yet: no bolt flies, no thrown piece hits, no shock wave
// grows, no melee step or force effect acts, and nothing claims otherwise.
#include "actors/combat/bolts.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/melee.h"
#include "actors/combat/shockwave.h"
#include "actors/combat/thrown.h"
#include "actors/gameobject_record.h"

// pending: the force push-back (the second game-vocabulary issue); nobody is pushed
void ForceBackUpdate() {}
