#include "frontend/menus/startupdata.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemissing.h"
#include "engine/core/zetimer.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zepad.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetext.h"
#include "frontend/menus/startup.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "platform/paths.h"
#include "platform/threads.h"

namespace {

constexpr char kFontFile[] = "stuff\\tamo_font_06.fnt";
constexpr float kShowSeconds = 8.0f;
constexpr DWORD kFrameSleepMs = 16;  // about a frame at 60 frames a second
// The lines' sizes, and the widest a line may be (normalised units) before it is printed smaller.
constexpr float kHeadScale = 1.0f;
constexpr float kFolderScale = 1.1f;  // the folder is what the player has to act on
constexpr float kLineScale = 0.7f;
constexpr float kWidestLine = 1.9f;
constexpr int kHeadColour[3] = {255, 127, 0};  // the start-up's messages' orange
constexpr int kWhite = 255;
constexpr int kAlpha = 128;

// A centred line at scale, made smaller when it would not fit across the screen (a long folder name).
void PrintLine(const char* text, float y, float scale, const int colour[3]) {
    const float width = ZeTextMeasure(text, -1, scale, scale);
    if (width > kWidestLine) scale *= kWidestLine / width;
    ZeTextPrint(text, 0.0f, y, 1.0f, scale, scale, 0.0f, 0, colour[0], colour[1], colour[2], kAlpha);
}

void DrawMessage(const char* folder, const StartupDataFile* files, int count) {
    static const int white[3] = {kWhite, kWhite, kWhite};
    PrintLine("The game's data is not in this folder:", 0.5f, kHeadScale, kHeadColour);
    PrintLine(folder, 0.32f, kFolderScale, white);
    PrintLine("It holds none of the files the game starts from:", 0.12f, kLineScale, kHeadColour);
    // Each part bounded, so the line always fits (the optimizer checks every snprintf's reach).
    constexpr int kNameMost = STARTUP_DATA_NAME_SIZE - 1;
    constexpr int kWhatMost = 48;
    char line[kNameMost + kWhatMost + 4];
    for (int i = 0; i < count; ++i) {
        snprintf(line, sizeof line, "%.*s (%.*s)", kNameMost, files[i].name, kWhatMost, files[i].what);
        PrintLine(line, 0.0f - 0.1f * static_cast<float>(i), kLineScale, white);
    }
    PrintLine("Start the game with -data naming its data folder.", -0.5f, kLineScale, kHeadColour);
}

// Any key or pad button pressed since the last read.
int AnyPress() {
    const ZePad* pad = ZePadRecord(0);
    if (pad && pad->pressed) return 1;
    const ZeKeyboardState* keys = ZeInputKeyboardState();
    if (!keys) return 0;
    for (uint8_t key : keys->pressed)
        if (key & 0x80) return 1;
    return 0;
}

// The message in the window, frame after frame, until a key, the window's close or the time is up.
void ShowMessage(const char* folder, const StartupDataFile* files, int count) {
    ZeTextFaceReady();
    float shown = 0.0f;
    FrameTime = ReferenceFrameTime;
    for (int frame = 0; shown < kShowSeconds; ++frame) {
        if (!ZePumpMessages() || ze_quit_flag) break;
        ZeFlowNote("StartupDataMessage", frame);
        ZePadRead(1, 0, 0);
        if (AnyPress()) break;
        if (WindowActive) {
            if (ZeRndrBeginFrame(1)) {
                ZeRndrClear(15, 0u, 1.0f);
                DrawMessage(folder, files, count);
                ZeRndrEndFrame();
            }
            ZeRndrPresentFrame(1);
        }
        ZeFrameLimitStep();
        // The message stands still: a frame's sleep keeps the wait off the processor, and a key is still
        // seen within the frame.
        Sleep(kFrameSleepMs);
        shown += FrameTime;
        FrameTime = ZeFrameTimeNext(ReferenceFrameTime, ReferenceFrameTime * 5.0f);
    }
}

}  // namespace

int StartupDataFiles(StartupDataFile files[STARTUP_DATA_FILES]) {
    int count = 0;
    snprintf(files[count].name, STARTUP_DATA_NAME_SIZE, "%s", kFontFile);
    files[count++].what = "the start-up font";
    snprintf(files[count].name, STARTUP_DATA_NAME_SIZE, "%s", GameTextFileName(LanguageIndex));
    files[count++].what = "the texts";
    snprintf(files[count].name, STARTUP_DATA_NAME_SIZE, "%s", StartupLegalSceneName(LanguageIndex));
    files[count++].what = "the legal screen";
    if (LevelSceneName(LEVEL_TITLES, files[count].name, STARTUP_DATA_NAME_SIZE)) files[count++].what = "the titles";
    return count;
}

int StartupDataCheck() {
    if (StartupLevelChosen()) return 1;
    StartupDataFile files[STARTUP_DATA_FILES];
    const int count = StartupDataFiles(files);
    for (int i = 0; i < count; ++i)
        if (ZeDataFileFound(files[i].name)) return 1;
    std::string names;
    for (int i = 0; i < count; ++i) {
        if (i) names += ", ";
        names += files[i].name;
    }
    // One console line rather than a located report: a report's first lines name the source file, and this
    // line is what the player has to read first.
    ZeConsoleError("StartupDataCheck - the data folder %s holds none of the files the game starts from (%s): "
                   "start the game with -data naming its data folder",
                   PlatDataRoot(), names.c_str());
    return 0;
}

void StartupDataRefusalShow() {
    StartupDataFile files[STARTUP_DATA_FILES];
    const int count = StartupDataFiles(files);
    ShowMessage(PlatDataRoot(), files, count);
}
