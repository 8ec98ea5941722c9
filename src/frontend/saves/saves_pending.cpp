// The save layer is not built yet: no slot holds a save.
#include "frontend/hub/hub.h"

// pending: the save layer (the saves, text and start-up issue)
int SaveSlotScan() { return 0; }
