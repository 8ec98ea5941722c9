// The special-object tests the game's AI modules share (special nodes and path-connection controllers).
#pragma once

#include "engine/scene/zespecial.h"

// pending: ZeSpecialVisible (the AI path issue's special queries) replaces this
// True while the special shows: its instance's shown bit (older form) or the record's visible bit.
bool GameAISpecialShown(const ZeSpecial& handle);
// True when the two handles name the same special.
bool GameAISameSpecial(const ZeSpecial& a, const ZeSpecial& b);
