// The controls screen: each of the two players binds the eleven game actions to a key or to a control of
// one of two joysticks. It runs its own loop over the frozen game until the player leaves with Escape, and
// edits the control maps of the input layer (ZeControlMaps) in place.
#pragma once

// Opens the screen: (0, 0, 0, 0, 1, filter) from the title and pause menus. It returns at once, showing
// nothing, when the second argument is non-zero or the fifth is 0, or without a keyboard record; filter is
// the input layer's selection word kept after the screen. -> 0.
int ControlSetupScreen(int a, int b, int c, int d, int e, int filter);
