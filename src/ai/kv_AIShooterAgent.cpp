/*
 * Gathers an enemy's parts, reacts to hits, works out its attack reach and lets its body fall.
 * Awake fills the references the other methods use and takes name and team from the network view,
 * so it has to come first. A hit passes through OnGetHit to the alerts, the animation events and,
 * unless the weapon type is Knife, to Cover, which steers the navigation agent. Death has two
 * halves: OnDeath informs listeners and stops timed calls, while BotDestroyRpc pushes the ragdoll
 * and later destroys the object on clients that do not own it.
 */
#include "ai/kv_AIShooterAgent.h"

#include <algorithm>

#include "ai/AlertBus.h"
#include "ai/AttackTicketHooks.h"
#include "ai/kv_AIAnimation.h"
#include "ai/kv_AICoverPoint.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_AIWeapon.h"
#include "ai/kv_FighterBrainBT.h"
#include <glm/geometric.hpp>

#include "combat/CombatAnimEventSystem.h"
#include "combat/RagdollSystem.h"
#include "combat/WeaponCollision.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

kv_AIShooterAgent::kv_AIShooterAgent() {
    // Both handlers are registered by name because callers reach them by string: Start through
    // Invoke, and the destruction as a call with a payload.
    RegisterMethod(BotDestroyRpcMethod, [this](const engine::MethodArgs& args) {
        BotDestroyRpc(engine::MethodArg<DestroyData>(args, 0));
    });
    RegisterMethod(SetAIAttackDistanceMethod, [this] { SetAIAttackDistance(); });
    existing_.push_back(this);
    ++teamsVersion_;
}

kv_AIShooterAgent::~kv_AIShooterAgent() {
    const auto it = std::find(existing_.begin(), existing_.end(), this);
    if (it == existing_.end()) return;
    *it = existing_.back();
    // The last entry has just been copied over this one, so removal moves no other element but
    // changes the list's order. When this agent is itself the last, the copy does nothing.
    existing_.pop_back();
    ++teamsVersion_;
}

void kv_AIShooterAgent::Awake() {
    kv_UpdatableBehaviour::Awake();
    Agent = GetComponent<engine::NavMeshAgent>();
    AIHealth = GetComponent<kv_AIShooterHealth>();
    brawlerBrain = GetComponent<kv_FighterBrainBT>();
    Anim = gameObject()->GetComponentInChildren<engine::Animator>(true);
    // Looked up on the animator's own object, so the animator has to be found first.
    if (Anim) cae = Anim->gameObject()->GetComponent<Velqo::Framework::Combat::CombatAnimEventSystem>();
    AIAnim = gameObject()->GetComponentInChildren<kv_AIAnimation>(true);
    AIWeapon = gameObject()->GetComponentInChildren<IEnemyWeapon>(true);
    aiAlertDispatcher = GetComponent<Velqo::Framework::AI::Alert::AlertDispatcher>();
    aiAlertListener = GetComponent<Velqo::Framework::AI::Alert::AlertListener>();
    AIManager = kv_AIMananger::Instance();
    CoverManager = engine::FindObjectOfType<kv_AICovertPointManager>(true);
    mGameMode = GetGameMode();
    platform::NetworkView* view = networkView();
    if (view) {
        const engine::MethodArgs& data = view->InstantiationData();
        // Name and team are taken together or not at all; with fewer than two values the agent
        // keeps the name and team it already had.
        if (data.size() >= 2) {
            _ainame = engine::MethodArg<std::string>(data, 0);
            AITeam = engine::MethodArg<Team>(data, 1, AITeam);
        }
    }
    if (!_ainame.empty()) gameObject()->name = _ainame;
    // Outside a room this client counts as the master, so the roster still learns the view id in
    // offline play.
    const bool master = !platform::NetworkClient::InRoom() || platform::NetworkClient::IsMasterClient();
    if (master && view && AIManager) AIManager->UpdateBotView(this, view->ViewID);
}

