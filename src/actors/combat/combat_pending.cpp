// Bodies of the combat family's steps that are not built yet, and claim nothing they did not do.
#include "actors/combat/forceback.h"

// pending: the force push-back (the second game-vocabulary issue); nobody is pushed
void ForceBackUpdate() {}
