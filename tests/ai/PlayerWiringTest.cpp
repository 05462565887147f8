// The real enemy (from its template) met by the real player parts: auto-targeting, the
// melee controller's landed hits and attacks, the roster's camp count, the ticket system,
// the alert bus and the death taunt.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrawlerRoom.h"
#include "ai/AIRegistration.h"
#include "ai/AlertBus.h"
#include "ai/AttackTicketSystem.h"
#include "ai/TauntAudioLib.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "combat/AnimationData.h"
#include "combat/AttackableObject.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/AutoTargetingCS.h"
#include "player/CineCameraController.h"
#include "player/PlayerHooks.h"
#include "player/PlayerMeleeComboAnimation.h"

using namespace Velqo::Framework::Combat;
namespace Alert = Velqo::Framework::AI::Alert;
using Tickets = Velqo::Framework::AI::AIAttackTicketSystem;

namespace {

// 1/64 has an exact binary form, so repeated steps add up without rounding: 64 of them make
// exactly one second.
constexpr float kStep = 1.f / 64.f;
constexpr int kFighterLayer = 8; // the enemy template's layer

// Each test gets a fresh scene holding a roster and a player built from a root with a network
// view, a child that does the targeting and the melee controller. Enemies are added with Enemy(),
// and the world moves on only when a test calls Frame(). The engine, the settings and the
// slow-motion delegate are shared by the whole process, so whatever SetUp changes there has to be
// undone in TearDown.
class PlayerWiring : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        // A fixed seed makes the random choices the same on every run.
        engine::Random::InitState(5);
        engine::Engine::Get().CreateScene("PlayerWiring", 0);
        engine::Time::SetFixedDeltaTime(kStep);
        OpenBrawlerRoomWithStatistics();
        // A fatal assertion inside the helper returns only from the helper, so without this check
        // the set-up would carry on with no room.
        if (HasFatalFailure()) return;
        // Tickets are off unless a test turns them on, so the flags of an enemy can be set by
        // hand.
        kv_GameData::Instance()->enemyAttackTicketSystem = false;
        // Enemy() names its bots from the roster and registers them there, so the roster has to
        // exist before the first enemy.
        roster = engine::Engine::Get().CreateGameObject("AIManager")->AddComponent<kv_AIMananger>();

        auto* root = engine::Engine::Get().CreateGameObject("Player");
        root->AddComponent<platform::NetworkView>();
        kv_GameManager::LocalPlayerViewID = root->GetComponent<platform::NetworkView>()->ViewID;
        player = root->transform();
        auto* eyes = engine::Engine::Get().CreateGameObject("AutoTargeting");
        eyes->transform()->SetParent(player, false);
        autoTarget = eyes->AddComponent<AutoTargetingCS>();
        // The mask holds one bit per layer: 1 << 8 is 256, which lets through the enemy layer and
        // no other.
        autoTarget->targetLayerMask = 1 << kFighterLayer;
        autoTarget->targetPriorities = {AutoTargetingCS::TargetPriority::NearestEnemy};
        // After auto-targeting: the controller looks for it when enabled.
        melee = root->AddComponent<PlayerMeleeComboAnimation>();

