// The character model interface.
#pragma once

#include <cstdint>

// The lighting of each character drawn is the hook index's character.lighting (engine/core/zehooks.h).
void APICharacterSysInit(uint8_t** cursor, uint8_t* end, int types, int models, int slots, int joints,
                         void* typeTable);
void APICharacterStoreRewind();
