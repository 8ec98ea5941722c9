// The program's entry point and message pump, and the hardware start-up (ZeInitHardware).
//
// The entry sequence identifies the processor, registers the window class and makes the window, reads
// the language, builds the argument list (entry 0 the program's folder), makes the program's folder the
// current folder and calls the game's main routine, then shuts the graphics layer down. The engine may
// not call the game, so the program hands the main routine in as a function pointer.
#pragma once

#include <cstdint>

#include "platform/module.h"
#include "platform/winuser.h"

// The window title, which is also the window class's name.
extern const char* const ZE_WINDOW_TITLE;  // "Tamo Quorvex"

// Set when the window is closed or destroyed; the game's level loop ends on it.
extern int32_t ze_quit_flag;
// Follows WM_ACTIVATE; frames are drawn and presented only while it is set.
extern int32_t WindowActive;
// 0 English, 1 French, 2 German, 3 Italian, 4 Spanish, 5 Danish, 6 Dutch.
extern int32_t LanguageIndex;
// 1 when the run was given its language (the registry's LanguageVal was read, or -lang), else 0.
extern int32_t LanguageGiven;
// The client size handed to the Direct3D device object (1024 by 768 unless -window names another).
extern int32_t ZeClientWidth;
extern int32_t ZeClientHeight;
// The instance and window handles, kept for the device layer.
extern HINSTANCE ze_hinstance;
extern HWND ze_hwnd;

// The argument list: entry 0 (the program's folder) and up to 107 arguments.
enum { ZE_ARG_LIST_SIZE = 108, ZE_ARG_MAX = ZE_ARG_LIST_SIZE - 1 };
extern char* ZeArgList[ZE_ARG_LIST_SIZE];
extern int ZeArgCount;
// The program's folder (entry 0 points here) and the full path of the program.
extern char ZeProgramPath[MAX_PATH];
extern char ZeModuleFileName[MAX_PATH];

// What the processor identification found.
struct ZeCpuInfo {
    int32_t cpuidPresent;
    int32_t highestLeaf;
    char vendor[13];  // "__No_CPUID__" without the instruction
    int32_t vendorCode;  // 1 GenuineIntel, 2 AuthenticAMD, 3 CyrixInstead, 0 any other
    int32_t type, family, model, stepping, brand;
    int32_t fpu, vme, de, pse, tsc, msr, pae, mce, cx8, apic, mtrr, pge, mca, cmov, mmx;
    int32_t sse, sse2;
    int32_t highestExtendedLeaf;
    uint32_t extendedFeatures;
    int32_t amd3dNow;
    int32_t done;
};
extern ZeCpuInfo ZeCpu;

// Fills ZeCpu. A processor without the identification instruction runs on with every flag 0.
void ZeCpuIdentify();

// The game's main routine, which the entry sequence calls once, is in the hook index
// (ZeHooks.entry.gameMain, engine/core/zehooks.h).

// The original entry: the command line is one text, split in place at spaces. Returns the main
// routine's result (the program's exit status), or 1 when the window could not be made or no main
// routine was handed in.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
// The same sequence with an argument vector that is already split (the program's argv; entry 0 is
// replaced by the program's folder).
int ZeEntryRun(int count, char** arguments, int showCommand);

LRESULT ZeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drains the queue: 1 when it is empty, 0 when WM_QUIT was taken from it.
int ZePumpMessages();

// Splits text in place at spaces (no quoting) into list[1...]; list[0] is left for the caller. At most
// capacity - 1 arguments are kept; the rest are dropped with a warning. Returns the count with entry 0.
int ZeCommandLineSplit(char* text, char** list, int capacity);
// The language index of a Windows language id; any id without a language gives 0.
int ZeLanguageFromId(uint32_t languageId);
// Stores a language index (0 to 6) as the registry's LanguageVal, its Windows language id, so the next
// start takes it. -> 1, or 0 after a report (an index outside 0 to 6, or the registry not written).
int ZeLanguageStore(int index);

// Counts a finished frame against -frames N; when the count is reached the window is closed the way
// the user closes it (WM_CLOSE), so the program quits through its normal path. With -memory N, every
// Nth frame writes the program's resident memory to the log.
void ZeFrameLimitStep();
// Closes the game window the way the user closes it (WM_CLOSE), or, without a window, quits.
void ZeWindowCloseRequest();

// --- Hardware start-up ---

#include "engine/pc/zepad.h"

// The values the token list left behind (codes as listed in ZeHardwareTokensParse).
struct ZeHardwareSettings {
    intptr_t streamList[4];      // code 7
    int32_t streamListGiven;     // code 7 seen
    int32_t streamListCancelled; // code 20 seen
    intptr_t streamReservations[8][2];  // code 27
    int32_t streamReservationCount;
    ZePad** player1PadAddress;   // code 10
    ZePad** player2PadAddress;   // code 11
    int32_t screenWidth;         // code 25 (640)
    int32_t screenHeight;        // code 25 (224), code 12
    intptr_t platformWord16;     // code 16
    intptr_t platformWord17;     // code 17
    int32_t unknownTokens;       // codes reported as unknown
};
extern ZeHardwareSettings ZeHardware;

enum { ZE_HW_MAX_STREAM_RESERVATIONS = 8 };

// Reads a token list (a code, its values, ... ended by code 0) into settings. Unknown codes are
// reported and parsing goes on with the next word.
void ZeHardwareTokensParse(const intptr_t* tokens, ZeHardwareSettings* settings);
// The engine's one start-up call for the platform: brings up the device, renderer, materials,
// textures, fonts, joint tables, sound streams and the two players' pads in a fixed order, carving
// long-lived tables from {cursor, end}. The tokens are a zero-ended list of codes and values. Returns 0,
// or -1 when the graphics device could not be made (reported as fatal): nothing after it is set up.
int ZeInitHardware(uint8_t** cursor, uint8_t* end, const intptr_t* tokens);
