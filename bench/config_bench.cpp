// The settings readers at level load: a 4 KB character text with eight animation blocks (a first visit
// configures up to about 20 types, so one text should take well under 0.5 ms) and a 16 KB level text
// (under 1 ms). A level load has about 50 ms in all.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "game/config/chartype.h"
#include "game/config/configchar.h"
#include "game/config/configlevel.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

// Copies a string into a block from ZE_ALLOC, sized one byte over strlen for the terminator:
// "idle" takes 5 bytes. The copy belongs to the caller.
const char* ArenaText(const char* text) {
    char* copy = static_cast<char*>(ZE_ALLOC(static_cast<int>(strlen(text)) + 1));
    strcpy(copy, text);
    return copy;
}

// Builds the text from type-wide settings followed by one animation block per name, then fixes its
// length, so that editing a setting does not change the amount of text the benchmark reads.
std::string CharacterText() {
    std::string text =
        "mass=1.5 radius=0.4 scale=1.1 collision_locator=2 weapon_locator=3 weapon_locator_2=4 shield_locator=5 "
        "head_locator=1 head_joint=6 stop_speed=0.1 min_speed=0.5 max_speed=4 tiptoe_speed=1 walk_speed=2 "
        "run_speed=4 backwards_factor=0.7 air_gravity=-9 jump_speed=4 jump_2_speed=5 acceleration=2 hit_points=6 "
        "streak_r=200 streak_g=100 streak_b=50 streak_time=0.3 blobshadow_size=0.8 coinvalue=250 maxheadturn=70 "
        "maxheadtilt=25 headrotrate=400 vantor can_open_doors complex_shadow high_jump viewrange=8 heardistance=4 "
        "mediumres_swapdist=4 lowres_swapdist=9 turn_rate=1.5 sfx_die=\"HeroDie\" sfx_hurt=\"HeroHurt\" "
        "layers_special=0,1 layers_high=1,2 shadow_locators=1,2,7,8 streak_1_locators=3,4 streak_2_locators=5,6\n";
    const char* names[8] = {"idle", "walk", "run", "jump", "land", "attack1", "attack2", "die"};
    for (const char* name : names) {
        // The two effects take different forms: the first gives a particle count at frame 4, the
        // second a rate per second from frame 16.
        text += std::string("anim_start=\"") + name +
                "\"\n  fpsec=30 blend_in=0.15 blend_out=0.2 speedmul_speed=2 speedmul_maxfps=45 cycle=on type=normal "
                "minreps=1 maxreps=3 speed=2.5 frame_hit=12 frame_end=24 priority=5 footsteps\n"
                "  effect_start frame=4 num_particles=3 deb_name=\"dust\" condition=on_ground locators=1,2 "
                "at_ter_surface sfx=\"Step Left\" volume=0.6 left_footprint effect_end\n"
                "  effect_start frame=16 particles_per_second=20 random=0.5 rumble=0.2 bits_on=1 effect_end\n"
                "anim_end\n";
    }
    text.resize(4096, ' ');
    return text;
}

