// The bot roster and the campaign spawner on a small scene: a holder of camps made in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIRegistration.h"
#include "ai/BotSpawnManager.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

using Velqo::Framework::AI::BotSpawnManager;
using Velqo::Framework::AI::BrawlerAIType;

namespace {

// The delay tests count on 64 steps making one second.
constexpr float kStep = 1.f / 64.f;

// The fixture plays a small campaign: Spawn() installs a maker that builds camps in code, the
// spawner calls it and fills the roster, and four callbacks write down the events that follow.
// Those events and the network client are static, so SetUp and TearDown must stay exact mirrors;
// one test even calls them itself between its cases.
class RosterScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Engine::Get().CreateScene("RosterTest", 0);
        platform::NetworkClient::SetOfflineMode(true);
        ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
        // The mode must be in the room before Spawn() runs, because the spawner makes enemies only
        // in campaign mode.
        SetRoomMode("BRAWLER");
        auto* rosterObject = engine::Engine::Get().CreateGameObject("AIManager");
        roster = rosterObject->AddComponent<kv_AIMananger>();
        kv_EventHandler::OnBotKilled.Add(killed);
        kv_EventHandler::OnCampClear.Add(cleared);
        kv_EventHandler::TriggerBossEntry.Add(boss);
        kv_EventHandler::OnAllEnemyKilled.Add(all);
    }
    void TearDown() override {
        kv_EventHandler::OnBotKilled.Remove(killed);
        kv_EventHandler::OnCampClear.Remove(cleared);
        kv_EventHandler::TriggerBossEntry.Remove(boss);
        kv_EventHandler::OnAllEnemyKilled.Remove(all);
        // The maker set by Spawn() would otherwise stay in the static client and serve the next
        // test.
        platform::NetworkClient::SetTemplateMaker({});
        kv_GameData::Unload();
        engine::Engine::Reset();
    }

    // An enemy object with the agent's parts, as the enemy templates carry them.
    static kv_AIShooterAgent* MakeEnemy(engine::Transform* parent, int campId,
                                        BrawlerAIType type = BrawlerAIType::Soldier, glm::vec3 at = {}) {
        auto* go = engine::Engine::Get().CreateGameObject("Enemy");
        go->transform()->SetParent(parent);
        go->transform()->SetPosition(at);
        go->AddComponent<platform::NetworkView>();
        go->AddComponent<kv_AIShooterHealth>();
        go->AddComponent<kv_FighterBrainBT>();
        // The brain and the health are added before the agent, and the links among them are then
        // set by hand, in both directions between brain and agent.
        auto* agent = go->AddComponent<kv_AIShooterAgent>();
        agent->campId = campId;
        agent->brawlerAIType = type;
        agent->brawlerBrain = go->GetComponent<kv_FighterBrainBT>();
        go->GetComponent<kv_FighterBrainBT>()->agent = agent;
        agent->AIHealth = go->GetComponent<kv_AIShooterHealth>();
        return agent;
    }

    // Spawns a holder whose camp k (from 1) has counts[k-1] enemies.
    BotSpawnManager* Spawn(std::vector<int> counts) {
        // The counts are captured by value because the client keeps the maker after this function
        // has returned. The maker ignores the requested name and pose.
        platform::NetworkClient::SetTemplateMaker([counts](const std::string&, const glm::vec3&, const glm::quat&) {
            auto* holder = engine::Engine::Get().CreateGameObject("BotHolder");
            holder->AddComponent<platform::NetworkView>();
            for (size_t k = 0; k < counts.size(); ++k) {
                // A camp with a count of zero still gets its object, so the spawner can see it as
                // an empty camp.
                auto* camp = engine::Engine::Get().CreateGameObject("Camp" + std::to_string(k + 1));
                camp->transform()->SetParent(holder->transform());
                for (int i = 0; i < counts[k]; ++i) MakeEnemy(camp->transform(), static_cast<int>(k + 1));
            }
            return holder;
        });
        auto* go = engine::Engine::Get().CreateGameObject("BotSpawner");
        auto* spawner = go->AddComponent<BotSpawnManager>();
        spawner->botHolderName = "BotHolder_Test";
        // One step gives the spawner its chance to build the holder, so callers find the enemies
        // in place.
        Frame();
        return spawner;
    }

    static void SetRoomMode(const std::string& mode) {
        platform::NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::GameModeKey, mode}});
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine::Engine::Get().Step(kStep);
    }
    // Rounds to the nearest whole step: 1 s is 64 steps, and 1.1 s is 70.4, so 70 steps or 1.094
    // s.
    void RunSeconds(float s) { Frame(static_cast<int>(s / kStep + 0.5f)); }

    kv_AIMananger* roster = nullptr;
    std::vector<int> killedCamps, clearedCamps;
    // Clear, boss and all-killed events share one list so that their sequence can be checked;
    // single kills are kept apart in killedCamps.
    std::vector<std::string> order;
    Velqo::Framework::Events::Callback<int> killed{[this](int c) { killedCamps.push_back(c); }};
    Velqo::Framework::Events::Callback<int> cleared{[this](int c) {
        clearedCamps.push_back(c);
        order.push_back("clear " + std::to_string(c));
    }};
    Velqo::Framework::Events::Callback<> boss{[this] { order.push_back("boss"); }};
    Velqo::Framework::Events::Callback<> all{[this] { order.push_back("all"); }};
};

