// The player's animation driver: blend values by movement state, the frozen pose while not
// controllable, slides, the weapon kind with its hand-placement pause, the resting pose,
// reactions and the footstep sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TouchTestSupport.h"
#include "engine/ComponentRegistry.h"
#include "engine/Random.h"
#include "engine/physics/Collider.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_PlayerAnimations.h"
#include "player/kv_ShooterParts.h"

namespace animationtest {
namespace {

using engine::Json;

// Declares the parameters and layers the driver writes to, with no clips and no transitions. Layer
// order matters, since the tests read layers by number: 0 is Base, 1 Upper and 2 Hits.
Json BodyController() {
    Json params = Json::array();
    auto add = [&](const std::string& name, const char* type) { params.push_back(Json{{"name", name}, {"type", type}}); };
    for (const char* f : {"Vertical", "Horizontal", "Speed", "Turn", "MoveSpeed", "ReloadSpeed"}) add(f, "Float");
    for (const char* i : {"BodyState", "UpperState", "GunType", "HitType"}) add(i, "Int");
    add("isGround", "Bool");
    add("Resting", "Bool");
    add("StartRest", "Trigger");
    add("Hit", "Trigger");
    // One trigger for each of the eleven values from 0 to 10, named by the enum's own function so
    // the two cannot drift apart.
    for (int i = 0; i <= 10; ++i) add(AnimStateName(static_cast<AnimStateEnum>(i)), "Trigger");
    auto layer = [](const char* name, std::vector<const char*> states) {
        Json s = Json::array();
        for (const char* st : states) s.push_back(Json{{"name", st}});
        return Json{{"name", name}, {"states", s}};
    };
    return Json{{"parameters", params},
                {"layers", Json::array({layer("Base", {"Move", "Slide"}), layer("Upper", {"Empty", "RifleFire", "PistolFire", "LauncherFire"}),
                                        layer("Hits", {"None", "Right Hit", "Left Hit"})})}};
}

// Tests set the driver's inputs by hand through Move, let frames pass and read the animator's
// parameters and states back.
class AnimationDriver : public touchtest::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        MakeCharacter(false);
    }
    void TearDown() override {
        // The settings object is shared, so the flag is put back while it still exists; the base
        // is torn down after that.
        if (kv_GameData* data = kv_GameData::Instance()) data->CalculateNetworkFootSteps = false;
        TouchFixture::TearDown();
    }
    // A character root with its (switched-off) controller and the animated body below it.
    void MakeCharacter(bool footsteps) {
        // Set before the driver is added, because whether the driver gets a step source depends on
        // it.
        kv_GameData::Instance()->CalculateNetworkFootSteps = footsteps;
        auto& e = engine::Engine::Get();
        root = e.CreateGameObject("Player");
        controller = root->AddComponent<kv_FirstPersonController>();
        controller->SetEnabled(false); // fed by hand below
        controller->isControllable = true;
        body = e.CreateGameObject("Body");
        body->transform()->SetParent(root->transform(), false);
        body->transform()->localPosition = glm::vec3(0.f, 1.f, 0.f);
        animator = body->AddComponent<engine::Animator>();
        engine::DecodeContext ctx;
        animator->SetController(engine::AnimatorController::FromJson(BodyController(), ctx));
        // Turns a decoding error into a test failure, instead of leaving a parameter missing
        // unnoticed.
        for (const auto& err : ctx.errors) ADD_FAILURE() << err;
        driver = body->AddComponent<kv_PlayerAnimations>();
        driver->m_animator = engine::Ref<engine::Animator>(animator);
    }
    void Move(PlayerState state, glm::vec3 velocity, bool grounded = true) {
        // These are the values Feed would copy from the controller; they stay in force until the
        // next call.
        driver->BodyState = state;
        driver->velocity = velocity;
        driver->grounded = grounded;
    }
    // Gives the clips in the order played since the source was made, or nothing when there is no
    // step source.
    std::vector<std::string> OneShots() const {
        std::vector<std::string> out;
        if (driver->StepSource)
            for (const auto& c : driver->StepSource->calls())
                if (c.kind == engine::AudioSource::CallKind::PlayOneShot) out.push_back(c.clip);
        return out;
    }

