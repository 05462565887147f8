#pragma once
// The random first names the kit roster gives its bots: the "RandomNames" list of a texts
// asset ({"RandomNames": ["Corvin", ...]}).
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"

namespace BotNames {

inline constexpr const char* AssetName = "texts/RandomNames";
inline constexpr size_t MaxNameLength = 32;

// The usable names of the asset, in order. Entries that are not text, empty, longer than
// MaxNameLength, repeated, or holding a separator of the statistics record (',' '|') are
// left out, each with a line in `errors`.
std::vector<std::string> FromJson(const engine::Json& asset, std::vector<std::string>* errors = nullptr);
// The names of the shipped asset; none when it is missing (a warning) or broken (an error).
std::vector<std::string> Load();

} // namespace BotNames
