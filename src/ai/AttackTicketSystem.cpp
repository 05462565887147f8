/*
 * Limits how many enemies attack at once by handing out tickets, and gives the others places to
 * wait on two rings around their target. The assignment loop, begun by StartAttackTicketSystem,
 * clears out the dead, updates holders and waiters, and fills free tickets at random. Loops begun
 * in Start move waiters between rings and renew their permission to move. The agents' flags, the
 * two lists and slotHolds_ describe one shared state, so changes to it should go through the
 * assign and remove methods. Kill and player death events take tickets back between rounds.
 */
#include "ai/AttackTicketSystem.h"

#include <algorithm>
#include <random>
#include <string>

#include "ai/AttackTicketHooks.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "framework/match/kv_EventHandler.h"

namespace Velqo::Framework::AI {

namespace {
template <class T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == item; });
}
template <class T>
void EraseItem(std::vector<engine::Ref<T>>& list, const T* item) {
    std::erase_if(list, [&](const auto& r) { return r.get() == item; });
}
// The two overloads let Members be built from plain pointers and from Refs alike.
const kv_AIShooterAgent* Raw(const kv_AIShooterAgent* a) { return a; }
const kv_AIShooterAgent* Raw(const engine::Ref<kv_AIShooterAgent>& r) { return r.get(); }
// Membership in `list` as of now, asked many times without going through the list each time.
class Members {
public:
    template <class List>
    explicit Members(const List& list) {
        // Copies the pointers once and sorts them, because the binary search in Has needs sorted
        // data. Later changes to the source list don't show up here.
        for (const auto& item : list) items_.push_back(Raw(item));
        std::sort(items_.begin(), items_.end());
    }
    bool Has(const kv_AIShooterAgent* a) const { return std::binary_search(items_.begin(), items_.end(), a); }
    // Inserting at the upper bound keeps the order that Has depends on, with no new sort.
    void Add(const kv_AIShooterAgent* a) { items_.insert(std::upper_bound(items_.begin(), items_.end(), a), a); }

private:
    std::vector<const kv_AIShooterAgent*> items_;
};
} // namespace

// Called from several places because a slot may be asked for before Start has run. Existing rings
// are kept, so changing the sizes afterwards has no effect. Sizes of 4 and 3 with a multiplier of
// 1.5 give an outer ring of 6 by 4.5.
void AIAttackTicketSystem::BuildRings() {
    if (!ellipse) ellipse = std::make_unique<Ellipse>(ellipseXSize, ellipseYSize, SlotsPerRing, true);
    if (!outerEllipse)
        outerEllipse = std::make_unique<Ellipse>(ellipseXSize * outerEllipseMultiplier,
                                                 ellipseYSize * outerEllipseMultiplier, SlotsPerRing, true);
}

void AIAttackTicketSystem::Start() {
    BuildRings();
    if (!subscribed_) {
        kv_EventHandler::onLocalKill.Add({this, &AIAttackTicketSystem::OnLocalKill});
        kv_EventHandler::onLocalPlayerDeath.Add({this, &AIAttackTicketSystem::onLocalPlayerDeath});
        subscribed_ = true;
    }
    // Read once: switching the option on after Start doesn't begin the loop.
    if (allowMovementBetweenEllipses) StartRoutine(SwitchEllipsesLoop());
    StartRoutine(ReenableMovementLoop());
}

void AIAttackTicketSystem::OnDestroy() {
    if (!subscribed_) return;
    kv_EventHandler::onLocalKill.Remove({this, &AIAttackTicketSystem::OnLocalKill});
    kv_EventHandler::onLocalPlayerDeath.Remove({this, &AIAttackTicketSystem::onLocalPlayerDeath});
    subscribed_ = false;
}

void AIAttackTicketSystem::StartAttackTicketSystem() {
    BuildRings();
    // Repeated calls must not start a second loop, which would hand out tickets twice per
    // interval.
    if (started_) return;
    started_ = true;
    StartRoutine(AssignLoop());
}

