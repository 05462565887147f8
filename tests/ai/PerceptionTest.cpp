// The enemy's senses: the view cone with its line-of-sight ray, hearing by kind of noise,
// and the priorities that pick among what was heard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/trigonometric.hpp>

#include "ai/AttackTicketHooks.h"
#include "ai/PerceptionSenses.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_AIWeapon.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "player/kv_PlayerNetwork.h"

namespace {

constexpr float kStep = 1.f / 64.f;

// The enemy's brain as far as the senses care: whether its tree runs (the enemy woke).
class AwakeBrain : public engine::Component, public ITacticsBrain {
public:
    // On by default, so the senses work from the first frame and only the test about waking has to
    // change it. The other answers are constant, so nothing else about the brain varies.
    bool running = true;
    bool IsEngagedInCombat() const override { return false; }
    bool IsPlayerInRange() const override { return false; }
    bool IsPlayingKnockedOutReaction() const override { return false; }
    void StopMovementStartedDuringCombat() override {}
    void UpdateLastCombatPlayedTS(float) override {}
    bool CanMoveFromTicketSystem() const override { return false; }
    void SetCanMoveFromTicketSystem(bool) override {}
    bool HasRunningTree() const override { return running; }
    void StartBrain() override {}
    void ToggleSkinMeshes(bool) override {}
};

// An enemy at the origin facing +z with its senses on a child, plus helpers that place
// other fighters around it. Fighters carry a man-sized capsule so rays and scans find them.
class Senses : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Engine::Get().CreateScene("Senses", 0);
        self = Fighter<kv_AIShooterAgent>("Enemy_1", {0.f, 0.f, 0.f});
        // The enemy is in Team2 and Rival makes agents of Team1, so rivals count as opponents
        // unless a test changes their team.
        self->AITeam = Team::Team2;
        brain = self->gameObject()->AddComponent<AwakeBrain>();
        auto* senses = engine::Engine::Get().CreateGameObject("Senses");
        // The child is parented before the senses are added, so the enemy is already above them
        // when they appear.
        senses->transform()->SetParent(self->transform(), false);
        sight = senses->AddComponent<AiSight>();
        hearing = senses->AddComponent<AiListener>();
    }
    void TearDown() override {
        // The time scale is global and one test stops time. Restoring it here keeps later tests
        // running even when that one ends early.
        engine::Time::SetTimeScale(1.f);
        engine::Engine::Reset();
    }

    // The capsule is 1.8 high and centred at 0.9, so it spans 0 to 1.8 and the given position is
    // where the feet stand. For agents the health component is added before the agent itself.
    template <class T>
    T* Fighter(const std::string& name, glm::vec3 at) {
        auto* go = engine::Engine::Get().CreateGameObject(name);
        go->transform()->SetPosition(at);
        auto* capsule = go->AddComponent<engine::CapsuleCollider>();
        capsule->center = {0.f, 0.9f, 0.f};
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        if constexpr (std::is_same_v<T, kv_AIShooterAgent>) go->AddComponent<kv_AIShooterHealth>();
        return go->AddComponent<T>();
    }
    kv_PlayerNetwork* Player(glm::vec3 at, const std::string& name = "Player") {
        return Fighter<kv_PlayerNetwork>(name, at);
    }
    // An enemy of the player's side (another team than the perceiving enemy).
    kv_AIShooterAgent* Rival(const std::string& name, glm::vec3 at, float weaponDamage = -1.f) {
        // Negative damage, the default, means that no weapon component is added at all. Zero or
        // more gives the rival one weapon with that damage.
        auto* agent = Fighter<kv_AIShooterAgent>(name, at);
        agent->AITeam = Team::Team1;
        // The health reference is filled by hand, so a test can write to it at once without
        // waiting for a frame.
        agent->AIHealth = agent->GetComponent<kv_AIShooterHealth>();
        if (weaponDamage >= 0.f) {
            auto* holder = agent->gameObject()->AddComponent<kv_AIShooterWeapon>();
            kv_AIShooterWeapon::AIWeapon weapon;
            weapon.Damage = weaponDamage;
            holder->m_AIWeapons = {weapon};
            // Index 0 selects the one weapon in the list, so the list has to be filled first.
            holder->SyncAIWeapon(0);
        }
        return agent;
    }
    // Centred at y = 0 the box reaches up to 2, above a fighter's 1.8. Its thin side lies along z,
    // so it stands across the view of an enemy facing +z.
    void Wall(glm::vec3 at) {
        auto* go = engine::Engine::Get().CreateGameObject("Wall");
        go->transform()->SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->size = {6.f, 4.f, 0.5f};
    }
    // Zero degrees is straight ahead along +z and positive angles turn towards +x: AtAngle(180, 5)
    // gives about (0, 0, -5), behind the enemy.
    static glm::vec3 AtAngle(float degrees, float distance) {
        return {std::sin(glm::radians(degrees)) * distance, 0.f, std::cos(glm::radians(degrees)) * distance};
    }
    void Step() { engine::Engine::Get().Step(kStep); }
    void Run(float seconds) { engine::Engine::Get().Run(seconds, kStep); }

    kv_AIShooterAgent* self = nullptr;
    AwakeBrain* brain = nullptr;
    AiSight* sight = nullptr;
    AiListener* hearing = nullptr;
};

