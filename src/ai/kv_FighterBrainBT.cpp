/*
 * Decides what one enemy does by running a behaviour tree over a blackboard of its own. Start
 * gathers the components on the master client and either starts the brain at once or leaves it
 * asleep until the player enters its camp; StartBrain and StopBrain build and take down the tree
 * as a pair. While it runs, UpdateRange picks the target and writes the range flags,
 * CheckAttackDistance writes whether a blow can land, and the stance events mark running combat.
 * The tree reads these keys to choose between attacking, following and patrolling. With the ticket
 * system on, an enemy without a ticket waits around the target instead of attacking.
 */
#include "ai/kv_FighterBrainBT.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ai/BossCutsceneBot.h"
#include "ai/kv_AIAnimation.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/AttackTicketSystem.h"
#include "ai/TauntAudioLib.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatStance.h"
#include "combat/CombatStanceManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SessionState.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "engine/media/Audio.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_ObjectPooling.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"

namespace bt = platform::bt;
using Velqo::Framework::Combat::AttackableObject;
using Velqo::Framework::Combat::CombatAnimEventSystem;
using Velqo::Framework::Combat::CombatStanceManager;
using Velqo::Framework::Combat::DamageCause;
using Velqo::Framework::Combat::ICombatStance;

namespace {
constexpr const char* OutOfArenaRoutine = "OutOfArenaGuard";
constexpr float LocomotionDamping = 0.5f;

// A null target counts as not dead, so callers that need a target must test for it separately.
bool IsDeadName(const engine::Transform* t) {
    return t && t->gameObject()->name.find(kv_AIShooterAgent::DieMark) != std::string::npos;
}

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.f;
    return v;
}

// The shared clock runs once per frame, whichever brain gets there first.
// The frame it last ran in is session state: a new engine counts frames from 0 again.
void AdvanceSharedClockOncePerFrame() {
    static engine::SessionValue<std::pair<long, double>> last{{-1, -1.0}};
    const std::pair<long, double> now{engine::Time::frameCount(), engine::Time::timeAsDouble()};
    // The clock is shared by all brains, so without this test ten enemies would advance it ten
    // times a frame and every cooldown and wait would end ten times too early.
    if (now == last.get()) return;
    last.get() = now;
    bt::Clock::Shared().Advance(engine::Time::deltaTime());
}

bool IsMaster() { return !platform::NetworkClient::InRoom() || platform::NetworkClient::IsMasterClient(); }
} // namespace

kv_FighterBrainBT::kv_FighterBrainBT() {
    // Invoke finds its callback by name, so the two delayed calls made in
    // MovementWhileWaitingForTheTicket depend on these registrations.
    RegisterMethod(EnableMovementWhileWaitingMethod, [this] { EnableMovementWhileWaitingForTicket(); });
    RegisterMethod(SetRandomIdleTypeMethod, [this] { SetRandomIdleType(); });
}

kv_FighterBrainBT::~kv_FighterBrainBT() {
    // The tree's timers and observers must not outlive the brain that owns their callbacks.
    if (behaviorTree_) behaviorTree_->Stop();
}

void kv_FighterBrainBT::Awake() { agent = GetComponent<kv_AIShooterAgent>(); }

void kv_FighterBrainBT::Start() {
    if (!IsMaster()) return;
    if (!agent) agent = GetComponent<kv_AIShooterAgent>();
    if (!agent) {
        engine::Debug::LogError("kv_FighterBrainBT: no kv_AIShooterAgent on " + gameObject()->name);
        return;
    }
    AIAnim = agent->AIAnim;
    if (!AIAnim) AIAnim = gameObject()->GetComponentInChildren<kv_AIAnimation>(true);
    if (IsPatrollingDisabled) {
        SetConversationState();
        SetConversation();
        // Makes the first RunTowards leave the conversation pose at once instead of blending out
        // of it.
        firstTimeNormalLoco = true;
    } else {
        SetNormalLocomotion(true);
    }
    audioSource = GetComponent<engine::AudioSource>();
    aiAlertListener = GetComponent<Velqo::Framework::AI::Alert::AlertListener>();
    if (aiAlertListener) aiAlertListener->AlertReceived = {this, &kv_FighterBrainBT::OnAlertReceived};
    agent->OnShooterAgentDeath.Add({this, &kv_FighterBrainBT::OnAgentDeath});
    agentState = AIAgentState::Idle;
    // The starting place is the centre for the range tests in UpdateRange, the patrol and the
    // out-of-arena guard, so it must be taken before the enemy moves.
    homePosition = transform()->position();
    cae = agent->cae;
    if (!cae) cae = gameObject()->GetComponentInChildren<CombatAnimEventSystem>(true);
    cutsceneBot = GetComponent<CutsceneBot>();
    // Two thirds of the follow range: with 15, a waiting enemy closes in once the target is more
    // than 10 away.
    _waitingTicketFollowRange = agent->FollowRange * 2.f / 3.f;

    csm = gameObject()->GetComponentInChildren<CombatStanceManager>(true);
    if (csm) {
        const kv_GameData* data = kv_GameData::Instance();
        csm->Initialize(this, cae.get(), data ? data->CombatRetreatThresholdTimeInSecs : 5.f);
    }
    SubscribeCombatEvents();

    // Saved progress: an enemy the record has dead leaves through the roster.
    const InterfaceRef<IEnemyProgress> progress(FindImplementation<IEnemyProgress>());
    bool alive = true;
    if (progress) {
        const kv_GameData* data = kv_GameData::Instance();
        // The restart setting decides which record counts: the saved progress of the enemy's camp,
        // or the entry under its own name. Without a progress system the enemy counts as alive.
        alive = data && data->RestartLevelOnPlayerRespawn
                    ? progress->IsEnemyAliveBasedOnCampIdCompareToSavedProgress(agent->campId)
                    : progress->IsEnemyAlive(agent->AIName());
    }
    if (!alive) {
        if (kv_AIMananger* roster = kv_AIMananger::Instance()) roster->DestroyBotAsPerTheLastProgress(agent->AIName());
        // Leaves before the brain starts and before the camp event is subscribed, so nothing here
        // can wake an enemy that is being removed.
        return;
    }

    if (!FindImplementation<ICampSite>()) {
        StartBrain();
        ToggleSkinMeshes(true);
    } else {
        const int lastCamp = progress ? progress->GetLastCampIdWithinLastCheckPoint() : 0;
        // Camps up to the last one reached are awake from the start. With the last camp at 3, an
        // enemy of camp 2 starts now, while one of camp 4 stays hidden until PlayerEntersCampSite.
        // Without progress the last camp is 0.
        if (lastCamp >= agent->campId) {
            StartBrain();
            ToggleSkinMeshes(true);
        } else {
            ToggleSkinMeshes(false);
        }
    }
    // Subscribed even when the brain already runs; PlayerEntersCampSite ignores the event while a
    // blackboard exists.
    CampSiteEvents::PlayerEntersCampSite.Add({this, &kv_FighterBrainBT::PlayerEntersCampSite});
    subscribedCampSite_ = true;

    if (progress && agent->AIHealth) progress->GetEnemyHealth(agent->AIName(), agent->AIHealth->Health);
}

