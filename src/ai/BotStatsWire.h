#pragma once
// The bot statistics as the room master sends them to the other clients ("SyncAllBotsStats"):
// one "Name,Kills,Deaths,Score,Team,ViewID|" entry per record, in list order.
#include <string>
#include <vector>

#include "framework/match/MatchTypes.h"

struct kv_BotsStats {
    std::string Name;
    ::Team Team = ::Team::None;
    int ViewID = 0;
    int Kills = 0;
    int Deaths = 0;
    int Score = 0;
    bool operator==(const kv_BotsStats&) const = default;
};

namespace BotStatsWire {

std::string Compile(const std::vector<kv_BotsStats>& stats);

// The records of a peer's text. A piece that is not six fields, whose numbers do not parse
// as integers, or whose team is outside the Team values is skipped and counted in `skipped`.
std::vector<kv_BotsStats> Parse(const std::string& text, int* skipped = nullptr);

} // namespace BotStatsWire
