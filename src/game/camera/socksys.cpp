#include "game/camera/socksys.h"

// pending: the camera rails; no level has socks yet, so there is nothing to copy into
void SockSysLevelValueSet(SockSys*, SockLevelField, float) {}
// pending: the camera rails (the camera issue); no level has rails
SockSys* SockSysCreate(uint8_t**, uint8_t*, ZeGScn*) { return nullptr; }
void SockSysReadBlocks(SockSys*, ConfigRange, const SockPlayTypeKey*) {}
void SockSysBuildInfo(SockSys*, uint8_t**, uint8_t*) {}
