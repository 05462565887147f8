/*
 * Tests how a checkpoint is reached and saved, from a single manager up to a whole level. The
 * first tests use an engine without a scene: events are sent through the hub by hand, and the
 * recorder or plain counters catch the answer. The area tests call the trigger's enter and exit
 * handlers directly, so they need no physics contact. The last group loads the campaign level,
 * reports bots killed by name and follows the chain from cleared camps to the cleared checkpoint
 * and the saved record.
 */
#include <gtest/gtest.h>

#include "CampTestSupport.h"
#include "campaign/AreaReachedTrigger.h"
#include "campaign/CampController.h"
#include "campaign/CheckpointAreaTrigger.h"
#include "campaign/CheckpointEnemyManager.h"
#include "campaign/NavigationSystem.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/triggers/ITriggerSystemColliderObject.h"

using camptest::CampLevel;

namespace {

// A world of its own, without a level.
class BareWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // Created after the reset, which would otherwise destroy it, and before the test's own
        // objects, so that it is there for whatever they announce.
        events = engine::Engine::Get().CreateGameObject("Events")->AddComponent<camptest::LevelEvents>();
    }
    void TearDown() override { engine::Engine::Reset(); }
    void Frame() { engine::Engine::Get().Step(engine::Time::fixedDeltaTime()); }

    camptest::LevelEvents* events = nullptr;
};

// One row of the table: the clear events in the order they are sent, and whether the checkpoint
// must answer.
struct ClearingCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* label;
    std::vector<int> campsCleared;
    bool checkpointCleared;
};

class CheckpointClearing : public BareWorld, public ::testing::WithParamInterface<ClearingCase> {};

} // namespace

