#include "framework/match/MatchTypes.h"

#include <array>
#include <utility>

namespace {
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

std::optional<GameMode> GameModeFromName(const std::string& name) {
    for (auto& [m, n] : kModes)
        if (name == n) return m;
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
    return "None";
}