void kv_FighterBrainBT::Update() { AdvanceSharedClockOncePerFrame(); }

void kv_FighterBrainBT::OnDestroy() {
    StopBrain();
    if (subscribedCampSite_) CampSiteEvents::PlayerEntersCampSite.Remove({this, &kv_FighterBrainBT::PlayerEntersCampSite});
    subscribedCampSite_ = false;
    const Velqo::Framework::AI::Alert::AlertHandler handler{this, &kv_FighterBrainBT::OnAlertReceived};
    // The listener holds a single handler, so it is cleared only if it is still this brain's and
    // not one set later by someone else.
    if (aiAlertListener && aiAlertListener->AlertReceived == handler) aiAlertListener->AlertReceived = {};
}

// ---------------------------------------------------------------- life of the tree

void kv_FighterBrainBT::StartBrain() {
    // Started already: a second tree would run beside the first and outlive StopBrain.
    if (ownBlackboard_ || !agent) return;
    // The dead stay down; re-entering the camp site must not bring the brain back.
    if (agent->death) return;
    // The boss waits for its entrance, whatever wakes its camp.
    if (cutsceneBot && !cutsceneBot->StartBrain) return;
    sharedBlackboard_ = bt::Blackboard::Shared(SharedBlackboardName);
    ownBlackboard_ = bt::Blackboard::Create(bt::Clock::Shared(), sharedBlackboard_);
    // The keys need values before the tree starts, as its conditions compare them from the first
    // pass on.
    ownBlackboard_->Set(BB_Key_PlayerInRange, false);
    ownBlackboard_->Set(BB_Key_IsDied, false);
    ownBlackboard_->Set(BB_Key_PlayingCombat, false);
    // StopBrain drops both subscriptions, so a brain that is started again has to take them back.
    // On the first start the combat events are normally in place from Start.
    if (!subscribedCombat_) {
        SubscribeCombatEvents();
        agent->OnShooterAgentDeath.Add({this, &kv_FighterBrainBT::OnAgentDeath});
    }
    behaviorTree_ = std::make_unique<bt::Root>(ownBlackboard_, BuildTree());
    behaviorTree_->Start();
    StartRoutine(OutOfArenaRoutine, OutOfArenaGuard());
}

void kv_FighterBrainBT::StopBrain() {
    if (!behaviorTree_) return;
    // The tree stops first, while the blackboards its conditions watch still exist. Clearing
    // ownBlackboard_ afterwards is what lets StartBrain run again, since it takes that pointer as
    // the sign of a running brain.
    behaviorTree_->Stop();
    if (ownBlackboard_) ownBlackboard_->Disable();
    if (sharedBlackboard_) sharedBlackboard_->Disable();
    behaviorTree_.reset();
    ownBlackboard_.reset();
    sharedBlackboard_.reset();
    if (agent) agent->OnShooterAgentDeath.Remove({this, &kv_FighterBrainBT::OnAgentDeath});
    UnsubscribeCombatEvents();
    CancelInvoke();
    StopRoutine(OutOfArenaRoutine);
}