// ------------------------------------------------------------------ sight

struct SightCase {
    const char* name;
    float angle;    // degrees off the enemy's forward direction
    float distance; // metres
    // This is the full opening of the cone, half of it to each side: with 60 a player at 29
    // degrees is seen and one at 31 is not, while 90 reaches 45 and includes one at 40.
    float fieldOfView = 60.f;
    bool wall = false;
    bool body = false; // the player's object carries the death mark
    bool seen = true;
};

// Senses is already a gtest Test, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second Test base.
class SightCone : public Senses, public ::testing::WithParamInterface<SightCase> {};

TEST_P(SightCone, SeesOnlyWhatIsInRangeInTheConeAndInTheOpen) {
    const SightCase& c = GetParam();
    sight->fieldOfView = c.fieldOfView;
    kv_PlayerNetwork* player = Player(AtAngle(c.angle, c.distance), c.body ? "Player (die)" : "Player");
    // The wall stands halfway on the line to the player.
    if (c.wall) Wall(AtAngle(c.angle, c.distance * 0.5f));
    // The target is picked from the candidates of a scan, so time has to pass before the question
    // is asked.
    Run(0.5f);
    EXPECT_EQ(sight->GetFinalEnemyTarget(), c.seen ? player->transform() : nullptr);
}

// The cases beside the cone's edge stay one degree away from 30, so rounding cannot decide them.
// The lambda uses each case's name as the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, SightCone,
    ::testing::Values(SightCase{"Ahead40m", 0.f, 40.f}, SightCase{"Off29Degrees", 29.f, 20.f},
                      SightCase{"Off31Degrees", 31.f, 20.f, 60.f, false, false, false},
                      SightCase{"Off31DegreesOtherSide", -31.f, 20.f, 60.f, false, false, false},
                      SightCase{"Off40DegreesInAWideCone", 40.f, 20.f, 90.f},
                      SightCase{"Behind", 180.f, 5.f, 60.f, false, false, false},
                      SightCase{"BeyondSightRange", 0.f, 52.f, 60.f, false, false, false},
                      SightCase{"BehindAWall", 0.f, 20.f, 60.f, true, false, false},
                      SightCase{"DeadBody", 0.f, 10.f, 60.f, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The line-of-sight ray: it reaches no further than the sight range, and only solid
// colliders block it (a trigger volume on the way is looked through).
struct SightRayCase {
    const char* name;
    // Set per case, so the player can stay at 20 m while the range moves from 50 to 15.
    float sightRange;
    float distance;     // the player, straight ahead
    const char* between; // "", "trigger" or "solid", halfway
    bool seen;
};

class SightRay : public Senses, public ::testing::WithParamInterface<SightRayCase> {};

TEST_P(SightRay, StopsAtTheSightRangeAndLooksThroughTriggers) {
    const SightRayCase& c = GetParam();
    sight->sightRange = c.sightRange;
    kv_PlayerNetwork* player = Player({0.f, 0.f, c.distance});
    // The text is turned into a std::string because comparing two char pointers would compare
    // addresses.
    if (std::string(c.between) != "") {
        auto* go = engine::Engine::Get().CreateGameObject("Between");
        // The box is centred at y = 1 and 4 high, so it spans -1 to 3 and covers the whole height
        // of the fighters.
        go->transform()->SetPosition({0.f, 1.f, c.distance * 0.5f});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = {6.f, 4.f, 0.5f};
        box->isTrigger = std::string(c.between) == "trigger";
    }
    // The ray is asked for directly and needs no scan. One frame is enough to take in the new
    // objects.
    Step();
    EXPECT_EQ(sight->IsWithinSight(player->transform()), c.seen);
}

INSTANTIATE_TEST_SUITE_P(Cases, SightRay,
                         ::testing::Values(SightRayCase{"WithinRange", 50.f, 20.f, "", true},
                                           SightRayCase{"BeyondRange", 15.f, 20.f, "", false},
                                           SightRayCase{"ThroughATrigger", 50.f, 20.f, "trigger", true},
                                           SightRayCase{"BehindASolidBox", 50.f, 20.f, "solid", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Senses, SightPicksTheNearestSeenFighterAgentsBeforePlayersOnATie) {
    Player({1.f, 0.f, 20.f}, "FarPlayer");
    // Both players are inside the cone. This one is about 12.04 m away, the other about 20.02 m.
    kv_PlayerNetwork* near = Player({-1.f, 0.f, 12.f}, "NearPlayer");
    Run(0.1f);
    EXPECT_EQ(sight->GetFinalEnemyTarget(), near->transform());
    EXPECT_EQ(sight->aiPlayers.size(), 0u);
    EXPECT_EQ(sight->realPlayers.size(), 2u);

    // Same distance as the near player, on the other side: the agent is listed first.
    kv_AIShooterAgent* rival = Rival("Rival", {1.f, 0.f, 12.f});
    // Scanning directly lets the new rival in without waiting for the next timed scan.
    sight->Scan();
    // The rival mirrors the near player across the z axis, so the distances are equal and the one
    // listed first wins. Agents are listed before players.
    EXPECT_EQ(sight->GetFinalEnemyTarget(), rival->transform());
}

TEST_F(Senses, SightIgnoresFightersOfTheOwnTeam) {
    // Rival puts the agent into Team1, which the next line overwrites.
    kv_AIShooterAgent* ally = Rival("Ally", {0.f, 0.f, 10.f});
    ally->AITeam = self->AITeam;
    Run(0.1f);
    // Team mates are already dropped by the scan, so they never reach the choice of a target.
    EXPECT_TRUE(sight->aiPlayers.empty());
    EXPECT_EQ(sight->GetFinalEnemyTarget(), nullptr);
}

TEST_F(Senses, ATargetLeavingTheConeIsDroppedAtOnceANewOneWaitsForTheNextScan) {
    Run(0.1f); // first scan: nobody there
    kv_PlayerNetwork* player = Player({0.f, 0.f, 30.f});
    EXPECT_EQ(sight->GetFinalEnemyTarget(), nullptr) << "found before a scan";
    // Together with the first 0.1 s this makes 0.55 s, just past the second scan.
    Run(0.45f); // the next scan, 0.5 s after the first
    ASSERT_EQ(sight->GetFinalEnemyTarget(), player->transform());

    // The candidates stay as scanned, but each question checks cone and ray anew, so turning away
    // loses the target without a frame.
    self->transform()->SetForward({1.f, 0.f, 0.f});
    EXPECT_EQ(sight->GetFinalEnemyTarget(), nullptr);
    // The player is still in the list of candidates, so turning back finds it again without a new
    // scan.
    self->transform()->SetForward({0.f, 0.f, 1.f});
    EXPECT_EQ(sight->GetFinalEnemyTarget(), player->transform());
    Wall({0.f, 0.f, 15.f});
    EXPECT_EQ(sight->GetFinalEnemyTarget(), nullptr) << "cover counts at once";
}

// Told what a null answer would be taken as, sight answers that without its ray only when
// it is the one candidate in the cone; anything else gets the full answer.
TEST_F(Senses, SightToldTheFallbackSkipsOnlyARayThatCannotChangeTheOutcome) {
    kv_PlayerNetwork* player = Player({0.f, 0.f, 20.f});
    Wall({0.f, 0.f, 10.f});
    Run(0.1f);
    ASSERT_EQ(sight->realPlayers.size(), 1u);
    ASSERT_EQ(sight->GetFinalEnemyTarget(), nullptr) << "behind the wall";
    // The player is hidden, yet it is returned. A clear ray would give the player and a blocked
    // one null, which the caller replaces by the same player, so the ray can be spared.
    EXPECT_EQ(sight->GetFinalEnemyTargetOr(player->transform()), player->transform())
        << "the one candidate in the cone is the fallback: the outcome is the fallback either way";

    // This player is created after the scan and is not in the list, so the shortcut does not
    // apply. The full answer is null because the one candidate stands behind the wall.
    kv_PlayerNetwork* other = Player({2.f, 0.f, 25.f}, "Other");
    EXPECT_EQ(sight->GetFinalEnemyTargetOr(other->transform()), nullptr) << "not a candidate yet: the full answer";
    sight->Scan();
    // With two candidates in the cone the other one could be the answer, so the rays are needed.
    // The wall hides both, hence null.
    EXPECT_EQ(sight->GetFinalEnemyTargetOr(player->transform()), nullptr) << "two candidates in the cone";

    // Facing away leaves the cone empty. The answer is then null and not the fallback, because the
    // shortcut needs a candidate in the cone.
    self->transform()->SetForward({0.f, 0.f, -1.f});
    EXPECT_EQ(sight->GetFinalEnemyTargetOr(player->transform()), nullptr) << "nobody in the cone";
}

TEST_F(Senses, HearingPreviewsItsAnswerOnlyWhenTheAnswerDoesNotDependOnTheLastOne) {
    kv_PlayerNetwork* player = Player({0.f, 0.f, -5.f});
    player->FPState = PlayerFPState::Running;
    hearing->targetPriorities = {AiListener::TargetPriority::Nearest};
    Run(0.1f);
    // Filled through the reference parameter. A false result says that the answer would depend on
    // the last target, so the value is not looked at in those cases.
    engine::Transform* previewed = nullptr;
    hearing->priorities = {};
    EXPECT_FALSE(hearing->PreviewFinalEnemyTarget(previewed)) << "without priorities the last target stays";
    hearing->priorities = {static_cast<AiListener::HearingType>(7)};
    EXPECT_FALSE(hearing->PreviewFinalEnemyTarget(previewed)) << "an unknown kind keeps the last target";
    // Nobody is dead, so the first kind finds nothing and the second one finds the running player.
    hearing->priorities = {AiListener::HearingType::Death, AiListener::HearingType::Movements};
    ASSERT_TRUE(hearing->PreviewFinalEnemyTarget(previewed));
    EXPECT_EQ(previewed, player->transform());
    // The preview has to agree with the real answer whenever it returns true.
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), previewed);
    // Firing is not among the kinds listened for, so nobody is heard. That is a definite answer:
    // the preview returns true with a null target.
    player->FPState = PlayerFPState::Firing;
    ASSERT_TRUE(hearing->PreviewFinalEnemyTarget(previewed));
    EXPECT_EQ(previewed, nullptr);
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), nullptr);
}

