#pragma once
// A player fighter for the melee and auto-targeting tests: the player world's character
// with a combat body (mover, stance manager on stances made in code, animator, hub, hit
// windows), auto-targeting and the melee controller, plus target fighters built from the
// combat framework alone and stand-ins for the bot roster, ticket system and music.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatStance.h"
#include "combat/CombatStanceManager.h"
#include "combat/FighterRoles.h"
#include "engine/animation/Animator.h"
#include "engine/physics/CharacterController.h"
#include "player/AutoTargetingCS.h"
#include "support/MusicRig.h"
#include "player/PlayerMeleeComboAnimation.h"

namespace meleetest {

using namespace Velqo::Framework::Combat;

constexpr int kFighterLayer = 8;
constexpr float kFrame = 0.02f;
// The stances made in code: every attack step lasts 1 s with its end point at 0.5 s.
constexpr float kStepSecs = 1.f;
constexpr float kEndPoint = 0.5f;

// A target fighter: an enemy agent with health, ticket flags, a firing flag and a hit
// reaction record. Its object gets " (die)" appended when it dies, as enemies do.
class TestEnemy : public engine::Component,
                  public ICombatAgent,
                  public ICombatAgentHealth,
                  public IAutoTargetCandidate,
                  public IMeleeHitRecipient {
public:
    Team team = Team::Team2;
    engine::Ref<engine::Transform> target;
    int health = 100;
    bool dead = false;
    bool blocking = false;
    bool hasTicket = true;
    bool waitingTicket = false;
    bool firing = false;
    int campId = 1;
    std::vector<int> damages;
    std::vector<AttackName> reactions;
    std::vector<AttackForce> forces;

    Team AgentTeam() const override { return team; }
    engine::Transform* AgentTarget() const override { return target.get(); }
    bool AgentIsDead() const override { return dead; }
    bool AgentIsBlocking() const override { return blocking; }
    void SetAgentHitReactingCollider(engine::Collider*) override {}
    int AgentCampId() const override { return campId; }
    GunType AgentWeaponType() const override { return GunType::Knife; }
    void DoDamage(int damage, const std::string&, const glm::vec3&, int, bool, Team, bool, int, AttackName reaction) override;
    bool HasAttackTicket() const override { return hasTicket; }
    bool IsWaitingForAttackTicket() const override { return waitingTicket; }
    bool IsWeaponFiring() const override { return firing; }
    float CandidateHealth() const override { return static_cast<float>(health); }
    void SetAttackForce(const AttackForce& force) override { forces.push_back(force); }
};

// The player's network body and health as the combat framework sees them: a hit raises
// the hub's damage event, as the health component does.
class TestPlayerBody : public engine::Component, public IPlayerFighter, public IPlayerDamageReceiver {
public:
    Team team = Team::Team1;
    bool dead = false;
    std::vector<int> damages;
    Team PlayerTeam() const override { return team; }
    engine::Transform* PlayerHeadTarget() const override { return nullptr; }
    bool PlayerIsDead() const override { return dead; }
    bool ReceiverIsDead() const override { return dead; }
    void GetDamage(const DamageData& data, AttackName reaction) override;
};

// The bot roster and ticket system, recorded.
class TestLevel : public engine::Component, public ICampSurvivorCount, public IAttackTicketOverride {
public:
    bool lastOfCamp = false;
    std::vector<ICombatAgent*> ticketHolders;
    bool IsLastEnemyAliveOnCamp(const ICombatAgent&) const override { return lastOfCamp; }
    void OverrideAttackTicketHolder(ICombatAgent* agent) override { ticketHolders.push_back(agent); }
};

// The melee controller with its end-point questions recorded (game time of each).
class RecordingMelee : public PlayerMeleeComboAnimation {
    KV_UPDATABLE(RecordingMelee)
public:
    std::vector<float> comboAsks;
    std::vector<bool> comboAnswers;
    bool CanContinueComboStreak(const ICombatStance& stance) override;
};

// Stances: Tap, Tap_Weapon_Club/Axe/Pipe (combo, three steps), the four skills (one step),
// and reactions React1, React2 with their armed variants.
std::shared_ptr<CombatStanceHolder> MakePlayerHolder();

class MeleeWorld : public playertest::PlayerWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // A target fighter at `position`, facing the player, with a capsule body on the fighter layer.
    TestEnemy* SpawnEnemy(const std::string& name, const glm::vec3& position);
    void Frames(int count);
    void RunFor(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
    // Runs until the current stance ends (at most `limit` seconds).
    void RunUntilStanceEnds(float limit = 5.f);
    AttackName PlayingStance() const;
    int StepsBegun(AttackName stance) const;

    RecordingMelee* melee = nullptr;
    AutoTargetingCS* autoTarget = nullptr;
    CombatStanceManager* csm = nullptr;
    CombatAnimEventSystem* hub = nullptr;
    engine::Animator* animator = nullptr;
    engine::CharacterController* mover = nullptr;
    TestPlayerBody* body = nullptr;
    TestLevel* level = nullptr;
    testsupport::MusicRig music;
    std::vector<std::string> events; // "step Tap", "started Tap", "finished Tap"
    std::vector<float> slowMotions;  // regain delays raised
    std::vector<int> shakes;         // shake kinds raised
};

} // namespace meleetest
