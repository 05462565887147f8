// Navigation in the engine: the mesh built from the scenes' walkable geometry, the NavMesh
// queries, and NavMeshAgent moving its object on the game clock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// A step of one sixtieth of a second, so Steps(60 * 6) reads as six seconds.
constexpr float kDt = 1.0f / 60.0f;

// Height is left out because the mesh only approximates the floor's height; tests check y
// separately with a tolerance of 0.15.
float Horizontal(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Builds small walkable worlds and checks the mesh, its queries and the agents that walk on it.
// Geometry goes in first, since an agent looks for the mesh when it is enabled; queries then see a
// mesh that matches the scene, mostly without an explicit rebuild. Agents move inside Step, so a
// test sets a destination, steps for a while and looks at the object's transform.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        // Lets scene files name the navigation components by type, as the scene-file test below
        // does.
        RegisterNavigationTypes();
        scene = Engine::Get().CreateScene("Nav", 0);
    }
    void TearDown() override { Engine::Reset(); }

    // A box of walkable geometry; its top at `top`.
    GameObject* Box(const std::string& name, const glm::vec3& center, const glm::vec3& size) {
        // The position is the centre of the box, so the top is at center.y + size.y / 2. For the
        // floor that is -0.5 + 0.5 = 0.
        GameObject* go = Engine::Get().CreateGameObject(name);
        go->transform()->SetPosition(center);
        auto* box = go->AddComponent<NavMeshSourceBox>();
        box->size = size;
        return go;
    }
    // A 20 x 20 m floor, top at y = 0, from (0, 0) to (20, 20).
    GameObject* Floor() { return Box("Floor", {10, -0.5f, 10}, {20, 1, 20}); }
    NavMeshAgent* Agent(const std::string& name, const glm::vec3& position) {
        GameObject* go = Engine::Get().CreateGameObject(name);
        // Placed before the component is added, because enabling the agent snaps the object to the
        // mesh near where it stands at that moment.
        go->transform()->SetPosition(position);
        return go->AddComponent<NavMeshAgent>();
    }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Step(kDt);
    }

    // The scene the test's objects live in. Tests that unload it assign the new scene here before
    // going on.
    Scene* scene = nullptr;
};

TEST_F(Navigation, TheMeshComesFromTheScenesWalkableGeometry) {
    EXPECT_FALSE(NavMesh::HasMesh());  // nothing walkable yet
    Floor();
    ASSERT_TRUE(NavMesh::HasMesh());
    auto p = NavMesh::SamplePosition({5, 0.5f, 5}, 1.0f);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->y, 0.0f, 0.15f);
    // The floor ends at x = 20, ten metres away, far outside the 2 m search.
    EXPECT_FALSE(NavMesh::SamplePosition({30, 0, 5}, 2.0f).has_value());
    NavMeshHit hit;
    // GetAreaFromName gives an index, while queries take a bit mask, hence the shift. An unknown
    // name gives -1, which must not be shifted.
    const int walkable = 1 << NavMesh::GetAreaFromName("Walkable");
    EXPECT_TRUE(NavMesh::SamplePosition({23, 0, 5}, hit, 5.0f, walkable));
    EXPECT_TRUE(hit.hit);
    // The nearest point is about 19.4 and not 20: the mesh stops a little short of the floor's
    // edge.
    EXPECT_NEAR(hit.position.x, 19.4f, 0.2f);
    // No part of this mesh has the Jump area, so the search fails and also clears the hit flag
    // left from the query before.
    EXPECT_FALSE(NavMesh::SamplePosition({23, 0, 5}, hit, 5.0f, 1 << NavMesh::GetAreaFromName("Jump")));
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
    EXPECT_EQ(NavMesh::GetAreaFromName("Lava"), -1);
}

