#include "ai/kv_AIMananger.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "ai/AttackTicketSystem.h"
#include "ai/EnemyHooks.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Engine.h"
#include "framework/match/InterfaceRef.h"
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

kv_AIMananger::kv_AIMananger() {
    RegisterMethod("SpawnPendingBot", [this] { SpawnPendingBot(); });
    RegisterMethod(ShowLastTutorialMethod, [this] { ShowLastTutorial(); });
}

kv_AIMananger* kv_AIMananger::Instance() {
    auto& cached = CachedInstance();
    if (!cached) cached = engine::FindObjectOfType<kv_AIMananger>();
    return cached.get();
}

void kv_AIMananger::Awake() { GameManager = kv_GameManager::Instance(); }

void kv_AIMananger::Start() {
    if (!IsBrowlerMode()) return;
    for (auto* c : gameObject()->GetComponentsInChildren<engine::Component>(true)) {
        if (auto* tickets = dynamic_cast<Velqo::Framework::AI::AIAttackTicketSystem*>(c)) {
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

void kv_AIMananger::SetBotKill(const std::string& name) {
    auto it = std::find_if(BotsStatistics.begin(), BotsStatistics.end(), [&](const BotsStats& s) { return s.Name == name; });
    if (it == BotsStatistics.end()) return;
    ++it->Kills;
    const kv_GameData* data = kv_GameData::Instance();
    it->Score += data ? data->ScoreReward.ScorePerKill : 0;
    // One point for the mode being played: the free-for-all counts it for everyone, team modes for the bot's team.
    if (kv_GameManager* gm = GameManager.get())
        gm->SetPoint(1, kv_RoomBehaviour::CurrentGameMode() == GameMode::FFA ? Team::All : it->Team);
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

// ---------------------------------------------------------------- tutorial

ITutorialKillSteps* kv_AIMananger::TutorialSteps() const {
    kv_GameManager* gm = GameManager ? GameManager.get() : kv_GameManager::Instance();
    if (gm && gm->TutorialHandlerObject)
        for (auto* c : gm->TutorialHandlerObject->GetComponents<engine::Component>())
            if (auto* steps = dynamic_cast<ITutorialKillSteps*>(c)) return steps;
    return FindImplementation<ITutorialKillSteps>();
}

void kv_AIMananger::OnBotKilled_Tutorial(kv_AIShooterAgent* /*agent*/) {
    ITutorialKillSteps* steps = TutorialSteps();
    if (!steps) return;
    int index = steps->CurrentStepIndex();
    if (index == 2 && GetAIsBelongsToCamp(1).empty()) {
        // The last training target fell before the encounter moved the script on (during its
        // wait): no live target can come any more, so the script moves on now and the kill
        // counts for the next step.
        StopRoutine(SecondTargetEncounterRoutine);
        ShowNextTutorial();
        index = steps->CurrentStepIndex();
    }
    if (index == 2 && !GetAIsBelongsToCamp(1).empty()) {
        // A second kill during the encounter starts it over rather than running two.
        StopRoutine(SecondTargetEncounterRoutine);
        StartRoutine(SecondTargetEncounterRoutine, SecondTargetEncounter());
    } else if (index == 3 && GetAIsBelongsToCamp(1).empty()) {
        steps->PrepareCampRestingTutorial();
    } else if (steps->TutorialStepCount() == index + 2 && GetAIsBelongsToCamp(2).empty()) {
        Invoke(ShowLastTutorialMethod, 1.f);
    }
}

engine::Routine kv_AIMananger::SecondTargetEncounter() {
    for (kv_AIShooterAgent* target : GetAIsBelongsToCamp(1))
        if (kv_AIShooterHealth* health = target->AIHealth.get(); health && health->Health < TrainingTopUpBelow)
            health->Health += TrainingTopUp;
    engine::WaitForSeconds wait{1.f};
    co_await wait;
    const InterfaceRef<IAutoTargeting> targeting(FindImplementation<IAutoTargeting>());
    if (!targeting) co_return;
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        if (!targeting) co_return;
        engine::Ref<engine::Transform> target;
        if (targeting->IsEnemyTargetAvailable(target) && target &&
            target->gameObject()->name.find(kv_AIShooterAgent::DieMark) == std::string::npos) {
            ShowNextTutorial();
            co_return;
        }
    }
}

void kv_AIMananger::ShowNextTutorial() { kv_EventHandler::ShowNextTutorial.Invoke(); }

void kv_AIMananger::ShowLastTutorial() {
    if (ITutorialKillSteps* steps = TutorialSteps()) steps->ShowTutorial(steps->TutorialStepCount() - 1);
}

// ---------------------------------------------------------------- kit seats

bool kv_AIMananger::CheckPlayerSlot(const kv_AIShooterAgent* agent, Team team) {
    if (isOneTeamMode() || (team != Team::Team1 && team != Team::Team2)) return true;
    if (!agent) return false;
    std::vector<PlayersSlots>& seats = team == Team::Team1 ? Team1PlayersSlots : Team2PlayersSlots;
    const std::string& name = agent->AIName();
    if (!name.empty())
        for (const PlayersSlots& seat : seats)
            if (seat.Bot == name) return true;
    for (PlayersSlots& seat : seats)
        if (seat.IsFree()) {
            seat.Bot = name;
            return true;
        }
    return false;
}
