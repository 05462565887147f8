// Attack tickets: who may attack, who waits on which ring slot, and how tickets move.
#include <algorithm>
#include <set>

#include "TicketTestSupport.h"

namespace {

// Searches the list itself by address and ignores the agent's own hasAttackTicket flag, so a test
// can catch the list and the flag disagreeing.
bool Holds(const TicketWorld::Tickets* t, const kv_AIShooterAgent* a) {
    return std::any_of(t->_attackTicketOwners.begin(), t->_attackTicketOwners.end(), [&](auto& r) { return r.get() == a; });
}
bool Waits(const TicketWorld::Tickets* t, const kv_AIShooterAgent* a) {
    return std::any_of(t->_waitingForAttackTickets.begin(), t->_waitingForAttackTickets.end(),
                       [&](auto& r) { return r.get() == a; });
}

// ---- timing on real time ----

class TicketTiming : public TicketWorld, public ::testing::WithParamInterface<float> {};

TEST_P(TicketTiming, FirstTicketFiveSecondsAfterStartAndReassignedWithinAQuarter) {
    engine::Time::SetTimeScale(GetParam());
    const float gameTimeBefore = engine::Time::time();
    auto* a = MakeEnemy("A", {6, 0, 0});
    MakeEnemy("B", {-6, 0, 0});
    MakeEnemy("C", {0, 0, 4});
    tickets->StartAttackTicketSystem();
    Run(4.9f);
    EXPECT_TRUE(tickets->_attackTicketOwners.empty());
    EXPECT_FALSE(a->hasAttackTicket);
    Run(0.4f);
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u);
    EXPECT_EQ(tickets->_waitingForAttackTickets.size(), 2u);

    kv_AIShooterAgent* holder = tickets->_attackTicketOwners[0].get();
    // The owner list is checked right after this call with no frame in between, so the ticket has
    // to be freed by the kill event itself and not by a later pass. The body is not destroyed,
    // which keeps the pointer usable for the comparisons below.
    Kill(holder);
    EXPECT_TRUE(tickets->_attackTicketOwners.empty()) << "the kill frees the ticket at once";
    Run(0.26f);
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u);
    EXPECT_NE(tickets->_attackTicketOwners[0].get(), holder);
    EXPECT_FALSE(Waits(tickets, holder)) << "a killed holder is never queued";
    // At scale 0 the game clock must not have moved at all, although the delay and the
    // reassignment both took place. That shows they are measured in unscaled time.
    if (GetParam() == 0.f) {
        EXPECT_FLOAT_EQ(engine::Time::time(), gameTimeBefore);
    }
}

// Scale 1 is normal play and scale 0 a paused game; the same expectations have to hold in both.
INSTANTIATE_TEST_SUITE_P(PlayingAndPaused, TicketTiming, ::testing::Values(1.f, 0.f));

// ---- the assign pass ----

using TicketPass = TicketWorld;

TEST_F(TicketPass, EngagedEnemiesWaitOnTheInnerSlotsNearestToThem) {
    tickets->maxAICanHaveAttackTicket = 0; // nobody attacks: all wait
    struct Case {
        glm::vec3 at;
        int slot;
    };
    // The five rows expect five different slots, 0 to 4, so every enemy can get the one meant for
    // it. Enemies are created in row order, which lets the loop below pair enemies[i] with
    // cases[i].
    const Case cases[] = {{{6, 0, 0.5f}, 0}, {{-6, 0, 0.5f}, 1}, {{0, 0, 4}, 2}, {{0, 0, -4}, 3}, {{2.5f, 0, 3}, 4}};
    std::vector<kv_AIShooterAgent*> enemies;
    for (const auto& c : cases) enemies.push_back(MakeEnemy("E", c.at));
    tickets->AssignAttackTicketToAIsRandomly();
    for (size_t i = 0; i < enemies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(enemies[i]->waitingForAttackTicket);
        EXPECT_FALSE(enemies[i]->outerEllipse);
        EXPECT_EQ(enemies[i]->waitingForAttackTicketIndex, cases[i].slot);
        // The stored position must be exactly the slot's entry on the inner ring, not merely a
        // point close to it.
        EXPECT_EQ(enemies[i]->waitingForAttackTicketPosition, tickets->ellipse->_positions[static_cast<size_t>(cases[i].slot)]);
        EXPECT_TRUE(Brain(enemies[i])->canMove) << "waiting grants the permission to move";
    }
}