void kv_AIShooterAgent::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    kv_EventHandler::onMatchStart.Add({this, &kv_AIShooterAgent::OnMatchStarted});
}

void kv_AIShooterAgent::OnDisable() {
    // Has to name the same object and method as the Add in OnEnable, or a disabled agent would
    // stay subscribed.
    kv_EventHandler::onMatchStart.Remove({this, &kv_AIShooterAgent::OnMatchStarted});
    kv_UpdatableBehaviour::OnDisable();
}

// Until the delayed call runs, CurrentAttackDistance keeps its initial value.
void kv_AIShooterAgent::Start() { Invoke(SetAIAttackDistanceMethod, AttackDistanceDelay); }

void kv_AIShooterAgent::Init() {
    kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    // An agent spawned in mid-match has missed onMatchStart, so the state is read from the timer
    // here. Without a timer the flag becomes false until that event arrives.
    isGameStarted = timer && timer->TimeState == RoomTimeState::Started;
}

void kv_AIShooterAgent::OnUpdate() {
    // After death, or on a client that does not own the agent, vel keeps its last value.
    if (death || !isMine()) return;
    if (Agent) vel = Agent->velocity();
    // The brain drives the campaign's enemies; the kit's shooter logic stops here.
}

void kv_AIShooterAgent::OnDeath() {
    // Listeners run before the cancel, so a timed call that one of them sets on this agent is
    // dropped as well.
    OnShooterAgentDeath.Invoke();
    CancelInvoke();
}

void kv_AIShooterAgent::CheckTargets() {
    if (IsTargetDead(m_Target.get())) m_Target.reset();
}

ITacticsBrain* kv_AIShooterAgent::TacticsBrain() const {
    const engine::Component* held = tacticsBrainComponent_.get();
    // The plain interface pointer cannot tell that its component is gone, so the Ref beside it is
    // tested before the pointer is returned. When no brain is found, each call searches again.
    if (held && !held->IsPendingDestroy()) return tacticsBrain_;
    tacticsBrain_ = GetComponent<ITacticsBrain>();
    tacticsBrainComponent_ = dynamic_cast<engine::Component*>(tacticsBrain_);
    return tacticsBrain_;
}

bool kv_AIShooterAgent::IsTargetDead(const engine::Transform* t) const {
    // Death is read from the object's name, so renaming a dead body without the mark makes it
    // count as alive. A null target is not dead.
    return t && t->gameObject()->name.find(DieMark) != std::string::npos;
}

void kv_AIShooterAgent::SetAIName(const std::string& name) {
    _ainame = name;
    gameObject()->name = name;
}

void kv_AIShooterAgent::BotDestroyRpc(const DestroyData& data) {
    // Only the presence of the key matters; its value is not read.
    if (data.count("instant")) {
        // The master's roster removes the object itself.
        if (!isMine()) Destroy(gameObject());
        return;
    }
    glm::vec3 direction(0.f);
    if (auto it = data.find("direction"); it != data.end())
        if (const auto* d = std::any_cast<glm::vec3>(&it->second)) direction = *d;
    StartRoutine(DestroySequence(direction, data.count("explosion") != 0));
}

// The direction is taken by value because the routine outlives the call and the payload map it
// came from.
engine::Routine kv_AIShooterAgent::DestroySequence(glm::vec3 direction, bool explosion) {
    // Calls arrive at once in the single-player room, so the body is never too late to push.
    PushRagdoll(direction, explosion);
    engine::WaitForSeconds wait{BodyStaysFor};
    co_await wait;
    // On the master the body stays until the roster removes it.
    if (!isMine()) Destroy(gameObject());
}

