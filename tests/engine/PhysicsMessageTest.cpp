// Pins the trigger and collision messages: who hears them, exactly once per side, and the
// switched-on, disabled and never-paired cases.
#include <functional>
#include <string>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using PhysicsMessages = PhysicsTest;

// A kinematic sphere moved by its transform.
SphereCollider* Probe(const glm::vec3& at) {
    // Small enough to lie wholly inside a zone, which reaches 1 m from its centre.
    SphereCollider* s = Sphere("Probe", at, 0.25f);
    // The body is what lets the probe send trigger messages with a zone that has none, and being
    // kinematic keeps gravity and contacts from moving it.
    s->gameObject()->AddComponent<Rigidbody>()->isKinematic = true;
    return s;
}

BoxCollider* Zone(const glm::vec3& at) {
    BoxCollider* b = Box("Zone", at, glm::vec3(2.f));
    b->isTrigger = true;
    return b;
}

TEST_F(PhysicsMessages, TriggerEnterStayAndExitReachBothSidesOnce) {
    Listen(Zone(glm::vec3(0.f))->gameObject());
    // Starts 5 m away, well clear of the zone, so the first steps must pass in silence.
    SphereCollider* probe = Probe({5.f, 0.f, 0.f});
    Listen(probe->gameObject());
    Steps(2);
    EXPECT_TRUE(messages.empty());

    probe->transform()->SetPosition(glm::vec3(0.f));
    Steps(1);
    // The whole list is compared, which pins the order of the two sides and rules out a stay in
    // the step of the enter.
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe", "Probe:TriggerEnter:Zone"}));
    messages.clear();
    // Three steps with one stay per side make six lines, and the total excludes a repeated enter.
    Steps(3);
    EXPECT_EQ(Count("Zone:TriggerStay:Probe"), 3);
    EXPECT_EQ(Count("Probe:TriggerStay:Zone"), 3);
    EXPECT_EQ(messages.size(), 6u);

    messages.clear();
    probe->transform()->SetPosition({5.f, 0.f, 0.f});
    // The exit comes in the first of these steps. The other two would reveal a second exit or a
    // late stay.
    Steps(3);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerExit:Probe", "Probe:TriggerExit:Zone"}));
}

// Neither side moves, so only the change of size can end or start the overlap.
TEST_F(PhysicsMessages, AResizedTriggerAroundAStillColliderExitsAndEntersAgain) {
    BoxCollider* zone = Zone(glm::vec3(0.f));
    Listen(zone->gameObject());
    // The probe covers x = 0.95 to 1.45. A zone of size 2 ends at 1 and overlaps it by 0.05; a
    // zone of size 1 ends at 0.5 and leaves a gap of 0.45. The probe has no listener, so only the
    // zone's lines appear.
    Probe({1.2f, 0.f, 0.f});
    Steps(3);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe", "Zone:TriggerStay:Probe",
                                                  "Zone:TriggerStay:Probe"}));
    messages.clear();
    zone->size = glm::vec3(1.f);
    Steps(2);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerExit:Probe"}));
    messages.clear();
    zone->size = glm::vec3(2.f);
    Steps(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe"}));
}

TEST_F(PhysicsMessages, ATriggerSwitchedOnAroundAColliderSendsEnter) {
    struct Case {
        const char* how;
        // The first function makes the zone unable to send trigger messages, the second undoes
        // just that. In the last case the zone is a solid without a body, which sends nothing when
        // it meets a kinematic one.
        std::function<void(BoxCollider*)> prepare, switchOn;
    } cases[] = {
        {"enabled", [](BoxCollider* z) { z->SetEnabled(false); }, [](BoxCollider* z) { z->SetEnabled(true); }},
        {"activated", [](BoxCollider* z) { z->gameObject()->SetActive(false); },
         [](BoxCollider* z) { z->gameObject()->SetActive(true); }},
        {"made a trigger", [](BoxCollider* z) { z->isTrigger = false; }, [](BoxCollider* z) { z->isTrigger = true; }},
    };
    for (const Case& c : cases) {
        SetUp();
        messages.clear();
        BoxCollider* zone = Zone(glm::vec3(0.f));
        Listen(zone->gameObject());
        // Runs before the first step, so the zone has never been seen as an active trigger.
        c.prepare(zone);
        Listen(Probe(glm::vec3(0.f))->gameObject());
        Steps(2);
        EXPECT_TRUE(messages.empty()) << c.how;
        // Neither object moves, so the enter has to come from the switch alone.
        c.switchOn(zone);
        Steps(1);
        EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe", "Probe:TriggerEnter:Zone"})) << c.how;
    }
}

