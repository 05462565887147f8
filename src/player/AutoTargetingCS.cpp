/*
 * Picks an enemy for the local player and steers the player to it. A timed scan collects living
 * enemies that hold or await an attack ticket, and the target is chosen from that list by an
 * ordered set of priorities. A requested combat action is kept until the late update has turned
 * and walked the player into attack range, then run once. Separately, a close-gap event starts a
 * short lunge towards the target it names. Start must have run on the owning player's copy before
 * the late update does anything.
 */
#include "player/AutoTargetingCS.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_GameManager.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_GunManager.h"

using Velqo::Framework::Combat::CombatAnimEventSystem;
using Velqo::Framework::Combat::ICombatAgent;
using Velqo::Framework::Combat::IPlayerFighter;

namespace {

constexpr const char* DieMark = "(die)";

// Death is read from the object's name alone, so the mark in the name is what takes an enemy out
// of targeting. The transform must not be null.
bool NameSaysDead(const engine::Transform* t) { return t->gameObject()->name.find(DieMark) != std::string::npos; }

// Casts across from the interface to the component behind it; null when the agent is null or is
// not a component.
engine::Transform* AgentTransform(ICombatAgent* agent) {
    auto* component = dynamic_cast<engine::Component*>(agent);
    return component ? component->transform() : nullptr;
}

// Drops the height, so turning and steering work in the horizontal plane only.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.f;
    return v;
}

// Turns `from` towards `to` about the vertical axis by at most `maxRadians`.
glm::vec3 TurnTowards(const glm::vec3& from, const glm::vec3& to, float maxRadians) {
    // SignedAngle works in degrees and the limit in radians. With a target 90 degrees away and a
    // limit of 0.1, the turn is about 5.7 degrees.
    const float angle = glm::radians(engine::SignedAngle(from, to, glm::vec3(0.f, 1.f, 0.f)));
    const float step = std::clamp(angle, -maxRadians, maxRadians);
    return engine::AngleAxis(glm::degrees(step), glm::vec3(0.f, 1.f, 0.f)) * from;
}

} // namespace

engine::Transform* AutoTargetingCS::Mover() const {
    return _characterController ? _characterController->transform() : transform()->root();
}

// The fighter under the player's root decides; the game manager's local team is used only when
// there is none.
Team AutoTargetingCS::PlayerTeam() const {
    if (auto* body = transform()->root()->gameObject()->GetComponentInChildren<IPlayerFighter>(true))
        return body->PlayerTeam();
    if (kv_GameManager* gm = kv_GameManager::Instance()) return gm->LocalPlayerTeam;
    return Team::None;
}

void AutoTargetingCS::Start() {
    // On other players' copies no scan starts and the close-gap event is not subscribed to.
    if (!isMine()) return;
    engine::GameObject* root = transform()->root()->gameObject();
    _firstPersonController = root->GetComponentInChildren<kv_FirstPersonController>(true);
    _characterController = root->GetComponent<engine::CharacterController>();
    _gunManager = root->GetComponentInChildren<kv_GunManager>(true);
    cae = root->GetComponentInChildren<CombatAnimEventSystem>(true);
    started_ = true;
    StartRoutine(ScanRoutine());
    if (cae) cae->OnCloseGapEvent.Add({this, &AutoTargetingCS::MoveTowardsTarget});
}

void AutoTargetingCS::OnDestroy() {
    // The object and method pair must match the one added in Start, or the event keeps a handler
    // to a destroyed object.
    if (cae) cae->OnCloseGapEvent.Remove({this, &AutoTargetingCS::MoveTowardsTarget});
    kv_UpdatableBehaviour::OnDestroy();
}

engine::Routine AutoTargetingCS::ScanRoutine() {
    while (gameObject()->activeInHierarchy()) {
        ScanRange();
        // Real time: the scan keeps its pace through the final-blow slow motion.
        engine::WaitForSecondsRealtime pause{scanTheRangeEverySecond};
        co_await pause;
    }
}