TEST_P(CheckpointClearing, ClearedOnceWhenEveryListedCampHasBeenCleared) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject("Checkpoint");
    go->AddComponent<CheckpointAreaTrigger>()->checkPointId = 7;
    auto* manager = go->AddComponent<CheckpointEnemyManager>();
    manager->checkpointCampIds = {3, 4};
    // The manager sets itself up in this frame: it takes id 7 from the area trigger on the same
    // object and fills its list of open camps from the configured ids. Clear events sent earlier
    // would meet a manager without either.
    Frame();
    EXPECT_EQ(manager->checkpointId, 7);
    EXPECT_EQ(manager->campsToBeCleared, (std::vector<int>{3, 4}));

    for (int camp : GetParam().campsCleared) kv_EventHandler::CampClearedEvent(camp);
    // Comparing the whole list also checks the count. Camps 3, 4, 3, 4 must give {7} and not {7,
    // 7}, while 3, 3 leaves camp 4 open and gives an empty list. Camp 5 is not listed, so 3, 5, 4
    // still ends in {7}.
    EXPECT_EQ(events->checkpointsCleared, GetParam().checkpointCleared ? std::vector<int>{7} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(Camps, CheckpointClearing,
                         ::testing::Values(ClearingCase{"in_order", {3, 4}, true}, ClearingCase{"reversed", {4, 3}, true},
                                           ClearingCase{"one_only", {3}, false},
                                           ClearingCase{"same_camp_twice", {3, 3}, false},
                                           ClearingCase{"unlisted_between", {3, 5, 4}, true},
                                           ClearingCase{"unlisted_only", {1, 2, 5}, false},
                                           ClearingCase{"again_after_clearing", {3, 4, 3, 4}, true}),
                         [](const auto& info) { return std::string(info.param.label); });

namespace {

// Counts how often it is initialised, so that a repeated call shows up as 2.
class CountingTrigger : public Velqo::Framework::TriggerBase {
public:
    int initialised = 0;
    void InitializeTrigger() override { ++initialised; }
};

} // namespace

TEST_F(BareWorld, NavigationSystemInitialisesEveryTriggerAtTheFirstSpawnOnly) {
    auto* first = engine::Engine::Get().CreateGameObject("A")->AddComponent<CountingTrigger>();
    auto* second = engine::Engine::Get().CreateGameObject("B")->AddComponent<CountingTrigger>();
    auto* navigation = engine::Engine::Get().CreateGameObject("Navigation")->AddComponent<NavigationSystem>();
    EXPECT_FALSE(navigation->isInitialized);
    // The second event acts as a respawn: the counters below must still read 1, since setting up
    // the triggers twice would be the error looked for. No frame is run, so the work has to happen
    // inside the event itself.
    kv_EventHandler::PlayerLocalSpawnEvent();
    kv_EventHandler::PlayerLocalSpawnEvent();
    EXPECT_TRUE(navigation->isInitialized);
    EXPECT_EQ(first->initialised, 1);
    EXPECT_EQ(second->initialised, 1);
}

namespace {

// A player object known to the trigger system, with its body collider as a child.
class AreaTrigger : public BareWorld {
protected:
    void SetUp() override {
        BareWorld::SetUp();
        engine::GameObject* player = engine::Engine::Get().CreateGameObject("Player");
        // The marker component sits on the player while the collider sits on a child, so the
        // trigger can find the collider only by searching below the marked object. The stranger
        // has a collider but no marked parent.
        player->AddComponent<Velqo::Framework::ITriggerSystemColliderObject>();
        engine::GameObject* body = engine::Engine::Get().CreateGameObject("Body");
        body->transform()->SetParent(player->transform());
        playerBody = body->AddComponent<engine::BoxCollider>();
        stranger = engine::Engine::Get().CreateGameObject("Stranger")->AddComponent<engine::BoxCollider>();

        engine::GameObject* area = engine::Engine::Get().CreateGameObject("Area");
        // The box is added before the trigger component, which works with a collider on its own
        // object.
        area->AddComponent<engine::BoxCollider>();
        trigger = area->AddComponent<AreaReachedTrigger>();
        trigger->AddTriggerCallback([this](Velqo::Framework::TriggerBase*) { ++reached; });
        trigger->OnAreaLeft = [this] { ++left; };
        // Has to stay after the body is parented, or the lookup would find no collider.
        kv_EventHandler::PlayerLocalSpawnEvent(); // the player's colliders are looked up at spawn
    }

    engine::BoxCollider* playerBody = nullptr;
    engine::BoxCollider* stranger = nullptr;
    AreaReachedTrigger* trigger = nullptr;
    int reached = 0, left = 0;
};

} // namespace

TEST_F(AreaTrigger, FiresForThePlayersCollidersOnly) {
    // The fixture never sets this flag on the area's box, so the trigger component must have done
    // it; otherwise the area would be a solid obstacle.
    EXPECT_TRUE(trigger->triggerCollider->isTrigger);
    // Exactly one entry: the player's body. The stranger's box and the area's own box are left
    // out.
    ASSERT_EQ(trigger->checkCollisionWith.size(), 1u);
    // Keeps the area alive after it is reached, so that the exit that follows still has an object
    // to report it.
    trigger->destroyOnComplete = false;
    trigger->OnTriggerEnter(stranger);
    trigger->OnTriggerExit(stranger);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(left, 0);
    trigger->OnTriggerEnter(playerBody);
    trigger->OnTriggerExit(playerBody);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(left, 1);
    Frame();
    EXPECT_FALSE(trigger->gameObject()->IsPendingDestroy());
}

TEST_F(AreaTrigger, DestroysItsObjectOnCompleteWhenAsked) {
    // The reference turns false once its target is destroyed, whereas the plain `trigger` pointer
    // would dangle. `destroyOnComplete` stays at its default here, and the frame is needed because
    // destruction is carried out later, not inside the handler.
    engine::Ref<AreaReachedTrigger> ref(trigger);
    trigger->OnTriggerEnter(playerBody);
    EXPECT_EQ(reached, 1);
    Frame();
    EXPECT_FALSE(ref);
}

// Camps 1 and 2 form checkpoint 1, camp 3 checkpoint 2 (saved after camp 5 in the level's
// records, so camps 4 and 5 are not needed here).
class CheckpointSaving : public CampLevel {
protected:
    // One bot per camp makes a single kill enough to clear it. The bots are registered in the same
    // callback as the camps, so they are in the roster before anything starts.
    void LoadLevel() {
        LoadWith([this] {
            AddCamp(1);
            AddCamp(2);
            AddCamp(3);
            AddCheckpoint(1, {1, 2});
            AddCheckpoint(2, {3});
            AddBot("Bot_0", 1, 100);
            AddBot("Bot_1", 2, 100);
            AddBot("Bot_2", 3, 100);
        });
        RunUntilPlaying();
        // Lets the camps take their delayed first look at their enemies, with a second to spare,
        // before a test reports kills.
        RunSeconds(CampController::FirstLookAfter + 1.f);
    }
};

TEST_F(CheckpointSaving, ClearingTheCheckpointsCampsSavesTheRecord) {
    LoadLevel();
    Kill("Bot_0");
    // Bot_0 was the only enemy of camp 1, but camp 2 still has Bot_1, so checkpoint 1 stays open
    // until the second kill.
    EXPECT_TRUE(events->checkpointsCleared.empty());
    Kill("Bot_1");
    EXPECT_EQ(events->checkpointsCleared, std::vector<int>{1});
    EXPECT_EQ(progress()->gameProgressData.checkPoint, 1);
    // Looks at the stored text, not the object in memory, to prove that the save was written. The
    // match is literal, so it depends on there being no space after the colon; the record is
    // printed if it fails.
    EXPECT_NE(Stored().find("\"checkPoint\":1"), std::string::npos) << Stored();
}

TEST_F(CheckpointSaving, EnemiesKilledBeforeTheLastSaveDoNotBlockTheNextCheckpoint) {
    // Checkpoint 1 was saved with camp 3's enemy already dead; on reload camp 3 has no
    // enemies, is cleared silently, and checkpoint 2 must still be reached.
    Save(R"({"levelName": "Level_Test", "checkPoint": 1,
              "enemiesData": [{"enemyName": "Bot_2", "enemyType": "Soldier", "health": 0, "killed": true}]})");
    LoadWith([this] {
        AddCamp(3);
        AddCheckpoint(2, {3});
    });
    RunUntilPlaying();
    // No kill is reported in this test: camp 3 is given no bot, so waiting past the first look
    // must be enough to clear it and move the checkpoint from 1 to 2.
    RunSeconds(CampController::FirstLookAfter + 1.f);
    EXPECT_EQ(events->checkpointsCleared, std::vector<int>{2});
    EXPECT_EQ(progress()->gameProgressData.checkPoint, 2);
}
