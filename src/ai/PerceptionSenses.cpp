#include "ai/PerceptionSenses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include <glm/geometric.hpp>

#include "ai/AttackTicketHooks.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_AIWeapon.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SessionState.h"
#include "engine/physics/Collider.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_PlayerNetwork.h"

namespace {
bool IsMaster() { return !platform::NetworkClient::InRoom() || platform::NetworkClient::IsMasterClient(); }

bool IsBody(const engine::GameObject* go) { return go->name.find(kv_AIShooterAgent::DieMark) != std::string::npos; }

template <class T>
bool Listed(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == item; });
}

bool BrainRunning(const kv_AIShooterAgent* agent) {
    const ITacticsBrain* brain = agent ? agent->TacticsBrain() : nullptr;
    return brain && brain->HasRunningTree();
}

// The weapon holder sits on the enemy's object or below it, as the agent finds it.
const kv_AIShooterWeapon* HolderOf(const kv_AIShooterAgent* agent) {
    return agent->gameObject()->GetComponentInChildren<kv_AIShooterWeapon>(true);
}

const kv_AIShooterWeapon::AIWeapon* WeaponOf(const kv_AIShooterAgent* agent) {
    const auto* holder = HolderOf(agent);
    return holder ? holder->CurrentWeapon() : nullptr;
}

// The damage of the weapon the player holds; none when the settings asset has no such weapon.
bool PlayerWeaponDamage(const kv_PlayerNetwork* player, float& damage) {
    const kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* info = data ? data->GetWeapon(player->currentGunID) : nullptr;
    if (!info) return false;
    damage = static_cast<float>(info->Damage);
    return true;
}

template <class T>
std::vector<T*> Alive(const std::vector<engine::Ref<T>>& list) {
    std::vector<T*> out;
    for (const auto& r : list)
        if (r) out.push_back(r.get());
    return out;
}
} // namespace

void PerceptionCandidates::Clear() {
    aiPlayers.clear();
    realPlayers.clear();
    diedPlayers.clear();
}

namespace {
// A collider of another team's fighter that the scan's sphere touches, with its owner.
struct Touched {
    engine::Collider* collider;
    kv_AIShooterAgent* agent;   // set for an enemy's collider
    kv_PlayerNetwork* player;   // set for a player's collider
};

// The same test an overlap query makes of one collider in the (synced) world: in the world
// (enabled on an active object), on a layer of the mask, a trigger only when queries take
// triggers, and its nearest point within the radius.
bool Touches(const engine::Collider& c, const glm::vec3& center, float radius, int layerMask, bool triggers) {
    if (!c.isActiveAndEnabled()) return false;
    const unsigned bit = 1u << static_cast<unsigned>(c.gameObject()->layer & 31);
    if ((static_cast<unsigned>(layerMask) & bit) == 0 || (!triggers && c.isTrigger)) return false;
    const glm::vec3 d = c.ClosestPoint(center) - center;
    return glm::dot(d, d) <= radius * radius + 1e-9f;
}

bool Findable(const engine::Component* c) {
    const engine::GameObject* go = c->gameObject();
    return !c->IsPendingDestroy() && go && !go->IsPendingDestroy() && go->activeInHierarchy();
}

// Colliders below `go` (itself included) on active objects, pending destruction or not, as
// the physics world still holds them until the end of the frame.
template <class F>
void ForEachCollider(engine::GameObject* go, F&& fn) {
    if (!go->activeSelf()) return;
    for (const auto& c : go->components())
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) fn(collider);
    for (engine::Transform* child : go->transform()->children()) ForEachCollider(child->gameObject(), fn);
}

// The colliders below a fighter that a scan would take for that fighter's own, in the order
// ForEachCollider meets them. Which colliders an object holds and which fighter a collider's
// parents name depend only on the scene's structure, so the lists are kept until it changes.
class FighterColliders {
public:
    const std::vector<engine::Collider*>& Of(const kv_AIShooterAgent* agent) {
        return Of(agent, [agent](engine::Collider* c) {
            return c->gameObject()->GetComponentInParent<kv_AIShooterAgent>() == agent;
        });
    }
    const std::vector<engine::Collider*>& Of(const kv_PlayerNetwork* player) {
        return Of(player, [player](engine::Collider* c) {
            return !c->gameObject()->GetComponentInParent<kv_AIShooterAgent>() &&
                   c->gameObject()->GetComponentInParent<kv_PlayerNetwork>() == player;
        });
    }

private:
    template <class Fighter, class Owns>
    const std::vector<engine::Collider*>& Of(const Fighter* fighter, Owns&& owns) {
        const std::uint64_t version = engine::GameObject::StructureVersion();
        if (version != version_) {
            lists_.clear();
            version_ = version;
        }
        const auto [it, added] = lists_.try_emplace(fighter);
        std::vector<engine::Collider*>& list = it->second;
        if (added)
            ForEachCollider(fighter->gameObject(), [&](engine::Collider* c) {
                if (owns(c)) list.push_back(c);
            });
        return list;
    }