TEST_F(Navigation, RotatedAndScaledBoxesAreTakenInWorldSpace) {
    GameObject* parent = Engine::Get().CreateGameObject("Parent");
    parent->transform()->SetPosition({50, 0, 50});
    parent->transform()->SetEulerAngles({0, 45, 0});
    parent->transform()->localScale = glm::vec3(2.0f);
    GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
    // With false the local values are kept, so the box takes on the parent's position, 45° turn
    // and scale of 2 instead of staying where it was.
    floor->transform()->SetParent(parent->transform(), false);
    // Scaled by 2 the box is 2 m high and its centre lies 1 m down, so its top is at world y = 0.
    floor->GetComponent<NavMeshSourceBox>()->center = {0, -0.5f, 0};  // top at the parent's origin
    // 20 x 20 m, turned by 45°: its corners are 14 m from the centre along the axes.
    EXPECT_TRUE(NavMesh::SamplePosition({50, 0, 63}, 0.5f).has_value());
    // This point, 9 m out on both axes, would be on the floor if the turn were ignored. Along the
    // diagonal it is 12.7 m out, and the turned floor reaches just 10 m that way.
    EXPECT_FALSE(NavMesh::SamplePosition({59, 0, 59}, 0.5f).has_value());
    auto top = NavMesh::SamplePosition({50, 1, 50}, 2.0f);
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->y, 0.0f, 0.15f);
}

TEST_F(Navigation, ModifiersLeaveGeometryOutOrMakeItSolid) {
    Floor();
    GameObject* ignored = Box("Ignored", {30, -0.5f, 10}, {10, 1, 10});
    ignored->AddComponent<NavMeshModifier>()->ignoreFromBuild = true;
    // A 4 m block, not walkable, in the middle of the floor: no mesh on it, a hole around it.
    GameObject* block = Box("Block", {10, 0.05f, 10}, {4, 0.1f, 4});
    auto* modifier = block->AddComponent<NavMeshModifier>();
    modifier->overrideArea = true;
    modifier->area = NavMesh::GetAreaFromName("Not Walkable");
    // Rebuilt after the last modifier field is set, so the mesh under test reflects the final
    // values.
    NavMesh::Rebuild();
    EXPECT_FALSE(NavMesh::SamplePosition({30, 0, 10}, 1.0f).has_value());
    // The block spans 8 to 12 on both axes, so from its centre the nearest open floor is at least
    // 2 m away, beyond the 1 m search.
    EXPECT_FALSE(NavMesh::SamplePosition({10, 0.1f, 10}, 1.0f).has_value());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({10, 0, 5}, {10, 0, 15}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A straight path has two corners, its start and end. A third shows that the path bends around
    // the block.
    EXPECT_GE(path.corners.size(), 3u);
    NavMeshHit hit;
    // Raycast returns true when something is in the way; the hit lies before the block's near side
    // at z = 8.
    EXPECT_TRUE(NavMesh::Raycast({10, 0, 5}, {10, 0, 15}, hit, NavMesh::AllAreas));
    EXPECT_LT(hit.position.z, 8.0f);
}

TEST_F(Navigation, GeometryCollectorsAddToTheBuild) {
    // A collector supplies geometry with no object in the scene. The token is what removes it
    // again, and since it was the sole source here, the mesh goes with it.
    const int token = NavigationSystem::AddGeometryCollector(
        [](NavMeshSourceGeometry& g) { g.AddFloor(100, 100, 110, 110, 2.0f); });
    EXPECT_TRUE(NavMesh::SamplePosition({105, 2, 105}, 0.5f).has_value());
    NavigationSystem::RemoveGeometryCollector(token);
    EXPECT_FALSE(NavMesh::HasMesh());
}

TEST_F(Navigation, StaticCollidersAreWalkableGeometry) {
    // Uses plain colliders and no NavMeshSourceBox, so the mesh can come from the colliders alone.
    auto box = [](const std::string& name, const glm::vec3& center, const glm::vec3& size) {
        GameObject* go = Engine::Get().CreateGameObject(name);
        go->transform()->SetPosition(center);
        go->AddComponent<BoxCollider>()->size = size;
        return go;
    };
    box("Ground", {10, -0.5f, 10}, {20, 1, 20});
    // Leaves a gap between the wall's end at z = 16 and the floor's edge at z = 20.
    box("Wall", {10, 1, 8}, {1, 2, 16});  // from z = 0 to 16
    box("Crate", {4, 0.5f, 4}, {1.5f, 1, 1.5f})->AddComponent<Rigidbody>();
    box("Zone", {16, 0.5f, 4}, {3, 1, 3})->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject* player = Engine::Get().CreateGameObject("Player");
    player->transform()->SetPosition({16, 1, 16});
    player->AddComponent<CharacterController>();
    // Parented with local values kept, so this collider surrounds the player. It has no controller
    // of its own and must be left out because of its parent.
    box("Shield", {0, 0, 0}, {2, 2, 2})->transform()->SetParent(player->transform(), false);
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 12});
    box("Body", {0, 1, 0}, {1, 2, 1})->transform()->SetParent(agent->transform(), false);
    // The rigidbody, trigger flag and parents were attached after their colliders were created, so
    // the mesh is built again from the finished setup.
    NavMesh::Rebuild();

    // What moves, triggers, the player and agents leave no hole.
    for (const glm::vec3 p : {glm::vec3(4, 0, 4), glm::vec3(16, 0, 4), glm::vec3(16, 0, 16), glm::vec3(3, 0, 12)})
        EXPECT_TRUE(NavMesh::SamplePosition(p, 0.2f).has_value()) << p.x << ", " << p.z;
    // The wall blocks: the way round is past its end.
    EXPECT_FALSE(NavMesh::SamplePosition({10, 0, 8}, 0.4f).has_value());
    // The straight line from (3, 12) to (17, 12) runs into the wall.
    ASSERT_TRUE(agent->SetDestination({17, 0, 12}));
    // The furthest z reached on the way. The end position alone would not show whether the agent
    // went round the wall or through it.
    float maxZ = 0.0f;
    for (int i = 0; i < 60 * 10; ++i) {
        Steps(1);
        maxZ = std::max(maxZ, agent->transform()->position().z);
    }
    EXPECT_GT(maxZ, 16.0f);
    EXPECT_LT(Horizontal(agent->transform()->position(), {17, 0, 12}), 0.1f);
}

