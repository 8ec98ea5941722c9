// Builds ".fpk" packs for tests, checksummed and scrambled the way the pack tool does it: the payload
// scrambled by adding the key's bytes in turn, the checksum of the plain pack at offset 20 and the
// checksum of the stored pack at offset 12 (engine/core/zefilepak.h).
#pragma once

#include <cstdint>
#include <string>

// version: FPK_VERSION_*. A key (scrambled packs only) scrambles the payload and sets flag bit 0.
std::string BuildFpk(const std::string& payload, uint32_t version, const std::string& key = "");