    std::uint64_t version_ = 0; // StructureVersion starts above 0
    std::unordered_map<const void*, std::vector<engine::Collider*>> lists_;
};

FighterColliders& KeptFighterColliders() {
    static engine::SessionValue<FighterColliders> kept{FighterColliders{}};
    return kept.get();
}

// Every agent with its team, side by side, so a scan passes over its own team's agents
// without reading each one; made again once a team is written or an agent comes or goes.
const std::vector<std::pair<kv_AIShooterAgent*, Team>>& AgentTeams() {
    struct Roll {
        std::uint64_t version = ~0ull;
        std::vector<std::pair<kv_AIShooterAgent*, Team>> agents;
    };
    static engine::SessionValue<Roll> kept{Roll{}};
    Roll& roll = kept.get();
    if (roll.version != kv_AIShooterAgent::TeamsVersion()) {
        roll.version = kv_AIShooterAgent::TeamsVersion();
        roll.agents.clear();
        for (kv_AIShooterAgent* agent : kv_AIShooterAgent::Existing()) roll.agents.emplace_back(agent, agent->AITeam);
    }
    return roll.agents;
}

// What an overlap of the sphere would return, reduced to the colliders of fighters of another
// team than `team` (the only ones a scan keeps), each with the fighter a scan would take it
// for (the nearest enemy among its parents, else the nearest player), in creation order.
std::vector<Touched> OtherTeamsTouched(Team team, const glm::vec3& center, float radius, int layerMask) {
    std::vector<Touched> out;
    if (!(radius >= 0.f)) return out;
    engine::Physics::SyncTransforms(); // as the overlap query does before it looks
    const bool triggers = engine::Physics::queriesHitTriggers();
    FighterColliders& kept = KeptFighterColliders();
    // The team is compared first; then the rule of the engine's lookups: not being destroyed,
    // on an active object. Their order does not matter: the colliders are sorted below.
    for (const auto& [agent, agentTeam] : AgentTeams()) {
        if (agentTeam == team || !Findable(agent)) continue;
        for (engine::Collider* c : kept.Of(agent))
            if (Touches(*c, center, radius, layerMask, triggers)) out.push_back({c, agent, nullptr});
    }
    for (kv_PlayerNetwork* player : engine::FindObjectsOfType<kv_PlayerNetwork>()) {
        if (player->PlayerTeam() == team) continue;
        for (engine::Collider* c : kept.Of(player))
            if (Touches(*c, center, radius, layerMask, triggers)) out.push_back({c, nullptr, player});
    }
    std::sort(out.begin(), out.end(), [](const Touched& x, const Touched& y) {
        return x.collider->GetInstanceID() < y.collider->GetInstanceID();
    });
    return out;
}
} // namespace

void PerceptionCandidates::Scan(const kv_AIShooterAgent& self, const glm::vec3& center, float range, int layerMask,
                                bool keepBodies) {
    Clear();
    // Only fighters of another team are kept, so only their colliders are tested: the same
    // colliders an overlap of the sphere would give for them, in the same order.
    for (const Touched& t : OtherTeamsTouched(self.AITeam, center, range, layerMask)) {
        if (kv_AIShooterAgent* agent = t.agent) {
            if (Listed(aiPlayers, agent)) continue;
            if (!IsBody(agent->gameObject()))
                aiPlayers.emplace_back(agent);
            else if (keepBodies && !Listed(diedPlayers, agent->transform()))
                diedPlayers.emplace_back(agent->transform());
        } else if (kv_PlayerNetwork* player = t.player) {
            if (Listed(realPlayers, player)) continue;
            if (!IsBody(player->gameObject()))
                realPlayers.emplace_back(player);
            else if (keepBodies && !Listed(diedPlayers, player->transform()))
                diedPlayers.emplace_back(player->transform());
        }
    }
}

// ---- sight ----

void AiSight::Start() {
    _aIShooterAgent = gameObject()->GetComponentInParent<kv_AIShooterAgent>();
    if (IsMaster()) StartRoutine(ScanLoop());
}

engine::Routine AiSight::ScanLoop() {
    while (gameObject()->activeInHierarchy()) {
        if (BrainRunning(_aIShooterAgent.get())) Scan();
        co_await engine::WaitForSeconds{scanTheRangeAfterEverySecond};
    }
}

void AiSight::Scan() {
    if (!_aIShooterAgent) return;
    PerceptionCandidates found;
    found.Scan(*_aIShooterAgent, transform()->position(), sightRange, layerMask, false);
    aiPlayers = std::move(found.aiPlayers);
    realPlayers = std::move(found.realPlayers);
}

