// The hook index: every call the engine makes upward, into the layers above the module that makes it.
// The engine's modules never include a header of the game (or, below the entry point, of the PC side);
// where they must reach up they call a member of one of these records. A member left null takes the
// default written beside it, applied by the module that calls it, so the engine runs with no game at
// all (the tests do).
//
// Installed at start-up: the entry point (engine/pc/pcapi) installs the window members, the game's
// start-up routine (GameHooksInstall, game/loop/main.h) everything else. The sound thread reads the
// sound members, so they are installed before the sound device starts.
#pragma once

struct ZeVec3;
struct ZeMtx;
struct CharacterAnimEntry;

// --- The entry point (engine/pc/pcapi): the game's main routine ---
typedef int (*ZeGameMainFunc)(int count, char** list);
struct ZeEntryHooks {
    ZeGameMainFunc gameMain;  // run once with the argument list; default: none, the entry ends at once
};

// --- The device core (engine/render/d3dcore): the program's window ---
struct ZeWindowHooks {
    void (*fitClient)(void* window, int width, int height);  // fit the client area at (0, 0); default: nothing
    void (*postClose)(void* window);  // the close request after a fatal device state; default: nothing
};

// --- The sound device (engine/pc/zesound): what it reads of the game and the window ---
struct ZeSoundHooks {
    int (*applicationActive)();                 // the window's active flag; default: active
    float (*frameTime)();                       // the engine's frame time in seconds; default: the real
                                                // time since the previous voice update
    void (*listenerPosition)(ZeVec3* out);      // the current camera's position; default: the origin
    int (*soundOff)();                          // the game's sound-off flag; default: sound on
    void (*positionalDistances)(float* nearDistance, float* farDistance);  // default: 2.0 and 15.0
};

// --- The device core: release and restore steps of the modules that own default-pool objects, run
// around every device reset in slot order (restore after the core has its own objects back). Engine
// modules register theirs with ZeD3DRegisterDeviceHooks; the game's (debris) come with its hooks. ---
enum ZeD3DDeviceHookSlot {
    ZED3D_HOOK_EFFECT_POOL,      // the effect pool's objects
    ZED3D_HOOK_TEXTURES,         // textures kept in the default pool
    ZED3D_HOOK_2D,               // the 2D drawing layer
    ZED3D_HOOK_EFFECTS,          // the effect layer's resources
    ZED3D_HOOK_BLOOM,
    ZED3D_HOOK_RENDER_QUEUE,
    ZED3D_HOOK_SHADOW_MAP,
    ZED3D_HOOK_DEBRIS,           // the game's debris
    ZED3D_HOOK_DEBRIS_PC,
    ZED3D_HOOK_SCENES,           // scene-dependent vertex buffers (restore only, by convention)
    ZED3D_HOOK_SLOT_COUNT
};
typedef void (*ZeD3DDeviceStep)();
struct ZeDeviceObjectHooks {
    ZeD3DDeviceStep release[ZED3D_HOOK_SLOT_COUNT];  // default: nothing to release
    ZeD3DDeviceStep restore[ZED3D_HOOK_SLOT_COUNT];  // default: nothing to restore
};

// --- The character model interface (engine/scene/apiobject) ---
struct ZeCharacterHooks {
    // For every character drawn: turns the character's lights into the renderer's light state; default:
    // the renderer's lights stay as they are.
    void (*lighting)(void* character);
    // The rows of the character-type table the game passed to APICharacterSysInit, by character id:
    // the folder under "chars\", the model name, the animation list, the permanent mark (read and
    // set); default: no row (the folder null), so nothing loads.
    const char* (*typeFolder)(void* table, int id);
    const char* (*typeModelName)(void* table, int id);
    const CharacterAnimEntry* (*typeAnimations)(void* table, int id);
    int (*typePermanent)(void* table, int id);
    void (*typeSetPermanent)(void* table, int id);
    // An animation event's effect: the effect id at the position, count times, with a velocity or a
    // matrix when given; default: skipped.
    void (*emitEffect)(int effect, const ZeVec3* position, int count, const ZeVec3* velocity, const ZeMtx* matrix);
    // An animation event's sound at the position; default: skipped.
    void (*eventSound)(int sound, const ZeVec3* position);
};

// --- The material system's frame draw (engine/render/zemtl): the debris system's end-of-frame draws, run
// after the render planes and before the 2D flush ---
struct ZeDebrisHooks {
    void (*endOfFrameDraw)();  // the debris system's first end-of-frame draw; default: nothing
    void (*drawGlass)();       // the glass debris (DebrisDrawGlass); default: nothing
};

// --- The effect pool's overlay step (engine/render/zeapieffects): the in-game editors ---
struct ZeEditorHooks {
    void (*overlayDraw)();  // the current editor mode's draw, or the open editor windows; default: nothing
};

// --- The render queue (engine/render/zerndr, zerndrstore): the scene layer's specials and animation ---
struct ZeSceneHooks {
    void (*specialDraw)(void* special, const ZeMtx* matrix);  // ZeSpecialDraw; default: nothing drawn
    // Poses an animated scene instance: the animation at the clock (frames) into the instance matrix;
    // default: the matrix stays as it is.
    void (*animEvaluate)(const void* anim, float clock, ZeMtx* out);
};

// --- The scenery instances (engine/scene/zescenery): the terrain's collision sets and dynamic instances ---
struct ZeTerrainHooks {
    void* (*current)();                                  // the current collision set
    void (*setCurrent)(void* terrain);                   // makes a collision set current
    int (*instanceCreate)(const ZeMtx* matrix, int kind);  // -> a dynamic instance's index, -1 none
    void (*instanceEnable)(int index);
    void (*instanceRelease)(int index);
    // default (any member null): no collision instances are made or released
};

struct ZeHookIndex {
    ZeEntryHooks entry;
    ZeWindowHooks window;
    ZeSoundHooks sound;
    ZeDeviceObjectHooks deviceObjects;
    ZeCharacterHooks character;
    ZeEditorHooks editor;
    ZeSceneHooks scene;
    ZeDebrisHooks debris;
    ZeTerrainHooks terrain;
};

// The installed hooks. Read by the modules above; written only through the two calls below.
extern ZeHookIndex ZeHooks;

// Installs every member of hooks that is set; members left null keep what is installed.
void ZeHooksInstall(const ZeHookIndex& hooks);
// Back to no hooks at all (shut-down and tests).
void ZeHooksReset();
