/*
 * Joins head, blocks and tail into one text in a single pass, noting each value's offset as the
 * length of the text just before the value is appended.
 */
#include "support/level_text.h"

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

LevelTextFile WriteLevelText(const LevelTextDesc& desc) {
    LevelTextFile file;
    std::string& text = file.text;
    text = desc.head;
    if (!text.empty() && text.back() != '\n') text += '\n';
    std::map<std::string, int> kindCounts;
    for (const LevelTextBlock& block : desc.blocks) {
        const std::string name = block.kind + "[" + std::to_string(kindCounts[block.kind]++) + "]";
        file.fields[name] = text.size();
        text += block.kind + "_start\n";
        std::map<std::string, int> uses;
        for (const LevelTextValue& value : block.values) {
            text += value.key;
            const int use = uses[value.key]++;
            // The first use has no suffix, so a second "range=" in the first obstacle is stored as
            // "obstacle[0].range=#1".
            file.fields[name + "." + value.key + (use ? std::string("#").append(std::to_string(use)) : "")] = text.size();
            text += value.value + "\n";
        }
        text += block.kind + "_end\n";
    }
    text += desc.tail;
    return file;
}
