// The video menus' state: the modes the resolution question goes between and the renderer switches that
// are on offer.
#pragma once

#include <cstdint>

enum { VIDEO_SIZES = 5, VIDEO_VISIBLE_MAX = 16 };

struct VideoMode {
    int32_t width, height, refresh;
    int32_t windowed;  // a window of the size (a windowed game goes back to its window)
};
struct VideoMenuState {
    VideoMode previous;     // the mode before the last choice
    VideoMode chosen;       // the mode the question asks to keep
    uint32_t questionStart;  // the clock when the question opened (milliseconds)
    // The last size the display refused (it lists no such mode) and when: the list says so for a while.
    int32_t refusedWidth, refusedHeight;
    uint32_t refusedAt;
    int32_t choice;          // the combined list's size, 0 to 3
    int32_t visible[VIDEO_VISIBLE_MAX];  // display row -> switch row
    int32_t visibleCount;
};
extern VideoMenuState VideoMenu;
// The question's millisecond clock (the timer by default; tests set their own).
extern uint32_t (*VideoMenuClock)();

// Rebuilds the visible renderer switches (those whose availability option is on); every draw of the
// video lists does it, and the title menu before it opens the resolution list.
void VideoMenusPrepare();
// The render option a visible switch row switches, -1 for a row that is not visible; and the row's label
// ("" for a row that is not visible).
int VideoMenuSwitchOption(int visibleRow);
const char* VideoMenuSwitchLabel(int visibleRow);
// The question's first item: its text and a count-down digit, 9 in the first second down to 0 in the
// tenth ("10" after that), cut to size.
void VideoQuestionLine(char* line, int size);
// The line the size lists show while a refused size is recent ("" otherwise), cut to size.
void VideoRefusedLine(char* line, int size);