        // The callback captures this fixture, so it must be removed before the fixture goes, or a
        // later slow motion would call into a destroyed object.
        CineCameraController::SlowMotionEffectEventDelegate.Add(onSlowMotion);
    }
    void TearDown() override {
        CineCameraController::SlowMotionEffectEventDelegate.Remove(onSlowMotion);
        engine::Engine::Reset();
        // The fixed step is global, and tests that run later in the same process would otherwise
        // inherit 1/64 s.
        engine::Time::SetFixedDeltaTime(0.02f);
        // Drops the settings object along with the switches that the tests have flipped on it.
        kv_GameData::Unload();
    }

    // Makes an enemy from the template and enters it in the roster. The name comes from the
    // roster's size before the new entry, so the first enemy is Bot_0 and the second Bot_1.
    kv_AIShooterAgent* Enemy(glm::vec3 at, int campId = 1) {
        engine::GameObject* go =
            platform::NetworkClient::InstantiateRoomObject("Enemy_Soldier", at, glm::quat(1, 0, 0, 0), 0);
        EXPECT_TRUE(go);
        auto* agent = go->GetComponent<kv_AIShooterAgent>();
        agent->SetAIName("Bot_" + std::to_string(roster->AllBots.size()));
        agent->campId = campId;
        // Registration comes last, so the roster receives an agent whose name and camp are already
        // set.
        roster->Register(agent);
        return agent;
    }

    // Call this only after SetUp has made the roster, since the ticket system hangs below the
    // roster's object.
    Tickets* TicketSystem() {
        auto* go = engine::Engine::Get().CreateGameObject("AttackTickets");
        go->transform()->SetParent(roster->transform());
        return go->AddComponent<Tickets>();
    }

    // Runs n engine steps of kStep each; with no argument that is a single step of 1/64 s.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(kStep);
    }
    static AttackableObject* Body(kv_AIShooterAgent* a) { return a->GetComponent<AttackableObject>(); }

    kv_AIMananger* roster = nullptr;
    engine::Transform* player = nullptr;
    PlayerMeleeComboAnimation* melee = nullptr;
    AutoTargetingCS* autoTarget = nullptr;
    // One entry per slow motion started, so its size tells both missing and doubled starts.
    std::vector<float> slowMotions;
    Velqo::Framework::Events::Callback<float> onSlowMotion{[this](float delay) { slowMotions.push_back(delay); }};
};

// ------------------------------------------------------------------ auto-targeting

TEST_F(PlayerWiring, AutoTargetingTakesARealEnemyOnlyWhileItIsInTheTicketRotation) {
    kv_AIShooterAgent* a = Enemy({0.f, 0.f, 2.f});
    Frame();
    // All rows use the same enemy at the same place, so the two flags alone decide whether it is
    // found.
    const struct {
        bool holds, waits, found;
    } rows[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "holds " << row.holds << " waits " << row.waits);
        a->hasAttackTicket = row.holds;
        a->waitingForAttackTicket = row.waits;
        // A target kept from the row before would hide what this scan found, above all in the last
        // row, which expects none.
        autoTarget->targetEnemy.reset();
        autoTarget->ScanRange();
        engine::Ref<engine::Transform> target;
        EXPECT_EQ(autoTarget->IsEnemyTargetAvailable(target), row.found);
        EXPECT_EQ(target.get(), row.found ? a->transform() : nullptr);
    }
}

TEST_F(PlayerWiring, AutoTargetingReadsTheEnemysHealth) {
    kv_AIShooterAgent* a = Enemy({0.f, 0.f, 2.f});
    a->AIHealth->Health = 37;
    // The cast starts from the combat interface, as for a caller that knows nothing of the
    // concrete agent. A dynamic_cast gives null if the object lacks the candidate interface, and
    // the assertion then stops the test before it is used.
    const IAutoTargetCandidate* candidate = dynamic_cast<IAutoTargetCandidate*>(static_cast<ICombatAgent*>(a));
    ASSERT_TRUE(candidate);
    EXPECT_FLOAT_EQ(candidate->CandidateHealth(), 37.f);
    EXPECT_FALSE(candidate->IsWeaponFiring()) << "bare hands never fire";
}

// ------------------------------------------------------------------ the player's hits