// Rebuilds both lists from nothing. aiEnemies and faces_ are filled together, so the same index
// means the same agent in each.
void AutoTargetingCS::ScanRange() {
    aiEnemies.clear();
    faces_.clear();
    const Team team = PlayerTeam();
    for (engine::Collider* collider : engine::Physics::OverlapSphere(transform()->position(), acquisitionRange,
                                                                     targetLayerMask)) {
        // The reference holds only until the next OwnerOf call, which may clear the cache.
        const Owner& owner = OwnerOf(collider);
        ICombatAgent* agent = owner.agent;
        if (!agent) continue;
        auto* candidate = owner.candidate;
        if (!candidate || !(candidate->HasAttackTicket() || candidate->IsWaitingForAttackTicket())) continue;
        if (NameSaysDead(owner.transform) || agent->AgentTeam() == team) continue;
        // An agent with several colliders in the sphere turns up once for each, but is listed
        // once.
        const bool known = std::any_of(aiEnemies.begin(), aiEnemies.end(),
                                       [agent](const auto& a) { return a.get() == agent; });
        if (!known) {
            aiEnemies.emplace_back(agent);
            faces_.push_back({agent, candidate, owner.transform});
        }
    }
    // A current target that is still listed is left alone; a new choice is made here only when it
    // has dropped out.
    const bool targetListed =
        targetEnemy && std::any_of(aiEnemies.begin(), aiEnemies.end(), [this](const auto& a) {
            return a && AgentTransform(a.get()) == targetEnemy.get();
        });
    if (!targetListed) FindTarget();
}

const AutoTargetingCS::Owner& AutoTargetingCS::OwnerOf(const engine::Collider* collider) {
    const std::uint64_t version = engine::GameObject::StructureVersion();
    // The entries are raw pointers found through the object hierarchy, so the whole cache is
    // dropped once the structure version moves on.
    if (version != ownersVersion_) {
        owners_.clear();
        ownersVersion_ = version;
    }
    // A collider without an agent keeps its default entry, so the failed parent search is not
    // repeated on the next scan.
    auto [it, added] = owners_.try_emplace(collider);
    if (added) {
        auto* agent = collider->gameObject()->GetComponentInParent<ICombatAgent>();
        if (agent) it->second = {agent, dynamic_cast<IAutoTargetCandidate*>(agent), AgentTransform(agent)};
    }
    return it->second;
}

// Unless changeTargetPriorityWise is set, a living target within acquisitionRange is kept even if
// a better one is near.
void AutoTargetingCS::FindTarget() {
    if (!changeTargetPriorityWise && targetEnemy &&
        glm::distance(targetEnemy->position(), Mover()->position()) <= acquisitionRange && !NameSaysDead(targetEnemy.get()))
        return;
    // Holds the target while a melee animation plays, so the player does not switch enemies in
    // mid-blow.
    if (_gunManager && _gunManager->IsMeleeAnimationBeingPlayed && targetEnemy) return;
    targetEnemy = PickByPriority();
}

