// Bodies of the combat family's steps that are not built yet, and claim nothing they did not do.
#include "actors/combat/forceback.h"

