/*
 * Converts game modes to and from their text names, and teams to names. Both mode conversions scan
 * the same table, so a name written by one is read back by the other, while teams use a switch and
 * convert one way. The returned names are string literals, which callers may keep but must not
 * free.
 */
#include "framework/match/MatchTypes.h"

#include <array>
#include <string_view>
#include <utility>

namespace {
// A new mode needs a row and a larger count. Raising the count without a row leaves a null name,
// which the string_view comparison below cannot take.
constexpr std::array<std::pair<GameMode, const char*>, 12> kModes{{{GameMode::TDM, "TDM"},
                                                                    {GameMode::FFA, "FFA"},
                                                                    {GameMode::CTF, "CTF"},
                                                                    {GameMode::SND, "SND"},
                                                                    {GameMode::CP, "CP"},
                                                                    {GameMode::GR, "GR"},
                                                                    {GameMode::LSM, "LSM"},
                                                                    {GameMode::ELIM, "ELIM"},
                                                                    {GameMode::DM, "DM"},
                                                                    {GameMode::AgainstAI, "AgainstAI"},
                                                                    {GameMode::CDM, "CDM"},
                                                                    {GameMode::BRAWLER, "BRAWLER"}}};
} // namespace

const char* GameModeName(GameMode mode) {
    for (auto& [m, name] : kModes)
        if (m == mode) return name;
    return "";
}

// Matching is exact and case-sensitive: "CDM" gives GameMode::CDM, while "cdm" and an empty string
// give nullopt.
std::optional<GameMode> GameModeFromName(const std::string& name) {
    // Compared as views: the lengths first, so most names are ruled out without reading them.
    for (auto& [m, n] : kModes)
        if (std::string_view(name) == std::string_view(n)) return m;
    return std::nullopt;
}

const char* TeamName(Team team) {
    switch (team) {
    case Team::None: return "None";
    case Team::Team1: return "Team1";
    case Team::Team2: return "Team2";
    case Team::All: return "All";
    case Team::AI: return "AI";
    }
    // Reached for a value outside the enumerators above, such as one cast from an integer; the
    // caller cannot tell it from Team::None.
    return "None";
}
