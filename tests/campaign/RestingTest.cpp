// Camp-fire resting on the campaign test level with the whole player: pointers over the
// spots of a lit fire, the area events, the rest button and its 3 s lock, placement at
// the spot facing the fire, completion by refill, button or death, and what goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "ai/EnemyHooks.h"
#include "campaign/AreaReachedTrigger.h"
#include "campaign/CampController.h"
#include "campaign/RestingMarkers.h"
#include "campaign/RestingSystem.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_EventHandler.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_StaminaManager.h"
#include "player/kv_TouchHelper.h"

using engine::Debug;
using engine::LogType;
using State = RestingSystem::RestButtonState;

namespace {

// Stands a player among stones around two fires and follows a rest from start to end.
// CampActivated puts pointers on the stones, walking into a pointer raises the area events, and a
// press on kv_TouchHelper::OnRest moves RestingSystem::CurrentState to RESTING and back. A fake
// camera director and an event log record what the system tells others. Most timings turn on the 3
// s lock, which holds after a rest begins and again after it ends. A press therefore needs a lit
// fire, a near stone, something to refill and a free lock.
class TestCameraDirector : public engine::Component, public ICameraDirector {
public:
    std::vector<CameraDirectorState> changes;
    CameraDirectorState DirectorState() const override {
        // The state is derived from the recorded changes: the latest one counts, and before the
        // first it is the action camera.
        return changes.empty() ? CameraDirectorState::ActionCamera : changes.back();
    }
    void ChangeCameraState(CameraDirectorState s) override { changes.push_back(s); }
    void OnPlayerReady(engine::Transform*) override {}
    void SetEnemyTarget(engine::Transform*) override {}
    void SetCameraSpeedToRunning() override {}
    void SetCameraSpeedToDefault() override {}
    void TriggerZoomWhileRunning(bool) override {}
    void Shake(CameraShakeKind) override {}
};

// Counts the four resting events while it lives.
class RestingEventLog : public engine::Component {
public:
    std::vector<std::string> seen;
    void OnEnable() override {
        RestingSystem::OnRestingStarted.Add({this, &RestingEventLog::Started});
        RestingSystem::OnRestingCompleted.Add({this, &RestingEventLog::Completed});
        RestingSystem::OnAreaEnter.Add({this, &RestingEventLog::Entered});
        RestingSystem::OnAreaExit.Add({this, &RestingEventLog::Left});
    }
    // The events are static and outlive this component, so each handler added on enabling must be
    // removed again, or a later test would call into a destroyed log.
    void OnDisable() override {
        RestingSystem::OnRestingStarted.Remove({this, &RestingEventLog::Started});
        RestingSystem::OnRestingCompleted.Remove({this, &RestingEventLog::Completed});
        RestingSystem::OnAreaEnter.Remove({this, &RestingEventLog::Entered});
        RestingSystem::OnAreaExit.Remove({this, &RestingEventLog::Left});
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(seen.begin(), seen.end(), what)); }

private:
    void Started() { seen.push_back("started"); }
    void Completed() { seen.push_back("completed"); }
    void Entered() { seen.push_back("enter"); }
    void Left() { seen.push_back("exit"); }
};

