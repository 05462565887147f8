/*
 * Runs the roster of AI bots: it spawns them, lists the living ones, queues the dead and keeps
 * their statistics. On the master, Start sets up seats and then creates a bot per AI spawn point;
 * each new bot gets a name, a record and a place in AllBots through AnnounceBot. A death takes the
 * bot off the lists and puts its body in SpawningBots until a delayed call removes it, with a
 * respawn first if the settings allow one. Statistics are changed locally and sent to the other
 * clients as small commands or as one compiled list. Camp queries over AllBots drive the ally
 * alerts and the tutorial steps.
 */
#include "ai/kv_AIMananger.h"

#include <algorithm>
#include <memory>

#include <glm/geometric.hpp>

#include "ai/AttackTicketSystem.h"
#include "ai/BotNames.h"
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
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/Utilities.h"
#include "platform/network/NetRoom.h"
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

// Delayed calls and remote calls find their target by these names. The argument order and types
// read here must match what the SendToOthers callers pack: name, int value, then the command as a
// uint8.
kv_AIMananger::kv_AIMananger() {
    RegisterMethod("SpawnPendingBot", [this] { SpawnPendingBot(); });
    RegisterMethod(ShowLastTutorialMethod, [this] { ShowLastTutorial(); });
    RegisterMethod(SyncBotsDataToAllOthersMethod, [this] { SyncBotsDataToAllOthers(); });
    RegisterMethod(SyncBotStatMethod, [this](const engine::MethodArgs& args) {
        SyncBotStat(engine::MethodArg<std::string>(args, 0), engine::MethodArg<int>(args, 1),
                    static_cast<BotStatCommand>(engine::MethodArg<std::uint8_t>(args, 2)));
    });
    RegisterMethod(SyncAllBotsStatsMethod,
                   [this](const engine::MethodArgs& args) { SyncAllBotsStats(engine::MethodArg<std::string>(args, 0)); });
}

kv_AIMananger* kv_AIMananger::Instance() {
    auto& cached = CachedInstance();
    // The search runs again once the cached manager has been destroyed, because the reference then
    // reads as null.
    if (!cached) cached = engine::FindObjectOfType<kv_AIMananger>();
    return cached.get();
}

void kv_AIMananger::Awake() {
    GameManager = kv_GameManager::Instance();
    BotsNames = BotNames::Load();
    platform::NetworkClient::AddCallbackTarget(this);
    if (platform::NetworkClient::IsConnected()) {
        if (platform::NetRoom* room = platform::NetworkClient::CurrentRoom())
            BotsActive = platform::GetProperty<bool>(room->CustomProperties(), PropertiesKeys::WithBotsKey, false);
        // Every mode plays against the AI, so each AI spawn point holds one bot.
        if (GameManager) NumberOfBots = static_cast<int>(GameManager->AISpawnPoints.size());
    }
}

void kv_AIMananger::OnDisable() { platform::NetworkClient::RemoveCallbackTarget(this); }