    engine::GameObject *root = nullptr, *body = nullptr;
    kv_FirstPersonController* controller = nullptr;
    engine::Animator* animator = nullptr;
    kv_PlayerAnimations* driver = nullptr;
};

TEST_F(AnimationDriver, BlendValuesDependOnTheMovementState) {
    struct Case {
        PlayerState state;
        float rootYaw;
        glm::vec3 velocity;
        float vertical, horizontal;
    };
    for (const Case c : {Case{PlayerState::Walking, 0.f, {0, 0, 4.5f}, 0.5f, 0.f},      // never above 0.5 walking
                         Case{PlayerState::Walking, 0.f, {0, 0, -4.5f}, -1.f, 0.f},
                         Case{PlayerState::Walking, 0.f, {3, 0, 0}, 0.f, 1.f},
                         Case{PlayerState::Walking, 90.f, {4.5f, 0, 0}, 0.5f, 0.f}, // forward in the character's frame
                         Case{PlayerState::Running, 0.f, {3, 0, 8}, 1.f, 0.f},       // running drops the sideways part
                         Case{PlayerState::Idle, 0.f, {0, 0, 0}, 0.f, 0.f}}) {
        // Makes a new character for each case, so blend values start from zero and not from the
        // previous case.
        SetUp();
        // Turned by 90 degrees, the character faces +x, so a world velocity of 4.5 along x counts
        // as forward.
        root->transform()->SetEulerAngles({0.f, c.rootYaw, 0.f});
        Move(c.state, c.velocity);
        // The blend values are smoothed, so 3 s lets them settle to within 0.001.
        Run(3.f);
        EXPECT_NEAR(animator->GetFloat("Vertical"), c.vertical, 1e-3f) << PlayerStateName(c.state) << " " << c.velocity.z;
        EXPECT_NEAR(animator->GetFloat("Horizontal"), c.horizontal, 1e-3f) << PlayerStateName(c.state) << " " << c.velocity.x;
        // Speed is the squared length: {3, 0, 8} gives 9 + 64 = 73.
        EXPECT_NEAR(animator->GetFloat("Speed"), glm::dot(c.velocity, c.velocity), 1e-3f);
        EXPECT_EQ(animator->GetInteger("BodyState"), static_cast<int>(c.state));
        EXPECT_TRUE(animator->GetBool("isGround"));
    }
}

TEST_F(AnimationDriver, RunningStartsAtHalfForwardAtOnce) {
    Move(PlayerState::Running, {0, 0, 8});
    // One frame is enough: the value jumps to 0.5 and does not ease up from 0.
    Step();
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical"), 0.5f);
}

TEST_F(AnimationDriver, ACharacterOutOfControlStandsStill) {
    // Not grounded here, so the true isGround at the end can only come from the standstill pose.
    Move(PlayerState::Walking, {0, 0, 4}, false);
    script->At(0).SetAxis("Horizontal", 1.f).SetAxis("Vertical", 1.f);
    // Gets the values moving first; zeros read from a driver that never wrote would prove nothing.
    Run(1.f);
    EXPECT_GT(animator->GetFloat("MoveSpeed"), 0.f);
    controller->isControllable = false;
    Step();
    for (const char* f : {"Vertical", "Horizontal", "Speed", "Turn", "MoveSpeed"}) EXPECT_EQ(animator->GetFloat(f), 0.f) << f;
    EXPECT_TRUE(animator->GetBool("isGround"));
}

TEST_F(AnimationDriver, SlidesPlayFromTheStartAndEndByCrossFadingToMove) {
    Move(PlayerState::Sliding, {0, 0, 6});
    Step();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Slide");
    // Plays half a second of the slide, so that the second slide below shows a restart and not a
    // resumed position.
    Run(0.5f);
    Move(PlayerState::Crouching, {0, 0, 1});
    Step();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Move");
    EXPECT_EQ(animator->LastTransition(0).toState, "Move");
    EXPECT_FLOAT_EQ(animator->LastTransition(0).duration, 0.2f);
    // Fixed duration means the 0.2 is in seconds, not a share of the state's length.
    EXPECT_TRUE(animator->LastTransition(0).fixedDuration);

    Move(PlayerState::Sliding, {0, 0, 6});
    Step();
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Slide");
    EXPECT_LT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f) << "restarted";
}

