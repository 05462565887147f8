#pragma once
// Shared pieces of the combat tests: stand-in fighters (a controller with an enemy's roles
// or with the player's), a fixture that builds fighters into a small scene, a recorder of
// a fighter's hub events, stances made in code, and a private data root for bad designer
// data. Player and enemy tests can copy the fighter stand-ins and the fixture.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatCollisionComponent.h"
#include "combat/CombatStance.h"
#include "combat/CombatStanceManager.h"
#include "combat/FighterRoles.h"
#include "engine/Engine.h"
#include "engine/animation/Animator.h"

namespace combattest {

using namespace Velqo::Framework::Combat;

// An exact binary fraction: step counts and step times come out exact.
constexpr float kStep = 1.f / 64.f;
constexpr int kFighterLayer = 8;

// The controller of a test fighter: delivers its hits to the victim's AttackableObject
// and, when hit, plays the reaction it is asked for (its armed variant while holding a
// melee weapon) as a forced stance, as the real controllers do.
class TestFighter : public engine::Component, public ICombatController {
public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Transform> target;
    bool allowCombo = false;
    bool holdsMeleeWeapon = false;
    bool blocking = false;
    bool dead = false;
    int health = 100;
    Team team = Team::Team1;

    struct Dealt {
        std::string victim;
        int damage = 0;
        AttackName reaction = AttackName::None;
    };
    std::vector<Dealt> dealt;          // hits this fighter landed
    std::vector<AttackName> reactions; // damage-received events of its hub
    int comboAsks = 0;

    // What the real controller does when enabled: initialise the stance manager, listen.
    void Setup(float combatRetreatThresholdTimeInSecs = 5.f);
    CombatStanceManager* manager() const;
    CombatAnimEventSystem* hub() const;

    bool CanContinueComboStreak(const ICombatStance&) override {
        ++comboAsks;
        return allowCombo;
    }
    void ReduceStaminCost(int) override {}
    void ApplyDamage(AttackableObject* ao, int damage, const AttackAnimationData& animData, const glm::vec3& hitPos,
                     engine::Collider* hitCollider) override;
    engine::Animator* animator() const override { return anim.get(); }
    engine::Transform* enemyTarget() const override { return target.get(); }

protected:
    // Lowers health and raises the hub's damage-received event, as the fighters' health does.
    void TakeHit(int damage, AttackName reaction);

private:
    void OnDamageReceived(AttackName reaction);
};

class TestEnemy : public TestFighter, public ICombatAgent, public ICombatAgentHealth {
public:
    int campId = 1;
    GunType weaponType = GunType::Knife;
    engine::Ref<engine::Collider> hitReactingCollider;
    struct DoDamageCall {
        int damage = 0;
        std::string weaponName;
        glm::vec3 direction{0.f};
        int attackerViewId = 0;
        bool fromBot = true;
        Team team = Team::None;
        AttackName reaction = AttackName::None;
    };
    std::vector<DoDamageCall> doDamage;

    Team AgentTeam() const override { return team; }
    engine::Transform* AgentTarget() const override { return target.get(); }
    bool AgentIsDead() const override { return dead; }
    bool AgentIsBlocking() const override { return blocking; }
    void SetAgentHitReactingCollider(engine::Collider* collider) override { hitReactingCollider = collider; }
    int AgentCampId() const override { return campId; }
    GunType AgentWeaponType() const override { return weaponType; }
    void DoDamage(int damage, const std::string& weaponName, const glm::vec3& direction, int attackerViewId, bool fromBot,
                  Team team, bool isHeadShot, int hitBoxId, AttackName reaction) override;
};

class TestPlayer : public TestFighter,
                   public IPlayerFighter,
                   public IPlayerMeleeFighter,
                   public IPlayerDamageReceiver,
                   public IBlockStaminaCharge {
public:
    engine::Ref<AttackableObject> attackTarget;
    float stamina = 100.f;
    std::vector<float> blockCharges;
    std::vector<DamageData> received;

    Team PlayerTeam() const override { return team; }
    engine::Transform* PlayerHeadTarget() const override { return nullptr; }
    bool PlayerIsDead() const override { return dead; }
    AttackableObject* CurrentAttackTarget() const override { return attackTarget.get(); }
    bool MeleeIsBlocking() const override { return blocking; }
    bool MeleeIsPlayingStance() const override;
    bool ReceiverIsDead() const override { return dead; }
    void GetDamage(const DamageData& damageData, AttackName reaction) override;
    void ChargeBlockStamina(float charge) override {
        blockCharges.push_back(charge);
        stamina -= charge;
    }
};

// The attack-ticket system's engagement hook, recorded.
class TestTicketSystem : public engine::Component, public ICombatEngagementTracker {
public:
    struct Call {
        float timeStamp = 0.f;
        int campId = 0;
    };
    std::vector<Call> calls;
    void UpdateLastCombatPlayedTSForAIs(float timeStamp, int campId) override { calls.push_back({timeStamp, campId}); }
};

// One fighter of a test scene: a root (layer 8, capsule body, controller, AttackableObject,
// stance manager) with a "Model" child (animator on "FighterController", hub) holding four
// body hit boxes in front of the chest and hips.
struct Fighter {
    engine::GameObject* root = nullptr;
    TestFighter* controller = nullptr;
    AttackableObject* attackable = nullptr;
    CombatStanceManager* manager = nullptr;
    engine::GameObject* model = nullptr;
    engine::Animator* animator = nullptr;
    CombatAnimEventSystem* hub = nullptr;
    std::map<std::string, CombatCollisionComponent*> hitBoxes; // by opening event

