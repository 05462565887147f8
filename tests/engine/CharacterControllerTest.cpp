// Pins the capsule mover: floors, walls, sliding, steps, slopes, edges, ceilings, its own
// colliders, settable shape, velocity, and how it meets rigidbodies.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/Debug.h"
#include "engine/physics/PhysicsWorld.h"

#include <glm/gtc/quaternion.hpp>

namespace physics_test {
namespace {

// A default controller (height 2, radius 0.5, skin 0.08) stands this high over the ground.
constexpr float kStand = 1.08f;
constexpr float kEps = 0.01f;

// Tests that loop over a table of cases call SetUp() again at the top of each pass, so that the
// objects of one case do not stand in the way of the next.
class CharacterMoves : public PhysicsTest {
protected:
    CharacterController* Hero(const glm::vec3& at) {
        GameObject* go = Place("Hero", at);
        return go->AddComponent<CharacterController>();
    }
    static glm::vec3 At(const CharacterController* cc) { return cc->transform()->position(); }
    // Moves `n` times by `delta`; returns the last flags.
    static CollisionFlags Walk(CharacterController* cc, const glm::vec3& delta, int n) {
        // Contacts of earlier moves are overwritten, so a caller sees what the last move touched;
        // with n at 0 the result is None.
        CollisionFlags flags = CollisionFlags::None;
        for (int i = 0; i < n; ++i) flags = cc->Move(delta);
        return flags;
    }
};

TEST_F(CharacterMoves, WalksOnAFloorKeepingItsSkinAboveIt) {
    Ground();
    CharacterController* cc = Hero({0.f, 1.5f, 0.f});
    EXPECT_EQ(cc->Move({0.f, -1.f, 0.f}), CollisionFlags::Below);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(At(cc).y, kStand, kEps);
    // The small downward part presses the capsule to the floor in every move, which keeps the
    // Below flag coming; 20 moves of 0.1 then add up to x = 2.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(cc->Move({0.1f, -0.05f, 0.f}), CollisionFlags::Below) << i;
    EXPECT_NEAR(At(cc).x, 2.f, kEps);
    EXPECT_NEAR(At(cc).y, kStand, kEps);
    EXPECT_EQ(cc->Move({0.1f, 0.f, 0.f}), CollisionFlags::None) << "no downward motion, no ground contact";
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(CharacterMoves, StopsAtAWallAndSlidesAlongIt) {
    Ground();
    Box("Wall", {3.f, 1.5f, 0.f}, {1.f, 3.f, 40.f}); // face at x = 2.5
    CharacterController* cc = Hero({0.f, kStand, 0.f});
    const CollisionFlags flags = Walk(cc, {0.1f, -0.05f, 0.f}, 40);
    EXPECT_EQ(flags, CollisionFlags::Sides | CollisionFlags::Below);
    // The gap of 0.58 is the radius of 0.5 plus the skin of 0.08, so the middle stops at x = 1.92.
    EXPECT_NEAR(At(cc).x, 2.5f - 0.58f, kEps);
    Walk(cc, {0.1f, -0.05f, 0.1f}, 20);
    EXPECT_NEAR(At(cc).x, 2.5f - 0.58f, kEps);
    EXPECT_NEAR(At(cc).z, 2.f, 0.05f) << "the along-wall part of the motion survives";
    EXPECT_NEAR(At(cc).y, kStand, kEps);
}

TEST_F(CharacterMoves, ClimbsStepsUpToItsStepOffset) {
    struct Case {
        float stepHeight;
        float stepOffset;
        bool climbs;
    } cases[] = {
        {0.2f, 0.3f, true}, {0.4f, 0.3f, false}, {0.6f, 0.3f, false}, {0.6f, 0.7f, true}, {0.2f, 0.f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Ground();
        Box("Step", {6.f, c.stepHeight * 0.5f, 0.f}, {9.f, c.stepHeight, 10.f}); // front at x = 1.5
        CharacterController* cc = Hero({0.f, kStand, 0.f});
        cc->stepOffset = c.stepOffset;
        cc->Move({0.f, -0.1f, 0.f});
        Walk(cc, {0.1f, -0.1f, 0.f}, 30);
        const std::string what = "step " + std::to_string(c.stepHeight) + " offset " + std::to_string(c.stepOffset);
        if (c.climbs) {
            EXPECT_NEAR(At(cc).y, c.stepHeight + kStand, kEps) << what;
            EXPECT_GT(At(cc).x, 2.5f) << what;
        } else {
            EXPECT_NEAR(At(cc).y, kStand, kEps) << what;
            // The margin is 0.4 and not 0.58 because the capsule's foot is round. With a foot
            // radius of 0.58 centred 0.58 above the ground, the corner of a 0.2 step is met about
            // 0.44 before its front, at x = 1.06, which is still under 1.1.
            EXPECT_LT(At(cc).x, 1.5f - 0.4f) << what;
        }
        EXPECT_TRUE(cc->isGrounded()) << what;
    }
}

// The slope limit is left at its default, which these cases place somewhere from 40 to 60 degrees:
// walking into a steeper ramp must stop at its foot and not carry the controller up.
TEST_F(CharacterMoves, SlopesSteeperThanTheLimitAreWalls) {
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{20.f, true}, {40.f, true}, {60.f, false}};
    for (const Case& c : cases) {
        SetUp();
        Ground();
        const float rise = 10.f * std::tan(glm::radians(c.degrees));
        // Both triangles share the edge from corner 0 to corner 2 and are wound so that their
        // normals point up and back towards the walker; reversing the indices would turn the face
        // away from it.
        Place("Ramp", glm::vec3(0.f))
            ->AddComponent<MeshCollider>()
            ->SetMesh({{2.f, 0.f, -5.f}, {2.f, 0.f, 5.f}, {12.f, rise, 5.f}, {12.f, rise, -5.f}}, {0, 1, 2, 0, 2, 3});
        CharacterController* cc = Hero({0.f, kStand, 0.f});
        cc->Move({0.f, -0.1f, 0.f});
        Walk(cc, {0.1f, -0.1f, 0.f}, 60);
        if (c.climbs) {
            EXPECT_GT(At(cc).y, kStand + 1.f) << c.degrees;
            EXPECT_TRUE(cc->isGrounded()) << c.degrees;
        } else {
            EXPECT_LT(At(cc).y, kStand + 0.3f) << c.degrees;
            EXPECT_LT(At(cc).x, 2.f) << c.degrees;
        }
    }
}

TEST_F(CharacterMoves, FallsOffAnEdgeAndLandsTheSameWayEveryTime) {
    auto run = [this] {
        SetUp();
        Ground(-3.f);
        Box("Ledge", {-5.f, -0.5f, 0.f}, {10.f, 1.f, 10.f}); // top at 0, edge at x = 0
        CharacterController* cc = Hero({-2.f, kStand, 0.f});
        std::vector<float> trail;
        std::vector<bool> grounded;
        float vy = 0.f;
        const float dt = Time::fixedDeltaTime();
        for (int i = 0; i < 150; ++i) {
            // The grounded state read here is the one left by the previous move. On the ground a
            // steady speed of 1 downwards keeps the contact; in the air the speed grows by 9.81 *
            // dt each step, so a fall starts from the small speed and not from one built up while
            // standing.
            vy = cc->isGrounded() ? -1.f : vy - 9.81f * dt;
            cc->Move(glm::vec3(2.f, vy, 0.f) * dt);
            Steps(1);
            grounded.push_back(cc->isGrounded());
            trail.push_back(At(cc).y);
        }
        return std::make_pair(trail, grounded);
    };
    const auto [trail, grounded] = run();
    // grounded on the ledge, then in the air, then grounded below for good
    const auto firstAir = std::find(grounded.begin(), grounded.end(), false);
    ASSERT_NE(firstAir, grounded.end());
    const auto landed = std::find(firstAir, grounded.end(), true);
    ASSERT_NE(landed, grounded.end());
    EXPECT_TRUE(std::all_of(grounded.begin(), firstAir, [](bool g) { return g; }));
    EXPECT_TRUE(std::all_of(landed, grounded.end(), [](bool g) { return g; }));
    // This is the last sample before the air. The tolerance is 0.2 because the round foot sinks
    // around the corner of the ledge before it loses contact.
    EXPECT_NEAR(trail[static_cast<size_t>(firstAir - grounded.begin()) - 1], kStand, 0.2f) << "left from the ledge";
    EXPECT_NEAR(trail.back(), -3.f + kStand, kEps);
    EXPECT_EQ(run().first, trail) << "deterministic";
}

TEST_F(CharacterMoves, HitsCeilingsAbove) {
    Ground();
    Box("Ceiling", {0.f, 3.f, 0.f}, {10.f, 1.f, 10.f}); // underside at 2.5
    CharacterController* cc = Hero({0.f, kStand, 0.f});
    // The top of the capsule with its skin is 1.08 above the middle, so a move of 1 up from 1.08
    // is cut to 0.34 and ends at 1.42.
    EXPECT_EQ(cc->Move({0.f, 1.f, 0.f}), CollisionFlags::Above);
    EXPECT_NEAR(At(cc).y, 2.5f - 1.08f, kEps);
}

TEST_F(CharacterMoves, IgnoresItsOwnColliders) {
    Ground();
    CharacterController* cc = Hero({0.f, kStand, 0.f});
    GameObject* weapon = Place("Weapon", {0.4f, kStand, 0.f});
    weapon->transform()->SetParent(cc->transform());
    // The box reaches from 0.1 to 0.7 on x, so it overlaps the capsule from the start. Were it an
    // obstacle, the ten moves would not add up to x = 1.
    weapon->AddComponent<BoxCollider>()->size = glm::vec3(0.6f);
    Walk(cc, {0.1f, -0.05f, 0.f}, 10);
    EXPECT_NEAR(At(cc).x, 1.f, kEps);
    EXPECT_NEAR(At(cc).y, kStand, kEps);
}

TEST_F(CharacterMoves, HeightAndCenterCanChange) {
    Ground();
    CharacterController* cc = Hero({0.f, 0.5f, 0.f});
    cc->center = {0.f, 1.f, 0.f};
    cc->Move({0.f, -1.f, 0.f});
    EXPECT_NEAR(At(cc).y, 0.08f, kEps) << "the feet are at the origin";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, hit));
    EXPECT_NEAR(hit.point.y, 2.08f, kEps);
    // Height and centre change together so that the feet stay put: the centre at 0.7 is half of
    // 1.4. No move or step comes between the change and the ray, which must see the new top at
    // 0.08 + 1.4.
    cc->height = 1.4f;
    cc->center = {0.f, 0.7f, 0.f};
    ASSERT_TRUE(Physics::Raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, hit));
    EXPECT_NEAR(hit.point.y, 1.48f, kEps) << "queries see the crouched capsule";
    Box("LowCeiling", {3.f, 2.2f, 0.f}, {2.f, 1.f, 10.f}); // underside at 1.7
    // With its skin the crouched capsule reaches 1.56, under the ceiling at 1.7; the standing one,
    // at 2.08 even without skin, would be stopped before x = 2.
    Walk(cc, {0.1f, -0.05f, 0.f}, 30);
    EXPECT_GT(At(cc).x, 2.9f) << "fits under while crouched";
}

