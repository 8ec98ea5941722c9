// The special-object tests the game's AI modules share (special nodes and path-connection controllers).
#pragma once

#include "engine/scene/zespecial.h"

// True when the two handles name the same special.
bool GameAISameSpecial(const ZeSpecial& a, const ZeSpecial& b);