TEST_F(Senses, ScansRunOnGameTimeAndOnlyOnceTheEnemyIsAwake) {
    brain->running = false;
    Player({0.f, 0.f, 10.f});
    // One second is longer than the 0.5 s between scans, so an awake enemy would have scanned by
    // now.
    Run(1.f);
    EXPECT_TRUE(sight->realPlayers.empty()) << "an enemy that has not woken perceives nothing";
    EXPECT_TRUE(hearing->realPlayers.empty());

    brain->running = true;
    engine::Time::SetTimeScale(0.f);
    Run(3.f);
    EXPECT_TRUE(sight->realPlayers.empty()) << "stopped time holds the scan";

    engine::Time::SetTimeScale(1.f);
    // 0.6 s is more than one scan interval, so a scan falls due wherever the timer stood when time
    // was stopped.
    Run(0.6f);
    EXPECT_EQ(sight->realPlayers.size(), 1u);
}

// ------------------------------------------------------------------ hearing

struct HearingCase {
    const char* name;
    PlayerFPState state;
    float distance;
    // The multiplier scales the hearing range: 10 m times 1.5 is 15 m and takes in a player at 12
    // m, while times 0.5 it is 5 m and misses one at 9 m.
    float multiplier = 1.f;
    bool wall = false;
    bool heard = true;
};

