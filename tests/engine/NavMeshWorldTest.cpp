// The navigation core: mesh building, sampling, paths and the crowd.
#include "engine/navigation/NavMeshWorld.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Checks the navigation world from outside: geometry is built by hand, baked with Build, queried
// or populated with agents, and stepped with Update at a fixed 1/60 s. Three helpers make the
// common floors, one steps an agent until it settles, and one measures distance without height.
// Agents are added after the mesh is built, and a destination set on an agent becomes a path in a
// later Update, so the tests step the world before they look at paths or movement. The early tests
// cover building and queries, the middle ones agent behaviour. Several of the late ones step two
// worlds in lockstep and demand exactly equal results, which holds only while both receive the
// same calls in the same order.
constexpr float kDt = 1.0f / 60.0f;

// A 20 x 20 m floor at y = 0 from (0, 0) to (20, 20).
NavMeshSourceGeometry OpenFloor(float size = 20.0f) {
    NavMeshSourceGeometry g;
    g.AddFloor(0.0f, 0.0f, size, size, 0.0f);
    return g;
}

// The floor with a square hole from (6, 6) to (14, 14), built from four quads around it.
NavMeshSourceGeometry FloorWithHole() {
    NavMeshSourceGeometry g;
    // Two strips run the full width at z 0 to 6 and z 14 to 20, and two side pieces fill z 6 to
    // 14. The pieces share their edges exactly, so the walkable ring has no seam and the hole can
    // be passed on either side.
    g.AddFloor(0.0f, 0.0f, 20.0f, 6.0f, 0.0f);
    g.AddFloor(0.0f, 14.0f, 20.0f, 20.0f, 0.0f);
    g.AddFloor(0.0f, 6.0f, 6.0f, 14.0f, 0.0f);
    g.AddFloor(14.0f, 6.0f, 20.0f, 14.0f, 0.0f);
    return g;
}

// The floor with a wall (not walkable, 2.5 m high) across x = 10, from z = 0 to z = 15.
NavMeshSourceGeometry FloorWithWall() {
    NavMeshSourceGeometry g = OpenFloor();
    // The box is given as centre and half extents: 10 ± 0.25 in x, 1.25 ± 1.25 in y and 7.5 ± 7.5
    // in z. The way round is therefore the 5 m between z = 15 and the floor's edge at z = 20, less
    // the margin the mesh keeps from walls and edges.
    g.AddBox(glm::vec3(10.0f, 1.25f, 7.5f), glm::vec3(0.25f, 1.25f, 7.5f), false);
    return g;
}

// Steps the world until the agent has come to rest or the time is used up. Running out of time is
// not reported, so callers have to check the agent's position afterwards. An agent held still far
// from its goal runs to the limit, because neither exit below applies to it.
void RunUntil(NavMeshWorld& world, NavAgentId id, float seconds) {
    const int steps = static_cast<int>(seconds / kDt);
    for (int i = 0; i < steps; ++i) {
        world.Update(kDt);
        // First way to be finished: the path is done and the agent stands still. The pending check
        // is needed because an agent waiting for its path also has no path and no speed.
        if (!world.PathPending(id) && !world.HasPath(id) && glm::length(world.Velocity(id)) < 1e-3f) break;
        // Second way: an agent halted by its stopping distance keeps its path, so the test above
        // would never end the loop for it.
        if (!world.PathPending(id) && world.HasPath(id) &&
            world.RemainingDistance(id) <= world.GetAgentParams(id).stoppingDistance &&
            glm::length(world.Velocity(id)) < 1e-3f)
            break;
    }
}

// Leaves out y, since the mesh surface may lie slightly above or below the source floor and that
// difference should not count as distance.
float Horizontal(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// A world and its agents, for tests that run two worlds side by side.
struct CrowdRun {
    NavMeshWorld world;
    // Both worlds are filled by the same setup code in the same order, so index i names the
    // matching agent in each.
    std::vector<NavAgentId> ids;
    int settled = 0;  // agents left out of the crowd update, summed over updates
};

TEST(NavMeshWorld, BuildsAnOpenFloor) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    EXPECT_TRUE(world.HasMesh());
    EXPECT_GT(world.stats().polygons, 0);
    EXPECT_EQ(world.stats().failedTiles, 0);
    EXPECT_FALSE(world.DebugTriangles().empty());
}

TEST(NavMeshWorld, RejectsMalformedOrEmptyInput) {
    NavMeshWorld world;
    NavMeshSourceGeometry bad;
    bad.vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 5 points past the two vertices, whose valid indices are 0 and 1.
    bad.indices = {0, 1, 5};
    EXPECT_FALSE(world.Build(bad));
    EXPECT_FALSE(world.Build(NavMeshSourceGeometry{}));
    NavMeshSourceGeometry solidOnly;
    // Well-formed geometry with nothing to walk on has to fail as well, not give an empty mesh
    // that reports success.
    solidOnly.AddFloor(0, 0, 10, 10, 0, /*isWalkable=*/false);
    EXPECT_FALSE(world.Build(solidOnly));
    // After three failed builds the world must still answer: no mesh, no sample and the invalid id
    // for a new agent.
    EXPECT_FALSE(world.HasMesh());
    EXPECT_FALSE(world.SamplePosition({5, 0, 5}, 1.0f).has_value());
    EXPECT_EQ(world.AddAgent({5, 0, 5}), kInvalidNavAgent);
}

TEST(NavMeshWorld, SamplePositionOnTheMeshReturnsThePointItself) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    // The query lies 0.3 m above the floor. x and z must come back unchanged, while y gets a wider
    // tolerance because Recast works with heights rounded to voxel cells.
    auto p = world.SamplePosition({5.0f, 0.3f, 7.0f}, 1.0f);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 5.0f, 1e-3f);
    EXPECT_NEAR(p->z, 7.0f, 1e-3f);
    EXPECT_NEAR(p->y, 0.0f, 0.15f);
}

