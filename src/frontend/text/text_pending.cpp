// The language texts and the credits are not built yet: no text is loaded and the credits read nothing.
#include "frontend/hub/hub.h"
#include "frontend/hud/hud.h"

// pending: the language text (the saves, text and start-up issue)
const char* GameTextTable[1252] = {};

// pending: the credits (the saves, text and start-up issue)
void CreditsLoad(uint8_t**, uint8_t**) {}