// A fire of camp 4 at the origin with spots east (camp 4), west (camp 4) and north (no
// camp); a fire of camp 5 far away with one spot.
class CampFireResting : public campaigntest::CampaignLevel {
protected:
    void SetUp() override {
        // The template is chosen before the base SetUp and before Load(), so the level spawns the
        // player with all the parts resting needs.
        playerTemplate = "CampaignFullPlayer";
        CampaignLevel::SetUp();
        platform->exists = false;
        // The callback runs on each Load(), so a test that resets the engine and loads again gets
        // new objects and these pointers are renewed.
        onLoaded = [this] {
            auto& e = engine::Engine::Get();
            resting = e.CreateGameObject("RestingSystem")->AddComponent<RestingSystem>();
            camera = e.CreateGameObject("Camera")->AddComponent<TestCameraDirector>();
            log = e.CreateGameObject("EventLog")->AddComponent<RestingEventLog>();
            fire4 = MakeFire("Fire4", {0, 0, 0});
            east = MakeSpot("East", {2, 0.2f, 0}, 4, true);
            west = MakeSpot("West", {-2, 0.2f, 0}, 4, true);
            // Without poses the stone has no RockRestPosition, so the camp id given here is not
            // used.
            north = MakeSpot("North", {0, 0.2f, 2}, 0, false);
            fire5 = MakeFire("Fire5", {60, 0, 0});
            far5 = MakeSpot("Far", {62, 0.2f, 0}, 5, true);
        };
        Load();
        Frame(); // the player spawns at (10, 0, 5)
        ASSERT_NE(player(), nullptr);
        body = player()->GetComponent<kv_FirstPersonController>();
        health = player()->GetComponent<kv_PlayerHealthManager>();
        stamina = player()->GetComponent<kv_StaminaManager>();
        // The components are given time to start first, so that starting does not overwrite the
        // values set below.
        RunSeconds(0.2f); // the parts start
        // Nothing refills by itself: each test sets health and stamina.
        health->HealthRegeneration = false;
        stamina->staminaIncreaseRateWhenIdlePerSecond = 0.f;
        stamina->staminaIncreaseRateWhenRestingPerSecond = 0.f;
        stamina->_staminaIncreaseRateWhileMovingIdlePerSecond = 0.f;
        // The player begins with 40 health, which is what makes a rest possible in the tests that
        // do not set it themselves.
        Hurt();
    }

    engine::GameObject* MakeFire(const std::string& name, glm::vec3 at) {
        engine::GameObject* go = engine::Engine::Get().CreateGameObject(name);
        go->transform()->SetPosition(at);
        go->AddComponent<ICampFire>();
        return go;
    }
    // A stone with a solid collider; `withPoses` gives it sitting and standing poses.
    engine::GameObject* MakeSpot(const std::string& name, glm::vec3 at, int campId, bool withPoses) {
        auto& e = engine::Engine::Get();
        engine::GameObject* go = e.CreateGameObject(name);
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = glm::vec3(0.6f, 0.4f, 0.6f);
        go->AddComponent<IRestAnimationPlayingObject>();
        if (!withPoses) return go;
        auto* place = go->AddComponent<RockRestPosition>();
        place->campId = campId;
        engine::GameObject* sit = e.CreateGameObject(name + "Sit");
        sit->transform()->SetParent(go->transform());
        // The position is set after parenting and in world space: the east stone at (2, 0.2, 0)
        // gets its seat at (2, 0.3, 0).
        sit->transform()->SetPosition(at + glm::vec3(0, 0.1f, 0));
        engine::GameObject* stand = e.CreateGameObject(name + "Stand");
        stand->transform()->SetParent(go->transform());
        // Scaling from the origin puts the end pose farther from the fire than the stone: east
        // gives (3, 0.1, 0). It holds for stones around the fire at the origin.
        stand->transform()->SetPosition(at * 1.5f + glm::vec3(0, -0.2f, 0));
        stand->transform()->SetEulerAngles({0, 270, 0});
        place->RestPosition = sit->transform();
        place->RestEndPosition = stand->transform();
        return go;
    }

    void Hurt(float h = 40.f, float s = 100.f) {
        health->health = h;
        stamina->SetStamina(s);
    }
    void Heal() { Hurt(health->maxHealth, stamina->maximumPossibleStamina); }
    void MoveTo(glm::vec3 at) {
        player()->transform()->SetPosition(at);
        Frame(2); // the trigger callbacks of the move
    }
    void Press() { kv_TouchHelper::OnRest.Invoke(); }
    // The pointer is known by its trigger and not by its name; the result is null when the stone
    // has none, which some tests expect.
    static engine::GameObject* PointerOf(engine::GameObject* spot) {
        for (engine::Transform* child : spot->transform()->children())
            if (child->gameObject()->GetComponent<AreaReachedTrigger>()) return child->gameObject();
        return nullptr;
    }
    static bool RockIsTrigger(engine::GameObject* spot) { return spot->GetComponent<engine::BoxCollider>()->isTrigger; }
    // Lights camp 4 and sits the player down on the east stone.
    void RestOnEast() {
        // The order matters: lighting the fire creates the pointers, and the player must stand
        // near a stone before the press.
        CampController::CampActivated.Invoke(4);
        MoveTo({2.5f, 0, 0.5f});
        Press();
        // A failed assertion in a helper leaves the helper alone, so the calling test would still
        // go on.
        ASSERT_EQ(RestingSystem::CurrentState, State::RESTING);
    }

