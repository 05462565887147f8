/*
 * Compile writes the records and Parse reads them back, with ParseEntry picking fields by
 * position, so a change to the field order must be made on both sides. Names are written without
 * escaping and must hold no comma or bar. A malformed record is dropped whole, and the ones around
 * it are still read.
 */
#include "ai/BotStatsWire.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace BotStatsWire {

namespace {

// The whole text must be one number: "12x" stops before the end and fails, as do an empty field, a
// leading space and a value too large for int.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Empty parts are kept, so "a,,b" gives three. The parts are views into `text`, which must outlive
// them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<kv_BotsStats> ParseEntry(std::string_view piece) {
    const std::vector<std::string_view> fields = Split(piece, ',');
    if (fields.size() != 6) return std::nullopt;
    const auto kills = ParseInt(fields[1]);
    const auto deaths = ParseInt(fields[2]);
    const auto score = ParseInt(fields[3]);
    const auto team = ParseInt(fields[4]);
    const auto view = ParseInt(fields[5]);
    if (!kills || !deaths || !score || !team || !view) return std::nullopt;
    // Checked before the cast below, so no number outside the enum's range becomes a Team.
    if (*team < static_cast<int>(Team::None) || *team > static_cast<int>(Team::AI)) return std::nullopt;
    kv_BotsStats stats;
    stats.Name = std::string(fields[0]);
    stats.Kills = *kills;
    stats.Deaths = *deaths;
    stats.Score = *score;
    stats.Team = static_cast<Team>(*team);
    stats.ViewID = *view;
    return stats;
}

} // namespace

std::string Compile(const std::vector<kv_BotsStats>& stats) {
    std::string text;
    for (const kv_BotsStats& s : stats)
        text += s.Name + "," + std::to_string(s.Kills) + "," + std::to_string(s.Deaths) + "," +
                std::to_string(s.Score) + "," + std::to_string(static_cast<int>(s.Team)) + "," +
                std::to_string(s.ViewID) + "|";
    return text;
}

std::vector<kv_BotsStats> Parse(const std::string& text, int* skipped) {
    std::vector<kv_BotsStats> out;
    int bad = 0;
    for (std::string_view piece : Split(text, '|')) {
        // Each record ends with a bar, so Split returns an empty piece after the last one; it must
        // not count as bad.
        if (piece.empty()) continue;
        if (auto stats = ParseEntry(piece))
            out.push_back(std::move(*stats));
        else
            ++bad;
    }
    if (skipped) *skipped = bad;
    return out;
}

} // namespace BotStatsWire
