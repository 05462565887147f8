// Cover points: the patrol query and its fallbacks, the kit's close-cover queries and the
// usage check, the registry's lifetime; and the captain and officer ranks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/AIRegistration.h"
#include "ai/PerceptionSenses.h"
#include "ai/kv_AICoverPoint.h"
#include "ai/kv_AIRankAgents.h"
#include "ai/kv_AIShooterAgent.h"
#include "engine/navigation/NavMeshAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "framework/match/InterfaceRef.h"

namespace {

// The cover tests build small hand-placed scenes and ask the cover-point manager for points, then
// check which point comes back and which fallback was taken. Points enter the manager's static
// list as they wake, so creation order in a test decides which point is a camp's first. A later
// fixture reuses the same scene and adds an armed agent with a target, whose reaction to a hit
// goes through the same points. The rank test stands apart from the fixtures and sets up and
// clears the engine itself. The step of 1/64 s is exact in binary, so times added up from whole
// steps carry no rounding drift.
constexpr float kStep = 1.f / 64.f;

class CoverPoints : public ::testing::Test {
protected:
    // The fixed seed makes the random picks below repeat from run to run. The types are registered
    // after the reset and before the first component is added, and the manager exists before a
    // point wakes.
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Random::InitState(11);
        engine::Engine::Get().CreateScene("Covers", 0);
        manager = engine::Engine::Get().CreateGameObject("CoverPoints")->AddComponent<kv_AICovertPointManager>();
    }
    void TearDown() override { engine::Engine::Reset(); }

    // The position is set before the component is added, so it is in place when the point wakes.
    // The camp id comes afterwards, so registration cannot depend on it; the queries read it
    // later.
    kv_AICoverPoint* Point(int camp, glm::vec3 at) {
        auto* go = engine::Engine::Get().CreateGameObject("Cover" + std::to_string(++count));
        go->transform()->SetPosition(at);
        auto* point = go->AddComponent<kv_AICoverPoint>();
        point->campSiteId = camp;
        return point;
    }
    // Adding 0.5 before the cut to int rounds to the nearest step count: 4 s gives 256 steps, 10.5
    // s gives 672, and kStep itself gives 1.
    void RunSeconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kStep + 0.5f); ++i) engine::Engine::Get().Step(kStep);
    }

    kv_AICovertPointManager* manager = nullptr;
    int count = 0;
};

TEST_F(CoverPoints, PointsRegisterWhenTheyWakeAndLeaveWithTheManager) {
    kv_AICoverPoint* a = Point(1, {0, 0, 0});
    kv_AICoverPoint* b = Point(2, {5, 0, 0});
    ASSERT_EQ(kv_AICovertPointManager::AllCovers().size(), 2u);
    // The list keeps creation order, with no frame run in between. The patrol fallback to a camp's
    // first point rests on this.
    EXPECT_EQ(kv_AICovertPointManager::AllCovers()[0].get(), a);
    EXPECT_EQ(kv_AICovertPointManager::AllCovers()[1].get(), b);
    EXPECT_EQ(a->CoverManager.get(), manager);
    EXPECT_EQ(FindImplementation<IPatrolPointSource>(), manager) << "the enemies' patrol seam";
    // The two points stay in the scene; the list empties because its manager goes. The step gives
    // the destruction time to take effect.
    engine::Component::Destroy(manager->gameObject());
    RunSeconds(kStep);
    EXPECT_TRUE(kv_AICovertPointManager::AllCovers().empty());
}