class Hearing : public Senses, public ::testing::WithParamInterface<HearingCase> {};

TEST_P(Hearing, HearsByKindOfNoiseWithinItsRange) {
    const HearingCase& c = GetParam();
    // Both kinds are listened for in each case, so the player's state alone decides which of them
    // applies.
    hearing->priorities = {AiListener::HearingType::Firing, AiListener::HearingType::Movements};
    hearing->targetPriorities = {AiListener::TargetPriority::Nearest};
    hearing->listener = c.multiplier;
    // Behind the enemy, where the sight would never find it.
    kv_PlayerNetwork* player = Player({0.f, 0.f, -c.distance});
    player->FPState = c.state;
    // The wall stands halfway to the player. Unlike sight, hearing is not stopped by it.
    if (c.wall) Wall({0.f, 0.f, -c.distance * 0.5f});
    Run(0.1f);
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), c.heard ? player->transform() : nullptr);
}

// Idle counts as a movement and is heard, while reloading and aiming stay silent even at 5 m.
// Shots carry further than steps: a player firing at 14 m is heard, one running at 12 m is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hearing,
    ::testing::Values(HearingCase{"IdleWithin10m", PlayerFPState::Idle, 9.5f},
                      HearingCase{"RunningWithin10m", PlayerFPState::Running, 6.f},
                      HearingCase{"MovingBehindAWall", PlayerFPState::Running, 8.f, 1.f, true},
                      HearingCase{"MovingBeyond10m", PlayerFPState::Running, 12.f, 1.f, false, false},
                      HearingCase{"MovingAt12mWithMultiplier1_5", PlayerFPState::Running, 12.f, 1.5f},
                      HearingCase{"MovingAt9mWithMultiplier0_5", PlayerFPState::Running, 9.f, 0.5f, false, false},
                      HearingCase{"Reloading", PlayerFPState::Reloading, 5.f, 1.f, false, false},
                      HearingCase{"Aiming", PlayerFPState::Aiming, 5.f, 1.f, false, false},
                      HearingCase{"FiringAt14m", PlayerFPState::Firing, 14.f},
                      HearingCase{"FiringBeyondHearingRange", PlayerFPState::Firing, 16.f, 1.f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Senses, HearingWalksItsPrioritiesInOrder) {
    using H = AiListener::HearingType;
    hearing->targetPriorities = {AiListener::TargetPriority::Nearest};
    kv_PlayerNetwork* moving = Player({0.f, 0.f, -6.f}, "Moving");
    // This object has the death mark and a collider but no fighter component, so the scan must not
    // take it for a body.
    auto* body = engine::Engine::Get().CreateGameObject("Enemy_2 (die)");
    body->transform()->SetPosition({3.f, 0.f, 0.f});
    body->AddComponent<engine::BoxCollider>();
    kv_AIShooterAgent* corpse = Rival("Rival (die)", {0.f, 0.f, 4.f});
    Run(0.1f);
    // The size is asserted because the next line reads the first entry.
    ASSERT_EQ(hearing->diedPlayers.size(), 1u) << "only fighters' bodies are listed";
    EXPECT_EQ(hearing->diedPlayers[0].get(), corpse->transform());

    // Nobody fires, so the search moves on to the next kind and stops at the moving player before
    // it comes to the body.
    hearing->priorities = {H::Firing, H::Movements, H::Death};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), moving->transform());
    hearing->priorities = {H::Death, H::Movements};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), corpse->transform());
    hearing->priorities = {H::Firing};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), nullptr);

    // Without entries, or with an unknown one, the last answer stays.
    hearing->priorities = {H::Movements};
    // The answer before this was null, so the moving player is made the last answer again.
    // Otherwise the checks below could not tell a kept target from a missing one.
    ASSERT_EQ(hearing->GetFinalEnemyTarget(), moving->transform());
    hearing->priorities = {};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), moving->transform());
    hearing->priorities = {static_cast<H>(7)};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), moving->transform());
}

