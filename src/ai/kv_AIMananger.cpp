#include "ai/kv_AIMananger.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Engine.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

using Velqo::Framework::AI::BrawlerAIType;

namespace {
engine::Ref<kv_AIMananger>& CachedInstance() {
    static engine::Ref<kv_AIMananger> instance;
    return instance;
}
// Networked objects leave through the client (with their buffered calls), others directly.
void DestroyBody(engine::GameObject* object) {
    if (object->GetComponent<platform::NetworkView>())
        platform::NetworkClient::Destroy(object);
    else
        engine::Component::Destroy(object);
}

// Outside a room nobody else could be the master.
bool IsMaster() { return !platform::NetworkClient::InRoom() || platform::NetworkClient::IsMasterClient(); }
} // namespace

kv_AIMananger::kv_AIMananger() { RegisterMethod("SpawnPendingBot", [this] { SpawnPendingBot(); }); }

kv_AIMananger* kv_AIMananger::Instance() {
    auto& cached = CachedInstance();
    if (!cached) cached = engine::FindObjectOfType<kv_AIMananger>();
    return cached.get();
}

void kv_AIMananger::Awake() { GameManager = kv_GameManager::Instance(); }

void kv_AIMananger::Start() {
    if (!IsBrowlerMode()) return;
    for (auto* c : gameObject()->GetComponentsInChildren<engine::Component>(true)) {
        if (auto* tickets = dynamic_cast<IAttackTicketSystem*>(c)) {
            AIAttackTicketSystem_ = tickets;
            const kv_GameData* data = kv_GameData::Instance();
            if (data && data->enemyAttackTicketSystem)
                tickets->StartAttackTicketSystem();
            else
                c->gameObject()->SetActive(false);
            break;
        }
    }
}

std::vector<kv_AIShooterAgent*> kv_AIMananger::GetAIsBelongsToCamp(int campId) const {
    std::vector<kv_AIShooterAgent*> out;
    for (const auto& bot : AllBots)
        if (bot && !bot->gameObject()->IsPendingDestroy() && bot->campId == campId) out.push_back(bot.get());
    return out;
}

bool kv_AIMananger::IsLastEnemyAliveOnCamp(const kv_AIShooterAgent& agent) const {
    return GetAIsBelongsToCamp(agent.campId).size() == 1;
}

bool kv_AIMananger::IsLastEnemyAliveOnCamp(const Velqo::Framework::Combat::ICombatAgent& agent) const {
    return GetAIsBelongsToCamp(agent.AgentCampId()).size() == 1;
}

std::vector<BrawlerAIType> kv_AIMananger::GetOtherAITypesCanBeAlerted(BrawlerAIType aiType) const {
    if (const kv_GameData* data = kv_GameData::Instance())
        for (const auto& config : data->BrawlerAIAlertConfiguration.configs)
            if (config.aIType == aiType) return config.alertAiTypes;
    return {};
}

bool kv_AIMananger::AIHasSpottedAnEnemy(kv_FighterBrainBT* brain, engine::Transform* target, int campId) {
    engine::Debug::Log("AIHasSpottedAnEnemy");
    if (!brain) return true;
    const auto alerted = GetOtherAITypesCanBeAlerted(brain->GetBrawlerAIType());
    const kv_GameData* data = kv_GameData::Instance();
    const float range = data ? data->BrawlerAIAlertConfiguration.alertRange : 20.f;
    for (kv_AIShooterAgent* ally : GetAIsBelongsToCamp(campId)) {
        kv_FighterBrainBT* other = ally->brawlerBrain.get();
        if (!other || other == brain) continue;
        if (std::find(alerted.begin(), alerted.end(), other->GetBrawlerAIType()) == alerted.end()) continue;
        if (glm::distance(brain->position(), other->position()) < range) other->AlertAIAsAllyHasDetectedTheEnemy(target);
    }
    return true;
}

void kv_AIMananger::Register(kv_AIShooterAgent* agent) {
    AllBots.emplace_back(agent);
    AllBotsTransforms.emplace_back(agent->AimTarget ? agent->AimTarget.get() : agent->transform());
}

void kv_AIMananger::Unregister(kv_AIShooterAgent* agent) {
    std::erase_if(AllBots, [&](const auto& b) { return b.get() == agent; });
    engine::Transform* aim = agent->AimTarget ? agent->AimTarget.get() : agent->transform();
    std::erase_if(AllBotsTransforms, [&](const auto& t) { return t.get() == aim; });
}

void kv_AIMananger::SetBotDeath(const std::string& name) {
    for (auto& stats : BotsStatistics)
        if (stats.Name == name) {
            ++stats.Deaths;
            return;
        }
}

void kv_AIMananger::DestroyBotAsPerTheLastProgress(const std::string& name) {
    auto it = std::find_if(AllBots.begin(), AllBots.end(), [&](const auto& b) { return b && b->_ainame == name; });
    if (it == AllBots.end()) return;
    kv_AIShooterAgent* agent = it->get();
    SetBotDeath(name);
    if (agent->AIHealth) agent->AIHealth->DestroyBot();
    Unregister(agent);
    DestroyBody(agent->gameObject());
}

void kv_AIMananger::OnBotDeath(kv_AIShooterAgent* agent, int /*killerViewId*/) {
    if (!agent || !IsMaster()) return;
    kv_EventHandler::OnBotKilled.Invoke(agent->campId);
    Unregister(agent);
    for (const auto& bot : std::vector(AllBots))
        if (bot) bot->CheckTargets();
    SpawningBots.emplace_back(agent);
    const kv_GameData* data = kv_GameData::Instance();
    Invoke("SpawnPendingBot", data ? data->PlayerRespawnTime : 5.f);
}

void kv_AIMananger::SpawnPendingBot() {
    if (SpawningBots.empty()) return;
    // A body already gone leaves its entry behind, so it must not block the queue.
    kv_AIShooterAgent* dead = SpawningBots.front().get();
    SpawningBots.erase(SpawningBots.begin());
    if (!dead) return;
    // Respawning is the kit's multiplayer duty; the campaign switches it off.
    DestroyBody(dead->gameObject());
}