TEST_F(RosterScene, SpawnerNamesEnemiesAcrossTheHolderAndCountsEveryCamp) {
    BotSpawnManager* spawner = Spawn({2, 0, 1});
    ASSERT_TRUE(spawner->GetBotHolderObject());
    ASSERT_EQ(roster->AllBots.size(), 3u);
    // The numbering runs on across camps: camp 2 is empty, so the enemy of camp 3 follows as
    // Bot_2.
    const char* names[] = {"Bot_0", "Bot_1", "Bot_2"};
    const int camps[] = {1, 1, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(roster->AllBots[i]->AIName(), names[i]);
        EXPECT_EQ(roster->AllBots[i]->gameObject()->name, names[i]);
        EXPECT_EQ(roster->AllBots[i]->campId, camps[i]);
        EXPECT_EQ(roster->AllBots[i]->AITeam, Team::AI);
        EXPECT_EQ(roster->BotsStatistics[i].Name, names[i]);
    }
    // The empty camp keeps an entry with zero instead of being left out.
    EXPECT_EQ(spawner->aliveBotArray, (std::map<int, int>{{1, 2}, {2, 0}, {3, 1}}));
}

TEST_F(RosterScene, KillReportsRaiseCampEvents) {
    struct Case {
        std::vector<int> counts;
        std::vector<int> kills;
        std::vector<std::string> expected;
    };
    // Camp 10 starts with three. The first kill leaves two and raises nothing, the second leaves
    // one and brings the boss, and the third clears the camp and ends the campaign, though the
    // nine other camps still count one enemy each. The last row reports a camp that doesn't exist.
    const std::vector<Case> cases = {
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 3}, {10}, {}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 3}, {10, 10}, {"boss"}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 3}, {10, 10, 10}, {"boss", "clear 10", "all"}},
        {{2, 1}, {1, 1}, {"clear 1"}},
        {{2, 1}, {2, 2}, {"clear 2"}}, // below zero raises nothing more
        {{2, 1}, {13}, {}},
    };
    for (const Case& c : cases) {
        TearDown(); // a fresh scene per case
        SetUp();
        // The list belongs to the fixture and outlives the manual TearDown, so events of the
        // previous case would still be in it.
        order.clear();
        Spawn(c.counts);
        // Only the report is raised and no enemy dies, so the outcome rests on the spawner's count
        // per camp.
        for (int camp : c.kills) kv_EventHandler::OnBotKilled.Invoke(camp);
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(RosterScene, NothingSpawnsOutsideTheCampaignMode) {
    SetRoomMode("TDM");
    // The maker would supply two enemies, so an empty roster shows that the mode held the spawner
    // back.
    BotSpawnManager* spawner = Spawn({2});
    EXPECT_FALSE(spawner->GetBotHolderObject());
    EXPECT_TRUE(roster->AllBots.empty());
}

TEST_F(RosterScene, LastEnemyOfCamp) {
    Spawn({2, 1});
    // The first two bots share camp 1, so neither is the last there; the third is alone in camp 2.
    EXPECT_FALSE(roster->IsLastEnemyAliveOnCamp(*roster->AllBots[0]));
    EXPECT_TRUE(roster->IsLastEnemyAliveOnCamp(*roster->AllBots[2]));
    EXPECT_EQ(roster->GetAIsBelongsToCamp(1).size(), 2u);
}

TEST_F(RosterScene, DeathReportsTheCampAndRemovesTheBodyAfterTheRespawnTime) {
    BotSpawnManager* spawner = Spawn({2, 1});
    kv_GameData::Instance()->PlayerRespawnTime = 2.f;
    // A Ref reads as null once its object is destroyed, where a plain pointer would dangle. The
    // checks below depend on that.
    engine::Ref<kv_AIShooterAgent> first = roster->AllBots[0].get();
    engine::Ref<kv_AIShooterAgent> second = roster->AllBots[1].get();
    second->m_Target = first->transform();
    first->gameObject()->name += kv_AIShooterAgent::DieSuffix;
    roster->OnBotDeath(first.get());
    EXPECT_EQ(killedCamps, std::vector<int>{1});
    EXPECT_EQ(spawner->aliveBotArray[1], 1);
    // Three were spawned. The dead bot leaves the list at once, while its body waits out the
    // delay.
    EXPECT_EQ(roster->AllBots.size(), 2u);
    EXPECT_FALSE(second->m_Target) << "the others drop a dead target";
    RunSeconds(1.f);
    // The second death comes 1 s after the first, so the two bodies are due at 2 s and 3 s.
    roster->OnBotDeath(second.get());
    // The clock now stands at about 2.09 s: past the first body's time, but only 1.09 s after the
    // second death.
    RunSeconds(1.1f);
    EXPECT_FALSE(first) << "removed 2 s after its death";
    EXPECT_TRUE(second);
    RunSeconds(1.f);
    EXPECT_FALSE(second);
    EXPECT_TRUE(roster->SpawningBots.empty());
}

TEST_F(RosterScene, PendingEntryWhoseBodyIsGoneDoesNotBlockTheQueue) {
    Spawn({3});
    engine::Ref<kv_AIShooterAgent> a = roster->AllBots[0].get(), b = roster->AllBots[1].get();
    roster->OnBotDeath(a.get());
    roster->OnBotDeath(b.get());
    // The first body goes while its entry is still pending, which leaves an entry that points at
    // nothing.
    engine::Component::Destroy(a->gameObject());
    Frame();
    // Called by hand, once per pending entry, so the test needn't wait for the respawn time. If
    // the stale entry stuck at the front, the second body would never be removed.
    roster->SpawnPendingBot();
    roster->SpawnPendingBot();
    Frame();
    EXPECT_FALSE(b);
    EXPECT_TRUE(roster->SpawningBots.empty());
}

TEST_F(RosterScene, RemovalBySavedProgressRaisesNoKill) {
    BotSpawnManager* spawner = Spawn({2});
    engine::Ref<kv_AIShooterAgent> bot = roster->AllBots[1].get();
    roster->DestroyBotAsPerTheLastProgress("Bot_1");
    // A name that no bot has is ignored: the roster still loses just one bot.
    roster->DestroyBotAsPerTheLastProgress("Bot_9");
    Frame();
    EXPECT_FALSE(bot);
    EXPECT_TRUE(killedCamps.empty());
    EXPECT_EQ(roster->AllBots.size(), 1u);
    // The statistics keep the removed bot's entry and count a death, so index 1 is still valid
    // although the roster has shrunk.
    EXPECT_EQ(roster->BotsStatistics[1].Deaths, 1);
    // No kill was reported, so nothing has lowered the spawner's count; the recount brings camp 1
    // from two to one.
    spawner->InitBotArray();
    EXPECT_EQ(spawner->aliveBotArray[1], 1) << "gone from the next recount";
}

TEST_F(RosterScene, AllyAlertByTypeCampAndRange) {
    auto& config = kv_GameData::Instance()->BrawlerAIAlertConfiguration;
    config.alertRange = 20.f;
    // The key is the type that spots and the list holds the types it may alert: a Captain reaches
    // Soldiers only.
    config.configs = {{BrawlerAIType::Captain, {BrawlerAIType::Soldier}}};
    struct Case {
        BrawlerAIType type;
        int camp;
        float distance;
        bool alerted;
    };
    // The first row meets every condition, and each later row breaks just one of them, so a
    // failure points to the rule at fault.
    const Case cases[] = {
        {BrawlerAIType::Soldier, 1, 10.f, true},
        {BrawlerAIType::Soldier, 1, 25.f, false}, // beyond alertRange
        {BrawlerAIType::Scouts, 1, 10.f, false},  // not in the spotter's list
        {BrawlerAIType::Soldier, 2, 10.f, false}, // another camp
    };
    auto* holder = engine::Engine::Get().CreateGameObject("Holder");
    // The spotter stands at the world's origin, so an ally's x position is also its distance from
    // the spotter.
    kv_AIShooterAgent* spotter = MakeEnemy(holder->transform(), 1, BrawlerAIType::Captain);
    // These enemies don't come from the spawner, so the test has to register them itself.
    roster->Register(spotter);
    std::vector<kv_AIShooterAgent*> allies;
    for (const Case& c : cases) {
        allies.push_back(MakeEnemy(holder->transform(), c.camp, c.type, {c.distance, 0.f, 0.f}));
        roster->Register(allies.back());
    }
    auto* player = engine::Engine::Get().CreateGameObject("Player");
    EXPECT_TRUE(roster->AIHasSpottedAnEnemy(spotter->brawlerBrain.get(), player->transform(), 1));
    // An alert arrives as an overridden target on the ally's brain; those left out must still have
    // none.
    for (size_t i = 0; i < allies.size(); ++i)
        EXPECT_EQ(allies[i]->brawlerBrain->_overridenTarget == player->transform(), cases[i].alerted) << "case " << i;
    EXPECT_FALSE(spotter->brawlerBrain->_overridenTarget);
}

} // namespace

namespace {

TEST_F(RosterScene, ThePlayersDeathByABotCountsThatBotsKillAndScore) {
    Spawn({2});
    ASSERT_TRUE(kv_GameData::Instance());
    // Two counted kills at 50 each give the 100 points expected below.
    kv_GameData::Instance()->ScoreReward.ScorePerKill = 50;
    // The player's health reports a bot kill through the seam; in a level the roster is what it finds.
    IBotKillRecord* record = FindImplementation<IBotKillRecord>();
    // The lookup must return this very roster; otherwise the kills would be counted somewhere the
    // checks don't look.
    ASSERT_EQ(record, static_cast<IBotKillRecord*>(roster));
    record->SetBotKill("Bot_1");
    record->SetBotKill("Bot_1");
    record->SetBotKill("Bot_7"); // no such bot: nothing counts
    // The other bot's count stays at zero, so a kill goes to the named bot alone.
    EXPECT_EQ(roster->BotsStatistics[0].Kills, 0);
    EXPECT_EQ(roster->BotsStatistics[1].Kills, 2);
    EXPECT_EQ(roster->BotsStatistics[1].Score, 100);
}

} // namespace
