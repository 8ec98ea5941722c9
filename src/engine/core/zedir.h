// Directory tests: the level loader opens and closes a folder to learn whether it exists.
#pragma once

// -> directory handle (slot + 1), 0 when the folder does not exist or cannot be searched.
int ZeFileOpenDir(const char* path);
void ZeFileCloseDir(int directory);
