// The legal screen's scene ("stuff\pc_legal.gsc" and its translations): a special named "legal" whose
// object is one quad of a plain colour, 2 units in front of the special's origin (+z), wide enough to
// fill the view of a camera standing at that origin. Test code only: no test-framework calls.
#pragma once

#include <cstdint>

#include "support/scene_files.h"

// colour: A8R8G8B8.
FixtureScene FixtureLegalScene(uint32_t colour = 0xFFFF0000);
