// The roster's tutorial kill hook: a training kill tops up the first camp's targets and,
// once auto-targeting has a live target, moves the tutorial on; the first camp emptied at
// the next step prepares the resting part; the second camp emptied at the second-to-last
// step shows the last one. And the kit's team seats (CheckPlayerSlot).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIRegistration.h"
#include "ai/EnemyHooks.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"

namespace {

constexpr float kStep = 1.f / 64.f;

// Records what the hook asks for without acting on it. The index does not advance by itself, so a
// test has to set it or move it on.
class StandInTutorial : public engine::Component, public ITutorialKillSteps {
public:
    int index = -1;
    int steps = 12;
    int restingPrepared = 0;
    std::vector<int> shown;
    int CurrentStepIndex() const override { return index; }
    int TutorialStepCount() const override { return steps; }
    void PrepareCampRestingTutorial() override { ++restingPrepared; }
    void ShowTutorial(int step) override { shown.push_back(step); }
};

class StandInTargeting : public engine::Component, public IAutoTargeting {
public:
    engine::Ref<engine::Transform> target;
    // Copies the target out even when it is empty; the return value tells whether there is one.
    bool IsEnemyTargetAvailable(engine::Ref<engine::Transform>& lookAt) override {
        lookAt = target;
        return static_cast<bool>(target);
    }
    bool CanLookAtTarget() const override { return true; }
    bool UsesAutoTranslate() const override { return false; }
    glm::vec2 AutoTranslateInput() const override { return {}; }
};

class TutorialKillHook : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Engine::Get().CreateScene("Level_Tutorial", 0);
        // Offline mode comes before the room, which is then created without a server.
        platform::NetworkClient::SetOfflineMode(true);
        ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
        // Set before the manager and the roster exist, because behaviours keep the mode they first
        // read.
        SetRoomMode("BRAWLER");
        gm = engine::Engine::Get().CreateGameObject("GameManager")->AddComponent<kv_GameManager>();
        gm->ShowTutorial = true;
        auto* handler = engine::Engine::Get().CreateGameObject("TutorialHandler");
        tutorial = handler->AddComponent<StandInTutorial>();
        gm->TutorialHandlerObject = handler;
        roster = engine::Engine::Get().CreateGameObject("AIManager")->AddComponent<kv_AIMananger>();
        // Reset here because some tests call TearDown and SetUp again on the same fixture object.
        nextRaised = 0;
        kv_EventHandler::ShowNextTutorial.Add(onNext);
    }
    void TearDown() override {
        // The event outlives the fixture while the callback captures it, so a callback left
        // registered would later run on a destroyed object.
        kv_EventHandler::ShowNextTutorial.Remove(onNext);
        engine::Engine::Reset();
        kv_GameData::Unload();
    }

    static void SetRoomMode(const std::string& mode) {
        platform::NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::GameModeKey, mode}});
    }

    kv_AIShooterHealth* Target(int campId, int health = 100) {
        auto* go = engine::Engine::Get().CreateGameObject("Target");
        auto* h = go->AddComponent<kv_AIShooterHealth>();
        auto* agent = go->AddComponent<kv_AIShooterAgent>();
        agent->SetAIName("Bot_" + std::to_string(roster->AllBots.size() + roster->SpawningBots.size()));
        agent->campId = campId;
        agent->AIHealth = h;
        // Agent and health point at each other, and both links are in place before the roster
        // learns of the target.
        h->Agent = agent;
        h->OverrideHealthInitially(health);
        roster->Register(agent);
        return h;
    }
    static void Kill(kv_AIShooterHealth* h) {
        // Damage equal to the current health takes it to exactly zero, whatever the target started
        // with, and is credited to the local player.
        h->DoDamage(h->Health, "Arms", glm::vec3(0.f), kv_GameManager::LocalPlayerViewID, false, Team::Team1, false, 0,
                    AttackName::None);
    }
    static void Run(float seconds) { engine::Engine::Get().Run(seconds, kStep); }

    kv_GameManager* gm = nullptr;
    StandInTutorial* tutorial = nullptr;
    kv_AIMananger* roster = nullptr;
    int nextRaised = 0;
    Velqo::Framework::Events::Callback<> onNext{[this] { ++nextRaised; }};
};

