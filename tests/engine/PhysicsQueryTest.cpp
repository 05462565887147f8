// Pins the physics queries: nearest hits, masks, trigger inclusion, start-inside rules,
// stable orders, scale, moved transforms, nearest points and layer names.
#include <map>
#include <random>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/ComponentRegistry.h"

namespace physics_test {
namespace {

// Tolerance for results that come out in closed form, such as a ray against a box. Sphere casts
// and some curved shapes are given a looser 0.01 in the tests below.
constexpr float kEps = 1e-3f;
// Unit length along z, so for a ray from the origin the hit distance equals the z of the point it
// reaches.
const glm::vec3 kForward(0.f, 0.f, 1.f);

using PhysicsQuery = PhysicsTest;

// Numbers in [0, 1) from a seed, the same on every platform and library.
struct Uniform {
    // The whole state of the generator: each call replaces it, so the order of calls decides which
    // collider or ray gets which number.
    unsigned seed;
    float operator()() {
        // Unsigned arithmetic wraps by definition, so the overflow here is part of the sequence
        // and not undefined behaviour.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits of a 32-bit seed leaves at most 2^24 - 1, which a float holds
        // exactly, so the quotient cannot round up to 1. From seed 0 the first state is
        // 1013904223, which shifts to 3960563 and gives about 0.236.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
};

// The far box is created first, so a query that returned the first collider it knew of would fail.
// The near box is 2 deep around z = 5, which puts its face at 4.
TEST_F(PhysicsQuery, RaycastReportsTheNearestHitWithPointNormalAndDistance) {
    Box("Far", {0.f, 0.f, 10.f}, glm::vec3(2.f));
    Box("Near", {0.f, 0.f, 5.f}, glm::vec3(2.f));
    RaycastHit hit;
    // The ray runs at y = 0.5, off the centre but inside the box's half height of 1, so the
    // reported point must lie on the ray and not at the middle of the face.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.f, 0.5f, 0.f), kForward, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Near");
    EXPECT_NEAR(hit.distance, 4.f, kEps);
    EXPECT_NEAR(hit.point.z, 4.f, kEps);
    EXPECT_NEAR(hit.point.y, 0.5f, kEps);
    EXPECT_NEAR(hit.normal.z, -1.f, kEps);
    EXPECT_EQ(hit.transform(), hit.collider->transform());
    // The box has no Rigidbody above it, so the hit names the collider's own transform and a null
    // body.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // The face is at distance 4, so a reach of 3.9 ends just short of it.
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.f, 0.5f, 0.f), kForward, 3.9f)) << "stops at maxDistance";
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.f, 5.f, 0.f), kForward)) << "passes above";
}