TEST_F(Navigation, EnablingAnAgentSnapsItsObjectToTheMesh) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {4, 1.2f, 4});
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.15f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_NEAR(agent->destination().x, 4.0f, 1e-3f);  // no path: its own position

    // 30 m above the floor is out of reach for the snap: the agent logs a warning, the object
    // stays where it is and SetDestination is refused.
    NavMeshAgent* far = Agent("Lost", {4, 30, 4});
    EXPECT_FALSE(far->isOnNavMesh());
    EXPECT_TRUE(Debug::CapturedContains("not close enough to the NavMesh", LogType::Warning, false));
    EXPECT_NEAR(far->transform()->position().y, 30.0f, 1e-4f);
    EXPECT_FALSE(far->SetDestination({10, 0, 10}));
    EXPECT_TRUE(Debug::CapturedContains("\"SetDestination\" can only be called on an active agent", LogType::Error,
                                        false));
    // Warp works for an agent that is off the mesh, and is how a badly placed one gets back on.
    EXPECT_TRUE(far->Warp({6, 0, 6}));
    EXPECT_TRUE(far->isOnNavMesh());
    EXPECT_NEAR(far->transform()->position().y, 0.0f, 0.15f);
}

TEST_F(Navigation, AnAgentWalksItsObjectToTheDestinationAndStops) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    agent->speed = 4.0f;
    agent->stoppingDistance = 1.0f;
    // The path is worked out in the next step. Until then it is pending and the remaining distance
    // is infinite, so a check against the stopping distance cannot pass too early.
    ASSERT_TRUE(agent->SetDestination({15, 0, 3}));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    Steps(1);
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_NEAR(agent->remainingDistance(), 12.0f, 0.1f);
    // Six seconds at 4 m/s would cover 24 m, twice the 12 m needed, so the agent has long come to
    // rest, 1 m short of the target.
    Steps(60 * 6);
    const glm::vec3 p = agent->transform()->position();
    EXPECT_NEAR(Horizontal(p, {15, 0, 3}), 1.0f, 0.15f);
    EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance + 0.05f);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    EXPECT_TRUE(agent->hasPath());  // stopped by the stopping distance: the path stays
    // Facing the way it went (updateRotation).
    EXPECT_GT(agent->transform()->forward().x, 0.99f);
    // With updatePosition on, the object and the simulated agent are at exactly the same place
    // after a step.
    EXPECT_EQ(agent->nextPosition(), p);
}

TEST_F(Navigation, AgentsStandStillWhileTimeIsFrozen) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    ASSERT_TRUE(agent->SetDestination({15, 0, 3}));
    Steps(20);
    const glm::vec3 held = agent->transform()->position();
    Time::SetTimeScale(0.0f);
    Steps(60);
    // Compared exactly: with a time scale of 0 there must be no drift at all over 60 steps.
    EXPECT_EQ(agent->transform()->position(), held);
    Time::SetTimeScale(1.0f);
    Steps(5);
    EXPECT_GT(agent->transform()->position().x, held.x);
}

