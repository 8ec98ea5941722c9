// The device core: the one Direct3D device object, ZeD3DCore. It creates the device for the window or a
// full-screen mode (falling back to 640 x 480 at 60 Hz, fatal when that fails too), switches the
// resolution, and handles a lost device by releasing every default-pool object, resetting and
// restoring. Every frame is drawn into the scene texture (a render-target texture of the back buffer's
// size and format), render target 0 after each create and reset; the present step copies it to the
// back buffer.
#pragma once

#include <cstdint>

#include "engine/core/zehooks.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"

struct ZeD3DCore {
    IDirect3D9* d3d;
    D3DCAPS9 caps;  // read after every create or reset
    ID3DXFont* debugFont;  // "Arial", height 14
    D3DPRESENT_PARAMETERS presentation;
    D3DDISPLAYMODE desktop;  // read at initialisation
    IDirect3DSurface9* backBuffer;
    IDirect3DSurface9* depthStencil;
    IDirect3DSurface9* surfaces[2];  // two further surfaces, released with the others
    D3DDISPLAYMODE* modes32;  // every adapter mode in X8R8G8B8
    int modeCount32;
    D3DDISPLAYMODE* modes16;  // every adapter mode in R5G6B5
    int modeCount16;
    uint8_t forceSoftwareVertexProcessing;
    uint8_t useReferenceRasteriser;
    int windowed;
    int clientWidth;   // 1024 x 768 from the entry point
    int clientHeight;
    int forcedRefresh;  // 0: choose
    DWORD fillMode;     // a D3DFILL value
    void* window;       // the game window
};

ZeD3DCore* ZeD3DCoreGet();

// The current render target's size in pixels and its integer halves.
extern int ZeScreenWidth;
extern int ZeScreenHeight;
extern int ZeScreenHalfWidth;
extern int ZeScreenHalfHeight;
// Sets the four (the device create and reset, the render-target switch).
void ZeScreenSizeSet(int width, int height);

// The scene texture and its level-0 surface (null while there is no device).
IDirect3DTexture9* ZeD3DSceneTexture();
IDirect3DSurface9* ZeD3DSceneSurface();

// The frame's target: the scene surface, or while tone mapping draws the frame into a floating-point
// image, that image's surface. The screen switch (tid 1) goes to it.
IDirect3DSurface9* ZeD3DFrameSurface();
typedef void (*ZeD3DFrameStep)();

// The pixels the frame's full-screen passes wrote (bloom, tone mapping, the copy out and the present's copy of
// the scene texture), counted from their targets' sizes: shaded by a quad (once per pass of its technique),
// cleared, or copied. The frame's own drawing is not counted. Running totals: read them around the frames.
struct ZeFramePassPixels {
    uint64_t shaded;
    uint64_t cleared;
    uint64_t copied;
};
ZeFramePassPixels* ZeD3DFramePassPixels();
// Registers a frame image (null: none) and makes it the frame's target (render target 0 with the core's
// depth-stencil surface). copyOut draws the image into the scene surface for a frame whose own step did
// not (called by the present while the image is still the frame's target).
void ZeD3DSetFrameTarget(IDirect3DSurface9* image, ZeD3DFrameStep copyOut);
// While an image is registered: 1 makes it the frame's target, 0 the scene surface (render target 0
// follows). The present makes it the target again after presenting.
void ZeD3DUseFrameImage(int on);
int ZeD3DFrameImageInUse();

// Set-up by the entry point before ZeD3DCoreInit. The device is tested and reset only while the window
// is active: the entry point tells the core when that changes (active at start).
void ZeD3DCoreSetWindowActive(int active);
// The device core's platform set-up step of the hardware start-up.
void ZePlatformSetup();
void ZeD3DCoreSetWindow(void* window);
void ZeD3DCoreSetClientSize(int width, int height, int refresh);
void ZeD3DCoreSetWindowed(int windowed);
// Whether the cursor stays visible over the window: 0, the game draws no system cursor.
int ZeD3DCursorTest();

