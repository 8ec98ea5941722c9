// The level rows: one LevelInfo per level, 127 in LevelTable (index = level number). The rows' contents
// are in leveltable.cpp; the per-level logic adds the callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

typedef void (*LevelCallback)();

enum {
    LEVEL_COUNT = 127,
    LEVEL_HUB = 123,
    LEVEL_TITLES = 124,
    LEVEL_CREDITS = 125,
    LEVEL_STATUS = 126,
};

// LevelInfo flags. Bits the level text sets (configured, fog model, models) are listed with it.
enum : uint32_t {
    LEVELF_CONFIGURED = 0x1,
    LEVELF_HUD = 0x2,      // set on every story level (with 0x4 and 0x8: 0xE)
    LEVELF_SCENE = 0x4,    // the level has a scene (".gsc") and a light file (".rtl")
    LEVELF_TERRAIN = 0x8,  // terrain reset and update each frame
    LEVELF_STORY = 0xE,
    LEVELF_OLD_FOG = 0x10,
    LEVELF_FLAT = 0x20,  // distances measured in the horizontal plane, no ground matrix
    LEVELF_VEHICLE_1 = 0x80,
    LEVELF_VEHICLE_2 = 0x100,
    LEVELF_NO_COLLISION_MOVE = 0x200,
    LEVELF_VEHICLE_3 = 0x400,
    LEVELF_VEHICLE_4 = 0x800,
    LEVELF_CUT_SCENE = 0x1000,  // no rails, AI, force objects, controllers, turrets, pickups, vehicle scene
    LEVELF_VEHICLE_5 = 0x2000,
    LEVELF_STATUS = 0x4000,  // status-screen objects; entering it stops the sound and resets the status
    LEVELF_OBJ_MODELS = 0x8000,
    LEVELF_GRA_MODELS = 0x10000,
    LEVELF_HARD_FLOORS = 0x20000,  // "metal": hard landing sounds
    LEVELF_USE_FOG = 0x40000,
    // The level text's names for three of these bits.
    LEVELF_SPACE_BASED = LEVELF_FLAT,
    LEVELF_FLAT_TERRAIN = LEVELF_NO_COLLISION_MOVE,
    LEVELF_METAL = LEVELF_HARD_FLOORS,
};

// The far-clip factor of a level whose text sets none ("farclip_hack="), and the least the key stores. The
// settings cannot tell the two apart, so the key's reader also marks the level's clip row
// (LevelClip::farClipFactorSet): a level that gives a factor sees that many times its far clip, one that
// gives none sees as far as its far clip.
constexpr float LEVEL_FAR_CLIP_FACTOR_DEFAULT = 0.1f;

// The level settings that the level text fills (defaults in every row: see LEVEL_SETTINGS_DEFAULT).
struct LevelSettings {
    float fogNear, fogFar;
    uint8_t fogColour[4];   // r, g, b, a
    uint8_t background[6];  // red top, red bottom, green top, green bottom, blue top, blue bottom
    uint8_t pad[2];
    float currentSpeed;
    float start[3];
    float cameraPositionSeek, cameraAngleSeek;
    float farClipFactor;  // see LEVEL_FAR_CLIP_FACTOR_DEFAULT
    float blobShadowFadeNear, blobShadowFadeFar, reflectionRange;
    float burnOutThreshold, burnOutIntensity, burnOutFlare;
    float cameraTilt;
    uint8_t rippleStartColour[4];
    uint8_t rippleEndColour[4];
    float rippleLife;
};
static_assert(sizeof(LevelSettings) == 88, "level settings are 88 bytes");

struct LevelInfo {
    int32_t unused;  // -1 in every row
    uint32_t flags;
    const char* folder;  // under "levels\"
    const char* file;    // the level's base name
    int32_t zero[2];
    LevelCallback init;        // StartLevel, once per level start
    LevelCallback modeStart;   // each mode pass, before the fade starts
    LevelCallback update;      // GameUpdate, unpaused frames outside cut scenes
    LevelCallback lateUpdate;  // GameUpdate, every unpaused frame
    LevelCallback render3D;    // GameRender's main pass, outside cut scenes
    LevelCallback draw2D;      // the 2D overlay, every frame
    const uint8_t* cutScenes;  // cut-scene numbers ended by 255, or null
    uint8_t cast[8];           // two groups of four character types, 255 ends a group
    int16_t music[2];          // the first starts at each level pass; -1 none
    uint8_t cutScene;          // 255 none
    uint8_t sceneOption;       // 3 in every row; the scene loader gets this plus one
    uint8_t byte127;           // 127 in every row
    uint8_t byte0;             // 0 in every row
    int8_t area;               // filled at start-up from the area level lists; -1 for no area
    uint8_t blobShadowAlpha;
    uint8_t playType;
    uint8_t pad;
    int16_t defaultExit;  // -1 in every row; ExitLevelChoice at the level's first mode
    int16_t pad2;
    int32_t reserved;
    LevelSettings settings;
};

extern LevelInfo LevelTable[LEVEL_COUNT];

// Each level's clip distances from its settings text (the settings block runs at the level's first load
// only, so they stay with the level); 0 means the camera's default.
struct LevelClip {
    float farClip;
    float nearClip;
    int32_t farClipFactorSet;  // the level's text gave "farclip_hack=": its settings' factor scales the far clip
};
extern LevelClip LevelClips[LEVEL_COUNT];

// The level row of a level number, or null outside 0 to 126.
LevelInfo* LevelInfoGet(int level);
// Fills every row's area byte from the AreaTable level lists (-1 for levels in no list). Runs before
// the main routine reads the first row. Returns 0 (with a report) when a list names a level twice or a
// level outside the table.
int LevelTableAreasFill();
// 1 for level 126 and for levels with the status flag.
int LevelIsStatus(int level);
