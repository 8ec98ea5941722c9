// The guard of the old ".raw" image path: the path can be switched off, and its first use takes a
// 524,288-byte work buffer (with a notice in the trace).
#pragma once

// Call before a ".raw" image is read. Returns the work buffer, or null when the path is switched off
// (the error "You have attempted to load a .raw file - this feature has been disabled").
void* ZeRawImageGuard();
void ZeRawImagesDisable(int disabled);