TEST_F(AnimationDriver, TheUpperStateWritesFireAimingAsOne) {
    struct Case {
        PlayerFPState state;
        int written;
    };
    // The expected numbers are written out, not cast from the enum, so a change in what the
    // animator receives shows here.
    for (const Case c : {Case{PlayerFPState::FireAiming, 1}, Case{PlayerFPState::Reloading, 2}, Case{PlayerFPState::Idle, 0}}) {
        driver->FPState = c.state;
        Step();
        EXPECT_EQ(animator->GetInteger("UpperState"), c.written);
    }
}

TEST_F(AnimationDriver, TheFeedCopiesTheControllersState) {
    controller->currentState = PlayerState::Running;
    controller->Velocity = glm::vec3(1, 2, 3);
    driver->Feed(*controller, PlayerFPState::Aiming);
    EXPECT_EQ(driver->BodyState, PlayerState::Running);
    EXPECT_EQ(driver->velocity, glm::vec3(1, 2, 3));
    EXPECT_EQ(driver->FPState, PlayerFPState::Aiming);
    EXPECT_FALSE(driver->grounded) << "no capsule under it";
}

TEST_F(AnimationDriver, AWeaponChangePausesTheHandsForPointThreeSecondsAfterTheLastChange) {
    kv_EventHandler::ChangeWeaponEvent(8);
    EXPECT_EQ(animator->GetInteger("GunType"), static_cast<int>(GunType::Danda));
    EXPECT_EQ(driver->GetCurretWeaponType(), GunType::Danda);
    EXPECT_TRUE(driver->stopHandsIK);
    // The changes come at 0 s and 0.2 s. A pause counted from the first would end at 0.3 s;
    // counted from the last it ends at 0.5 s, so it still holds at 0.4 s and is over at 0.55 s.
    Run(0.2f);
    kv_EventHandler::ChangeWeaponEvent(5);
    EXPECT_EQ(animator->GetInteger("GunType"), static_cast<int>(GunType::Knife));
    Run(0.2f);
    EXPECT_TRUE(driver->stopHandsIK) << "0.4 s after the first change, 0.2 s after the second";
    Run(0.15f);
    EXPECT_FALSE(driver->stopHandsIK);

    driver->OnWeaponBlock(true);
    // -1 replaces the weapon kind while blocked; the kind is remembered, so Knife comes back
    // without a new weapon event.
    EXPECT_EQ(animator->GetInteger("GunType"), -1);
    driver->OnWeaponBlock(false);
    EXPECT_EQ(animator->GetInteger("GunType"), static_cast<int>(GunType::Knife));

    driver->SetEnabled(false);
    kv_EventHandler::ChangeWeaponEvent(9);
    EXPECT_EQ(driver->GetCurretWeaponType(), GunType::Knife) << "not heard while off";
}

TEST_F(AnimationDriver, TheRestingPoseFollowsTheRestingSystem) {
    RestingEvents::OnRestingStarted.Invoke();
    // No transition consumes the trigger in this controller, so it can still be read as set.
    EXPECT_TRUE(animator->GetBool("StartRest"));
    EXPECT_TRUE(animator->GetBool("Resting"));
    RestingEvents::OnRestingCompleted.Invoke();
    EXPECT_FALSE(animator->GetBool("Resting"));
    // Without an animator the handler has to log an error, not reach through the empty reference.
    driver->m_animator = {};
    RestingEvents::OnRestingStarted.Invoke();
    EXPECT_TRUE(engine::Debug::CapturedContains("Animator is null", engine::LogType::Error, false));
}

