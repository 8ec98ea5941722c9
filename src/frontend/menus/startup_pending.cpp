// The start-up screens are not built yet: the sequence returns at once.
#include "frontend/hud/hud.h"
#include "frontend/menus/startup.h"

// pending: the start-up screens (the saves, text and start-up issue)
void StartupScreensRun() {}

// pending: the start-up font (the saves, text and start-up issue); until then the editors print no text
ZeFont* StartupFont() { return nullptr; }
