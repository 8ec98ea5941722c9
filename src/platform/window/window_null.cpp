// The null window back end: windows are records only; nothing arrives in the queue unless posted.
#include "platform/window/window_backend.h"

#include <atomic>

namespace {

std::atomic<int> s_messageBoxes{0};

int Create(PlatWindow*, const char*, int) { return 1; }
void Hide(PlatWindow*) {}
void Release(PlatWindow*) {}
void Show(PlatWindow*, int) {}
void Move(PlatWindow*) {}
void Pump() {}
void MessageBox(const char*, const char*) { s_messageBoxes.fetch_add(1); }
void CursorShow(int) {}
void Shutdown() {}

const PlatWindowOps s_ops = {Create, Hide, Release, Show, Move, Pump, MessageBox, CursorShow, Shutdown};

}  // namespace

void* PlatWindowNullCreate() { return const_cast<PlatWindowOps*>(&s_ops); }

int PlatWindowNullMessageBoxCount() { return s_messageBoxes.load(); }