TEST_F(TicketPass, OutOfRangeEnemiesLeaveBothListsAndTheirSlots) {
    auto* a = MakeEnemy("A", {6, 0, 0});
    auto* b = MakeEnemy("B", {-6, 0, 0});
    tickets->AssignAttackTicketToAIsRandomly();
    // The pass picks the holder at random, so the test reads the outcome back instead of assuming
    // that A won.
    kv_AIShooterAgent* holder = a->hasAttackTicket ? a : b;
    kv_AIShooterAgent* waiter = holder == a ? b : a;
    // With one ticket for two enemies, one holds and one waits. Only the waiting enemy takes a
    // slot, hence 1 and not 2.
    ASSERT_EQ(TakenSlots(), 1);
    Brain(waiter)->inRange = false;
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_FALSE(waiter->waitingForAttackTicket);
    // -1 is the index of an enemy that has no slot.
    EXPECT_EQ(waiter->waitingForAttackTicketIndex, -1);
    EXPECT_EQ(TakenSlots(), 0);

    // The holder is tested second, when the waiting enemy is already out of range. Nobody is then
    // left who could take a slot, so the count has to stay at 0.
    Brain(holder)->inRange = false;
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_FALSE(holder->hasAttackTicket);
    EXPECT_FALSE(holder->waitingForAttackTicket) << "queued again as engaged, then dropped as out of range";
    EXPECT_EQ(TakenSlots(), 0);
}

TEST_F(TicketPass, KnockedDownHolderLosesTheTicketAndIsNotQueuedWhileDown) {
    auto* a = MakeEnemy("A", {6, 0, 0});
    auto* b = MakeEnemy("B", {-6, 0, 0});
    tickets->AssignAttackTicketToAIsRandomly();
    kv_AIShooterAgent* holder = a->hasAttackTicket ? a : b;
    kv_AIShooterAgent* other = holder == a ? b : a;
    Brain(holder)->knockedOut = true;
    // inRange stays true, so losing the ticket here comes from the knockdown and the ended
    // engagement, not from distance.
    Brain(holder)->engaged = false;
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_FALSE(holder->hasAttackTicket);
    EXPECT_FALSE(holder->waitingForAttackTicket);
    EXPECT_TRUE(other->hasAttackTicket);
    // engaged is still false at this point. Being in range and on its feet is therefore enough to
    // be queued again, and the enemy waits because the other one now holds the only ticket.
    Brain(holder)->knockedOut = false;
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_TRUE(holder->waitingForAttackTicket) << "up again: queued";
}

// The health given to the current holder, and the number of holders expected after the next pass.
struct LowHealthCase {
    int health;
    float maxHealth;
    size_t holders;
};
class TicketLowHealth : public TicketWorld, public ::testing::WithParamInterface<LowHealthCase> {};

// Two passes are needed: the first chooses a holder, whose health is then overwritten, and the
// second decides from that health whether another ticket is handed out.
TEST_P(TicketLowHealth, ExtraTicketFollowsTheHoldersHealthPercentage) {
    tickets->increaseTicketHolderDueToLowHealth = true;
    MakeEnemy("A", {6, 0, 0});
    MakeEnemy("B", {-6, 0, 0});
    MakeEnemy("C", {0, 0, 4});
    tickets->AssignAttackTicketToAIsRandomly();
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u);
    kv_AIShooterHealth* health = tickets->_attackTicketOwners[0]->AIHealth.get();
    health->Health = GetParam().health;
    health->MaxHealth = GetParam().maxHealth;
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_EQ(tickets->_attackTicketOwners.size(), GetParam().holders);
}

