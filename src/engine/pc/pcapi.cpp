/*
 * Carries the program from its entry point to its exit: it identifies the processor, settles
 * language and arguments, opens the window, hands control to the game's main routine through a
 * hook, and afterwards releases renderer, input and sound. Two entry points, one with a command
 * line and one with an argument vector, share that single sequence. It stores the window handle
 * and instance in globals, which the hardware start-up passes to the input devices, so the window
 * must exist first. A close request runs through the window procedure, which sets the quit flag
 * and posts the message that makes the pump return 0.
 */
#include "engine/pc/pcapi.h"

#include <cpuid.h>
#include <setjmp.h>
#include <signal.h>

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zeflow.h"
#include "engine/core/zerand.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/zeoptions.h"
#include "engine/pc/zesound.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/dinput.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
#include "platform/winreg.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "engine/scene/zepose.h"

const char* const ZE_WINDOW_TITLE = "Tamo Quorvex";

int32_t ze_quit_flag = 0;
int32_t WindowActive = 1;
int32_t LanguageIndex = 0;
// 1 once the registry or an option has set LanguageIndex; 0 means that index 0 is only the
// default.
int32_t LanguageGiven = 0;
int32_t ZeClientWidth = 1024;
int32_t ZeClientHeight = 768;
HINSTANCE ze_hinstance = nullptr;
HWND ze_hwnd = nullptr;
char* ZeArgList[ZE_ARG_LIST_SIZE];
int ZeArgCount = 0;
char ZeProgramPath[MAX_PATH];
char ZeModuleFileName[MAX_PATH];
ZeCpuInfo ZeCpu;

namespace {
MSG s_message;
int s_framesRun;
}  // namespace


// --- Processor identification ---

static int CpuidInstructionPresent() {
#if defined(__i386__)
    // The instruction exists when the ID bit (21) of the flags register can be flipped.
    uint32_t before, after;
    // The outermost pushfl and popfl save and restore the flags. Between them, %1 keeps the
    // original value, bit 21 is flipped and loaded, and %0 takes what the processor kept of it.
    __asm__ volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl\n\t"
        : "=&r"(after), "=&r"(before)
        :
        : "cc");
    return ((after ^ before) & 0x200000u) != 0;
#else
    return 1;
#endif
}

namespace {
sigjmp_buf s_sseGuard;
}  // namespace

// Jumps out instead of returning, because a return would run the faulting instruction again.
static void SseFault(int) { siglongjmp(s_sseGuard, 1); }

// Runs one SSE instruction under a guard: 0 when the system faults on it.
static int SseRuns() {
    struct sigaction guard = {}, previous = {};
    guard.sa_handler = SseFault;
    sigemptyset(&guard.sa_mask);
    sigaction(SIGILL, &guard, &previous);
    int runs = 0;
    // The second argument saves the signal mask, so the jump out of the handler also unblocks
    // SIGILL, which is blocked while the handler runs. runs becomes 1 only after the instruction
    // has finished.
    if (sigsetjmp(s_sseGuard, 1) == 0) {
        __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
        runs = 1;
    }
    sigaction(SIGILL, &previous, nullptr);
    return runs;
}

