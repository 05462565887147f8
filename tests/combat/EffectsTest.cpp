/*
 * Checks the effects around a hit: the ragdoll's timed phases, root motion during reactions, limb
 * trails, weapon slashes and damage numbers. Each fixture builds its objects on top of
 * CombatScene, lets components start by running a step, then triggers them by a direct call, a hub
 * event or SendMessage by name, and reads the result from public state, velocities or active
 * flags. Timing is counted in steps of 1/64 s, so a phase boundary falls on an exact step.
 * Components that hide things when enabled must have their references filled in before that
 * enabling, and the fixtures order their setup accordingly.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "combat/CombatTestSupport.h"
#include "combat/HitTrail.h"
#include "combat/MeleeDamagePopup.h"
#include "combat/RagdollSystem.h"
#include "combat/RootMotionComponent.h"
#include "combat/WeaponSlashEffect.h"
#include "combat/kv_BodyPartManager.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace combattest;
using BP = RagdollSystem::eBodyPart;
using RS = RagdollSystem::eRagdollState;

// ---------------------------------------------------------------- ragdoll

// Stands in for the kit's player-animation driver.
class AnimationDriver : public engine::Component {};

// The hierarchy matters: bones hang under the body, and the body under the player. The body's
// parent is what collision handling ignores, and it is what the body is detached from when the
// player dies.
class RagdollTest : public CombatScene {
protected:
    // One test calls this again for every row, so it assigns each member afresh, and writing
    // through parts[...] replaces the pointers of the previous row.
    void SetUp() override {
        CombatScene::SetUp();
        player = engine::Engine::Get().CreateGameObject("Player");
        body = engine::Engine::Get().CreateGameObject("Body");
        body->transform()->SetParent(player->transform(), false);
        animator = body->AddComponent<engine::Animator>();
        // Added before any bone exists, so the ragdoll cannot find its parts at this moment. It
        // has them only after the step at the end of this method, which is why tests may read bps
        // straight away.
        ragdoll = body->AddComponent<RagdollSystem>();
        // Far apart and high up: the parts touch nothing.
        const struct {
            const char* name;
            BP part;
            float x;
        } bones[] = {{"Hips", BP::Hips, -2.f}, {"LeftElbow", BP::LeftElbow, 0.f}, {"RightKnee", BP::RightKnee, 2.f}};
        for (const auto& b : bones) {
            engine::GameObject* bone = engine::Engine::Get().CreateGameObject(b.name);
            bone->transform()->SetParent(body->transform(), false);
            bone->transform()->localPosition = {b.x, 20.f, 0.f};
            auto* rb = bone->AddComponent<engine::Rigidbody>();
            rb->isKinematic = true; // as the designer leaves it; gravity and solid colliders still on
            bone->AddComponent<engine::SphereCollider>()->radius = 0.1f;
            bone->AddComponent<BodyPartHandler>()->bodyPart = b.part;
            parts[b.part] = rb;
        }
        Steps(1); // starts
    }
    glm::vec3 Velocity(BP part) const { return parts.at(part)->velocity(); }

    engine::GameObject* player = nullptr;
    engine::GameObject* body = nullptr;
    engine::Animator* animator = nullptr;
    RagdollSystem* ragdoll = nullptr;
    std::map<BP, engine::Rigidbody*> parts;
};

// The bones were made with gravity on and solid colliders, so the gravity and trigger values seen
// here were set by the ragdoll itself when it started. Only the kinematic flag was already true.
TEST_F(RagdollTest, StartsKinematicWithTriggerCollidersAndNoGravity) {
    EXPECT_EQ(ragdoll->RagdollState, RS::NONE);
    ASSERT_EQ(ragdoll->bps.size(), 3u);
    for (const auto& part : ragdoll->bps) {
        EXPECT_TRUE(part.rb->isKinematic);
        EXPECT_FALSE(part.rb->useGravity);
        EXPECT_TRUE(part.col->isTrigger);
        EXPECT_NE(part.bodyPartHandle.get(), nullptr);
    }
}

TEST_F(RagdollTest, PhasesRunOnRealTimeAndOnlyTheStruckPartIsPushed) {
    engine::Time::SetTimeScale(0.1f); // slow motion must not stretch the floating phase
    // The hit enters through the part's own handler, which must pass on both the force and its
    // bodyPart. Other tests call Damage on the ragdoll directly.
    parts[BP::LeftElbow]->GetComponent<BodyPartHandler>()->GetDamage({0.f, 0.f, 5.f});
    EXPECT_EQ(ragdoll->RagdollState, RS::HitReaction);
    // The animator goes off in the same call as the hit, not a step later, so it no longer drives
    // the bones when they turn dynamic.
    EXPECT_FALSE(animator->enabled());

    Steps(1);
    EXPECT_EQ(ragdoll->RagdollState, RS::HitRecovery);
    for (const auto& part : ragdoll->bps) {
        EXPECT_FALSE(part.rb->isKinematic);
        EXPECT_FALSE(part.col->isTrigger);
        EXPECT_FALSE(part.rb->useGravity);
    }
    // The force arrives as an impulse on a body of mass 1, so 5 becomes a speed of 5. The exact
    // comparison also shows that no gravity has acted during the floating phase.
    EXPECT_EQ(Velocity(BP::LeftElbow), glm::vec3(0.f, 0.f, 5.f));
    EXPECT_EQ(Velocity(BP::Hips), glm::vec3(0.f));
    EXPECT_EQ(Velocity(BP::RightKnee), glm::vec3(0.f));

    // After 15 steps 0.234 s have passed, still under a quarter second; the sixteenth reaches
    // exactly 0.25. On scaled time, at 0.1, the same phase would take 160 steps.
    Steps(15); // 15/64 s of real time in recovery
    EXPECT_EQ(ragdoll->RagdollState, RS::HitRecovery);
    Steps(1); // a quarter second
    EXPECT_EQ(ragdoll->RagdollState, RS::Ragdoll);
    // Reaching Ragdoll does not yet let the parts fall. Gravity comes on in the following step,
    // the same one that returns the state to NONE.
    EXPECT_FALSE(parts[BP::Hips]->useGravity);
    Steps(1);
    EXPECT_EQ(ragdoll->RagdollState, RS::NONE);
    for (const auto& part : ragdoll->bps) EXPECT_TRUE(part.rb->useGravity);
    // It touched nothing, so no bounce: the others are still at rest.
    EXPECT_EQ(Velocity(BP::Hips), glm::vec3(0.f));
    // Still exact although gravity is now on: it was switched on during the last step and has not
    // yet changed any velocity.
    EXPECT_EQ(Velocity(BP::LeftElbow), glm::vec3(0.f, 0.f, 5.f));
    engine::Time::SetTimeScale(1.f);
}

TEST_F(RagdollTest, ItFallsBouncedBackFromWhatItLastCollidedWith) {
    engine::GameObject* wall = engine::Engine::Get().CreateGameObject("Wall");
    auto* wallCollider = wall->AddComponent<engine::BoxCollider>();
    auto* parentCollider = player->AddComponent<engine::BoxCollider>();
    // Feeds a made-up collision straight to the handler, so no real contact is needed. The
    // collider that was touched goes in the last member of the contact.
    auto touch = [&](engine::Collider* other, glm::vec3 velocity) {
        engine::Collision c;
        c.relativeVelocity = velocity;
        c.contacts.push_back({glm::vec3(0.f), glm::vec3(0.f), 0.f, nullptr, other});
        ragdoll->OnCollisionEnter(c);
    };
    touch(wallCollider, {1.f, 2.f, 3.f});
    touch(parentCollider, {9.f, 9.f, 9.f}); // the body's own parent does not count
    EXPECT_EQ(ragdoll->hitVelocity, glm::vec3(1.f, 2.f, 3.f));

    ragdoll->Damage(BP::Hips, {0.f, 4.f, 0.f});
    // 18 steps are the whole sequence: 1 to leave HitReaction, 16 for the quarter second of
    // recovery and 1 to pass from Ragdoll to NONE, where the bounce is applied.
    Steps(18);
    ASSERT_EQ(ragdoll->RagdollState, RS::NONE);
    // Mass 1: the impulse is a velocity change of minus the collision velocity (gravity has
    // acted for at most one step since).
    EXPECT_NEAR(Velocity(BP::RightKnee).x, -1.f, 1e-4f);
    EXPECT_NEAR(Velocity(BP::RightKnee).z, -3.f, 1e-4f);
    EXPECT_NEAR(Velocity(BP::Hips).x, -1.f, 1e-4f);
    // The struck part gets both impulses: 4 up from the hit, then minus 2 from the bounce, leaving
    // 2. The wide tolerance covers one step of gravity, about 0.15 at 9.81 m/s².
    EXPECT_NEAR(Velocity(BP::Hips).y, 4.f - 2.f, 0.2f);
}

TEST_F(RagdollTest, ASecondHitRestartsTheSequence) {
    ragdoll->Damage(BP::Hips, {1.f, 0.f, 0.f});
    Steps(10);
    // Ten steps in, the first hit is in the middle of its recovery. The second must go back to
    // HitReaction and clear the timer, or the time already counted would shorten the new floating
    // phase.
    ragdoll->Damage(BP::RightKnee, {0.f, 0.f, 1.f});
    EXPECT_EQ(ragdoll->RagdollState, RS::HitReaction);
    Steps(1);
    EXPECT_EQ(ragdoll->timer, 0.f);
    EXPECT_EQ(Velocity(BP::RightKnee), glm::vec3(0.f, 0.f, 1.f));
}

TEST_F(RagdollTest, ThePlayersDeathPushStartsAtTheStruckPartOrThePelvis) {
    const struct {
        const char* name;
        bool struckKnown;
        BP pushed;
    } rows[] = {{"struck elbow", true, BP::LeftElbow}, {"nothing struck", false, BP::Hips}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The framework has already run SetUp once; running it again gives each row a body that is
        // still attached and a ragdoll that was never hit.
        SetUp();
        auto* driver = player->AddComponent<AnimationDriver>();
        auto* bodyParts = body->AddComponent<kv_BodyPartManager>();
        bodyParts->pelvis = parts[BP::Hips]->transform();
        bodyParts->playerAnimations = driver;
        if (row.struckKnown) bodyParts->SetLastHitCollider(parts[BP::LeftElbow]->GetComponent<engine::Collider>());
        // Taken before the trigger, because losing the parent must leave the world position as it
        // was. A detach that kept the local position instead could move the body.
        const glm::vec3 where = body->transform()->position();
        bodyParts->TriggerPlayerRagdoll();
        EXPECT_FALSE(animator->enabled());
        EXPECT_EQ(ragdoll->partHit, row.pushed);
        // The push points backwards from the pelvis in both rows. The struck collider decides only
        // which part receives it, not its direction or strength.
        EXPECT_EQ(ragdoll->force, -parts[BP::Hips]->transform()->forward() * 15.f);
        EXPECT_EQ(body->transform()->parent(), nullptr);
        EXPECT_EQ(body->transform()->position(), where);
        Steps(1);
        EXPECT_EQ(player->GetComponent<AnimationDriver>(), nullptr) << "the animation driver is removed";
    }
}

// ---------------------------------------------------------------- root motion during reactions

TEST_F(CombatScene, RootMotionComponentMovesTheActorWhileAReactionStatePlays) {
    Fighter& f = Spawn<TestPlayer>("Fighter", MakeHolder({}));
    auto* rootMotion = f.model->AddComponent<RootMotionComponent>(); // claims the relay after the manager
    // Reaction states live on layer 1, so that layer is given full weight before its state is
    // played.
    f.animator->SetLayerWeight(1, 1.f);
    Steps(4);
    EXPECT_EQ(f.root->transform()->position(), glm::vec3(0.f));
    f.animator->Play("HitReact", 1, 0.f); // a combat state on "Reaction": root motion on
    // An update of zero length lets the animator enter the state and report it without moving time
    // on, so the distance measured below starts from here.
    f.animator->Update(0.f);
    EXPECT_TRUE(rootMotion->IsRootMotionOn());
    // 32 steps are half a second, so 1.2 m/s gives 0.6 m backwards. The tolerance of 0.03 allows
    // for a little more than one step of 0.019 m.
    Steps(32);
    EXPECT_NEAR(f.root->transform()->position().z, -1.2f * 0.5f, 0.03f); // React_Stagger backs off at 1.2 m/s
    f.hub->TriggerAttackCancelEvent();
    EXPECT_FALSE(rootMotion->IsRootMotionOn());
    const glm::vec3 stopped = f.root->transform()->position();
    // The reaction state has not been left, yet the actor stays put: the cancel event alone is
    // enough to end root motion.
    Steps(8);
    EXPECT_EQ(f.root->transform()->position(), stopped);
}

// ---------------------------------------------------------------- trails

class TrailTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        fighter = &Spawn<TestPlayer>("Fighter", MakeHolder({MakeAttack(AttackName::Tap, {{AttackStep(MakeClip("C", 0.25f))}})}));
        // The model is inactive while HitTrail is added and its five trails are assigned.
        // Activating it afterwards enables the component with its references in place, so it can
        // hide them at once.
        fighter->model->SetActive(false);
        trail = fighter->model->AddComponent<HitTrail>();
        for (const char* name : {"Head", "LeftHand", "RightHand", "LeftLeg", "RightLeg"}) {
            engine::GameObject* t = engine::Engine::Get().CreateGameObject(std::string(name) + "Trail");
            t->transform()->SetParent(fighter->model->transform(), false);
            trails[name] = t;
        }
        trail->HeadTrail = trails["Head"];
        trail->LeftHandTrail = trails["LeftHand"];
        trail->RightHandTrail = trails["RightHand"];
        trail->LeftLegTrail = trails["LeftLeg"];
        trail->RightLegTrail = trails["RightLeg"];
        fighter->model->SetActive(true);
        // These events are static and shared by all HitTrail objects, so they outlive the fixture.
        // TearDown must remove both callbacks, which capture this, or a later test would call into
        // a destroyed object.
        HitTrail::OnWeaponTrailEnable().Add(weaponOn);
        HitTrail::OnWeaponTrailDisable().Add(weaponOff);
    }
    void TearDown() override {
        HitTrail::OnWeaponTrailEnable().Remove(weaponOn);
        HitTrail::OnWeaponTrailDisable().Remove(weaponOff);
        CombatScene::TearDown();
    }
    // Names come out in the map's alphabetical order, separated by spaces, so one string
    // comparison also catches a trail that should have stayed hidden.
    std::string Shown() const {
        std::string out;
        for (const auto& [name, t] : trails)
            if (t->activeSelf()) out += (out.empty() ? "" : " ") + name;
        return out;
    }

    Fighter* fighter = nullptr;
    HitTrail* trail = nullptr;
    std::map<std::string, engine::GameObject*> trails;
    int weaponOnCount = 0, weaponOffCount = 0;
    Velqo::Framework::Events::Callback<> weaponOn{[this] { ++weaponOnCount; }};
    Velqo::Framework::Events::Callback<> weaponOff{[this] { ++weaponOffCount; }};
};

TEST_F(TrailTest, ClipEventsShowOneTrailAndAnyDisableHidesAll) {
    EXPECT_EQ(Shown(), "") << "hidden when enabled";
    const struct {
        TrailPoint point;
        const char* shown;
    } rows[] = {{TrailPoint::Head, "Head"},         {TrailPoint::LeftHand, "LeftHand"}, {TrailPoint::RightHand, "RightHand"},
                {TrailPoint::LeftLeg, "LeftLeg"},   {TrailPoint::RightLeg, "RightLeg"}, {TrailPoint::BothHands, ""},
                {TrailPoint::None, ""},             {TrailPoint::Weapon, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.point));
        trail->DisableAll();
        fighter->model->SendMessage("Enable", {static_cast<int>(row.point)});
        EXPECT_EQ(Shown(), row.shown);
    }
    // Of the eight points only Weapon raises the static event. A weapon trail is announced to
    // listeners instead of being one of the five objects shown here.
    EXPECT_EQ(weaponOnCount, 1);
    trail->Enable(TrailPoint::Head);
    trail->Enable(TrailPoint::RightLeg);
    // Compared as a difference, since earlier hides may have counted too. Disabling LeftHand,
    // which was not even on, hides both visible trails and announces the weapon trail's end once.
    const int offBefore = weaponOffCount;
    fighter->model->SendMessage("Disable", {static_cast<int>(TrailPoint::LeftHand)});
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(weaponOffCount, offBefore + 1);
}

TEST_F(TrailTest, NewStepsStanceEndsAndCancelsHideEveryTrail) {
    trail->Enable(TrailPoint::LeftHand);
    fighter->manager->Play(AttackName::Tap, true); // a step begins
    EXPECT_EQ(Shown(), "");

    trail->Enable(TrailPoint::LeftHand);
    // The clip lasts 16 steps; the seventeenth takes the stance past its end.
    Steps(17); // the quarter-second stance ends
    ASSERT_FALSE(fighter->manager->IsPlayingCombat());
    EXPECT_EQ(Shown(), "");

    trail->Enable(TrailPoint::RightHand);
    fighter->hub->TriggerAttackCancelEvent();
    EXPECT_EQ(Shown(), "");

    trail->SetEnabled(false);
    trail->Enable(TrailPoint::LeftHand);
    fighter->hub->TriggerAttackCancelEvent();
    EXPECT_EQ(Shown(), "LeftHand") << "a disabled component listens to nothing";
}

// ---------------------------------------------------------------- slashes

class TestGuns : public engine::Component, public IHeldWeaponSource {
public:
    engine::Ref<engine::GameObject> held;
    engine::GameObject* HeldWeaponObject() const override { return held.get(); }
};

class SlashTest : public CombatScene {
protected:
    // Entries for the normal club (three effects) and the normal axe (one).
    void Equip(WeaponSlashEffect* slash) {
        // Fills effects in a fixed order: indices 0 to 2 are the club's, 3 is the axe's. Tests
        // rely on this when they pick an effect by index.
        for (auto [variant, count] : {std::pair{eWeaponVariant::Club_Normal, 3}, std::pair{eWeaponVariant::Axe_Normal, 1}}) {
            WeaponSlashData data;
            data.Variant = variant;
            for (int i = 0; i < count; ++i) {
                engine::GameObject* fx = engine::Engine::Get().CreateGameObject("Slash");
                data._Effects.push_back(fx);
                effects.push_back(fx);
            }
            slash->_WeaponSlash.push_back(data);
        }
        // The component was enabled while its list was empty. Switching it off and on makes it
        // enable again with the entries present, and so hide the effects, which are created
        // active.
        slash->SetEnabled(false);
        slash->SetEnabled(true);
    }
    int ShownCount() const {
        int n = 0;
        for (auto* fx : effects) n += fx->activeSelf() ? 1 : 0;
        return n;
    }
    std::vector<engine::GameObject*> effects;
};

TEST_F(SlashTest, ThePlayersSlashFollowsTheHeldWeaponsVariant) {
    engine::GameObject* player = engine::Engine::Get().CreateGameObject("Player");
    auto* guns = player->AddComponent<TestGuns>();
    auto* slash = player->AddComponent<WeaponSlashEffect>();
    slash->_GunManager = guns;
    Equip(slash);
    EXPECT_EQ(ShownCount(), 0) << "hidden when enabled";
    engine::GameObject* club = engine::Engine::Get().CreateGameObject("Club");
    auto* variant = club->AddComponent<WeaponVariant>();
    guns->held = club;
    const struct {
        const char* name;
        eWeaponVariant look;
        int point;
        eWeaponVariant chosen;
        int shown;
    } rows[] = {
        {"normal club", eWeaponVariant::Club_Normal, 1, eWeaponVariant::Club_Normal, 1},
        {"point past the effects", eWeaponVariant::Club_Normal, 3, eWeaponVariant::Club_Normal, 0},
        {"negative point", eWeaponVariant::Club_Normal, -1, eWeaponVariant::Club_Normal, 0},
        {"tiger club has no entry", eWeaponVariant::Club_Tiger, 0, eWeaponVariant::Club_Tiger, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (auto* fx : effects) fx->SetActive(false);
        variant->_WeaponVariant = row.look;
        slash->EnableSlash(row.point);
        // The variant is recorded even when no effect can be shown, for a bad point as well as for
        // a variant without an entry.
        EXPECT_EQ(slash->currentWeaponVariant, row.chosen);
        EXPECT_EQ(ShownCount(), row.shown);
    }
    variant->_WeaponVariant = eWeaponVariant::Club_Normal;
    slash->EnableSlash(2);
    EXPECT_TRUE(effects[2]->activeSelf());
    player->SendMessage("DisableSlash", {2});
    EXPECT_EQ(ShownCount(), 0);
}

TEST_F(SlashTest, AnEnemysSlashFollowsItsWeaponKind) {
    Fighter& enemy = Spawn<TestEnemy>("Enemy", MakeHolder({}));
    auto* slash = enemy.model->AddComponent<WeaponSlashEffect>();
    Equip(slash);
    Steps(1); // finds the agent when it starts
    const struct {
        GunType kind;
        eWeaponVariant chosen;
        bool shown;
    } rows[] = {{GunType::Axe, eWeaponVariant::Axe_Normal, true},
                {GunType::Danda, eWeaponVariant::Club_Normal, true},
                {GunType::Pipe, eWeaponVariant::Pipe_Normal, false}, // no entry
                {GunType::Knife, eWeaponVariant::NONE, false}};
    for (const auto& row : rows) {
        for (auto* fx : effects) fx->SetActive(false);
        // Changed after the component has started, so the weapon kind must be read on each
        // EnableSlash and not remembered from the start.
        enemy.As<TestEnemy>()->weaponType = row.kind;
        enemy.model->SendMessage("EnableSlash", {0});
        EXPECT_EQ(slash->currentWeaponVariant, row.chosen) << static_cast<int>(row.kind);
        EXPECT_EQ(ShownCount() == 1, row.shown) << static_cast<int>(row.kind);
    }
}

// ---------------------------------------------------------------- damage numbers

TEST_F(CombatScene, DamageNumbersScatterAndGoAway) {
    for (int i = 0; i < 300; ++i) {
        engine::GameObject* number = engine::Engine::Get().CreateGameObject("Damage");
        number->AddComponent<MeleeDamagePopup>()->destroyTimer = 1.f;
    }
    Steps(1);
    // The starting values lie outside the possible range, so the first popup replaces them. With
    // no popups at all, lowest would stay 10 and the checks below would fail.
    float lowest = 10.f, highest = -10.f, widest = 0.f;
    for (auto* popup : engine::FindObjectsOfType<MeleeDamagePopup>()) {
        const glm::vec3 p = popup->transform()->localPosition;
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        widest = std::max(widest, std::abs(p.x));
        EXPECT_EQ(p.z, 0.f);
    }
    // It rises 0.7 to 5, then drifts by up to 0.5 sideways and 0.2 down.
    EXPECT_GE(lowest, 0.5f);
    // The lower and upper limits hold for every draw, but this check and the ones above 4.5 and
    // 0.4 need some draw near the edge. That is why 300 popups are made.
    EXPECT_LT(lowest, 0.8f);
    EXPECT_LE(highest, 5.f);
    EXPECT_GT(highest, 4.5f);
    EXPECT_LE(widest, 0.5f);
    EXPECT_GT(widest, 0.4f);
    // Rounds to 67 steps, 68 with the first one, or 1.06 s: just past the one-second timer.
    Run(1.05f);
    EXPECT_TRUE(engine::FindObjectsOfType<MeleeDamagePopup>().empty());
}

} // namespace
