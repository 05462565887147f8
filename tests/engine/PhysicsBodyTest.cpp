// Pins rigidbody motion: gravity, force modes, explosions, kinematic and frozen bodies,
// resting contact, teleports, ignored pairs and determinism.
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/ComponentRegistry.h"
#include "engine/physics/PhysicsTypes.h"

namespace physics_test {
namespace {

using PhysicsBodies = PhysicsTest;

// Gives the body an object whose sphere collider has radius 0.5, so a ball at rest on the floor
// has its centre at y = 0.5. Gravity stays on unless the test turns it off.
Rigidbody* Ball(const glm::vec3& at, float mass = 1.f) {
    Rigidbody* rb = Sphere("Ball", at, 0.5f)->gameObject()->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
}

// The tolerances are tight enough to tell this integration from the plain g t^2 / 2. With a step
// of 0.02 s, 50 steps give a speed of 9.81 and a drop of 9.81 * 0.0004 * 1275 = 5.003, where the
// continuous formula gives 4.905.
TEST_F(PhysicsBodies, FallsUnderGravity) {
    Rigidbody* rb = Ball({0.f, 100.f, 0.f});
    Steps(50);
    // Semi-implicit Euler: after n steps of dt, v = n g dt and the drop is g dt^2 n (n + 1) / 2.
    const float dt = Time::fixedDeltaTime(), g = 9.81f;
    EXPECT_NEAR(rb->velocity().y, -50.f * g * dt, 1e-3f);
    EXPECT_NEAR(rb->transform()->position().y, 100.f - g * dt * dt * 50.f * 51.f / 2.f, 1e-2f);
    EXPECT_NEAR(rb->transform()->position().x, 0.f, 1e-6f);
}

TEST_F(PhysicsBodies, ForceModesChangeVelocityAsDocumented) {
    // The expected values are worked out with this step, while Steps uses Time::fixedDeltaTime(),
    // so the two must agree.
    const float dt = 0.02f;
    struct Case {
        ForceMode mode;
        float immediate; // velocity change at once
        float afterStep; // after one step
    } cases[] = {
        {ForceMode::Force, 0.f, 4.f / 2.f * dt},
        {ForceMode::Acceleration, 0.f, 4.f * dt},
        {ForceMode::Impulse, 4.f / 2.f, 4.f / 2.f},
        {ForceMode::VelocityChange, 4.f, 4.f},
    };
    for (const Case& c : cases) {
        // Each mode starts in a fresh engine. Without this the balls of earlier cases would still
        // sit at the origin and touch the new one.
        SetUp();
        Rigidbody* rb = Ball(glm::vec3(0.f), 2.f);
        rb->useGravity = false;
        Steps(1);
        // A push of 4 on a mass of 2 separates the modes: Force adds 4 / 2 * 0.02 = 0.04 during
        // the step, Acceleration 0.08, Impulse 2 at once and VelocityChange 4 at once.
        rb->AddForce({4.f, 0.f, 0.f}, c.mode);
        EXPECT_NEAR(rb->velocity().x, c.immediate, 1e-5f) << static_cast<int>(c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
        // No new push is given here. A Force that was kept would reach 0.08 after this step
        // instead of staying at 0.04, and linear drag would pull the larger speeds down.
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << "a force lasts one step";
    }
}

TEST_F(PhysicsBodies, OffCentreForcesAndTorquesTurnTheBody) {
    Rigidbody* rb = Ball(glm::vec3(0.f), 2.f);
    rb->useGravity = false;
    // Damping would eat into the spin during the step at the end, where the expected value is
    // exactly the old spin plus one step of acceleration.
    rb->angularDrag = 0.f;
    // The impulse splits in two. The linear part is 1 / 2 = 0.5 along z, whatever the point of
    // attack; the turning part is the cross product (0.5, 0, 0) x (0, 0, 1) = (0, -0.5, 0), hence
    // the negative y spin.
    rb->AddForceAtPosition({0.f, 0.f, 1.f}, {0.5f, 0.f, 0.f}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 0.5f, 1e-5f);
    EXPECT_LT(rb->angularVelocity().y, 0.f) << "pushed forward on its right side, it turns left";
    // Clears the spin left by the impulse, so the next check sees the torque alone.
    rb->SetAngularVelocity(glm::vec3(0.f));
    rb->AddTorque({0.f, 3.f, 0.f}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->angularVelocity().y, 3.f, 1e-5f);
    // Acceleration ignores the inertia of the ball and waits for the step: 1 rad/s^2 over one step
    // adds just the step length to the spin of 3.
    rb->AddTorque({0.f, 1.f, 0.f}, ForceMode::Acceleration);
    Steps(1);
    EXPECT_NEAR(rb->angularVelocity().y, 3.f + Time::fixedDeltaTime(), 1e-3f);
}

TEST_F(PhysicsBodies, KinematicAndFrozenBodiesStayPut) {
    Rigidbody* kinematic = Ball({0.f, 10.f, 0.f});
    kinematic->isKinematic = true;
    Rigidbody* weightless = Ball({5.f, 10.f, 0.f});
    weightless->useGravity = false;
    Rigidbody* frozen = Ball({10.f, 10.f, 0.f});
    frozen->constraints = RigidbodyConstraints::FreezePositionY;
    Steps(10);
    // The kinematic body must ignore even a change of velocity that skips mass. The first ten
    // steps cover gravity alone, the next ten cover pushes.
    kinematic->AddForce({0.f, 100.f, 0.f}, ForceMode::VelocityChange);
    frozen->AddForce({3.f, 0.f, 0.f}, ForceMode::VelocityChange);
    Steps(10);
    // Compared exactly, since a body that is not simulated or has no force on it may not drift
    // even by rounding. The frozen body does move, so its held axis gets a small tolerance.
    EXPECT_EQ(kinematic->transform()->position(), glm::vec3(0.f, 10.f, 0.f));
    EXPECT_EQ(weightless->transform()->position(), glm::vec3(5.f, 10.f, 0.f));
    EXPECT_NEAR(frozen->transform()->position().y, 10.f, 1e-6f);
    // 3 m/s over ten steps of 0.02 s is 0.6 m, so the ball should be near x = 10.6.
    EXPECT_GT(frozen->transform()->position().x, 10.5f) << "the free axes still move";
}

// The push falls off linearly with the distance from the blast to the centre of the body: at 2 of
// 8 metres, 10 * (1 - 0.25) = 7.5. The far ball, at 9 metres, lies outside and must keep a
// velocity of exactly zero.
TEST_F(PhysicsBodies, ExplosionPushesAwayWithinItsRadius) {
    Rigidbody* near = Ball({2.f, 0.f, 0.f});
    Rigidbody* far = Ball({0.f, 0.f, 9.f});
    for (Rigidbody* rb : {near, far}) {
        rb->useGravity = false;
        rb->AddExplosionForce(10.f, glm::vec3(0.f), 8.f, 0.f, ForceMode::VelocityChange);
    }
    EXPECT_NEAR(near->velocity().x, 10.f * (1.f - 2.f / 8.f), 1e-4f);
    EXPECT_NEAR(near->velocity().y, 0.f, 1e-6f);
    EXPECT_EQ(far->velocity(), glm::vec3(0.f));
    // Removes the first push, so that any upward speed below comes from the modifier.
    near->SetVelocity(glm::vec3(0.f));
    near->AddExplosionForce(10.f, glm::vec3(0.f), 8.f, 2.f, ForceMode::VelocityChange);
    EXPECT_GT(near->velocity().y, 0.f) << "the upwards modifier lifts";
}

TEST_F(PhysicsBodies, RestsOnTheGroundAndSleeps) {
    Ground();
    Rigidbody* crate = Box("Crate", {0.f, 3.f, 0.f}, glm::vec3(1.f))->gameObject()->AddComponent<Rigidbody>();
    // The fall of 2.5 m takes about 0.7 s, or 36 steps of 0.02 s. The rest is time to settle and
    // to stay still long enough to fall asleep.
    Steps(300);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
    EXPECT_TRUE(crate->IsSleeping());
    // Waking and sleeping show at once, with no step between the call and the query.
    crate->WakeUp();
    EXPECT_FALSE(crate->IsSleeping());
    crate->Sleep();
    EXPECT_TRUE(crate->IsSleeping());
}

TEST_F(PhysicsBodies, MovingTheTransformTeleportsTheBody) {
    Ground();
    Rigidbody* rb = Ball({0.f, 0.5f, 0.f});
    Steps(5);
    rb->transform()->SetPosition({20.f, 10.f, 0.f});
    // No step has run since the move, so the query itself has to take in the new transform. The
    // top of the ball is at y = 10.5, 9.5 below the ray's start, and a ray of 9.6 just reaches it
    // but not the floor.
    EXPECT_TRUE(Physics::Raycast({20.f, 20.f, 0.f}, {0.f, -1.f, 0.f}, 9.6f)) << "queries see it there";
    Steps(1);
    EXPECT_NEAR(rb->transform()->position().x, 20.f, 1e-4f);
    // One step of gravity lowers the ball by only a few millimetres. The narrow band also shows
    // that the 20 m jump was not turned into speed.
    EXPECT_LT(rb->transform()->position().y, 10.f);
    EXPECT_GT(rb->transform()->position().y, 9.9f);
}

TEST_F(PhysicsBodies, AKinematicBodyPushesASimulatedOne) {
    Ground();
    // Hangs 0.1 above the floor and starts with a gap of 1 m to the crate, which it closes in 20
    // moves of 0.05.
    Rigidbody* pusher = Box("Pusher", {-2.f, 0.6f, 0.f}, glm::vec3(1.f))->gameObject()->AddComponent<Rigidbody>();
    pusher->isKinematic = true;
    Rigidbody* crate = Box("Crate", {0.f, 0.5f, 0.f}, glm::vec3(1.f))->gameObject()->AddComponent<Rigidbody>();
    for (int i = 0; i < 50; ++i) {
        // The next target is built from the transform, so each move needs the step after it to
        // carry the body there. After 50 moves the pusher's front face is at x = 1.
        pusher->MovePosition(pusher->transform()->position() + glm::vec3(0.05f, 0.f, 0.f));
        Steps(1);
    }
    EXPECT_GT(crate->transform()->position().x, 0.5f);
}

TEST_F(PhysicsBodies, IgnoredPairsAndLayersPassThrough) {
    struct Case {
        const char* what;
        bool ignoreLayers;
        bool ignorePair;
        bool fallsThrough;
    } cases[] = {
        {"nothing ignored", false, false, false},
        {"layers ignored", true, false, true},
        {"pair ignored", false, true, true},
    };
    for (const Case& c : cases) {
        // The last case expects the layers to collide again, so it relies on the reset to drop the
        // layer rule set by the case before it.
        SetUp();
        MeshCollider* ground = Ground();
        auto* crate = Box("Crate", {0.f, 1.f, 0.f}, glm::vec3(1.f), 8);
        crate->gameObject()->AddComponent<Rigidbody>();
        if (c.ignoreLayers) Physics::IgnoreLayerCollision(0, 8);
        if (c.ignorePair) Physics::IgnoreCollision(ground, crate);
        // One second of free fall takes the crate to about y = -4, while a crate that lands stays
        // at 0.5, so -1 divides the two clearly.
        Steps(50);
        EXPECT_EQ(crate->transform()->position().y < -1.f, c.fallsThrough) << c.what;
        // Set as (0, 8) and read as (8, 0), because a layer rule holds in both directions.
        // Ignoring a single pair leaves it untouched.
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(8, 0), c.ignoreLayers) << c.what;
    }
}

TEST_F(PhysicsBodies, ChangingFieldsSwitchesABodyBetweenAnimatedAndSimulated) {
    // The ragdoll pattern: kinematic with trigger colliders, then simulated and solid.
    Ground();
    auto* limb = Box("Limb", {0.f, 2.f, 0.f}, glm::vec3(0.5f));
    limb->isTrigger = true;
    auto* rb = limb->gameObject()->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    Steps(5);
    EXPECT_EQ(Physics::OverlapSphere({0.f, 2.f, 0.f}, 0.1f).size(), 1u) << "queries see trigger limbs";
    // The ray ends at y = 1, above the floor, so the limb is the only thing it could hit.
    EXPECT_FALSE(
        Physics::Raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 4.f, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    rb->isKinematic = false;
    limb->isTrigger = false;
    // The push follows the field changes with no step between them, so the call must already treat
    // the body as simulated. A body still held as kinematic would report zero here.
    rb->AddForce({0.f, 0.f, 3.f}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().z, 3.f, 1e-5f);
    rb->useGravity = true;
    Steps(100);
    EXPECT_NEAR(limb->transform()->position().y, 0.25f, 0.02f) << "lands as a solid body";
    EXPECT_GT(limb->transform()->position().z, 0.5f);
}

TEST_F(PhysicsBodies, TheSameInputsGiveTheSameMotion) {
    auto run = [this] {
        // Inside the lambda, so that both runs start from the same empty engine and create their
        // objects in the same order.
        SetUp();
        Ground();
        std::vector<Rigidbody*> bodies;
        // Shifted and tilted crates fall onto each other, which makes many contacts whose order of
        // solving would show in the result.
        for (int i = 0; i < 6; ++i) {
            auto* box = Box("Crate", {0.3f * i, 1.f + 1.2f * i, 0.2f * i}, glm::vec3(1.f));
            box->transform()->SetEulerAngles({10.f * i, 20.f * i, 0.f});
            bodies.push_back(box->gameObject()->AddComponent<Rigidbody>());
        }
        bodies[2]->AddForce({3.f, 0.f, 1.f}, ForceMode::Impulse);
        Steps(120);
        std::vector<float> out;
        for (Rigidbody* rb : bodies) {
            const glm::vec3 p = rb->transform()->position();
            const glm::quat q = rb->transform()->rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    // Compares 6 bodies of 7 floats each with exact equality. A tolerance would hide a small
    // divergence that grows in longer runs.
    const auto first = run();
    EXPECT_EQ(first, run());
}

TEST_F(PhysicsBodies, SceneFieldsBuildPhysicsComponents) {
    // Has to come before the lookups below, which find the component types by name.
    RegisterPhysicsTypes();
    auto& registry = ComponentRegistry::Get();
    GameObject* go = Place("Pickup", glm::vec3(0.f));
    // Goes the way of scene data: find the type by name, attach a new component, then apply the
    // parsed fields to it. The caller casts the result, and a wrong type gives null and stops at
    // the assertion.
    auto build = [&](const char* type, const char* json) {
        const ComponentType* info = registry.Find(type);
        EXPECT_NE(info, nullptr) << type;
        Component* c = go->AddComponent(info->create());
        DecodeContext ctx;
        info->apply(*c, nlohmann::json::parse(json), ctx, {"type"});
        EXPECT_TRUE(ctx.errors.empty()) << type << ": " << (ctx.errors.empty() ? "" : ctx.errors[0]);
        return c;
    };
    auto* sphere = dynamic_cast<SphereCollider*>(
        build("SphereCollider", R"({"isTrigger": true, "radius": 2, "center": [0, 1, 0]})"));
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(sphere->radius, 2.f);
    auto* rb = dynamic_cast<Rigidbody*>(
        build("Rigidbody", R"({"mass": 3, "isKinematic": true, "constraints": "FreezeRotation"})"));
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
    auto* mesh = dynamic_cast<MeshCollider*>(build("MeshCollider", R"({"plane": [10, 4]})"));
    ASSERT_NE(mesh, nullptr);
    // A plane is two triangles of three indices each.
    EXPECT_EQ(mesh->triangles().size(), 6u);
    auto* cc =
        dynamic_cast<CharacterController*>(build("CharacterController", R"({"height": 1.4, "stepOffset": 0.4})"));
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->height, 1.4f);
    EXPECT_FLOAT_EQ(cc->stepOffset, 0.4f);
}

} // namespace
} // namespace physics_test
