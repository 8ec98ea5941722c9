// The legal screen's scene ("stuff\pc_legal.gsc" and its translations): a special named "legal" whose
// object is one quad of a plain colour, 2 units in front of the special's origin (+z), wide enough to
// fill the view of a camera standing at that origin, and, when given, its words: a picture on a second
// quad just in front of the first, across the middle of that camera's view. Test code only: no
// test-framework calls.
#pragma once

#include <cstdint>
#include <string>

#include "support/scene_files.h"

// colour: A8R8G8B8. words: a ".dds" image, or empty for none; its quad is four times as wide as high (a
// picture of that shape fills it) and, in a 4:3 view, nine tenths of the view's width.
FixtureScene FixtureLegalScene(uint32_t colour = 0xFFFF0000, const std::string& words = "");