// A mask has one bit per layer, and a collider counts when the bit of its layer is set. The wall
// is on layer 8, so 1 << 8 finds it, 1 << 9 does not, and mask 0 matches nothing.
TEST_F(PhysicsQuery, RaycastRespectsLayerMasks) {
    Box("Wall", {0.f, 0.f, 5.f}, glm::vec3(2.f), 8);
    struct Case {
        int mask;
        bool hits;
    } cases[] = {
        {Physics::DefaultRaycastLayers, true}, {1 << 8, true}, {(1 << 8) | 1, true}, {1 << 9, false}, {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Physics::Raycast(glm::vec3(0.f), kForward, Physics::Infinity, c.mask), c.hits) << "mask " << c.mask;
    // The face of this box is at 2.5, nearer than the wall's at 4, so only its layer can explain
    // why the wall is reported.
    Box("Hidden", {0.f, 0.f, 3.f}, glm::vec3(1.f), 2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.f), kForward, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Wall") << "the default mask skips 'Ignore Raycast'";
}

// Ignore and Collide each override the global switch, and only UseGlobal reads it. The rows
// therefore pair Ignore with a switch that is on, and Collide with both settings.
TEST_F(PhysicsQuery, TriggerInclusionFollowsTheQueryAndTheGlobalSwitch) {
    Box("Trigger", {0.f, 0.f, 5.f}, glm::vec3(2.f))->isTrigger = true;
    using Q = QueryTriggerInteraction;
    struct Case {
        bool global;
        Q q;
        bool hits;
    } cases[] = {
        {true, Q::UseGlobal, true}, {false, Q::UseGlobal, false}, {true, Q::Ignore, false},
        {false, Q::Collide, true},  {true, Q::Collide, true},
    };
    for (const Case& c : cases) {
        // The switch is global state that outlives the loop pass. The last row sets it to true, so
        // the loop ends with triggers included.
        Physics::SetQueriesHitTriggers(c.global);
        const bool ray = Physics::Raycast(glm::vec3(0.f), kForward, Physics::Infinity, Physics::AllLayers, c.q);
        // The small sphere sits at the centre of the trigger, well inside it, so only the trigger
        // rule can empty the list.
        const bool overlap = !Physics::OverlapSphere({0.f, 0.f, 5.f}, 0.1f, Physics::AllLayers, c.q).empty();
        EXPECT_EQ(ray, c.hits) << "global " << c.global << " query " << static_cast<int>(c.q);
        EXPECT_EQ(overlap, c.hits) << "global " << c.global << " query " << static_cast<int>(c.q);
    }
}

// The origin lies inside both the box and the ball, and neither may be reported on the way out.
// The first face that counts is Beyond's, at z = 6 - 1 = 5.
TEST_F(PhysicsQuery, RaysAndCastsPassOutOfTheCollidersTheyStartIn) {
    Box("Around", {0.f, 0.f, 0.f}, glm::vec3(2.f));
    Sphere("Ball", {0.f, 0.f, 0.f}, 0.5f);
    Box("Beyond", {0.f, 0.f, 6.f}, glm::vec3(2.f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.f), kForward, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Beyond");
    ASSERT_TRUE(Physics::SphereCast(glm::vec3(0.f), 0.25f, kForward, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Beyond");
    // A sphere cast measures how far the centre travels: it stops one radius before the face, at
    // 4.75, while the hit point lies on the face itself at 5.
    EXPECT_NEAR(hit.distance, 5.f - 0.25f, 0.01f);
    EXPECT_NEAR(hit.point.z, 5.f, 0.01f);
}

// A ray from inside a stack of capsules standing on one spot (a crowd's pile) passes out of
// every one of them, whichever way it leaves, in Raycast as in RaycastAll.
TEST_F(PhysicsQuery, RaysFromInsideAStackPassOutOfEveryColliderOfIt) {
    // The 30 axes form a 5 by 6 grid one millimetre apart, so the capsules nearly coincide without
    // being identical. Each is 1.8 tall around y = 0.9 and so stands from 0 to 1.8.
    for (int i = 0; i < 30; ++i) {
        auto* capsule = Place("Stacked", {0.001f * static_cast<float>(i % 5), 0.9f, 0.001f * static_cast<float>(i / 5)})
                            ->AddComponent<CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
    }
    for (int k = 0; k < 8; ++k) {
        // The factor is a quarter of pi, so the eight rays leave 45 degrees apart. Each has a box
        // of its own 5 away to meet, which proves that the ray got out of the stack.
        const float a = 0.785398f * static_cast<float>(k);
        const glm::vec3 dir(std::sin(a), 0.f, std::cos(a));
        Box("Ring" + std::to_string(k), glm::vec3(0.f, 0.9f, 0.f) + dir * 5.f, glm::vec3(2.f));
        // This start is a few millimetres from each axis, against a radius of 0.35, and below the
        // rounded caps, which begin at 1.45. It is therefore inside all 30 capsules at once.
        const glm::vec3 from(0.002f, 1.4f, 0.002f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(from, dir, hit)) << k;
        EXPECT_EQ(hit.collider->gameObject()->name, "Ring" + std::to_string(k)) << k;
        // A reach of 4 goes far past the stack's surface at about 0.35, so a capsule that was not
        // skipped would show up here. A ring box may be listed too, because a diagonal ray meets
        // its corner before 4.
        for (const RaycastHit& h : Physics::RaycastAll(from, dir, 4.f))
            EXPECT_NE(h.collider->gameObject()->name, "Stacked") << k;
    }
}

// A ray's nearest hit is the first of all its hits, in a field of solids, triggers, bodies and
// ground that rays of every length cross in every direction, with and without triggers.
TEST_F(PhysicsQuery, NearestHitsAmongTriggersBodiesAndGroundAreTheFirstOfAllHits) {
    Ground();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // Maps one draw from [0, 1) to the range from lo to hi. The fixed seed of the engine makes a
    // failing ray number repeatable.
    auto within = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    for (int i = 0; i < 160; ++i) {
        const glm::vec3 at(within(-12.f, 12.f), within(0.f, 4.f), within(-12.f, 12.f));
        Collider* c = nullptr;
        switch (i % 4) {
        case 0: c = Box("Box" + std::to_string(i), at, glm::vec3(within(0.2f, 2.f))); break;
        case 1: c = Sphere("Ball" + std::to_string(i), at, within(0.1f, 1.f)); break;
        case 2: {
            auto* capsule = Place("Capsule" + std::to_string(i), at)->AddComponent<CapsuleCollider>();
            capsule->radius = 0.35f;
            capsule->height = 1.8f;
            c = capsule;
            break;
        }
        default:
            c = Box("Zone" + std::to_string(i), at, glm::vec3(within(1.f, 3.f)));
            c->isTrigger = true;
        }
        // Steps of 5 against a cycle of 4 shapes give each kind, zones included, 8 colliders on a
        // body out of its 40. Kinematic bodies do not fall during the step below, so the field
        // stays where it was laid out.
        if (i % 5 == 0) c->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    }
    Steps(1);
    int hits = 0;
    for (int r = 0; r < 600; ++r) {
        const glm::vec3 from(within(-14.f, 14.f), within(0.2f, 4.f), within(-14.f, 14.f));
        // The direction is passed without normalising it, so the two queries must also agree for
        // vectors that are not of unit length.
        const glm::vec3 dir(within(-1.f, 1.f), within(-0.3f, 0.3f), within(-1.f, 1.f));
        // Every seventh ray is unlimited and every second one includes triggers. As 7 and 2 share
        // no factor, unlimited rays are tried both with and without triggers.
        const float length = r % 7 == 0 ? Physics::Infinity : within(1.f, 30.f);
        const auto q = r % 2 ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
        RaycastHit hit;
        const bool got = Physics::Raycast(from, dir, hit, length, Physics::DefaultRaycastLayers, q);
        const auto all = Physics::RaycastAll(from, dir, length, Physics::DefaultRaycastLayers, q);
        // Both queries must agree on a miss as well. The assertion also ends the test before
        // all[0] could be read from an empty list.
        ASSERT_EQ(got, !all.empty()) << r;
        if (!got) continue;
        ++hits;
        EXPECT_EQ(hit.collider, all[0].collider) << r;
        // Compared exactly, without a tolerance: the quicker query may look at fewer colliders,
        // but must compute the same number for the one it reports.
        EXPECT_EQ(hit.distance, all[0].distance) << r;
        EXPECT_EQ(hit.normal, all[0].normal) << r;
    }
    // Guards against a field in which nearly all rays miss, where the comparisons above would be
    // skipped and prove nothing.
    EXPECT_GT(hits, 300);  // most rays meet something
}

// Colliders that stand on one spot are hit at one distance: the nearest hit is one of them, at
// the distance all hits report first, and the same one however often the ray is cast.
TEST_F(PhysicsQuery, EqualNearestHitsResolveToOneOfThemAndAlwaysTheSame) {
    Ground();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    auto within = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    // Maps each collider to the index of its spot, so that two different colliders can be
    // recognised as standing in the same place.
    std::map<const Collider*, int> spot;
    std::vector<glm::vec3> spots;
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 at(within(-10.f, 10.f), within(0.5f, 3.f), within(-10.f, 10.f));
        spots.push_back(at);
        const float size = within(0.3f, 1.5f);
        // Each spot gets 2 to 4 identical colliders: spot 5, for instance, gets 2 + 5 % 3 = 4
        // boxes. Odd spots hold boxes and even ones balls, with half the size as radius.
        for (int k = 0; k < 2 + i % 3; ++k) {
            const std::string name = "Spot" + std::to_string(i) + "_" + std::to_string(k);
            Collider* c = i % 2 ? static_cast<Collider*>(Box(name, at, glm::vec3(size))) : Sphere(name, at, size * 0.5f);
            spot[c] = i;
        }
    }
    Steps(1);
    int tied = 0;
    for (int r = 0; r < 400; ++r) {
        const glm::vec3 from(within(-12.f, 12.f), within(0.5f, 3.f), within(-12.f, 12.f));
        const glm::vec3 aim = spots[static_cast<size_t>(r) % spots.size()];
        // The aim is a spot plus some jitter, so most rays pass near a tie without all going
        // through its centre. Each of the 40 spots is aimed at ten times in 400 rays.
        const glm::vec3 dir = aim - from + glm::vec3(within(-1.f, 1.f), within(-0.5f, 0.5f), within(-1.f, 1.f));
        const float length = within(2.f, 30.f);
        RaycastHit hit, again;
        const bool got = Physics::Raycast(from, dir, hit, length);
        const auto all = Physics::RaycastAll(from, dir, length);
        ASSERT_EQ(got, !all.empty()) << r;
        if (!got) continue;
        EXPECT_EQ(hit.distance, all[0].distance) << r;
        // Uses count because the [] operator of a map would insert a missing collider with index 0
        // and make the ground look like part of spot 0.
        if (!spot.count(hit.collider.get())) {
            EXPECT_EQ(hit.collider, all[0].collider) << r; // the ground
            continue;
        }
        ++tied;
        // Compares spots and not colliders: the two queries may break a tie differently, and
        // either choice is correct as long as the place and the distance match.
        EXPECT_EQ(spot[hit.collider.get()], spot[all[0].collider.get()]) << r;
        ASSERT_TRUE(Physics::Raycast(from, dir, again, length));
        // Here the collider itself must match, since repeating the same query must not switch
        // between tied colliders.
        EXPECT_EQ(again.collider, hit.collider) << r;
    }
    EXPECT_GT(tied, 150); // about half the rays meet a spot first
}

// What a sphere cast skips as started in is what OverlapSphere lists at its start, for
// colliders alone or on a body, touching the start sphere or just clear of it.
TEST_F(PhysicsQuery, SphereCastSkipsWhatOverlapSphereListsAtItsStart) {
    // Stands behind all the cases with its face at 7, so the cast still hits something when the
    // collider under test is skipped.
    Box("Beyond", {0.f, 0.f, 8.f}, glm::vec3(2.f));
    const float r = 0.5f;
    struct Case {
        const char* name;
        // Each shape reaches 0.5 from its centre, so the centre is placed at nearFace + 0.5. With
        // a radius of 0.5, a face at 0.5 just touches the start sphere, and one at 0.52 leaves a
        // gap of 0.02.
        float nearFace; // z of the face towards the cast's start
        bool onBody;
        bool sphere;
    } cases[] = {
        {"box touching", r, false, false},   {"box clear", r + 0.02f, false, false},
        {"box inside", 0.f, false, false},   {"ball touching", r, false, true},
        {"ball clear", r + 0.02f, false, true}, {"body box touching", r, true, false},
        {"body box clear", r + 0.02f, true, false},
    };
    for (const Case& c : cases) {
        Collider* collider = nullptr;
        if (c.sphere) {
            collider = Sphere(c.name, {0.f, 0.f, c.nearFace + 0.5f}, 0.5f);
        } else if (c.onBody) {
            GameObject* body = Place(c.name, {0.f, 0.f, c.nearFace + 0.5f});
            body->AddComponent<Rigidbody>()->isKinematic = true;
            // The collider goes on a child and the Rigidbody on its parent, so the rule is also
            // checked for a collider that is only a part of a body. The part relies on the default
            // box size of 1.
            GameObject* part = Place(std::string(c.name) + " part", {0.f, 0.f, c.nearFace + 0.5f});
            part->transform()->SetParent(body->transform());
            collider = part->AddComponent<BoxCollider>();
        } else {
            collider = Box(c.name, {0.f, 0.f, c.nearFace + 0.5f}, glm::vec3(1.f));
        }
        const auto inside = Physics::OverlapSphere(glm::vec3(0.f), r);
        const bool startsIn = std::find(inside.begin(), inside.end(), collider) != inside.end();
        // Touching counts as overlapping, hence <= and not <.
        EXPECT_EQ(startsIn, c.nearFace <= r) << c.name;
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast(glm::vec3(0.f), r, kForward, hit)) << c.name;
        // The two sides must flip together: a collider in the overlap list is passed over in
        // favour of Beyond, and one that is not in the list must be the hit.
        EXPECT_EQ(hit.collider != collider, startsIn) << c.name << " hit " << hit.collider->gameObject()->name;
        // Takes this case out of the world for the next ones. Left enabled, the box at 0.52 would
        // stop the cast of each later case and hide its result.
        collider->SetEnabled(false);
    }
}

// A cast repeated from the same spot may answer from the previous cast; every change of what
// it met must still show in the next one.
TEST_F(PhysicsQuery, RepeatedSphereCastsFollowTheWorldBetweenCasts) {
    BoxCollider* wall = Box("Wall", {0.f, 0.f, 5.f}, glm::vec3(2.f));
    // Start, radius, direction and reach are the same for each call, so any difference between two
    // results comes from the world alone.
    const auto cast = [](RaycastHit& hit) { return Physics::SphereCast(glm::vec3(0.f), 0.25f, kForward, hit, 10.f); };
    RaycastHit first, again;
    ASSERT_TRUE(cast(first));
    ASSERT_TRUE(cast(again));
    EXPECT_EQ(again.collider, first.collider);
    // An exact match, since nothing changed between the two casts. The changes that follow come
    // one at a time: position, size, a new collider, then disabled ones.
    EXPECT_EQ(again.distance, first.distance);
    EXPECT_EQ(again.point, first.point);
    EXPECT_EQ(again.normal, first.normal);
    EXPECT_NEAR(first.distance, 4.f - 0.25f, 0.01f);

    wall->transform()->SetPosition({0.f, 0.f, 7.f});
    ASSERT_TRUE(cast(again));
    EXPECT_NEAR(again.distance, 6.f - 0.25f, 0.01f) << "the wall moved";
    // A half size of 3 around z = 7 brings the face back to 4. The wall's transform is untouched
    // here, so watching transforms alone would not notice the change.
    wall->size = glm::vec3(6.f);
    ASSERT_TRUE(cast(again));
    EXPECT_NEAR(again.distance, 4.f - 0.25f, 0.01f) << "the wall grew";
    BoxCollider* nearer = Box("Nearer", {0.f, 0.f, 3.f}, glm::vec3(1.f));
    ASSERT_TRUE(cast(again));
    EXPECT_EQ(again.collider, nearer) << "a new collider in the way";
    // Disabling the collider that was last hit must drop it, and with the wall off as well the
    // cast has to report a miss and not the earlier hit.
    nearer->SetEnabled(false);
    wall->SetEnabled(false);
    EXPECT_FALSE(cast(again)) << "nothing left in the way";
}

TEST_F(PhysicsQuery, RaycastAllListsEachColliderOnceNearestFirst) {
    // Created as C, A, B while the distances run A, B, C, so the expected list can only come from
    // sorting by distance.
    Box("C", {0.f, 0.f, 9.f}, glm::vec3(1.f));
    Box("A", {0.f, 0.f, 3.f}, glm::vec3(1.f));
    Ground(-0.4f); // parallel to the ray, below it
    Box("B", {0.f, 0.f, 6.f}, glm::vec3(1.f));
    std::vector<std::string> names;
    for (const RaycastHit& h : Physics::RaycastAll(glm::vec3(0.f), kForward))
        names.push_back(h.collider->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
}

// A ray through a crowd stops looking at colliders that lie beyond its nearest hit so far;
// what it reports must stay the nearest of all, as RaycastAll (which looks at each) lists it,
// also for shapes whose bounds begin before that hit while the shapes begin just after it.
TEST_F(PhysicsQuery, RaycastThroughACrowdReportsWhatRaycastAllListsFirst) {
    Ground(-1.f);
    Uniform next{12345u};
    for (int i = 0; i < 60; ++i) {
        const glm::vec3 at(next() * 20.f - 10.f, next() * 2.f - 0.5f, next() * 30.f + 2.f);
        const std::string name = "C" + std::to_string(i);
        if (i % 3 == 0) {
            // A turned box has world bounds larger than the box itself, so a ray can enter the
            // bounds well before the shape, or miss the shape altogether.
            Box(name, at, glm::vec3(0.3f + next(), 0.3f + next(), 0.3f + next()))
                ->transform()
                ->SetEulerAngles({0.f, next() * 90.f, next() * 30.f});
        } else if (i % 3 == 1) {
            Sphere(name, at, 0.2f + 0.5f * next());
        } else {
            auto* capsule = Place(name, at)->AddComponent<CapsuleCollider>();
            capsule->radius = 0.2f + 0.3f * next();
            capsule->height = 1.f + next();
        }
    }
    // Touching pairs: the second's face lies a hair behind the first's, inside its bounds.
    Box("Front", {0.f, 3.f, 10.f}, glm::vec3(1.f));
    // Its face is at 10.006 - 0.495 = 9.511, against 9.5 for Front, so the gap is about a
    // centimetre.
    Box("JustBehind", {0.f, 3.f, 10.006f}, glm::vec3(0.99f));
    Sphere("Ball", {0.f, 3.f, 9.45f}, 0.1f);
    int hits = 0;
    for (int k = 0; k < 200; ++k) {
        // Rays start at z from -2 to 0, in front of the crowd and above the ground, so the rule
        // about starting inside a collider plays no part here.
        const glm::vec3 from(next() * 16.f - 8.f, next() * 3.f, next() * 2.f - 2.f);
        const glm::vec3 dir(next() * 0.6f - 0.3f, next() * 0.2f - 0.1f, 1.f);
        const float reach = k % 2 ? 40.f : std::numeric_limits<float>::infinity();
        std::vector<RaycastHit> all = Physics::RaycastAll(from, dir, reach);
        RaycastHit hit;
        const bool any = Physics::Raycast(from, dir, hit, reach);
        ASSERT_EQ(any, !all.empty()) << "ray " << k;
        if (!any) continue;
        ++hits;
        EXPECT_EQ(hit.collider.get(), all.front().collider.get()) << "ray " << k;
        EXPECT_EQ(hit.distance, all.front().distance) << "ray " << k;
        EXPECT_EQ(hit.normal, all.front().normal) << "ray " << k;
    }
    EXPECT_GT(hits, 80);
    RaycastHit hit;
    // The crowd tops out below y = 3, which leaves these three shapes alone on the line. At y = 3
    // the ball comes first, at 9.35. At y = 3.2 the ray clears its radius of 0.1 and meets Front
    // at 9.5, before JustBehind.
    ASSERT_TRUE(Physics::Raycast({0.f, 3.f, 0.f}, kForward, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Ball");
    ASSERT_TRUE(Physics::Raycast({0.f, 3.2f, 0.f}, kForward, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Front");
}

// Asking only whether a ray's nearest hit is on one transform stops early once something else
// is sure to be nearer: the answer must still be Raycast's, for targets that stand alone, that
// are bodies of several colliders (hit below them) or triggers, whether triggers count or not.
TEST_F(PhysicsQuery, RaycastMeetsFirstAnswersAsTheNearestHitsTransform) {
    Ground(-1.f);
    Uniform next{777u};
    std::vector<Transform*> targets;
    for (int i = 0; i < 48; ++i) {
        const glm::vec3 at(next() * 12.f - 6.f, next() * 2.f - 0.5f, next() * 24.f + 2.f);
        const std::string name = "T" + std::to_string(i);
        if (i % 4 == 0) {
            // A body whose hits name it, its colliders on children: a solid one in its shape and
            // a trigger standing alone.
            GameObject* body = Place(name, at);
            body->AddComponent<Rigidbody>()->isKinematic = true;
            for (int k = 0; k < 2; ++k) {
                // The trigger part sits 0.9 above the solid one and 0.6 nearer to where the rays
                // start.
                GameObject* part = Place(name + "/part", at + glm::vec3(0.f, 0.9f * static_cast<float>(k), -0.6f * k));
                part->transform()->SetParent(body->transform());
                auto* sphere = part->AddComponent<SphereCollider>();
                sphere->radius = 0.3f + 0.2f * next();
                sphere->isTrigger = k == 1;
            }
            // The body's transform is the target and not the part's, because a hit on a child
            // collider reports the transform of its Rigidbody.
            targets.push_back(body->transform());
        } else if (i % 4 == 1) {
            auto* capsule = Place(name, at)->AddComponent<CapsuleCollider>();
            capsule->radius = 0.3f + 0.2f * next();
            capsule->height = 1.5f;
            targets.push_back(capsule->transform());
        } else if (i % 4 == 2) {
            Collider* trigger = Sphere(name, at, 0.4f + 0.4f * next());
            trigger->isTrigger = true;
            targets.push_back(trigger->transform());
        } else {
            targets.push_back(Box(name, at, glm::vec3(0.4f + next()))->transform());
        }
    }
    using Q = QueryTriggerInteraction;
    int seen = 0, hidden = 0;
    for (int k = 0; k < 300; ++k) {
        const glm::vec3 from(next() * 10.f - 5.f, next() * 2.f, next() * 2.f - 2.f);
        Transform* target = targets[static_cast<size_t>(k) % targets.size()];
        // Mostly at the target, as a sight ray looks, the rest anywhere ahead.
        const glm::vec3 dir = k % 3 ? target->position() - from : glm::vec3(next() - 0.5f, 0.f, 1.f);
        // An aimed ray ends at the target's position, so whatever stands behind the target is out
        // of reach.
        const float reach = k % 3 ? glm::length(dir) : 40.f;
        for (Q q : {Q::Ignore, Q::Collide}) {
            RaycastHit hit;
            // The plain query defines the right answer: a hit must exist and its transform must be
            // the target's.
            const bool expected = Physics::Raycast(from, dir, hit, reach, Physics::DefaultRaycastLayers, q) &&
                                  hit.transform() == target;
            ASSERT_EQ(Physics::RaycastMeetsFirst(from, dir, target, reach, Physics::DefaultRaycastLayers, q), expected)
                << "ray " << k << " at " << target->gameObject()->name << (q == Q::Ignore ? "" : " with triggers");
            (expected ? seen : hidden) += 1;
        }
    }
    // Both answers have to be common among the 600 queries, or a function that returned a constant
    // could nearly pass.
    EXPECT_GT(seen, 100);
    EXPECT_GT(hidden, 100);
    // A null target gives false; it does not ask whether the ray meets nothing.
    EXPECT_FALSE(Physics::RaycastMeetsFirst(glm::vec3(0.f), kForward, nullptr));

    // A ball the ray grazes is met first and hit last: the trigger below a body, whose hits
    // name the body, lies between.
    const glm::vec3 from(30.f, 0.f, 0.f);
    // The ray passes 0.9 below the centre of a ball of radius 1. The ball's bounds begin at 9, but
    // its surface is met only at 10 - sqrt(1 - 0.81), about 9.56. The trigger's surface, at 9.1,
    // lies between the two.
    Sphere("Grazed", from + glm::vec3(0.f, 0.9f, 10.f), 1.f);
    GameObject* body = Place("Body", from + glm::vec3(0.f, 0.f, 20.f));
    body->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* part = Place("Body/trigger", from + glm::vec3(0.f, 0.f, 9.3f));
    // The test counts on the part keeping its world position when it gets a parent; otherwise the
    // trigger would not be at z = 9.3.
    part->transform()->SetParent(body->transform());
    part->AddComponent<SphereCollider>()->radius = 0.2f;
    part->GetComponent<SphereCollider>()->isTrigger = true;
    GameObject* solid = Place("Body/solid", from + glm::vec3(0.f, 0.f, 20.f));
    solid->transform()->SetParent(body->transform());
    solid->AddComponent<SphereCollider>()->radius = 0.5f;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(from, kForward, hit, 30.f, Physics::DefaultRaycastLayers, Q::Collide));
    ASSERT_EQ(hit.transform(), body->transform());
    EXPECT_TRUE(Physics::RaycastMeetsFirst(from, kForward, body->transform(), 30.f, Physics::DefaultRaycastLayers,
                                           Q::Collide));
    // Without triggers the body is first met at its solid part, at 19.5, and the grazed ball at
    // 9.56 is nearer, so the answer turns to false.
    EXPECT_FALSE(Physics::RaycastMeetsFirst(from, kForward, body->transform(), 30.f, Physics::DefaultRaycastLayers,
                                            Q::Ignore));
}

// The nearest points are 1.4, 0.5, 2.5 and 1.4 away, so within 1.5 all but Outside count. Sorting
// by distance would put Second first, which is how the test tells creation order apart.
TEST_F(PhysicsQuery, OverlapSphereListsTouchingCollidersInCreationOrder) {
    Sphere("First", {1.9f, 0.f, 0.f}, 0.5f);
    Box("Second", {-1.f, 0.f, 0.f}, glm::vec3(1.f));
    Sphere("Outside", {0.f, 0.f, 3.f}, 0.5f);
    Box("Third", {0.f, 1.9f, 0.f}, glm::vec3(1.f)); // edge 1.4 away
    std::vector<std::string> names;
    for (Collider* c : Physics::OverlapSphere(glm::vec3(0.f), 1.5f)) names.push_back(c->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_TRUE(Physics::CheckSphere(glm::vec3(0.f), 1.5f));
    EXPECT_FALSE(Physics::CheckSphere({0.f, -5.f, 0.f}, 1.f));
}

TEST_F(PhysicsQuery, OverlapSphereReachesMeshGround) {
    Ground(0.f);
    // The ground is at y = 0, so a sphere of radius 0.5 reaches it from 0.4 but stays 0.1 clear
    // from 0.6. The spot is far from the origin, where the ground must still be found.
    EXPECT_EQ(Physics::OverlapSphere({30.f, 0.4f, -20.f}, 0.5f).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere({30.f, 0.6f, -20.f}, 0.5f).empty());
}

TEST_F(PhysicsQuery, QueriesSeeTransformsMovedSinceTheLastStep) {
    BoxCollider* box = Box("Mover", {0.f, 0.f, 5.f}, glm::vec3(1.f));
    // The step lets the simulation take in the box at its first place. The move comes afterwards
    // with no further step, so the query itself has to pick it up.
    Steps(1);
    box->transform()->SetPosition({10.f, 0.f, 5.f});
    EXPECT_FALSE(Physics::Raycast(glm::vec3(0.f), kForward));
    EXPECT_TRUE(Physics::Raycast({10.f, 0.f, 0.f}, kForward));
    box->size = glm::vec3(4.f); // fields are picked up too
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10.f, 0.f, 0.f}, kForward, hit));
    // The new half size of 2 brings the face to 5 - 2 = 3.
    EXPECT_NEAR(hit.distance, 3.f, kEps);
}

TEST_F(PhysicsQuery, TransformScaleSizesTheShapes) {
    BoxCollider* box = Box("Box", {0.f, 0.f, 5.f}, glm::vec3(1.f));
    box->transform()->localScale = {1.f, 1.f, 4.f};
    SphereCollider* ball = Sphere("Ball", {0.f, 10.f, 5.f}, 0.5f);
    ball->transform()->localScale = glm::vec3(3.f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(glm::vec3(0.f), kForward, hit));
    // The box is 1 deep and scaled by 4, so it reaches 2 from its centre and its face is at 3. The
    // ball's radius becomes 0.5 * 3 = 1.5, which gives 3.5 below.
    EXPECT_NEAR(hit.distance, 3.f, kEps);
    ASSERT_TRUE(Physics::Raycast({0.f, 10.f, 0.f}, kForward, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
    EXPECT_NEAR(box->bounds().extents.z, 2.f, kEps);
}

TEST_F(PhysicsQuery, HitsOnARigidbodyNameTheChildColliderAndTheBody) {
    GameObject* root = Place("Body", {0.f, 0.f, 0.f});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* arm = Place("Arm", {0.f, 0.f, 5.f});
    arm->transform()->SetParent(root->transform());
    arm->AddComponent<BoxCollider>();
    GameObject* leg = Place("Leg", {0.f, 3.f, 5.f});
    leg->transform()->SetParent(root->transform());
    auto* legBox = leg->AddComponent<BoxCollider>();
    RaycastHit hit;
    // At y = 3 the ray meets the leg and clears the arm, whose top is at 0.5, so the hit has to
    // tell the two colliders of one body apart.
    ASSERT_TRUE(Physics::Raycast({0.f, 3.f, 0.f}, kForward, hit));
    EXPECT_EQ(hit.collider.get(), legBox);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), root->transform());
    EXPECT_EQ(legBox->attachedRigidbody(), rb);
    auto overlaps = Physics::OverlapSphere({0.f, 0.f, 5.f}, 0.1f);
    ASSERT_EQ(overlaps.size(), 1u);
    // An overlap returns the collider, whose gameObject is the child itself, whereas transform()
    // of a hit gives the body's transform.
    EXPECT_EQ(overlaps[0]->gameObject(), arm);
}

TEST_F(PhysicsQuery, LinecastStopsAtItsEnd) {
    Box("Wall", {0.f, 0.f, 5.f}, glm::vec3(1.f));
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast(glm::vec3(0.f), {0.f, 0.f, 6.f}, hit));
    EXPECT_NEAR(hit.point.z, 4.5f, kEps);
    // The wall's face is at 4.5, so a line that ends at 4 stops short of it.
    EXPECT_FALSE(Physics::Linecast(glm::vec3(0.f), {0.f, 0.f, 4.f}));
}

TEST_F(PhysicsQuery, SphereCastGroundProbeFromInsideACharacter) {
    Ground(0.f);
    GameObject* hero = Place("Hero", {0.f, 1.08f, 0.f});
    hero->AddComponent<CharacterController>();
    RaycastHit hit;
    // The probe starts inside the hero's own controller, which has to be skipped for the ground to
    // be found. The centre travels 1.08 - 0.05 = 1.03, within the reach of 1.5.
    ASSERT_TRUE(Physics::SphereCast(hero->transform()->position(), 0.05f, {0.f, -1.f, 0.f}, hit, 1.5f,
                                    Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name, "Ground");
    EXPECT_NEAR(hit.distance, 1.03f, 0.01f);
    EXPECT_NEAR(hit.normal.y, 1.f, kEps);
}

TEST_F(PhysicsQuery, ClosestPointAndBoundsOfEachShape) {
    BoxCollider* box = Box("Box", {0.f, 0.f, 0.f}, {2.f, 2.f, 2.f});
    box->transform()->SetEulerAngles({0.f, 45.f, 0.f});
    SphereCollider* ball = Sphere("Ball", {10.f, 0.f, 0.f}, 1.f);
    auto* capsule = Place("Capsule", {20.f, 0.f, 0.f})->AddComponent<CapsuleCollider>();
    // Direction 0 lays the capsule along x. With the default size its segment runs from 19.5 to
    // 20.5 and its tips are at 19 and 21, as the expected points and the bounds below show.
    capsule->direction = 0;
    struct Case {
        Collider* collider;
        glm::vec3 query;
        glm::vec3 expected;
    } cases[] = {
        {box, {0.f, 0.5f, 0.f}, {0.f, 0.5f, 0.f}},          // inside
        {box, {0.f, 5.f, 0.f}, {0.f, 1.f, 0.f}},            // above the top face
        {box, {5.f, 0.f, 0.f}, {std::sqrt(2.f), 0.f, 0.f}}, // towards a corner of the turned box
        {ball, {13.f, 0.f, 0.f}, {11.f, 0.f, 0.f}},
        {capsule, {20.5f, 3.f, 0.f}, {20.5f, 0.5f, 0.f}}, // above the end of its segment
        {capsule, {23.f, 0.f, 0.f}, {21.f, 0.f, 0.f}},    // past the tip
    };
    for (const Case& c : cases) {
        // A query inside the shape returns the query point itself; one outside returns the nearest
        // point on the surface. The 2 wide box turned by 45 degrees has its edge at x = sqrt(2).
        const glm::vec3 p = c.collider->ClosestPoint(c.query);
        EXPECT_NEAR(glm::length(p - c.expected), 0.f, kEps)
            << c.collider->gameObject()->name << " from " << c.query.x << "," << c.query.y << "," << c.query.z;
    }
    // Bounds are aligned to the world axes, so they grow with the turn: the half width goes from 1
    // to sqrt(2).
    EXPECT_NEAR(box->bounds().extents.x, std::sqrt(2.f), kEps);
    EXPECT_NEAR(capsule->bounds().extents.x, 1.f, kEps);
    EXPECT_NEAR(capsule->bounds().extents.y, 0.5f, kEps);
}

TEST_F(PhysicsQuery, LayerNamesAndMasks) {
    LayerMask::SetLayerName(9, "Player");
    LayerMask::SetLayerName(10, "Enemy");
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    // A name that belongs to no layer adds no bit, though NameToLayer gives -1 for it, so the
    // result is 512 + 1024 = 1536.
    EXPECT_EQ(LayerMask::GetMask("Player", "Enemy", "Nothing"), (1 << 9) | (1 << 10));

    // One context serves all three decodes and collects their errors, so the counts below are
    // running totals.
    DecodeContext ctx;
    LayerMask mask;
    DecodeValue(nlohmann::json::parse(R"(["Default", "Enemy"])"), mask, ctx);
    EXPECT_EQ(mask.value, 1 | (1 << 10));
    // A plain number is taken as the mask itself and not as a layer index, so 256 selects layer 8.
    DecodeValue(nlohmann::json(256), mask, ctx);
    EXPECT_EQ(mask.value, 256);
    EXPECT_TRUE(ctx.errors.empty());
    DecodeValue(nlohmann::json::parse(R"(["Nothing"])"), mask, ctx);
    EXPECT_EQ(mask.value, 256) << "a bad list keeps the old value";
    EXPECT_EQ(ctx.errors.size(), 1u);
}

} // namespace
} // namespace physics_test
