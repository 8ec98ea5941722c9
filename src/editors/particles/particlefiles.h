// The particle editor's files: where the General, Char and Level lists live (the editors' two file
// locations), saving one list with a ".bak" backup, and loading all three again.
#pragma once

enum { PARTICLE_FILE_PATH = 800 };

// The file and backup paths of a list kind (0 General, 1 Level, 5 Char) from the editors' file locations,
// an empty field standing for folder ".", name "particle", extension "ptl". 1, or 0 for any other kind or
// a path that does not fit.
int ParticleListPaths(int kind, char* file, char* backup, int size);
// The editor's save of the list of the kind: the file copied to its backup first (unless the
// alternative-source or no-backup flag is set), then written. Shows "Saved OK", "Saved OK - Backup Failed"
// or "File Save Error" through EditorMessageShow. Refused with "File Save Error" and a log line: a kind
// without a file, a file that another list's path names too, a list that has no slot (nothing was loaded
// or added), and a list whose load dropped types or placements. Returns 1 when the list was written.
int ParticleListSave(int kind);
// "Load all from file": the General, Char and played level's lists, each read whole and checked before
// its slot is cleared and it is loaded again; a missing or bad file leaves its list as it was, and the
// slots of another world stay. The world's slot numbers follow its Level list. The placements are
// restarted afterwards. Shows "Loaded OK" when a list loaded and none failed, else "File Load Error".
// Returns the number of lists loaded.
int ParticleListsLoadAll();
// Unloads a list slot and forgets it in every world that names it, so that no world later clears a slot
// that has a new owner.
void ParticleListSlotClear(int slot);
