// What a fighting frame of the game costs, set beside the world floor (WorldFloorBench) for
// the same N: the shipped Level_08 with every camp awake and on the player, and a flat
// arena with N enemies from the shipped templates on the player. Both run as the main job
// runs them (data directory, preferences, embedded back end, every component type) and one
// iteration is one frame at the headless game's step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>

#include "ai/BossCutsceneBot.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_FighterBrainBT.h"
#include "app/GameSession.h"
#include "campaign/BrawlerGameProgressController.h"
#include "campaign/CampSiteActivator.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "platform/backend/AnswerQueue.h"
#include "platform/network/NetworkClient.h"
#include "player/kv_PlayerHealthManager.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.f / 30.f; // the headless main job's step
constexpr uint64_t kSeed = 7;
constexpr int kMaxFramesToSpawn = 300;
// Every Start has run and the first invocations have fired before the camps are woken.
constexpr float kSettleSeconds = 1.f;
// The ticket system hands out its first tickets 5 s after it starts; the fight is in full
// swing a little after that.
constexpr float kWarmUpSeconds = 6.f;
// Enough that the measured frames never see the player fall, small enough that a float
// still counts single hits off it.
constexpr float kEndlessHealth = 1e6f;

// The enemies stand on a ring around the player. It starts beyond their follow range (10 m),
// so the ally alert that hands them the player holds until they have closed in, and it
// ends inside their patrol radius (20 m), so the player stays their business once the
// alert is spent. It widens with the count, about 0.75 m² each.
constexpr float kRingInner = 11.f;
constexpr float kAreaPerEnemy = 0.75f;
// The arena's enemies need up to about 11 s from the ring to the fight (the widest ring, at
// N = 1000); the measured frames are the same fixed stretch of the fight after that at every
// N, so no count is measured on the way in while another is measured in the fight.
constexpr float kArenaWarmUpSeconds = 12.f;
constexpr int kArenaFrames = 90; // 3 s of game time

glm::vec3 SpotAround(int index, int count) {
    const float inner2 = kRingInner * kRingInner;
    const float span = static_cast<float>(count) * kAreaPerEnemy / glm::pi<float>();
    const float r = std::sqrt(inner2 + span * (static_cast<float>(index) + 0.5f) / static_cast<float>(count));
    const float a = static_cast<float>(index) * glm::pi<float>() * (3.f - std::sqrt(5.f)); // golden angle
    return {r * std::sin(a), 0.f, r * std::cos(a)};
}

void Frames(float seconds) {
    for (float t = 0.f; t < seconds; t += kFrame) engine::Engine::Get().Step(kFrame);
}

