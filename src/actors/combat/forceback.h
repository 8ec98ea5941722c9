// The force push-back: one character at a time pushes every other living object out of a circle round it.
#pragma once

struct GameObject;

// The character starts pushing with the radius (replacing any earlier caster); a null character stops.
void ForceBackStart(GameObject* caster, float radius);
void ForceBackStop();
// The current caster, null none.
GameObject* ForceBackCaster();
// The push-back's frame step: every other used, active, living object without GOS_DONT_PUSH inside the
// circle (measured horizontally) gets a one-frame push out to it. A caster that left play ends it.
void ForceBackUpdate();
