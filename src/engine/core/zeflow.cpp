/*
 * Holds the one shared hook set, empty until hooks are installed.
 */
#include "engine/core/zeflow.h"

ZeFlowHooks ZeFlow = {nullptr, nullptr, nullptr};

void ZeFlowHooksSet(ZeFlowRecorder record, ZeFlowFilter filter, void* user) { ZeFlow = {record, filter, user}; }
