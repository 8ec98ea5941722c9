// Builds the payload of the character texts' pack (game/config/configpack.h): the member count, one 64-byte
// entry per member, then the texts in order. BuildFpk (fpk_builder.h) wraps it into a pack.
#pragma once

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> CharacterPackMembers;  // {name, text}

std::string BuildCharacterPackPayload(const CharacterPackMembers& members);
