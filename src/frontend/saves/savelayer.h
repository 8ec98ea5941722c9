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
    // pending: the save layer (the saves issue) owns this field
    int32_t savingIndicator;  // set while a save is shown as under way (read by the status screen)
};
extern SaveLayerState SaveLayer;

// The layer's frame step: once a frame from the menu step.
void SaveLayerStep();
// pending: the save layer (the saves issue) owns this name
// 1 while the layer is loading, saving or formatting.
int SaveLayerBusy();