bt::NodePtr kv_FighterBrainBT::BuildTree() {
    using bt::Action;
    using bt::BlackboardCondition;
    using bt::Operator;
    using bt::Result;
    using bt::Selector;
    using bt::Sequence;
    // Turns a yes or no test into a tree node that finishes at once, so a failed test ends the
    // sequence it stands in.
    auto check = [](std::function<bool()> test) {
        return std::make_unique<Action>([test = std::move(test)](bool) { return test() ? Result::Success : Result::Failure; });
    };
    // CheckAttackDistance runs first, so the branches after it see a fresh attack flag. They are
    // tried in order: wait while combat plays, follow when out of reach, then try to attack. The
    // attack sequence can fail by chance: with Aggressiveness 30 about 30 tries in 100 get past
    // that test, and low health stops half of those that remain.
    auto inRange = std::make_unique<BlackboardCondition>(
        BB_Key_PlayerInRange, Operator::IsEqual, true,
        std::make_unique<Sequence>(
            std::make_unique<Action>([this] { CheckAttackDistance(); }),
            std::make_unique<Selector>(
                std::make_unique<BlackboardCondition>(BB_Key_PlayingCombat, Operator::IsEqual, true,
                                                      std::make_unique<bt::WaitUntilStopped>()),
                std::make_unique<BlackboardCondition>(BB_KEY_CanAttack, Operator::IsNotEqual, true,
                                                      std::make_unique<Action>([this] { FollowPlayer(); })),
                std::make_unique<BlackboardCondition>(
                    BB_KEY_CanAttack, Operator::IsEqual, true,
                    std::make_unique<Sequence>(
                        // the target is not in the middle of its own attack
                        check([this] {
                            // Without a target the test fails too, and the attackable component is
                            // optional: a target that has none counts as not attacking.
                            return BB_PlayerTarget && !(BB_PlayerTarget_AttackableObject &&
                                                        BB_PlayerTarget_AttackableObject->IsPlayingCombatAction());
                        }),
                        check([this] { return engine::Random::Range(0, 100) < Aggressiveness; }),
                        check([this] { return !(agent->HasLowHealth() && engine::Random::Range(0, 100) >= 50); }),
                        check([] { return true; }), // buffs: the game has none, so this check always holds
                        std::make_unique<bt::Cooldown>(CoolDownTime, 0.05f,
                                                       std::make_unique<Action>([this](bool) { return Attack(); })),
                        std::make_unique<bt::Wait>(singleAttackTime, 0.025f))),
                std::make_unique<BlackboardCondition>(BB_KEY_CanAttack, Operator::IsEqual, true,
                                                      std::make_unique<Action>([this] {
                                                          // Reached when the attack sequence above has failed.
                                                          // Clearing the flag makes Can_Attack answer false
                                                          // until CheckAttackDistance measures again.
                                                          if (ownBlackboard_) ownBlackboard_->Set(BB_KEY_CanAttack, false);
                                                      })),
                std::make_unique<BlackboardCondition>(BB_Key_RespondingToComms, Operator::IsSet,
                                                      std::make_unique<Action>([] {})))));
    // Patrolling needs both conditions: the target is out of range and no combat stance is
    // playing. The flag handed to RandomPatrol tells it that the tree is cancelling the action.
    auto patrol = std::make_unique<BlackboardCondition>(
        BB_Key_PlayerInRange, Operator::IsEqual, false,
        std::make_unique<BlackboardCondition>(
            BB_Key_PlayingCombat, Operator::IsNotEqual, true,
            std::make_unique<Sequence>(std::make_unique<Action>([this](bool cancel) { return RandomPatrol(cancel); }))));
    // The service encloses both branches, so the values UpdateRange writes decide which of them
    // may run. The death condition sits above them and shuts out fighting and patrolling together.
    return std::make_unique<bt::Service>(
        [this] { UpdateRange(); },
        std::make_unique<BlackboardCondition>(BB_Key_IsDied, Operator::IsNotEqual, true,
                                              std::make_unique<Selector>(std::move(inRange), std::move(patrol))));
}

void kv_FighterBrainBT::SubscribeCombatEvents() {
    // The flag keeps the handlers from being added twice. Without an event system it stays false,
    // so a later call can still subscribe.
    if (subscribedCombat_ || !cae) return;
    cae->OnDamageReceived.Add({this, &kv_FighterBrainBT::OnDamageReceived});
    cae->OnCombatStanceStarted.Add({this, &kv_FighterBrainBT::OnStanceStarted});
    cae->OnCombatStanceFinished.Add({this, &kv_FighterBrainBT::OnStanceFinished});
    subscribedCombat_ = true;
}

void kv_FighterBrainBT::UnsubscribeCombatEvents() {
    if (!subscribedCombat_) return;
    if (cae) {
        cae->OnDamageReceived.Remove({this, &kv_FighterBrainBT::OnDamageReceived});
        cae->OnCombatStanceStarted.Remove({this, &kv_FighterBrainBT::OnStanceStarted});
        cae->OnCombatStanceFinished.Remove({this, &kv_FighterBrainBT::OnStanceFinished});
    }
    subscribedCombat_ = false;
}

void kv_FighterBrainBT::PlayerEntersCampSite(int campId) {
    // An existing blackboard means the brain already runs, so entering the camp again changes
    // nothing.
    if (!agent || campId != agent->campId || ownBlackboard_) return;
    if (agent->death) return; // nothing to wake
    StartBrain();
    ToggleSkinMeshes(true);
}

void kv_FighterBrainBT::ToggleSkinMeshes(bool enable) {
    // The boss stays hidden until its entrance.
    if (enable && cutsceneBot && !cutsceneBot->BotVisibility) return;
    bodyVisible = enable;
}

void kv_FighterBrainBT::AlertAIAsAllyHasDetectedTheEnemy(engine::Transform* target) {
    engine::Debug::Log("AlertAIAsAllyHasDetectedTheEnemy");
    // UpdateRange treats this target as in range at any distance until the enemy has come within
    // its follow range, which is how an ally's alert draws it in from afar.
    _overridenTarget = target;
}

void kv_FighterBrainBT::PlayDeathTauntDialoug() {
    if (!tauntAudioLib || !audioSource) return;
    audioSource->Stop();
    audioSource->loop = false;
    audioSource->clip = tauntAudioLib->GetRandomPlayerDeathTaunts();
    audioSource->Play();
}

void kv_FighterBrainBT::UpdateLastCombatPlayedTS(float value) {
    if (csm) csm->UpdateLastCombatPlayedTS(value);
}

