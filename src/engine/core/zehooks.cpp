#include "engine/core/zehooks.h"

#include <cstring>

ZeHookIndex ZeHooks;

namespace {
// The index is hooks and nothing else: it is installed member by member as an array of them.
using AnyHook = void (*)();
constexpr size_t kHookCount = sizeof(ZeHookIndex) / sizeof(AnyHook);
static_assert(sizeof(ZeHookIndex) == kHookCount * sizeof(AnyHook), "the hook index holds function pointers only");
}  // namespace

void ZeHooksInstall(const ZeHookIndex& hooks) {
    AnyHook given[kHookCount];
    AnyHook installed[kHookCount];
    memcpy(given, &hooks, sizeof given);
    memcpy(installed, &ZeHooks, sizeof installed);
    for (size_t i = 0; i < kHookCount; ++i)
        if (given[i]) installed[i] = given[i];
    memcpy(&ZeHooks, installed, sizeof installed);
}

void ZeHooksReset() { ZeHooks = ZeHookIndex{}; }