    RestingSystem* resting = nullptr;
    TestCameraDirector* camera = nullptr;
    RestingEventLog* log = nullptr;
    engine::GameObject *fire4 = nullptr, *fire5 = nullptr, *east = nullptr, *west = nullptr, *north = nullptr,
                       *far5 = nullptr;
    kv_FirstPersonController* body = nullptr;
    kv_PlayerHealthManager* health = nullptr;
    kv_StaminaManager* stamina = nullptr;
};

// ---------------------------------------------------------------- pointers and areas

TEST_F(CampFireResting, ALitFireGetsPointersOnItsOwnSpotsAndOnSpotsWithoutACamp) {
    CampController::CampActivated.Invoke(4);
    for (auto* spot : {east, west, north}) {
        engine::GameObject* pointer = PointerOf(spot);
        ASSERT_NE(pointer, nullptr) << spot->name;
        EXPECT_EQ(pointer->name, "PointerPrefab(Clone)");
        // The pointer floats one unit above the stone in the stone's own space.
        EXPECT_EQ(pointer->transform()->localPosition, glm::vec3(0, 1, 0));
        // The trigger has to survive being reached, because a player can leave a stone and come
        // back to it.
        EXPECT_FALSE(pointer->GetComponent<AreaReachedTrigger>()->destroyOnComplete);
    }
    EXPECT_EQ(PointerOf(far5), nullptr);

    // Lighting camp 5 (or camp 4 again) puts no second pointer on the spot without a camp.
    CampController::CampActivated.Invoke(5);
    CampController::CampActivated.Invoke(4);
    EXPECT_NE(PointerOf(far5), nullptr);
    // The north stone has no poses, so its one child is the pointer; a second lighting must not
    // add another.
    EXPECT_EQ(north->transform()->childCount(), 1);
    EXPECT_EQ(east->transform()->childCount(), 3); // its poses and one pointer
}

TEST_F(CampFireResting, WalkingUpToASpotShowsTheRestInputAndLeavingHidesIt) {
    CampController::CampActivated.Invoke(4);
    MoveTo({2.3f, 0, 0.3f});
    EXPECT_EQ(log->seen, std::vector<std::string>{"enter"});
    MoveTo({10, 0, 5});
    EXPECT_EQ(log->seen, (std::vector<std::string>{"enter", "exit"}));
}

// ---------------------------------------------------------------- the button

TEST_F(CampFireResting, RestingSitsThePlayerOnTheNearSpotFacingTheFire) {
    const IPlayerRestingState* state = FindImplementation<IPlayerRestingState>();
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->IsPlayerResting());
    RestOnEast();
    EXPECT_TRUE(state->IsPlayerResting()); // what the enemies read
    EXPECT_EQ(log->Count("started"), 1);
    const glm::vec3 at = player()->transform()->position();
    // This is the seat of the east stone, 0.1 above the stone itself.
    EXPECT_NEAR(glm::distance(at, glm::vec3(2, 0.3f, 0)), 0.f, 1e-4f);
    EXPECT_EQ(body->LookAtTarget.get(), fire4->transform());
    EXPECT_EQ(camera->changes, std::vector<CameraDirectorState>{CameraDirectorState::RestingCamera});
    EXPECT_EQ(resting->CurrentRestingRock.get(), east); // not the spot prepared last
    EXPECT_FALSE(PointerOf(east)->activeSelf());
    // The pointer is hidden on the stone in use alone, and likewise just that stone's collider
    // becomes a trigger.
    EXPECT_TRUE(PointerOf(west)->activeSelf());
    EXPECT_TRUE(RockIsTrigger(east));
    EXPECT_FALSE(RockIsTrigger(north));
}

TEST_F(CampFireResting, ThePlayerWithNothingToRefillDoesNotRest) {
    CampController::CampActivated.Invoke(4);
    MoveTo({2.5f, 0, 0.5f});
    Heal();
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
    EXPECT_EQ(log->Count("started"), 0);
    EXPECT_TRUE(RockIsTrigger(east)); // made a trigger before the state is looked at
}

TEST_F(CampFireResting, NeedingRestReadsHealthAndStaminaAgainstTheirMaximums) {
    struct Case {
        float health, stamina;
        bool need;
    };
    // One value below its maximum is enough, and half a point of stamina counts.
    for (const Case& c : {Case{100, 100, false}, Case{99, 100, true}, Case{100, 99.5f, true}, Case{10, 0, true}}) {
        Hurt(c.health, c.stamina);
        EXPECT_EQ(resting->NeedMoreRest(), c.need) << c.health << " " << c.stamina;
    }
}