engine::Routine kv_FighterBrainBT::OutOfArenaGuard() {
    for (;;) {
        engine::WaitForSeconds wait{OutOfArenaCheckInterval};
        co_await wait;
        if (!agent || agent->death || !gameObject()->activeInHierarchy()) continue;
        // With a LosseRange of 20 the enemy is given up beyond 40 from its starting place. The
        // damage equals the health left, so Health lands on 0 and the normal death sequence runs.
        // Team::All is passed so the blow is not taken for one from the enemy's own team in the
        // team modes.
        if (glm::distance(transform()->position(), homePosition) > 2.f * agent->LosseRange) {
            // Dealt as the player's blow, so it counts as the player's kill.
            if (kv_AIShooterHealth* health = agent->AIHealth.get())
                health->DoDamage(health->Health, AttackableObject::MeleeWeaponName, glm::vec3(0.f),
                                 kv_GameManager::LocalPlayerViewID, false, Team::All, false, 0, AttackName::None);
            // One blow is enough, so the routine ends instead of checking a dead enemy again.
            co_return;
        }
    }
}

// ---------------------------------------------------------------- queries

bool kv_FighterBrainBT::IsEngagedInCombat() const { return csm && csm->IsEngagedInCombat(); }
bool kv_FighterBrainBT::IsPlayerInRange() const {
    // The blackboard exists only between StartBrain and StopBrain, so a sleeping or stopped brain
    // answers false.
    return ownBlackboard_ && ownBlackboard_->Get<bool>(BB_Key_PlayerInRange);
}
bool kv_FighterBrainBT::Can_Attack() const { return ownBlackboard_ && ownBlackboard_->Get<bool>(BB_KEY_CanAttack); }
bool kv_FighterBrainBT::IsPlayingKnockedOutReaction() const { return csm && csm->IsGrounded(); }

Velqo::Framework::AI::BrawlerAIType kv_FighterBrainBT::GetBrawlerAIType() const {
    return agent ? agent->brawlerAIType : Velqo::Framework::AI::BrawlerAIType::Scouts;
}

glm::vec3 kv_FighterBrainBT::position() const { return transform()->position(); }

// Measures to the last destination set by WalkTowards or RunTowards, not to the player;
// RandomPatrol uses it to see how much of its walk is left.
float kv_FighterBrainBT::TargetDistance() const { return glm::distance(transform()->position(), BB_TargetPos); }

bool kv_FighterBrainBT::IsAlive() const { return agent && !agent->death; }

void kv_FighterBrainBT::SetOverrideRun(bool run) {
    if (!AIAnim && agent) AIAnim = agent->AIAnim;
    if (AIAnim) AIAnim->overrideRun = run;
}

Velqo::Framework::AI::AIAttackTicketSystem* kv_FighterBrainBT::TicketQueries() const {
    kv_AIMananger* roster = kv_AIMananger::Instance();
    if (roster && roster->AIAttackTicketSystem_) return roster->AIAttackTicketSystem_.get();
    // Without a roster that knows the ticket system, the whole scene is searched on each call.
    return engine::FindObjectOfType<Velqo::Framework::AI::AIAttackTicketSystem>();
}

// Found once; a missing resting system is looked for again at most once a second.
IPlayerRestingState* kv_FighterBrainBT::RestingState() {
    if (!restingState_ && engine::Time::time() >= nextRestingLookup_) {
        restingState_ = FindImplementation<IPlayerRestingState>();
        nextRestingLookup_ = engine::Time::time() + 1.f;
    }
    return restingState_.get();
}

bool kv_FighterBrainBT::TicketSystemOn() const {
    const kv_GameData* data = kv_GameData::Instance();
    return data && data->enemyAttackTicketSystem;
}

engine::NavMeshAgent* kv_FighterBrainBT::NavAgent() { return agent ? agent->Agent.get() : nullptr; }

engine::Animator* kv_FighterBrainBT::animator() const { return agent ? agent->Anim.get() : nullptr; }

// ---------------------------------------------------------------- range and attack

