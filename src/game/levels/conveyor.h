// Level 66's conveyor: items that ride a scene spline from its start to its end, one every interval,
// standing still while the conveyor word says so.
#pragma once

#include <cstdint>

// Cut scene 51's state word, which level 66 registers: 1 the cut scene holds at its frame 20, 2 it holds
// there and the conveyor stands.
extern int32_t ConveyorWord;
enum { CONVEYOR_STANDS = 2 };

enum { CONVEYOR_ITEMS = 16 };

// Each level start: nothing carried, no spline, the word 0.
void ConveyorClear();
// Row 66's init: the content's spline and item special; the word 0.
void ConveyorInit();
// Each mode start: no item carried, the interval restarts.
void ConveyorReset();
// Each frame: unless the conveyor stands, the items move along the spline at the content's speed, one
// joins at its start every interval (at most CONVEYOR_ITEMS; a full belt is reported once a level) and
// each that reaches its end is dropped.
void ConveyorUpdate();
// The main pass: the item special at each carried item.
void ConveyorDraw();
// The items carried now and the distance of one along the spline (tests, the benchmark).
int ConveyorItemCount();
float ConveyorItemDistance(int item);