void kv_AIMananger::Start() {
    // Seats come before bots: spawning puts each new bot into a seat, and assigning the seats
    // afterwards would wipe those entries.
    SetUpSlotsForAIGame();
    SpawnBotsforAIGame();
    const kv_GameData* settings = kv_GameData::Instance();
    if (settings && settings->lobbyJoinMethod == LobbyJoinMethod::WaitingRoom && IsMaster())
        Invoke(SyncBotsDataToAllOthersMethod, 2.f);
    if (!IsBrowlerMode()) return;
    for (auto* c : gameObject()->GetComponentsInChildren<engine::Component>(true)) {
        if (auto* tickets = dynamic_cast<Velqo::Framework::AI::AIAttackTicketSystem*>(c)) {
            AIAttackTicketSystem_ = tickets;
            const kv_GameData* data = kv_GameData::Instance();
            if (data && data->enemyAttackTicketSystem)
                tickets->StartAttackTicketSystem();
            else
                c->gameObject()->SetActive(false);
            // The first ticket system found is the one used; when the setting is off, its whole
            // object is deactivated instead of started.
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
    // This counts the camp's listed bots without looking for the agent among them. Asked after the
    // agent was unregistered, it tells whether exactly one other bot remains.
    return GetAIsBelongsToCamp(agent.campId).size() == 1;
}

bool kv_AIMananger::IsLastEnemyAliveOnCamp(const Velqo::Framework::Combat::ICombatAgent& agent) const {
    return GetAIsBelongsToCamp(agent.AgentCampId()).size() == 1;
}

std::vector<BrawlerAIType> kv_AIMananger::GetOtherAITypesCanBeAlerted(BrawlerAIType aiType) const {
    if (const kv_GameData* data = kv_GameData::Instance())
        for (const auto& config : data->BrawlerAIAlertConfiguration.configs)
            if (config.aIType == aiType) return config.alertAiTypes;
    // A type without a configuration alerts nobody.
    return {};
}

// Passes a sighting on to allies of the same camp whose type the spotter's type may alert and who
// stand closer than the alert range. With a range of 20, an ally at 19 is alerted and one at
// exactly 20 is not. The result is true on both paths, so it does not tell whether an ally was
// reached.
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
    // Register chose the stored transform by the same rule. If AimTarget changed between the two
    // calls, the old entry would stay in AllBotsTransforms.
    engine::Transform* aim = agent->AimTarget ? agent->AimTarget.get() : agent->transform();
    std::erase_if(AllBotsTransforms, [&](const auto& t) { return t.get() == aim; });
}

// The returned pointer points into the vector, so adding or removing records can invalidate it.
// Use it before any such change and do not keep it.
kv_AIMananger::BotsStats* kv_AIMananger::FindStats(const std::string& name) {
    auto it = std::find_if(BotsStatistics.begin(), BotsStatistics.end(), [&](const BotsStats& s) { return s.Name == name; });
    return it == BotsStatistics.end() ? nullptr : &*it;
}

size_t kv_AIMananger::RemoveStats(const std::string& name) {
    return std::erase_if(BotsStatistics, [&](const BotsStats& s) { return s.Name == name; });
}

// The call does not come back to the sender, so callers change their own records first and then
// send.
void kv_AIMananger::SendToOthers(const std::string& method, engine::MethodArgs args) {
    // Without a view of its own the roster has nobody to tell.
    if (platform::NetworkView* view = networkView()) view->RPC(method, platform::RpcTarget::Others, std::move(args));
}

void kv_AIMananger::SetBotDeath(const std::string& name) {
    BotsStats* stats = FindStats(name);
    if (!stats) return;
    ++stats->Deaths;
    SendToOthers(SyncBotStatMethod, {name, 0, static_cast<std::uint8_t>(BotStatCommand::Death)});
}

void kv_AIMananger::SetBotKill(const std::string& name) {
    BotsStats* stats = FindStats(name);
    if (!stats) return;
    ++stats->Kills;
    const kv_GameData* data = kv_GameData::Instance();
    stats->Score += data ? data->ScoreReward.ScorePerKill : 0;
    const Team team = stats->Team;
    // The value is sent as 0 because the receiver works out the score itself from its own settings
    // in SyncBotStat.
    SendToOthers(SyncBotStatMethod, {name, 0, static_cast<std::uint8_t>(BotStatCommand::Kill)});
    // One point for the mode being played: the free-for-all counts it for everyone, team modes for the bot's team.
    if (kv_GameManager* gm = GameManager.get())
        gm->SetPoint(1, kv_RoomBehaviour::CurrentGameMode() == GameMode::FFA ? Team::All : team);
}

// Takes a named bot out and records its death, but skips OnBotDeath: no kill event is raised and
// nothing is queued for a respawn.
void kv_AIMananger::DestroyBotAsPerTheLastProgress(const std::string& name) {
    auto it = std::find_if(AllBots.begin(), AllBots.end(), [&](const auto& b) { return b && b->_ainame == name; });
    if (it == AllBots.end()) return;
    // The plain pointer is taken now because Unregister erases from AllBots, after which the
    // iterator is no longer valid.
    kv_AIShooterAgent* agent = it->get();
    SetBotDeath(name);
    if (agent->AIHealth) agent->AIHealth->DestroyBot();
    Unregister(agent);
    DestroyBody(agent->gameObject());
}

void kv_AIMananger::OnBotDeath(kv_AIShooterAgent* agent, int /*killerViewId*/) {
    if (!agent || !IsMaster()) return;
    // Raised while the bot is still listed, so a handler that runs inside this call still finds it
    // among its camp's members.
    kv_EventHandler::OnBotKilled.Invoke(agent->campId);
    Unregister(agent);
    // The loop walks a copy, so it holds even if CheckTargets leads to a change of AllBots. The
    // dead bot is already unregistered at this point and is not among them.
    for (const auto& bot : std::vector(AllBots))
        if (bot) bot->CheckTargets();
    SpawningBots.emplace_back(agent);
    const kv_GameData* data = kv_GameData::Instance();
    // Each death schedules its own call, and each call takes one entry from the front. With a
    // delay of 5 s, deaths at 10 s and 12 s are handled at 15 s and 17 s in that order.
    Invoke("SpawnPendingBot", data ? data->PlayerRespawnTime : 5.f);
}

void kv_AIMananger::SpawnPendingBot() {
    if (SpawningBots.empty()) return;
    // A body already gone leaves its entry behind, so it must not block the queue.
    kv_AIShooterAgent* dead = SpawningBots.front().get();
    // The entry leaves the queue before anything else happens, so the early return below still
    // uses it up.
    SpawningBots.erase(SpawningBots.begin());
    if (!dead) return;
    // Respawning is the kit's multiplayer duty; the campaign switches it off.
    const kv_GameData* data = kv_GameData::Instance();
    if (data && data->botSpawnEnabled) SpawnBot(dead, dead->AITeam);
    // The body goes last, because SpawnBot reads the name and team from it. It is destroyed even
    // when respawning is off or the spawn was refused.
    DestroyBody(dead->gameObject());
}

// ---------------------------------------------------------------- tutorial

ITutorialKillSteps* kv_AIMananger::TutorialSteps() const {
    kv_GameManager* gm = GameManager ? GameManager.get() : kv_GameManager::Instance();
    if (gm && gm->TutorialHandlerObject)
        for (auto* c : gm->TutorialHandlerObject->GetComponents<engine::Component>())
            if (auto* steps = dynamic_cast<ITutorialKillSteps*>(c)) return steps;
    // Reached when there is no game manager or handler object, or when the handler carries no such
    // component.
    return FindImplementation<ITutorialKillSteps>();
}

// Decides by step index and by who is left in the camp. Index 2 concerns camp 1 with targets still
// alive, index 3 the same camp once empty. The last branch is the step before the final one with
// camp 2 empty: with 6 steps it matches at index 4 (6 == 4 + 2), and ShowLastTutorial then shows
// index 5.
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
        // The index is read again because the event may have moved the script on, and the branches
        // below must judge the new step.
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
    // The top-up is applied once per start of the routine. When a further kill restarts it, a
    // target still below the threshold gets the amount again.
    for (kv_AIShooterAgent* target : GetAIsBelongsToCamp(1))
        if (kv_AIShooterHealth* health = target->AIHealth.get(); health && health->Health < TrainingTopUpBelow)
            health->Health += TrainingTopUp;
    engine::WaitForSeconds wait{1.f};
    co_await wait;
    const InterfaceRef<IAutoTargeting> targeting(FindImplementation<IAutoTargeting>());
    if (!targeting) co_return;
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        // The lookup was done once before the loop, and its object may be destroyed while the
        // routine waits, so the reference is tested after each wait.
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
    // An empty Bot field stands for a seat without a bot, so looking up an empty name would match
    // such a seat.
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

bool kv_AIMananger::hasSpaceInTeamForBot(Team team) const {
    const auto& seats = team == Team::Team2 ? Team2PlayersSlots : Team1PlayersSlots;
    return std::any_of(seats.begin(), seats.end(), [](const PlayersSlots& s) { return s.IsFree(); });
}

bool kv_AIMananger::hasSpaceInTeam(Team team) const {
    const auto& seats = team == Team::Team2 ? Team2PlayersSlots : Team1PlayersSlots;
    // Seats held by bots count as space here, since TakeSeat lets a player push a bot out.
    // hasSpaceInTeamForBot asks for a wholly free seat instead.
    return std::any_of(seats.begin(), seats.end(), [](const PlayersSlots& s) { return s.Player.empty(); });
}

void kv_AIMananger::SetUpSlotsForAIGame() {
    if (!IsMaster() || !GameManager) return;
    // Just Team2 gets seats, one per AI spawn point, which matches SpawnBotsforAIGame putting its
    // bots on that team.
    Team2PlayersSlots.assign(GameManager->AISpawnPoints.size(), PlayersSlots{});
}

void kv_AIMananger::SetUpSlots() {
    if (isOneTeamMode() || NumberOfBots < 2) return;
    // Integer division drops an odd bot: 7 bots give 3 seats on each side. Fewer than 2 would give
    // none, so that case returned above with the seats untouched.
    const size_t perTeam = static_cast<size_t>(NumberOfBots / 2);
    Team1PlayersSlots.assign(perTeam, PlayersSlots{});
    Team2PlayersSlots.assign(perTeam, PlayersSlots{});
}

// ---------------------------------------------------------------- kit spawning

void kv_AIMananger::SpawnBotsforAIGame() {
    if (!IsMaster() || !GameManager) return;
    for (const auto& point : std::vector(GameManager->AISpawnPoints))
        if (point) SpawnBotForAIMatch(point.get(), nullptr, Team::Team2);
}

void kv_AIMananger::SpawnBot(kv_AIShooterAgent* agent, Team team) {
    SpawnBotForAIMatch(nullptr, agent, team);
}

// Serves two cases. Without an agent it creates a new bot with a fresh name, record and seat. With
// an agent it brings that bot back under its old name and team, and the `team` argument is
// overridden.
void kv_AIMananger::SpawnBotForAIMatch(engine::Transform* spawnPoint, kv_AIShooterAgent* agent, Team team) {
    // Remembered before the fallback fills in spawnPoint; otherwise a new bot with no point of its
    // own would look as if it had one and would miss the team spawn below.
    const bool givenPoint = spawnPoint != nullptr;
    if (!spawnPoint && GameManager) spawnPoint = GameManager->GetAnSpawnPoint();
    if (agent) team = agent->AITeam;
    const kv_GameData* data = kv_GameData::Instance();
    const std::string botTemplate = data ? (team == Team::Team2 ? data->BotTeam2 : data->BotTeam1) : std::string();
    const bool teamMode = !isOneTeamMode();
    if (agent && teamMode) {
        if (agent->AITeam == Team::None) engine::Debug::LogError("This bot has not team");
        // A respawning bot normally finds its name still in its seat. When it finds neither that
        // nor a free seat, its record is dropped and no body is created.
        if (!CheckPlayerSlot(agent, team)) {
            // A human took this bot's seat.
            RemoveStats(agent->AIName());
            return;
        }
        // In team modes a returning bot gets a team spawn point, replacing whatever was chosen or
        // passed in before.
        if (GameManager) spawnPoint = GameManager->GetAnTeamSpawnPoint(team);
    } else if (!agent && teamMode && !givenPoint && GameManager) {
        spawnPoint = GameManager->GetAnTeamSpawnPoint(team);
    }
    if (!spawnPoint) {
        engine::Debug::LogError("kv_AIMananger: no spawn point for a bot of team " + std::string(TeamName(team)));
        return;
    }
    std::string name;
    if (agent) {
        name = agent->AIName();
    } else {
        // The count is just a first guess, as deleted records leave gaps. If numbers 1 to 5 were
        // given out and 2 was deleted, four records remain, so the search starts at 5, finds it
        // taken and settles on 6.
        if (BotsNames.empty()) {
            // The names ran out: a numbered name nobody has.
            int n = static_cast<int>(BotsStatistics.size()) + 1;
            while (FindStats(NewBotPrefix + std::to_string(n))) ++n;
            name = NewBotPrefix + std::to_string(n);
        } else {
            name = NewBotPrefix + Velqo::Utils::Utilities::PickRandom(BotsNames);
        }
    }
    engine::GameObject* body = platform::NetworkClient::InstantiateRoomObject(
        botTemplate, spawnPoint->position(), spawnPoint->rotation(), 0, {name, team});
    kv_AIShooterAgent* bot = body ? body->GetComponentInChildren<kv_AIShooterAgent>(true) : nullptr;
    if (!bot) {
        engine::Debug::LogError("kv_AIMananger: could not create a bot from the template '" + botTemplate + "'");
        // A body without the agent component is useless to the roster and would otherwise stay in
        // the room with nothing tracking it.
        if (body) DestroyBody(body);
        return;
    }
    // Name and team must be set before AnnounceBot, which copies both into the record it
    // publishes.
    bot->SetAIName(name);
    bot->AITeam = team;
    const platform::NetworkView* view = bot->networkView();
    const int viewId = view ? view->ViewID : 0;
    if (agent) {
        // A returning bot keeps its kills, deaths and score, so the others are told just the view
        // id of its new body.
        SendToOthers(SyncBotStatMethod, {name, viewId, static_cast<std::uint8_t>(BotStatCommand::View)});
    } else {
        // The list holds bare names, so the prefix is cut off before the name is removed from it.
        // A numbered name is not expected there, and erasing a missing entry changes nothing.
        const std::string given = name.substr(std::string(NewBotPrefix).size());
        std::erase(BotsNames, given);
        BotsStats stats;
        stats.Name = name;
        stats.Team = team;
        stats.ViewID = viewId;
        BotsStatistics.push_back(stats);
        CheckPlayerSlot(bot, team);
    }
    AnnounceBot(bot);
}

void kv_AIMananger::AnnounceBot(kv_AIShooterAgent* agent) {
    agent->Init();
    auto record = std::make_shared<ORVOPlayer>();
    record->Name = agent->AIName();
    record->Team = agent->AITeam;
    record->Actor = agent->transform();
    record->AimPosition = agent->AimTarget ? agent->AimTarget.get() : agent->transform();
    record->isRealPlayer = false;
    record->isAlive = true;
    kv_EventHandler::OnRemoteActorChange(agent->AIName(), record, true);
    // Registration comes last: the bot joins the camp and target lists after it has been
    // initialised and published.
    Register(agent);
}

// ---------------------------------------------------------------- kit statistics

void kv_AIMananger::UpdateBotView(const kv_AIShooterAgent* agent, int viewId) {
    if (!agent) return;
    if (BotsStats* stats = FindStats(agent->AIName())) stats->ViewID = viewId;
}

kv_AIShooterAgent* kv_AIMananger::GetBot(int viewId) const {
    for (const auto& bot : AllBots)
        if (bot)
            if (const platform::NetworkView* view = bot->networkView(); view && view->ViewID == viewId) return bot.get();
    return nullptr;
}

std::vector<engine::Transform*> kv_AIMananger::GetOtherBots(const engine::Transform* bot, Team team) {
    std::vector<engine::Transform*> out;
    // Comparing roots also rules out other transforms on the asker's own body, such as its aim
    // target. Without an asker this is null and no bot is left out on that account.
    const engine::Transform* askingRoot = bot ? bot->root() : nullptr;
    auto isDead = [](const engine::Transform* t) {
        return t->root()->gameObject()->name.find(kv_AIShooterAgent::DieMark) != std::string::npos;
    };
    // One-team modes list all other living bots as opponents, so the plain transform list is
    // enough. Team modes walk the agents instead, because the team is stored there, and a bot with
    // team None is not listed.
    if (isOneTeamMode()) {
        for (const auto& t : AllBotsTransforms)
            if (t && t.get() != bot && !isDead(t.get()) && t->root() != askingRoot) out.push_back(t.get());
        return out;
    }
    for (const auto& agent : AllBots) {
        if (!agent) continue;
        engine::Transform* aim = agent->AimTarget ? agent->AimTarget.get() : agent->transform();
        if (aim == bot || agent->death || isDead(aim) || aim->root() == askingRoot) continue;
        if (agent->AITeam == Team::None || agent->AITeam == team) continue;
        out.push_back(aim);
    }
    return out;
}

kv_AIMananger::BotsStats kv_AIMananger::GetBotWithMoreKills() const {
    if (BotsStatistics.empty()) {
        BotsStats none;
        none.Name = "None";
        return none;
    }
    const BotsStats* best = &BotsStatistics.front();
    for (const BotsStats& s : BotsStatistics)
        if (s.Kills > best->Kills) best = &s;
    return *best;
}

void kv_AIMananger::DeleteBot(const std::string& name) {
    // Nothing is sent when no record matched, so deleting the same name again causes no further
    // traffic.
    if (RemoveStats(name) == 0) return;
    SendToOthers(SyncBotStatMethod, {name, 0, static_cast<std::uint8_t>(BotStatCommand::Remove)});
}

std::string kv_AIMananger::GetCompiledBotsData() const { return BotStatsWire::Compile(BotsStatistics); }

void kv_AIMananger::SyncBotsDataToAllOthers() { SendToOthers(SyncAllBotsStatsMethod, {GetCompiledBotsData()}); }

// Applies one change received from another client. A name without a record is dropped rather than
// created, so the record has to be here before its changes can count.
void kv_AIMananger::SyncBotStat(const std::string& name, int value, BotStatCommand command) {
    BotsStats* stats = FindStats(name);
    if (!stats) return;
    switch (command) {
    case BotStatCommand::Kill: {
        const kv_GameData* data = kv_GameData::Instance();
        ++stats->Kills;
        stats->Score += data ? data->ScoreReward.ScorePerKill : 0;
        break;
    }
    case BotStatCommand::Death: ++stats->Deaths; break;
    case BotStatCommand::Remove:
        // `stats` no longer points to a valid record after this call, so nothing may read it on
        // the way out.
        RemoveStats(name);
        break;
    case BotStatCommand::View:
        stats->ViewID = value;
        // Of the four commands, the view change is the one that notifies listeners; kills, deaths
        // and removals change the list silently.
        OnBotStatUpdate.Invoke(*stats);
        break;
    }
}

void kv_AIMananger::SyncAllBotsStats(const std::string& data) {
    int skipped = 0;
    // The received list replaces the local one as a whole, so records it lacks disappear.
    // Malformed entries are counted and reported, and the rest are still used.
    BotsStatistics = BotStatsWire::Parse(data, &skipped);
    if (skipped > 0) engine::Debug::LogWarning("Skipped " + std::to_string(skipped) + " malformed bot info entries");
    engine::Debug::Log("Received bot info count: " + std::to_string(BotsStatistics.size()));
    OnMaterStatsReceived.Invoke(BotsStatistics);
    // Set after the event, so a listener running inside it still reads the previous value of the
    // flag.
    hasMasterInfo = true;
}

// ---------------------------------------------------------------- networking callbacks

bool kv_AIMananger::TakeSeat(std::vector<PlayersSlots>& seats, const std::string& nickName, std::string& replacedBot) {
    if (std::any_of(seats.begin(), seats.end(), [&](const PlayersSlots& s) { return s.Player == nickName; })) return false;
    for (PlayersSlots& seat : seats)
        if (seat.Player.empty()) {
            // Copied before the seat is cleared, because the caller needs the name to find the
            // bot's body.
            replacedBot = seat.Bot;
            if (!seat.Bot.empty()) DeleteBot(seat.Bot);
            seat.Player = nickName;
            seat.Bot.clear();
            return !replacedBot.empty();
        }
    return false;
}

void kv_AIMananger::OnPlayerPropertiesUpdate(platform::NetPlayer* player, const platform::PropertyTable& changed) {
    if (!player || isOneTeamMode() || !BotsActive) return;
    const auto team = platform::GetProperty<std::string>(changed, PropertiesKeys::TeamKey);
    // The table holds the properties that changed, so an update about something else ends here.
    if (!team) return;
    std::string replaced;
    bool didReplace = false;
    if (*team == TeamName(Team::Team2))
        didReplace = TakeSeat(Team2PlayersSlots, player->NickName(), replaced);
    else if (*team == TeamName(Team::Team1))
        didReplace = TakeSeat(Team1PlayersSlots, player->NickName(), replaced);
    // Past this point the bot's body is removed at once. That happens when the joining player is
    // the master, this client is that master, and it has not been done before.
    if (!didReplace || !player->IsMasterClient() || !platform::NetworkClient::IsMasterClient() || isMasterAlredyInTeam)
        return;
    // The master takes the seat at once: its bot leaves without a respawn.
    auto it = std::find_if(AllBots.begin(), AllBots.end(), [&](const auto& b) { return b && b->AIName() == replaced; });
    if (it != AllBots.end()) {
        kv_AIShooterAgent* bot = it->get();
        if (bot->AIHealth) bot->AIHealth->DestroyBot();
        Unregister(bot);
        DestroyBody(bot->gameObject());
    }
    isMasterAlredyInTeam = true;
}

void kv_AIMananger::OnPlayerEnteredRoom(platform::NetPlayer* player) {
    // The answer comes from the master alone, so a newcomer does not receive the same list from
    // each client.
    if (!player || player->IsLocal() || !platform::NetworkClient::IsMasterClient()) return;
    // The client addresses calls by group only: the others already hold this list and rebuild it unchanged.
    SendToOthers(SyncAllBotsStatsMethod, {GetCompiledBotsData()});
}

void kv_AIMananger::OnMasterClientSwitched(platform::NetPlayer* /*newMaster*/) {
    if (!platform::NetworkClient::IsMasterClient()) return;
    SetUpSlots();
    const kv_GameData* data = kv_GameData::Instance();
    // The scene is searched rather than AllBots, since a client that was not the master spawned
    // nothing itself and may not have all the bots listed.
    for (kv_AIShooterAgent* agent : engine::FindObjectsOfType<kv_AIShooterAgent>()) {
        if (agent->death) {
            // The former master's queue and timers lived on its own client, so dead bots are
            // queued afresh here and wait the full respawn delay from now.
            SpawningBots.emplace_back(agent);
            Invoke("SpawnPendingBot", data ? data->PlayerRespawnTime : 5.f);
            continue;
        }
        // A bot already registered here is not listed twice.
        if (std::none_of(AllBots.begin(), AllBots.end(), [&](const auto& b) { return b.get() == agent; })) {
            AllBots.emplace_back(agent);
            AllBotsTransforms.emplace_back(agent->transform());
        }
        // Reached for living bots whether or not they were already listed, so Init has to cope
        // with being run again on the same agent.
        agent->Init();
    }
    engine::Debug::Log("Bots data has been build in new Master Client");
}