void kv_FighterBrainBT::UpdateRange() {
    if (!agent || !ownBlackboard_) return;
    // While a stance plays, target and range stay as they were and the enemy merely keeps facing
    // its target, unless it is knocked down. The blackboard is not written on this path.
    if (csm && csm->IsPlayingCombat()) {
        SetCombatLocomotion();
        if (BB_PlayerTarget && !IsPlayingKnockedOutReaction()) LookAtTarget();
        return;
    }
    const kv_GameData* data = kv_GameData::Instance();
    engine::Transform* target = nullptr;
    bool inRange = false;
    if (_overridenTarget) {
        target = _overridenTarget.get();
        // Close enough to judge for itself: the handed-over target is dropped and the pass ends
        // with the blackboard unchanged, so the next one goes by the senses.
        if (glm::distance(transform()->position(), target->position()) < agent->FollowRange) {
            _overridenTarget.reset();
            return;
        }
        inRange = true;
    } else {
        target = SensedTarget();
        // A target out of sight is kept rather than lost; it is given up when its name carries the
        // death mark.
        if (!target) target = BB_PlayerTarget.get();
        if (IsDeadName(target)) target = nullptr;
        if (target) {
            // A newly noticed target is announced to the roster once, as the comparison fails
            // after BB_PlayerTarget has taken it over. It also becomes this brain's own override,
            // so the enemy goes for it from any distance.
            if (data && data->enemyAttackOrderSystem && target != BB_PlayerTarget.get()) {
                _overridenTarget = target;
                if (kv_AIMananger* roster = kv_AIMananger::Instance())
                    roster->AIHasSpottedAnEnemy(this, target, agent->campId);
            }
            const auto* tickets = TicketQueries();
            // Asked only when the answer matters (it scans every holder), at most once.
            int anyEngagedAnswer = -1;
            auto anyEngaged = [&] {
                if (anyEngagedAnswer < 0) anyEngagedAnswer = tickets && tickets->IsAnyAIEngagedInCombat() ? 1 : 0;
                return anyEngagedAnswer == 1;
            };
            // Measured from the enemy's starting place, not from where it stands, so the player
            // leaves the fight by leaving the area.
            const float d = glm::distance(target->position(), homePosition);
            bool engaged = agent->hasAttackTicket || agent->waitingForAttackTicket;
            if (!engaged) {
                // The area grows while any enemy is fighting. With a patrol radius of 8 and a
                // LosseRange of 20, a player 15 from the post is noticed by this test only during
                // a fight.
                const float r = anyEngaged() ? agent->LosseRange : agent->PatrolRadius;
                const float own = glm::distance(transform()->position(), homePosition);
                // Compares how far target and enemy each are from the starting place. With the
                // target at 18, the enemy at 12 and a FollowRange of 10, the difference of 6
                // engages it although 18 is outside the patrol radius.
                engaged = d < r || std::abs(d - own) < agent->FollowRange;
            }
            // Even an engaged enemy gives up at LosseRange, unless some enemy is in combat.
            inRange = engaged && (d < agent->LosseRange || anyEngaged());
        }
    }
    // Replaces whatever target the agent held, including one set by the health component after a
    // hit.
    agent->m_Target = target;
    ownBlackboard_->Set(BB_Key_IsDied, agent->death);
    if (data && data->CampfireRestingMechanic) {
        // A resting player is out of range for everyone, while the target itself is kept, so the
        // chase can resume afterwards.
        if (IPlayerRestingState* resting = RestingState(); resting && resting->IsPlayerResting()) inRange = false;
    }
    ownBlackboard_->Set(BB_Key_PlayerInRange, inRange);
    if (target != BB_PlayerTarget.get()) {
        BB_PlayerTarget = target;
        // Looked up when the target changes and not on every pass. It must change together with
        // BB_PlayerTarget, or the tree would ask the old target whether it is attacking.
        BB_PlayerTarget_AttackableObject = target ? target->gameObject()->GetComponent<AttackableObject>() : nullptr;
    }
    // With root motion the animation moves the body, so the navigation velocity is cleared to keep
    // the two from adding up.
    if (agent->Anim && agent->Anim->applyRootMotion)
        if (engine::NavMeshAgent* nav = NavAgent(); nav && nav->isOnNavMesh()) nav->SetVelocity(glm::vec3(0.f));
    if (inRange && !IsPlayingKnockedOutReaction()) LookAtTarget();
    ownBlackboard_->Set(BB_Key_PlayingCombat, csm && csm->IsPlayingCombat());
}

engine::Transform* kv_FighterBrainBT::SensedTarget() {
    const float now = engine::Time::time();
    if (!sensesFound_) {
        // Collected once; a sense added to the enemy later is not asked.
        for (IEnemySense* sense : gameObject()->GetComponentsInChildren<IEnemySense>(true)) senses_.emplace_back(sense);
        sensesFound_ = true;
        // Each brain asks at its own phase, so a crowd's sight rays spread over the frames.
        nextSensing_ = now + SenseInterval * static_cast<float>(GetInstanceID() % kSensePhases) / kSensePhases;
    } else if (now < nextSensing_) {
        // Between two readings the last answer stands, so a target can be noticed or lost up to
        // one interval late.
        return sensed_.get();
    } else {
        // Adding the interval to the planned time keeps this brain's phase, while the lower limit
        // stops missed readings from piling up. With an interval of 0.2 and a plan of 1.0, a
        // reading at 1.05 plans 1.2, but one at 2.0 plans 2.0.
        nextSensing_ = std::max(nextSensing_ + SenseInterval, now);
    }
    sensed_.reset();
    // The first sense with an answer wins. A sense is told what the senses after it would
    // settle on when they can tell without settling, so it may skip a test that cannot
    // change the outcome.
    for (size_t i = 0; i < senses_.size(); ++i) {
        const IEnemySense* sense = senses_[i].get();
        if (!sense) continue;
        engine::Transform* later = nullptr;
        engine::Transform* t = PreviewSenses(i + 1, later) ? sense->FinalEnemyTargetOr(later) : sense->FinalEnemyTarget();
        if (t) {
            sensed_ = t;
            break;
        }
    }
    return sensed_.get();
}

// False means that a later sense cannot tell in advance, and target is then of no use. True with a
// null target means that the remaining senses would find nobody; for the last sense this holds at
// once, as the loop is empty.
bool kv_FighterBrainBT::PreviewSenses(size_t from, engine::Transform*& target) const {
    target = nullptr;
    for (size_t i = from; i < senses_.size(); ++i) {
        const IEnemySense* sense = senses_[i].get();
        if (!sense) continue;
        if (!sense->PreviewFinalEnemyTarget(target)) return false;
        if (target) return true;
    }
    return true;
}

void kv_FighterBrainBT::CheckAttackDistance() {
    if (!ownBlackboard_) return;
    if (!BB_PlayerTarget) {
        ownBlackboard_->Set(BB_KEY_CanAttack, false);
        return;
    }
    // Meeting a target ends the conversation at the post for good, so the enemy patrols normally
    // once the target is lost.
    IsPatrollingDisabled = false;
    const glm::vec3 from = transform()->position();
    if (glm::distance(from, BB_PlayerTarget->position()) < agent->CurrentAttackDistance) {
        agent->SetSpeed(agent->walkSpeed);
        // Stops the walk within reach; FollowPlayer releases it when the target moves away again.
        if (engine::NavMeshAgent* nav = NavAgent()) nav->isStopped = true;
        ownBlackboard_->Set(BB_KEY_CanAttack, true);
    } else {
        ownBlackboard_->Set(BB_KEY_CanAttack, false);
    }
}

