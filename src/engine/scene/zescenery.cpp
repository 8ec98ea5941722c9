#include "engine/scene/zescenery.h"

// pending: the scenery-instance module
void ZeSceneryInstUpdate(const float*, int) {}
