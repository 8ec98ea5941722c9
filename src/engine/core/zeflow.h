// Hook points of the program's fixed sequences: a sequence announces its phases by name (the game's loops:
// start-up, level start, mode start, frame, mode end, level end, shut-down), and a result it branches on
// may be passed through a filter (a frame begin, for one). A service may also announce itself from its own
// body, so that the loops stay plain calls. With nothing installed each costs one test of a pointer. Tests
// install a recorder to check the order and a filter to drive the branches.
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

// Announces a call by its function's name, then makes it: ZE_STEP(ZeMtlInit). For the entry point and the
// hardware start-up, whose fixed order of steps (built modules among them) is checked step by step.
#define ZE_STEP(function, ...) (ZeFlowNote(#function), function(__VA_ARGS__))