TEST_F(Senses, AgentsAreHeardMovingAboveOneMetrePerSecond) {
    hearing->priorities = {AiListener::HearingType::Movements};
    hearing->targetPriorities = {AiListener::TargetPriority::Nearest};
    kv_AIShooterAgent* rival = Rival("Rival", {0.f, 0.f, -5.f});
    Run(0.1f);
    // The velocity is written after the run and read with no frame between, so nothing can
    // overwrite it. The two values lie on either side of the limit of 1 and point in different
    // directions, so the speed counts and not the heading.
    rival->vel = {0.9f, 0.f, 0.f};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), nullptr);
    rival->vel = {0.f, 0.f, 1.2f};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), rival->transform());
}

// ------------------------------------------------------------------ target priorities

class TargetPriorities : public Senses {
protected:
    using P = AiListener::TargetPriority;
    void SetUp() override {
        // The base has to run first, because it creates the hearing that the next line sets up.
        Senses::SetUp();
        hearing->priorities = {AiListener::HearingType::Movements};
    }
    // A speed of 2 is above the 1 m/s limit, so each rival is heard as moving and the choice rests
    // with the target priorities. Without targetsSelf the rival's target is left alone, and it
    // counts as being after someone else.
    kv_AIShooterAgent* Moving(const std::string& name, glm::vec3 at, float damage, bool targetsSelf, int health) {
        kv_AIShooterAgent* a = Rival(name, at, damage);
        a->vel = {0.f, 0.f, 2.f};
        if (targetsSelf) a->m_Target = self->transform();
        a->AIHealth->Health = health;
        return a;
    }
};

