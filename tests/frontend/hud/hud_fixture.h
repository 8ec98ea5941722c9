// The HUD's tests: the render queue on the null device, a world whose numbered special slots hold the
// HUD's specials, and recorders of what the HUD draws (each special with the screen point it lands on,
// each printed line) and announces.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/pc/zesound.h"
#include "engine/render/rndr_fixture.h"
#include "engine/render/zetext.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/music.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "support/audio_files.h"
#include "support/flowrecorder.h"
#include "support/scene_files.h"

// A special drawn: its name, the screen point its origin lands on, its height on the screen per model
// unit, its depth value, the item alpha and the ambient light it was drawn with.
struct HudDrawn {
    std::string name;
    float x, y, unit, depth, alpha;
    float ambient[3];
};

// A line printed: its text, position, scale, alignment and colour.
struct HudPrinted {
    std::string text;
    float x, y, scale;
    int flags, red, green, blue, alpha;
};

class HudTest : public RndrTest {
public:
    static constexpr int kBufferBytes = 1 << 20;

    static std::vector<HudDrawn>& Drawn() {
        static std::vector<HudDrawn> drawn;
        return drawn;
    }
    static std::vector<HudPrinted>& Printed() {
        static std::vector<HudPrinted> printed;
        return printed;
    }

protected:
    // The names the scene holds: the HUD's numbered slots that the tests draw.
    static std::vector<std::string> SlotNames() {
        std::vector<std::string> names = {"hud_heart", "hud_marker"};
        for (int n : {139, 140, 141, 200, 201, 202, 217, 218, 219, 235}) names.push_back("icon_" + std::to_string(n));
        for (int n : {220, 224, 228, 234}) names.push_back("pickup_" + std::to_string(n));
        return names;
    }

    void SetUp() override {
        RndrTest::SetUp();
        GameFlowReset();
        GameServicesStartupReset();
        LevelTableAreasFill();
        WorldsReset();
        ZeGScnModuleReset(0);
        buffer_ = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        uint8_t* top = buffer_;
        FixtureScene s = FixtureSampleScene();
        s.texAnims.clear();
        for (const std::string& name : SlotNames()) s.specials.push_back({0, name});
        dir_.Write("level.gsc", WriteGsc(s).bytes);
        scene_ = ZeGScnLoad(&top, buffer_ + kBufferBytes, "level.gsc");
        ASSERT_NE(scene_, nullptr) << reports.All();
        WorldInfo->scene = scene_;
        ASSERT_EQ(SpecialSlotsLoad(WorldInfo, &top, buffer_ + kBufferBytes), 1);
        Drawn().clear();
        Printed().clear();
        // What an earlier test left in the HUD's own state.
        HudCounters = HudCounterState{};
        HudMessagesReset();
        ZeHookIndex hooks{};
        hooks.scene.specialDraw = RecordDraw;
        ZeHooksInstall(hooks);
        ZeTextSetListener(RecordPrint, nullptr);
        reports.Clear();
    }
    void TearDown() override {
        if (!soundNames_.empty()) {
            MusicStop();
            ZeSoundShutdown();
            ZeSoundSetFileTable(nullptr);
            PlatBackEndSelect(PLAT_SOUND, nullptr);
        }
        ZeTextSetListener(nullptr, nullptr);
        ZeHooksReset();
        IconSetRelease();
        ZeMtlClearBuckets();
        if (ZeRndrInFrame()) ZeRndrEndFrame();
        WorldsReset();
        ZeGScnFreeAll();
        ZE_FREE(buffer_);
        RndrTest::TearDown();
    }

    static void RecordDraw(void* special, const ZeMtx* matrix) {
        const auto* handle = static_cast<const ZeSpecial*>(special);
        ZeRndrStateBlock state{};
        ZeRndrFillStateBlock(&state);
        auto project = [&](ZeVec3 model) {
            ZeVec3 world;
            ZeVec3MtxTransform(&world, &model, matrix);
            const ZeVec4 point{world.x, world.y, world.z, 1.0f};
            ZeVec4 clip;
            ZeVec4MtxTransform(&clip, &point, &state.viewProjection);
            return ZeVec3{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
        };
        const ZeVec3 origin = project({0, 0, 0}), up = project({0, 1, 0});
        HudDrawn d{handle->obj ? handle->obj->name.get() : "", origin.x, origin.y, up.y - origin.y, origin.z,
                   state.itemAlpha, {state.lightColours[3][0], state.lightColours[3][1], state.lightColours[3][2]}};
        Drawn().push_back(d);
    }
    static void RecordPrint(const char* text, float x, float y, float scale, int flags, int red, int green, int blue,
                            int alpha, void*) {
        Printed().push_back({text, x, y, scale, flags, red, green, blue, alpha});
    }

    // The game flow as on the given level: its row, its area and the area's row.
    static void Play(int level) {
        CurrentLevel = level;
        CurrentLevelInfo = LevelInfoGet(level);
        CurrentArea = LevelArea(level);
        CurrentAreaInfo = AreaInfoGet(CurrentArea);
    }

    // The draws of one special, in order.
    static std::vector<HudDrawn> DrawsOf(const std::string& name) {
        std::vector<HudDrawn> out;
        for (const HudDrawn& d : Drawn())
            if (d.name == name) out.push_back(d);
        return out;
    }
    // The first print of the text that is not a black shadow.
    static const HudPrinted* PrintOf(const std::string& text) {
        for (const HudPrinted& p : Printed())
            if (p.text == text && !Shadow(p)) return &p;
        return nullptr;
    }
    static bool Shadow(const HudPrinted& p) { return p.red == 0 && p.green == 0 && p.blue == 0; }

    // The audio tables with the named sound effects, on the null sound device; the sounds played are read
    // back by name from the announcements (Sounds).
    void StartAudio(const std::vector<std::string>& names) {
        PlatBackEndSelect(PLAT_SOUND, "null");
        std::vector<AudioCfgSample> samples;
        for (const std::string& name : names) samples.push_back({name, "beep", ""});
        AudioFilesWrite(dir_.Path(), AudioConfigText(samples, {}), AudioBankImage(samples));
        ZeSoundInit(0, 0);
        MusicTrackTableSet(MusicTrackTable);
        uint8_t* cursor = audioCarve_.data();
        ASSERT_EQ(AudioInit(&cursor, audioCarve_.data() + audioCarve_.size(), "Audio\\Audio.cfg"), 1) << reports.All();
        soundNames_ = names;
        flow_.Clear();
    }
    // The named sounds played since the flow was last cleared, in order ("?" for another).
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (const auto& [step, value] : flow_.steps) {
            if (step != "PlaySfxByName") continue;
            std::string name = "?";
            for (const std::string& n : soundNames_)
                if (SfxFindByName(n.c_str()) == value) name = n;
            out.push_back(name);
        }
        return out;
    }

    uint8_t* buffer_ = nullptr;
    std::vector<std::string> soundNames_;
    // Kept for the process: the audio tables still point into it when a later test looks a sound up.
    static inline std::vector<uint8_t> audioCarve_ = std::vector<uint8_t>(8192);
    ZeGScn* scene_ = nullptr;
    FlowRecorder flow_;
};