// The pick is random, so each row is asked 20 times; a single draw could land on an allowed point
// by luck.
TEST_F(CoverPoints, PatrolQueryFallsBackToTheCampsFirstPointThenToAnyPoint) {
    const glm::vec3 home{0.f};
    kv_AICoverPoint* far1 = Point(1, {40, 0, 0}); // the camp's first point, out of reach
    kv_AICoverPoint* near1 = Point(1, {5, 0, 0});
    kv_AICoverPoint* near2 = Point(1, {0, 0, 6});
    kv_AICoverPoint* other = Point(2, {3, 0, 0});
    struct Case {
        const char* what;
        int camp;
        float radius;
        glm::vec3 exclude;
        std::set<kv_AICoverPoint*> allowed;
    };
    // From home the camp's points lie at 40, 5 and 6 m. Radius 30 leaves the last two, radius 5.5
    // only the one at 5 m, and radius 2 none. The exclude position (99, 99, 99) matches no point,
    // so those rows exclude nothing.
    const std::vector<Case> cases = {
        {"a random point of the camp in reach", 1, 30.f, glm::vec3(99.f), {near1, near2}},
        {"never the last waypoint while another is in reach", 1, 30.f, near1->position(), {near2}},
        {"every point out of reach: the camp's first", 1, 2.f, glm::vec3(99.f), {far1}},
        {"the only candidate is the last waypoint: the camp's first", 1, 5.5f, near1->position(), {far1}},
        {"a camp without points: any point", 7, 30.f, glm::vec3(99.f), {far1, near1, near2, other}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 20; ++i) {
            kv_AICoverPoint* got = manager->GetCoverOnRadius(c.camp, home, c.radius, c.exclude);
            EXPECT_TRUE(c.allowed.count(got)) << c.what;
            // This is a second random draw and may differ from the point above, so the test checks
            // that there is a waypoint and not which one it is.
            const auto patrol = manager->GetPatrolPoint(c.camp, home, c.radius, c.exclude);
            ASSERT_TRUE(patrol.has_value()) << c.what;
        }
    // Both candidates come up over repeated queries (uniform choice).
    std::set<kv_AICoverPoint*> seen;
    // With two equally likely points, the chance that 40 draws miss one of them is about 2 in
    // 2^40.
    for (int i = 0; i < 40; ++i) seen.insert(manager->GetCoverOnRadius(1, home, 30.f, glm::vec3(99.f)));
    EXPECT_EQ(seen, (std::set<kv_AICoverPoint*>{near1, near2}));
}

// An empty list must end in null or an empty optional for each query, including those whose
// fallback is a pick from the whole list.
TEST_F(CoverPoints, WithoutPointsThereIsNoWaypoint) {
    EXPECT_EQ(manager->GetCoverOnRadius(1, {}, 30.f, {}), nullptr);
    EXPECT_FALSE(manager->GetPatrolPoint(1, {}, 30.f, {}).has_value());
    EXPECT_EQ(manager->GetCloseCover({}), nullptr);
    EXPECT_EQ(manager->GetCloseCoverForced({}), nullptr);
    // This overload takes a position and a radius without a camp, so the braces here are the
    // origin.
    EXPECT_EQ(manager->GetCoverOnRadius({}, 10.f), nullptr);
}

TEST_F(CoverPoints, CloseCoverQueries) {
    kv_AICoverPoint* near = Point(1, {4, 0, 0});
    kv_AICoverPoint* next = Point(1, {8, 0, 0});
    kv_AICoverPoint* far = Point(2, {400, 0, 0});
    EXPECT_EQ(manager->GetCloseCover({0, 0, 0}), near);
    EXPECT_EQ(manager->GetCloseCover({0, 0, 0}, near), next) << "the given point is skipped";
    // From x = 300 the nearest point is the one at 400, 100 m away; the other two are 296 and 292
    // m off. The same position then shows the forced query returning that point.
    EXPECT_EQ(manager->GetCloseCover({300, 0, 0}), nullptr) << "nothing closer than MaxDistance";
    EXPECT_EQ(manager->GetCloseCoverForced({300, 0, 0}), far) << "forced: at any distance";
    EXPECT_EQ(manager->GetCoverOnRadius({400, 0, 1}, 5.f), far);
    std::set<kv_AICoverPoint*> anywhere;
    // No point lies within 5 m of x = 1000, so the draw is over three points. With equal chances,
    // 40 draws miss one of them less than once in a million runs.
    for (int i = 0; i < 40; ++i) anywhere.insert(manager->GetCoverOnRadius({1000, 0, 0}, 5.f));
    EXPECT_EQ(anywhere.size(), 3u) << "none in reach: a random point of the whole list";
}

TEST_F(CoverPoints, APointHandedOutRecentlyGivesWayToANeighbour) {
    kv_AICoverPoint* point = Point(1, {0, 0, 0});
    kv_AICoverPoint* left = Point(1, {-2, 0, 0});
    kv_AICoverPoint* right = Point(1, {2, 0, 0});
    // The neighbour link is one-way: the two neighbours do not list the point in return.
    point->NeighbordPoints = {left, right};
    kv_AICoverPoint* lonely = Point(1, {50, 0, 0});
    // A check that hands out a point also stamps its use time, which is what makes the check 4 s
    // later turn to a neighbour.
    EXPECT_EQ(manager->CheckCoverUsage(point), point) << "never handed out: free from the start";
    EXPECT_FLOAT_EQ(point->lastUseTime(), engine::Time::time());
    RunSeconds(4.f);
    kv_AICoverPoint* got = manager->CheckCoverUsage(point);
    EXPECT_TRUE(got == left || got == right) << "4 s ago with UsageTime 10 s";
    EXPECT_FLOAT_EQ(got->lastUseTime(), engine::Time::time());
    // The first call stamps the point and the second comes at the same instant, so the point
    // counts as in use and has no neighbour to give way to.
    manager->CheckCoverUsage(lonely);
    EXPECT_EQ(manager->CheckCoverUsage(lonely), lonely) << "without neighbours it stays itself";
    // The wait is longer than UsageTime even when counted from the second check, so the result
    // does not depend on whether that check touched the point's own stamp.
    RunSeconds(10.5f);
    EXPECT_EQ(manager->CheckCoverUsage(point), point) << "free again after UsageTime";
    EXPECT_EQ(manager->CheckCoverUsage(nullptr), nullptr);
}

TEST_F(CoverPoints, ADestroyedPointIsNoLongerHandedOut) {
    kv_AICoverPoint* gone = Point(1, {1, 0, 0});
    kv_AICoverPoint* stays = Point(1, {9, 0, 0});
    engine::Component::Destroy(gone->gameObject());
    RunSeconds(kStep);
    EXPECT_EQ(manager->GetCloseCover({0, 0, 0}), stays);
    // The empty exclude position is the origin. The remaining point stands 9 m away, so it is not
    // taken for the last waypoint.
    EXPECT_EQ(manager->GetCoverOnRadius(1, {0, 0, 0}, 30.f, {}), stays);
}

// ---------------------------------------------------------------- ranks

TEST(RankAgents, CaptainAndOfficerApplyTheirHealthAndHearing) {
    struct Case {
        const char* rank;
        int designerHealth; // 0: the rank's own
        float designerHearing;
        int health;
        float hearing;
    };
    // The first two rows leave the designer fields alone and expect the rank's own numbers; the
    // third sets both fields and expects them to win over the captain's 130 and 1.
    const std::vector<Case> cases = {
        {"captain", 0, 0.f, 130, 1.f},
        {"officer", 0, 0.f, 110, 1.f},
        {"captain", 150, 0.5f, 150, 0.5f},
    };
    for (const Case& c : cases) {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Engine::Get().CreateScene("Ranks", 0);
        auto* go = engine::Engine::Get().CreateGameObject("Enemy");
        go->SetActive(false); // designer values are in place before the components wake
        auto* health = go->AddComponent<kv_AIShooterHealth>();
        auto* hearing = go->AddComponent<AiListener>();
        // The cast gives both branches of the conditional a common base pointer type; two
        // unrelated derived pointers would not compile.
        kv_AIRankAgent* rank = std::string(c.rank) == "captain" ? static_cast<kv_AIRankAgent*>(go->AddComponent<kv_AICaptainAgent>())
                                                                : go->AddComponent<kv_AIOfficerAgent>();
        if (c.designerHealth) {
            rank->OverrideHealth_ = c.designerHealth;
            rank->OverrideHearing_ = c.designerHearing;
        }
        go->SetActive(true);
        engine::Engine::Get().Step(kStep);
        // The field with the trailing underscore is the designer's input; the one without it holds
        // the value in force after waking.
        EXPECT_EQ(rank->OverrideHealth, c.health) << c.rank;
        EXPECT_EQ(health->Health, c.health) << c.rank;
        EXPECT_FLOAT_EQ(health->MaxHealth, static_cast<float>(c.health)) << c.rank;
        EXPECT_FLOAT_EQ(hearing->listener, c.hearing) << c.rank;
    }
    engine::Engine::Reset();
}

} // namespace