TEST_F(CharacterMoves, ReportsVelocityAndSimpleMoveFalls) {
    Ground();
    CharacterController* cc = Hero({0.f, 3.f, 0.f});
    Steps(1);
    for (int i = 0; i < 60; ++i) {
        // SimpleMove takes a speed in units per second and brings its own gravity, so one call
        // belongs to one step. The fall of 1.92 takes about 0.6 seconds at 9.81, which fits in 60
        // steps of 0.02.
        cc->SimpleMove({2.f, 5.f, 0.f});
        Steps(1);
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(At(cc).y, kStand, kEps) << "fell and landed; the y speed is ignored";
    EXPECT_NEAR(cc->velocity().x, 2.f, 1e-3f);
    EXPECT_NEAR(At(cc).x, 60 * 2.f * Time::fixedDeltaTime(), kEps);
}

TEST_F(CharacterMoves, BlocksRigidbodiesWithoutBeingPushed) {
    Ground();
    CharacterController* cc = Hero({0.f, kStand, 0.f});
    cc->Move({0.f, -0.1f, 0.f});
    const glm::vec3 before = At(cc);
    // Dropped exactly over the capsule's middle, so that it can balance on the round top instead
    // of rolling off. It settles on the real surface at 1.08 + 1, without the skin.
    Rigidbody* ball = Sphere("Ball", {0.f, 4.f, 0.f}, 0.5f)->gameObject()->AddComponent<Rigidbody>();
    ball->mass = 50.f;
    Steps(60);
    EXPECT_NEAR(ball->transform()->position().y, 2.08f + 0.5f, 0.05f) << "rests on the capsule's top";
    // Compared exactly: not even a tiny push from the heavy ball may reach the controller, which
    // made no move of its own in these steps.
    EXPECT_EQ(At(cc), before);
}

// A drop told flat without its sweep: Bullet's own sweep then finds nothing, or ground any
// slope limit walks on; over an edge, beside a wall or on a tilted box it is not told.
TEST_F(CharacterMoves, ADropIsToldFlatOnlyOverTheFlatTopOfAnUnrotatedBox) {
    // The positions are chosen close to the limits. Over the pillar, which ends at x = 11.5, the
    // grown capsule reaches 11.48, still wholly over the flat top. Beside the wall, whose face is
    // at x = 1.5, a middle at 0.92 with radius 0.58 just touches. With nothing below the answer is
    // true as well, since the sweep would find nothing.
    struct Case {
        const char* what;
        glm::vec3 boxCenter, boxSize;
        float boxTilt; // degrees about z
        glm::vec3 at;
        float drop;
        bool flat;
    } cases[] = {
        {"resting on a wide floor box", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f}, 0.f, {37.3f, 1.0805f, -61.7f}, 0.2f, true},
        {"lifted over a floor box", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f}, 0.f, {3.f, 1.38f, 2.f}, 0.5f, true},
        {"far above a pillar", {10.f, 1.5f, 10.f}, {3.f, 3.f, 3.f}, 0.f, {10.9f, 4.6f, 9.2f}, 0.7f, true},
        {"over the rounded edge of a box", {0.f, -0.5f, 0.f}, {2.f, 1.f, 2.f}, 0.f, {1.2f, 1.2f, 0.f}, 0.5f, false},
        {"touching a wall", {2.f, 1.5f, 0.f}, {1.f, 3.f, 4.f}, 0.f, {0.92f, 1.5f, 0.f}, 0.3f, false},
        {"over a tilted box", {0.f, -0.5f, 0.f}, {20.f, 1.f, 20.f}, 10.f, {1.f, 1.6f, 1.f}, 0.5f, false},
        {"over nothing", {50.f, -0.5f, 50.f}, {2.f, 1.f, 2.f}, 0.f, {0.f, 1.6f, 0.f}, 0.5f, true},
    };
    constexpr float r = 0.58f, half = 0.5f; // the default controller grown by its skin
    for (const Case& c : cases) {
        SetUp();
        Box("Box", c.boxCenter, c.boxSize)->transform()->SetRotation(glm::quat(glm::radians(glm::vec3(0.f, 0.f, c.boxTilt))));
        CharacterController* cc = Hero(c.at);
        PhysicsWorld& world = Engine::Get().System<PhysicsWorld>();
        world.Sync();
        const glm::vec3 to = c.at + glm::vec3(0.f, -c.drop, 0.f);
        world.BeginCharacterMove(*cc, r, half, c.at, c.drop + 0.1f);
        EXPECT_EQ(world.CharacterDropLandsFlat(*cc, r, half, c.at, to), c.flat) << c.what;
        world.EndCharacterMove();
        // The same drop asked after the end of the move must get false, flat or not, so that a
        // caller falls back on a sweep.
        EXPECT_FALSE(world.CharacterDropLandsFlat(*cc, r, half, c.at, to)) << c.what << ": outside a move";
        PhysicsWorld::SweepHit hit;
        // The move has ended, so this is Bullet's own sweep. A miss agrees with a flat answer; a
        // hit must have a normal within about 0.8 degrees of straight up.
        if (c.flat && world.SweepCharacter(*cc, r, half, c.at, to, hit)) {
            EXPECT_GE(hit.normal.y, 0.9999f) << c.what;
        }
    }
}

