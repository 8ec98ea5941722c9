// The pause menu and its confirmations.
#include "frontend/menus/pausemenus.h"

int32_t PauseSlot = -1;

// pending: the pause menu (the menus issue); nothing pauses yet
void PauseMenuOpen(int, int) {}
void PauseMenuStep() {}
