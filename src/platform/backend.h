// How the stand-in layer picks its back ends, the way SDL picks its drivers. Every interface (window,
// Direct3D device, sound, input, video) has a small table of back ends, each {name, is-available test,
// create}; each time the interface starts (a window class is first registered, a Direct3D object, sound
// device or input object is made, a movie is opened) it takes, in this order:
//   1. the back end named by PlatBackEndSelect (tests and tools);
//   2. "null" when the program runs headless (PlatHeadlessSet);
//   3. the back end named by the interface's environment variable (ZE_WINDOW_DRIVER, ZE_D3D_DRIVER,
//      ZE_SOUND_DRIVER, ZE_INPUT_DRIVER, ZE_VIDEO_DRIVER); a name the interface does not have is
//      reported and ignored;
//   4. the first available back end of the table; without a display, "null".
// A back end named in 1 or 3 that cannot run or fails to start is reported, and the start fails: no other
// back end is tried in its place. "null" is the headless, deterministic back end that tests script.
#pragma once

enum PlatInterface {
    PLAT_WINDOW,
    PLAT_D3D,
    PLAT_SOUND,
    PLAT_INPUT,
    PLAT_VIDEO,
    PLAT_INTERFACE_COUNT
};

// Runs every interface on its null back end unless a back end is selected by name. Set once at start-up,
// before the first start.
void PlatHeadlessSet(int headless);
int PlatHeadless();
// 1 when a display server is named in the environment (X11 or Wayland).
int PlatDisplayPresent();
// 1 when nobody sits at the display: ZE_UNATTENDED is set to anything but "" or "0". Message boxes are
// then only written to the log, so that a test run or a script never waits on a click.
int PlatUnattended();

// Names the back end the interface takes from its next start on ("null", "sdl", "gl", "ffmpeg"); null
// or "" goes back to the automatic choice. Returns 1, or 0 when the interface has no back end of that
// name or it cannot run here (reported; the choice stays as it was).
int PlatBackEndSelect(PlatInterface which, const char* name);
// The name of the back end the interface's last start took; "" before its first start or after a start
// that failed.
const char* PlatBackEndName(PlatInterface which);
// The environment variable that names the interface's back end.
const char* PlatBackEndVariable(PlatInterface which);
