// Ripple effects on water (RippleEffectSpawn, effects.h): a pool of RIPPLES ground-aligned quads with the
// record's material, each growing from its start to its end radius and passing from its start to its end
// colour over its life. Main thread.
#pragma once

#include <cstdint>

enum { RIPPLES = 16 };

// Each frame: the ripples age by the frame time; those past their life go.
void RipplesUpdate(float frameTime);
// The main pass, after the level's render: each ripple's quad.
void RipplesDraw();
// Each level start and world release: no ripple (their records are the world's).
void RipplesClear();
// The ripples showing, and one's radius and colour (r, g, b, a) now; 0 for an index outside them.
int RippleCount();
int RippleLook(int index, float* radius, uint8_t colour[4]);