TEST_F(PhysicsMessages, DisablingInsideSendsNoExitAndEnablingAgainSendsEnter) {
    BoxCollider* zone = Zone(glm::vec3(0.f));
    Listen(zone->gameObject());
    Listen(Probe(glm::vec3(0.f))->gameObject());
    Steps(1);
    messages.clear();
    zone->SetEnabled(false);
    // Switching off forgets the pair without a word: no stay and no exit in either step.
    Steps(2);
    EXPECT_TRUE(messages.empty());
    zone->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe", "Probe:TriggerEnter:Zone"}));
    messages.clear();
    // Off and on again within one frame still starts over.
    zone->SetEnabled(false);
    zone->SetEnabled(true);
    Steps(1);
    // An enter instead of a stay shows that the pair was forgotten, although no step ran while the
    // zone was off.
    EXPECT_EQ(Count("Zone:TriggerEnter:Probe"), 1);
}

// Runs `then` from within its first trigger stay.
class OnFirstStay : public Component {
public:
    std::function<void()> then;
    void OnTriggerStay(Collider*) override {
        if (!then) return;
        // Takes the function out and clears the field before calling it. It therefore runs only
        // once, and code that sets the field from inside cannot destroy the function that is
        // running. A moved-from std::function has no fixed state, hence the explicit null.
        auto f = std::move(then);
        then = nullptr;
        f();
    }
};

// A handler may switch colliders of an earlier and a later pair off and give a later receiver
// a listener while the step's messages go out: the pairs after them still hear of their own
// colliders, the listener hears at once, and the switched-off pairs start over.
TEST_F(PhysicsMessages, ChangesMadeByAHandlerShowInTheSameStepsLaterMessages) {
    std::vector<BoxCollider*> zones;
    std::vector<SphereCollider*> probes;
    for (int i = 0; i < 4; ++i) {
        // Pairs stand 10 m apart, so each probe can meet only its own zone.
        const glm::vec3 at(10.f * static_cast<float>(i), 0.f, 0.f);
        zones.push_back(Zone(at));
        // The builders give fixed names, and these numbers are what tells the pairs apart in the
        // log.
        zones.back()->gameObject()->name = "Zone" + std::to_string(i);
        probes.push_back(Probe(at));
        probes.back()->gameObject()->name = "Probe" + std::to_string(i);
    }
    // All zones listen but only the first probe does, so Probe3 stays silent until the handler
    // gives it a listener.
    for (BoxCollider* zone : zones) Listen(zone->gameObject());
    Listen(probes[0]->gameObject());
    Steps(1);
    EXPECT_EQ(Count("Zone3:TriggerEnter:Probe3"), 1);
    messages.clear();
    // The change is made while the second pair gets its message: the first pair has already been
    // served, the third and fourth are still waiting.
    zones[1]->gameObject()->AddComponent<OnFirstStay>()->then = [&] {
        zones[0]->SetEnabled(false);
        zones[2]->SetEnabled(false);
        Listen(probes[3]->gameObject());
    };
    Steps(1);
    // Zone0's pair was heard before it was switched off. Zone2's pair is missing, because it was
    // off when its turn came, and Probe3 is heard through the listener added moments before.
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone0:TriggerStay:Probe0", "Probe0:TriggerStay:Zone0",
                                                  "Zone1:TriggerStay:Probe1", "Zone3:TriggerStay:Probe3",
                                                  "Probe3:TriggerStay:Zone3"}));
    messages.clear();
    zones[0]->SetEnabled(true);
    zones[2]->SetEnabled(true);
    Steps(1);
    // Pairs 0 and 2 start over with an enter, pairs 1 and 3 carry on with a stay, and the messages
    // still go out in the order of the zones.
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone0:TriggerEnter:Probe0", "Probe0:TriggerEnter:Zone0",
                                                  "Zone1:TriggerStay:Probe1", "Zone2:TriggerEnter:Probe2",
                                                  "Zone3:TriggerStay:Probe3", "Probe3:TriggerStay:Zone3"}));
}

