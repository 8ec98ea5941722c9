// How the stand-in layer picks its back ends. Every interface (window, Direct3D device, sound, input,
// video) keeps a small table of back ends, each {name, is-available test, create}; start-up takes the
// first available one, or the one an option names. "null" is the headless, deterministic back end that
// tests use; it is chosen for every interface when the program runs headless or has no display.
#pragma once

struct PlatBackEnd {
    const char* name;
    int (*available)();  // 1 when the back end can run on this machine
    void* (*create)();   // the interface's operation table, or null when the back end fails to start
};

// Runs every interface headless (the null back ends). Set once at start-up, before the first choice.
void PlatHeadlessSet(int headless);
int PlatHeadless();
// 1 when a display server is named in the environment (X11 or Wayland).
int PlatDisplayPresent();

// Picks from a table of count back ends: the one named "null" when headless, else the first available
// one. Returns the chosen row and its operation table through ops; null when none starts (reported).
const PlatBackEnd* PlatBackEndChoose(const char* interfaceName, const PlatBackEnd* table, int count, void** ops);