void kv_AIShooterAgent::PushRagdoll(const glm::vec3& direction, bool explosion) {
    using Velqo::Framework::Combat::BodyPartHandler;
    using Velqo::Framework::Combat::RagdollSystem;
    const glm::vec3 forward = transform()->forward();
    if (GetGameMode() == GameMode::BRAWLER && hitReactingCollider) {
        glm::vec3 sum = -2.f * forward + (forward - glm::vec3(0.f, 0.f, 1.f)) + attackForce.forceDirec() +
                        attackForce.tiltDirec();
        // The sum gives only the direction; the strength is half the magnitude, so 10 gives a
        // force of length 5. A zero sum is left as it is, since normalizing it would divide by
        // zero.
        const glm::vec3 force = (glm::length(sum) > 0.f ? glm::normalize(sum) : sum) * attackForce.magnitude * 0.5f;
        // The struck part takes the push if it has a handler, otherwise the hips do. With neither,
        // the method still returns without any push.
        BodyPartHandler* part = hitReactingCollider->gameObject()->GetComponent<BodyPartHandler>();
        if (!part)
            for (BodyPartHandler* p : gameObject()->GetComponentsInChildren<BodyPartHandler>(true))
                if (p->bodyPart == RagdollSystem::eBodyPart::Hips) {
                    part = p;
                    break;
                }
        if (part) part->GetDamage(force);
        return;
    }
    // Without a struck collider (and in the kit modes) the whole body falls back from where it stood.
    const bool withExplosion = GetGameMode() == GameMode::BRAWLER ? false : explosion;
    if (!AIAnim) AIAnim = gameObject()->GetComponentInChildren<kv_AIAnimation>(true);
    if (AIAnim) {
        AIAnim->Ragdolled(withExplosion, -forward, direction);
        return;
    }
    // A body without the animator driver falls through the framework's ragdoll instead.
    auto* ragdoll = gameObject()->GetComponentInChildren<RagdollSystem>(true);
    if (!ragdoll) return;
    // The strength is 125 with an explosion (875 / 7) and 15 without. BRAWLER mode always takes 15
    // here.
    const glm::vec3 push = withExplosion ? glm::normalize(-forward) * 875.f / 7.f : glm::normalize(-forward) * 15.f;
    ragdoll->Damage(RagdollSystem::eBodyPart::Hips, push);
}

void kv_AIShooterAgent::SetAIAttackDistance() {
    engine::GameObject* weapon = AIWeapon ? AIWeapon->CurrentWeaponObject() : nullptr;
    // A melee type without a weapon object falls through to the bare-handed distance. A weapon
    // object without a hit box logs an error and leaves the distance unchanged.
    if (IsCurrentWeaponMelee() && weapon) {
        if (auto* collision = weapon->GetComponentInChildren<Velqo::Framework::Combat::WeaponCollision>(true))
            CurrentAttackDistance = collision->AttackDistance;
        else
            engine::Debug::LogError("AIWeapon.CurrentWeapon.WeaponObject.GetComponent<WeaponCollision>() == null");
        return;
    }
    CurrentAttackDistance = handFightAttackDistance;
}

GunType kv_AIShooterAgent::GetCurrentWeaponType() const {
    // Knife doubles as the answer for no weapon at all. IsCurrentWeaponMelee leaves it out, so
    // such an enemy gets the bare-handed distance, and OnGetHit skips the cover reaction for it.
    return AIWeapon ? AIWeapon->CurrentWeaponType() : GunType::Knife;
}

bool kv_AIShooterAgent::IsCurrentWeaponMelee() const {
    const GunType t = GetCurrentWeaponType();
    return t == GunType::Danda || t == GunType::Axe || t == GunType::Pipe;
}

bool kv_AIShooterAgent::HasLowHealth() const { return AIHealth && AIHealth->Health < AIHealth->CriticalHealth; }

float kv_AIShooterAgent::Speed() const { return Agent ? Agent->speed : 0.f; }

void kv_AIShooterAgent::SetSpeed(float speed) {
    if (Agent) Agent->speed = speed;
}

float kv_AIShooterAgent::TargetDistance() const {
    // Without a target the distance is 0, so tests for a target too far away come out false.
    return m_Target ? glm::distance(transform()->position(), m_Target->position()) : 0.f;
}

