// Shared routines for operations that have nothing to do on this platform: one that does nothing, one
// that returns 0 and one that returns -1. Each fits any function-pointer type of its result, so a table
// slot or a callback of any parameter list can take it:  BgFunction f = NoOpCallback;
#pragma once

template <typename... Arguments>
void NoOpCallback(Arguments...) {}

template <typename... Arguments>
int ZeReturnZero(Arguments...) {
    return 0;
}

template <typename... Arguments>
int ZeReturnMinusOne(Arguments...) {
    return -1;
}
