// Rolling boulders: the parts the level logic rolls down its slopes. Bolts, rings and thrown pieces hit
// them.
#pragma once

struct Part;

// The per-frame callback that marks a part as a rolling boulder.
void BoulderObjectCallback(Part* part);
// A boulder that was hit: it stops and is let go.
void BoulderHit(Part* part);
