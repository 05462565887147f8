/*
 * Translates between match terms, such as teams and scores, and the string-keyed custom properties
 * of players and the room. Reads fall back to a neutral value when the player, room or key is
 * absent, while a score write without a room or key does nothing. The BRAWLER score takes another
 * path: it is computed from the timer, the match progress and the local player's statistics.
 */
#include "framework/match/kv_Extensions.h"

#include "engine/Routine.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/CampaignScore.h"
#include "platform/network/NetworkClient.h"

using platform::GetProperty;

namespace {
int CampaignScoreOfLocalPlayer() {
    const kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    // The subtraction treats CurrentTime as the time left: a 300 s round with 120 s left gives 180
    // s elapsed. Without a timer it is 0.
    const float elapsed = timer ? static_cast<float>(timer->RoundDuration) - timer->CurrentTime : 0.f;
    const IMatchProgress* progress = FindImplementation<IMatchProgress>();
    const auto& p = platform::NetworkClient::LocalPlayer()->CustomProperties();
    // Without a progress component the respawn count is taken as 1. The hit streak also defaults
    // to 1, both damage totals to 0.
    return Velqo::Utils::CampaignScore(elapsed, progress ? progress->RespawnCount() : 1,
                                       GetProperty<int>(p, PropertiesKeys::HighestHitStreakKey, 1),
                                       GetProperty<int>(p, PropertiesKeys::DamageDealtKey, 0),
                                       GetProperty<int>(p, PropertiesKeys::DamageTakenKey, 0));
}

// Null marks a team that has no room score; the callers then read 0 or write nothing.
const char* TeamScoreKey(Team team) {
    if (team == Team::Team1) return PropertiesKeys::Team1Score;
    if (team == Team::Team2) return PropertiesKeys::Team2Score;
    return nullptr;
}

// Both parameters are taken by value so that they live in the coroutine's frame: a reference could
// dangle by the time the wait ends.
engine::Routine After(float time, std::function<void()> callback) {
    co_await engine::WaitForSeconds{time};
    callback();
}
} // namespace

int kv_Extensions::GetPlayerScore(const platform::NetPlayer* player) {
    if (kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER) return CampaignScoreOfLocalPlayer();
    return player ? GetProperty<int>(player->CustomProperties(), PropertiesKeys::ScoreKey, 0) : 0;
}

Team kv_Extensions::GetPlayerTeam(const platform::NetPlayer* player) {
    if (!player) return Team::None;
    // The property holds the enumeration name that the game manager writes with TeamName, so both
    // sides must use the same spelling. An AI team reads back as None.
    const std::string team = GetProperty<std::string>(player->CustomProperties(), PropertiesKeys::TeamKey, "");
    if (team == "Team1") return Team::Team1;
    if (team == "Team2") return Team::Team2;
    if (team == "All") return Team::All;
    return Team::None;
}

int kv_Extensions::GetRoomScore(const platform::NetRoom* room, Team team) {
    const char* key = TeamScoreKey(team);
    return room && key ? GetProperty<int>(room->CustomProperties(), key, 0) : 0;
}

void kv_Extensions::SetTeamScore(platform::NetRoom* room, Team team, int scoreToAdd) {
    const char* key = TeamScoreKey(team);
    if (!room || !key) return;
    // The room stores totals, not increments: with 7 stored and 1 to add, 8 is written.
    room->SetCustomProperties({{key, GetRoomScore(room, team) + scoreToAdd}});
}

std::string kv_Extensions::GetTeamName(Team team) {
    const kv_GameData* data = kv_GameData::Instance();
    if (data && team == Team::Team1) return data->Team1Name;
    if (data && team == Team::Team2) return data->Team2Name;
    // Also the answer for Team1 and Team2 while the settings data is not available.
    return "Solo";
}

engine::Color kv_Extensions::GetTeamColor(Team team, float alpha) {
    const kv_GameData* data = kv_GameData::Instance();
    engine::Color color = engine::Color::white();
    if (data && team == Team::Team1) color = data->Team1Color;
    if (data && team == Team::Team2) color = data->Team2Color;
    // An alpha of 0 means "keep the colour's own", so it cannot be used to ask for a transparent
    // colour.
    if (alpha > 0.f) color.a = alpha;
    return color;
}

void kv_Extensions::InvokeAfter(engine::Component* mono, float time, std::function<void()> callback) {
    // An empty callback is refused here because calling it after the wait would throw.
    if (mono && callback) mono->StartRoutine(After(time, std::move(callback)));
}