TEST_F(CampFireResting, PressingBeforeAnyFireWasLitIsReportedAndChangesNothing) {
    MoveTo({2.5f, 0, 0.5f});
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
    EXPECT_TRUE(log->seen.empty());
    EXPECT_TRUE(Debug::CapturedContains("no camp-fire has been lit yet", LogType::Warning, false));
}

TEST_F(CampFireResting, ASecondPressEndsRestingOnlyOnceTheLockIsFree) {
    RestOnEast();
    // Two seconds fall inside the lock, so the press is ignored and not kept for later; the
    // further 1.1 s bring the total to 3.1, past the lock.
    RunSeconds(2.f);
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::RESTING);
    EXPECT_EQ(log->Count("completed"), 0);
    RunSeconds(1.1f);
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
    EXPECT_EQ(log->Count("completed"), 1);
    EXPECT_TRUE(PointerOf(east)->activeSelf());
    EXPECT_FALSE(RockIsTrigger(east));
}

TEST_F(CampFireResting, ThePlayerStandsUpAtTheSpotsEndPoseASecondAfterResting) {
    RestOnEast();
    RunSeconds(3.1f);
    Press();
    // Horizontally: the character controller keeps the player on the ground.
    auto flat = [this] {
        const glm::vec3 p = player()->transform()->position();
        return glm::vec2(p.x, p.z);
    };
    // The two waits surround the one-second delay: at 0.9 s the player still sits at x = 2, and at
    // 1.1 s stands at x = 3, the end pose of the east stone.
    RunSeconds(0.9f);
    EXPECT_NEAR(glm::distance(flat(), glm::vec2(2, 0)), 0.f, 0.05f);
    RunSeconds(0.2f);
    EXPECT_NEAR(glm::distance(flat(), glm::vec2(3, 0)), 0.f, 0.05f);
    EXPECT_NEAR(player()->transform()->eulerAngles().y, 270.f, 0.5f);
}

TEST_F(CampFireResting, RefilledHealthEndsRestingOnlyOnceTheLockIsFree) {
    RestOnEast();
    RunSeconds(1.f);
    // Health is full 1 s into the rest, yet at 2.5 s the player is still resting; at 3.1 s the
    // lock is free and the rest ends without a press.
    Heal();
    RunSeconds(1.5f);
    EXPECT_EQ(RestingSystem::CurrentState, State::RESTING);
    RunSeconds(0.6f);
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
    EXPECT_EQ(log->Count("completed"), 1);
}

TEST_F(CampFireResting, ANewRestWaitsForTheLockAfterTheLastOneEnded) {
    RestOnEast();
    RunSeconds(3.1f);
    // Ending a rest starts the lock anew, so the press 1 s later does nothing and the one after
    // 3.1 s starts the second rest.
    Press(); // ends
    RunSeconds(1.f);
    MoveTo({2.5f, 0, 0.5f});
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
    RunSeconds(2.1f);
    // Standing up has moved the player to the end pose in the meantime, so the test puts the
    // player back beside the stone.
    MoveTo({2.5f, 0, 0.5f});
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::RESTING);
    EXPECT_EQ(log->Count("started"), 2);
}

TEST_F(CampFireResting, TheRestKeyWorksLikeTheButton) {
    CampController::CampActivated.Invoke(4);
    MoveTo({2.5f, 0, 0.5f});
    auto source = std::make_shared<engine::ScriptedInputSource>();
    engine::Input::SetSource(source);
    // The key goes down in the first frame and up in the second; the three frames that follow
    // cover both.
    source->At(0).Press(engine::KeyCode::P);
    source->At(1).Release(engine::KeyCode::P);
    Frame(3);
    // The input source is global, so it is taken out before the checks, or later tests would read
    // the script.
    engine::Input::SetSource(nullptr);
    EXPECT_EQ(RestingSystem::CurrentState, State::RESTING);
}

// ---------------------------------------------------------------- death

