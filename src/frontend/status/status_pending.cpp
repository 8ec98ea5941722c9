// Bodies of the status screen that are not built yet. The steps the loops' tests watch announce themselves
// (engine/core/zeflow.h).
#include "engine/core/zeflow.h"
#include "frontend/hud/hud.h"

// pending: the status screen (the HUD issue)
void StatusScreenReset(int area, int) { ZeFlowNote("StatusScreenReset", area); }
void StatusPartyHook(int, int, int) { ZeFlowNote("StatusPartyHook"); }