TEST_F(Navigation, IsStoppedBrakesAndKeepsThePath) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    ASSERT_TRUE(agent->SetDestination({17, 0, 3}));
    Steps(30);
    agent->isStopped = true;
    Steps(60);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    EXPECT_TRUE(agent->hasPath());
    // Clearing the flag is enough to set off again; the kept path makes a new SetDestination
    // unnecessary.
    agent->isStopped = false;
    Steps(60 * 8);
    EXPECT_LT(Horizontal(agent->transform()->position(), {17, 0, 3}), 0.1f);
    // Unlike the test with a 1 m stopping distance, this agent gets to the end of its path, and
    // the path is then dropped.
    EXPECT_FALSE(agent->hasPath());  // reached the end
}

TEST_F(Navigation, WithoutUpdatePositionTheObjectStaysWhereItIs) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    agent->updatePosition = false;
    agent->updateRotation = false;
    // Read after the agent was enabled, so it already includes the snap to the mesh.
    const glm::vec3 start = agent->transform()->position();
    const glm::quat heading = agent->transform()->rotation();
    ASSERT_TRUE(agent->SetDestination({15, 0, 3}));
    Steps(60);
    EXPECT_EQ(agent->transform()->position(), start);
    EXPECT_EQ(agent->transform()->rotation(), heading);
    // The simulated agent has walked on without the object; nextPosition is where a caller finds
    // it.
    EXPECT_GT(agent->nextPosition().x, start.x + 1.0f);
}

TEST_F(Navigation, MovingTheObjectMovesTheAgentAlongTheMesh) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    ASSERT_TRUE(agent->SetDestination({15, 0, 15}));
    // Gives the path time to be worked out before the object is moved from outside.
    Steps(2);
    // A short push (root motion, say): the agent follows and keeps its path.
    agent->transform()->SetPosition(agent->transform()->position() + glm::vec3(0.3f, 0, 0));
    const glm::vec3 pushed = agent->transform()->position();
    Steps(1);
    EXPECT_LT(Horizontal(agent->transform()->position(), pushed), 0.2f);
    EXPECT_TRUE(agent->hasPath());
    // Pushed off the edge of the mesh: held at the edge.
    agent->transform()->SetPosition({3, 0, -0.2f});
    Steps(1);
    // The floor starts at z = 0 and the mesh a little inside it, so an object put at -0.2 is
    // brought back in past 0.2.
    EXPECT_GT(agent->transform()->position().z, 0.2f);
    // A jump across the floor: placed there, and still heading for its destination.
    agent->transform()->SetPosition({14, 0, 5});
    Steps(1);
    EXPECT_LT(Horizontal(agent->transform()->position(), {14, 0, 5}), 0.2f);
    // No new SetDestination is made after the jump: the agent finds its way from the new place to
    // the old target.
    Steps(60 * 6);
    EXPECT_LT(Horizontal(agent->transform()->position(), {15, 0, 15}), 0.1f);
}

TEST_F(Navigation, WarpDropsThePathAndMovesTheObject) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    ASSERT_TRUE(agent->SetDestination({15, 0, 15}));
    Steps(10);
    // The height given need not match: 0.4 m above the floor is brought down to the mesh.
    ASSERT_TRUE(agent->Warp({10, 0.4f, 12}));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_NEAR(agent->transform()->position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.15f);
    Steps(30);
    // No leftover movement from the dropped path after half a second.
    EXPECT_NEAR(agent->transform()->position().x, 10.0f, 1e-3f);
    // There is no mesh near this point, so Warp reports failure.
    EXPECT_FALSE(agent->Warp({80, 0, 80}));
}

