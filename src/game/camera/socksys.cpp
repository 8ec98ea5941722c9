#include "game/camera/socksys.h"

// pending: the camera rails; no level has socks yet, so there is nothing to copy into
void SockSysLevelValueSet(SockSys*, SockLevelField, float) {}