TEST_F(TargetPriorities, DamagedByEnemyPicksTheStrongestWeaponAmongThoseAfterThisEnemy) {
    Moving("Weak", {0.f, 0.f, 3.f}, 20.f, true, 100);
    // This rival is further away than the weaker one, at 8 against 3, so distance cannot explain
    // the choice.
    kv_AIShooterAgent* strong = Moving("Strong", {0.f, 0.f, 8.f}, 35.f, true, 100);
    Moving("Stronger", {0.f, 0.f, -4.f}, 50.f, false, 100); // after someone else
    Moving("Unarmed", {2.f, 0.f, 0.f}, -1.f, true, 100);  // no weapon: skipped
    Run(0.1f);
    hearing->targetPriorities = {P::DamagedByEnemy};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), strong->transform());
}

TEST_F(TargetPriorities, AllyDamagedByEnemyPicksTheWeakestAmongThoseAfterOthers) {
    Moving("Healthy", {0.f, 0.f, 3.f}, 20.f, false, 90);
    kv_AIShooterAgent* weak = Moving("Weak", {0.f, 0.f, 8.f}, 20.f, false, 30);
    // Its health of 10 is the lowest, but it is after this enemy itself and does not count as a
    // threat to others.
    Moving("AfterMe", {0.f, 0.f, -4.f}, 20.f, true, 10);
    Run(0.1f);
    hearing->targetPriorities = {P::AllyDamagedByEnemy};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), weak->transform());
}

TEST_F(TargetPriorities, TheFirstPriorityThatYieldsWins) {
    kv_AIShooterAgent* nearest = Moving("Nearest", {0.f, 0.f, 2.f}, 20.f, false, 90);
    kv_AIShooterAgent* afterMe = Moving("AfterMe", {0.f, 0.f, 8.f}, 20.f, true, 100);
    kv_PlayerNetwork* player = Player({0.f, 0.f, 1.f});
    player->FPState = PlayerFPState::Running;
    Run(0.1f);

    // The player at 1 m beats the nearest agent at 2 m, and the second entry is not consulted once
    // the first has found somebody.
    hearing->targetPriorities = {P::Nearest, P::DamagedByEnemy};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), player->transform()) << "nearest over every candidate";
    hearing->targetPriorities = {P::DamagedByEnemy, P::Nearest};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), afterMe->transform());
    // Only the agent at 2 m is after somebody else. It is chosen over the closer player, because
    // Nearest is never reached.
    hearing->targetPriorities = {P::AllyDamagedByEnemy, P::Nearest};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), nearest->transform());

    // Now nobody is after this enemy, so DamagedByEnemy finds no one and the next entry decides.
    // Both agents qualify there, and the health of 40 beats 100.
    afterMe->m_Target = nullptr;
    nearest->AIHealth->Health = 100;
    afterMe->AIHealth->Health = 40;
    hearing->targetPriorities = {P::DamagedByEnemy, P::AllyDamagedByEnemy};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), afterMe->transform());
    // An empty list here gives null, while an empty list of hearing kinds keeps the last target.
    hearing->targetPriorities = {};
    EXPECT_EQ(hearing->GetFinalEnemyTarget(), nullptr) << "no priorities pick nobody";
}

} // namespace