TEST(NavMeshWorld, SamplePositionOffTheMeshReturnsTheNearestPointOrNothing) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    // The mesh is eroded by the agent radius (0.5) and Recast drops the outermost cell of a ledge
    // (1/6 m): its edge is near x = 19.33.
    auto p = world.SamplePosition({23.0f, 0.0f, 10.0f}, 5.0f);
    // The edge at 19.33 is about 3.67 m from x = 23, so a reach of 5 finds it and the reach of 3
    // further down does not.
    ASSERT_TRUE(p.has_value());
    EXPECT_GT(p->x, 19.2f);
    EXPECT_LT(p->x, 19.55f);
    EXPECT_NEAR(p->z, 10.0f, 0.05f);
    NavMeshHit hit;
    // The overload that fills a hit must agree with the one returning an optional: same point, the
    // full 3D distance from the query to it, and the area as a single bit.
    ASSERT_TRUE(world.SamplePosition({23.0f, 0.0f, 10.0f}, hit, 5.0f));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, glm::length(*p - glm::vec3(23.0f, 0.0f, 10.0f)), 1e-4f);
    EXPECT_EQ(hit.mask, 1 << kNavWalkableArea);
    // Beyond the distance: nothing.
    EXPECT_FALSE(world.SamplePosition({23.0f, 0.0f, 10.0f}, 3.0f).has_value());
    // Height counts towards the reach: 8 m above the floor is too far for 5 m, although the point
    // is straight over the mesh.
    EXPECT_FALSE(world.SamplePosition({10.0f, 8.0f, 10.0f}, 5.0f).has_value());
    // Straight above, within reach.
    auto above = world.SamplePosition({10.0f, 4.0f, 10.0f}, 5.0f);
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->y, 0.0f, 0.15f);
    // Diagonal: the corner is the nearest point.
    auto corner = world.SamplePosition({-2.0f, 0.0f, -2.0f}, 5.0f);
    // With the same erosion the corner lies near (0.67, 0.67), about 3.8 m from the query and so
    // within reach.
    ASSERT_TRUE(corner.has_value());
    EXPECT_NEAR(corner->x, 0.6f, 0.2f);
    EXPECT_NEAR(corner->z, 0.6f, 0.2f);
}

TEST(NavMeshWorld, SamplePositionHonoursTheAreaMask) {
    NavMeshSourceGeometry g;
    g.AddFloor(0, 0, 10, 10, 0, true, kNavWalkableArea);
    g.AddFloor(10, 0, 20, 10, 0, true, kNavJumpArea);
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(g));
    NavMeshHit hit;
    // With no mask given, the jump area under the point is an acceptable answer.
    ASSERT_TRUE(world.SamplePosition({15, 0, 5}, hit, 1.0f));
    EXPECT_EQ(hit.mask, 1 << kNavJumpArea);
    // The same point, limited to the walkable area, must skip the floor beneath it and go to the
    // border at x = 10. That is 5 m away, inside the reach of 8.
    auto walkOnly = world.SamplePosition({15, 0, 5}, 8.0f, 1 << kNavWalkableArea);
    ASSERT_TRUE(walkOnly.has_value());
    EXPECT_LT(walkOnly->x, 10.01f);
    EXPECT_GT(walkOnly->x, 9.0f);
}

TEST(NavMeshWorld, CalculatePathGoesAroundAHole) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(FloorWithHole()));
    // No mesh inside the hole (eroded edges at 5.5 / 14.5).
    EXPECT_FALSE(world.SamplePosition({10, 0, 10}, 3.0f).has_value());
    // The straight line between the two points runs through the middle of the hole, so a complete
    // path has to bend.
    const auto path = world.CalculatePath({10, 0, 3}, {10, 0, 17});
    ASSERT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start and end make two corners, so a detour needs at least a third.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, 10.0f, 1e-3f);
    EXPECT_NEAR(path.corners.back().z, 17.0f, 1e-3f);
    float length = 0.0f;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        length += glm::length(path.corners[i] - path.corners[i - 1]);
        // No corner inside the hole.
        const auto& c = path.corners[i];
        EXPECT_FALSE(c.x > 6.0f && c.x < 14.0f && c.z > 6.0f && c.z < 14.0f);
    }
    // The direct distance is 14 m. Going by (5.5, 5.5) and (5.5, 14.5) takes about 5.15 + 9 + 5.15
    // = 19.3 m, so a bound of 16 tells a real detour from a line cut across the hole.
    EXPECT_GT(length, 14.0f + 2.0f);
}

TEST(NavMeshWorld, CalculatePathToAnUnreachableIslandIsPartial) {
    NavMeshSourceGeometry g = OpenFloor(10.0f);
    // The second floor starts 10 m beyond the first, with nothing in between to walk on.
    g.AddFloor(20.0f, 0.0f, 30.0f, 10.0f, 0.0f);
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(g));
    const auto path = world.CalculatePath({2, 0, 5}, {25, 0, 5});
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    // A partial path still has corners, and they end on the floor where it started instead of
    // jumping to the island.
    EXPECT_LT(path.corners.back().x, 10.0f);
}

TEST(NavMeshWorld, RaycastStopsAtTheWall) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(FloorWithWall()));
    NavMeshHit hit;
    // Raycast returns true when something blocks the way. The wall's face is at x = 9.75 and the
    // mesh stops an agent radius of 0.5 before it, which gives 9.25.
    EXPECT_TRUE(world.Raycast({5, 0, 5}, {15, 0, 5}, hit));
    EXPECT_NEAR(hit.position.x, 9.25f, 0.3f);
    // At z = 18 the ray passes beyond the wall's end. The result is false, and the hit position is
    // then the end of the ray.
    EXPECT_FALSE(world.Raycast({5, 0, 18}, {15, 0, 18}, hit));
    EXPECT_NEAR(hit.position.x, 15.0f, 1e-3f);
}

TEST(NavMeshWorld, AgentIsSnappedToTheMeshWhenAdded) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId id = world.AddAgent({3.0f, 0.8f, 3.0f});
    ASSERT_NE(id, kInvalidNavAgent);
    EXPECT_TRUE(world.IsOnNavMesh(id));
    EXPECT_NEAR(world.Position(id).y, 0.0f, 0.15f);
    EXPECT_FALSE(world.HasPath(id));
    EXPECT_FALSE(world.PathPending(id));
    EXPECT_EQ(world.RemainingDistance(id), 0.0f);

    // Thirty metres up there is no mesh to snap to. The agent still gets a valid id, but it counts
    // as off the mesh and its destinations are refused until Warp puts it on the mesh.
    const NavAgentId far = world.AddAgent({3.0f, 30.0f, 3.0f});
    ASSERT_NE(far, kInvalidNavAgent);
    EXPECT_FALSE(world.IsOnNavMesh(far));
    EXPECT_FALSE(world.SetDestination(far, {10, 0, 10}));
    EXPECT_TRUE(world.Warp(far, {4, 0, 4}));
    EXPECT_TRUE(world.IsOnNavMesh(far));
}