// Measures at the moment of asking instead of reading the blackboard flag. Combos need this,
// because UpdateRange leaves early while a stance plays and the flag may be old.
bool kv_FighterBrainBT::CanAttack() const {
    return BB_PlayerTarget && !IsDeadName(BB_PlayerTarget.get()) &&
           glm::distance(transform()->position(), BB_PlayerTarget->position()) < agent->CurrentAttackDistance;
}

bt::Result kv_FighterBrainBT::Attack() {
    // Failing here lets the tree move on to its other branches instead of waiting on an attack
    // that is not allowed.
    if (TicketSystemOn() && !agent->hasAttackTicket) return bt::Result::Failure;
    agentState = AIAgentState::Attacking;
    if (engine::NavMeshAgent* nav = NavAgent()) nav->isStopped = true;
    AttackName stance = AttackName::Tap;
    switch (agent->GetCurrentWeaponType()) {
    case GunType::Danda: stance = AttackName::Tap_Weapon_Club; break;
    case GunType::Axe: stance = AttackName::Tap_Weapon_Axe; break;
    case GunType::Pipe: stance = AttackName::Tap_Weapon_Pipe; break;
    default: break;
    }
    if (csm) csm->Play(stance, false);
    // Success means the blow was asked for, not that it has finished; OnStanceStarted and
    // OnStanceFinished report its course.
    return bt::Result::Success;
}

void kv_FighterBrainBT::OnDamageReceived(AttackName reaction) {
    if (!csm || !agent) return;
    csm->Play(GetReactionFor(reaction, agent->IsCurrentWeaponMelee()), true);
}

void kv_FighterBrainBT::OnStanceStarted(const ICombatStance*) {
    // The check matters because a stance can still start or end after death or after StopBrain,
    // when the blackboard is gone.
    if (IsAlive() && ownBlackboard_) ownBlackboard_->Set(BB_Key_PlayingCombat, true);
}

void kv_FighterBrainBT::OnStanceFinished(const ICombatStance*) {
    if (IsAlive() && ownBlackboard_) ownBlackboard_->Set(BB_Key_PlayingCombat, false);
}

// ---------------------------------------------------------------- combat controller

bool kv_FighterBrainBT::CanContinueComboStreak(const ICombatStance&) { return IsAlive() && CanAttack(); }

void kv_FighterBrainBT::ReduceStaminCost(int) {
    // Enemies have no stamina; reaching this is a wiring fault.
    engine::Debug::LogError("kv_FighterBrainBT.ReduceStaminCost is not implemented: enemies have no stamina");
}

void kv_FighterBrainBT::ApplyDamage(AttackableObject* enemy, int damage,
                                    const Velqo::Framework::Combat::AttackAnimationData& data, const glm::vec3& hitPos,
                                    engine::Collider* hitCollider) {
    if (!enemy) return;
    damageData.Damage = damage;
    // The hit point is stored in the Direction field, so whoever reads it gets a position in the
    // world here.
    damageData.Direction = hitPos;
    damageData.Cause = enemy->IsBot() ? DamageCause::Bot : DamageCause::Player;
    damageData.DamageCauser = transform();
    if (kv_ObjectPooling* pool = kv_ObjectPooling::Instance()) pool->Instantiate("hitdust", hitPos, glm::quat(1, 0, 0, 0));
    enemy->ApplyDamage(damageData, kv_RoomBehaviour::myTeam(), data.opponentReaction, enemy->IsBlockingEnabled(),
                       hitCollider);
}

// ---------------------------------------------------------------- locomotion

void kv_FighterBrainBT::SetNormalLocomotion(bool enableBlending) {
    engine::Animator* anim = animator();
    if (!anim) return;
    // The weapon decides between two poses of the same kind, so this is asked anew on each call
    // and follows a weapon that arrives late.
    const float value = agent && agent->IsCurrentWeaponMelee() ? NORMAL_LOCO_WITH_WEAPON : NORMAL_LOCO;
    if (enableBlending)
        anim->SetFloat(combatStateKey_, value, LocomotionDamping, engine::Time::deltaTime());
    else
        anim->SetFloat(combatStateKey_, value);
}

void kv_FighterBrainBT::SetCombatLocomotion() {
    if (!agent) return;
    // Half a unit slower than walking: 2.0 becomes 1.5. WalkTowards sets the full walking speed
    // again, so the slower pace lasts only until the next walk is ordered.
    agent->SetSpeed(agent->walkSpeed - 0.5f);
    if (engine::Animator* anim = animator())
        anim->SetFloat(combatStateKey_, agent->IsCurrentWeaponMelee() ? COMBAT_LOCO_WITH_WEAPON : COMBAT_LOCO,
                       LocomotionDamping, engine::Time::deltaTime());
}

void kv_FighterBrainBT::SetConversationState() {
    if (engine::Animator* anim = animator()) anim->SetFloat(combatStateKey_, IDLE_CONVERSATION);
}

void kv_FighterBrainBT::SetConversation() {
    // The upper bound is excluded, so the type is 0, 1, 2 or 3.
    if (engine::Animator* anim = animator())
        anim->SetFloat("ConversationType", static_cast<float>(engine::Random::Range(0, 4)));
}

