#include "campaign/kv_BrawlerMode.h"

#include "ai/kv_AIShooterAgent.h"
#include "campaign/LevelPanelHooks.h"
#include "engine/Engine.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/network/NetworkClient.h"

void kv_BrawlerMode::Awake() {
    RegisterMethod(FinalCountdownMethod, [this] { FinalCountdown(); });
    // The offline room counts as connected.
    if (platform::NetworkClient::IsConnected()) Initialize();
}

void kv_BrawlerMode::Initialize() {
    kv_GameManager* gm = kv_GameManager::Instance();
    if (gm && gm->IsGameMode(GameMode::BRAWLER, this)) gm->SetGameState(MatchState::Starting);
    allEnemiesEliminated = false;
    if (!platformServices) platformServices = ICampaignPlatform::Facade();
}

void kv_BrawlerMode::Update() {
    kv_GameManager* gm = kv_GameManager::Instance();
    if (!gm || gm->GameMatchState != MatchState::Playing) return;
    if (!isInitialized) ArmWinConditions();
    if (gameWinCheckSystem && gameWinCheckSystem->CheckForWinConditionAndReturnStatus()) OnWon();
}

void kv_BrawlerMode::ArmWinConditions() {
    // Enemies the saved progress removed at level start are gone by now, without a death.
    winConditionEvents.push_back(
        std::make_unique<WinConditionEvent_KilledAllEnemies>(engine::FindObjectsOfType<kv_AIShooterAgent>()));
    std::vector<WinConditionEvent*> conditions;
    for (const auto& condition : winConditionEvents) conditions.push_back(condition.get());
    gameWinCheckSystem = std::make_unique<GameWinCheckSystem>(conditions);
    isInitialized = true;
}

void kv_BrawlerMode::OnWon() {
    kv_EventHandler::BrawlerGameover.Invoke();
    if (auto* bar = FindImplementation<ICheckpointsProgressBar>()) bar->OnClearingMission();
    // Written directly: the win check must stop at once, before any room call returns.
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->GameMatchState = MatchState::Finishing;
    allEnemiesEliminated = true;
    if (kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) timer->Pause = true;
    InvokeRepeating(FinalCountdownMethod, 1.f, 1.f);
}

void kv_BrawlerMode::FinalCountdown() {
    m_countdown -= 1.f;
    if (m_countdown > 0.f) return;
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->SetGameState(MatchState::Finishing);
    kv_UtilityHelper::LockCursor(false);
    if (kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) timer->FinishGame(true);
    CancelInvoke(FinalCountdownMethod);
    m_countdown = CountdownStart;
}

void kv_BrawlerMode::OnApplicationPause(bool paused) {
    if (!paused) return; // the player resumes from the pause menu
    const IPauseMenuState* menuState = FindImplementation<IPauseMenuState>();
    if (!menuState || menuState->isPauseMenuActive()) return;
    if (kv_RoomMenu* menu = kv_RoomMenu::Instance()) menu->OnPause();
    // The room menu may refuse (level finished, not yet in play): stopping time without a
    // menu to resume from would freeze the level.
    if (!menuState->isPauseMenuActive()) return;
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->PauseGame(true);
}