engine::Routine AIAttackTicketSystem::AssignLoop() {
    co_await engine::WaitForSecondsRealtime{FirstAssignDelay};
    while (gameObject()->activeInHierarchy()) {
        // The wait comes before the work, so the first tickets are given after FirstAssignDelay
        // plus one AssignInterval.
        co_await engine::WaitForSecondsRealtime{AssignInterval};
        AssignAttackTicketToAIsRandomly();
    }
    // Once the loop has ended, this lets a later StartAttackTicketSystem begin a new one.
    started_ = false;
}

engine::Routine AIAttackTicketSystem::SwitchEllipsesLoop() {
    while (gameObject()->activeInHierarchy()) {
        const float pause = engine::Random::Range(3.f, 5.f);
        co_await engine::WaitForSecondsRealtime{pause};
        SwitchEllipsesOnce();
    }
}

void AIAttackTicketSystem::SwitchEllipsesOnce() {
    for (const auto& ref : std::vector(_waitingForAttackTickets)) {
        kv_AIShooterAgent* agent = ref.get();
        if (!agent || !agent->m_Target) continue;
        // Five of the ten values 0 to 9 are even, so each waiter changes ring with a chance of one
        // half.
        if (engine::Random::Range(0, 10) % 2 == 0) ChangeEllipse(agent, !agent->outerEllipse);
    }
}

engine::Routine AIAttackTicketSystem::ReenableMovementLoop() {
    while (gameObject()->activeInHierarchy()) {
        co_await engine::WaitForSecondsRealtime{1.f};
        // Agents, not brains, are kept across the pauses: either may be gone by then.
        std::vector<engine::Ref<kv_AIShooterAgent>> pending;
        for (const auto& ref : _waitingForAttackTickets)
            if (ITacticsBrain* brain = BrainOf(ref.get()); brain && !brain->CanMoveFromTicketSystem()) pending.push_back(ref);
        // The shuffle and the pauses keep waiters from setting off together or in a fixed order.
        // Three pending agents take 3 to 4.5 seconds to work through, after the initial second.
        std::shuffle(pending.begin(), pending.end(), engine::Random::Generator());
        for (const auto& ref : pending) {
            if (ITacticsBrain* brain = BrainOf(ref.get())) brain->SetCanMoveFromTicketSystem(true);
            const float pause = engine::Random::Range(1.f, 1.5f);
            co_await engine::WaitForSecondsRealtime{pause};
        }
    }
}

// Null for a missing agent as well as for one without a brain, so callers need a single check.
ITacticsBrain* AIAttackTicketSystem::BrainOf(const kv_AIShooterAgent* agent) {
    return agent ? agent->TacticsBrain() : nullptr;
}

// The null test has to come first, as the others dereference. An agent about to be destroyed
// already counts as gone.
bool AIAttackTicketSystem::IsGone(const kv_AIShooterAgent* agent) {
    return !agent || agent->IsPendingDestroy() || agent->gameObject()->IsPendingDestroy() || agent->isDeath();
}

bool AIAttackTicketSystem::IsHolder(const kv_AIShooterAgent* agent) const { return Contains(_attackTicketOwners, agent); }
bool AIAttackTicketSystem::IsWaiting(const kv_AIShooterAgent* agent) const {
    return Contains(_waitingForAttackTickets, agent);
}

kv_AIMananger* AIAttackTicketSystem::Roster() const {
    // A manager above this object wins over the global instance, so tickets go to the bots of the
    // group this system sits under.
    if (auto* roster = gameObject()->GetComponentInParent<kv_AIMananger>()) return roster;
    return kv_AIMananger::Instance();
}

// Callers make sure the agent has a target. The new slot is found before the old one is released,
// so when the ring has none to give, false is returned and the agent keeps its slot, ring and
// position.
bool AIAttackTicketSystem::TakeSlot(kv_AIShooterAgent* agent, bool useOuterEllipse) {
    BuildRings();
    glm::vec3 pos{0.f};
    int index = -1;
    if (!Ring(useOuterEllipse)->GetNearestPosition(agent->transform()->position(), agent->m_Target.get(), pos, index))
        return false;
    ReleaseSlot(agent);
    agent->outerEllipse = useOuterEllipse;
    agent->waitingForAttackTicketPosition = pos;
    agent->waitingForAttackTicketIndex = index;
    // Stored twice on purpose: the Ref tells whether the agent still exists, the plain pointer
    // serves only as a key to compare.
    slotHolds_.push_back({engine::Ref<kv_AIShooterAgent>(agent), agent, useOuterEllipse, index});
    return true;
}