void ZeCpuIdentify() {
    ZeCpuInfo& cpu = ZeCpu;
    cpu = ZeCpuInfo{};
    if (!CpuidInstructionPresent()) {
        memcpy(cpu.vendor, "__No_CPUID__", 13);
        cpu.done = 1;
        return;
    }
    cpu.cpuidPresent = 1;
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);
    cpu.highestLeaf = static_cast<int32_t>(a);
    // The vendor text comes in the register order b, d, c: "Genu", "ineI" and "ntel" make
    // GenuineIntel.
    memcpy(cpu.vendor + 0, &b, 4);
    memcpy(cpu.vendor + 4, &d, 4);
    memcpy(cpu.vendor + 8, &c, 4);
    cpu.vendor[12] = 0;
    if (strcmp(cpu.vendor, "GenuineIntel") == 0) cpu.vendorCode = 1;
    else if (strcmp(cpu.vendor, "AuthenticAMD") == 0) cpu.vendorCode = 2;
    else if (strcmp(cpu.vendor, "CyrixInstead") == 0) cpu.vendorCode = 3;
    if (cpu.highestLeaf != 0) {
        __cpuid(1, a, b, c, d);
        // A signature of 0x6F6 gives type 0, family 6, model 15 and stepping 6. The extended
        // family and model bits are not added in.
        cpu.type = static_cast<int32_t>((a >> 12) & 3);
        cpu.family = static_cast<int32_t>((a >> 8) & 15);
        cpu.model = static_cast<int32_t>((a >> 4) & 15);
        cpu.stepping = static_cast<int32_t>(a & 15);
        cpu.brand = static_cast<int32_t>(b & 0xFF);
        // Reads d by reference, so each feature bit has to be taken before a later __cpuid call
        // overwrites d.
        auto bit = [&](int n) { return static_cast<int32_t>((d >> n) & 1); };
        cpu.fpu = bit(0), cpu.vme = bit(1), cpu.de = bit(2), cpu.pse = bit(3), cpu.tsc = bit(4);
        cpu.msr = bit(5), cpu.pae = bit(6), cpu.mce = bit(7), cpu.cx8 = bit(8), cpu.apic = bit(9);
        cpu.mtrr = bit(12), cpu.pge = bit(13), cpu.mca = bit(14), cpu.cmov = bit(15), cpu.mmx = bit(23);
        if (cpu.vendorCode == 1) {
            cpu.sse = bit(25);
            cpu.sse2 = bit(26);
        } else if (cpu.vendorCode == 2) {
            cpu.sse = bit(25);
            __cpuid(0x80000000u, a, b, c, d);
            cpu.highestExtendedLeaf = static_cast<int32_t>(a);
            if (a != 0) {
                __cpuid(0x80000001u, a, b, c, d);
                cpu.extendedFeatures = d;
                cpu.amd3dNow = static_cast<int32_t>((d >> 31) & 1);
            }
        } else if (cpu.vendorCode == 3) {
            __cpuid(0x80000000u, a, b, c, d);
            cpu.highestExtendedLeaf = static_cast<int32_t>(a);
            if (a >= 0x80000001u) {
                __cpuid(0x80000001u, a, b, c, d);
                cpu.extendedFeatures = d;
            }
        }
    }
    // The feature bit speaks for the processor alone. The system must also have enabled SSE, which
    // running an instruction shows.
    if (cpu.sse && !SseRuns()) cpu.sse = 0;
    cpu.done = 1;
}

// --- Command line and language ---

int ZeCommandLineSplit(char* text, char** list, int capacity) {
    // Entry 0 is left for the program path, so words start at 1 and an empty text gives a count of
    // 1. The text is cut in place and the list points into it, so it must be writable and outlive
    // the list.
    int count = 1;
    if (!text || !text[0]) return count;
    bool warned = false;
    auto add = [&](char* word) {
        if (count < capacity) {
            list[count++] = word;
        } else if (!warned) {
            warned = true;
            ZE_WARNING("ZeCommandLineSplit - more than %d arguments; the rest are ignored", capacity - 1);
        }
    };
    bool insideWord = true;
    bool lastWasSpace = false;
    char* start = text;
    // For "-a  b" the first space ends "-a" and stores it, the second only moves start on, and "b"
    // opens a new word, which is stored after the loop because no space follows it. The count is
    // then 3. Quotes are ordinary characters here.
    for (char* at = text; *at; ++at) {
        lastWasSpace = *at == ' ';
        if (insideWord) {
            if (*at == ' ') {
                *at = 0;
                add(start);
                insideWord = false;
                start = at + 1;
            }
        } else if (*at == ' ') {
            start = at + 1;
        } else {
            insideWord = true;
        }
    }
    if (!lastWasSpace) add(start);
    return count;
}

// The Windows language id of each language index.
static const uint32_t kLanguageIds[7] = {0x409, 0x40C, 0x407, 0x410, 0x40A, 0x406, 0x413};
static const char kGameKey[] = "TAMOQuorvex";

