// Scene files and scene loading.
#pragma once

void ZeGScnModuleReset(int value);
void ZeGScnAnimate(float frames);