    template <class Role>
    Role* As() const {
        return dynamic_cast<Role*>(controller);
    }
};

// Records a hub's events as lines: "step Tap", "started Tap", "finished Tap", "about Tap",
// "cancel", "damage React1", "closegap".
class HubRecorder {
public:
    void Attach(CombatAnimEventSystem& hub);
    bool Saw(const std::string& line) const;
    int Count(const std::string& line) const;
    std::vector<std::string> lines;
};

// Stances made in code.
engine::ClipPtr MakeClip(const std::string& name, float length, std::vector<engine::AnimationEvent> events = {});
engine::AnimationEvent ClipEvent(float time, const std::string& hubEvent);
AttackAnimationData AttackStep(engine::ClipPtr clip, float endTime = 0.f, float startTime = 0.f,
                               AttackName reaction = AttackName::React1);
AnimationData ReactStep(engine::ClipPtr clip);
std::shared_ptr<CombatAttackStance> MakeAttack(AttackName name, std::vector<std::vector<AttackAnimationData>> sets,
                                               bool combo = false, bool queue = false);
std::shared_ptr<CombatReactStance> MakeReaction(AttackName name, std::vector<AnimationData> steps, bool grounded = false);
std::shared_ptr<CombatStanceHolder> MakeHolder(std::vector<std::shared_ptr<const ICombatStance>> stances);

// A data root of its own for one test (bad designer data); restores the repository's.
class DataRoot {
public:
    DataRoot();
    ~DataRoot();
    void Write(const std::string& relative, const std::string& text);
    void Copy(const std::string& relative); // data/<relative> from the repository

private:
    std::filesystem::path root_;
};

// A scene for fighters, on the shipped data, with exact physics steps of kStep.
class CombatScene : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class Role>
    Fighter& Spawn(const std::string& name, std::shared_ptr<const CombatStanceHolder> holder,
                   const glm::vec3& position = glm::vec3(0.f), float yawDegrees = 0.f);
    std::shared_ptr<const CombatStanceHolder> LoadHolder(const std::string& name);
    // The attacker's controller targets the victim (and, for the player, its attack target).
    static void Target(Fighter& attacker, const Fighter* victim);

    void Steps(int count);
    void Run(float seconds) { Steps(static_cast<int>(seconds / kStep + 0.5f)); }

    std::deque<Fighter> fighters;

private:
    Fighter& Build(const std::string& name, TestFighter* controller, std::shared_ptr<const CombatStanceHolder> holder,
                   engine::GameObject* root);
};

template <class Role>
Fighter& CombatScene::Spawn(const std::string& name, std::shared_ptr<const CombatStanceHolder> holder,
                            const glm::vec3& position, float yawDegrees) {
    engine::GameObject* root = engine::Engine::Get().CreateGameObject(name);
    root->layer = kFighterLayer;
    root->transform()->SetPositionAndRotation(position, engine::EulerToQuat(glm::vec3(0.f, yawDegrees, 0.f)));
    auto* controller = root->AddComponent<Role>();
    return Build(name, controller, std::move(holder), root);
}

} // namespace combattest