// 10 of 100 is 10 % and brings a second holder. 10 of 50 is 20 % and does not, although the
// absolute health is the same. 15 of 100 is exactly 15 % and does not either, so that value itself
// lies outside the low range.
INSTANTIATE_TEST_SUITE_P(Percentages, TicketLowHealth,
                         ::testing::Values(LowHealthCase{100, 100.f, 1}, LowHealthCase{10, 100.f, 2},
                                           LowHealthCase{10, 50.f, 1}, LowHealthCase{15, 100.f, 1}));

// ---- the player's override ----

class TicketOverride : public TicketWorld {
protected:
    // The base setup has to run first because it creates the ticket system used here. One pass
    // over three enemies then leaves one holder and two waiting, the starting point for every
    // override test.
    void SetUp() override {
        TicketWorld::SetUp();
        tickets->allowToOverrideAttackTicket = true;
        a = MakeEnemy("A", {6, 0, 0});
        b = MakeEnemy("B", {-6, 0, 0});
        c = MakeEnemy("C", {0, 0, 4});
        tickets->AssignAttackTicketToAIsRandomly();
        // at(0) throws on an empty list, so a pass that gave out no ticket ends the setup instead
        // of reading past the list.
        holder = tickets->_attackTicketOwners.at(0).get();
        // Picks an enemy that is certainly not the holder: B if A holds the ticket, otherwise A.
        // If C holds it, for example, A is the waiter and B waits too.
        waiter = holder == a ? b : a;
    }
    kv_AIShooterAgent *a = nullptr, *b = nullptr, *c = nullptr, *holder = nullptr, *waiter = nullptr;
};

TEST_F(TicketOverride, AttackedWaitingEnemyBecomesTheOnlyHolder) {
    // The slot has to be remembered before the call, since the override sets the index back to -1
    // and the ring could then no longer be asked about it.
    const int slot = waiter->waitingForAttackTicketIndex;
    ASSERT_GE(slot, 0);
    tickets->OverrideAttackTicketHolder(waiter);
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u);
    EXPECT_EQ(tickets->_attackTicketOwners[0].get(), waiter);
    EXPECT_TRUE(waiter->hasAttackTicket);
    EXPECT_FALSE(waiter->waitingForAttackTicket);
    EXPECT_EQ(waiter->waitingForAttackTicketIndex, -1);
    EXPECT_TRUE(tickets->ellipse->IsFree(slot));
    EXPECT_FALSE(holder->hasAttackTicket);
    EXPECT_EQ(Brain(holder)->stopCalls, 1) << "the former holder stops where it stands";
    EXPECT_FALSE(Waits(tickets, holder));
    // The override itself does not queue the former holder; that is left to the next pass. The
    // same pass must also leave the ticket with the enemy the player attacked.
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_TRUE(holder->waitingForAttackTicket) << "queued again on the next pass";
    EXPECT_TRUE(Holds(tickets, waiter));
}

TEST_F(TicketOverride, SwitchedOffOrAlreadyHoldingChangesNothing) {
    // Overriding in favour of the enemy that already holds the ticket must not drop it and give it
    // back, which a stop call would reveal.
    tickets->OverrideAttackTicketHolder(holder);
    EXPECT_TRUE(holder->hasAttackTicket);
    EXPECT_EQ(Brain(holder)->stopCalls, 0);
    // Switched off only now, so the first half ran with overriding allowed and its result came
    // from the holder check alone.
    tickets->allowToOverrideAttackTicket = false;
    tickets->OverrideAttackTicketHolder(waiter);
    EXPECT_TRUE(holder->hasAttackTicket);
    EXPECT_TRUE(waiter->waitingForAttackTicket);
}

