// Auto-targeting on a player fighter: candidates of the scan, the priorities, keeping a
// target, walking to the target before an attack and the close-gap lunge.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "MeleeTestSupport.h"
#include "engine/Time.h"

namespace {

using namespace meleetest;
using Priority = AutoTargetingCS::TargetPriority;

class AutoTarget : public MeleeWorld {
protected:
    // The query itself chooses or keeps the target, so calling this can change the state of the
    // component. It gives null when there is no target.
    engine::Transform* Target() {
        engine::Ref<engine::Transform> t;
        autoTarget->IsEnemyTargetAvailable(t);
        return t.get();
    }
    engine::Transform* Of(TestEnemy* e) { return e->transform(); }
};

TEST_F(AutoTarget, OnlyTicketedLivingEnemiesOfTheOtherTeamAreCandidates) {
    struct Case {
        const char* name;
        std::function<void(TestEnemy*)> set;
        bool candidate;
    } cases[] = {
        {"holds a ticket", [](TestEnemy*) {}, true},
        {"waits for a ticket", [](TestEnemy* e) { e->hasTicket = false; e->waitingTicket = true; }, true},
        {"outside the rotation", [](TestEnemy* e) { e->hasTicket = false; }, false},
        {"dead", [](TestEnemy* e) { e->gameObject()->name += " (die)"; }, false},
        {"own team", [](TestEnemy* e) { e->team = Team::Team1; }, false},
    };
    // One enemy lives at a time. The case changes it before the scan, because the scan decides who
    // becomes a candidate. An enemy waiting for a ticket counts as well as one that holds it.
    for (const auto& c : cases) {
        TestEnemy* e = SpawnEnemy("Enemy", {0.f, 0.f, 2.f});
        c.set(e);
        autoTarget->ScanRange();
        EXPECT_EQ(autoTarget->aiEnemies.size(), c.candidate ? 1u : 0u) << c.name;
        EXPECT_EQ(Target(), c.candidate ? Of(e) : nullptr) << c.name;
        engine::Engine::Get().DestroyImmediate(e->gameObject());
        // Clears the choice along with the destroyed enemy, so the next case starts without a
        // target to keep.
        autoTarget->targetEnemy = nullptr;
    }
}

TEST_F(AutoTarget, EnemyAttackPicksTheWeakestFiringAtThePlayerThenAlliesThenTheNearest) {
    // The nearest enemy neither fires nor is weakened, so it can win by the last rule alone.
    TestEnemy* near = SpawnEnemy("Near", {0.f, 0.f, 1.f});
    TestEnemy* strong = SpawnEnemy("Strong", {0.f, 0.f, 3.f});
    TestEnemy* weak = SpawnEnemy("Weak", {0.f, 0.f, 4.f});
    TestEnemy* ally = SpawnEnemy("OnAlly", {2.f, 0.f, 2.f});
    for (TestEnemy* e : {strong, weak}) {
        e->firing = true;
        e->target = player->transform();
    }
    strong->health = 40;
    // 25 is below 40, so Weak wins although it stands at 4 m and Strong at 3 m: health decides
    // within this rule, not distance.
    weak->health = 25;
    ally->firing = true;
    autoTarget->targetPriorities = {Priority::EnemyAttack, Priority::EnemyAttackAlly, Priority::NearestEnemy};
    // Makes each query choose again. Without it the first choice would be kept and the later steps
    // of this test would see no change.
    autoTarget->changeTargetPriorityWise = true;
    autoTarget->ScanRange();
    EXPECT_EQ(Target(), Of(weak));
    // There is no new scan here. The scan fixes the list of candidates, while the rules read each
    // enemy's firing state at the moment of the query.
    weak->firing = strong->firing = false;
    EXPECT_EQ(Target(), Of(ally)) << "firing at someone else";
    ally->firing = false;
    EXPECT_EQ(Target(), Of(near));
    // With one rule in the list and nobody firing there is no target. The nearest enemy is not a
    // hidden fallback.
    autoTarget->targetPriorities = {Priority::EnemyAttack};
    EXPECT_EQ(Target(), nullptr) << "no rule yields an enemy";
}

TEST_F(AutoTarget, EqualHealthOrDistanceKeepsTheEarlierCandidate) {
    // Both stand the same distance away, the root of 2 or about 1.41 m. The later one has to be
    // strictly nearer to take over, so the target does not flicker between equals.
    TestEnemy* first = SpawnEnemy("First", {1.f, 0.f, 1.f});
    SpawnEnemy("Second", {-1.f, 0.f, 1.f});
    autoTarget->ScanRange();
    EXPECT_EQ(Target(), Of(first));
}

TEST_F(AutoTarget, AValidTargetIsKeptUnlessRePickedOnEveryQuery) {
    TestEnemy* a = SpawnEnemy("A", {0.f, 0.f, 2.f});
    TestEnemy* b = SpawnEnemy("B", {0.f, 0.f, 3.f});
    autoTarget->ScanRange();
    ASSERT_EQ(Target(), Of(a));
    // Moves A from 2 m to 4 m, behind B at 3 m. The kept target shows that distance is not
    // compared again until the flag below is set.
    a->transform()->SetPosition({0.f, 0.f, 4.f});
    EXPECT_EQ(Target(), Of(a)) << "still within range";
    autoTarget->changeTargetPriorityWise = true;
    EXPECT_EQ(Target(), Of(b)) << "now the nearest";
}

TEST_F(AutoTarget, ADeadTargetIsDroppedUnlessAStanceIsPlaying) {
    TestEnemy* a = SpawnEnemy("A", {0.f, 0.f, 2.f});
    autoTarget->ScanRange();
    ASSERT_EQ(Target(), Of(a));
    a->gameObject()->name += " (die)";
    // While this flag is set the target stays although its name already marks it dead, so a
    // running attack does not lose the enemy it is aimed at.
    guns->IsMeleeAnimationBeingPlayed = true;
    EXPECT_EQ(Target(), Of(a));
    guns->IsMeleeAnimationBeingPlayed = false;
    EXPECT_EQ(Target(), nullptr) << "re-chosen from the last scan, which still lists it";
}

TEST_F(AutoTarget, TheScanKeepsRealTimeDuringSlowMotion) {
    // Gets past the first scan, about one second in. At a time scale of 0.2 the next 0.8 s are
    // just 0.16 s of game time, and a scan counting game time would still be far off when the last
    // 0.3 s have passed.
    RunFor(1.1f);
    engine::Time::SetTimeScale(0.2f);
    SpawnEnemy("A", {0.f, 0.f, 2.f});
    RunFor(0.8f);
    EXPECT_TRUE(autoTarget->aiEnemies.empty());
    RunFor(0.3f); // one real second after the last scan
    EXPECT_EQ(autoTarget->aiEnemies.size(), 1u);
    // The time scale is static and would carry over into the next test.
    engine::Time::SetTimeScale(1.f);
}

TEST_F(AutoTarget, WithMovementAssistanceATapWithoutTargetDoesNothing) {
    autoTarget->movementsEnabled = true;
    // No enemy was spawned. The tap is dropped, not stored, so an enemy that turns up later does
    // not set off an old attack.
    melee->OnAttack();
    Frames(2);
    EXPECT_FALSE(autoTarget->HasPendingAction());
    EXPECT_FALSE(csm->IsPlayingCombat());
}

TEST_F(AutoTarget, ATapWalksThePlayerToTheTargetAndAttacksAtThreeMetres) {
    autoTarget->movementsEnabled = true;
    // The enemy is 4.5 m away, so the attack waits until the player has covered 1.5 m.
    TestEnemy* e = SpawnEnemy("A", {0.f, 0.f, 4.5f});
    e->health = 1000;
    autoTarget->ScanRange();
    melee->OnAttack();
    Frames(1);
    EXPECT_TRUE(autoTarget->HasPendingAction());
    EXPECT_TRUE(autoTarget->UsesAutoTranslate());
    // The enemy is straight ahead, which makes the published input pure forward movement.
    EXPECT_EQ(autoTarget->AutoTranslateInput(), glm::vec2(0.f, 1.f));
    EXPECT_TRUE(autoTarget->CanLookAtTarget());
    EXPECT_FALSE(csm->IsPlayingCombat());
    // The character controller walks by the published input; here the test walks.
    for (float z = 0.f; z < 1.49f; z += 0.25f) {
        // The last position in this loop is 1.25, which leaves 3.25 m to go, still outside the
        // attack distance.
        player->transform()->SetPosition({0.f, 0.f, z});
        Frames(1);
        EXPECT_FALSE(csm->IsPlayingCombat()) << z;
    }
    player->transform()->SetPosition({0.f, 0.f, 1.5f});
    Frames(1);
    EXPECT_TRUE(csm->IsPlayingCombat()) << "released the frame it reached 3 m";
    EXPECT_FALSE(autoTarget->UsesAutoTranslate());
    EXPECT_FALSE(autoTarget->HasPendingAction());
}

TEST_F(AutoTarget, TheTargetIsTurnedToAtTheLookSpeed) {
    SpawnEnemy("A", {3.f, 0.f, 0.f}); // 90 degrees to the right
    autoTarget->ScanRange();
    Frames(10);
    const glm::vec3 f = player->transform()->forward();
    // The angle from +z towards +x in radians. Ten frames at one radian per second come to a small
    // part of the quarter turn (about 1.57) to the enemy, so the turn must still be under way.
    const float turned = std::atan2(f.x, f.z);
    EXPECT_NEAR(turned, 1.f * 10 * kFrame, 0.03f);
}

TEST_F(AutoTarget, ALungeEndsAFifthOfAMetreShortOfTheTarget) {
    struct Case {
        float distance;
        bool lunges;
        float endsAt;
    } cases[] = {{2.f, true, 1.8f}, {0.1f, true, -0.1f}, {3.5f, false, 0.f}};
    autoTarget->dragToCloseInGap = true;
    for (const auto& c : cases) {
        player->transform()->SetPosition({0.f, 0.f, 0.f});
        TestEnemy* e = SpawnEnemy("A", {0.f, 0.f, c.distance});
        e->GetComponent<engine::CapsuleCollider>()->SetEnabled(false); // stand-in only, no body
        hub->TriggerCloseGapEvent(e->transform());
        // Gives the lunge 0.4 s to finish, so the position is read at rest.
        RunFor(0.4f);
        EXPECT_NEAR(player->transform()->position().z, c.endsAt, 0.02f) << c.distance;
        engine::Engine::Get().DestroyImmediate(e->gameObject());
    }
}

} // namespace
