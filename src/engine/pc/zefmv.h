// Full-screen movies. ZeFmvPlayV takes a token list naming the movie and an optional per-frame
// callback and plays the movie through the video library, drawing straight into the back buffer and
// pumping window messages, until the movie ends, the callback stops it or the window closes. Nothing
// else of the game runs meanwhile.
#pragma once

// The tokens of the list; each is an int, followed by its values.
enum ZeFmvToken {
    ZE_FMV_END = 1,       // ends the list
    ZE_FMV_NAME = 2,      // text: the movie's file name
    ZE_FMV_CALLBACK = 7,  // ZeFmvCallback: called once per loop pass
    // 0, 3, 9 and 10 are accepted with no value; 4, 5 and 6 take one int and 8 two, all ignored.
};

// The per-frame callback: 1 stops the movie, 2 marks it skipped, anything else goes on.
typedef int (*ZeFmvCallback)();
enum { ZE_FMV_CALLBACK_STOP = 1, ZE_FMV_CALLBACK_SKIPPED = 2 };

// Plays the movie the list names: its name with the extension replaced by ".bik", found through the
// host-path resolver. Returns 1 when the movie opened (and has ended), 0 when the list is bad or no
// movie could be opened (reported).
int ZeFmvPlayV(int token, ...);

// Set when the callback answered 2 during the last ZeFmvPlayV; cleared at each call.
int ZeFmvMovieSkipped();

// "st", "nd", "rd" or "th" for a position counted from 1 (11, 12 and 13 take "th").
const char* ZeFmvOrdinalSuffix(int position);
