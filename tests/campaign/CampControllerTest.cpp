/*
 * Runs levels with camps and bots to check how a camp finds its enemies, counts their kills,
 * reports itself cleared and lights its fire, and which camps are shown round a site or a saved
 * checkpoint. Kills arrive as names and are matched against a list the camp collects some time
 * after play starts, so the kill tests run past that delay first. Saves are written and settings
 * changed before the level loads. Some trigger tests call the handlers directly, while the last
 * test moves the player into a real volume.
 */
#include <gtest/gtest.h>

#include "CampTestSupport.h"
#include "ai/kv_AIShooterAgent.h"
#include "campaign/Camp.h"
#include "campaign/CampController.h"
#include "campaign/CampSiteActivator.h"
#include "campaign/CampfireRestingStoneHandler.h"
#include "campaign/RestingMarkers.h"
#include "ai/kv_FighterBrainBT.h"
#include "engine/Time.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"

using camptest::CampLevel;

namespace {

// The fire is recognised by its name among the camp's direct children: camp 1 looks for "Camp -
// 1". Null means no fire has been lit, so tests that use the result first run past the fire's
// delay.
engine::GameObject* FireOf(CampController* camp) {
    for (engine::Transform* child : camp->transform()->children())
        if (child->gameObject()->name == "Camp - " + std::to_string(camp->campId)) return child->gameObject();
    return nullptr;
}

} // namespace

// Camp 1 holds Bot_0 and Bot_1; Bot_2 belongs to camp 2.
class CampKills : public CampLevel {
protected:
    void SetUp() override {
        CampLevel::SetUp();
        LoadWith([this] {
            camp = AddCamp(1);
            AddBot("Bot_0", 1, 100);
            AddBot("Bot_1", 1, 100);
            AddBot("Bot_2", 2, 100);
        });
        RunUntilPlaying();
        // The camp looks for its enemies only after this delay. One second more makes sure the
        // list is filled before a test reports a kill, which would otherwise match nobody.
        RunSeconds(CampController::FirstLookAfter + 1.f);
    }
    CampController* camp = nullptr;
};

TEST_F(CampKills, CampLearnsOnlyItsOwnEnemiesOnceTheMatchPlays) {
    ASSERT_EQ(camp->enemies.size(), 2u);
    EXPECT_EQ(camp->enemies[0]->name, "Bot_0");
    EXPECT_EQ(camp->enemies[1]->name, "Bot_1");
    EXPECT_EQ(camp->gameObject()->name, "CampController - 1");
    EXPECT_TRUE(engine::Debug::CapturedContains("> Camp-1 identified the respective bots-2"));
}

struct KillCase {
    const char* label;
    std::vector<std::string> kills;
    // Matching reports are counted, not distinct enemies, so this can exceed the size of the camp:
    // three reports for a camp of two give 3.
    int counted;
    bool cleared;
};

class CampKillCounting : public CampKills, public ::testing::WithParamInterface<KillCase> {};

TEST_P(CampKillCounting, CountsKillsOfItsEnemiesAndClearsAtTheLast) {
    // A dying enemy's object already carries the death suffix when its kill is reported.
    camp->enemies[1]->name = "Bot_1 (die)";
    for (const std::string& name : GetParam().kills) Kill(name);
    EXPECT_EQ(camp->noOfEnemyGotKilledFromTheUnit, GetParam().counted);
    // Comparing whole lists checks the camp id and the number of reports at once: {1} means camp 1
    // was reported exactly once, even when a third kill follows.
    EXPECT_EQ(events->campsCleared, GetParam().cleared ? std::vector<int>{1} : std::vector<int>{});
}

// The "Bot_" entry makes sure the mere start of an enemy's name is no match. Reporting Bot_0 twice
// counts 2, reaches the camp's size and clears it, though Bot_1 was not reported.
INSTANTIATE_TEST_SUITE_P(
    Kills, CampKillCounting,
    ::testing::Values(KillCase{"one", {"Bot_0"}, 1, false}, KillCase{"both", {"Bot_0", "Bot_1"}, 2, true},
                      KillCase{"other_camp", {"Bot_2"}, 0, false}, KillCase{"unknown", {"Nobody", "Bot_"}, 0, false},
                      KillCase{"twice_counts_twice", {"Bot_0", "Bot_0"}, 2, true},
                      KillCase{"past_the_last_raises_once", {"Bot_0", "Bot_1", "Bot_1"}, 3, true}),
    [](const auto& info) { return std::string(info.param.label); });

