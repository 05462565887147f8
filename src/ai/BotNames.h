#pragma once
// The random first names the kit roster gives its bots: the game texts table's
// "RandomNames" list ({"RandomNames": ["Corvin", ...]}), checked before use.
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"

namespace BotNames {

inline constexpr const char* ListName = "RandomNames";
inline constexpr size_t MaxNameLength = 32;

// The usable names of the asset, in order. Entries that are not text, empty, longer than
// MaxNameLength, repeated, or holding a separator of the statistics record (',' '|') are
// left out, each with a line in `errors`.
std::vector<std::string> FromJson(const engine::Json& asset, std::vector<std::string>* errors = nullptr);
// The usable names of the game texts table (errors logged); none without the table, and
// the bots then get numbered names.
std::vector<std::string> Load();

} // namespace BotNames