// The pass and the override judge low health differently. The pass uses the percentage, and 10 of
// 12 is about 83 %, so no extra ticket is given. The override looks at the absolute value 10,
// which is below 15.
TEST_F(TicketOverride, LowHealthExtraHolderGoesFirstByAbsoluteHealth) {
    tickets->increaseTicketHolderDueToLowHealth = true;
    holder->AIHealth->Health = 10; // absolute health below 15, whatever the percentage
    holder->AIHealth->MaxHealth = 12.f;
    tickets->AssignAttackTicketToAIsRandomly();
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u) << "83 % keeps the extra ticket away in the pass";
    // Called directly, this gives a ticket without the limit that the pass applies, which is how
    // the test reaches two holders.
    tickets->AssignAttackTicketToAI(waiter); // two holders, one of them weak
    // The other two enemies both hold tickets now, so the front of the waiting list is the one
    // enemy left.
    kv_AIShooterAgent* third = tickets->_waitingForAttackTickets.at(0).get();
    // One call takes the ticket from both holders: the weak one is dropped without a stop, the
    // other is told to stop, and the third enemy remains as the only holder.
    tickets->OverrideAttackTicketHolder(third);
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 1u);
    EXPECT_EQ(tickets->_attackTicketOwners[0].get(), third);
    EXPECT_EQ(Brain(holder)->stopCalls, 0) << "the weak holder is dropped without the stop";
    EXPECT_EQ(Brain(waiter)->stopCalls, 1);
}

// ---- kills, the player's death, engagement ----

using TicketEvents = TicketWorld;

TEST_F(TicketEvents, KilledWaitingEnemyFreesItsSlotOnTheNextPass) {
    tickets->maxAICanHaveAttackTicket = 0;
    auto* a = MakeEnemy("A", {6, 0, 0});
    MakeEnemy("B", {-6, 0, 0});
    tickets->AssignAttackTicketToAIsRandomly();
    ASSERT_EQ(TakenSlots(), 2);
    Kill(a);
    engine::Destroy(a->gameObject());
    // A frame runs between the destruction and the pass, so the pass works on a world in which the
    // enemy's object is gone.
    Run(kStep);
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_EQ(tickets->_waitingForAttackTickets.size(), 1u);
    EXPECT_EQ(TakenSlots(), 1) << "a destroyed enemy's slot comes back";
}

TEST_F(TicketEvents, PlayerDeathEmptiesBothListsAndRings) {
    MakeEnemy("A", {6, 0, 0});
    MakeEnemy("B", {-6, 0, 0});
    MakeEnemy("C", {0, 0, 4});
    tickets->AssignAttackTicketToAIsRandomly();
    // The event is raised directly and no frame follows, so the lists and rings have to be emptied
    // while it is being handled.
    kv_EventHandler::PlayerLocalDeathEvent();
    EXPECT_TRUE(tickets->_attackTicketOwners.empty());
    EXPECT_TRUE(tickets->_waitingForAttackTickets.empty());
    EXPECT_EQ(TakenSlots(), 0);
    // The agents carry their own flags beside the lists, so empty lists alone would not prove that
    // the agents were reset.
    for (const auto& bot : roster->AllBots) {
        EXPECT_FALSE(bot->hasAttackTicket);
        EXPECT_FALSE(bot->waitingForAttackTicket);
    }
}

TEST_F(TicketEvents, EngagementAndCombatStampsPerCamp) {
    auto* a = MakeEnemy("A", {6, 0, 0}, 1);
    auto* b = MakeEnemy("B", {-6, 0, 0}, 2);
    auto* idle = MakeEnemy("Idle", {0, 0, 30}, 1);
    Brain(idle)->inRange = false;
    // Brains start out engaged. All three are cleared first so that B alone can turn the answer to
    // true further down.
    for (auto* e : {a, b, idle}) Brain(e)->engaged = false;
    tickets->AssignAttackTicketToAIsRandomly();
    EXPECT_FALSE(tickets->IsAnyAIEngagedInCombat());
    Brain(b)->engaged = true;
    EXPECT_TRUE(tickets->IsAnyAIEngagedInCombat());
    // Only A fits: it is in camp 1 and either holds the ticket or waits for it. B belongs to camp
    // 2, and Idle is in camp 1 but out of range and so in neither list. Both keep the starting
    // value of -1.
    tickets->UpdateLastCombatPlayedTSForAIs(12.5f, 1);
    EXPECT_FLOAT_EQ(Brain(a)->lastCombatTS, 12.5f);
    EXPECT_FLOAT_EQ(Brain(b)->lastCombatTS, -1.f);
    EXPECT_FLOAT_EQ(Brain(idle)->lastCombatTS, -1.f) << "only holders and waiting enemies";
    // Without a camp the stamp is not limited to one, so B in camp 2 receives it as well.
    tickets->UpdateLastCombatPlayedTSForAIs(20.f);
    EXPECT_FLOAT_EQ(Brain(b)->lastCombatTS, 20.f);
}