// A fresh data directory of the run's own, gone again once the session is.
class ScratchDir {
public:
    ScratchDir() : path_(fs::temp_directory_path() / ("brawler-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The main job's own set-up and its undoing at exit, quiet, on the touch HUD.
class GameSession {
public:
    GameSession() {
        // The player's controls choose their input when they are made.
        engine::Application::isMobilePlatform() = true;
    }

    ~GameSession() {
        engine::Engine::Reset();
        engine::Debug::loggerEnabled() = loggerWas_;
        engine::Debug::echo() = echoWas_;
        engine::Debug::ClearCapture();
        platform::NetworkClient::SetTemplateMaker({});
    }

    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool ok() const { return session_.ok(); }

    // The level was reached through the boot scene in a real run, which turns the log off;
    // with it on, every frame's messages would pile up in the capture.
    static void StartMeasuring() {
        engine::Debug::ClearCapture();
        engine::Debug::loggerEnabled() = false;
    }

private:
    static bool Prepare() {
        engine::Engine::Reset();
        engine::Random::InitState(kSeed);
        engine::Debug::echo() = false; // as the main job's --quiet
        return true;
    }

    bool loggerWas_ = engine::Debug::loggerEnabled();
    bool echoWas_ = engine::Debug::echo();
    bool prepared_ = Prepare(); // before the session is made
    ScratchDir dir_;
    app::GameSession session_{dir_.path()};
};

// Steps until the game manager has spawned the local player, then lets it and the
// enemies start; null when it never comes.
engine::GameObject* SpawnedPlayer() {
    for (int i = 0; i < kMaxFramesToSpawn; ++i) {
        engine::Engine::Get().Step(kFrame);
        kv_GameManager* gm = kv_GameManager::Instance();
        if (gm && gm->LocalPlayer) {
            Frames(kSettleSeconds);
            return gm->LocalPlayer.get();
        }
    }
    return nullptr;
}

// The player takes every blow and never falls, so each frame stays a fighting frame.
bool MakeEndless(engine::GameObject* player) {
    auto* health = player->GetComponent<kv_PlayerHealthManager>();
    if (!health) return false;
    health->maxHealth = kEndlessHealth;
    health->health = kEndlessHealth;
    return true;
}

bool PlayerAlive(engine::GameObject* player) {
    auto* health = player->GetComponent<kv_PlayerHealthManager>();
    return health && !health->IsPlayerDead();
}

std::vector<kv_FighterBrainBT*> LivingBrains() {
    std::vector<kv_FighterBrainBT*> out;
    for (kv_FighterBrainBT* brain : engine::FindObjectsOfType<kv_FighterBrainBT>())
        if (brain->agent && !brain->agent->death) out.push_back(brain);
    return out;
}

// Hands every brain the player the way a camp's ally passes on what it spotted.
void AlertAll(const std::vector<kv_FighterBrainBT*>& brains, engine::GameObject* player) {
    for (kv_FighterBrainBT* brain : brains) brain->AlertAIAsAllyHasDetectedTheEnemy(player->transform());
}

float Health(engine::GameObject* player) {
    auto* health = player->GetComponent<kv_PlayerHealthManager>();
    return health ? health->health : 0.f;
}

// The most enemies standing within 10 cm of one of them (itself counted). Past the rings'
// slots, waiting enemies share spots (or head for the player himself), and in so dense a crowd
// the crowd's collision pass, which looks at a few neighbours only, does not part them: every
// collider of such a stack overlaps every other one.
int DeepestStack(const std::vector<kv_FighterBrainBT*>& brains) {
    std::vector<glm::vec3> at;
    for (kv_FighterBrainBT* brain : brains) at.push_back(brain->transform()->position());
    int deepest = 0;
    for (const glm::vec3& a : at) {
        int n = 0;
        for (const glm::vec3& b : at) n += glm::distance(a, b) < 0.1f;
        deepest = std::max(deepest, n);
    }
    return deepest;
}

// `healthBefore`: the player's health when the measured frames began.
void ReportFight(benchmark::State& state, engine::GameObject* player, float healthBefore) {
    int awake = 0, fighting = 0, tickets = 0;
    const auto brains = LivingBrains();
    for (kv_FighterBrainBT* brain : brains) {
        if (brain->IsBrainStarted()) ++awake;
        if (brain->IsPlayerInRange()) ++fighting;
        if (brain->agent->hasAttackTicket || brain->agent->waitingForAttackTicket) ++tickets;
    }
    state.counters["enemies"] = static_cast<double>(brains.size());
    state.counters["awake"] = awake;
    state.counters["fighting"] = fighting;
    state.counters["in_ticket_queue"] = tickets;
    state.counters["deepest_stack"] = DeepestStack(brains);
    // Shows the fight is real: damage the player took per second of game time.
    const double seconds = static_cast<double>(state.iterations()) * kFrame;
    state.counters["damage_per_s"] = (healthBefore - Health(player)) / seconds;
    if (!PlayerAlive(player)) state.SkipWithError("the player fell during the measurement");
}

// ------------------------------------------------------------------ Level_08

// Wakes every camp as the player walking into its site does, lets the boss skip its
// entrance, then brings every enemy round the player: the level's camps lie up to 250 m
// apart, farther than an enemy may stray from its post.
void WakeEveryCamp(engine::GameObject* player) {
    std::set<int> camps;
    for (CampSiteActivator* site : engine::FindObjectsOfType<CampSiteActivator>()) camps.insert(site->campId);
    for (int campId : camps) CampSiteActivator::PlayerEntersCampSite.Invoke(campId);
    for (CutsceneBot* boss : engine::FindObjectsOfType<CutsceneBot>()) boss->ResetBot();

    const auto brains = LivingBrains();
    const glm::vec3 centre = player->transform()->position();
    for (size_t i = 0; i < brains.size(); ++i) {
        kv_FighterBrainBT* brain = brains[i];
        const glm::vec3 spot = centre + SpotAround(static_cast<int>(i), static_cast<int>(brains.size()));
        engine::NavMeshAgent* nav = brain->agent->Agent.get();
        if (!nav || !nav->Warp(spot)) brain->transform()->SetPosition(spot);
        brain->transform()->SetRotation(engine::LookRotation(centre - spot));
        brain->homePosition = brain->transform()->position();
    }
    AlertAll(brains, player);
}

// Level_08 loaded in the session with its player spawned and endless; null (the benchmark
// skipped with the reason) when that fails.
engine::GameObject* Level08Player(benchmark::State& state, const GameSession& session) {
    if (!session.ok()) {
        state.SkipWithError("cannot open the embedded back end");
        return nullptr;
    }
    engine::SceneManager::LoadScene("Level_08");
    engine::GameObject* player = SpawnedPlayer();
    if (!player || !MakeEndless(player)) {
        state.SkipWithError("the player did not spawn in Level_08");
        return nullptr;
    }
    return player;
}

void BM_Level08Frame(benchmark::State& state) {
    GameSession session;
    engine::GameObject* player = Level08Player(state, session);
    if (!player) return;
    WakeEveryCamp(player);
    Frames(kWarmUpSeconds);
    GameSession::StartMeasuring();
    const float healthBefore = Health(player);
    for (auto _ : state) engine::Engine::Get().Step(kFrame);
    ReportFight(state, player, healthBefore);
}
BENCHMARK(BM_Level08Frame)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ checkpoint save

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[i];
}

// One checkpoint save as the level makes it (the preference written and saved, the back
// end's per-player data updated), in a Level_08 frame, with the frames after it until the
// back end has answered. A save's frame cost is the longest of those frames; the plain
// frames between saves are the reference.
void BM_CheckpointSaveFrame(benchmark::State& state) {
    GameSession session;
    if (!Level08Player(state, session)) return;
    auto* progress = engine::FindObjectOfType<BrawlerGameProgressController>();
    if (!progress) {
        state.SkipWithError("no progress controller in Level_08");
        return;
    }
    GameSession::StartMeasuring();
    constexpr int kPlainFrames = 3;
    std::vector<double> saveFrames, plainFrames;
    for (auto _ : state) {
        double longest = 0.0;
        auto start = Clock::now();
        progress->SaveGameProgress();
        do {
            engine::Engine::Get().Step(kFrame);
            const auto end = Clock::now();
            longest = std::max(longest, Milliseconds(end - start));
            start = end;
        } while (platform::backend::AnswerQueue::Get().Pending() > 0);
        saveFrames.push_back(longest);
        state.PauseTiming();
        for (int i = 0; i < kPlainFrames; ++i) {
            const auto before = Clock::now();
            engine::Engine::Get().Step(kFrame);
            plainFrames.push_back(Milliseconds(Clock::now() - before));
        }
        state.ResumeTiming();
    }
    state.counters["save_frame_median_ms"] = Percentile(saveFrames, 0.5);
    state.counters["save_frame_p99_ms"] = Percentile(saveFrames, 0.99);
    state.counters["plain_frame_median_ms"] = Percentile(plainFrames, 0.5);
    state.counters["plain_frame_p99_ms"] = Percentile(plainFrames, 0.99);
}
BENCHMARK(BM_CheckpointSaveFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ arena

// A campaign level reduced to its fight: the match layer, a 200 x 200 m walkable ground
// (the floor's size), the roster with its ticket system and the spawner of the bot holder.
constexpr const char* kArenaScene = R"({
  "objects": [
    {"name": "UpdateManager", "components": [{"type": "kv_UpdateManager"}]},
    {"name": "OfflineRoom", "components": [{"type": "kv_OfflineRoom", "gameMode": "BRAWLER", "maxPlayers": 1}]},
    {"name": "GameManager", "components": [{"type": "NetworkView"}, {"type": "kv_GameManager"}]},
    {"name": "RoomSettings", "components": [
      {"type": "kv_RoomSettings"}, {"type": "kv_MatchTimeManager"}, {"type": "kv_RoomMenu"}]},
    {"name": "SpawnPoint", "components": [{"type": "kv_SpawnPoint", "team": "Team1", "SpawnSpace": 0}]},
    {"name": "Navigation", "components": [{"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.8}]},
    {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [200, 1, 200]}, {"type": "NavMeshSourceBox", "size": [200, 1, 200]}]},
    {"name": "AIManager", "components": [{"type": "kv_AIMananger"}, {"type": "AIAttackTicketSystem"}]},
    {"name": "BotSpawner", "components": [{"type": "BotSpawnManager", "botHolderName": "ArenaBots"}]}
  ]
})";
constexpr const char* kArenaBots = "ArenaBots";
// The ranks of the level's camps, in turn; the major is the level's one boss.
constexpr std::array<const char*, 4> kEnemyTemplates{"Enemy_Soldier", "Enemy_Scouts", "Enemy_Captain",
                                                     "Enemy_Lieutenant"};
constexpr int kEnemiesPerCamp = 2; // as most of Level_08's camps

// The bot holder the spawner asks for: camps of the shipped enemy templates on the ring
// round the spawn point, each facing it.
engine::Json ArenaBots(int enemies) {
    engine::Json camps = engine::Json::array();
    for (int i = 0; i < enemies; ++i) {
        if (i % kEnemiesPerCamp == 0)
            camps.push_back({{"name", "Camp" + std::to_string(camps.size() + 1)}, {"children", engine::Json::array()}});
        const int campId = static_cast<int>(camps.size());
        const glm::vec3 at = SpotAround(i, enemies);
        const float yaw = glm::degrees(std::atan2(-at.x, -at.z));
        engine::Json agent = {{"type", "kv_AIShooterAgent"}, {"campId", campId}};
        camps.back()["children"].push_back({
            {"template", kEnemyTemplates[static_cast<size_t>(i) % kEnemyTemplates.size()]},
            {"name", "Enemy" + std::to_string(campId) + "_" + std::to_string(i % kEnemiesPerCamp)},
            {"transform", {{"position", {at.x, at.y, at.z}}, {"rotation", {0.f, yaw, 0.f}}}},
            {"components", engine::Json::array({agent})},
        });
    }
    engine::Json holder = {{"name", kArenaBots}, {"children", camps}};
    holder["components"] = engine::Json::array({engine::Json{{"type", "NetworkView"}}});
    return holder;
}

void BM_ArenaFrame(benchmark::State& state) {
    GameSession session;
    if (!session.ok()) {
        state.SkipWithError("cannot open the embedded back end");
        return;
    }
    const auto bots = std::make_shared<const engine::Json>(ArenaBots(static_cast<int>(state.range(0))));
    platform::NetworkClient::SetTemplateMaker(
        [bots](const std::string& name, const glm::vec3& position, const glm::quat& rotation) {
            if (name == kArenaBots) return engine::InstantiateFromJson(*bots, name, position, rotation);
            return engine::Instantiate(name, position, rotation);
        });
    engine::Scene* scene = engine::Engine::Get().CreateScene("Arena", 0);
    const auto errors = engine::SceneLoader::BuildScene(engine::Json::parse(kArenaScene), "Arena", *scene);
    engine::GameObject* player = errors.empty() ? SpawnedPlayer() : nullptr;
    if (!player || !MakeEndless(player)) {
        state.SkipWithError("the player did not spawn in the arena");
        return;
    }
    AlertAll(LivingBrains(), player);
    Frames(kArenaWarmUpSeconds);
    GameSession::StartMeasuring();
    const float healthBefore = Health(player);
    for (auto _ : state) engine::Engine::Get().Step(kFrame);
    ReportFight(state, player, healthBefore);
}
// The floor's N, so each arena line reads against BM_WorldPhysicsAndCrowdFrame/N.
BENCHMARK(BM_ArenaFrame)->Arg(10)->Arg(100)->Arg(1000)->Iterations(kArenaFrames)->Unit(benchmark::kMillisecond);

} // namespace
