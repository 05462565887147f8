#pragma once
// The enemy's senses: sight (a view cone with a line-of-sight test) and hearing (by kind
// of noise, with priorities). Each scans around itself now and then, on game time, and
// picks its final target from the last scan on every request, so a target that leaves
// the cone or goes behind cover is dropped at once while a new one waits for a scan.
#include <vector>

#include "ai/EnemyHooks.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_AIShooterAgent;
class kv_PlayerNetwork;

// The other side's fighters found by one scan.
struct PerceptionCandidates {
    std::vector<engine::Ref<kv_AIShooterAgent>> aiPlayers;
    std::vector<engine::Ref<kv_PlayerNetwork>> realPlayers;
    std::vector<engine::Ref<engine::Transform>> diedPlayers; // bodies (hearing only)

    void Clear();
    // Collects the fighters of another team than `self` within `range` of `center`.
    // Bodies (names with "(die)") go to diedPlayers when `keepBodies`, else are skipped.
    void Scan(const kv_AIShooterAgent& self, const glm::vec3& center, float range, int layerMask, bool keepBodies);
};

class AiSight : public kv_UpdatableBehaviour, public IEnemySense {
    KV_UPDATABLE(AiSight)
public:
    float sightRange = 50.f;
    float fieldOfView = 60.f; // full cone angle, degrees
    float scanTheRangeAfterEverySecond = 0.5f;
    engine::LayerMask layerMask = engine::Physics::AllLayers;
    // What can stand between the enemy and its target (triggers never do).
    static constexpr int kSightBlockers = engine::Physics::DefaultRaycastLayers;

    engine::Ref<kv_AIShooterAgent> _aIShooterAgent;
    std::vector<engine::Ref<kv_AIShooterAgent>> aiPlayers;
    std::vector<engine::Ref<kv_PlayerNetwork>> realPlayers;
    engine::Ref<engine::Transform> _finalEnemyTarget;

    void Start() override;
    engine::Transform* GetFinalEnemyTarget();
    // GetFinalEnemyTarget() where a null answer is taken as `otherwise`: when `otherwise` is
    // the only candidate in the view cone, it is what is taken whether it is in line of sight
    // or not, so no ray is cast (the world is synced as the ray would have synced it).
    engine::Transform* GetFinalEnemyTargetOr(engine::Transform* otherwise);
    bool IsWithinSight(const engine::Transform* target) const;
    void Scan();

    engine::Transform* FinalEnemyTarget() const override { return const_cast<AiSight*>(this)->GetFinalEnemyTarget(); }
    engine::Transform* FinalEnemyTargetOr(engine::Transform* otherwise) const override {
        return const_cast<AiSight*>(this)->GetFinalEnemyTargetOr(otherwise);
    }

private:
    engine::Routine ScanLoop();
    // In the view cone: the sight ray would be cast along `toTarget`, `rayLength` long.
    bool InViewCone(const engine::Transform* target, glm::vec3& toTarget, float& rayLength) const;
};

class AiListener : public kv_UpdatableBehaviour, public IEnemySense {
    KV_UPDATABLE(AiListener)
public:
    enum class HearingType { Firing = 0, Movements = 1, Death = 2 };
    enum class TargetPriority { DamagedByEnemy = 0, AllyDamagedByEnemy = 1, Nearest = 2 };

    float listener = 1.f; // hearing multiplier
    float hearingRange = 15.f;
    float movementDetectionRange = 10.f;
    float firingDetectionRange = 15.f;
    std::vector<HearingType> priorities;
    std::vector<TargetPriority> targetPriorities;
    float scanTheRangeAfterEverySecond = 2.f;
    engine::LayerMask layerMask = engine::Physics::AllLayers;

    engine::Ref<kv_AIShooterAgent> _aIShooterAgent;
    std::vector<engine::Ref<kv_AIShooterAgent>> aiPlayers;
    std::vector<engine::Ref<kv_PlayerNetwork>> realPlayers;
    std::vector<engine::Ref<engine::Transform>> diedPlayers;
    engine::Ref<engine::Transform> _finalEnemyTarget;

    static constexpr float MovingSpeed = 1.f; // m/s: an agent faster than this is heard moving

    void Start() override;
    engine::Transform* GetFinalEnemyTarget();
    void Scan();

    engine::Transform* FinalEnemyTarget() const override { return const_cast<AiListener*>(this)->GetFinalEnemyTarget(); }
    // Known when every priority is a known kind: the answer then does not depend on the last one.
    bool PreviewFinalEnemyTarget(engine::Transform*& target) const override;

private:
    engine::Routine ScanLoop();
    // What GetFinalEnemyTarget() settles on, from `last` (the target settled on before).
    engine::Transform* Choose(engine::Transform* last) const;
    engine::Transform* ChooseByPriorities(const std::vector<kv_AIShooterAgent*>& agents,
                                          const std::vector<kv_PlayerNetwork*>& players) const;
};
