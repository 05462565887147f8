/*
 * Scores a two-team match through the room's shared properties, keeping no score in the object
 * itself. A local kill or point writes a new total to the room; the property update then arrives
 * in OnRoomPropertiesUpdate, which redraws both scores and asks the match timer to finish the
 * round once the goal is reached. The winner is worked out from the same properties whenever it is
 * asked for.
 */
#include "framework/match/kv_CustomDeathMatch.h"

#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomSettings.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetworkClient.h"

using platform::NetworkClient;

namespace {
Team LocalTeam() { return kv_Extensions::GetPlayerTeam(NetworkClient::LocalPlayer()); }
int Score(Team team) { return kv_Extensions::GetRoomScore(NetworkClient::CurrentRoom(), team); }
} // namespace

void kv_CustomDeathMatch::Awake() {
    if (NetworkClient::IsConnected()) Initialize();
}

void kv_CustomDeathMatch::Initialize() {
    kv_GameManager* gm = kv_GameManager::Instance();
    IRoomHud* hud = FindImplementation<IRoomHud>();
    // IsGameMode also registers this object as the manager's mode, so it is more than a test: a
    // second call would return false and hide the score panel.
    if (gm && gm->IsGameMode(GameMode::CDM, this)) {
        gm->SetGameState(MatchState::Starting);
        if (hud) hud->ShowTeamScorePanel(true);
    } else if (hud) {
        hud->ShowTeamScorePanel(false);
    }
}

Team kv_CustomDeathMatch::GetWinnerTeam() {
    const int team1 = Score(Team::Team1), team2 = Score(Team::Team2);
    if (team1 > team2) return Team::Team1;
    if (team2 > team1) return Team::Team2;
    return Team::None;
}

void kv_CustomDeathMatch::OnFinishTime(bool /*gameOver*/) {
    if (NetworkClient::OfflineMode()) return;
    IRoomHud* hud = FindImplementation<IRoomHud>();
    if (!hud) return;
    const Team winner = GetWinnerTeam();
    if (winner != Team::None) return hud->ShowRoundEndText(kv_Extensions::GetTeamName(winner));
    const std::string text = MatchHooks::GameText()(NoOneWonKey);
    // Getting the key back unchanged is taken as a missing text, so the built-in wording is shown.
    hud->ShowRoundEndText(text == NoOneWonKey ? NoOneWonText : text);
}

// The points value is ignored: each call adds 1 to the given team, and SetTeamScore skips teams
// without a score key.
void kv_CustomDeathMatch::OnLocalPoint(int /*points*/, Team team) {
    kv_Extensions::SetTeamScore(NetworkClient::CurrentRoom(), team, 1);
}

void kv_CustomDeathMatch::OnLocalPlayerKill() { kv_Extensions::SetTeamScore(NetworkClient::CurrentRoom(), LocalTeam(), 1); }

void kv_CustomDeathMatch::OnRoomPropertiesUpdate(const platform::PropertyTable& changed) {
    if (!changed.contains(PropertiesKeys::Team1Score) && !changed.contains(PropertiesKeys::Team2Score)) return;
    if (IRoomHud* hud = FindImplementation<IRoomHud>()) hud->SetTeamScores(Score(Team::Team1), Score(Team::Team2));
    CheckScores();
}

void kv_CustomDeathMatch::CheckScores() {
    if (NetworkClient::OfflineMode()) return;
    const kv_RoomSettings* settings = kv_RoomSettings::Instance();
    if (!settings) return;
    const int goal = settings->GameGoal;
    // One team at the goal is enough. With a goal of 25, 24 to 24 plays on and 25 to 24 finishes
    // the round.
    if (Score(Team::Team1) < goal && Score(Team::Team2) < goal) return;
    if (kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) timer->FinishRound();
}

bool kv_CustomDeathMatch::isLocalPlayerWinner() const {
    const Team winner = GetWinnerTeam();
    // Without the None test, a tie would count as a win for a local player who has no team.
    return winner != Team::None && winner == LocalTeam();
}