TEST(NavMeshWorld, AgentGoesAroundAHoleAndStopsWithinItsStoppingDistance) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(FloorWithHole()));
    NavAgentParams params;
    params.speed = 4.0f;
    params.stoppingDistance = 1.0f;
    const NavAgentId id = world.AddAgent({10, 0, 3}, params);
    ASSERT_TRUE(world.SetDestination(id, {10, 0, 17}));
    // SetDestination only files the request. Until an Update plans the path it is pending, and the
    // distance left is infinite, not zero, so that a waiting agent can't be mistaken for one that
    // has arrived.
    EXPECT_TRUE(world.PathPending(id));
    EXPECT_TRUE(std::isinf(world.RemainingDistance(id)));

    bool everInHole = false;
    float maxSpeed = 0.0f;
    for (int i = 0; i < 60 * 20; ++i) {
        world.Update(kDt);
        const glm::vec3 p = world.Position(id);
        // Checked after every step, since the end position alone would not show a shortcut through
        // the hole.
        everInHole = everInHole || (p.x > 6.0f && p.x < 14.0f && p.z > 6.0f && p.z < 14.0f);
        maxSpeed = std::max(maxSpeed, glm::length(world.Velocity(id)));
        // The first updates are skipped because an agent that has not yet set off has no speed
        // either and would end the loop at once.
        if (i > 10 && glm::length(world.Velocity(id)) < 1e-3f) break;
    }
    EXPECT_FALSE(everInHole);
    EXPECT_LE(maxSpeed, params.speed + 0.05f);
    EXPECT_FALSE(world.PathPending(id));
    const float d = Horizontal(world.Position(id), {10, 0, 17});
    // With a stopping distance of 1 m the agent must come to rest between 0.7 and 1.1 m from the
    // target: neither pushing on to the point nor halting far too early.
    EXPECT_LE(d, params.stoppingDistance + 0.1f);
    EXPECT_GE(d, params.stoppingDistance - 0.3f);
    // Stopped by the stopping distance: the path stays, and the remaining distance is within it.
    EXPECT_TRUE(world.HasPath(id));
    EXPECT_LE(world.RemainingDistance(id), params.stoppingDistance + 0.05f);
    EXPECT_EQ(world.PathStatus(id), NavMeshPathStatus::PathComplete);
}

TEST(NavMeshWorld, AgentGoesAroundAWallAndReachesItsDestination) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(FloorWithWall()));
    const NavAgentId id = world.AddAgent({5, 0, 5});
    ASSERT_TRUE(world.SetDestination(id, {15, 0, 5}));
    bool crossedThroughWall = false;
    // The previous position is kept to catch the step that crosses the wall's line. The product of
    // the two offsets from x = 10 is zero or negative only then: going from 9.98 to 10.03 gives
    // -0.02 * 0.03.
    glm::vec3 prev = world.Position(id);
    // The pending half of the condition keeps the loop alive before the first update, when there
    // is no path yet. The loop ends when the path is done or after 30 simulated seconds.
    for (int i = 0; i < 60 * 30 && (world.PathPending(id) || world.HasPath(id)); ++i) {
        world.Update(kDt);
        const glm::vec3 p = world.Position(id);
        // Crossing x = 10 must happen beyond the wall's end (z > 15).
        if ((prev.x - 10.0f) * (p.x - 10.0f) <= 0.0f && p.z < 15.0f) crossedThroughWall = true;
        prev = p;
    }
    EXPECT_FALSE(crossedThroughWall);
    EXPECT_FALSE(world.HasPath(id));  // reached the end of the path: the path is done
    EXPECT_LE(Horizontal(world.Position(id), {15, 0, 5}), 0.1f);
    // The path may be done while the agent still has some speed, so it gets half a second more to
    // brake.
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    EXPECT_LT(glm::length(world.Velocity(id)), 0.05f);
    EXPECT_EQ(world.RemainingDistance(id), 0.0f);
}

// More agents than the crowd was made for: it grows, and every agent walks, the ones that
// were on their way before it grew included.
TEST(NavMeshWorld, AFullCrowdGrowsAndEveryAgentKeepsWalking) {
    NavMeshWorld world;
    NavMeshBuildSettings settings;
    // Room for two, while five agents are added, so the third one already exceeds the starting
    // size.
    settings.maxAgents = 2;
    ASSERT_TRUE(world.Build(OpenFloor(), settings));
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 5; ++i) {
        // The agents start in rows 3 m apart, at z = 2, 5, 8, 11 and 14, and walk straight across
        // in parallel, so they have no need to give way to each other.
        ids.push_back(world.AddAgent({2.0f, 0, 2.0f + 3.0f * static_cast<float>(i)}));
        ASSERT_NE(ids.back(), kInvalidNavAgent) << i;
        ASSERT_TRUE(world.SetDestination(ids.back(), {18.0f, 0, 2.0f + 3.0f * static_cast<float>(i)}));
        // Stepping between additions puts the earlier agents on their way before the crowd has to
        // grow, which is the state that must survive.
        world.Update(kDt);
    }
    EXPECT_EQ(world.AgentCount(), 5);
    for (int i = 0; i < 60 * 10; ++i) world.Update(kDt);
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_LE(Horizontal(world.Position(ids[i]), {18.0f, 0, 2.0f + 3.0f * static_cast<float>(i)}), 0.3f) << i;
}

TEST(NavMeshWorld, TwoCrossingAgentsDoNotPassThroughEachOther) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    NavAgentParams params;
    params.speed = 3.5f;
    const NavAgentId a = world.AddAgent({3, 0, 10}, params);
    const NavAgentId b = world.AddAgent({17, 0, 10}, params);
    // Each is sent to the other's start along the same line, so without avoidance they would meet
    // head-on near x = 10.
    ASSERT_TRUE(world.SetDestination(a, {17, 0, 10}));
    ASSERT_TRUE(world.SetDestination(b, {3, 0, 10}));
    float minDistance = 1e9f;
    for (int i = 0; i < 60 * 15; ++i) {
        world.Update(kDt);
        minDistance = std::min(minDistance, Horizontal(world.Position(a), world.Position(b)));
    }
    // Slight overlap is tolerated: the centres may come as close as 80 % of two radii, which for a
    // radius of 0.5 would be 0.8 m.
    EXPECT_GT(minDistance, (params.radius * 2.0f) * 0.8f);
    EXPECT_LE(Horizontal(world.Position(a), {17, 0, 10}), 0.3f);
    EXPECT_LE(Horizontal(world.Position(b), {3, 0, 10}), 0.3f);
}

