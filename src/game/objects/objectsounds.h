// The sounds the level objects, turrets, pickups and combat play, through one record whose defaults are the
// game audio's players; tests put their own in to hear which sound played.
#pragma once

struct ObjectSoundServices {
    void (*playAt)(int sample, const float* position);
    void (*playByName)(const char* name, const float* position);
    void (*playNamedVolume)(const char* name, const float* position, float volume);
    void (*playLoop)(const char* name, const float* position, float value);
};
extern ObjectSoundServices ObjectSounds;