// A message names the object of the collider, not that of the body. The crate hears of Hand once,
// while on the other side both Hand and its parent Body hear of the crate, which makes three lines
// in all.
TEST_F(PhysicsMessages, TheRigidbodysObjectHearsItsChildCollidersMessages) {
    GameObject* body = Place("Body", {5.f, 0.f, 0.f});
    body->AddComponent<Rigidbody>()->isKinematic = true;
    Listen(body);
    // The trigger sits on a child without a Rigidbody of its own, so it belongs to the parent's
    // body and moves with it.
    GameObject* hand = Place("Hand", {5.f, 0.f, 0.f});
    hand->transform()->SetParent(body->transform());
    hand->AddComponent<SphereCollider>()->isTrigger = true;
    Listen(hand);
    Listen(Box("Crate", glm::vec3(0.f), glm::vec3(1.f))->gameObject());
    Steps(1);
    body->transform()->SetPosition(glm::vec3(0.f));
    Steps(1);
    EXPECT_EQ(Count("Hand:TriggerEnter:Crate"), 1);
    EXPECT_EQ(Count("Body:TriggerEnter:Crate"), 1);
    EXPECT_EQ(Count("Crate:TriggerEnter:Hand"), 1);
    EXPECT_EQ(messages.size(), 3u);
}

// A body whose only collider is a trigger has no solid shape of its own: it meets a crate
// through the trigger alone, and collides with it once that collider turns solid.
TEST_F(PhysicsMessages, ABodyWithOnlyATriggerCollidesOnceItsColliderTurnsSolid) {
    Listen(Box("Crate", glm::vec3(0.f), glm::vec3(1.f))->gameObject());
    GameObject* body = Place("Body", glm::vec3(0.f));
    // Without gravity the body stays where it is while its collider is only a trigger and nothing
    // holds it up.
    body->AddComponent<Rigidbody>()->useGravity = false;
    auto* sphere = body->AddComponent<SphereCollider>();
    // The sphere lies wholly inside the crate, so the two overlap from the first step and no
    // movement is needed to start either kind of message.
    sphere->radius = 0.25f;
    sphere->isTrigger = true;
    Steps(3);
    EXPECT_EQ(Count("Crate:TriggerEnter:Body"), 1);
    EXPECT_EQ(Count("Crate:CollisionEnter:Body"), 0);
    // Only the flag changes. The body has to gain a solid shape after it was first built without
    // one.
    sphere->isTrigger = false;
    Steps(2);
    EXPECT_EQ(Count("Crate:CollisionEnter:Body"), 1);
}