void kv_FighterBrainBT::LookAt(const glm::vec3& targetPos, bool smooth) {
    const glm::vec3 dir = Flat(targetPos - transform()->position());
    // A target straight above, below or at the same spot leaves no direction on the ground, and
    // normalizing a zero vector would give an invalid rotation.
    if (glm::length(dir) <= 0.f) return;
    const glm::quat look = engine::LookRotation(glm::normalize(dir));
    if (smooth) {
        // The share of the turn made this frame: a frame of 0.02 s at the rate 6 turns 12 percent
        // of the way. The cap keeps a long frame from turning past the target, as 0.25 s would
        // give 1.5.
        const float t = std::min(1.f, engine::Time::deltaTime() * (agent ? agent->RotationLerp : 6.f));
        transform()->SetRotation(glm::slerp(transform()->rotation(), look, t));
    } else {
        transform()->SetRotation(look);
    }
}

void kv_FighterBrainBT::LookAtTarget() {
    if (BB_PlayerTarget) LookAt(BB_PlayerTarget->position(), true);
}

void kv_FighterBrainBT::SetDestination(const glm::vec3& p, float stop) {
    engine::NavMeshAgent* nav = NavAgent();
    if (!nav || agent->IsStaticBot) return;
    // Enabled before the stop flag, the stopping distance and the destination are set, so that
    // they reach an active navigation agent.
    nav->SetEnabled(true);
    nav->isStopped = false;
    nav->stoppingDistance = stop;
    nav->SetDestination(p);
    nav->autoBraking = true;
}

void kv_FighterBrainBT::WalkTowards(const glm::vec3& to, float stop, bool lookAt) {
    SetOverrideRun(false);
    agent->SetSpeed(agent->walkSpeed);
    if (lookAt) LookAt(to, true);
    // Moves the goal to the navigation mesh within 10 units; if none is found, the raw point is
    // used.
    const glm::vec3 snapped = engine::NavMesh::SamplePosition(to, 10.f).value_or(to);
    SetDestination(snapped, stop);
    // Holds the snapped point, the one the enemy really heads for, because the arrival tests
    // compare against it.
    BB_TargetPos = snapped;
}

void kv_FighterBrainBT::RunTowards(const glm::vec3& to, float stop, bool lookAt) {
    // The first chase after standing in conversation switches the pose without blending and lets
    // patrolling begin again; later ones blend.
    if (firstTimeNormalLoco) {
        SetNormalLocomotion(false);
        IsPatrollingDisabled = false;
        firstTimeNormalLoco = false;
    } else {
        SetNormalLocomotion(true);
    }
    SetOverrideRun(true);
    agent->SetSpeed(agent->RunSpeed);
    if (lookAt) LookAt(to, true);
    // The search radius is the attack distance, so a point found on the mesh still lies within
    // reach of the goal.
    const glm::vec3 snapped = engine::NavMesh::SamplePosition(to, agent->CurrentAttackDistance).value_or(to);
    if (engine::NavMeshAgent* nav = NavAgent(); nav && !agent->IsStaticBot) {
        nav->SetEnabled(true);
        nav->isStopped = false;
    }
    SetDestination(snapped, stop);
    BB_TargetPos = snapped;
}

void kv_FighterBrainBT::FollowPlayer() {
    if (!agent || agent->IsStaticBot) return;
    if (engine::NavMeshAgent* nav = NavAgent()) {
        // Undoes the stop set by CheckAttackDistance or Attack; otherwise the enemy would stay
        // frozen when the target steps back.
        nav->isStopped = false;
        nav->SetEnabled(true);
    }
    agentState = AIAgentState::Following;
    if (!BB_PlayerTarget) return;
    engine::Transform* target = BB_PlayerTarget.get();
    if (TicketSystemOn()) {
        // Without a ticket the enemy circles at its waiting place instead of closing in.
        if (!agent->hasAttackTicket) {
            MovementWhileWaitingForTheTicket(target);
            return;
        }
        // A ticket holder runs while the gap is large and covers the rest at a walk in its
        // fighting pose.
        if (glm::distance(transform()->position(), target->position()) > agent->MaxGapBeforeRunToWalk) {
            RunTowards(target->position(), 0.f, true);
            return;
        }
        SetCombatLocomotion();
    }
    WalkTowards(target->position(), 0.f, true);
}

glm::vec3 kv_FighterBrainBT::WaitingSpot(const engine::Transform& target, const glm::vec3& slot, bool randomOffset,
                                         float minDistance) {
    const glm::vec3 centre = target.position();
    const glm::quat frame = target.rotation();
    // The slot is turned by the target's rotation, so it stays on the same side of the target: a
    // slot of (0, 0, 3) lies 3 in front of wherever the target faces.
    glm::vec3 spot = centre + frame * slot;
    if (!randomOffset) return spot;
    for (int tries = 0; tries < MaxWaitingSpotTries; ++tries) {
        const glm::vec3 offset(engine::Random::Range(-1.f, 1.f), 0.f, engine::Random::Range(-1.f, 1.f));
        spot = centre + frame * (slot + offset);
        // Accepts the first draw that is not too close. The number of tries is limited, because a
        // slot near the target could otherwise keep failing.
        if (glm::distance(spot, centre) >= minDistance) return spot;
    }
    // Unlucky draws (or a slot at the target itself): push the spot straight out.
    glm::vec3 out = Flat(spot - centre);
    // Almost no sideways distance left means no direction to push in, so the target's forward is
    // used.
    if (glm::length(out) < 1e-4f) out = frame * glm::vec3(0.f, 0.f, 1.f);
    // Keeps the direction and stretches the distance to the minimum: a spot at (0.3, 0, 0.4) from
    // the centre with a minimum of 2 ends at (1.2, 0, 1.6).
    return centre + glm::normalize(Flat(out)) * minDistance;
}

