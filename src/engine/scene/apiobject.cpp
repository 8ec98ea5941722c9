#include "engine/scene/apiobject.h"

// pending: the character model interface
void APICharacterSysInit(uint8_t**, uint8_t*, int, int, int, int, void*) {}
void APICharacterStoreRewind() {}