void AIAttackTicketSystem::ReleaseSlot(kv_AIShooterAgent* agent) {
    for (auto it = slotHolds_.begin(); it != slotHolds_.end(); ++it) {
        if (it->key != agent) continue;
        if (Ellipse* ring = Ring(it->outer)) ring->DisposeOccupiedPosition(it->index);
        slotHolds_.erase(it);
        // One match is enough, since TakeSlot releases the former hold before adding another.
        break;
    }
    agent->waitingForAttackTicketIndex = -1;
}

void AIAttackTicketSystem::AssignAttackTicketToAI(kv_AIShooterAgent* agent) {
    if (!agent || IsHolder(agent)) return;
    // Leaves the ring and waiting list first, so that no agent is both holder and waiter.
    RemoveWaitForTheAttackTicket(agent);
    _attackTicketOwners.emplace_back(agent);
    agent->hasAttackTicket = true;
}

void AIAttackTicketSystem::RemoveAttackTicketFromAI(kv_AIShooterAgent* agent, bool considerEngagedInCombat) {
    if (!agent || !IsHolder(agent)) return;
    agent->hasAttackTicket = false;
    // Must come before the agent is made to wait, because AssignWaitForTheAttackTicket turns
    // holders away. With considerEngagedInCombat false, or with no fight going on, the agent ends
    // up in neither list until a later round takes it in.
    EraseItem(_attackTicketOwners, agent);
    // A dead holder goes nowhere: a corpse on a ring would keep its slot for ever.
    if (!considerEngagedInCombat || IsGone(agent)) return;
    if (ITacticsBrain* brain = BrainOf(agent); brain && brain->IsEngagedInCombat()) AssignWaitForTheAttackTicket(agent, false);
}

// Also works for an agent that isn't waiting, which AssignAttackTicketToAI relies on when it gives
// a ticket directly.
void AIAttackTicketSystem::RemoveWaitForTheAttackTicket(kv_AIShooterAgent* agent) {
    if (!agent) return;
    ReleaseSlot(agent);
    EraseItem(_waitingForAttackTickets, agent);
    agent->waitingForAttackTicket = false;
    agent->waitingForAttackTicketIndex = -1;
}

void AIAttackTicketSystem::AssignWaitForTheAttackTicket(kv_AIShooterAgent* agent, bool useOuterEllipse) {
    // Needs a target because the ring position is worked out from it. Holders and agents already
    // waiting are left as they are, so no agent is listed twice.
    if (!agent || !agent->m_Target || IsHolder(agent) || IsWaiting(agent)) return;
    agent->hasAttackTicket = false;
    agent->waitingForAttackTicket = true;
    if (ITacticsBrain* brain = BrainOf(agent)) brain->SetCanMoveFromTicketSystem(true);
    // With every slot taken it waits without one, where it stands.
    if (!TakeSlot(agent, useOuterEllipse)) agent->outerEllipse = useOuterEllipse;
    _waitingForAttackTickets.emplace_back(agent);
}

void AIAttackTicketSystem::ChangeEllipse(kv_AIShooterAgent* agent, bool useOuterEllipse) {
    if (!agent || !agent->m_Target || IsHolder(agent) || !IsWaiting(agent)) return;
    // A full ring leaves the agent on its old ring and slot.
    TakeSlot(agent, useOuterEllipse);
}