// What the core needs of the program's window (fitting it to a client size, the close request after a
// fatal device state) is in the hook index (engine/core/zehooks.h), installed by the entry point.
// Asks the window to close (after a fatal device state); counted, also when no operation is installed.
void ZeD3DCoreRequestClose();
int ZeD3DCloseRequests();

// Runs once after the window exists: the Direct3D object, desktop mode, mode lists, the device, the
// debug font and the surfaces. Returns 1, or 0 when no device could be made (reported).
int ZeD3DCoreInit();
// Creates the device when there is none, else tests the cooperative level and resets as it asks;
// then makes the scene texture render target 0. Returns 1 when a device exists afterwards.
int ZeD3DCoreReset(ZeD3DCore* core);
// The highest refresh below 95 Hz of the modes of exactly width x height (X8R8G8B8 first, then R5G6B5),
// in one static record; null (reported) when there is none.
const D3DDISPLAYMODE* ZeD3DCoreChooseRefresh(ZeD3DCore* core, int width, int height);
// Windowed: any size. Full screen: 640x480, 800x600, 1024x768, 1152x864, 1280x1024 or 1600x1200 only
// (another size is the warning "failed to adjust resolution" and the settings stay). A reset follows.
void ZeD3DSetResolution(int width, int height, int refresh, int windowed);
// Once per frame: the lost-device state machine.
void ZeWin32CheckDevice();
// Around every reset: release every default-pool object, then re-create them.
void ZeD3DReleaseDeviceObjects();
void ZeD3DRestoreDeviceObjects();
// Shut-down: every module's device objects (the release steps of a reset), mode lists, surfaces, the
// font, the device and the Direct3D object.
void ZeD3DCoreRelease();
// The entry point's second shut-down step of the layer: reports device objects still alive.
void ZeD3DShutdown();
// Whether the device supports the format for the resource type and usage (D3D_OK or a failure).
HRESULT ZeD3DCoreCheckFormat(D3DFORMAT format, D3DRESOURCETYPE resourceType, DWORD usage);
// Releases the four held surfaces, then takes the back buffer and the depth-stencil surface.
void ZeD3DCoreGetSurfaces(ZeD3DCore* core);

// The release and restore steps of the modules that own default-pool objects live in the hook index
// (ZeHooks.deviceObjects, slots in engine/core/zehooks.h), run in slot order.
// Installs a slot's steps (either may be null); a second registration replaces the first (reported).
void ZeD3DRegisterDeviceHooks(ZeD3DDeviceHookSlot slot, ZeD3DDeviceStep release, ZeD3DDeviceStep restore);

// The frame's device steps. Begin opens the device scene (the flag is every caller's 1). Present copies
// the scene texture to the back buffer when copyScene is set (full-screen video draws into the back
// buffer itself and passes 0; a frame still in the frame image is copied out first), then presents and
// gives the frame image back its place as the target. Both return the device's result.
HRESULT ZedxFw_BeginScene(int flag);
HRESULT ZedxFw_Present(int flag, int copyScene);

// The display services named by the other subsystems: the refresh chosen for a size as the reset chooses
// it (0 when the display lists none, or lists the size without a rate; nothing is reported), whether the
// display lists a full-screen mode of the size, whether full-screen modes can be changed, the current
// refresh (presentation, else desktop), whether the device is windowed, and the back buffer's size.
int ZeDisplayModeFind(int width, int height);
int ZeDisplayModeOffered(int width, int height);
// Whether a window of the client size fits the desktop (a window takes any size the desktop holds).
int ZeDisplayWindowFits(int width, int height);
int ZeDisplayCanChangeMode();
int ZeDisplayRefreshGet();
int ZeDisplayWindowed();
int ZeDisplayWidth();
int ZeDisplayHeight();
// Non-zero when the game steps 60 frames a second (1 here: there is no 50-frame display standard), 0 at 50.
int ZeDisplayIs60Hz();
// Keeps a display mode the player confirmed, for the rest of the run (traced; nothing is stored).
void DisplayModeKeep(int width, int height, int refresh);
// The kept mode: 1 with its values, 0 when none was kept.
int DisplayModeKept(int* width, int* height, int* refresh);