TEST_F(Navigation, ADisabledAgentLeavesTheCrowdAndSnapsBackWhenEnabled) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    ASSERT_TRUE(agent->SetDestination({15, 0, 3}));
    Steps(10);
    NavMeshWorld& world = Engine::Get().System<NavigationSystem>().world();
    EXPECT_EQ(world.AgentCount(), 1);
    agent->SetEnabled(false);
    EXPECT_EQ(world.AgentCount(), 0);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());
    // Path calls on a disabled agent log an error, in the same way as for one that is off the
    // mesh.
    agent->ResetPath();
    EXPECT_TRUE(Debug::CapturedContains("\"ResetPath\" can only be called", LogType::Error, false));
    const glm::vec3 held = agent->transform()->position();
    Steps(10);
    EXPECT_EQ(agent->transform()->position(), held);
    // Moved while disabled, so enabling has to snap from this new place, 2 m up, and not from
    // where the agent left the crowd.
    agent->transform()->SetPosition({8, 2, 8});
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.15f);
    EXPECT_FALSE(agent->hasPath());
    // The path from before is not restored, so the destination has to be set again.
    ASSERT_TRUE(agent->SetDestination({15, 0, 3}));
    Steps(60 * 5);
    EXPECT_LT(Horizontal(agent->transform()->position(), {15, 0, 3}), 0.1f);
}

TEST_F(Navigation, DestroyedAgentsLeaveTheCrowd) {
    Floor();
    NavMeshAgent* a = Agent("A", {3, 0, 3});
    Agent("B", {6, 0, 3});
    NavMeshWorld& world = Engine::Get().System<NavigationSystem>().world();
    EXPECT_EQ(world.AgentCount(), 2);
    Destroy(a->gameObject());
    // The count is read a step after Destroy, which gives the engine a frame to take the object
    // down.
    Steps(1);
    EXPECT_EQ(world.AgentCount(), 1);
}

TEST_F(Navigation, TwoAgentsCrossingKeepApart) {
    Floor();
    NavMeshAgent* a = Agent("A", {3, 0, 10});
    NavMeshAgent* b = Agent("B", {17, 0, 10});
    // Each heads for the other's start along the same line, so without avoidance they would meet
    // head-on in the middle.
    ASSERT_TRUE(a->SetDestination({17, 0, 10}));
    ASSERT_TRUE(b->SetDestination({3, 0, 10}));
    // Starts far above any real distance, then keeps the smallest seen in any step; the end
    // positions alone would not show that the two had overlapped.
    float minDistance = 1e9f;
    for (int i = 0; i < 60 * 10; ++i) {
        Steps(1);
        minDistance = std::min(minDistance, Horizontal(a->transform()->position(), b->transform()->position()));
    }
    // A fifth of the combined radii is allowed as overlap while they squeeze past.
    EXPECT_GT(minDistance, (a->radius + b->radius) * 0.8f);
    EXPECT_LT(Horizontal(a->transform()->position(), {17, 0, 10}), 0.3f);
    EXPECT_LT(Horizontal(b->transform()->position(), {3, 0, 10}), 0.3f);
}

TEST_F(Navigation, ASceneFileBuildsItsMeshWhileItWakes) {
    // The agent comes before the floor in the file: the mesh is built from the whole scene
    // when the agent is enabled.
    const Json doc = Json::parse(R"({"objects": [
        {"name": "Enemy", "transform": {"position": [5, 0.5, 5]},
         "components": [{"type": "NavMeshAgent", "speed": 6, "stoppingDistance": 0.5,
                         "obstacleAvoidanceType": "LowQualityObstacleAvoidance", "areaMask": 1}]},
        {"name": "Level", "components": [{"type": "NavMeshSurface", "agentRadius": 0.4, "voxelSize": 0.2}],
         "children": [
            {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "NavMeshSourceBox", "size": [40, 1, 40]}]},
            {"name": "Pillar", "transform": {"position": [0, 1, 0]},
             "components": [{"type": "NavMeshSourceBox", "size": [2, 2, 2]},
                            {"type": "NavMeshModifier", "overrideArea": true, "area": 1}]}]}
    ]})");
    const auto errors = SceneLoader::BuildScene(doc, "Nav.json", *scene);
    // Stops here on any build error; the message reads errors.front() just when the list is not
    // empty.
    ASSERT_TRUE(errors.empty()) << errors.front();
    Engine::Get().NotifySceneLoaded(*scene);
    auto* agent = GameObject::Find("Enemy")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 6.0f);
    EXPECT_EQ(agent->obstacleAvoidanceType, ObstacleAvoidanceType::LowQualityObstacleAvoidance);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.15f);
    // The value comes from the NavMeshSurface in the file, so its settings have reached the world.
    EXPECT_EQ(NavigationSystem::Current()->world().settings().agentRadius, 0.4f);
    // The pillar's top is flat at y = 2, but the modifier gives it area 1, Not Walkable, so no
    // mesh lies on it.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 2, 0}, 0.5f).has_value());  // the pillar
    EXPECT_EQ(NavigationSystem::Current()->buildCount(), 1);             // once, while waking
    // The straight line from (5, 5) runs through the pillar at the origin, so the agent has to go
    // round it.
    ASSERT_TRUE(agent->SetDestination({-5, 0, -5}));
    Steps(60 * 5);
    // The agent stops at the 0.5 m stopping distance set in the file, not on the target itself.
    EXPECT_NEAR(Horizontal(agent->transform()->position(), {-5, 0, -5}), 0.5f, 0.15f);
}