TEST_F(TutorialKillHook, AFirstTrainingKillTopsUpTheRestAndWaitsForALiveTarget) {
    tutorial->index = 2;
    // Beside the one killed, the healths sit on both sides of the limit: 29 is below 30 and rises
    // by 30 to 59, while 30 is not below it and stays. The 5 in camp 2 shows that low health alone
    // is not enough.
    kv_AIShooterHealth* first = Target(1, 10);
    kv_AIShooterHealth* weak = Target(1, 29);
    kv_AIShooterHealth* strong = Target(1, 30);
    kv_AIShooterHealth* otherCamp = Target(2, 5);
    auto* targeting = engine::Engine::Get().CreateGameObject("Player")->AddComponent<StandInTargeting>();
    Kill(first);
    EXPECT_EQ(weak->Health, 59);
    EXPECT_EQ(strong->Health, 30) << "only those below 30";
    EXPECT_EQ(otherCamp->Health, 5) << "only the first camp's";
    // Longer than the one-second wait, so only the missing target can be holding the step back.
    Run(1.5f);
    EXPECT_EQ(nextRaised, 0) << "no target yet";
    targeting->target = first->transform(); // the body ("(die)") is no live target
    Run(0.5f);
    EXPECT_EQ(nextRaised, 0);
    targeting->target = weak->transform();
    // About three frames are enough, so the hook is still looking for a target after its wait has
    // ended.
    Run(0.05f);
    EXPECT_EQ(nextRaised, 1);
    Run(1.f);
    EXPECT_EQ(nextRaised, 1) << "once";
    EXPECT_EQ(tutorial->restingPrepared, 0);
    EXPECT_TRUE(tutorial->shown.empty());
}

TEST_F(TutorialKillHook, TheEncounterWaitsASecondAndEndsWithoutAutoTargeting) {
    tutorial->index = 2;
    kv_AIShooterHealth* first = Target(1);
    Target(1);
    auto* targeting = engine::Engine::Get().CreateGameObject("Player")->AddComponent<StandInTargeting>();
    Kill(first);
    // A live target is offered right after the kill, which leaves the one-second wait as the only
    // thing that can delay the step.
    targeting->target = roster->AllBots[0]->transform();
    Run(0.9f);
    EXPECT_EQ(nextRaised, 0) << "a second's wait first";
    Run(0.2f);
    EXPECT_EQ(nextRaised, 1);

    // Rebuilds the world to get one without any auto-targeting. The pointers from the first half
    // are dead after this, so the step and the targets are set again.
    TearDown();
    SetUp();
    tutorial->index = 2;
    first = Target(1);
    Target(1);
    Kill(first);
    Run(2.f);
    EXPECT_EQ(nextRaised, 0) << "no auto-targeting, no next step";
}

TEST_F(TutorialKillHook, TheFirstCampEmptiedAtTheNextStepPreparesResting) {
    tutorial->index = 3;
    kv_AIShooterHealth* a = Target(1);
    kv_AIShooterHealth* b = Target(1);
    // This target stays alive throughout, showing that only the first camp has to be empty.
    Target(2);
    Kill(a);
    EXPECT_EQ(tutorial->restingPrepared, 0) << "one left";
    Kill(b);
    EXPECT_EQ(tutorial->restingPrepared, 1);
    Run(2.f);
    EXPECT_EQ(nextRaised, 0);
    EXPECT_TRUE(tutorial->shown.empty());
}

// The last training target killed during the encounter's one-second wait: no live target
// will ever come, so the script moves on at once and the kill counts for the next step.
TEST_F(TutorialKillHook, TheFirstCampEmptiedDuringTheEncountersWaitMovesOnAndPreparesResting) {
    tutorial->index = 2;
    // The handler moves its step on when the hub says so.
    Velqo::Framework::Events::Callback<> advance{[this] { ++tutorial->index; }};
    kv_EventHandler::ShowNextTutorial.Add(advance);
    kv_AIShooterHealth* first = Target(1);
    kv_AIShooterHealth* last = Target(1);
    auto* targeting = engine::Engine::Get().CreateGameObject("Player")->AddComponent<StandInTargeting>();
    Kill(first);
    // Half of the one-second wait, so the second kill lands while the encounter is still pending.
    Run(0.5f);
    Kill(last);
    // No frame has run since the kill, so the announcement, the step from 2 to 3 and the resting
    // part all have to happen inside it.
    EXPECT_EQ(nextRaised, 1) << "the script moved on at the kill";
    EXPECT_EQ(tutorial->index, 3);
    EXPECT_EQ(tutorial->restingPrepared, 1) << "as a kill at the next step does";
    targeting->target = last->transform();
    Run(2.f);
    EXPECT_EQ(nextRaised, 1) << "the encounter is over: nothing more is raised";
    EXPECT_EQ(tutorial->restingPrepared, 1);
    // The callback is a local that captures the fixture, so it must leave the event before the
    // test returns. The checks above are EXPECTs, which do not end the test early, so this line is
    // reached even when one fails.
    kv_EventHandler::ShowNextTutorial.Remove(advance);
}

