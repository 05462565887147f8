#pragma once
// The kit's helpers over room and player custom properties.
#include <functional>
#include <string>

#include "engine/Color.h"
#include "engine/Component.h"
#include "framework/match/MatchTypes.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetRoom.h"

class kv_Extensions {
public:
    // In BRAWLER the campaign score of the LOCAL player, whatever player is passed; in other
    // modes the player's "Score" (0 when absent).
    static int GetPlayerScore(const platform::NetPlayer* player);
    // "Team1", "Team2", "All"; anything else (or no player) None.
    static Team GetPlayerTeam(const platform::NetPlayer* player);
    // "rTs1" / "rTs2"; 0 when absent or for another team.
    static int GetRoomScore(const platform::NetRoom* room, Team team);
    static void SetTeamScore(platform::NetRoom* room, Team team, int scoreToAdd);
    static std::string GetTeamName(Team team);
    // The alpha is replaced when `alpha` is above 0.
    static engine::Color GetTeamColor(Team team, float alpha = 0.f);
    // Runs `callback` once, `time` seconds from now, as a timed sequence on `mono`.
    static void InvokeAfter(engine::Component* mono, float time, std::function<void()> callback);
};
