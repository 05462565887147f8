// The rings of waiting spots: slot geometry, nearest free slot, freeing.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "ai/SurroundRing.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

using Velqo::Framework::AI::Ellipse;

namespace {

// A slot's index and the offset from the ring's centre expected for it.
struct SlotCase {
    int index;
    glm::vec3 offset;
};

TEST(RingGeometry, EightSlotsWithAxisPointsForFiveByThree) {
    // The height of the ellipse at x = 2.5: 3 * sqrt(1 - (2.5 / 5)^2) = 3 * sqrt(0.75), about
    // 2.598.
    const float h = 3.f * std::sqrt(3.f) / 2.f;
    // The ends of the x axis come first, then those of the z axis, then the two points at half
    // width. Slots 6 and 7 repeat slots 0 and 1.
    const SlotCase cases[] = {{0, {5, 0, 0}}, {1, {-5, 0, 0}}, {2, {0, 0, 3}},    {3, {0, 0, -3}},
                              {4, {2.5f, 0, h}}, {5, {-2.5f, 0, h}}, {6, {5, 0, 0}}, {7, {-5, 0, 0}}};
    Ellipse ring(5.f, 3.f, 8, true);
    ASSERT_EQ(ring._positions.size(), 8u);
    EXPECT_FLOAT_EQ(ring._aS, 25.f);
    EXPECT_FLOAT_EQ(ring._bS, 9.f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const glm::vec3 p = ring._positions[static_cast<size_t>(c.index)];
        EXPECT_NEAR(p.x, c.offset.x, 1e-4f);
        EXPECT_FLOAT_EQ(p.y, 0.f);
        EXPECT_NEAR(p.z, c.offset.z, 1e-4f);
    }
    // A new ring has every slot free, listed in rising order.
    EXPECT_EQ(ring._nonOccupiedPositionIndices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// The test framework builds a new fixture for each test, so slots taken in one test are free again
// in the next. The engine is needed only for the origin's transform.
class RingPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Engine::Get().CreateScene("Rings", 0);
        origin = engine::Engine::Get().CreateGameObject("Player")->transform();
    }
    void TearDown() override { engine::Engine::Reset(); }
    engine::Transform* origin = nullptr;
    Ellipse ring{5.f, 3.f, 8, true};
};

TEST_F(RingPlacement, NearestFreeSlotIsMeasuredInTheOriginsFrame) {
    // The player stands at (10, 0, 0) facing +x: its local +z (slot 2) lies at (13, 0, 0).
    origin->SetPosition({10, 0, 0});
    origin->SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    glm::vec3 pos{0.f};
    int index = -1;
    // The call also takes the slot. Slot 2 is 7 away from (20, 0, 0) and the next best about 7.8;
    // if the rotation were ignored, slot 0 at (15, 0, 0) would win instead.
    ASSERT_TRUE(ring.GetNearestPosition({20, 0, 0}, origin, pos, index));
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(pos.z, 3.f, 1e-4f); // the untransformed offset is handed out
    EXPECT_FALSE(ring.IsFree(2));
    EXPECT_EQ(ring.FreeCount(), 7);
}

TEST_F(RingPlacement, RepeatedSlotIsNotHandedOutWhileItsTwinIsTaken) {
    glm::vec3 pos{0.f};
    int first = -1, second = -1;
    // Slots 0 and 6 are both 1 away from (6, 0, 0), and the lower index wins the tie.
    ASSERT_TRUE(ring.GetNearestPosition({6, 0, 0}, origin, pos, first));
    ASSERT_TRUE(ring.GetNearestPosition({6, 0, 0}, origin, pos, second));
    EXPECT_EQ(first, 0);
    EXPECT_NE(second, 6) << "slot 6 lies where slot 0 lies";
    EXPECT_GT(glm::distance(ring._positions[static_cast<size_t>(second)], ring._positions[0]), 0.5f);
}

TEST_F(RingPlacement, FullRingGivesNothingAndLeavesTheOutputs) {
    glm::vec3 pos{0.f};
    int index = -1;
    int handed = 0;
    while (ring.GetNearestPosition({0, 0, 0}, origin, pos, index)) ++handed;
    EXPECT_EQ(handed, 6) << "the two repeated slots stay back while their twins are taken";
    // Values the ring can't hand out: its offsets have y = 0 and its indices end at 7, so any
    // write would show.
    pos = {7, 7, 7};
    index = 42;
    EXPECT_FALSE(ring.GetNearestPosition({0, 0, 0}, origin, pos, index));
    EXPECT_EQ(index, 42);
    EXPECT_EQ(pos, glm::vec3(7, 7, 7));
}

TEST_F(RingPlacement, DisposeFreesOnceAndIgnoresBadIndices) {
    glm::vec3 pos{0.f};
    int index = -1;
    // Slot 3 at (0, 0, -3) is the nearest, 6 away.
    ASSERT_TRUE(ring.GetNearestPosition({0, 0, -9}, origin, pos, index));
    ASSERT_EQ(index, 3);
    ring.DisposeOccupiedPosition(-1);
    ring.DisposeOccupiedPosition(99);
    EXPECT_EQ(ring.FreeCount(), 7);
    ring.DisposeOccupiedPosition(3);
    // A second release must not list the slot twice, or the count would reach 9 and two callers
    // could get the same spot.
    ring.DisposeOccupiedPosition(3);
    EXPECT_EQ(ring.FreeCount(), 8);
    EXPECT_EQ(ring._nonOccupiedPositionIndices.back(), 3) << "freed slots join at the end";
}

} // namespace
