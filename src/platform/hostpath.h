// The one host-path resolver behind every host open (file layer, archives, WAV reader, movies, sound
// bank). The system's names use "\" separators and any letter case; on this platform "\" becomes "/"
// and each component that does not exist as written is matched case-insensitively in its folder.
// Names are resolved inside the two roots of platform/paths.h: an absolute name, or a ".." that would
// leave the root, is refused with a report.
#pragma once

enum PlatPathMode {
    PLAT_PATH_READ = 0,   // the user root first, then the data root; the file must exist
    PLAT_PATH_WRITE = 1,  // the user root; missing folders are created
    PLAT_PATH_READ_USER = 2,  // the user root only (the player's own files, such as saves); it must exist
};

// Writes the host path for name into out (outSize bytes). Returns 1 on success, 0 when the name is
// refused, too long, or (reading) not found in either root.
int PlatPathResolve(const char* name, int mode, char* out, int outSize);