// A collider that moves is tested only against the colliders it may pair with when those are
// few, else against every one near it. Either way it meets a zone there from the start, one
// added since, one that began to hear its messages since, and one whose layer changed to a
// layer it collides with.
TEST_F(PhysicsMessages, AMovingColliderMeetsItsPartnersAmongFewOrManyOthers) {
    for (int crowd : {3, 100}) {
        SCOPED_TRACE(crowd);
        SetUp();
        messages.clear();
        // Set after SetUp, since the reset starts again with fresh layer rules.
        Physics::IgnoreLayerCollision(0, 9);
        // Listening zones well off the probe's way: every one may pair with the probe.
        for (int i = 0; i < crowd; ++i)
            Listen(Zone({static_cast<float>(i % 10) * 3.f, 0.f, 40.f + static_cast<float>(i / 10) * 3.f})->gameObject());
        auto named = [](BoxCollider* zone, const char* name) {
            zone->gameObject()->name = name;
            return zone;
        };
        Listen(named(Zone({5.f, 0.f, 0.f}), "First")->gameObject());
        // Has no listener yet. It gets one while the probe is away, which covers a zone that
        // begins to hear messages late.
        BoxCollider* deaf = named(Zone({15.f, 0.f, 0.f}), "Deaf");
        BoxCollider* layered = named(Zone({20.f, 0.f, 0.f}), "Layered");
        Listen(layered->gameObject());
        layered->gameObject()->layer = 9;
        SphereCollider* probe = Probe(glm::vec3(0.f));
        Steps(2);
        auto moveTo = [&](float x) {
            probe->transform()->SetPosition({x, 0.f, 0.f});
            Steps(2);
        };
        moveTo(5.f);
        EXPECT_EQ(Count("First:TriggerEnter:Probe"), 1);
        // The stops at 7.5, 12.5 and 17.5 lie between zones. First ends at x = 6 and Added begins
        // at 9, so the probe touches neither here.
        moveTo(7.5f);
        EXPECT_EQ(Count("First:TriggerExit:Probe"), 1);
        Listen(named(Zone({10.f, 0.f, 0.f}), "Added")->gameObject());
        // This step takes in the new zone while the probe stands clear of it. The enter must then
        // come from the later move, not from the zone's arrival.
        Steps(1);
        moveTo(10.f);
        EXPECT_EQ(Count("Added:TriggerEnter:Probe"), 1);
        moveTo(12.5f);
        Listen(deaf->gameObject());
        Steps(1);
        // The zone has stood here from the start, so the move has to find it by its new listener
        // and not as a new collider.
        moveTo(15.f);
        EXPECT_EQ(Count("Deaf:TriggerEnter:Probe"), 1);
        moveTo(20.f);
        EXPECT_EQ(Count("Layered:TriggerEnter:Probe"), 0);
        // Leaves the zone before its layer changes, so that the change happens without an overlap
        // and the next move alone must form the pair.
        moveTo(17.5f);
        layered->gameObject()->layer = 0;
        Steps(1);
        moveTo(20.f);
        EXPECT_EQ(Count("Layered:TriggerEnter:Probe"), 1);
    }
}

