// The sample world's content, one routine per part of the world; each appends its files.
#pragma once

#include <string>
#include <vector>

#include "engine/core/VuMath.h"
#include "sampleworld/layout.h"
#include "sampleworld/sampleworld.h"
#include "support/level_text.h"

// The titles level (row 124): its scene with the titles camera spline, and its light set.
void SampleTitles(std::vector<SampleWorldFile>* files);
// The first two cut-scene levels and their cut scenes (one whole, one streamed in parts).
void SampleCutScenes(std::vector<SampleWorldFile>* files);
// The first story level ("levels\chapter01\c01_a").
void SampleStoryLevel(std::vector<SampleWorldFile>* files);
// Chapter five's exit door (c05_f), chapter six's thrown objects (c06_e), chapter seven's water (c07_e) and
// chapter fifteen's boulder section (c15_d: three balls rolling in turn and a script character attacking them).
void SampleStoryLevels(std::vector<SampleWorldFile>* files);
// The arena ("levels\\chapter09\\c09_arena"): the busiest frame of the game.
void SampleArena(std::vector<SampleWorldFile>* files);
// The three races of chapter four (the collapse, the boosts, the rival and its mines) and the dogfight
// ("levels\\chapter12\\c12_dogfight").
void SampleRaces(std::vector<SampleWorldFile>* files);
// The hub ("levels\\hub\\hub"): the bar, its shop and chapter one's doors, with its AI data and scripts.
void SampleHub(std::vector<SampleWorldFile>* files);
// Chapter one's status level ("levels\\chapter01\\c01_status"): the award and the pieces the status screen
// shows, and its light set.
void SampleStatusLevel(std::vector<SampleWorldFile>* files);
// The story level's AI scripts: the list, the guard's "default" script and the level's own.
void SampleStoryScripts(std::vector<SampleWorldFile>* files);
// The character types: the party's ("type000"), the story level's creatures' (a baddie that comes back in
// a crate) and a bladed type with its combo: model, clips and settings text each.
void SampleCharacters(std::vector<SampleWorldFile>* files);
// A model of two boxes, both of the colour: a lower one on the root joint (rigid) and an upper one
// (skinned). A model of this kind has no textures of its own, so the colour is its materials' diffuse
// colour. Locators, when given, stand at those places on the model (unattached to a joint).
std::string SampleModel(uint32_t colour, const SampleModelShape& shape, const std::vector<ZeVec3>& locators = {});
// A body standing on the origin and a head on it.
std::string SampleBodyModel(uint32_t colour, const std::vector<ZeVec3>& locators = {});
// The audio configuration, the bank of effects and the music pieces the levels play.
void SampleAudio(std::vector<SampleWorldFile>* files);

// The shared particle lists and PART file ("stuff\\general.ptl", "stuff\\char.ptl", "stuff\\general.par").
void SampleEffects(std::vector<SampleWorldFile>* files);
// Where a level's effects stand: spark fountains, bouncing sparks (emitted 1.0 above the point, falling
// to the floor at height 0)
// and PART emitters throwing boxes.
struct SampleLevelEffectPlaces {
    std::vector<ZeVec3> fountains, bouncers, throwers;
    float reach = 25.0f;  // the camera distance within which the level's particle effects run
};
// A level's particle list and PART file beside its scene (base: the level's path without extension); the
// PART type throws the scene's instance boxInstance.
void SampleLevelEffects(std::vector<SampleWorldFile>* files, const std::string& base, int boxInstance,
                        const SampleLevelEffectPlaces& places);

// The engine's shared images (effects, reference textures, the trails' streak).
void SampleStuff(std::vector<SampleWorldFile>* files);
// The front end's shared files: the English language text and credits, the start-up font and the legal
// screen's scene.
void SampleFrontEnd(std::vector<SampleWorldFile>* files);

// The language texts in the seven languages and the credits in the five that have their own.
void SampleTexts(std::vector<SampleWorldFile>* files);

// A character type's name, as its folder and the AI data name it ("type043").
std::string SampleTypeName(int type);

// A level text's head: the start point, the strength of the characters' blob shadows and the settings
// block with the background's top and bottom colours (red, green, blue).
std::string SampleLevelHead(ZeVec3 start, const int top[3], const int bottom[3]);
// The same without the start point: what follows a level's own start keys.
std::string SampleLevelLook(const int top[3], const int bottom[3]);
// A level text's turret block: the scene special "turret01", turning all round, firing from above its top.
LevelTextBlock SampleTurretBlock(float viewRange, float fireRange, float fireInterval);

// Adds a file (path "/" or "\" separated).
void SampleAdd(std::vector<SampleWorldFile>* files, const std::string& path, std::string bytes);

// A light set of a soft ambient light and a sun from above and behind the start.
std::string SampleDaylight();
std::string SampleStoryLights();
