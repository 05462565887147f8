#pragma once
// The enemy's health: damage intake from the player's hits, the local player's damage
// statistics, the death sequence, and the destruction call the roster uses for enemies the
// saved progress has dead.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "combat/AttackName.h"
#include "combat/FighterRoles.h"
#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/match/kv_RoomBehaviour.h"

class kv_AIAnimation;
class kv_AIShooterAgent;
class kv_AIMananger;
struct GruntSoundLib;

class kv_AIShooterHealth : public kv_RoomBehaviour, public Velqo::Framework::Combat::ICombatAgentHealth {
public:
    using AttackName = ::AttackName;
    static constexpr const char* RpcDoDamageMethod = "RpcDoDamage";
    // A second attacker takes the enemy's attention only when this much closer.
    static constexpr float StealAttentionMargin = 7.f;

    int Health = 100;
    float MaxHealth = 100.f; // follows Health when created
    int CriticalHealth = 25;
    int LastActorEnemy = 0;  // view id of the last attacker
    int lastHitBoxHitted = 0;
    engine::Ref<kv_AIShooterAgent> Agent;
    engine::Ref<kv_AIMananger> AIManager;
    engine::Ref<kv_AIAnimation> AIAnim;

    // feedback (designer data): the floating damage number's template ("" shows none), where
    // it appears (this object without one), and the enemy's grunts (none without a library)
    std::string DamagePopUp;
    engine::Ref<engine::Transform> DamageTarget;
    std::shared_ptr<const GruntSoundLib> gruntSoundLib;

    kv_AIShooterHealth();
    void Awake() override;

    float HealthPercentage() const { return MaxHealth > 0.f ? Health / MaxHealth * 100.f : 0.f; }
    void OverrideHealthInitially(int health);
    // Colour of a damage number: red from 18, yellow from 14, else white.
    static engine::Color DamageColor(int damage);
    // Removes the body without death animation or ragdoll.
    void DestroyBot();

    // Entry of every hit (the player's blows, the brain's out-of-arena guard).
    void DoDamage(int damage, const std::string& weaponName, const glm::vec3& direction, int attackerViewId,
                  bool fromBot, Team team, bool isHeadShot, int hitBoxId, AttackName reaction) override;
    void RpcDoDamage(int damage, const std::string& weaponName, const glm::vec3& direction, int attackerViewId,
                     bool fromBot, bool isHeadShot, int hitBoxId, AttackName reaction);
    void Die(int attackerViewId, bool fromBot, bool isHeadShot, const std::string& weaponName,
             const glm::vec3& direction);

private:
    void ShowDamagePopUp(int damage);
    void PlayGrunt(bool death);
    void UpdateLocalPlayerDamageDealt(int damage);
    void ReportLocalKill(const std::string& weaponName, bool isHeadShot);
    void ConsiderAttacker(int attackerViewId);
};
