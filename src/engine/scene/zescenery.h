// Scenery instances.
#pragma once

void ZeSceneryInstUpdate(const float* positions, int count);
