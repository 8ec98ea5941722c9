// The scene parser's per-thread state, shared by the scene buffer and the parser (not for other modules).
#pragma once

#include <cstdint>

struct ZeGScn;

struct ZeGScnState {
    // The buffer.
    uint8_t** top;
    uint8_t* installTop;
    uint8_t* end;
    uint8_t* tempTop;
    uint8_t* areaStart;
    uint8_t* areaEnd;
    // The last loaded file, and the caller's top before it (restored when the load fails).
    uint8_t* image;
    int imageSize;
    uint8_t* imageEnd;
    char imageName[256];
    uint8_t* restoreTop;
    bool restoreValid;
    // The parse.
    ZeGScn* scene;
    bool texAnimRead;
    const uint8_t* vertexData;  // the scene's vertex and index buffers' bytes (the last VBIB entries)
    int64_t vertexBytes;
    const uint16_t* indexData;
    int64_t indexCount;
    int64_t tangentGeometries;  // geometries read whose material asks for a tangent stream
};

extern thread_local ZeGScnState t_gscn;

// Releases what a scene holds outside its buffer (materials, texture-animation sets, tangent streams,
// device buffers, textures) and takes it off the live list; the memory stays.
void ZeGScnReleaseHeld(ZeGScn* scene);