TEST_F(TutorialKillHook, TheSecondCampEmptiedAtTheSecondToLastStepShowsTheLastOneASecondLater) {
    tutorial->steps = 12;
    // With 12 steps the last index is 11, which makes 10 the second to last.
    tutorial->index = 10;
    kv_AIShooterHealth* a = Target(2);
    kv_AIShooterHealth* b = Target(2);
    Kill(a);
    // Twice the one-second delay, so a wait wrongly started by the first kill would have shown by
    // now.
    Run(2.f);
    EXPECT_TRUE(tutorial->shown.empty()) << "one left";
    Kill(b);
    Run(0.9f);
    EXPECT_TRUE(tutorial->shown.empty());
    Run(0.2f);
    EXPECT_EQ(tutorial->shown, std::vector<int>{11});
}

TEST_F(TutorialKillHook, NoHookOutsideTheTutorialOrWithoutItsHandler) {
    struct Case {
        const char* what;
        bool showTutorial;
        bool handlerOnManager;
        bool handlerInScene;
        bool moves;
    };
    const Case cases[] = {
        {"the tutorial is not shown", false, true, true, false},
        {"no handler anywhere", true, false, false, false},
        {"a handler found in the scene", true, false, true, true},
    };
    // Every case starts from a rebuilt world, because the one before it may have removed the
    // handler.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        gm->ShowTutorial = c.showTutorial;
        if (!c.handlerOnManager) gm->TutorialHandlerObject.reset();
        if (!c.handlerInScene && !c.handlerOnManager) engine::Engine::Get().DestroyImmediate(tutorial->gameObject());
        // The handler was destroyed just above in the case without one, so the pointer is cleared
        // and not used again.
        tutorial = c.handlerInScene || c.handlerOnManager ? tutorial : nullptr;
        if (tutorial) tutorial->index = 3;
        // The only target of the first camp, so a single kill empties it at step 3.
        Kill(Target(1));
        // Without a handler the left side is false, which is what that case expects; it then
        // mainly shows that the kill copes with the handler's absence.
        EXPECT_EQ(tutorial && tutorial->restingPrepared == 1, c.moves) << c.what;
    }
}

// ------------------------------------------------------------------ kit seats

TEST_F(TutorialKillHook, BotsTakeFreeSeatsOfTheirTeam) {
    SetRoomMode("TDM");
    auto* ann = engine::Engine::Get().CreateGameObject("Ann")->AddComponent<kv_AIShooterAgent>();
    ann->SetAIName("BOT Ann");
    auto* bob = engine::Engine::Get().CreateGameObject("Bob")->AddComponent<kv_AIShooterAgent>();
    bob->SetAIName("BOT Bob");
    // One seat per team, each with a player's name and a bot's name. Team 2's seat is free, while
    // team 1's is taken by a human.
    roster->Team2PlayersSlots = {{"", ""}};
    roster->Team1PlayersSlots = {{"Human", ""}};
    EXPECT_TRUE(roster->CheckPlayerSlot(ann, Team::Team2));
    EXPECT_EQ(roster->Team2PlayersSlots[0].Bot, "BOT Ann");
    EXPECT_TRUE(roster->CheckPlayerSlot(ann, Team::Team2)) << "its own seat";
    EXPECT_FALSE(roster->CheckPlayerSlot(bob, Team::Team2)) << "no free seat";
    EXPECT_FALSE(roster->CheckPlayerSlot(bob, Team::Team1)) << "a human's seat is not free";
    EXPECT_TRUE(roster->CheckPlayerSlot(bob, Team::AI)) << "teams without seats";
    EXPECT_TRUE(roster->CheckPlayerSlot(bob, Team::All));
    // The refused request must not have left Bob's name on the human's seat.
    EXPECT_EQ(roster->Team1PlayersSlots[0].Bot, "");

    SetRoomMode("FFA");
    roster->GameModeDownloaded = false; // behaviours keep the mode they first read
    // Created after the mode change, so this agent has read no earlier mode.
    auto* cid = engine::Engine::Get().CreateGameObject("Cid")->AddComponent<kv_AIShooterAgent>();
    EXPECT_TRUE(cid->isOneTeamMode());
    // Ann still has team 2's only seat, so the yes shows that seats do not limit bots in a
    // one-team mode.
    EXPECT_TRUE(roster->CheckPlayerSlot(cid, Team::Team2)) << "one-team mode";
}

} // namespace