TEST(NavMeshWorld, FourAgentsCrossingAtRightAnglesKeepApart) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    // Opposite starts are stored next to each other, so i ^ 1 gives the partner: 0 and 1 swap
    // places, and so do 2 and 3. All four are 7 m from (10, 10) and reach the crossing at about
    // the same time.
    const glm::vec3 starts[4] = {{3, 0, 10}, {17, 0, 10}, {10, 0, 3}, {10, 0, 17}};
    NavAgentId ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = world.AddAgent(starts[i]);
        ASSERT_TRUE(world.SetDestination(ids[i], starts[i ^ 1]));
    }
    float minDistance = 1e9f;
    for (int s = 0; s < 60 * 15; ++s) {
        world.Update(kDt);
        // Visits each pair once, as j starts after i, and keeps the smallest distance over the
        // whole run, not just at its end.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                minDistance = std::min(minDistance, Horizontal(world.Position(ids[i]), world.Position(ids[j])));
    }
    EXPECT_GT(minDistance, 0.8f);
    for (int i = 0; i < 4; ++i) EXPECT_LE(Horizontal(world.Position(ids[i]), starts[i ^ 1]), 0.5f);
}

TEST(NavMeshWorld, ZeroDeltaTimeMovesNothing) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId a = world.AddAgent({3, 0, 10});
    const NavAgentId b = world.AddAgent({3.6f, 0, 10});  // overlapping: collision would push them apart
    ASSERT_TRUE(world.SetDestination(a, {17, 0, 10}));
    // Half a second of real steps first, so that time is frozen while an agent is moving.
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    const glm::vec3 pa = world.Position(a), pb = world.Position(b), va = world.Velocity(a);
    // Without real speed here, the unchanged values below would prove nothing.
    ASSERT_GT(glm::length(va), 0.1f);
    // Compared exactly afterwards, with no tolerance: even a tiny push per frozen update would add
    // up over a hundred of them.
    for (int i = 0; i < 100; ++i) world.Update(0.0f);
    EXPECT_EQ(world.Position(a), pa);
    EXPECT_EQ(world.Position(b), pb);
    EXPECT_EQ(world.Velocity(a), va);
    // A negative step must act like a zero one and not move agents backwards.
    world.Update(-1.0f);
    EXPECT_EQ(world.Position(a), pa);
}

TEST(NavMeshWorld, StoppedAgentBrakesAndKeepsItsPath) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId id = world.AddAgent({3, 0, 10});
    ASSERT_TRUE(world.SetDestination(id, {17, 0, 10}));
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    world.SetStopped(id, true);
    // One second is allowed for braking. The position is taken only after that, so the next second
    // can show that the agent neither drifts nor creeps on.
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    EXPECT_LT(glm::length(world.Velocity(id)), 1e-3f);
    EXPECT_TRUE(world.HasPath(id));
    const glm::vec3 held = world.Position(id);
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    EXPECT_LT(Horizontal(world.Position(id), held), 1e-3f);
    world.SetStopped(id, false);
    // No new destination is set: the agent has to resume on the path it kept while stopped.
    RunUntil(world, id, 20.0f);
    EXPECT_LE(Horizontal(world.Position(id), {17, 0, 10}), 0.1f);
}

TEST(NavMeshWorld, ResetPathAndWarp) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId id = world.AddAgent({3, 0, 10});
    ASSERT_TRUE(world.SetDestination(id, {17, 0, 10}));
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    EXPECT_TRUE(world.HasPath(id));
    EXPECT_GT(world.RemainingDistance(id), 5.0f);
    // ResetPath drops the path at once, while the speed is given up over the updates that follow.
    world.ResetPath(id);
    EXPECT_FALSE(world.HasPath(id));
    EXPECT_EQ(world.RemainingDistance(id), 0.0f);
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    EXPECT_LT(glm::length(world.Velocity(id)), 1e-3f);

    ASSERT_TRUE(world.SetDestination(id, {17, 0, 10}));
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    // Unlike ResetPath, Warp clears the velocity as well as the path, with no update in between.
    // The given height of 1 m is snapped down to the mesh.
    EXPECT_TRUE(world.Warp(id, {5, 1, 5}));
    EXPECT_FALSE(world.HasPath(id));
    EXPECT_EQ(world.Velocity(id), glm::vec3(0.0f));
    EXPECT_NEAR(world.Position(id).x, 5.0f, 1e-3f);
    EXPECT_NEAR(world.Position(id).y, 0.0f, 0.15f);
    // There is no mesh near this point, so the warp fails and must leave the agent where it was.
    // The updates that follow show that it stays there.
    EXPECT_FALSE(world.Warp(id, {50, 0, 50}));
    for (int i = 0; i < 30; ++i) world.Update(kDt);
    EXPECT_NEAR(world.Position(id).x, 5.0f, 1e-3f);
}

TEST(NavMeshWorld, RemovedAgentsAreGone) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId a = world.AddAgent({3, 0, 10});
    const NavAgentId b = world.AddAgent({6, 0, 10});
    EXPECT_EQ(world.AgentCount(), 2);
    world.RemoveAgent(a);
    EXPECT_FALSE(world.IsValid(a));
    EXPECT_TRUE(world.IsValid(b));
    // Calls with the id of a removed agent are refused.
    EXPECT_FALSE(world.SetDestination(a, {10, 0, 10}));
    const NavAgentId c = world.AddAgent({3, 0, 10});
    // The new agent stands where the old one stood but must get another id, otherwise a caller
    // still holding the old id would steer the newcomer.
    EXPECT_NE(c, a);
    EXPECT_EQ(world.AgentCount(), 2);
}

TEST(NavMeshWorld, DestinationSetEveryFrameIsFollowed) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(FloorWithHole()));
    const NavAgentId id = world.AddAgent({3, 0, 3});
    // A target sliding along the far side; the agent is told every frame.
    for (int i = 0; i < 60 * 12; ++i) {
        // t rises from 0 to 1 over the first 6 s and then stays at 1. At i = 180 it is 0.5 and the
        // target is at x = 10; from i = 360 on the target rests at x = 17, leaving 6 s to catch
        // up.
        const float t = std::min(1.0f, static_cast<float>(i) / (60.0f * 6.0f));
        ASSERT_TRUE(world.SetDestination(id, {3.0f + 14.0f * t, 0.0f, 17.0f}));
        world.Update(kDt);
        // Each request must be planned within the very next update. If it took longer, a caller
        // that sets a destination every frame would replace the request before it was answered.
        EXPECT_FALSE(world.PathPending(id));
        const glm::vec3 p = world.Position(id);
        EXPECT_FALSE(p.x > 6.0f && p.x < 14.0f && p.z > 6.0f && p.z < 14.0f);
    }
    EXPECT_LE(Horizontal(world.Position(id), {17, 0, 17}), 0.1f);
}