struct AggressionCase {
    const char* label;
    bool adaptive;
    std::vector<std::string> kills;
    // The value expected in camp 1's three brains. They start at 10 and gain the factor of 5 for
    // each kill in their camp, so two kills give 10 + 2 * 5 = 20.
    int expected;
};

class CampAggression : public CampLevel, public ::testing::WithParamInterface<AggressionCase> {};

TEST_P(CampAggression, EachKillInACampMakesItsEnemiesFiercer) {
    settings->AllowAIAdaptiveAggressionFactorOnAIGetsKilled = GetParam().adaptive;
    settings->AIAdaptiveAggressionFactor = 5;
    std::vector<kv_FighterBrainBT*> brains;
    LoadWith([&] {
        AddCamp(1);
        for (const char* name : {"Bot_0", "Bot_1", "Bot_2"})
            brains.push_back(AddBot(name, 1, 100)->gameObject()->AddComponent<kv_FighterBrainBT>());
        // Has to be added last: the checks below take indices 0 to 2 as camp 1 and index 3 as the
        // outsider. No controller is added for camp 2, so killing Bot_3 makes nobody fiercer.
        brains.push_back(AddBot("Bot_3", 2, 100)->gameObject()->AddComponent<kv_FighterBrainBT>());
        for (kv_FighterBrainBT* brain : brains) brain->Aggressiveness = 10;
    });
    RunUntilPlaying();
    RunSeconds(CampController::FirstLookAfter + 1.f);
    for (const std::string& name : GetParam().kills) Kill(name);
    // The reported bots are checked as well: in the two-kill case Bot_0 and Bot_1 are raised to 20
    // just like the survivor.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(brains[i]->Aggressiveness, GetParam().expected) << "Bot_" << i;
    EXPECT_EQ(brains[3]->Aggressiveness, 10); // another camp
}

