/*
 * Load wraps the first names supplied by MatchHooks in an object of the shape FromJson expects,
 * then logs what FromJson rejected. A bad entry costs only itself, while a wrong outer shape
 * yields no names and a single error.
 */
#include "ai/BotNames.h"

#include <algorithm>

#include "engine/Debug.h"
#include "framework/match/MatchHooks.h"

namespace BotNames {

std::vector<std::string> FromJson(const engine::Json& asset, std::vector<std::string>* errors) {
    std::vector<std::string> names;
    auto report = [&](const std::string& message) {
        if (errors) errors->push_back(std::string(ListName) + ": " + message);
    };
    if (!asset.is_object() || !asset.contains("RandomNames") || !asset["RandomNames"].is_array()) {
        report("expected an object with the list \"RandomNames\"");
        return names;
    }
    const engine::Json& list = asset["RandomNames"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = "RandomNames[" + std::to_string(i) + "]";
        if (!list[i].is_string()) {
            report(where + " is not text");
            continue;
        }
        const std::string name = list[i].get<std::string>();
        // The length is counted in bytes, so a UTF-8 name with accents reaches the limit before 32
        // letters. A comma in a name would add a seventh field to its statistics record, and the
        // receiver would drop it.
        if (name.empty() || name.size() > MaxNameLength || name.find_first_of(",|") != std::string::npos) {
            report(where + " is not a usable name");
            continue;
        }
        // The comparison is exact, so names that differ only in case are both kept.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            report(where + " repeats \"" + name + "\"");
            continue;
        }
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> Load() {
    std::vector<std::string> errors;
    std::vector<std::string> names = FromJson(engine::Json{{ListName, MatchHooks::BotFirstNames()()}}, &errors);
    for (const std::string& e : errors) engine::Debug::LogError(e);
    return names;
}

} // namespace BotNames