engine::Transform* AutoTargetingCS::PickByPriority() const {
    engine::Transform* playerRoot = transform()->root();
    // A later priority is tried only when the earlier ones found nobody. With EnemyAttack before
    // NearestEnemy, the nearest enemy is taken when none is firing at the player.
    for (TargetPriority priority : targetPriorities) {
        engine::Transform* best = nullptr;
        float bestValue = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < aiEnemies.size(); ++i) {
            ICombatAgent* agent = aiEnemies[i].get();
            if (!agent) continue;
            // The index alone is not trusted: when the agents differ, the casts are done afresh.
            const bool cached = i < faces_.size() && faces_[i].agent == agent;
            auto* candidate = cached ? faces_[i].candidate : dynamic_cast<IAutoTargetCandidate*>(agent);
            engine::Transform* t = cached ? faces_[i].transform : AgentTransform(agent);
            // The list is up to a scan old: an enemy that died since must not come back as the target.
            if (!t || NameSaysDead(t)) continue;
            float value = 0.f;
            if (priority == TargetPriority::NearestEnemy) {
                value = glm::distance(t->position(), transform()->position());
            } else {
                // Relies on ScanRange having refused agents that are not candidates, as the
                // pointer is not checked here.
                if (!candidate->IsWeaponFiring()) continue;
                const bool onPlayer = agent->AgentTarget() == playerRoot;
                // EnemyAttack takes firing enemies aimed at the player's root; any other priority
                // reaching this point takes those aimed elsewhere. Among them the lowest health
                // wins, so 25 beats 40.
                if (onPlayer != (priority == TargetPriority::EnemyAttack)) continue;
                value = candidate->CandidateHealth();
            }
            // Strictly lower: on a tie the earlier candidate stays.
            if (value < bestValue) {
                bestValue = value;
                best = t;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

// Asking can change the target, since the choice is made again first.
bool AutoTargetingCS::IsEnemyTargetAvailable() {
    FindTarget();
    return static_cast<bool>(targetEnemy);
}

bool AutoTargetingCS::IsEnemyTargetAvailable(engine::Ref<engine::Transform>& target) {
    FindTarget();
    // Written even when there is no target, so the caller's old value does not survive.
    target = targetEnemy;
    return static_cast<bool>(targetEnemy);
}

void AutoTargetingCS::PlayCombatActionInAttackRange(CombatAction action) {
    FindTarget();
    // With movement off there is no approach to wait for, so the action runs at once, target or
    // not.
    if (!movementsEnabled) {
        if (action) action();
        return;
    }
    // Kept for OnLateUpdate to run once in range; a newer action replaces one still waiting.
    if (targetEnemy)
        _combatAction = std::move(action);
    // Without a target the tap does nothing.
}

void AutoTargetingCS::OnLateUpdate() {
    if (!started_) return;
    // Losing the target cancels the waiting action and the automatic walk.
    if (!targetEnemy) {
        _combatAction = nullptr;
        _lookAtTarget = false;
        useAutoTranslate = false;
        return;
    }
    engine::Transform* mover = Mover();
    const glm::vec3 d = Flat(targetEnemy->position() - mover->position());
    if (movementsEnabled && _combatAction) {
        // This distance includes height, unlike d.
        if (glm::distance(targetEnemy->position(), mover->position()) <= attackRange) {
            _lookAtTarget = false;
            useAutoTranslate = false;
            horizontalInput = verticalInput = 0.f;
            // The member is emptied before the call, so an action that queues another one does not
            // have it wiped afterwards.
            CombatAction action = std::move(_combatAction);
            _combatAction = nullptr;
            action();
        } else {
            _lookAtTarget = true;
            useAutoTranslate = true;
            // Normalizing a zero vector would give NaN. An offset of 3 in x and 4 in z gives 0.6.
            horizontalInput = d == glm::vec3(0.f) ? 0.f : glm::normalize(d).x;
            verticalInput = 1.f;
        }
    }
    // With movement on, the player is turned only during an approach; with it off, on every late
    // update that has a target.
    if (movementsEnabled && !_lookAtTarget) return;
    if (d == glm::vec3(0.f)) return;
    glm::vec3 forward = Flat(mover->forward());
    // A mover facing straight up or down has no horizontal direction to normalize, so +z stands
    // in.
    if (forward == glm::vec3(0.f)) forward = glm::vec3(0.f, 0.f, 1.f);
    // lookAtSpeed is in radians per second: at 5 and a frame of 0.02 s the turn is at most 0.1.
    const glm::vec3 turned = TurnTowards(glm::normalize(forward), glm::normalize(d), lookAtSpeed * engine::Time::deltaTime());
    mover->SetRotation(engine::LookRotation(turned));
}

void AutoTargetingCS::MoveTowardsTarget(engine::Transform* target) {
    if (!dragToCloseInGap || !target) return;
    engine::Transform* mover = Mover();
    if (glm::distance(target->position(), mover->position()) > dragToCloseRange) return;
    // Ends a lunge still under way, so two never move the player at once.
    StopRoutine("Lunge");
    // The offset is measured once, so the lunge does not follow a target that moves on.
    StartRoutine("Lunge", LungeRoutine(target->position() - mover->position()));
}

engine::Routine AutoTargetingCS::LungeRoutine(glm::vec3 motion) {
    lunging_ = true;
    const float length = glm::length(motion);
    const glm::vec3 direction = length > 0.f ? motion / length : glm::vec3(0.f);
    // A target nearer than the stop distance gives a negative speed: the player steps back to it.
    const float speed = (length - LungeStopShort) / LungeDuration;
    float elapsed = 0.f;
    while (elapsed < LungeDuration) {
        engine::WaitForEndOfFrame endOfFrame;
        co_await endOfFrame;
        // The last step covers only the time left, so the steps add up to the length less
        // LungeStopShort at any frame rate. With 0.2 s in all and frames of 0.15 s, they count
        // 0.15 and 0.05.
        const float dt = std::min(engine::Time::deltaTime(), LungeDuration - elapsed);
        elapsed += engine::Time::deltaTime();
        const glm::vec3 step = direction * speed * dt;
        if (_characterController)
            _characterController->Move(step);
        else
            Mover()->SetPosition(Mover()->position() + step);
    }
    lunging_ = false;
}
