// The controls screen.
#include "frontend/menus/controlsetup.h"

// pending: the controls screen (the menus issue); it opens nothing yet
int ControlSetupScreen(int, int, int, int, int, int) { return 0; }