TEST_F(PlayerWiring, ALandedPlayerHitHandsTheStepsForceToTheEnemy) {
    kv_AIShooterAgent* a = Enemy({0.f, 0.f, 1.f});
    Frame();
    // Comparing with the health read beforehand keeps the test independent of the template's
    // starting health.
    const int before = a->AIHealth->Health;
    AttackAnimationData step;
    // Direction, tilt and magnitude are all set, so the checks below notice if one of them is not
    // handed over.
    step.attackForce.forceDirection = AttackForce::ForceDirection::Backward_Left;
    step.attackForce.tiltDirection = AttackForce::TiltDirection::Upward;
    step.attackForce.magnitude = 77.f;
    melee->ApplyDamage(Body(a), 5, step, a->transform()->position(), nullptr);
    EXPECT_EQ(a->AIHealth->Health, before - 5) << "the hit landed";
    EXPECT_EQ(a->attackForce.forceDirection, AttackForce::ForceDirection::Backward_Left);
    EXPECT_EQ(a->attackForce.tiltDirection, AttackForce::TiltDirection::Upward);
    EXPECT_FLOAT_EQ(a->attackForce.magnitude, 77.f);
}

TEST_F(PlayerWiring, KillingTheLastEnemyOfACampAlwaysStartsTheFinalBlowSlowMotion) {
    // One enemy per camp: each kill is a camp's last, so none is left to the coin toss.
    constexpr int kCamps = 12;
    std::vector<kv_AIShooterAgent*> enemies;
    // The camps are numbered 1 to 12 and stand 2 units apart along x, from x = 2 to x = 24.
    for (int camp = 1; camp <= kCamps; ++camp) enemies.push_back(Enemy({2.f * camp, 0.f, 0.f}, camp));
    Frame();
    for (kv_AIShooterAgent* a : enemies) melee->ApplyDamage(Body(a), 1000, AttackAnimationData{}, a->transform()->position(), nullptr);
    for (kv_AIShooterAgent* a : enemies) EXPECT_TRUE(a->death);
    // Were each start left to a fair coin toss, twelve out of twelve would come up only once in
    // 4096 runs.
    EXPECT_EQ(slowMotions.size(), static_cast<size_t>(kCamps));
}

TEST_F(PlayerWiring, AttackingAWaitingEnemyHandsItTheTicket) {
    kv_GameData::Instance()->enemyAttackTicketSystem = true;
    Tickets* tickets = TicketSystem();
    tickets->allowToOverrideAttackTicket = true;
    // The holder stands farther off than the waiter, 4 against 1.5, so the nearest-enemy priority
    // picks the waiter.
    kv_AIShooterAgent* holder = Enemy({0.f, 0.f, 4.f});
    kv_AIShooterAgent* waiter = Enemy({0.f, 0.f, 1.5f});
    Frame();
    holder->m_Target = player;
    waiter->m_Target = player;
    // The order matters: the holder takes the ticket first, and then the waiter queues for it.
    tickets->AssignAttackTicketToAI(holder);
    tickets->AssignWaitForTheAttackTicket(waiter, false);
    // Without a waiter that really waits, the handover below would prove nothing.
    ASSERT_TRUE(waiter->waitingForAttackTicket);
    // The scan is run by hand so that the waiter is the current target before the attack begins.
    autoTarget->ScanRange();

    melee->PlayAttack(AttackName::Tap);
    EXPECT_TRUE(waiter->hasAttackTicket);
    EXPECT_FALSE(holder->hasAttackTicket);
    // One owner means that the ticket moved and was not doubled; the assertion also guards the
    // index below.
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u);
    EXPECT_EQ(tickets->_attackTicketOwners[0].get(), waiter);
}

// ------------------------------------------------------------------ alerts

