// Animation curves and clips.
#pragma once

void ZeAnimModuleReset(int value);