// 0x407 gives 2. An unknown id gives 0, the same as English, so a caller that must tell them apart
// compares the id itself, as LanguageFromRegistry does.
int ZeLanguageFromId(uint32_t languageId) {
    for (int index = 0; index < 7; ++index)
        if (kLanguageIds[index] == languageId) return index;
    return 0;
}

int ZeLanguageStore(int index) {
    if (index < 0 || index > 6) {
        ZE_ERROR("ZeLanguageStore - no language %d", index);
        return 0;
    }
    HKEY key = nullptr;
    LONG status = RegCreateKeyExA(HKEY_CLASSES_ROOT, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                  &key, nullptr);
    if (status == ERROR_SUCCESS) {
        // The id is stored, not the index, and LanguageFromRegistry turns it back. Both sides must
        // agree on key, value name and type.
        const uint32_t id = kLanguageIds[index];
        status = RegSetValueExA(key, "LanguageVal", 0, REG_DWORD, reinterpret_cast<const uint8_t*>(&id), sizeof id);
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        ZE_ERROR("ZeLanguageStore - language %d was not stored (%d)", index, static_cast<int>(status));
        return 0;
    }
    return 1;
}

static void LanguageFromRegistry() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kGameKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    uint32_t languageId = 0;
    // size goes in as the room available, so a longer value fails with an error instead of
    // overrunning languageId.
    DWORD type = 0, size = sizeof languageId;
    const LONG status = RegQueryValueExA(key, "LanguageVal", nullptr, &type, reinterpret_cast<uint8_t*>(&languageId),
                                         &size);
    RegCloseKey(key);
    // A value that cannot be read as a 32-bit number leaves the language as it is.
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == 4) {
        LanguageIndex = ZeLanguageFromId(languageId);
        LanguageGiven = 1;
        if (LanguageIndex == 0 && languageId != kLanguageIds[0])
            ZE_WARNING("LanguageVal %08x in the registry is no language id the game knows: English is played",
                       static_cast<unsigned>(languageId));
    }
}

// --- Window procedure and pump ---

LRESULT ZeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // The low word is the activation state. The high word tells whether the window is
            // minimized and must be masked off, or a minimized window losing activation would
            // count as active.
            WindowActive = (wParam & 0xFFFF) != 0 ? 1 : 0;
            ZeD3DCoreSetWindowActive(WindowActive);
            return 0;
        case WM_SIZE: return 0;
        case WM_SETCURSOR:
            if (!ZeD3DCursorTest()) {
                SetCursor(nullptr);
                d3dShowCursor(0);
            }
            return 0;
        case WM_KEYDOWN: return 0;
        case WM_SYSKEYDOWN: return 1;  // Alt and F10 open no system menu
        case WM_CLOSE:
            ze_quit_flag = 1;
            // DestroyWindow sends WM_DESTROY before it returns, and that case posts the quit
            // message that ends ZePumpMessages.
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            ze_quit_flag = 1;
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Empties the queue without waiting for new messages. PeekMessageA reports WM_QUIT like other
// messages, hence the test for it: 0 tells the caller to stop, and messages still queued behind it
// are left there.
int ZePumpMessages() {
    while (PeekMessageA(&s_message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&s_message);
        DispatchMessageA(&s_message);
        if (s_message.message == WM_QUIT) return 0;
    }
    return 1;
}

void ZeFrameLimitStep() {
    const ZeOptions* options = ZeOptionsGet();
    ++s_framesRun;
    // Sampled by frames, not by wall time, so a long run's samples fall at the same points of the game
    // however fast the frames run.
    if (options->memoryEvery > 0 && s_framesRun % options->memoryEvery == 0)
        ZE_TRACE("memory at frame %d: %d kB resident", s_framesRun, PlatResidentMemoryKb());
    const int limit = options->frames;
    // Equality makes the request go out once: with a limit of 100, frame 100 asks for the close
    // and frame 101 does nothing. Zero or less sets no limit.
    if (limit <= 0 || s_framesRun != limit) return;
    ZeWindowCloseRequest();
}

