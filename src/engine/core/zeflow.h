// Hook points of the program's fixed sequences (entry, hardware start-up, the game's loops): each step
// is announced by name before it runs, and a result the sequence branches on may be passed through a
// filter. With nothing installed both cost one test of a pointer. Tests install a recorder to check the
// order of the steps and a filter to drive the branches (a failed frame begin, for one).
#pragma once

typedef void (*ZeFlowRecorder)(const char* step, int value, void* user);
typedef int (*ZeFlowFilter)(const char* step, int result, void* user);

struct ZeFlowHooks {
    ZeFlowRecorder record;
    ZeFlowFilter filter;
    void* user;
};
extern ZeFlowHooks ZeFlow;

// Installs hooks (null removes them).
void ZeFlowHooksSet(ZeFlowRecorder record, ZeFlowFilter filter, void* user);

inline void ZeFlowNote(const char* step, int value = 0) {
    if (ZeFlow.record) ZeFlow.record(step, value, ZeFlow.user);
}

inline int ZeFlowResult(const char* step, int result) {
    return ZeFlow.filter ? ZeFlow.filter(step, result, ZeFlow.user) : result;
}

// Announces a call by its function's name, then makes it: ZE_STEP(LoadLevel, world);
#define ZE_STEP(function, ...) (ZeFlowNote(#function), function(__VA_ARGS__))
// The same, announcing the first argument as the step's value: ZE_STEP_ARG(PlayerStatusCollect, 8);
#define ZE_STEP_ARG(function, first, ...) \
    (ZeFlowNote(#function, static_cast<int>(first)), function(first __VA_OPT__(, ) __VA_ARGS__))
