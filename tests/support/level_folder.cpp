/*
 * Assembles a game level in memory and writes it below a root folder. A LevelFolder holds the
 * bytes of each file; LevelFolderFiles turns them into pairs of relative path and bytes, and
 * LevelFolderWrite puts those on disk one by one. LevelFolderTypical fills in a small complete
 * level, to which LevelFolderAddAi can add scripts.
 */
#include "support/level_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "support/ai_script.h"
#include "support/anim_files.h"
#include "support/scene_files.h"
#include "support/special_list.h"
#include "support/terrain_file.h"

std::string LevelFolderBase(const LevelFolder& level) { return "levels/" + level.folder + "/" + level.file; }

bool LevelFolderWriteFile(const std::string& root, const std::string& relative, const std::string& bytes) {
    std::string path = relative;
    // Outside Windows a backslash is an ordinary character in a file name, so without this step no
    // subfolders would be made.
    for (char& c : path)
        if (c == '\\') c = '/';
    const std::filesystem::path full = std::filesystem::path(root) / path;
    std::error_code error;
    // The error is not looked at here: a folder that could not be made shows when the file fails
    // to open.
    std::filesystem::create_directories(full.parent_path(), error);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The level's file name must be set first, as it names the .ai2 file. A second call replaces
// script.txt with its own names alone.
void LevelFolderAddAi(LevelFolder* level, const std::string& ai2,
                      const std::vector<std::pair<std::string, std::string>>& scripts) {
    level->files["ai/" + level->file + ".ai2"] = ai2;
    std::vector<std::string> names;
    for (const auto& [name, text] : scripts) {
        names.push_back(name);
        level->files["ai/" + name + ".scp"] = text;
    }
    level->files["ai/script.txt"] = AiScriptListWrite(names).text;
}

std::vector<std::pair<std::string, std::string>> LevelFolderFiles(const LevelFolder& level) {
    const std::string base = LevelFolderBase(level);
    const std::pair<std::string, const std::string*> named[] = {
        {base + "_settings.txt", &level.settings},
        {base + ".gsc", &level.scene},
        {base + ".ter", &level.terrain},
        {base + ".rtl", &level.lights},
        {base + "_specials.bin", &level.specialList},
        {base + ".ptl", &level.particles},
    };
    std::vector<std::pair<std::string, std::string>> files;
    // An empty member means the level has no such file, while an entry of level.files is listed
    // even when empty.
    for (const auto& [path, bytes] : named)
        if (!bytes->empty()) files.push_back({path, *bytes});
    for (const auto& [relative, bytes] : level.files) files.push_back({"levels/" + level.folder + "/" + relative, bytes});
    return files;
}

std::vector<std::string> LevelFolderWrite(const std::string& root, const LevelFolder& level) {
    std::vector<std::string> written;
    for (const auto& [path, bytes] : LevelFolderFiles(level)) {
        // Stops at the first failure and returns an empty list; files written before it stay on
        // disk. A level without files gives the same empty list.
        if (!LevelFolderWriteFile(root, path, bytes)) return {};
        written.push_back(path);
    }
    return written;
}

LevelFolder LevelFolderTypical(const std::string& folder, const std::string& file, const uint8_t topRgb[3],
                               const uint8_t bottomRgb[3], int records) {
    LevelFolder level;
    level.folder = folder;
    level.file = file;
    FixtureScene scene = FixtureSampleScene();
    scene.specials.push_back({0, "back_exit"});
    level.scene = WriteGsc(scene).bytes;
    level.terrain =
        TerFileBuilder().Piece(0, {0.0f, 0.0f, 0.0f}, {{TerFloor(-20.0f, -20.0f, 20.0f, 20.0f, 0.0f)}}).Build();
    RtlFileLight light;
    light.kind = 1;
    light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
    light.outer = 50.0f;
    level.lights = RtlFile(4, {light});
    std::string text = "settings_start=1\n";
    const char* channels[3] = {"r", "g", "b"};
    // One top and one bottom line per channel: a topRgb of 10, 20, 30 starts with backr_top=10.
    for (int i = 0; i < 3; ++i) {
        text += std::string("back") + channels[i] + "_top=" + std::to_string(topRgb[i]) + "\n";
        text += std::string("back") + channels[i] + "_bottom=" + std::to_string(bottomRgb[i]) + "\n";
    }
    text += "settings_end\n";
    level.settings = text;
    // A negative count becomes zero, since the cast would turn it into a huge size.
    std::vector<SpecialListEntry> entries(static_cast<size_t>(records < 0 ? 0 : records));
    // Names and types alternate: 3 records give Door_A, backdoor, Door_A with types 0, 6, 0.
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = i % 2 == 0 ? "Door_A" : "backdoor";
        entries[i].type = static_cast<int32_t>(i % 2 == 0 ? 0 : 6);
    }
    level.specialList = SpecialListWrite(18, entries).bytes;
    return level;
}
