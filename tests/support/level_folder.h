// Writes one level's files under a data root, as the level loader reads them:
// "levels\<folder>\<file>" + "_settings.txt", ".gsc", ".ter", ".rtl", "_specials.bin", ".ptl", and any
// further files relative to the level's folder. An empty member is not written, so a test can leave
// any file out. Test code only: no test-framework calls (the sample-world writer builds on it).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct LevelFolder {
    std::string folder;       // under "levels\"
    std::string file;         // the level's base name
    std::string settings;     // "<file>_settings.txt"
    std::string scene;        // "<file>.gsc"
    std::string terrain;      // "<file>.ter"
    std::string lights;       // "<file>.rtl"
    std::string specialList;  // "<file>_specials.bin"
    std::string particles;    // "<file>.ptl"
    // Further files by their path relative to "levels\<folder>\" ("ai\c01_a.ai2"; "\" or "/").
    std::map<std::string, std::string> files;
};

// "levels/<folder>/<file>": the base of the level's file names under the root.
std::string LevelFolderBase(const LevelFolder& level);
// Adds the level's AI files: its AI level file "ai\<file>.ai2" (ai2) and its scripts (name and text),
// listed in this order in "ai\script.txt" and each written to "ai\<name>.scp".
void LevelFolderAddAi(LevelFolder* level, const std::string& ai2,
                      const std::vector<std::pair<std::string, std::string>>& scripts);
// The level's files: each path relative to the root ("/" separated; further files as given) and its bytes,
// the empty members left out.
std::vector<std::pair<std::string, std::string>> LevelFolderFiles(const LevelFolder& level);
// Writes the level's files under root (making folders); returns their paths relative to the root, or an
// empty list when a file could not be written.
std::vector<std::string> LevelFolderWrite(const std::string& root, const LevelFolder& level);
// Writes one file under root (path relative, "\" or "/"); false when it could not be written.
bool LevelFolderWriteFile(const std::string& root, const std::string& relative, const std::string& bytes);

// A typical level: the sample scene with a "back_exit" special, a floor terrain, one light, a settings
// text whose settings block gives the background top colour (topRgb) and bottom colour (bottomRgb), and
// a special-object list of `records` records of version 18 naming the scene's specials.
LevelFolder LevelFolderTypical(const std::string& folder, const std::string& file, const uint8_t topRgb[3],
                               const uint8_t bottomRgb[3], int records = 2);