void ZeWindowCloseRequest() {
    if (IsWindow(ze_hwnd)) {
        // Sent, not posted, so the window procedure has run and ze_quit_flag is set before this
        // returns. The other branch reaches the same state when there is no window.
        SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
    } else {
        ze_quit_flag = 1;
        PostQuitMessage(0);
    }
}

// --- The entry sequence ---

// arguments: an argument vector (count entries, entry 0 ignored), or null to split commandLine.
static int EntrySequence(HINSTANCE instance, int showCommand, char* commandLine, int count, char** arguments) {
    const ZeOptions* options = ZeOptionsGet();
    ze_quit_flag = 0;
    WindowActive = 1;
    ZeD3DCoreSetWindowActive(1);
    s_framesRun = 0;
    // A run draws the same random numbers as a fresh process, whatever an earlier run in it drew.
    ZeRandReset();
    ZeClientWidth = options->windowWidth;
    ZeClientHeight = options->windowHeight;
    PlatHeadlessSet(options->headless);
    PlatWindowFullscreenSet(options->fullscreen);
    // Scripted input replaces the machine's devices; it is loaded before the input devices are made.
    if (options->padsFile && !PlatInputPadsFileLoad(options->padsFile))
        ZE_WARNING("WinMain - the pads file \"%s\" was not loaded; the pads stay idle", options->padsFile);

    ZE_STEP(ZeCpuIdentify);
    ZeFlowNote("CoInitializeEx");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    s_message = MSG{};

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ZeWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = ZE_WINDOW_TITLE;
    windowClass.hIconSm = LoadIconA(instance, IDI_APPLICATION);
    ZeFlowNote("RegisterClassExA");
    if (!RegisterClassExA(&windowClass)) {
        MessageBoxA(nullptr, "Window Registration Failed!", "Error!", MB_ICONEXCLAMATION | MB_OK);
        PlatWindowShutdown();
        return 1;
    }

    ZeFlowNote("Language");
    // Each run starts as a fresh process does: English until the registry or -lang says otherwise.
    LanguageIndex = 0;
    LanguageGiven = 0;
    LanguageFromRegistry();
    // A negative option means none was given. It is applied after the registry, so that it wins.
    if (options->language >= 0) {
        LanguageIndex = options->language;
        LanguageGiven = 1;
    }

    ZeFlowNote("Arguments");
    ZeArgList[0] = nullptr;
    if (arguments) {
        ZeArgCount = 1;
        for (int i = 1; i < count; ++i) {
            if (ZeArgCount == ZE_ARG_LIST_SIZE) {
                ZE_WARNING("ZeEntryRun - more than %d arguments; the rest are ignored", ZE_ARG_MAX);
                break;
            }
            ZeArgList[ZeArgCount++] = arguments[i];
        }
    } else {
        ZeArgCount = ZeCommandLineSplit(commandLine, ZeArgList, ZE_ARG_LIST_SIZE);
    }

    // The frame is added around the client area, so left and top go negative. With 8 pixel borders
    // and 31 pixels on top, 1024 by 768 becomes (-8, -31, 1032, 776), and the subtractions below
    // give 1040 by 807.
    RECT rect = {0, 0, ZeClientWidth, ZeClientHeight};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, 0);
    ZeFlowNote("CreateWindowExA");
    HWND window = CreateWindowExA(0, ZE_WINDOW_TITLE, ZE_WINDOW_TITLE, WS_OVERLAPPEDWINDOW, 0, 0,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (!window) {
        MessageBoxA(nullptr, "Window Creation Failed!", "Error!", MB_ICONEXCLAMATION | MB_OK);
        PlatWindowShutdown();
        return 1;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // Set only now, so messages handled during creation and the first paint find ze_hwnd null.
    // ZeWndProc works from its own window argument.
    ze_hinstance = instance;
    ze_hwnd = window;
    // The device core closes the window after a fatal device state.
    ZeHookIndex windowHooks{};
    windowHooks.window.postClose = [](void* handle) { PostMessageA(static_cast<HWND>(handle), WM_CLOSE, 0, 0); };
    // A windowed reset fits the client area: the window is moved to (0, 0) at the outer size the frame needs.
    windowHooks.window.fitClient = [](void* handle, int width, int height) {
        RECT outer = {0, 0, width, height};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, 0);
        MoveWindow(static_cast<HWND>(handle), 0, 0, outer.right - outer.left, outer.bottom - outer.top, 1);
    };
    ZeHooksInstall(windowHooks);
    ZeD3DCoreSetWindow(window);

    ZE_STEP(ZeD3DCoreSetClientSize, ZeClientWidth, ZeClientHeight, 0);
    ZE_STEP(ZeD3DCoreSetWindowed, options->fullscreen ? 0 : 1);

    ZeFlowNote("ProgramPath");
    GetModuleFileNameA(instance, ZeProgramPath, MAX_PATH);
    ZeArgList[0] = ZeProgramPath;
    // The full path is copied before the file name is cut off. ZeProgramPath is then the program's
    // folder, which becomes the current directory and, unless an option named a data folder, the
    // data root.
    memcpy(ZeModuleFileName, ZeProgramPath, MAX_PATH);
    PathRemoveFileSpecA(ZeProgramPath);
    SetCurrentDirectoryA(ZeProgramPath);
    if (!options->dataFolder) PlatDataRootSet(ZeProgramPath);
    PlatRootsReport();

    ZeFlowNote("GameMain");
    // Stays 1 when no main routine is installed; otherwise the routine's own result is returned
    // after the releases below.
    int status = 1;
    if (ZeHooks.entry.gameMain) status = ZeHooks.entry.gameMain(ZeArgCount, ZeArgList);
    else ZE_ERROR("WinMain - no main routine was handed to the entry point");
    // A run that ended before its first text leaves no search running behind it.
    PlatGlyphSearchWait();

    ZE_STEP(ZeD3DCoreRelease);
    CoUninitialize();
    ZE_STEP(ZeD3DShutdown);
    ZE_STEP(ZeRndrRelease);
    ZE_STEP(ZeInputRelease);
    ZE_STEP(ZeSoundShutdown);
    ze_hwnd = nullptr;
    PlatWindowShutdown();
    return status;
}

int WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int showCommand) {
    return EntrySequence(instance, showCommand, commandLine, 0, nullptr);
}

int ZeEntryRun(int count, char** arguments, int showCommand) {
    return EntrySequence(GetModuleHandleA(nullptr), showCommand, nullptr, count, arguments);
}

// --- Hardware start-up: the token list and the fixed set-up order ---

ZeHardwareSettings ZeHardware;

// The number of values each code takes; -1 marks a code that does not exist.
static int TokenValueCount(intptr_t code) {
    // Indexed by code. The parser steps over this many words, so a wrong count would make it read
    // a value as the next code.
    static const signed char counts[31] = {
        0,  // 0 ends the list
        1, 1, 1, 1, 1, 2, 4, 2,
        -1,  // 9
        1, 1, 1, 3, 2, 1, 1, 1, 1, 1, 4,
        -1,  // 21
        2, 1, 1, 2, 1, 2, 1, 1, 1,
    };
    return code >= 0 && code <= 30 ? counts[code] : -1;
}

void ZeHardwareTokensParse(const intptr_t* tokens, ZeHardwareSettings* settings) {
    *settings = ZeHardwareSettings{};
    settings->screenWidth = 640;
    settings->screenHeight = 224;
    if (!tokens) return;
    // {25, 640, 448, 10, p, 0} reads as code 25 with two values, code 10 with one, and the end. A
    // value may itself be 0, since only a word in the code position is tested for the end.
    for (const intptr_t* at = tokens; *at != 0;) {
        const intptr_t code = *at++;
        const int count = TokenValueCount(code);
        if (count < 0) {
            ZE_ERROR("Unknown token %d in ZeInitHardware", static_cast<int>(code));
            ++settings->unknownTokens;
            continue;
        }
        const intptr_t* values = at;
        // Moves past the values before the switch, so codes that are ignored or refused still
        // leave at on the next code.
        at += count;
        switch (code) {
            case 7:
                for (int i = 0; i < 4; ++i) settings->streamList[i] = values[i];
                settings->streamListGiven = 1;
                break;
            case 10: settings->player1PadAddress = reinterpret_cast<ZePad**>(values[0]); break;
            case 11: settings->player2PadAddress = reinterpret_cast<ZePad**>(values[0]); break;
            case 12:
                // Changes only the default height, so order counts: after a code 25 that set 448
                // it does nothing, while a code 25 that follows it replaces the 256.
                if (settings->screenHeight == 224 && (values[0] == 2 || values[0] == 4)) settings->screenHeight = 256;
                break;
            case 16: settings->platformWord16 = values[0]; break;
            case 17: settings->platformWord17 = values[0]; break;
            // Kept as a flag and not as a reset of the list, so it cancels a code 7 that comes
            // before or after it.
            case 20: settings->streamListCancelled = 1; break;
            case 25:
                settings->screenWidth = static_cast<int32_t>(values[0]);
                settings->screenHeight = static_cast<int32_t>(values[1]);
                break;
            case 27:
                if (settings->streamReservationCount == ZE_HW_MAX_STREAM_RESERVATIONS) {
                    ZE_ERROR("Too many soundstreams reserved maximum = %d", ZE_HW_MAX_STREAM_RESERVATIONS);
                    break;
                }
                settings->streamReservations[settings->streamReservationCount][0] = values[0];
                settings->streamReservations[settings->streamReservationCount][1] = values[1];
                ++settings->streamReservationCount;
                break;
            default: break;  // read, not used on this platform
        }
    }
}

