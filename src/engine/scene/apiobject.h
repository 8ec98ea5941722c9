// The character model interface.
#pragma once

#include <cstdint>

typedef void (*ZeCharacterLightingCallback)(void* context);
void APICharacterSysInit(uint8_t** cursor, uint8_t* end, int types, int models, int slots, int joints,
                         void* typeTable, ZeCharacterLightingCallback lighting);
void APICharacterStoreRewind();