TEST(NavMeshWorld, DestinationAndPendingFollowTheAgentsRules) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId id = world.AddAgent({3, 0, 3});
    EXPECT_NEAR(world.Destination(id).x, 3.0f, 1e-3f);  // no path: the agent's own position
    // Destination reports the new target at once, while HasPath stays false until the path is
    // planned.
    ASSERT_TRUE(world.SetDestination(id, {12, 0, 3}));
    EXPECT_TRUE(world.PathPending(id));
    EXPECT_FALSE(world.HasPath(id));
    EXPECT_NEAR(world.Destination(id).x, 12.0f, 1e-3f);
    world.Update(0.0f);  // paths are planned even while time is frozen; nothing moves
    EXPECT_FALSE(world.PathPending(id));
    EXPECT_TRUE(world.HasPath(id));
    // A straight run from x = 3 to x = 12. With no bend on the way, the steering target is the
    // destination itself.
    EXPECT_NEAR(world.RemainingDistance(id), 9.0f, 1e-3f);
    EXPECT_NEAR(world.Position(id).x, 3.0f, 1e-4f);
    EXPECT_NEAR(world.SteeringTarget(id).x, 12.0f, 1e-3f);
    // A destination beyond any mesh is refused.
    EXPECT_FALSE(world.SetDestination(id, {60, 0, 60}));
    // A refused destination leaves the current path as it was.
    EXPECT_TRUE(world.HasPath(id));
}

TEST(NavMeshWorld, AgentHeadsForTheNearestReachablePointOfAnUnreachableDestination) {
    NavMeshSourceGeometry g = OpenFloor(10.0f);
    g.AddFloor(14.0f, 0.0f, 24.0f, 10.0f, 0.0f);
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(g));
    const NavAgentId id = world.AddAgent({2, 0, 5});
    // Accepted, because the target does lie on a mesh. That it can't be reached shows only in the
    // path status after planning.
    ASSERT_TRUE(world.SetDestination(id, {16, 0, 5}));
    world.Update(kDt);
    EXPECT_EQ(world.PathStatus(id), NavMeshPathStatus::PathPartial);
    RunUntil(world, id, 10.0f);
    // The first floor ends at x = 10 and its mesh near 9.33, so the agent should stop at that
    // edge, on its own side of the gap.
    EXPECT_GT(world.Position(id).x, 9.0f);
    EXPECT_LT(world.Position(id).x, 10.0f);
}

TEST(NavMeshWorld, AgentAreaMaskKeepsItOffOtherAreas) {
    // Area 3 strip across the middle, except for a gap near z = 18.
    NavMeshSourceGeometry g;
    g.AddFloor(0, 0, 8, 20, 0);
    g.AddFloor(8, 0, 12, 16, 0, true, 3);
    g.AddFloor(8, 16, 12, 20, 0);
    g.AddFloor(12, 0, 20, 20, 0);
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(g));
    NavAgentParams params;
    // One bit per area: with only the walkable bit set, area 3 is closed to this agent. The other
    // agent keeps the default mask and serves as the comparison.
    params.areaMask = 1 << kNavWalkableArea;
    const NavAgentId id = world.AddAgent({4, 0, 4}, params);
    const NavAgentId any = world.AddAgent({4, 0, 2});
    ASSERT_TRUE(world.SetDestination(id, {16, 0, 4}));
    ASSERT_TRUE(world.SetDestination(any, {16, 0, 2}));
    float maxZ = 0.0f, anyMaxZ = 0.0f;
    for (int i = 0; i < 60 * 20; ++i) {
        world.Update(kDt);
        // z is recorded only while the agent is between x = 8.5 and 11.5, within the strip, so the
        // value tells where it crossed and not how far it strayed elsewhere.
        if (world.Position(id).x > 8.5f && world.Position(id).x < 11.5f) maxZ = std::max(maxZ, world.Position(id).z);
        if (world.Position(any).x > 8.5f && world.Position(any).x < 11.5f)
            anyMaxZ = std::max(anyMaxZ, world.Position(any).z);
    }
    EXPECT_GT(maxZ, 16.0f);    // went round through the gap
    EXPECT_LT(anyMaxZ, 6.0f);  // straight across
    EXPECT_LE(Horizontal(world.Position(id), {16, 0, 4}), 0.1f);
    EXPECT_LE(Horizontal(world.Position(any), {16, 0, 2}), 0.1f);
}

TEST(NavMeshWorld, ACrowdConvergingOnOnePointStaysApart) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    std::vector<NavAgentId> ids;
    NavAgentParams params;
    params.stoppingDistance = 1.5f;
    for (int i = 0; i < 8; ++i) {
        // The step is an eighth of a turn, which spreads the eight agents evenly on a circle of 8
        // m around the shared target.
        const float a = static_cast<float>(i) * 0.785398f;
        ids.push_back(world.AddAgent({10.0f + 8.0f * std::cos(a), 0.0f, 10.0f + 8.0f * std::sin(a)}, params));
        ASSERT_TRUE(world.SetDestination(ids.back(), {10, 0, 10}));
    }
    float minDistance = 1e9f;
    for (int s = 0; s < 60 * 15; ++s) {
        world.Update(kDt);
        for (size_t i = 0; i < ids.size(); ++i)
            for (size_t j = i + 1; j < ids.size(); ++j)
                minDistance = std::min(minDistance, Horizontal(world.Position(ids[i]), world.Position(ids[j])));
    }
    EXPECT_GT(minDistance, 0.8f);
    for (NavAgentId id : ids) {
        // Looser than the stopping distance of 1.5 m, since agents that keep apart may have to
        // stand further out. A little remaining speed is allowed for the same reason.
        EXPECT_LT(Horizontal(world.Position(id), {10, 0, 10}), 3.5f);
        EXPECT_LT(glm::length(world.Velocity(id)), 0.5f);
        EXPECT_TRUE(world.IsOnNavMesh(id));
    }
}