TEST_F(PhysicsMessages, PairsThatNeverMessage) {
    struct Case {
        const char* what;
        std::function<void()> build;
    } cases[] = {
        {"static trigger and static collider",
         [] {
             // Neither object has a Rigidbody, and a trigger needs one on at least one side to
             // send messages.
             Zone(glm::vec3(0.f));
             Sphere("Probe", glm::vec3(0.f), 0.25f);
         }},
        {"kinematic and static solids",
         [] {
             // Both are solid and neither is simulated, so there is no collision to report.
             Box("Zone", glm::vec3(0.f), glm::vec3(2.f));
             Probe(glm::vec3(0.f));
         }},
        {"layers that ignore each other",
         [] {
             Zone(glm::vec3(0.f))->gameObject()->layer = 8;
             Probe(glm::vec3(0.f))->gameObject()->layer = 9;
             Physics::IgnoreLayerCollision(8, 9);
         }},
        {"an ignored pair", [] { Physics::IgnoreCollision(Zone(glm::vec3(0.f)), Probe(glm::vec3(0.f))); }},
        {"a body that detects no collisions",
         [] {
             Zone(glm::vec3(0.f));
             // The flag sits on the body but silences its collider, even against a trigger.
             Probe(glm::vec3(0.f))->gameObject()->GetComponent<Rigidbody>()->detectCollisions = false;
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        messages.clear();
        c.build();
        // Listeners go on each object after the case is built, so the silence can only come from
        // the pair itself and not from a side that was not logged.
        for (GameObject* go : Engine::Get().AllGameObjects()) Listen(go);
        Steps(3);
        EXPECT_TRUE(messages.empty()) << c.what;
    }
}

// The pair filter turns a pair down when it first forms; once the rule that refused it no
// longer holds, the overlapping pair forms and enters, whichever side or rule changed.
TEST_F(PhysicsMessages, APairRefusedWhenItFormedEntersOnceItsRuleChanges) {
    struct Case {
        const char* what;
        // The first function sets up the rule that turns the pair down, the second lifts it again
        // without moving anything.
        std::function<void(BoxCollider*, SphereCollider*)> refuse, allow;
    } cases[] = {
        {"the probe's layer",
         [](BoxCollider* z, SphereCollider* p) {
             z->gameObject()->layer = 8;
             p->gameObject()->layer = 9;
             Physics::IgnoreLayerCollision(8, 9);
         },
         [](BoxCollider*, SphereCollider* p) { p->gameObject()->layer = 10; }},
        {"the layer matrix",
         [](BoxCollider* z, SphereCollider* p) {
             z->gameObject()->layer = 8;
             p->gameObject()->layer = 9;
             Physics::IgnoreLayerCollision(8, 9);
         },
         [](BoxCollider*, SphereCollider*) { Physics::IgnoreLayerCollision(8, 9, false); }},
        {"detecting collisions",
         [](BoxCollider*, SphereCollider* p) { p->gameObject()->GetComponent<Rigidbody>()->detectCollisions = false; },
         [](BoxCollider*, SphereCollider* p) { p->gameObject()->GetComponent<Rigidbody>()->detectCollisions = true; }},
        {"becoming kinematic beside a static solid",
         [](BoxCollider* z, SphereCollider* p) {
             // The probe is kinematic from the start, so it is the zone turning solid that gets
             // the pair refused, and its return to a trigger that allows it.
             z->isTrigger = false;
             p->gameObject()->GetComponent<Rigidbody>()->isKinematic = true;
         },
         [](BoxCollider* z, SphereCollider*) { z->isTrigger = true; }},
    };
    for (const Case& c : cases) {
        SetUp();
        messages.clear();
        BoxCollider* zone = Zone(glm::vec3(0.f));
        SphereCollider* probe = Probe(glm::vec3(0.f));
        Listen(zone->gameObject());
        // Applied before the first step, so that the pair is already refused when the overlap is
        // first found.
        c.refuse(zone, probe);
        Steps(2);
        EXPECT_TRUE(messages.empty()) << c.what;
        c.allow(zone, probe);
        // One step has to be enough. The objects already overlap and stay still, so no movement
        // would prompt a second look at the pair.
        Steps(1);
        EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe"})) << c.what;
    }
}

// A layer change that comes with a change of structure (here a collider added elsewhere in
// the same frame) is taken in with the structure; a pair formed after it follows the new layer.
TEST_F(PhysicsMessages, APairFormedAfterALayerChangeFollowsTheNewLayer) {
    BoxCollider* zone = Zone(glm::vec3(0.f));
    zone->gameObject()->layer = 8;
    Listen(zone->gameObject());
    SphereCollider* probe = Probe({5.f, 0.f, 0.f});
    probe->gameObject()->layer = 9;
    Box("Rock", {5.f, 0.f, 0.f}, glm::vec3(1.f)); // the filter looks at the probe before it moves
    Physics::IgnoreLayerCollision(8, 9);
    Steps(2);
    // Changed in the same frame as the new sphere below, so a single step has to take in both.
    probe->gameObject()->layer = 10;
    Sphere("Elsewhere", {20.f, 0.f, 0.f}, 0.5f);
    Steps(1);
    // With the old layer 9 the pair would still be ignored against the zone's layer 8, so the
    // enter proves that layer 10 is in use.
    probe->transform()->SetPosition(glm::vec3(0.f));
    Steps(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe"}));
}

TEST_F(PhysicsMessages, AnIgnoredPairThatWasTouchingIsDroppedWithoutExit) {
    BoxCollider* zone = Zone(glm::vec3(0.f));
    SphereCollider* probe = Probe(glm::vec3(0.f));
    Listen(zone->gameObject());
    Steps(1);
    ASSERT_EQ(Count("Zone:TriggerEnter:Probe"), 1);
    messages.clear();
    Physics::IgnoreCollision(zone, probe);
    // The pair was set as zone and probe and is asked for the other way round, because the order
    // of the two does not matter.
    EXPECT_TRUE(Physics::GetIgnoreCollision(probe, zone));
    Steps(2);
    EXPECT_TRUE(messages.empty());
    Physics::IgnoreCollision(zone, probe, false);
    // The pair overlapped all along, yet it enters again instead of staying: ignoring it made the
    // engine forget the earlier contact.
    Steps(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"Zone:TriggerEnter:Probe"}));
}

TEST_F(PhysicsMessages, ACharacterWalkingIntoATriggerEntersIt) {
    Ground();
    Listen(Zone({3.f, 1.f, 0.f})->gameObject());
    GameObject* hero = Place("Hero", {0.f, 1.1f, 0.f});
    // The hero has no Rigidbody. The controller alone makes it count as a moving side that can
    // trigger messages.
    auto* cc = hero->AddComponent<CharacterController>();
    Listen(hero);
    for (int i = 0; i < 20; ++i) {
        // Twenty moves of 0.1 take the hero's centre to x = 2, the near face of the zone, so the
        // front of its capsule is inside by then. The small downward part keeps it on the floor.
        cc->Move({0.1f, -0.1f, 0.f});
        Steps(1);
    }
    EXPECT_EQ(Count("Zone:TriggerEnter:Hero"), 1);
    EXPECT_EQ(Count("Hero:TriggerEnter:Zone"), 1);
}

TEST_F(PhysicsMessages, CollisionMessagesCarryTheOtherSideAndTheImpact) {
    MeshCollider* ground = Ground();
    BoxCollider* crate = Box("Crate", {0.f, 2.f, 0.f}, glm::vec3(1.f));
    auto* rb = crate->gameObject()->AddComponent<Rigidbody>();
    MessageLog* crateLog = Listen(crate->gameObject());
    MessageLog* groundLog = Listen(ground->gameObject());
    // Stops at the step of the first contact, so the record is that of the impact. The limit of
    // 100 keeps a crate that never lands from looping forever; the fall takes about 28 steps of
    // 0.02 s.
    for (int i = 0; i < 100 && Count("Crate:CollisionEnter:Ground") == 0; ++i) Steps(1);
    ASSERT_EQ(Count("Crate:CollisionEnter:Ground"), 1);
    EXPECT_EQ(Count("Ground:CollisionEnter:Crate"), 1);

    const Collision& hit = crateLog->lastCollision;
    EXPECT_EQ(hit.collider, ground);
    EXPECT_EQ(hit.gameObject, ground->gameObject());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The velocity is the receiver's own minus the other side's. A fall of 1.5 m ends at about 5.4
    // m/s, so the crate reads roughly -5.4 and the ground +5.4.
    EXPECT_LT(hit.relativeVelocity.y, -4.f) << "fell about 1.5 m";
    ASSERT_GT(hit.contactCount(), 0);
    // The contact normal points towards the receiver: up for the crate, down for the ground.
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.f, 1e-3f);
    EXPECT_EQ(hit.GetContact(0).thisCollider, crate);
    EXPECT_EQ(hit.GetContact(0).otherCollider, ground);

    const Collision& seen = groundLog->lastCollision;
    EXPECT_EQ(seen.collider, crate);
    EXPECT_EQ(seen.rigidbody, rb);
    EXPECT_EQ(seen.transform, crate->transform());
    EXPECT_GT(seen.relativeVelocity.y, 4.f);
    ASSERT_GT(seen.contactCount(), 0);
    EXPECT_NEAR(seen.GetContact(0).normal.y, -1.f, 1e-3f);

    messages.clear();
    Steps(20);
    // One stay for each of the 20 steps means that the contact was never lost. A bounce would show
    // as a missing stay and a new enter.
    EXPECT_EQ(Count("Crate:CollisionStay:Ground"), 20) << "resting contact stays put";
    EXPECT_EQ(Count("Crate:CollisionEnter:Ground"), 0);

    messages.clear();
    crate->transform()->SetPosition({0.f, 5.f, 0.f});
    // Two steps of falling from y = 5 cannot bring the crate back to the ground, so the exit is
    // not followed by a new contact, and no stay is sent along with it.
    Steps(2);
    EXPECT_EQ(Count("Crate:CollisionExit:Ground"), 1);
    EXPECT_EQ(Count("Crate:CollisionStay:Ground"), 0);
}

} // namespace
} // namespace physics_test