// ---- ring switching and movement permission ----

using TicketRings = TicketWorld;

// Each ring numbers its slots from 0, so index 0 before and after the switch means two different
// places. Freeing a slot therefore needs the agent's ring flag as well as its index.
TEST_F(TicketRings, SwitchingMovesTheSlotToTheOtherRing) {
    tickets->maxAICanHaveAttackTicket = 0;
    auto* a = MakeEnemy("A", {6, 0, 0});
    tickets->AssignAttackTicketToAIsRandomly();
    ASSERT_EQ(a->waitingForAttackTicketIndex, 0);
    tickets->ChangeEllipse(a, true);
    EXPECT_TRUE(a->outerEllipse);
    EXPECT_EQ(a->waitingForAttackTicketIndex, 0);
    EXPECT_EQ(a->waitingForAttackTicketPosition, tickets->outerEllipse->_positions[0]);
    EXPECT_TRUE(tickets->ellipse->IsFree(0));
    EXPECT_FALSE(tickets->outerEllipse->IsFree(0));
    tickets->RemoveWaitForTheAttackTicket(a);
    EXPECT_EQ(TakenSlots(), 0) << "freed on its own ring";
}

TEST_F(TicketRings, FailedSwitchKeepsTheOldRingAndSlot) {
    tickets->maxAICanHaveAttackTicket = 0;
    auto* a = MakeEnemy("A", {6, 0, 0});
    tickets->AssignAttackTicketToAIsRandomly();
    glm::vec3 pos{0.f};
    int index = -1;
    // Takes outer slots until none is left. The loop can only end because each successful call
    // reserves the slot it returns.
    while (tickets->outerEllipse->GetNearestPosition({0, 0, 0}, player, pos, index)) {
    }
    // With the outer ring full, the inner slot must not be given up before a new one is found, or
    // the enemy would end up with none.
    tickets->ChangeEllipse(a, true);
    EXPECT_FALSE(a->outerEllipse);
    EXPECT_EQ(a->waitingForAttackTicketIndex, 0);
    EXPECT_FALSE(tickets->ellipse->IsFree(0));
}

TEST_F(TicketRings, SwitchingAndPermissionsRunOnRealTimeWhilePaused) {
    tickets->maxAICanHaveAttackTicket = 0;
    std::vector<kv_AIShooterAgent*> enemies{MakeEnemy("A", {6, 0, 0}), MakeEnemy("B", {-6, 0, 0}),
                                            MakeEnemy("C", {0, 0, 4})};
    tickets->AssignAttackTicketToAIsRandomly();
    // The pass has just granted the permission to move. It is withdrawn here so that a true value
    // at the end must come from the timed part running while paused.
    for (auto* e : enemies) Brain(e)->canMove = false;
    engine::Time::SetTimeScale(0.f);
    std::set<kv_AIShooterAgent*> switched;
    // 20 * 64 = 1280 steps of 1/64 s make 20 s. Enemies are gathered in a set along the way
    // because one may have switched back by the time the loop ends.
    for (int i = 0; i < 20 * 64; ++i) {
        engine::Engine::Get().Step(kStep);
        for (auto* e : enemies)
            if (e->outerEllipse) switched.insert(e);
    }
    EXPECT_EQ(switched.size(), enemies.size()) << "in 20 s every waiting enemy changed ring at least once";
    for (auto* e : enemies) EXPECT_TRUE(Brain(e)->canMove);
    EXPECT_EQ(TakenSlots(), 3);
}