// Stores a pad record through the address a token gave. The list must give one; without it the pad
// is reported and left unstored (the address is never guessed).
static void PadStore(ZePad** address, ZePad* pad, int player) {
    if (!address) {
        ZE_ERROR("ZeInitHardware - no address was given for player %d's pad record (token %d)", player,
                 player == 1 ? 10 : 11);
        return;
    }
    *address = pad;
}

int ZeInitHardware(uint8_t** cursor, uint8_t* end, const intptr_t* tokens) {
    // First, so that the search for the text font's file overlaps the whole start-up.
    ZeTextFaceSearchStart();
    ZE_STEP(ZeSoundSetup, 1.0f, 0.5f, 0);
    ZE_STEP(ZePlatformSetup);
    ZeFlowNote("Tokens");
    ZeHardwareTokensParse(tokens, &ZeHardware);
    // The one step whose result is tested: on failure the steps after it are skipped and neither
    // pad record is stored.
    if (!ZE_STEP(ZeD3DCoreInit)) return -1;
    ZeFlowNote("SetCursor");
    SetCursor(nullptr);
    if (!ZeD3DCursorTest()) d3dShowCursor(0);
    ZE_STEP(ZeRndrNopInit);
    ZE_STEP(ZeRndrStartupStep);
    ZE_STEP(ZeViewportInit);
    ZE_STEP(ZeMtlInit);
    ZE_STEP(ZeTexInit);
    ZE_STEP(ZeRndrInit, 2097152);
    ZE_STEP(ZeGobjInit);
    // This step and the joint table get the address of the same cursor, so what this one does to
    // it is seen by the next. Keep their order.
    ZE_STEP(ZeFontInit, cursor, end);
    ZE_STEP(ZeJointTableInit, 128, cursor, end);
    const intptr_t* streams = ZeHardware.streamList;
    // Word 1 of the list is not tested. A list with word 0, 2 or 3 missing is passed over without
    // a report.
    if (ZeHardware.streamListGiven && !ZeHardware.streamListCancelled && streams[0] && streams[2] && streams[3])
        ZE_STEP(ZeSoundStreamListSetup, static_cast<int>(streams[2]), static_cast<int>(streams[3]));
    ZE_STEP(ZeSoundUpdate);
    ZE_STEP(ZeInputCreate, ze_hwnd, ze_hinstance);
    ZeFlowNote("Pads");
    // ZePadSetup runs even when no address was given, as its result is an argument; only the store
    // is left out.
    PadStore(ZeHardware.player1PadAddress, ZePadSetup(0, 0), 1);
    PadStore(ZeHardware.player2PadAddress, ZePadSetup(1, 0), 2);
    return 0;
}