namespace {

// An enemy's weapon of a given kind, among its children.
class KindWeapon : public engine::Component, public IEnemyWeapon {
public:
    GunType kind = GunType::Danda;
    GunType CurrentWeaponType() const override { return kind; }
    engine::GameObject* CurrentWeaponObject() const override { return nullptr; }
    void StopWeaponRoutines() override {}
};

// Adds an enemy and its target to the cover scene. The target member follows the latest enemy
// made, so moving it leaves the targets of earlier enemies where they were.
class CoverReaction : public CoverPoints {
protected:
    kv_AIShooterAgent* Enemy(GunType kind) {
        auto& e = engine::Engine::Get();
        // The agent is added before its hand and weapon exist. Building them as one block has the
        // weapon and its kind in place when the block ends.
        e.BeginBuild();
        auto* go = e.CreateGameObject("Enemy");
        go->AddComponent<engine::NavMeshAgent>();
        auto* agent = go->AddComponent<kv_AIShooterAgent>();
        auto* hand = e.CreateGameObject("Hand");
        hand->transform()->SetParent(go->transform(), false);
        hand->AddComponent<KindWeapon>()->kind = kind;
        e.EndBuild();
        target = e.CreateGameObject("Player")->transform();
        target->SetPosition({0, 0, 8});
        agent->m_Target = target;
        return agent;
    }
    engine::Transform* target = nullptr;
};

TEST_F(CoverReaction, AnArmedEnemyHitRunsToTheClosestCoverPoint) {
    kv_AICoverPoint* close = Point(1, {2, 0, 0});
    kv_AICoverPoint* next = Point(1, {5, 0, 0});
    // The second hit comes with no time passed, so the first point was handed out just now. The
    // link gives the usage check a neighbour to turn to.
    close->NeighbordPoints = {next};
    kv_AIShooterAgent* agent = Enemy(GunType::Danda);
    agent->OnGetHit({0, 0, 1}, ::AttackName::None);
    EXPECT_EQ(agent->AgentState, Velqo::Framework::AI::AIAgentState::Covering);
    EXPECT_EQ(agent->CurrentCover.get(), close);
    EXPECT_FLOAT_EQ(agent->Agent->stoppingDistance, 0.1f);
    // Hit again in cover with the target behind it: another point than the one it holds.
    target->SetPosition({0, 0, -8});
    agent->OnGetHit({0, 0, 1}, ::AttackName::None);
    EXPECT_EQ(agent->CurrentCover.get(), next);
}

TEST_F(CoverReaction, WithoutCoverPointsItClosesInAndBareHandsDoNothing) {
    kv_AIShooterAgent* armed = Enemy(GunType::Axe);
    armed->OnGetHit({0, 0, 1}, ::AttackName::None);
    EXPECT_EQ(armed->AgentState, Velqo::Framework::AI::AIAgentState::Searching);
    EXPECT_TRUE(armed->personal);
    EXPECT_FLOAT_EQ(armed->Agent->stoppingDistance, 3.f);
    kv_AIShooterAgent* far = Enemy(GunType::Axe);
    // This moves the second enemy's own target from 8 m to 30 m, past the 20 m limit; the first
    // enemy's target stays at 8 m.
    target->SetPosition({0, 0, 30});
    far->OnGetHit({0, 0, 1}, ::AttackName::None);
    EXPECT_FALSE(far->m_Target) << "a target beyond 20 m is dropped";
    // A cover point 1 m away now exists, so the last enemy stays idle because of its Knife kind,
    // which counts as bare hands here, and not for lack of cover.
    Point(1, {1, 0, 0});
    kv_AIShooterAgent* bare = Enemy(GunType::Knife);
    bare->OnGetHit({0, 0, 1}, ::AttackName::None);
    EXPECT_EQ(bare->AgentState, Velqo::Framework::AI::AIAgentState::Idle);
    EXPECT_FALSE(bare->CurrentCover);
}

} // namespace
