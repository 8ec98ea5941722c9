// The save layer: the six save slots behind a console-card-like state that the menus poll. The saves
// issue builds it.
#pragma once

#include <cstdint>

// What the menus read and set of the layer.
struct SaveLayerState {
    int32_t loaded;          // a load succeeded (the title menu consumes it)
    int32_t autosaveSwitch;  // autosave on
    int32_t autosaveSlot;    // -1 none
    int32_t autosaveActive;  // an autosave is under way
    float autosaveDelay;     // seconds
    float autosaveNotice;    // seconds
};
extern SaveLayerState SaveLayer;

// The layer's frame step: once a frame from the menu step.
void SaveLayerStep();
// Asks for an autosave of the game-state block. -> 1 when the request was taken, 0 refused.
int SaveAutosaveWrite();
