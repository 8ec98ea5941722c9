// The start-up screens are not built yet: the sequence returns at once.
#include "frontend/hud/hud.h"

// pending: the start-up screens (the saves, text and start-up issue)
void StartupScreensRun() {}