// After a move its transform is not synced again when the capsule is its only collider: what
// moves afterwards, or moves with it, must still be found where it is.
TEST_F(CharacterMoves, QueriesFindWhatAMoveAndLaterChangesPut) {
    // Cases differ in what changes after or beside the walk to x = 1. SecondCollider and
    // ChildCollider put a box 1 further along, so it is looked for at x = 2 with its top at 1.08 +
    // 0.5; SetPosition puts the capsule at height 2, so its top is at 3.
    enum class After { Nothing, SetPosition, MoveParent, SecondCollider, ChildCollider };
    const struct {
        const char* what;
        After after;
        glm::vec3 probe; // a downward ray's start over what must be there
        float top;       // the height it must hit
    } cases[] = {
        {"the capsule itself", After::Nothing, {1.f, 5.f, 0.f}, kStand + 1.f},
        {"the capsule set elsewhere", After::SetPosition, {4.f, 5.f, 0.f}, 2.f + 1.f},
        {"the capsule under a moved parent", After::MoveParent, {1.f, 5.f, 3.f}, kStand + 1.f},
        {"a box beside the capsule on its object", After::SecondCollider, {2.f, 5.f, 0.f}, kStand + 0.5f},
        {"a box on a child of the capsule", After::ChildCollider, {2.f, 5.f, 0.f}, kStand + 0.5f},
    };
    for (const auto& c : cases) {
        SetUp();
        Ground();
        GameObject* parent = Place("Parent", {0.f, 0.f, 0.f});
        CharacterController* cc = Hero({0.f, kStand, 0.f});
        cc->transform()->SetParent(parent->transform());
        if (c.after == After::SecondCollider) {
            auto* box = cc->gameObject()->AddComponent<BoxCollider>();
            box->size = glm::vec3(1.f);
            box->center = {1.f, 0.f, 0.f};
        }
        if (c.after == After::ChildCollider) {
            GameObject* child = Place("Child", {1.f, kStand, 0.f});
            child->transform()->SetParent(cc->transform());
            child->AddComponent<BoxCollider>()->size = glm::vec3(1.f);
        }
        Walk(cc, {0.1f, -0.05f, 0.f}, 10);
        ASSERT_NEAR(At(cc).x, 1.f, kEps) << c.what;
        if (c.after == After::SetPosition) cc->transform()->SetPosition({4.f, 2.f, 0.f});
        if (c.after == After::MoveParent) parent->transform()->SetPosition({0.f, 0.f, 3.f});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.probe, {0.f, -1.f, 0.f}, hit)) << c.what;
        EXPECT_NE(hit.collider->gameObject()->name, "Ground") << c.what;
        EXPECT_NEAR(hit.point.y, c.top, kEps) << c.what;
    }
}

