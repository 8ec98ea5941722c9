// Engine services that the entry point, the hardware start-up and the game's loops call, whose modules
// are built by later steps. Each is declared here with the arguments its callers pass; its body does
// the least that keeps the caller correct and never reports a success it did not earn. When a module
// lands, its declarations leave this file for the module's own header.
#pragma once

#include <cstdint>

struct ZeCamera;
struct ZeMtl;
struct RtlLightSet;

// --- Render queue, materials, textures, geometry, fonts, joints ---
void ZeRndrNopInit();
void ZeRndrStartupStep();
void ZeMtlInit();
void ZeTexInit();
void ZeRndrInit(int itemBytes);
void ZeGobjInit();
void ZeFontInit(uint8_t** cursor, uint8_t* end);
void ZeJointTableInit(int count, uint8_t** cursor, uint8_t* end);
void ZeRndrRelease();
// 1 when a frame was begun, 0 when the device could not begin one.
int ZeRndrBeginFrame(int flag);
void ZeRndrEndFrame();
void ZeRndrEndFrameAlt(int flag);
void ZeRndrPresentFrame(int flag);
void ZeRndrClear(int flags, uint32_t colour, float depth);
void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t colourB, float depth);
void ZeRndrNopFrameStep();
void ZeRndrNopAfterOverlay();
void ZeRndrFadingQuads();
void ZeRndrRect2d(int x, int y, int width, int height, uint32_t* colours, ZeMtl* material);
void ZeRndrPauseStep(int paused);
void ZeRndrClockStep(float frameTime);
void ZeRndrFogStep(float fog);
// The fade quad over the 3D frame with the given cover (0 clear, 1 covered).
void ZeRndrFadeQuad(float cover);

// --- Camera, effects, texture animation, HDR, scenes, animation, light sets, characters, scenery ---
void ZeCameraSet(ZeCamera* camera);
// The engine camera set from a matrix (the game camera's, or the identity when null).
void ZeCameraSetGameMatrix(const float* matrix);
void ZeEffectsPostProcess();
void ZeEditorOverlayDraw();
void ZeMtlAnimateUV(float frameTime, int mask);
void ZeTexAnimTrigger(int word);
void ZeTexAnimStep(float frameTime, int mask);
void ZeTexAnimClock(float frames);
void ZeHdrStep(float frameTime);
void ZeGScnModuleReset(int value);
void ZeGScnAnimate(float frames);
void ZeAnimModuleReset(int value);
void RtlInitDynamicLights(uint8_t** cursor, uint8_t* end, int count);
void RtlAnimateLights(RtlLightSet* lights, float frameTime);
typedef void (*ZeCharacterLightingCallback)(void* context);
void APICharacterSysInit(uint8_t** cursor, uint8_t* end, int types, int models, int slots, int joints,
                         void* typeTable, ZeCharacterLightingCallback lighting);
void APICharacterStoreRewind();
void ZeSceneryInstUpdate(const float* positions, int count);

// --- Sound and input ---
void ZePlatformSetup();
// The pad-record step of the paused and unpaused frame update.
void ZePadRecordsStep();

// --- Loaders not built yet ---
// For loaders that are not built yet: reports a file once per run, as missing (a warning) or as present
// but not read (a trace). Returns 1 when the file exists.
int ZePendingLoadReport(const char* caller, const char* name);