void kv_FighterBrainBT::MovementWhileWaitingForTheTicket(engine::Transform* tr) {
    if (!tr) return;
    const bool allowed = _canMoveWhileWaitingForTheTicket && canMoveFromTicketSystem;
    const glm::vec3 here = transform()->position();
    if (allowed && glm::distance(here, tr->position()) > _waitingTicketFollowRange) {
        // Aims just one unit ahead and is renewed on each pass, so the enemy halts soon after it
        // is near enough instead of running up to the target.
        RunTowards(here + glm::normalize(Flat(tr->position() - here)), 0.f, true);
        return;
    }
    if (!agent->waitingForAttackTicket) return;
    SetCombatLocomotion();
    LookAtTarget();
    engine::NavMeshAgent* nav = NavAgent();
    const bool arrived = glm::distance(here, BB_TargetPos) < 0.5f;
    const bool noPath = !nav || !nav->hasPath() || nav->isPathStale();
    // A new place is chosen once the last walk has ended or lost its path, and while both movement
    // flags are open.
    if (!(arrived || noPath) || !allowed) return;
    Invoke(SetRandomIdleTypeMethod, 3.f);
    // Both flags close with the move. EnableMovementWhileWaitingForTicket reopens the first one
    // only, so another move also needs canMoveFromTicketSystem to be set again.
    _canMoveWhileWaitingForTheTicket = false;
    canMoveFromTicketSystem = false;
    const auto* tickets = TicketQueries();
    const bool randomOffset = tickets && tickets->RandomOffsetDuringMovementsWhileWaiting();
    const glm::vec3 spot =
        WaitingSpot(*tr, agent->waitingForAttackTicketPosition, randomOffset, agent->CurrentAttackDistance);
    // No turn towards the spot, so the enemy keeps its eyes on the target while it changes place.
    WalkTowards(spot, 0.25f, false);
    const int a = engine::Random::Range(3, 6);
    const int b = engine::Random::Range(1, 5);
    // The draws give 3 to 5 and 1 to 4, so the pause lasts from 3 + 1/3 to 5 + 4/3, about 3.3 to
    // 6.3 seconds. The fraction keeps waiting enemies from moving in step.
    Invoke(EnableMovementWhileWaitingMethod, static_cast<float>(a) + static_cast<float>(b) / 3.f);
}

void kv_FighterBrainBT::EnableMovementWhileWaitingForTicket() {
    if (IsAlive() && !TauntCompleted) {
        // Each call has a chance of one in four; a miss raises the count, and once that reaches 6
        // the taunt is certain.
        if (count > 5 || engine::Random::value() > 0.75f)
            PlayTauntDialoug();
        else
            ++count;
    }
    // Outside the check, so movement is released whether or not a taunt was due.
    _canMoveWhileWaitingForTheTicket = true;
}

void kv_FighterBrainBT::SetRandomIdleType() {
    engine::Animator* anim = animator();
    if (!anim) {
        engine::Debug::LogError("AI Unable to find Animator reference");
        return;
    }
    anim->SetFloat("IdleType", 0.f);
}

void kv_FighterBrainBT::StopMovementStartedDuringCombat() {
    if (!behaviorTree_) return;
    // Makes the present place the goal, so the arrival test passes at once. With both flags open,
    // the next waiting pass can pick a new spot without first finishing the interrupted walk.
    BB_TargetPos = transform()->position();
    _canMoveWhileWaitingForTheTicket = true;
    canMoveFromTicketSystem = true;
}

bt::Result kv_FighterBrainBT::RandomPatrol(bool shouldCancel) {
    if (IsPatrollingDisabled)
        SetConversationState();
    else
        SetNormalLocomotion(true);
    engine::NavMeshAgent* nav = NavAgent();
    const bool targetBusy = BB_PlayerTarget_AttackableObject && BB_PlayerTarget_AttackableObject->IsPlayingCombatAction();
    // A cancelled, static or conversing enemy does not patrol, nor does a ticket holder during its
    // own stance or the target's attack. The pose above is set before this test, so it is kept up
    // for them too.
    if (shouldCancel || !nav || (agent->hasAttackTicket && ((csm && csm->IsPlayingCombat()) || targetBusy)) ||
        agent->IsStaticBot || IsPatrollingDisabled)
        return bt::Result::Failure;
    // A path still being computed is left alone, or it would be replaced before it is ready. The
    // limit of 2 is wider than the stopping distance of 1 used below, so the next point is chosen
    // before the enemy comes to a halt.
    if (!nav->pathPending() && (!nav->hasPath() || nav->isPathStale() || nav->isStopped || TargetDistance() < 2.f ||
                                agentState != AIAgentState::Patroling)) {
        const InterfaceRef<IPatrolPointSource> points(FindImplementation<IPatrolPointSource>());
        const glm::vec3 selected = ownBlackboard_ ? ownBlackboard_->Get<glm::vec3>(BB_Key_SelectedWP) : glm::vec3(0.f);
        const std::optional<glm::vec3> point =
            points ? points->GetPatrolPoint(agent->campId, homePosition, findNextPatrolRadius, selected) : std::nullopt;
        // Without waypoints there is nowhere to walk: stand at the post.
        if (!point) return bt::Result::Failure;
        nav->ResetPath();
        nav->updateRotation = true;
        const glm::vec3 snapped = engine::NavMesh::SamplePosition(*point, agent->PatrolRadius).value_or(*point);
        // Stores the point as the source gave it, not the snapped one, because it is handed back
        // to the source when the next point is asked for.
        if (ownBlackboard_) ownBlackboard_->Set(BB_Key_SelectedWP, *point);
        WalkTowards(snapped, 1.f, true);
        agentState = AIAgentState::Patroling;
        return bt::Result::Success;
    }
    // On the way the enemy faces the next corner of its path. Failure here does not stop the walk:
    // the navigation agent carries on, and the tree comes back to check.
    LookAt(nav->steeringTarget(), true);
    return bt::Result::Failure;
}