// Sweeps inside a move (its candidates, skip rules and the tests kept from the mover's last
// move) against Bullet's own sweep of the same capsule outside one, bit for bit: touching,
// nearly touching and overlapping neighbour capsules, boxes (turned or not), spheres and lying
// capsules, from far off the origin, many motions from one start and a return to it after
// another, moves from the same start with a neighbour moved between them.
TEST_F(CharacterMoves, SweepsInAMoveMatchBulletsOwnBitForBit) {
    constexpr float r = 0.58f, half = 0.5f; // the default controller grown by its skin
    const float gaps[] = {-0.003f, -0.0008f, 0.f, 0.0004f, 0.0009f, 0.0011f, 0.004f, 0.02f, 0.3f};
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto around = [&](float angle, float distance) {
        return glm::vec3(std::cos(angle) * distance, 0.f, std::sin(angle) * distance);
    };
    // Comparing bytes is stricter than ==, since it also tells 0 from -0.
    auto same = [](const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // Counts how the 8640 sweeps end: 16 from each of 3 starts, in 3 moves, for 60 placements. The
    // checks at the end use them to show that no kind of result was too rare to prove something.
    int atStart = 0, later = 0, misses = 0;
    for (int placement = 0; placement < 60; ++placement) {
        SetUp();
        const glm::vec3 at(uniform(-60.f, 60.f), kStand, uniform(-60.f, 60.f));
        Box("Ground", {0.f, -0.5f, 0.f}, {200.f, 1.f, 200.f});
        std::vector<glm::vec3> towards;
        std::vector<Transform*> others;
        for (int i = 0; i < 3; ++i) {
            const float angle = uniform(0.f, 6.2832f);
            const float gap = gaps[rng() % std::size(gaps)];
            // On every third placement the third neighbour is lifted by 1.7, so the straight parts
            // of the two capsules no longer overlap in height and only round ends can meet.
            const float lift = i == 2 && placement % 3 == 0 ? 1.7f : uniform(-0.2f, 0.2f);
            // The grown radius of 0.58 plus the neighbour's plain 0.5 gives touching surfaces, so
            // the gap is what is left between them.
            const glm::vec3 offset = around(angle, r + 0.5f + gap);
            GameObject* other = Place("Other", at + offset + glm::vec3(0.f, lift, 0.f));
            other->AddComponent<CharacterController>();
            others.push_back(other->transform());
            towards.push_back(offset);
        }
        const float boxAngle = uniform(0.f, 6.2832f);
        // 0.75 is half the box's width, so the gap holds only when a face is met squarely; with a
        // corner towards the capsule the two overlap.
        const glm::vec3 boxOffset = around(boxAngle, r + 0.75f + gaps[rng() % std::size(gaps)]);
        BoxCollider* box = Box("Box", at + boxOffset, {1.5f, 2.f, 1.5f});
        if (placement % 2) box->transform()->SetRotation(glm::quat(glm::vec3(0.f, uniform(0.f, 3.f), 0.f)));
        Sphere("Ball", at + around(uniform(0.f, 6.2832f), r + 0.4f + gaps[rng() % std::size(gaps)]), 0.4f);
        towards.push_back(boxOffset);
        // A capsule lying along x or z at knee height.
        const glm::vec3 logOffset = around(uniform(0.f, 6.2832f), r + 0.3f + gaps[rng() % std::size(gaps)]);
        auto* log = Place("Log", at + logOffset + glm::vec3(0.f, -0.6f, 0.f))->AddComponent<CapsuleCollider>();
        log->radius = 0.3f;
        log->height = 1.2f;
        log->direction = placement % 2 ? 0 : 2;
        towards.push_back(logOffset);
        CharacterController* cc = Hero(at);
        PhysicsWorld& world = Engine::Get().System<PhysicsWorld>();
        world.Sync();

        struct Sweep {
            glm::vec3 from, to;
        };
        // Three moves from one start: the second keeps its tests for the third, before which
        // one neighbour steps closer.
        for (int move = 0; move < 3; ++move) {
            if (move == 2) {
                // The step is a thousandth of the offset, about 0.0011, enough to turn a gap of
                // 0.0004 into an overlap. Tests kept from the second move would then give a wrong
                // answer for this neighbour.
                others[0]->SetPosition(others[0]->position() - towards[0] * 0.001f);
                world.Sync();
            }
            std::vector<Sweep> sweeps;
            const glm::vec3 aside = at + glm::vec3(uniform(-0.05f, 0.05f), 0.f, uniform(-0.05f, 0.05f));
            for (const glm::vec3& start : {at, aside, at}) {
                for (const glm::vec3& t : towards) {
                    const glm::vec3 dir = glm::normalize(t);
                    sweeps.push_back({start, start + dir * uniform(0.01f, 0.3f)});
                    sweeps.push_back({start, start + glm::vec3(-dir.z, 0.f, dir.x) * uniform(0.01f, 0.3f)});
                }
                for (int i = 0; i < 4; ++i) {
                    const glm::vec3 d = around(uniform(0.f, 6.2832f), uniform(0.001f, 0.3f));
                    sweeps.push_back({start, start + d + glm::vec3(0.f, i % 2 ? uniform(-0.2f, 0.2f) : 0.f, 0.f)});
                }
                sweeps.push_back({start, start + glm::vec3(0.f, 0.3f, 0.f)});
                sweeps.push_back({start, start + glm::vec3(0.f, -0.2f, 0.f)});
            }
            std::vector<std::pair<bool, PhysicsWorld::SweepHit>> inMove;
            // The range of 0.5 covers every sweep below: a start is at most 0.07 aside and the
            // longest sweep, 0.3 across and 0.2 down, is 0.36.
            world.BeginCharacterMove(*cc, r, half, at, 0.5f);
            for (const Sweep& s : sweeps) {
                PhysicsWorld::SweepHit hit;
                const bool hitSomething = world.SweepCharacter(*cc, r, half, s.from, s.to, hit);
                inMove.emplace_back(hitSomething, hit);
            }
            world.EndCharacterMove();
            for (size_t i = 0; i < sweeps.size(); ++i) {
                PhysicsWorld::SweepHit own;
                const bool hitSomething = world.SweepCharacter(*cc, r, half, sweeps[i].from, sweeps[i].to, own);
                const PhysicsWorld::SweepHit& hit = inMove[i].second;
                // Fatal, because the fields compared next have a meaning only when both sweeps
                // hit.
                ASSERT_EQ(inMove[i].first, hitSomething) << placement << "/" << move << "/" << i;
                if (!hitSomething) {
                    ++misses;
                    continue;
                }
                (own.fraction == 0.f ? atStart : later)++;
                EXPECT_EQ(std::memcmp(&hit.fraction, &own.fraction, sizeof(float)), 0) << placement << "/" << move << "/" << i;
                EXPECT_TRUE(same(hit.normal, own.normal)) << placement << "/" << move << "/" << i;
                EXPECT_TRUE(same(hit.point, own.point)) << placement << "/" << move << "/" << i;
                EXPECT_EQ(hit.collider, own.collider) << placement << "/" << move << "/" << i;
            }
        }
    }
    EXPECT_GT(atStart, 3000);
    EXPECT_GT(later, 300);
    EXPECT_GT(misses, 300);
}

TEST_F(CharacterMoves, DisabledControllerDoesNotMove) {
    CharacterController* cc = Hero({0.f, kStand, 0.f});
    cc->SetEnabled(false);
    // Cleared so that the message looked for below can come only from this Move.
    Debug::ClearCapture();
    EXPECT_EQ(cc->Move({1.f, 0.f, 0.f}), CollisionFlags::None);
    EXPECT_EQ(At(cc), glm::vec3(0.f, kStand, 0.f));
    EXPECT_TRUE(Debug::CapturedContains("inactive controller", LogType::Error, false));
}

} // namespace
} // namespace physics_test
