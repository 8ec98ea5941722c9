// Rolling boulders: level 103 rolls up to three balls down its slopes, each followed by a part that bolts,
// rings and thrown pieces hit; the script action BoulderSection (GameAIActBoulderSection, declared with
// the game's actions) makes a character attack the nearest.
#pragma once

struct Part;

enum { BOULDERS = 3 };

// The per-frame callback that marks a part as a rolling boulder: the part follows its ball special, takes
// its velocity from the ball's motion from an age of 1.0 on, and dies when the ball's animation has run
// out. A part that is not one of the three boulders is killed.
void BoulderObjectCallback(Part* part);
// A boulder that was hit: its ball stops and hides, its part is killed and its place is free for the next
// start. Any other part: nothing.
void BoulderHit(Part* part);
// The boulder part of index i (0 to 2), null when none rolls.
Part* BoulderPart(int i);

// Level 103's callbacks: the pod, the balls and the stop, the level end, the boulders every 8 seconds.
void Level103Init();
void Level103Update();

// Each level start: no boulder, no ball.
void BouldersClear();
