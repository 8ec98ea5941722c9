// Inside the stand-in layer: the back-end tables and the one routine that starts a back end from them
// (the order is described in platform/backend.h). Each interface keeps its table beside its back ends.
#pragma once

#include "platform/backend.h"

struct PlatBackEnd {
    const char* name;
    int (*available)();  // 1 when the back end can run on this machine; null: it always can
    void* (*create)();   // the interface's object or operation table, or null when the back end fails to start
};

struct PlatBackEndTable {
    const char* interfaceName;  // for reports: "Direct3D: using the gl back end"
    const char* variable;       // the environment variable that names a back end
    const PlatBackEnd* rows;    // in order of preference; one of them is "null"
    int count;
};

// The interfaces' tables (window/window.cpp, d3d/d3d_backends.cpp, sound/dsound.cpp, input/input.cpp,
// video/video.cpp).
extern const PlatBackEndTable PlatWindowBackEnds;
extern const PlatBackEndTable PlatD3DBackEnds;
extern const PlatBackEndTable PlatSoundBackEnds;
extern const PlatBackEndTable PlatInputBackEnds;
extern const PlatBackEndTable PlatVideoBackEnds;

// Starts the interface's back end: chooses it, creates it and records its name (PlatBackEndName).
// Returns what the row's create returned, or null when none starts (reported).
void* PlatBackEndStart(PlatInterface which);

// The choice itself, over any table: selected is the name given by call (null for none). Creates the
// chosen back end and returns its row, with what create returned in created; null when none starts.
const PlatBackEnd* PlatBackEndStartFrom(const PlatBackEndTable& table, const char* selected, void** created);