void kv_AIShooterAgent::OnGetHit(const glm::vec3& direction, ::AttackName reaction) {
    LastHitDirection = direction;
    if (aiAlertDispatcher) aiAlertDispatcher->DispatchAlert(Velqo::Framework::AI::Alert::AlertMessage_NeedBackup{});
    if (reaction != ::AttackName::None && cae) cae->TriggerDamageReceivedEvent(reaction);
    if (GetCurrentWeaponType() == GunType::Knife) return;
    switch (AgentState) {
    case AIAgentState::Covering: {
        // Facing the target from cover the kit would fire, which enemies never do here.
        if (!TargetInFront()) Cover(true);
        // The remaining distance is not meaningful while a path is still being computed, hence the
        // pending test first. Without a navigation agent the path counts as done.
        const bool pathDone = !Agent || (!Agent->pathPending() && Agent->remainingDistance() <= Agent->stoppingDistance);
        if (AIHealth && AIHealth->Health <= 50 && pathDone) Cover(true);
        break;
    }
    case AIAgentState::Following:
        // Cover gives up on targets beyond 20 m, so with LookRange at 25 this call clears the
        // target instead of starting a run.
        if (TargetDistance() > LookRange) Cover(false);
        break;
    default: Cover(false); break;
    }
}

bool kv_AIShooterAgent::IsWeaponFiring() const {
    // Another kind of IEnemyWeapon, or none, reads as not firing.
    const auto* weapon = dynamic_cast<const kv_AIShooterWeapon*>(AIWeapon.get());
    return weapon && weapon->isFiring;
}

float kv_AIShooterAgent::CandidateHealth() const { return AIHealth ? static_cast<float>(AIHealth->Health) : 0.f; }

bool kv_AIShooterAgent::TargetInFront() const {
    if (!m_Target) return false;
    const glm::vec3 to = m_Target->position() - transform()->position();
    // Anything in the half-space ahead counts. Facing (0,0,1), an offset of (5,0,1) gives 1 and is
    // in front; (5,0,0) gives 0 and is not.
    return glm::dot(transform()->forward(), to) > 0.f;
}

void kv_AIShooterAgent::Cover(bool overridePoint) {
    if (!Agent) return;
    if (m_Target && TargetDistance() > 20.f) {
        // Too far to bother: drop the target.
        m_Target.reset();
        return;
    }
    // From here a target, if there is one, is within 20 m. Cover is sought first, then the target
    // itself; the forced search at the end is reached only without a target.
    kv_AICovertPointManager* covers = CoverManager.get();
    const glm::vec3 from = transform()->position();
    kv_AICoverPoint* point = nullptr;
    if (covers && m_Target)
        point = overridePoint && CurrentCover ? covers->GetCloseCover(from, CurrentCover.get()) : covers->GetCloseCover(from);
    if (point) {
        CurrentCover = point;
        Agent->stoppingDistance = 0.1f;
        // Walks while the target is ahead and runs when it is behind or exactly to the side.
        Agent->speed = TargetInFront() ? walkSpeed : RunSpeed;
        Agent->isStopped = false;
        Agent->SetDestination(point->position());
        AgentState = AIAgentState::Covering;
        return;
    }
    if (m_Target) {
        Agent->stoppingDistance = 3.f;
        Agent->speed = TargetDistance() <= 20.f ? walkSpeed : RunSpeed;
        Agent->isStopped = false;
        Agent->SetDestination(m_Target->position());
        personal = true;
        AgentState = AIAgentState::Searching;
        return;
    }
    // This branch leaves AgentState and the stopping distance as they were. If no point is found,
    // the agent keeps its current destination.
    point = covers ? covers->GetCloseCoverForced(from) : nullptr;
    if (!point) return;
    CurrentCover = point;
    Agent->speed = engine::Random::value() < 0.5f ? walkSpeed : RunSpeed;
    Agent->isStopped = false;
    Agent->SetDestination(point->position());
}