TEST_F(AnimationDriver, ReactionsFireAndComboTriggers) {
    engine::Random::InitState(7);
    std::vector<std::string> seen;
    // Twenty draws from a fixed seed have to show both sides at least once.
    for (int i = 0; i < 20; ++i) {
        driver->OnGetHit();
        seen.push_back(animator->GetCurrentAnimatorStateInfo(2).name);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Right Hit"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Left Hit"), seen.end());

    // HitType alternates, 1 on the first hit and 0 on the next.
    driver->HitPlayer();
    EXPECT_EQ(animator->GetInteger("HitType"), 1);
    driver->HitPlayer();
    EXPECT_EQ(animator->GetInteger("HitType"), 0);
    EXPECT_TRUE(animator->GetBool("Hit"));

    struct Fire {
        GunType kind;
        const char* state;
    };
    for (const Fire f : {Fire{GunType::Machinegun, "RifleFire"}, Fire{GunType::Pistol, "PistolFire"},
                         Fire{GunType::Launcher, "LauncherFire"}, Fire{GunType::Danda, "LauncherFire"}}) {
        driver->PlayFireAnimation(f.kind);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).name, f.state);
    }

    // The numbers count from 1 to 11; 12 and 0 lie outside and are ignored.
    driver->PlayMeeleAnimation(11);
    EXPECT_TRUE(animator->GetBool("Tap_Attack_Weapon"));
    driver->PlayMeeleAnimation(1);
    EXPECT_TRUE(animator->GetBool("Tap_Attack"));
    driver->PlayMeeleAnimation(12); // nothing beyond the template's eleven
    driver->PlayMeeleAnimation(0);
    EXPECT_FALSE(animator->GetBool("TapHold_Attack1"));
}

// ---------------------------------------------------------------- footsteps

class Footsteps : public AnimationDriver {
protected:
    void SetUp() override {
        // Calls TouchFixture directly: AnimationDriver's own SetUp would first make a character
        // with footsteps off.
        TouchFixture::SetUp();
        library = std::make_shared<kv_FootStepsLibrary>();
        // Each list has two clips because a list of one stays silent, and its names share a prefix
        // by which the tests tell the surfaces apart.
        library->m_FootstepSounds = {{"stepA", 0.3f}, {"stepB", 0.3f}};
        library->WatertepSounds = {{"splashA", 0.3f}, {"splashB", 0.3f}};
        library->MetalStepSounds = {{"clangA", 0.3f}, {"clangB", 0.3f}};
        MakeCharacter(true);
        driver->FootStepLibrary = library;
    }
    std::shared_ptr<kv_FootStepsLibrary> library;
};

TEST_F(Footsteps, WithFootstepsOffThereIsNoStepSource) {
    // The fixture's character has footsteps on, so it is removed and a new one is made with them
    // off.
    engine::Engine::Get().DestroyImmediate(root);
    MakeCharacter(false);
    EXPECT_EQ(body->GetComponent<engine::AudioSource>(), nullptr);
    Move(PlayerState::Walking, {0, 0, 4});
    Run(2.f);
    EXPECT_TRUE(OneShots().empty());
}

TEST_F(Footsteps, TwoClipsAlternate) {
    ASSERT_TRUE(driver->StepSource);
    EXPECT_FLOAT_EQ(driver->StepSource->spatialBlend, 1.f);
    EXPECT_FLOAT_EQ(driver->StepSource->volume, 0.3f);
    EXPECT_FALSE(driver->StepSource->isPlaying());
    Move(PlayerState::Walking, {0, 0, 4});
    Run(2.f);
    const auto steps = OneShots();
    ASSERT_GE(steps.size(), 4u);
    // No clip may follow itself; with two clips that means strict alternation.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << i;
}

TEST_F(Footsteps, RunningStepsAreFarFewerThanWalkingSteps) {
    Move(PlayerState::Walking, {0, 0, 4});
    Run(2.f);
    const size_t walking = OneShots().size();
    // The new character has a new source, so its record starts empty. Both runs use the same
    // velocity, so only the state makes the difference.
    SetUp();
    Move(PlayerState::Running, {0, 0, 4});
    Run(2.f);
    EXPECT_LT(OneShots().size() * 2, walking);
}

TEST_F(Footsteps, NoStepWhileSlidingAirborneOrTooSlow) {
    struct Case {
        PlayerState state;
        glm::vec3 velocity;
        bool grounded;
    };
    for (const Case c : {Case{PlayerState::Sliding, {0, 0, 6}, true}, Case{PlayerState::Walking, {0, 0, 4}, false},
                         Case{PlayerState::Walking, {0, 0, 0.9f}, true}}) {
        SetUp();
        Move(c.state, c.velocity, c.grounded);
        Run(2.f);
        EXPECT_TRUE(OneShots().empty()) << PlayerStateName(c.state);
    }
}

