// The course's rules for the players' craft in a vehicle level: a craft stays on the course its camera rail
// runs along, and two players' craft stay near enough together for the camera to show both. Main thread.
#pragma once

struct GameObject;

// Two players' craft stay within this distance of each other along the course: the course camera shows the
// further of two craft this far apart at about half the width it shows one craft at, or more.
constexpr float CRAFT_TRAIL_REACH = 10.0f;

// A craft of the party in a vehicle level stays on its rail, however it is steered: across, between the
// sides of the rail's tube (its body inside them), and along, between the rail's ends, unless it passes
// onto another rail there. The velocity that took it out loses its part across the side, so that the craft
// slides along it. Its place on the rails must be last frame's (the step runs before the rail tracking).
void CraftHoldOnCourse(GameObject* craft);
// A craft put beside another (the leash's pull, a join): across the course from it, toward the course's
// middle, clear of it, flying its way at its speed. Without rails, beside it along x.
void CraftPlaceBeside(GameObject* craft, const GameObject* other);
// The frame's step after the party has moved, with both players flying on the same rail: a craft whose
// player's stick rests while the other's does not keeps the other's pace along the rail (its velocity along
// the rail becomes the other's), and a craft more than CRAFT_TRAIL_REACH behind the other along it is put
// beside the other. Not in a cut scene or while the menus hold the players.
void CraftsTogetherStep();
