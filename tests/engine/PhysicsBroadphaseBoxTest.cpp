// The character move's candidate gathering walks Bullet's broadphase tree itself: it must hand
// over the same proxies, in the same order, as the broadphase's own box query, on trees that
// moving, teleporting, resting and removed proxies have reshaped.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace {

// Records what the broadphase reports in the order of its calls, since the order is part of the
// comparison.
struct Gathered : btBroadphaseAabbCallback {
    std::vector<const btBroadphaseProxy*> proxies;
    bool process(const btBroadphaseProxy* proxy) override {
        proxies.push_back(proxy);
        return true;
    }
};

// The caller lends the stack, and the tests pass the same one to query after query, so entries
// left over from one walk would show up as wrong results in the next.
std::vector<const btBroadphaseProxy*> Walked(const btDbvtBroadphase& bp, const btVector3& lo, const btVector3& hi,
                                             std::vector<const btDbvtNode*>& stack) {
    std::vector<const btBroadphaseProxy*> out;
    engine::physics_detail::VisitBroadphaseBox(bp, lo, hi, stack, [&](const btBroadphaseProxy* p) { out.push_back(p); });
    return out;
}

class BroadphaseBox : public ::testing::Test {
protected:
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase bp;
    std::vector<btBroadphaseProxy*> proxies;
    std::vector<const btDbvtNode*> stack;
    // A fixed seed repeats the same sequence of numbers on each run, so a failing query can be
    // reproduced.
    std::mt19937 rng{11};
    ~BroadphaseBox() override {
        // The destructor body runs before the members are destroyed, so the broadphase and the
        // dispatcher are still alive to take the proxies back.
        for (btBroadphaseProxy* p : proxies) bp.destroyProxy(p, &dispatcher);
    }

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    btVector3 Point(float half) { return btVector3(Uniform(-half, half), Uniform(-1.f, 3.f), Uniform(-half, half)); }
    void Add(const btVector3& lo, const btVector3& hi) {
        // Group 1 with a mask of -1 lets each proxy pair with all the others.
        proxies.push_back(bp.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    // Every query box compared with the broadphase's own query; returns how many proxies met.
    size_t ExpectSameAsBroadphase(int queries, float half) {
        size_t met = 0;
        for (int q = 0; q < queries; ++q) {
            const btVector3 c = Point(half), e(Uniform(0.f, 3.f), Uniform(0.f, 3.f), Uniform(0.f, 3.f));
            Gathered own;
            bp.aabbTest(c - e, c + e, own);
            EXPECT_EQ(Walked(bp, c - e, c + e, stack), own.proxies) << "query " << q;
            met += own.proxies.size();
        }
        return met;
    }
};

TEST_F(BroadphaseBox, EmptyBroadphaseGivesNothing) {
    EXPECT_TRUE(Walked(bp, btVector3(-1, -1, -1), btVector3(1, 1, 1), stack).empty());
}

TEST_F(BroadphaseBox, SameProxiesInTheSameOrderAsTheBroadphaseQuery) {
    // Added first, so it has index 0 and the loop that moves proxies, which starts at 1, leaves it
    // at rest.
    Add(btVector3(-100, -1, -100), btVector3(100, 0, 100)); // a ground under everything
    for (int i = 0; i < 300; ++i) {
        const btVector3 c = Point(40.f), e(Uniform(0.3f, 2.f), Uniform(0.3f, 2.f), Uniform(0.3f, 2.f));
        Add(c - e, c + e);
    }
    // The ground adds at most one hit to each of the 200 queries, so a total above 200 proves that
    // smaller boxes were met too.
    EXPECT_GT(ExpectSameAsBroadphase(200, 40.f), 200u) << "the queries meet proxies";
    for (int step = 0; step < 12; ++step) {
        // Most proxies walk a little, a few jump, some rest long enough to reach the fixed set.
        for (size_t i = 1; i < proxies.size(); ++i) {
            if (i % 3 == 0) continue;
            // The jump subtracts the old lower corner, so that corner lands on the random point.
            // Both corners get the same shift, which keeps the size.
            const btVector3 shift = i % 29 == 0 ? Point(40.f) - proxies[i]->m_aabbMin
                                                : btVector3(Uniform(-0.1f, 0.1f), 0.f, Uniform(-0.1f, 0.1f));
            bp.setAabb(proxies[i], proxies[i]->m_aabbMin + shift, proxies[i]->m_aabbMax + shift, &dispatcher);
        }
        if (step == 5) {
            for (int k = 0; k < 20; ++k) {
                bp.destroyProxy(proxies.back(), &dispatcher);
                // A destroyed proxy must leave the list, or the destructor would destroy it again.
                proxies.pop_back();
            }
        }
        // Besides finding pairs, this call moves proxies that have stayed still from Bullet's
        // dynamic tree to its fixed one. Without it the second tree would stay empty and go
        // untested.
        bp.calculateOverlappingPairs(&dispatcher);
        ExpectSameAsBroadphase(60, 40.f);
    }
    EXPECT_GT(bp.m_sets[0].m_leaves, 0) << "moving proxies";
    // More than one leaf means that other boxes than the ground have come to rest.
    EXPECT_GT(bp.m_sets[1].m_leaves, 1) << "resting proxies";
}

// Bounds count as closed: a query from x = 1 to 2 shares only a face with each box and meets both,
// while 1.01 to 1.99 meets neither.
TEST_F(BroadphaseBox, BoxesThatOnlyTouchMeet) {
    Add(btVector3(0, 0, 0), btVector3(1, 1, 1));
    Add(btVector3(2, 0, 0), btVector3(3, 1, 1));
    const struct {
        btVector3 lo, hi;
        size_t met;
    } cases[] = {
        {btVector3(1, 0, 0), btVector3(2, 1, 1), 2},     // touches both faces
        {btVector3(1.01f, 0, 0), btVector3(1.99f, 1, 1), 0},
        {btVector3(-1, -1, -1), btVector3(0, 0, 0), 1},  // a corner
        {btVector3(-5, -5, -5), btVector3(5, 5, 5), 2},
    };
    for (const auto& c : cases) {
        Gathered own;
        bp.aabbTest(c.lo, c.hi, own);
        // The expected count is worked out by hand, so the test also fails if both searches go
        // wrong in the same way.
        EXPECT_EQ(own.proxies.size(), c.met);
        EXPECT_EQ(Walked(bp, c.lo, c.hi, stack), own.proxies);
    }
}

} // namespace
