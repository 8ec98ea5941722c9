// The force push-back: one character at a time pushes every other living object out of a circle round it.
#pragma once

// The push-back's frame step: every other used, active, living object inside the circle is pushed out to
// it this frame.
void ForceBackUpdate();
