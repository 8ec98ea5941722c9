// Saving and loading the PART Editor's two files: the General list (slot 0, the shared location record)
// and the Level list (the played world's slot, the level's record), each with a ".par.bak" backup.
#pragma once

enum { PART_FILE_PATH = 1024 };

// The file's path "<folder>\<name>.<extension>" and its backup "<folder>\<name>.par.bak" of a location
// record (0 General, 1 Level); empty fields stand for ".", "part" and "par".
void PartFilePaths(int list, char* path, char* backup);
// Saves both files, each after backing up the old one (unless EditorNoBackup), and shows the result.
// Two lists that would share one path write neither.
void PartFilesSave();
// Reloads each file that exists: General into slot 0, the level's into the played world's slot (which
// the world keeps and runs). A missing or bad file keeps its list. "Loaded OK" only when a file loaded
// and none failed.
void PartFilesLoad();
