// Builds a level's settings text from a description of its object blocks (obstacles, equivalent-object
// sets, teleports, turrets, doors) and free text around them, with the offset of each value by name, for
// the level-object tests, the sample world and the fuzz seeds. Values stand right behind their keys, as
// the reader wants them; a value that is a name is written in quotes with Quoted().
#pragma once

#include <map>
#include <string>
#include <vector>

// One key and its value ("range=" and "2.5"; a flag keyword has an empty value).
struct LevelTextValue {
    std::string key;
    std::string value;
};

// A block of one kind: "obstacle", "equivalentobject", "teleport", "turret", "door" (or any other kind
// the level text has, "doortrigger", "tube" ...).
struct LevelTextBlock {
    std::string kind;
    std::vector<LevelTextValue> values;
};

struct LevelTextDesc {
    std::string head;  // free text before the blocks (the level's own keys)
    std::vector<LevelTextBlock> blocks;
    std::string tail;  // free text after them
};

struct LevelTextFile {
    std::string text;
    // "<kind>[<n>].<key>" -> the offset of the value (n counts blocks of that kind); a key repeated in a
    // block gets "#<i>" for its second and later uses. "<kind>[<n>]" -> the block's start marker.
    std::map<std::string, size_t> fields;
};

std::string Quoted(const std::string& name);
LevelTextFile WriteLevelText(const LevelTextDesc& desc);