TEST_F(CampFireResting, DyingWhileRestingEndsItAndHidesTheRestInput) {
    RestOnEast();
    // Past the lock, the death can end the rest at once, and the completion comes before the input
    // is hidden.
    RunSeconds(3.1f);
    log->seen.clear();
    kv_EventHandler::PlayerLocalDeathEvent();
    EXPECT_EQ(log->seen, (std::vector<std::string>{"completed", "exit"}));
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
}

TEST_F(CampFireResting, ADeathWithinTheLockEndsRestingWhenTheLockFrees) {
    RestOnEast();
    RunSeconds(1.f);
    log->seen.clear();
    kv_EventHandler::PlayerLocalDeathEvent();
    // Hiding the input does not wait for the lock, but the end of the rest does, so the order is
    // the reverse of a death after the lock.
    EXPECT_EQ(log->seen, std::vector<std::string>{"exit"});
    EXPECT_EQ(RestingSystem::CurrentState, State::RESTING);
    RunSeconds(2.1f);
    // More events may follow the completion, so the check sets a minimum and then looks at the
    // second entry.
    ASSERT_GE(log->seen.size(), 2u);
    EXPECT_EQ(log->seen[1], "completed");
    EXPECT_EQ(RestingSystem::CurrentState, State::IDLE);
}

TEST_F(CampFireResting, ADeathWhileNotRestingOnlyHidesTheRestInput) {
    CampController::CampActivated.Invoke(4);
    kv_EventHandler::PlayerLocalDeathEvent();
    EXPECT_EQ(log->seen, std::vector<std::string>{"exit"});
}

// ---------------------------------------------------------------- placement failures

TEST_F(CampFireResting, APlayerThatCannotBePlacedStaysIdle) {
    struct Case {
        const char* name;
        glm::vec3 standAt;
        std::function<void()> prepare;
        const char* error;
    };
    // At x = 30 both groups of stones are more than 25 m away. In the second row a stone is near
    // but its fire is switched off, and the other fire is almost 60 m away.
    const Case cases[] = {
        {"no spot within 5 m", {30, 0, 0}, [] {}, "RestingSystem : Unable to find a restable spot"},
        {"no camp-fire within 10 m", {2.5f, 0, 0.5f}, [this] { fire4->SetActive(false); },
         "Resting System : Unable to find camp fire"},
    };
    for (const Case& c : cases) {
        SetUp();
        CampController::CampActivated.Invoke(4);
        // The step runs after SetUp because it reads fire4 when called, and SetUp has just
        // replaced that object.
        c.prepare();
        MoveTo(c.standAt);
        Press();
        EXPECT_EQ(RestingSystem::CurrentState, State::IDLE) << c.name;
        EXPECT_EQ(log->Count("started"), 0) << c.name;
        EXPECT_TRUE(Debug::CapturedContains(c.error, LogType::Error, false)) << c.name;
        // A failed attempt must not leave the system blocked for the next press.
        EXPECT_TRUE(resting->canUpdateRestSystem) << c.name;
        TearDown();
    }
}

TEST_F(CampFireResting, ASpotWithoutASeatPutsThePlayerOnItAtThePlayersHeight) {
    CampController::CampActivated.Invoke(4);
    // This is beside the north stone, the one without a RockRestPosition. The error is logged, but
    // the rest still begins: x and z come from the stone and the height from the player.
    MoveTo({0.3f, 0, 2.5f});
    const float height = player()->transform()->position().y;
    Press();
    EXPECT_EQ(RestingSystem::CurrentState, State::RESTING);
    EXPECT_TRUE(Debug::CapturedContains("Resting System : Unable to find RestPosition", LogType::Error, false));
    const glm::vec3 at = player()->transform()->position();
    EXPECT_NEAR(at.x, 0.f, 1e-4f);
    EXPECT_NEAR(at.z, 2.f, 1e-4f);
    EXPECT_NEAR(at.y, height, 1e-4f);
}

TEST_F(CampFireResting, WithTheMechanicSwitchedOffThereIsNoResting) {
    settings->CampfireRestingMechanic = false;
    // A level loaded with the switch off.
    engine::Engine::Reset();
    // The load callback has filled resting and east again, so the checks below look at the new
    // level's objects.
    Load();
    Frame(2);
    // The system switches its own object off, so lighting a fire afterwards finds nobody to place
    // the pointers.
    EXPECT_FALSE(resting->gameObject()->activeSelf());
    CampController::CampActivated.Invoke(4);
    EXPECT_EQ(PointerOf(east), nullptr);
}

} // namespace