TEST_F(Footsteps, TheGroundBelowChoosesTheClips) {
    struct Case {
        const char* tag; // nullptr: no ground at all
        PlayerState state;
        bool grounded;
        const char* family;
    };
    // With no ground found, walking falls back to the ordinary steps, while climbing uses the
    // metal ones even though it is not grounded.
    for (const Case c : {Case{"Water", PlayerState::Walking, true, "splash"}, Case{"Metal", PlayerState::Walking, true, "clang"},
                         Case{"Untagged", PlayerState::Walking, true, "step"}, Case{nullptr, PlayerState::Walking, true, "step"},
                         Case{nullptr, PlayerState::Climbing, false, "clang"}}) {
        SetUp();
        if (c.tag) {
            engine::GameObject* ground = engine::Engine::Get().CreateGameObject("Ground");
            ground->tag = c.tag;
            // A box 1 m thick centred at -0.5 has its top at 0, one metre below the body.
            ground->transform()->SetPosition({0.f, -0.5f, 0.f});
            ground->AddComponent<engine::BoxCollider>()->size = glm::vec3(20.f, 1.f, 20.f);
        }
        Move(c.state, {0, 0, 4}, c.grounded);
        Run(1.f);
        const auto steps = OneShots();
        ASSERT_FALSE(steps.empty()) << (c.tag ? c.tag : "none");
        // rfind from position 0 is a starts-with test, so splashA and splashB both pass as splash.
        for (const std::string& s : steps) EXPECT_EQ(s.rfind(c.family, 0), 0u) << s;
    }
}

TEST_F(Footsteps, AListOfOneClipStaysSilent) {
    // The driver shares this library, so a change made after the driver was set up still reaches
    // it.
    library->m_FootstepSounds = {{"only", 0.3f}};
    Move(PlayerState::Walking, {0, 0, 4});
    Run(2.f);
    EXPECT_TRUE(OneShots().empty());
}

} // namespace
} // namespace animationtest

namespace animationtest {
namespace {

// A third-person weapon view with its local weapon's reload time.
class ReloadView : public INetworkGunView {
public:
    bool local = true;
    float reloadTime = 2.f;
    bool HasLocalWeapon() const override { return local; }
    float LocalReloadTime() const override { return reloadTime; }
};

TEST_F(AnimationDriver, ReloadStatesPaceTheReloadToTheLocalWeapon) {
    ReloadView view;
    driver->SetNetworkWeapon(GunType::Machinegun, &view);
    engine::AnimatorStateInfo reload;
    reload.length = 1.5f;
    kv_AnimatorReloadEvent listener;
    listener.OnStateEnter(*animator, reload, 0);
    EXPECT_FLOAT_EQ(animator->GetFloat("ReloadSpeed"), 0.f) << "only layer 1's states are reload states";
    listener.OnStateEnter(*animator, reload, kv_AnimatorReloadEvent::ReloadLayer);
    // A 1.5 s state for a 2 s reload: 1.5 / 2 - 0.1 = 0.65, a little slower than the plain ratio
    // of 0.75.
    EXPECT_FLOAT_EQ(animator->GetFloat("ReloadSpeed"), 1.5f / 2.f - 0.1f);
    listener.OnStateExit(*animator, reload, kv_AnimatorReloadEvent::ReloadLayer);
    EXPECT_FLOAT_EQ(animator->GetFloat("ReloadSpeed"), 1.f);
    view.reloadTime = 0.f;
    listener.OnStateEnter(*animator, reload, kv_AnimatorReloadEvent::ReloadLayer);
    EXPECT_FLOAT_EQ(animator->GetFloat("ReloadSpeed"), 1.f) << "no reload time: the state's own speed";
    view.reloadTime = 2.f;
    view.local = false;
    // A local weapon with these 2 s would give 0.65 again, so the 1 shows that the value was not
    // paced.
    listener.OnStateEnter(*animator, reload, kv_AnimatorReloadEvent::ReloadLayer);
    EXPECT_FLOAT_EQ(animator->GetFloat("ReloadSpeed"), 1.f) << "another player's weapon is left alone";
}

} // namespace
} // namespace animationtest