bool AiSight::InViewCone(const engine::Transform* target, glm::vec3& toTarget, float& rayLength) const {
    if (!_aIShooterAgent || !target) return false;
    const engine::Transform* self = _aIShooterAgent->transform();
    toTarget = target->position() - self->position();
    if (glm::length(toTarget) < 1e-5f) return false;
    const float cosine = glm::dot(glm::normalize(toTarget), glm::normalize(self->forward()));
    const float angle = glm::degrees(std::acos(std::clamp(cosine, -1.f, 1.f)));
    if (angle > fieldOfView * 0.5f) return false;
    // Nothing past the sight range or past the target itself matters.
    rayLength = std::min(sightRange, glm::length(toTarget));
    return true;
}

bool AiSight::IsWithinSight(const engine::Transform* target) const {
    glm::vec3 d(0.f);
    float length = 0.f;
    if (!InViewCone(target, d, length)) return false;
    // Only solid colliders of the layers rays see can hide a target.
    const engine::Transform* self = _aIShooterAgent->transform();
    return engine::Physics::RaycastMeetsFirst(self->position() + self->up() * 0.5f, d, target, length, kSightBlockers,
                                              engine::QueryTriggerInteraction::Ignore);
}

engine::Transform* AiSight::GetFinalEnemyTarget() {
    _finalEnemyTarget.reset();
    if (!_aIShooterAgent) return nullptr;
    const glm::vec3 from = _aIShooterAgent->transform()->position();
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](engine::Transform* t) {
        if (!IsWithinSight(t)) return;
        const float d = glm::distance(from, t->position());
        if (d < best) {
            best = d;
            _finalEnemyTarget = t;
        }
    };
    for (kv_AIShooterAgent* a : Alive(aiPlayers)) consider(a->transform());
    for (kv_PlayerNetwork* p : Alive(realPlayers)) consider(p->transform());
    return _finalEnemyTarget.get();
}

engine::Transform* AiSight::GetFinalEnemyTargetOr(engine::Transform* otherwise) {
    if (!otherwise || !_aIShooterAgent) return GetFinalEnemyTarget();
    const glm::vec3 from = _aIShooterAgent->transform()->position();
    // The full answer is `otherwise` or null when `otherwise` is the one candidate in the cone
    // (and at a distance the choice accepts).
    bool onlyOtherwise = true, inCone = false, raySyncs = false;
    auto look = [&](const engine::Transform* t) {
        glm::vec3 d(0.f);
        float length = 0.f;
        if (!InViewCone(t, d, length)) return;
        inCone = true;
        if (t != otherwise || !(glm::distance(from, t->position()) < std::numeric_limits<float>::infinity()))
            onlyOtherwise = false;
        if (length > 0.f) raySyncs = true; // a ray of no length returns before syncing
    };
    for (kv_AIShooterAgent* a : Alive(aiPlayers)) look(a->transform());
    for (kv_PlayerNetwork* p : Alive(realPlayers)) look(p->transform());
    if (!inCone || !onlyOtherwise) return GetFinalEnemyTarget();
    if (raySyncs) engine::Physics::SyncTransforms();
    _finalEnemyTarget = otherwise;
    return otherwise;
}

// ---- hearing ----

void AiListener::Start() {
    _aIShooterAgent = gameObject()->GetComponentInParent<kv_AIShooterAgent>();
    if (IsMaster()) StartRoutine(ScanLoop());
}

engine::Routine AiListener::ScanLoop() {
    while (gameObject()->activeInHierarchy()) {
        if (BrainRunning(_aIShooterAgent.get())) Scan();
        co_await engine::WaitForSeconds{scanTheRangeAfterEverySecond};
    }
}

void AiListener::Scan() {
    if (!_aIShooterAgent) return;
    PerceptionCandidates found;
    found.Scan(*_aIShooterAgent, transform()->position(), hearingRange, layerMask, true);
    aiPlayers = std::move(found.aiPlayers);
    realPlayers = std::move(found.realPlayers);
    diedPlayers = std::move(found.diedPlayers);
}

engine::Transform* AiListener::GetFinalEnemyTarget() {
    // Without priorities the last target stays.
    if (!priorities.empty()) _finalEnemyTarget = Choose(_finalEnemyTarget.get());
    return _finalEnemyTarget.get();
}

bool AiListener::PreviewFinalEnemyTarget(engine::Transform*& target) const {
    if (priorities.empty()) return false;
    for (HearingType type : priorities)
        if (type != HearingType::Firing && type != HearingType::Movements && type != HearingType::Death) return false;
    target = Choose(nullptr);
    return true;
}

