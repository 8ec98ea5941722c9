// What the fuzz targets over level objects share: a small level scene (doors with animated parts,
// obstacles, turret locators, pickup places and the splines the blocks name), loaded once into engine
// memory on the null device (its file served from memory), and a level memory block for the lists.
#pragma once

#include "engine/scene/zegscn.h"
#include "scene_fuzz_common.h"
#include "support/scene_files.h"

namespace objectsfuzz {

constexpr int LEVEL_MEMORY = 1 << 20;
inline ZeGScn* s_scene;
inline uint8_t* s_sceneTop;  // the scene buffer's first free byte after the level scene
inline uint8_t* s_levelMemory;

inline void Init() {
    scenefuzz::Init();
    const FixtureScene scene = FixtureThingScene({{"gate", {0, 0, 0}, true},
                                                  {"gate_b", {4, 0, 0}, true},
                                                  {"panel", {0.1f, 0, 0}},
                                                  {"lever", {0, 0, 5}},
                                                  {"gun", {0, 3, 0}},
                                                  {"pickup0", {1, 0, 1}},
                                                  {"pickup0_g3", {2, 0, 1}},
                                                  {"pickup4", {3, 0, 1}},
                                                  {"pickup5", {4, 0, 1}},
                                                  {"pickup5_g1", {5, 0, 1}}},
                                                 {{"door_path", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}},
                                                  {"cam_two", {0, 0, 0, 1, 0, 0}},
                                                  {"tele_4", {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}}});
    const std::string bytes = WriteGsc(scene).bytes;
    fuzzsupport::Serve("level.gsc", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    s_sceneTop = scenefuzz::s_buffer;
    s_scene = ZeGScnLoad(&s_sceneTop, scenefuzz::s_buffer + scenefuzz::BUFFER_BYTES, "level.gsc");
    if (!s_scene) __builtin_trap();
    s_levelMemory = static_cast<uint8_t*>(ZE_ALLOC(LEVEL_MEMORY));
}

}  // namespace objectsfuzz