// ---- a scene with five enemies around the player ----

TEST_F(TicketWorld, FiveEnemiesAroundThePlayerThroughTenKills) {
    // Two tickets for five enemies leave three waiting, and those numbers must return after every
    // kill.
    tickets->maxAICanHaveAttackTicket = 2;
    const glm::vec3 spots[] = {{8, 0, 0}, {-8, 0, 0}, {0, 0, 8}, {6, 0, 6}, {-6, 0, 6}};
    int made = 0;
    // The running number keeps names unique, which matters because Kill reports its victim by
    // name. Spots repeat after five.
    auto spawn = [&](int k) { return MakeEnemy("Enemy_" + std::to_string(made++), spots[k % 5]); };
    for (int k = 0; k < 5; ++k) spawn(k);
    tickets->StartAttackTicketSystem();

    // Rules that must hold after every frame. An ASSERT inside a lambda leaves only the lambda, so
    // the callers have to look at HasFatalFailure themselves.
    auto checkFrame = [&] {
        ASSERT_LE(tickets->_attackTicketOwners.size(), 2u);
        std::set<std::pair<bool, int>> slots;
        for (const auto& w : tickets->_waitingForAttackTickets) {
            // Dead or destroyed enemies can stay listed until they are cleaned up, so they are
            // exempt from the slot rules.
            if (!w || w->isDeath()) continue;
            ASSERT_GE(w->waitingForAttackTicketIndex, 0) << "every waiting enemy holds a slot";
            const auto* ring = tickets->Ring(w->outerEllipse);
            const glm::vec3 spot = ring->_positions[static_cast<size_t>(w->waitingForAttackTicketIndex)];
            // Compares spots on the same ring only. Two enemies sharing an index would be at
            // distance 0 and fail here too, so this also catches a slot given out twice.
            for (const auto& [outer, index] : slots)
                if (outer == w->outerEllipse) {
                    ASSERT_GT(glm::distance(tickets->Ring(outer)->_positions[static_cast<size_t>(index)], spot), 0.5f)
                        << "two enemies on one spot";
                }
            // Added after the comparison, otherwise the enemy would be compared with itself.
            slots.insert({w->outerEllipse, w->waitingForAttackTicketIndex});
        }
    };
    auto runChecked = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 64); ++i) {
            engine::Engine::Get().Step(kStep);
            checkFrame();
            if (HasFatalFailure()) return;
        }
    };

    // 5.5 s is 352 checked frames and reaches past the five-second start delay.
    runChecked(5.5f);
    ASSERT_EQ(tickets->_attackTicketOwners.size(), 2u);
    ASSERT_EQ(tickets->_waitingForAttackTickets.size(), 3u);
    for (int kill = 0; kill < 10; ++kill) {
        SCOPED_TRACE(kill);
        // Holders and waiting enemies die in turn; every other body leaves the scene.
        auto& list = kill % 2 == 0 ? tickets->_attackTicketOwners : tickets->_waitingForAttackTickets;
        ASSERT_FALSE(list.empty());
        // Fetched before the kill, because list refers to the live list and the kill may remove
        // the entry from it.
        kv_AIShooterAgent* victim = list.front().get();
        Kill(victim);
        // Destroys the bodies of kills 0, 3, 6 and 9; the other six stay in the scene, so both
        // kinds of leftover are covered.
        if (kill % 3 == 0) engine::Destroy(victim->gameObject());
        spawn(kill);
        runChecked(1.f);
        if (HasFatalFailure()) return;
        EXPECT_EQ(tickets->_attackTicketOwners.size(), 2u);
        EXPECT_EQ(tickets->_waitingForAttackTickets.size(), 3u);
        EXPECT_EQ(TakenSlots(), 3) << "exactly the waiting enemies hold slots";
    }
    // Three slots are taken at this point, so 13 free ones mean at least 16 over both rings. A
    // slot lost during the ten kills would lower the free count.
    EXPECT_GE(tickets->ellipse->FreeCount() + tickets->outerEllipse->FreeCount(), 13);
}

} // namespace