INSTANTIATE_TEST_SUITE_P(Kills, CampAggression,
                         ::testing::Values(AggressionCase{"two_kills", true, {"Bot_0", "Bot_1"}, 20},
                                           AggressionCase{"kill_elsewhere", true, {"Bot_3", "Nobody"}, 10},
                                           AggressionCase{"switched_off", false, {"Bot_0", "Bot_1"}, 10}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CampKills, CampFireIsLitThreeSecondsAfterTheCampIsCleared) {
    Kill("Bot_0");
    Kill("Bot_1");
    ASSERT_EQ(events->campsCleared, std::vector<int>{1});
    // Stops 0.1 seconds short of the delay; the 0.2 seconds further down cross it, which pins the
    // lighting to that window.
    RunSeconds(CampController::CampFireDelay - 0.1f);
    EXPECT_EQ(FireOf(camp), nullptr);
    EXPECT_TRUE(events->campFiresLit.empty());

    RunSeconds(0.2f);
    engine::GameObject* fire = FireOf(camp);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->transform()->localPosition, glm::vec3(0.f));
    ASSERT_NE(fire->GetComponent<Camp>(), nullptr);
    EXPECT_EQ(fire->GetComponent<Camp>()->campController.get(), camp);
    ASSERT_NE(fire->GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_FLOAT_EQ(fire->GetComponent<engine::SphereCollider>()->radius, 2.f);
    EXPECT_TRUE(fire->GetComponent<engine::SphereCollider>()->isTrigger);
    EXPECT_EQ(events->campFiresLit, std::vector<int>{1});
    EXPECT_TRUE(engine::Debug::CapturedContains("> Instantiate Camp - 1"));
}

TEST_F(CampKills, CampWithoutCampFireIsClearedButNeverActivated) {
    // Switched off once the level is running, so the flag has to be read when the camp is cleared
    // or later, not just at start.
    camp->hasCampFire = false;
    Kill("Bot_0");
    Kill("Bot_1");
    RunSeconds(CampController::CampFireDelay + 1.f);
    EXPECT_EQ(events->campsCleared, std::vector<int>{1});
    EXPECT_TRUE(events->campFiresLit.empty());
    EXPECT_EQ(FireOf(camp), nullptr);
}

TEST_F(CampKills, CampFireTellsWhenThePlayerComesWithinReach) {
    Kill("Bot_0");
    Kill("Bot_1");
    RunSeconds(CampController::CampFireDelay + 0.5f);
    Camp* fire = FireOf(camp)->GetComponent<Camp>();
    std::vector<CampController*> entered, left;
    engine::GameObject* listener = engine::Engine::Get().CreateGameObject("Listener");
    CampController::PlayerEntersTheCamp.Add({listener, [&](CampController* c) { entered.push_back(c); }});
    CampController::PlayerExitsTheCamp.Add({listener, [&](CampController* c) { left.push_back(c); }});

    auto* stranger = engine::Engine::Get().CreateGameObject("Stranger")->AddComponent<engine::BoxCollider>();
    fire->OnTriggerEnter(stranger);
    EXPECT_TRUE(entered.empty());

    ASSERT_NE(player(), nullptr);
    auto* body = player()->GetComponentInChildren<engine::BoxCollider>();
    ASSERT_NE(body, nullptr);
    fire->OnTriggerEnter(body);
    fire->OnTriggerExit(body);
    EXPECT_EQ(entered, std::vector<CampController*>{camp});
    EXPECT_EQ(left, std::vector<CampController*>{camp});
    EXPECT_TRUE(engine::Debug::CapturedContains("> Found the Player within the range of camp-fire."));
    EXPECT_TRUE(engine::Debug::CapturedContains("> Lost the Player from the range of camp-fire."));
    // The events are static while the handlers write to this test's local vectors, so the listener
    // they are tied to is destroyed before those vectors go.
    engine::Engine::Get().DestroyImmediate(listener);
}

TEST_F(CampKills, CampSiteReportsOnlyTheLocalPlayer) {
    auto* site = engine::Engine::Get().CreateGameObject("Site")->AddComponent<CampSiteActivator>();
    auto* volume = site->gameObject()->AddComponent<engine::BoxCollider>();
    site->campId = 4;
    // The test does not mark the volume as a trigger itself; this frame gives the activator the
    // chance to do it.
    Frame();
    EXPECT_TRUE(volume->isTrigger);

    auto* stranger = engine::Engine::Get().CreateGameObject("Stranger")->AddComponent<engine::BoxCollider>();
    site->OnTriggerEnter(stranger);
    EXPECT_TRUE(events->campSitesEntered.empty());
    site->OnTriggerEnter(player()->GetComponentInChildren<engine::BoxCollider>());
    EXPECT_EQ(events->campSitesEntered, std::vector<int>{4});
}

TEST_F(CampLevel, EnteringACampSiteShowsThatCampAndItsNeighboursOnly) {
    std::vector<CampController*> camps;
    LoadWith([&] {
        for (int id = 1; id <= 7; ++id) camps.push_back(AddCamp(id, true));
    });
    // Raised by hand, without a site in the level: id 5 shows camps 4, 5 and 6 and hides 1 to 3
    // and 7.
    CampSiteActivator::PlayerEntersCampSite.Invoke(5);
    for (CampController* camp : camps)
        EXPECT_EQ(camp->campReference->gameObject()->activeSelf(), camp->campId >= 4 && camp->campId <= 6)
            << "camp " << camp->campId;
}

// Camps whose enemies are gone when the match starts: camp 2 lies within the saved
// checkpoint 1 (after camp 2), camp 3 past it.
class CampsOnReload : public CampLevel {
protected:
    void LoadSaved(int checkPoint) {
        // The save has to exist before the load. The only bot belongs to camp 4, which leaves
        // camps 2 and 3 without enemies when they first look.
        Save(R"({"levelName": "Level_Test", "checkPoint": )" + std::to_string(checkPoint) + "}");
        LoadWith([this] {
            within = AddCamp(2);
            past = AddCamp(3);
            AddBot("Bot_0", 4, 100);
        });
        RunUntilPlaying();
        RunSeconds(CampController::FirstLookAfter + 1.f);
    }
    CampController* within = nullptr;
    CampController* past = nullptr;
};

TEST_F(CampsOnReload, CampWithinTheSavedCheckpointLightsItsFireSilently) {
    LoadSaved(1);
    EXPECT_NE(FireOf(within), nullptr);
    EXPECT_NE(FireOf(past), nullptr);
    EXPECT_EQ(events->campFiresLit, (std::vector<int>{2, 3}));
    // Camp 3 is past the saved checkpoint: its checkpoint still needs to hear of it.
    EXPECT_EQ(events->campsCleared, std::vector<int>{3});
}

TEST_F(CampLevel, ResumedLevelShowsOnlyTheCampsRoundTheSavedCheckpoint) {
    // Checkpoint 1 stands after camp 2; camps 1 and 2 were cleared before it was saved.
    Save(R"({"levelName": "Level_Test", "checkPoint": 1})");
    std::vector<CampController*> camps;
    LoadWith([&] {
        engine::Engine::Get().CreateGameObject("Site")->AddComponent<CampSiteActivator>()->campId = 1;
        for (int id = 1; id <= 5; ++id) camps.push_back(AddCamp(id, true));
        for (int id = 3; id <= 5; ++id) AddBot("Bot_" + std::to_string(id), id, 100);
    });
    RunUntilPlaying();
    RunSeconds(CampController::FirstLookAfter + 1.f);
    // The saved checkpoint stands after camp 2, so that camp and its neighbours 1 and 3 are shown
    // while 4 and 5 stay hidden.
    for (CampController* camp : camps)
        EXPECT_EQ(camp->campReference->gameObject()->activeSelf(), camp->campId <= 3) << "camp " << camp->campId;
}

TEST_F(CampsOnReload, OnAFreshLevelAnEmptyCampStillReportsCleared) {
    LoadSaved(0);
    // Camp 2 stays silent when checkpoint 1 is saved; with checkpoint 0 it lies past the save just
    // as camp 3 does, so both report.
    EXPECT_EQ(events->campsCleared, (std::vector<int>{2, 3}));
}

TEST(CampfireRestingStones, EveryListedStoneBecomesOneRestingSpot) {
    engine::Engine::Reset();
    engine::GameObject* marked = engine::Engine::Get().CreateGameObject("Marked");
    marked->AddComponent<IRestAnimationPlayingObject>();
    engine::GameObject* bare = engine::Engine::Get().CreateGameObject("Bare");
    engine::GameObject* handlerObject = engine::Engine::Get().CreateGameObject("Stones");
    // Kept inactive while the handler is added and its list filled, so the stones are already
    // listed when it first becomes active. The later switch off and on checks that a second
    // activation adds no further marker.
    handlerObject->SetActive(false);
    auto* handler = handlerObject->AddComponent<CampfireRestingStoneHandler>();
    handler->RestingStones = {marked, bare};
    handlerObject->SetActive(true);
    EXPECT_EQ(marked->GetComponents<IRestAnimationPlayingObject>().size(), 1u);
    EXPECT_EQ(bare->GetComponents<IRestAnimationPlayingObject>().size(), 1u);
    handlerObject->SetActive(false);
    handlerObject->SetActive(true);
    EXPECT_EQ(bare->GetComponents<IRestAnimationPlayingObject>().size(), 1u);
    engine::Engine::Reset();
}

TEST_F(CampLevel, WalkingIntoACampSiteVolumeReportsItsCamp) {
    CampSiteActivator* site = nullptr;
    LoadWith([&] {
        engine::GameObject* go = engine::Engine::Get().CreateGameObject("CampSite 3");
        go->transform()->SetPosition({30.f, 0.f, 0.f});
        go->AddComponent<engine::BoxCollider>()->size = glm::vec3(4.f);
        site = go->AddComponent<CampSiteActivator>();
        site->campId = 3;
    });
    RunUntilPlaying();
    // The player may appear only after play has begun, so up to 300 frames are allowed for it.
    for (int i = 0; i < 300 && !player(); ++i) Frame();
    ASSERT_NE(player(), nullptr);
    RunSeconds(0.5f);
    EXPECT_TRUE(events->campSitesEntered.empty());
    // Placing the player in the box, 30 units from the origin, leaves it to the engine to raise
    // the trigger. The half second before shows that nothing is reported while the player stands
    // elsewhere.
    player()->transform()->SetPosition({30.f, 0.f, 0.f});
    RunSeconds(0.5f);
    EXPECT_EQ(events->campSitesEntered, std::vector<int>{3});
}