TEST_F(Navigation, UnloadingTheSceneDropsItsMesh) {
    Floor();
    ASSERT_TRUE(NavMesh::HasMesh());
    Engine::Get().UnloadScene(scene);
    EXPECT_FALSE(NavMesh::HasMesh());
    // The member moves on to the new scene, which is then made active so that objects created next
    // belong to it.
    scene = Engine::Get().CreateScene("Next", 1);
    Engine::Get().SetActiveScene(scene);
    Box("Other", {50, -0.5f, 50}, {10, 1, 10});
    Engine::Get().NotifySceneLoaded(*scene);
    EXPECT_TRUE(NavMesh::SamplePosition({50, 0, 50}, 0.5f).has_value());
    // The old floor covered this point, so a hit here would mean that its mesh outlived the scene.
    EXPECT_FALSE(NavMesh::SamplePosition({10, 0, 10}, 0.5f).has_value());
}

// Asks the navigation mesh something while its scene is being unloaded.
class QueriesOnDisable : public Component {
public:
    // A query can cause a mesh build, and here it comes in the middle of the unload, when the old
    // scene's geometry may be partly present.
    void OnDisable() override { answered = NavMesh::SamplePosition({10, 0, 10}, 1.0f).has_value(); }
    bool answered = false;
};

TEST_F(Navigation, AQueryDuringAnUnloadDoesNotKeepTheOldScenesMesh) {
    Floor();
    // A second floor on the same spot as the first, so there may still be geometry to build from
    // when the query runs.
    Floor()->AddComponent<QueriesOnDisable>();
    ASSERT_TRUE(NavMesh::HasMesh());
    Engine::Get().UnloadScene(scene);
    scene = Engine::Get().CreateScene("Next", 1);
    Engine::Get().SetActiveScene(scene);
    Engine::Get().BeginBuild();
    Box("Other", {50, -0.5f, 50}, {10, 1, 10});
    NavMeshAgent* agent = Agent("Enemy", {50, 0, 50});
    Engine::Get().EndBuild();
    Engine::Get().NotifySceneLoaded(*scene);
    // The old floor ends at x = 20, so an agent at 50 finds a mesh only if it was built from the
    // new scene.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(NavMesh::SamplePosition({50, 0, 50}, 0.5f).has_value());
    EXPECT_FALSE(NavMesh::SamplePosition({10, 0, 10}, 0.5f).has_value());
}

TEST_F(Navigation, ARebuildKeepsAgentsAndTheirDestinations) {
    Floor();
    NavMeshAgent* agent = Agent("Enemy", {3, 0, 3});
    ASSERT_TRUE(agent->SetDestination({15, 0, 15}));
    Steps(30);
    // New geometry appears at run time: the mesh is rebuilt, the agent carries on.
    Box("Extension", {30, -0.5f, 10}, {20, 1, 20});
    // One step is enough for the new box, which joins the floor at x = 20, to become part of the
    // mesh.
    Steps(1);
    EXPECT_TRUE(NavMesh::SamplePosition({30, 0, 10}, 0.5f).has_value());
    EXPECT_TRUE(agent->isOnNavMesh());
    // Either is fine: after a rebuild the route may still be waiting to be worked out on the new
    // mesh.
    EXPECT_TRUE(agent->hasPath() || agent->pathPending());
    Steps(60 * 8);
    // Arrives without a second SetDestination, so the target was carried across the rebuild.
    EXPECT_LT(Horizontal(agent->transform()->position(), {15, 0, 15}), 0.1f);
}

} // namespace