engine::Transform* AiListener::Choose(engine::Transform* last) const {
    const glm::vec3 here = transform()->position();
    auto within = [&](const engine::Transform* t, float range) { return glm::distance(here, t->position()) <= range * listener; };
    for (HearingType type : priorities) {
        engine::Transform* found = nullptr;
        switch (type) {
        case HearingType::Firing: {
            std::vector<kv_AIShooterAgent*> agents;
            std::vector<kv_PlayerNetwork*> players;
            for (kv_AIShooterAgent* a : Alive(aiPlayers)) {
                const auto* holder = HolderOf(a);
                if (holder && holder->isFiring && within(a->transform(), firingDetectionRange)) agents.push_back(a);
            }
            for (kv_PlayerNetwork* p : Alive(realPlayers))
                if (p->FPState == PlayerFPState::Firing && within(p->transform(), firingDetectionRange)) players.push_back(p);
            found = ChooseByPriorities(agents, players);
            break;
        }
        case HearingType::Movements: {
            std::vector<kv_AIShooterAgent*> agents;
            std::vector<kv_PlayerNetwork*> players;
            for (kv_AIShooterAgent* a : Alive(aiPlayers))
                if (glm::length(a->vel) > MovingSpeed && within(a->transform(), movementDetectionRange)) agents.push_back(a);
            for (kv_PlayerNetwork* p : Alive(realPlayers)) {
                const bool moving = p->FPState == PlayerFPState::Idle || p->FPState == PlayerFPState::Running;
                if (moving && within(p->transform(), movementDetectionRange)) players.push_back(p);
            }
            found = ChooseByPriorities(agents, players);
            break;
        }
        case HearingType::Death: {
            float best = std::numeric_limits<float>::infinity();
            for (engine::Transform* body : Alive(diedPlayers))
                if (const float d = glm::distance(here, body->position()); d < best) {
                    best = d;
                    found = body;
                }
            break;
        }
        default: // an unknown kind keeps what was heard before
            found = last;
            break;
        }
        last = found;
        if (found) break;
    }
    return last;
}

engine::Transform* AiListener::ChooseByPriorities(const std::vector<kv_AIShooterAgent*>& agents,
                                                  const std::vector<kv_PlayerNetwork*>& players) const {
    const kv_AIShooterAgent* self = _aIShooterAgent.get();
    const std::string selfName = self ? self->gameObject()->name : std::string();
    const glm::vec3 here = transform()->position();
    for (TargetPriority priority : targetPriorities) {
        engine::Transform* found = nullptr;
        switch (priority) {
        case TargetPriority::DamagedByEnemy: {
            float best = -std::numeric_limits<float>::infinity();
            for (kv_AIShooterAgent* a : agents) {
                const auto* weapon = a->m_Target.get() == (self ? self->transform() : nullptr) ? WeaponOf(a) : nullptr;
                if (weapon && weapon->Damage > best) {
                    best = weapon->Damage;
                    found = a->transform();
                }
            }
            if (found) break;
            best = -std::numeric_limits<float>::infinity();
            for (kv_PlayerNetwork* p : players) {
                float damage = 0.f;
                if (!p->PDM || p->PDM->lastDamageGiverActor != selfName || !PlayerWeaponDamage(p, damage)) continue;
                if (damage > best) {
                    best = damage;
                    found = p->transform();
                }
            }
            break;
        }
        case TargetPriority::AllyDamagedByEnemy: {
            float lowest = std::numeric_limits<float>::infinity();
            for (kv_AIShooterAgent* a : agents) {
                if (a->m_Target.get() == (self ? self->transform() : nullptr) || !a->AIHealth) continue;
                if (static_cast<float>(a->AIHealth->Health) < lowest) {
                    lowest = static_cast<float>(a->AIHealth->Health);
                    found = a->transform();
                }
            }
            if (found) break;
            lowest = std::numeric_limits<float>::infinity();
            for (kv_PlayerNetwork* p : players) {
                if (!p->PDM || p->PDM->lastDamageGiverActor.empty() || p->PDM->lastDamageGiverActor == selfName) continue;
                if (p->PDM->health < lowest) {
                    lowest = p->PDM->health;
                    found = p->transform();
                }
            }
            break;
        }
        case TargetPriority::Nearest: {
            float best = std::numeric_limits<float>::infinity();
            for (kv_AIShooterAgent* a : agents)
                if (const float d = glm::distance(here, a->transform()->position()); d < best) {
                    best = d;
                    found = a->transform();
                }
            for (kv_PlayerNetwork* p : players)
                if (const float d = glm::distance(here, p->transform()->position()); d < best) {
                    best = d;
                    found = p->transform();
                }
            break;
        }
        }
        if (found) return found;
    }
    return nullptr;
}
