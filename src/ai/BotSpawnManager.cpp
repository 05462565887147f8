/*
 * Spawns the enemies in the BRAWLER mode and then keeps a count of the living in each camp.
 * SpawnBots fills aliveBotArray through InitBotArray, and OnBotKilled takes one off per report and
 * raises events when a count reaches certain values. If the holder cannot be created the map stays
 * empty, and kill reports are ignored.
 */
#include "ai/BotSpawnManager.h"

#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "engine/Debug.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

namespace Velqo::Framework::AI {

void BotSpawnManager::OnEnable() { kv_EventHandler::OnBotKilled.Add({this, &BotSpawnManager::OnBotKilled}); }

void BotSpawnManager::OnDisable() { kv_EventHandler::OnBotKilled.Remove({this, &BotSpawnManager::OnBotKilled}); }

void BotSpawnManager::Start() {
    if (loadWithSingleEnemy) botHolderName = SingleEnemyPrefix + botHolderName;
    if (kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER) SpawnBots();
}

void BotSpawnManager::SpawnBots() {
    botHolderObject = platform::NetworkClient::InstantiateRoomObject(botHolderName, transform()->position(),
                                                                     transform()->rotation(), 0);
    if (!botHolderObject) {
        engine::Debug::LogError("BotSpawnManager: could not create the bot holder '" + botHolderName + "'");
        return;
    }
    kv_AIMananger* roster = kv_AIMananger::Instance();
    int index = 0;
    for (kv_AIShooterAgent* agent : botHolderObject->GetComponentsInChildren<kv_AIShooterAgent>(true)) {
        // Numbers run on across all camps, and inactive enemies are counted too, so a name depends
        // on the enemy's place in the holder.
        const std::string name = "Bot_" + std::to_string(index++);
        agent->SetAIName(name);
        agent->AITeam = Team::AI;
        const platform::NetworkView* view = agent->networkView();
        if (roster) {
            roster->BotsStatistics.push_back({name, Team::AI, view ? view->ViewID : 0});
            roster->CheckPlayerSlot(agent, Team::AI);
            roster->AnnounceBot(agent);
        } else {
            agent->Init();
        }
        InitBotArray();
    }
}

// Clears the map first, so repeated calls recount the camps instead of adding to the old totals.
void BotSpawnManager::InitBotArray() {
    aliveBotArray.clear();
    if (!botHolderObject) return;
    const auto& camps = botHolderObject->transform()->children();
    // A camp's id is its position among the holder's children plus one: the tenth child is the
    // boss camp. Reordering the children changes which camp raises the boss events.
    for (size_t k = 1; k <= camps.size(); ++k) {
        int alive = 0;
        for (engine::Transform* enemy : camps[k - 1]->children())
            if (!enemy->gameObject()->IsPendingDestroy()) ++alive;
        aliveBotArray[static_cast<int>(k)] = alive;
    }
}

void BotSpawnManager::OnBotKilled(int campId) {
    auto it = aliveBotArray.find(campId);
    if (it == aliveBotArray.end()) return;
    // With three enemies in camp 10, the first kill leaves 2 and raises nothing, the second leaves
    // 1 and triggers the boss entry, and the third leaves 0 and raises camp clear, then all
    // enemies killed. A further report goes below zero and matches neither branch.
    const int left = --it->second;
    if (left > 0) {
        if (campId == BossCampId && left == 1) kv_EventHandler::TriggerBossEntry.Invoke();
    } else if (left == 0) {
        kv_EventHandler::OnCampClear.Invoke(campId);
        if (campId == BossCampId) kv_EventHandler::OnAllEnemyKilled.Invoke();
    }
}

} // namespace Velqo::Framework::AI