// Agents all sent to one point, some of them starting on one spot: the crowd's own collision
// pass parts an agent only from the few neighbours it samples, and pushes agents on one spot
// alike, so without more they pile up on the point and stay there.
TEST(NavMeshWorld, ACrowdSentToOnePointDoesNotPileUpOnIt) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    NavAgentParams params;
    params.radius = 0.35f;
    // With no stopping distance every agent wants the very same point, so only their separation
    // can keep them from ending up on it.
    params.stoppingDistance = 0.0f;
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 60; ++i) {
        // Half on one spot, half on a ring round the point.
        const float a = static_cast<float>(i) * 0.2094395f;
        // Odd i puts thirty agents on one spot at (4, 4). Even i advances 24 degrees at a time,
        // which makes two laps of fifteen places, so the agents on the ring start two to a place.
        const glm::vec3 at = i % 2 ? glm::vec3(4.0f, 0.0f, 4.0f)
                                   : glm::vec3(10.0f + 6.0f * std::cos(a), 0.0f, 10.0f + 6.0f * std::sin(a));
        ids.push_back(world.AddAgent(at, params));
        ASSERT_TRUE(world.SetDestination(ids.back(), {10, 0, 10}));
    }
    for (int s = 0; s < 60 * 10; ++s) world.Update(kDt);
    int deepest = 0;
    float closest = 1e9f;
    for (size_t i = 0; i < ids.size(); ++i) {
        int near = 0;
        for (size_t j = 0; j < ids.size(); ++j) {
            const float d = Horizontal(world.Position(ids[i]), world.Position(ids[j]));
            // Adds one for each agent closer than 0.1 m, the agent itself included because its own
            // distance is 0. A result of 1 therefore means that nobody else is there.
            near += d < 0.1f;
            // The agent itself has to be left out here, or the smallest distance would always be
            // 0.
            if (j != i) closest = std::min(closest, d);
        }
        deepest = std::max(deepest, near);
        EXPECT_TRUE(world.IsOnNavMesh(ids[i]));
        EXPECT_LT(Horizontal(world.Position(ids[i]), {10, 0, 10}), 4.0f);  // they did gather round it
    }
    EXPECT_EQ(deepest, 1);
    // Two radii make 0.7 m. Less is accepted in such a crush, but not agents standing nearly on
    // top of each other.
    EXPECT_GT(closest, 0.3f);
}

TEST(NavMeshWorld, SetVelocityOverridesTheCurrentVelocity) {
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(OpenFloor()));
    const NavAgentId id = world.AddAgent({3, 0, 10});
    ASSERT_TRUE(world.SetDestination(id, {17, 0, 10}));
    for (int i = 0; i < 60; ++i) world.Update(kDt);
    // The agent must be at real walking speed first, or setting its velocity to zero would change
    // nothing.
    ASSERT_GT(glm::length(world.Velocity(id)), 3.0f);
    world.SetVelocity(id, glm::vec3(0.0f));
    EXPECT_EQ(world.Velocity(id), glm::vec3(0.0f));
    world.Update(kDt);
    // One update may add at most one step of acceleration: 8 / 60 is about 0.13 m/s, far below the
    // speed it had before.
    EXPECT_LE(glm::length(world.Velocity(id)), 8.0f * kDt + 1e-3f);  // accelerates again from rest
}

TEST(NavMeshWorld, SimulationIsDeterministic) {
    // Builds everything anew on each call, so that nothing can carry over from the first run to
    // the second. The build is checked with EXPECT because ASSERT can't be used in a function that
    // returns a value.
    auto run = []() {
        NavMeshWorld world;
        EXPECT_TRUE(world.Build(FloorWithHole()));
        std::vector<NavAgentId> ids;
        for (int i = 0; i < 8; ++i) {
            ids.push_back(world.AddAgent({2.0f + i * 2.0f, 0.0f, 2.0f}));
            // The targets are mirrored: the agent from x = 2 goes to 18, the one from x = 16 to 4.
            // Their ways cross, so the result depends on avoidance and on the order in which
            // agents are handled.
            world.SetDestination(ids.back(), {18.0f - i * 2.0f, 0.0f, 18.0f});
        }
        for (int s = 0; s < 600; ++s) world.Update(kDt);
        std::vector<glm::vec3> out;
        for (NavAgentId id : ids) out.push_back(world.Position(id));
        return out;
    };
    // Exact equality of every coordinate, without tolerance.
    EXPECT_EQ(run(), run());
}

// Idle agents far from any that moves are left out of the crowd's update; a walker that comes
// through them, pushes them and goes again moves everyone exactly as when no agent is left out
// (an agent removed since the last update makes the next one update every agent).
TEST(NavMeshWorld, SettledAgentsLeftOutOfTheUpdateMoveExactlyAsUpdatedOnes) {
    using Run = CrowdRun;
    auto setUp = [](Run& run) {
        ASSERT_TRUE(run.world.Build(OpenFloor(40.0f)));
        NavAgentParams walker;  // one that does not steer around them, so it pushes them aside
        walker.obstacleAvoidanceType = ObstacleAvoidanceType::NoObstacleAvoidance;
        run.ids.push_back(run.world.AddAgent({3, 0, 10}, walker));
        // Five agents form a plus around (30, 10) with arms of 1.1 m, and the sixth stands off at
        // (36, 16).
        const glm::vec3 offsets[] = {{0, 0, 0}, {1.1f, 0, 0}, {-1.1f, 0, 0}, {0, 0, 1.1f}, {0, 0, -1.1f}, {6, 0, 6}};
        for (const glm::vec3& o : offsets) run.ids.push_back(run.world.AddAgent(glm::vec3(30, 0, 10) + o));
    };
    Run leftOut, updated;
    setUp(leftOut);
    setUp(updated);
    std::vector<glm::vec3> start;
    for (NavAgentId id : leftOut.ids) start.push_back(leftOut.world.Position(id));
    float pushed = 0.0f;
    int settledAtEnd = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        // Both worlds get the same orders in the same frame. The only difference is the agent
        // added and removed in the second one, which makes its next update handle everyone, so it
        // serves as the reference.
        for (Run* run : {&leftOut, &updated}) {
            // The line from (3, 10) to (37, 10.2) passes x = 30 at z of about 10.16, right through
            // the group. The second order, at 12 s, brings the walker back.
            if (frame == 60) run->world.SetDestination(run->ids[0], {37, 0, 10.2f});
            if (frame == 60 * 12) run->world.SetDestination(run->ids[0], {3, 0, 3});
            if (run == &updated) run->world.RemoveAgent(run->world.AddAgent({39, 0, 39}));
            run->world.Update(kDt);
            run->settled += run->world.SettledInLastUpdate();
        }
        for (size_t i = 0; i < leftOut.ids.size(); ++i) {
            ASSERT_EQ(leftOut.world.Position(leftOut.ids[i]), updated.world.Position(updated.ids[i])) << frame;
            ASSERT_EQ(leftOut.world.Velocity(leftOut.ids[i]), updated.world.Velocity(updated.ids[i])) << frame;
            // Index 0 is the walker, so it is skipped: only movement of the idle agents counts as
            // pushed.
            if (i > 0) pushed = std::max(pushed, Horizontal(leftOut.world.Position(leftOut.ids[i]), start[i]));
        }
        ASSERT_EQ(leftOut.world.HasPath(leftOut.ids[0]), updated.world.HasPath(updated.ids[0])) << frame;
        // Overwritten each frame, so after the loop it holds the count of the last update.
        settledAtEnd = leftOut.world.SettledInLastUpdate();
    }
    EXPECT_GT(pushed, 0.1f);        // the walker really went through the idle agents
    EXPECT_GT(leftOut.settled, 0);  // and they were left out while it was away
    EXPECT_GT(settledAtEnd, 0);     // again once they had come to rest after it
    // Shows that the reference really did update everyone. If it had left agents out too, the
    // exact comparison would have meant little.
    EXPECT_EQ(updated.settled, 0);
    EXPECT_LT(Horizontal(leftOut.world.Position(leftOut.ids[0]), {3, 0, 3}), 1.0f);
}