void AIAttackTicketSystem::RemoveAttackTicketIfEnemyDied() {
    // Slots of agents already destroyed can only be found through the holds.
    for (auto it = slotHolds_.begin(); it != slotHolds_.end();) {
        if (IsGone(it->agent.get())) {
            if (Ellipse* ring = Ring(it->outer)) ring->DisposeOccupiedPosition(it->index);
            if (kv_AIShooterAgent* a = it->agent.get()) a->waitingForAttackTicketIndex = -1;
            // erase returns the next hold, so only the other branch advances the iterator.
            it = slotHolds_.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after the holds are freed; the lists alone don't say which slot an agent had.
    auto gone = [](const engine::Ref<kv_AIShooterAgent>& r) { return IsGone(r.get()); };
    std::erase_if(_waitingForAttackTickets, gone);
    std::erase_if(_attackTicketOwners, gone);
}

// One round of the assignment loop. Dead agents go first, then the candidates are gathered,
// holders and waiters who no longer qualify are removed, and new candidates join the waiting list.
// Only then are tickets filled, so places freed in this round can be given out again in the same
// round.
void AIAttackTicketSystem::AssignAttackTicketToAIsRandomly() {
    RemoveAttackTicketIfEnemyDied();

    std::vector<kv_AIShooterAgent*> candidates;
    if (kv_AIMananger* roster = Roster())
        for (const auto& bot : roster->AllBots) {
            kv_AIShooterAgent* agent = bot.get();
            // A candidate is alive and has a target, a brain and the player in range. Failing one
            // of these costs an agent its ticket or its waiting place below.
            if (IsGone(agent) || !agent->m_Target) continue;
            if (ITacticsBrain* brain = BrainOf(agent); brain && brain->IsPlayerInRange()) candidates.push_back(agent);
        }
    const Members candidate(candidates);
    auto isCandidate = [&](const kv_AIShooterAgent* a) { return candidate.Has(a); };
    auto knockedOut = [](const kv_AIShooterAgent* a) {
        ITacticsBrain* brain = BrainOf(a);
        return brain && brain->IsPlayingKnockedOutReaction();
    };

    // Loops over a copy, since removing a ticket edits the list itself. The next loop copies again
    // and so sees only the holders left.
    for (const auto& ref : std::vector(_attackTicketOwners))
        if (!isCandidate(ref.get())) RemoveAttackTicketFromAI(ref.get(), true);
    for (const auto& ref : std::vector(_attackTicketOwners))
        if (knockedOut(ref.get())) RemoveAttackTicketFromAI(ref.get(), true);
    for (const auto& ref : std::vector(_waitingForAttackTickets))
        if (!isCandidate(ref.get())) RemoveWaitForTheAttackTicket(ref.get());
    // Only the agent itself joins the waiting list as it is looked at.
    Members waiting(_waitingForAttackTickets), holders(_attackTicketOwners);
    for (kv_AIShooterAgent* agent : candidates)
        if (!waiting.Has(agent) && !holders.Has(agent) && !knockedOut(agent)) {
            AssignWaitForTheAttackTicket(agent, false);
            if (IsWaiting(agent)) waiting.Add(agent);
        }

    // A weak holder keeps its ticket and one more is allowed beside it. With a maximum of 2,
    // lowHealth 30 and a holder at 20 percent the limit is 3, and it stays 3 if both are weak.
    int limit = maxAICanHaveAttackTicket;
    if (increaseTicketHolderDueToLowHealth &&
        std::any_of(_attackTicketOwners.begin(), _attackTicketOwners.end(), [&](const auto& r) {
            return r && r->AIHealth && r->AIHealth->HealthPercentage() < static_cast<float>(lowHealth);
        }))
        ++limit;

    // Each pass moves one agent from waiting to holding, which is what ends the loop. It counts on
    // the clean-up at the start of the round: a null entry would be ignored by
    // AssignAttackTicketToAI and bring no progress.
    while (!_waitingForAttackTickets.empty() && static_cast<int>(_attackTicketOwners.size()) < limit) {
        if (limit > maxAICanHaveAttackTicket)
            engine::Debug::Log("Find a new AI to assign a ticket due to low health of current holder!");
        // The upper bound is exclusive: three waiters give an index from 0 to 2.
        const int pick = engine::Random::Range(0, static_cast<int>(_waitingForAttackTickets.size()));
        AssignAttackTicketToAI(_waitingForAttackTickets[static_cast<size_t>(pick)].get());
    }
}

// Gives the agent a ticket at once, at the cost of a random holder. An extra holder allowed for
// low health goes first: with a maximum of 1 and two holders, one of them weak, the weak one is
// dropped, then the other makes way, and the newcomer is the only holder.
void AIAttackTicketSystem::OverrideAttackTicketHolder(kv_AIShooterAgent* agent) {
    if (!allowToOverrideAttackTicket || !agent) return;
    if (!_attackTicketOwners.empty()) {
        if (IsHolder(agent)) return;
        if (increaseTicketHolderDueToLowHealth) {
            std::vector<kv_AIShooterAgent*> low;
            for (const auto& ref : _attackTicketOwners)
                if (ref && ref->AIHealth && ref->AIHealth->Health < lowHealth) low.push_back(ref.get());
            // Weakest first; holders of equal health keep their order in the list.
            std::stable_sort(low.begin(), low.end(),
                             [](const auto* x, const auto* y) { return x->AIHealth->Health < y->AIHealth->Health; });
            for (int i = 0; i < static_cast<int>(_attackTicketOwners.size()) - maxAICanHaveAttackTicket; ++i)
                if (i < static_cast<int>(low.size())) RemoveAttackTicketFromAI(low[static_cast<size_t>(i)], false);
        }
        if (!_attackTicketOwners.empty()) {
            const int pick = engine::Random::Range(0, static_cast<int>(_attackTicketOwners.size()));
            kv_AIShooterAgent* former = _attackTicketOwners[static_cast<size_t>(pick)].get();
            // Stops the former holder before its ticket goes. As false is passed next, it gets no
            // waiting place here, and a later round decides about it.
            if (ITacticsBrain* brain = BrainOf(former)) brain->StopMovementStartedDuringCombat();
            RemoveAttackTicketFromAI(former, false);
        }
    }
    AssignAttackTicketToAI(agent);
}

void AIAttackTicketSystem::OverrideAttackTicketHolder(Velqo::Framework::Combat::ICombatAgent* agent) {
    // Another kind of combat agent casts to null, which the overload above ignores.
    OverrideAttackTicketHolder(dynamic_cast<kv_AIShooterAgent*>(agent));
}

// Frees a dead holder's ticket without waiting for the next round. The name is tried as announced
// and then with the death suffix, as the object may have been renamed already. Dead waiters are
// left to the regular clean-up.
void AIAttackTicketSystem::OnLocalKill(const KillInfo& killInfo) {
    auto named = [&](const std::string& name) -> kv_AIShooterAgent* {
        for (const auto& ref : _attackTicketOwners)
            if (ref && ref->gameObject()->name == name) return ref.get();
        return nullptr;
    };
    kv_AIShooterAgent* holder = named(killInfo.Killed);
    if (!holder) holder = named(killInfo.Killed + kv_AIShooterAgent::DieSuffix);
    if (holder && holder->hasAttackTicket) RemoveAttackTicketFromAI(holder, false);
}

void AIAttackTicketSystem::onLocalPlayerDeath() {
    // The order matters: holders still engaged in combat move to the waiting list here, and the
    // next line then takes them off it with their slots.
    for (const auto& ref : std::vector(_attackTicketOwners)) RemoveAttackTicketFromAI(ref.get(), true);
    for (const auto& ref : std::vector(_waitingForAttackTickets)) RemoveWaitForTheAttackTicket(ref.get());
    // Drops entries whose agent no longer exists, which the remove methods skip.
    _attackTicketOwners.clear();
    _waitingForAttackTickets.clear();
}

bool AIAttackTicketSystem::IsAnyAIEngagedInCombat() const {
    // Looks at holders and waiters only; an enemy in neither list doesn't count, even if it is
    // fighting.
    for (const auto* list : {&_attackTicketOwners, &_waitingForAttackTickets})
        for (const auto& ref : *list)
            if (ITacticsBrain* brain = BrainOf(ref.get()); brain && brain->IsEngagedInCombat()) return true;
    return false;
}

void AIAttackTicketSystem::UpdateLastCombatPlayedTSForAIs(float value, int campId) {
    for (const auto* list : {&_attackTicketOwners, &_waitingForAttackTickets})
        for (const auto& ref : *list)
            if (ref && ref->campId == campId)
                if (ITacticsBrain* brain = BrainOf(ref.get())) brain->UpdateLastCombatPlayedTS(value);
}

void AIAttackTicketSystem::UpdateLastCombatPlayedTSForAIs(float value) {
    for (const auto* list : {&_attackTicketOwners, &_waitingForAttackTickets})
        for (const auto& ref : *list)
            if (ITacticsBrain* brain = BrainOf(ref.get())) brain->UpdateLastCombatPlayedTS(value);
}

} // namespace Velqo::Framework::AI