TEST_F(PlayerWiring, EveryHitOnTheEnemyCallsForBackup) {
    kv_AIShooterAgent* a = Enemy({0.f, 0.f, 1.f});
    auto* dispatcher = a->gameObject()->AddComponent<Alert::AlertDispatcher>();
    a->aiAlertDispatcher = dispatcher; // a designer would put it on the template
    int backups = 0, others = 0;
    // The pointer form of dynamic_cast gives null for other message types, so those land in the
    // second counter instead of throwing.
    const Alert::AlertHandler record{[&](Alert::AlertDispatcher* from, const Alert::IAlertMessage& message) {
        EXPECT_EQ(from, dispatcher);
        if (dynamic_cast<const Alert::AlertMessage_NeedBackup*>(&message))
            ++backups;
        else
            ++others;
    }};
    dispatcher->OnDispatchAlert.Add(record);
    Frame();
    DamageData hit;
    for (int i = 0; i < 3; ++i) {
        // Set anew each round, so every hit carries 10 whatever the call does with the struct.
        hit.Damage = 10;
        Body(a)->ApplyDamage(hit, Team::Team1, AttackName::React1, false, nullptr);
    }
    // Three hits give three calls, so the alert is raised per hit and not once per fight.
    EXPECT_EQ(backups, 3);
    EXPECT_EQ(others, 0);
}

TEST_F(PlayerWiring, TheBrainHoldsItsAlertListenerUntilItIsDestroyed) {
    kv_AIShooterAgent* a = Enemy({0.f, 0.f, 1.f});
    auto* listener = a->GetComponent<Alert::AlertListener>();
    ASSERT_TRUE(listener) << "the enemy templates carry an alert listener";
    Frame();
    kv_FighterBrainBT* brain = a->GetComponent<kv_FighterBrainBT>();
    EXPECT_EQ(brain->aiAlertListener.get(), listener);
    // Handlers compare equal when object and method match, so this shows that the brain's own
    // method is subscribed.
    EXPECT_TRUE(listener->AlertReceived == Alert::AlertHandler(brain, &kv_FighterBrainBT::OnAlertReceived));
    // Only the brain component is destroyed; the listener stays on the enemy and can still be read
    // after the next step.
    engine::Destroy(brain);
    Frame();
    EXPECT_FALSE(listener->AlertReceived) << "no handler left behind for a brain that is gone";
}

// ------------------------------------------------------------------ the player's death

TEST_F(PlayerWiring, TheEnemyThatKilledThePlayerTauntsOverItsBody) {
    const engine::AudioClip taunt{"taunt_over_body", 1.5f};
    // A taunt needs both a clip library and an audio source. The last row has no source, so there
    // the call only has to return without one.
    const struct {
        bool library, source, plays;
    } rows[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    std::vector<kv_AIShooterAgent*> enemies;
    for (size_t i = 0; i < std::size(rows); ++i) {
        kv_AIShooterAgent* a = Enemy({3.f * static_cast<float>(i), 0.f, 1.f});
        if (rows[i].source) {
            auto* source = a->gameObject()->AddComponent<engine::AudioSource>();
            // With playing on awake switched off, a playing source can only come from the taunt.
            source->playOnAwake = false;
            // Looping starts as true, so finding it false later proves that the taunt changed it;
            // in the row without a library it stays true.
            source->loop = true;
        }
        if (rows[i].library) {
            auto lib = std::make_shared<TauntAudioLib>();
            // With a single clip in the library, the choice of taunt is certain.
            lib->PlayerDeathTaunts = {taunt};
            a->GetComponent<kv_FighterBrainBT>()->tauntAudioLib = lib;
        }
        enemies.push_back(a);
    }
    Frame();
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(testing::Message() << "library " << row.library << " source " << row.source);
        kv_AIShooterAgent* a = enemies[i];
        // The player's health finds the taunt on the damage causer, the brain's transform.
        engine::Transform* causer = a->GetComponent<kv_FighterBrainBT>()->transform();
        // The search begins at the brain's object and climbs through its parents.
        IDeathTaunt* taunting = causer->gameObject()->GetComponentInParent<IDeathTaunt>();
        ASSERT_TRUE(taunting);
        taunting->PlayDeathTauntDialoug();
        if (auto* source = a->GetComponent<engine::AudioSource>()) {
            EXPECT_EQ(source->isPlaying(), row.plays);
            EXPECT_EQ(source->clip == taunt, row.plays);
            EXPECT_EQ(source->loop, !row.plays) << "a taunt plays once";
        }
    }
}

} // namespace