// Level-wide settings come first, then numbered records bring the text up to size.
std::string LevelText() {
    std::string text =
        "fog=new current_speed=2 playtype=pivot start_x=1 start_y=2 start_z=3 campos_seek=4 camang_seek=5 "
        "farclip_hack=2 blobshadow_alpha=128 blobshadow_fadenear=3 blobshadow_fadefar=9 reflect_range=6 "
        "burnout_threshold=0.8 burnout_intensity=1.2 burnout_flare=0.4 cam_tilt=10 use_fog "
        "waterripple_startcol_r=64 waterripple_endcol_a=0 waterripple_life=2 other_level=\"c02_a\"\n"
        "settings_start=1 farclip=400 nearclip=0.2 fognear=10 fogfar=300 fogr=80 fogg=90 fogb=100 foga=64 "
        "backr_top=20 backg_top=30 backb_top=60 backb_bottom=10 settings_end\n"
        "default_sfx_start sfx_default=\"Wind\" sfx_default_form=\"Hum\" default_sfx_end\n";
    // The size is tested only between passes, so the last pass may overshoot 16,384 characters.
    // The number keeps names distinct: pass 7 writes sock 7, crate_7, lid_7 and door_7.
    for (int i = 0; text.size() < 16384; ++i) {
        const std::string n = std::to_string(i);
        text += "sock_start=" + n + " playtype=in current_speed=3 sock_end\n";
        text += "obstacle_start obj=\"crate_" + n + "\",stop obj=\"lid_" + n + "\" name=\"crate" + n +
                "\" sfx_open=\"CrateOpen\" range=3 chain=1,2 locked obstacle_end\n";
        text += "door_start obj=\"door_" + n + "\" type=door sfx_close=\"DoorShut\" door_end\n";
    }
    // The loop leaves at least 16,384 characters, so this cuts the excess and the text can end
    // partway through a record.
    text.resize(16384, ' ');
    return text;
}

void BM_ConfigureCharacter(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    CharacterTypeTableInit();
    auto* params = static_cast<CharacterParams*>(ZE_ALLOC(sizeof(CharacterParams)));
    // Nine entries for eight animations: the memset leaves the ninth with a null name after the
    // named ones.
    auto* animations = static_cast<CharacterAnimEntry*>(ZE_ALLOC(9 * sizeof(CharacterAnimEntry)));
    memset(animations, 0, 9 * sizeof(CharacterAnimEntry));
    const char* names[8] = {"idle", "walk", "run", "jump", "land", "attack1", "attack2", "die"};
    // These names repeat the list in CharacterText, so a name changed in one list has to change in
    // the other.
    for (int i = 0; i < 8; ++i) animations[i].name = ArenaText(names[i]);
    CharacterType& type = CharacterTypeTable[5];
    type.params = params;
    const std::string text = CharacterText();
    WorldsReset();
    for (auto _ : state) {
        // The flags and parameters go back to their starting values inside the timed loop, so no
        // pass inherits the settings of the one before; the figure includes this small cost.
        type.flags = 0;
        *params = CHARACTER_PARAMS_DEFAULT;
        // The call gets the address of a local copy, so each pass starts again from
        // WorldA.memCursor instead of moving further toward memEnd.
        uint8_t* cursor = WorldA.memCursor;
        ConfigureCharacter(5, nullptr, &cursor, WorldA.memEnd, animations, 1, text.data(),
                           static_cast<int>(text.size()));
        benchmark::DoNotOptimize(type.effects);
    }
    // The table is initialised again before the frees, while the block that type 5's params points
    // to still exists.
    CharacterTypeTableInit();
    ZE_FREE(params);
    ZE_FREE(animations);
}
BENCHMARK(BM_ConfigureCharacter)->Unit(benchmark::kMicrosecond);

void BM_ConfigureLevel(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    WorldsReset();
    WorldSetLevel(&WorldA, 9);
    // Taken after WorldSetLevel, so the restore at the end brings back the entry as it stood once
    // the level was selected.
    const LevelInfo saved = LevelTable[9];
    const std::string text = LevelText();
    // WorldA points straight into the local string, which must stay alive and unchanged during the
    // loop; the pointer is cleared before the string goes.
    WorldA.settingsText = text.data();
    WorldA.settingsSize = static_cast<int>(text.size());
    for (auto _ : state) {
        // Only the configured bit is cleared, so each call finds the level not yet marked as
        // configured while the rest of the entry carries over between passes.
        LevelTable[9].flags &= ~uint32_t(LEVELF_CONFIGURED);
        ConfigureLevel(&WorldA);
        benchmark::DoNotOptimize(LevelTable[9].settings);
    }
    LevelTable[9] = saved;
    WorldA.settingsText = nullptr;
    WorldA.settingsSize = 0;
}
BENCHMARK(BM_ConfigureLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
