#include "game/world/gameservices.h"

#include "game/world/gameflow.h"

uint8_t GameDeferredFlags = 0;
int32_t GameFailureFlags[2] = {0, 0};
int32_t VehicleLevel = 0;

void GameModeRestart(int mode) { NextMode = mode; }