// Agents standing still on a path (stopped ones, one of them on a partial path that the crowd
// re-plans now and then) are left out of the update between the crowd's timed passes over their
// paths; everything an agent reports stays exactly as when every agent is updated.
TEST(NavMeshWorld, AgentsAtRestOnAPathLeftOutOfTheUpdateReportExactlyAsUpdatedOnes) {
    using Run = CrowdRun;
    auto setUp = [](Run& run) {
        // Pillars are placed every 4 m from 2 to 38 in both directions, but the row at z = 10 is
        // left out, which keeps the walker's lane clear. The island begins 4 m past the floor's
        // edge.
        NavMeshSourceGeometry g = OpenFloor(40.0f);
        g.AddFloor(44.0f, 0.0f, 54.0f, 40.0f, 0.0f);  // an island no path reaches
        // Pillars make many polygons, so the crowd's search for the island takes several updates.
        for (float x = 2.0f; x < 40.0f; x += 4.0f)
            for (float z = 2.0f; z < 40.0f; z += 4.0f)
                if (z != 10.0f) g.AddBox(glm::vec3(x, 1.0f, z), glm::vec3(0.5f, 1.0f, 0.5f), false);
        ASSERT_TRUE(run.world.Build(g));
        NavAgentParams walker;
        walker.obstacleAvoidanceType = ObstacleAvoidanceType::NoObstacleAvoidance;
        run.ids.push_back(run.world.AddAgent({3, 0, 10}, walker));
        const NavAgentId complete = run.world.AddAgent({30, 0, 10});
        // Given a destination and stopped before the first update, this agent gets a path without
        // ever setting off on it.
        run.world.SetDestination(complete, {28, 0, 36});
        run.world.SetStopped(complete, true);
        const NavAgentId partial = run.world.AddAgent({38, 0, 20});
        run.world.SetDestination(partial, {48, 0, 20});
        run.world.SetStopped(partial, true);
        const NavAgentId walksThenStops = run.world.AddAgent({20, 0, 36});
        run.world.SetDestination(walksThenStops, {4, 0, 36});
        const NavAgentId laterPartial = run.world.AddAgent({38, 0, 28});  // its re-plans come later
        run.world.SetStopped(laterPartial, true);
        // The order matters, as the loop below addresses agents by index: 0 walks, 1 has a
        // complete path, 2 a partial one, 3 walks and then stops, 4 gets its partial path later.
        run.ids.insert(run.ids.end(), {complete, partial, walksThenStops, laterPartial});
    };
    Run leftOut, updated;
    setUp(leftOut);
    setUp(updated);
    int replanning = 0;
    int crowdLeftOut = 0;
    bool dropped = false;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        // Once all stand, one agent lets go of a path request the crowd is still searching.
        const bool drop = !dropped && frame > 60 * 26 && leftOut.world.PathPending(leftOut.ids[2]);
        // Lets the drop happen only once. The moment is chosen from the first world, but both
        // worlds reset the path in that same frame, so they stay comparable.
        dropped = dropped || drop;
        for (Run* run : {&leftOut, &updated}) {
            NavMeshWorld& w = run->world;
            // The late start shifts this agent's planning against that of agent 2, which asked for
            // its path during setup.
            if (frame == 9) w.SetDestination(run->ids[4], {48, 0, 30});
            if (drop) w.ResetPath(run->ids[2]);
            if (frame == 60) w.SetDestination(run->ids[0], {37, 0, 10.2f});
            if (frame == 60 * 12) w.SetDestination(run->ids[0], {3, 0, 3});
            // Agent 3 walks for two seconds, is held for eighteen and is then released. It must
            // still have its path to (4, 36), where the last check expects it.
            if (frame == 60 * 2) w.SetStopped(run->ids[3], true);
            if (frame == 60 * 20) w.SetStopped(run->ids[3], false);
            if (run == &updated) w.RemoveAgent(w.AddAgent({39, 0, 39}));
            w.Update(kDt);
            run->settled += w.SettledInLastUpdate();
        }
        // Compares everything the agents report, not only movement: an agent left out of an update
        // could stand correctly and still show an outdated path, steering target or status.
        for (size_t i = 0; i < leftOut.ids.size(); ++i) {
            const NavMeshWorld& a = leftOut.world;
            const NavMeshWorld& b = updated.world;
            const NavAgentId ia = leftOut.ids[i];
            const NavAgentId ib = updated.ids[i];
            ASSERT_EQ(a.Position(ia), b.Position(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.Velocity(ia), b.Velocity(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.DesiredVelocity(ia), b.DesiredVelocity(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.SteeringTarget(ia), b.SteeringTarget(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.RemainingDistance(ia), b.RemainingDistance(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.HasPath(ia), b.HasPath(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.PathPending(ia), b.PathPending(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.PathStatus(ia), b.PathStatus(ib)) << frame << " agent " << i;
            ASSERT_EQ(a.PathCorners(ia), b.PathCorners(ib)) << frame << " agent " << i;
        }
        // Counts the frames in which the standing agent's path was being searched again.
        if (leftOut.world.PathPending(leftOut.ids[2])) ++replanning;
        if (!leftOut.world.CrowdRanInLastUpdate()) ++crowdLeftOut;
    }
    EXPECT_TRUE(dropped);
    EXPECT_GT(replanning, 0);       // the crowd re-planned the partial path while it stood
    EXPECT_GT(crowdLeftOut, 0);     // and between such passes no crowd update was needed at all
    EXPECT_GT(leftOut.settled, 0);  // every agent has a path, so these were the ones at rest on it
    // The reference world must never leave an agent out, otherwise both worlds could be wrong in
    // the same way.
    EXPECT_EQ(updated.settled, 0);
    EXPECT_EQ(leftOut.world.PathStatus(leftOut.ids[4]), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(leftOut.world.HasPath(leftOut.ids[1]));
    EXPECT_LT(Horizontal(leftOut.world.Position(leftOut.ids[3]), {4, 0, 36}), 1.0f);  // walked on once let go
}

// Between updates the distance left is found only when asked or needed: agents brake and arrive
// exactly as when it is asked after every update, and a path whose end is reached is done.
TEST(NavMeshWorld, AgentsBrakeAndArriveAsWhenTheRemainingDistanceIsAskedEveryUpdate) {
    using Run = CrowdRun;
    auto setUp = [](Run& run) {
        ASSERT_TRUE(run.world.Build(FloorWithHole()));
        const float speeds[] = {2.0f, 3.5f, 6.0f, 9.0f};
        const float stops[] = {0.0f, 0.5f, 0.0f, 1.5f};
        // Each agent gets its own mix: acceleration rises from 4 to 16, two have a stopping
        // distance, and the one at index 2 does not brake on its own. Starts at x = 2, 7, 12 and
        // 17 lead to 18, 13, 8 and 3, so the ways cross around the hole.
        for (int i = 0; i < 4; ++i) {
            NavAgentParams p;
            p.speed = speeds[i];
            p.acceleration = 4.0f + 4.0f * static_cast<float>(i);
            p.stoppingDistance = stops[i];
            p.autoBraking = i != 2;
            run.ids.push_back(run.world.AddAgent({2.0f + 5.0f * static_cast<float>(i), 0, 2}, p));
            run.world.SetDestination(run.ids.back(), {18.0f - 5.0f * static_cast<float>(i), 0, 18});
        }
    };
    Run asked, left;
    setUp(asked);
    setUp(left);
    int arrivals = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        // Halfway through, all four are sent to one point, which adds a second approach with
        // agents in each other's way.
        if (frame == 60 * 10)
            for (Run* run : {&asked, &left})
                for (NavAgentId id : run->ids) run->world.SetDestination(id, {3, 0, 3});
        asked.world.Update(kDt);
        left.world.Update(kDt);
        for (size_t i = 0; i < asked.ids.size(); ++i) {
            const NavAgentId a = asked.ids[i];
            const NavAgentId b = left.ids[i];
            ASSERT_EQ(asked.world.HasPath(a), left.world.HasPath(b)) << frame << " agent " << i;
            ASSERT_EQ(asked.world.Position(a), left.world.Position(b)) << frame << " agent " << i;
            ASSERT_EQ(asked.world.Velocity(a), left.world.Velocity(b)) << frame << " agent " << i;
            // Only the first world is asked for the remaining distance inside the loop. That is
            // the one difference between the two, so any deviation comes from the asking.
            if (asked.world.HasPath(a) && !asked.world.PathPending(a)) {
                ASSERT_GT(asked.world.RemainingDistance(a), 0.05f) << frame << " agent " << i;  // else it is done
            }
            // Adds up agents without a path over the frames, so one arrival counts many times.
            // Only a total above zero matters.
            if (frame > 0 && !asked.world.HasPath(a) && !asked.world.PathPending(a)) ++arrivals;
        }
    }
    EXPECT_GT(arrivals, 0);
    // The second world is asked here for the first time, and the value it works out now must equal
    // that of the world asked all along.
    for (size_t i = 0; i < asked.ids.size(); ++i)
        EXPECT_EQ(asked.world.RemainingDistance(asked.ids[i]), left.world.RemainingDistance(left.ids[i]));
}

TEST(NavMeshWorld, BuildsALargeLevel) {
    // A 200 x 200 m level with a grid of pillars and a raised platform reached by a ramp.
    NavMeshSourceGeometry g;
    // The pillars that follow stand at 10, 30 and so on up to 190 in both directions, a hundred in
    // all, each 2 m wide and 3 m high.
    g.AddFloor(0, 0, 200, 200, 0);
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z)
            g.AddBox(glm::vec3(10.0f + x * 20.0f, 1.5f, 10.0f + z * 20.0f), glm::vec3(1.0f, 1.5f, 1.0f), false);
    // Spans x 90 to 110 and z 185 to 195 with its top at y = 1. The ramp rises over z 180 to 185
    // and meets the platform's front edge at full height.
    g.AddBox(glm::vec3(100.0f, 0.5f, 190.0f), glm::vec3(10.0f, 0.5f, 5.0f));  // platform, 1 m high
    g.AddQuad({95, 0, 180}, {95, 1, 185}, {105, 1, 185}, {105, 0, 180});   // ramp onto it (11°)
    NavMeshWorld world;
    ASSERT_TRUE(world.Build(g));
    EXPECT_EQ(world.stats().failedTiles, 0);
    // A level of this size must be split into several tiles, so paths across it also depend on the
    // tiles being joined.
    EXPECT_GT(world.stats().tiles, 1);
    auto top = world.SamplePosition({100, 1.2f, 190}, 1.0f);
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->y, 1.0f, 0.15f);
    const auto path = world.CalculatePath({5, 0, 5}, {100, 1, 190});
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // An agent crosses the level to the platform.
    NavAgentParams params;
    params.speed = 8.0f;
    const NavAgentId id = world.AddAgent({5, 0, 5}, params);
    ASSERT_TRUE(world.SetDestination(id, {100, 1, 190}));
    // The straight distance is about 208 m, and 60 s at 8 m/s allow for 480 m, which leaves ample
    // time for detours around the pillars.
    RunUntil(world, id, 60.0f);
    // Height is included here on purpose: an agent that stopped on the ground below the platform
    // would be a metre off and fail.
    EXPECT_LE(glm::length(world.Position(id) - glm::vec3(100, 1, 190)), 0.3f);
}

} // namespace
} // namespace engine
