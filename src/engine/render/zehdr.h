// HDR tone mapping and bloom, the frame's full-screen post-processes, and the screen-gamma helpers.
//
// Bloom (option 12, effect 21): the glow items and the bright parts of a tone-mapped frame, shrunk to a quarter,
// blurred across and down and added onto the frame's target (the scene texture, which the present
// copies to the back buffer).
//
// Tone mapping (option 17, effect 42): frames are drawn into a floating-point image (the device core's
// frame image); ZeHdrStep measures its average luminance down a chain of single-channel targets (256,
// 64, 16, 4, 1), adapts it over time and maps the image into the scene texture, where the rest of the
// frame is drawn. A frame that did not run the step is copied out plainly before the present.
//
// Back buffers smaller than 4 pixels either way are reported once and get neither. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "platform/d3d9.h"

struct ZeShader;

// --- Bloom ---

// With option 12: ZeBloomCreate and the quad's matrix (ZeEffectsInit calls it).
void ZeBloomInit();
// With option 12: the full-size and two quarter images, the viewports and the quad (again after a reset).
void ZeBloomCreate();
void ZeBloomRelease();
// The bloom of the frame (ZeEffectsPostProcess).
void ZeBloomPass();
// The bright parts of the frame's scene texture into the target (BrightFilter, then the downsample
// technique is selected again). They are the frame's high range: what lies above the highlight threshold,
// the tone map's knee, where the map eases colours toward white. A frame drawn without the tone map (option
// 17 or the player's switch 18 off) has none, and the pass draws nothing.
void ZeBloomBrightPass(ZeShader* bloom, IDirect3DSurface9* target);
// 1 when the frame has a high range for the bright pass (options 17 and 18 on, a scene texture).
int ZeBloomHighRange();

struct ZeBloomState {
    int width, height;  // the back buffer's
    IDirect3DTexture9* full;
    IDirect3DSurface9* fullSurface;
    IDirect3DTexture9* quarter[2];
    IDirect3DSurface9* quarterSurface[2];
    D3DVIEWPORT9 quarterViewport;
    D3DVIEWPORT9 fullViewport;
    IDirect3DVertexBuffer9* quad;
    ZeMtx quadMatrix;
};
const ZeBloomState* ZeBloomGet();

// --- Tone mapping ---

// The scene image, and the luminance chain with the adapted-luminance targets and the read-back texture.
void ZeHdrCreateScene();
void ZeHdrCreateChain();
// Both, with option 17 (ZeEffectsCreateResources).
void ZeHdrCreateResources();
// Makes the scene image the frame's target again and starts the adaptation afresh (after a create).
void ZeHdrRestore();
void ZeHdrRelease();
// One full-screen pass into render target 0 (passes 0-9; 0 a plain textured copy without effect).
void ZeHdrQuadPass(int unused, int pass, int width, int height);
// The 16 sample offsets for the source's size, the target as render target 0, the source on stage 0,
// and the pass at the target's size.
void ZeHdrDownsample(IDirect3DTexture9* source, int unused, IDirect3DSurface9* target, int pass);
// The frame's tone mapping (after the main pass): measures, adapts and maps the frame image into the
// scene texture, which becomes the frame's target for the rest of the frame.
void ZeHdrStep(float frameTime);
// A frame was presented: when the step did not run for it (a faded frame, a load's), the next step starts
// the adaptation afresh.
void ZeHdrFramePresented();
// The adapted luminance of the last step (read back through the system-memory texture); 0 without one.
float ZeHdrReadLuminance();
float ZeHdrMiddleGrey();
void ZeHdrSetMiddleGrey(float value);
IDirect3DTexture9* ZeHdrSceneImage();
IDirect3DTexture9* ZeHdrChainTexture(int index);  // 0-4: sides 256, 64, 16, 4, 1

// --- Gamma ---

// The ramp for the factor, the same for red, green and blue, handed to the device.
void ZeGammaSetRamp(float factor);
void ZeGammaBuildRamp(float factor, D3DGAMMARAMP* ramp);
void ZeGammaBuildTable(float exponent, float brightness, uint8_t table[256]);
void ZeGammaApplyTable(uint8_t colour[3], const uint8_t table[256], int offset);
