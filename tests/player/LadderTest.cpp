// The shooter kit's ladders and scripted glide: getting on at the foot or from above,
// climbing at climbSpeed, getting off at the top or the foot, jumping off, and which
// triggers count.
#include <gtest/gtest.h>

#include "PlayerLevel.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Collider.h"
#include "framework/settings/PropertiesKeys.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_Ladder.h"

namespace playertest {
namespace {

// A platform and a ladder are built around the spawned character, which is then driven by scripted
// input while frames are stepped until a condition holds. Spawn has to come before BuildLadder,
// because the ladder's points are derived from the height at which the character stands on the
// floor. The checks compare its position with the climbing line and follow the controller's state,
// the HUD's ladder panel and the ladder's own flags. Tests that read the damage property wait out
// the protection first; the others skip that.
constexpr float kPlatformTop = 4.f;

class Ladders : public PlayerLevel {
protected:
    // A ladder at z = 4 facing +z, up to a platform whose top is at y = 4 and which spans
    // z 4..10. The climbing line runs at z = 3.5 from standing height on the floor to
    // standing height on the platform; the triggers sit at the foot and at the top.
    kv_Ladder* BuildLadder(const char* bottomName = kv_Ladder::BottomTriggerName) {
        // Must be read before the character leaves the floor, since every height below is built on
        // it.
        standing = player->transform()->position().y; // the origin's height when it stands on the floor
        auto& e = engine::Engine::Get();
        e.BeginBuild();
        engine::GameObject* platform = e.CreateGameObject("Platform");
        // Positions are box centres: half the height puts the top at y = 4, and z = 7 with a depth
        // of 6 spans 4 to 10.
        platform->transform()->SetPosition({0.f, kPlatformTop / 2.f, 7.f});
        platform->AddComponent<engine::BoxCollider>()->size = {4.f, kPlatformTop, 6.f};
        engine::GameObject* go = e.CreateGameObject("Ladder");
        go->transform()->SetPosition({0.f, 0.f, 4.f});
        ladder = go->AddComponent<kv_Ladder>();
        // The points are relative to the ladder object at z = 4, so -0.5 lies at z = 3.5 in the
        // world.
        ladder->BottomPoint = {0.f, standing, -0.5f};
        ladder->TopPoint = {0.f, standing + kPlatformTop, -0.5f};
        // Lies at world z = 5, one unit in from the platform's edge, and 0.05 above standing
        // height, so the glide ends just over the surface and the character settles onto it.
        ladder->TopExitPoint = {0.f, standing + kPlatformTop + 0.05f, 1.f};
        // Each box is 1 high, so this one covers y 0 to 1 and the upper one y 5 to 6. Both reach
        // from z = 2.9 to 4.1, across the climbing line.
        Trigger(go, bottomName, {0.f, 0.5f, -0.5f});
        Trigger(go, kv_Ladder::TopTriggerName, {0.f, kPlatformTop + 1.5f, -0.5f});
        e.EndBuild();
        return ladder;
    }
    static void Trigger(engine::GameObject* ladderObject, const char* name, const glm::vec3& local) {
        engine::GameObject* t = engine::Engine::Get().CreateGameObject(name);
        t->transform()->SetParent(ladderObject->transform(), false);
        t->transform()->localPosition = local;
        auto* box = t->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {1.2f, 1.f, 1.2f};
    }
    // Steps frames until `done` holds, for at most `seconds`; true when it did.
    bool RunUntil(float seconds, const std::function<bool()>& done) {
        // Counts frames of 0.02 s, so 3 s is a budget of about 150 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            if (done()) return true;
            Frames(1);
        }
        // The loop tests before each step, so the result of its last frame is looked at only here.
        return done();
    }
    bool Climbing() const { return controller->isClimbing; }
    glm::vec3 Position() const { return player->transform()->position(); }
    // Walks forward from the floor onto the ladder.
    void GetOnAtTheFoot() {
        // The stick stays pushed after this returns, so a test that simply runs on keeps climbing.
        input->At(0).SetAxis("Vertical", 1.f);
        ASSERT_TRUE(RunUntil(3.f, [&] { return Climbing(); })) << "gets on at the foot";
    }

    kv_Ladder* ladder = nullptr;
    float standing = 0.f;
};

TEST_F(Ladders, ClimbsUpAtClimbSpeedAndGetsOffOntoThePlatform) {
    Spawn();
    WaitOutProtection();
    BuildLadder();
    GetOnAtTheFoot();
    EXPECT_EQ(controller->State(), PlayerState::Climbing);
    EXPECT_TRUE(hud->ladderPanel);
    EXPECT_NEAR(Position().z, 3.5f, 0.05f) << "glided onto the line";
    EXPECT_NEAR(Position().y, standing, 0.05f);
    const float start = Position().y;
    RunSeconds(1.f);
    // In one second the climb may cover climbSpeed at most, with 1% of slack; the lower bound
    // shows that it really moves at a good part of that speed.
    EXPECT_GT(Position().y - start, 0.6f * controller->climbSpeed) << "climbs by the vertical input";
    EXPECT_LE(Position().y - start, 1.01f * controller->climbSpeed);
    EXPECT_NEAR(Position().z, 3.5f, 0.05f) << "along the ladder";
    // Leaving the ladder is not the end: a glide to the exit point follows and then a short drop.
    // All three conditions together mean the character has come to rest.
    ASSERT_TRUE(RunUntil(8.f, [&] { return !Climbing() && !controller->MoveToStarted && controller->isGrounded(); }));
    EXPECT_NEAR(Position().y, standing + kPlatformTop, 0.05f) << "stands on the platform";
    // The platform begins at z = 4, so this places the character on it and not at its edge.
    EXPECT_GT(Position().z, 4.5f);
    EXPECT_NE(controller->State(), PlayerState::Climbing);
    EXPECT_FALSE(hud->ladderPanel);
    EXPECT_FALSE(ladder->HasPending);
    EXPECT_EQ(Property(PropertiesKeys::DamageTakenKey), 0);
}

TEST_F(Ladders, ComesDownFromAboveAndStepsOffAtTheFoot) {
    Spawn();
    WaitOutProtection();
    BuildLadder();
    // Starts two units in from the edge, and the half second that follows lets the character
    // settle before it backs off.
    PlaceAt({0.f, kPlatformTop, 6.f});
    RunSeconds(0.5f);
    input->At(0).SetAxis("Vertical", -1.f); // backs off the platform's edge
    ASSERT_TRUE(RunUntil(3.f, [&] { return Climbing(); })) << "gets on from above";
    // Getting on from above glides to the middle of the line, 2 above standing height, and not to
    // TopPoint.
    EXPECT_NEAR(Position().y, standing + kPlatformTop / 2.f, 0.05f) << "halfway down";
    EXPECT_NEAR(Position().z, 3.5f, 0.05f);
    ASSERT_TRUE(RunUntil(5.f, [&] { return !Climbing(); })) << "gets off at the foot";
    EXPECT_EQ(controller->State(), PlayerState::Idle);
    EXPECT_FALSE(hud->ladderPanel);
    // The stick is released so the character stops backing away while it settles on the floor.
    input->At(0).SetAxis("Vertical", 0.f);
    RunSeconds(1.f);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_NEAR(Position().y, standing, 0.05f);
    EXPECT_EQ(Property(PropertiesKeys::DamageTakenKey), 0);
}

TEST_F(Ladders, SpaceJumpsOffAndTheFallDoesNotCatchTheCharacterAgain) {
    Spawn();
    WaitOutProtection();
    BuildLadder();
    GetOnAtTheFoot();
    RunSeconds(1.f);
    const float heightOnLadder = Position().y;
    // The stick is centred in the same frame as the press, so the height gained afterwards comes
    // from the jump and not from climbing on.
    input->At(0).SetAxis("Vertical", 0.f).Press(engine::KeyCode::Space);
    input->At(1).Release(engine::KeyCode::Space);
    Frames(3);
    EXPECT_FALSE(Climbing());
    EXPECT_FALSE(hud->ladderPanel);
    EXPECT_FALSE(ladder->CanUse) << "the ladder rests after a jump off";
    EXPECT_GT(Position().y, heightOnLadder) << "jumps up";
    ASSERT_TRUE(RunUntil(2.f, [&] { return controller->isGrounded(); }));
    // The way down passes the foot's trigger at y 0 to 1; with CanUse still true, that contact
    // could start a new climb.
    EXPECT_FALSE(Climbing()) << "falling through the foot's trigger does not get on again";
    EXPECT_NEAR(Position().y, standing, 0.05f);
    // The rest began at the jump and the fall has already used some of it, so a full cooldown from
    // here is certain to outlast it.
    RunSeconds(ladder->JumpOutCooldown);
    EXPECT_TRUE(ladder->CanUse);
    EXPECT_EQ(Property(PropertiesKeys::DamageTakenKey), 0);
}

// Which triggers start climbing.
struct TriggerCase {
    const char* name;
    const char* bottomName; // the name the foot's trigger carries
    bool canUse;
    bool climbs;
};

class LadderTriggers : public Ladders, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(LadderTriggers, StartClimbingOnlyWhenNamedAndUsable) {
    const TriggerCase& c = GetParam();
    Spawn();
    // CanUse is set before the stick is pushed, so the character cannot reach the trigger while
    // the ladder still has its default.
    BuildLadder(c.bottomName)->CanUse = c.canUse;
    input->At(0).SetAxis("Vertical", 1.f);
    // Where no climb is expected, RunUntil uses its whole 2 s, so the walk has time to reach the
    // ladder before false is accepted.
    EXPECT_EQ(RunUntil(2.f, [&] { return Climbing(); }), c.climbs);
}

INSTANTIATE_TEST_SUITE_P(Names, LadderTriggers,
                         ::testing::Values(TriggerCase{"BottomTrigger", kv_Ladder::BottomTriggerName, true, true},
                                           TriggerCase{"OtherName", "SideTrigger", true, false},
                                           TriggerCase{"LadderNotUsable", kv_Ladder::BottomTriggerName, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ladders, AGlideHoldsTheStickAndEndsOnThePoint) {
    Spawn();
    const glm::vec3 start = Position();
    // The target lies sideways and backwards while the stick pushes forwards along +z, so input
    // leaking into the glide would show as a position error.
    const glm::vec3 target = start + glm::vec3(2.f, 0.f, -1.f);
    int arrivals = 0;
    controller->MoveToLocation(target, [&] { ++arrivals; });
    input->At(0).SetAxis("Vertical", 1.f); // ignored meanwhile
    RunSeconds(kv_FirstPersonController::MoveToSeconds / 2.f);
    EXPECT_TRUE(controller->MoveToStarted);
    // The path is about 2.24 long, and half the time should cover half of it, within 0.15.
    EXPECT_NEAR(glm::distance(Position(), (start + target) * 0.5f), 0.f, 0.15f) << "halfway";
    // Only half of the glide remains, so a full MoveToSeconds leaves ample margin.
    ASSERT_TRUE(RunUntil(kv_FirstPersonController::MoveToSeconds, [&] { return !controller->MoveToStarted; }));
    EXPECT_EQ(arrivals, 1);
    EXPECT_NEAR(glm::distance(Position(), target), 0.f, 0.01f);
    RunSeconds(0.2f);
    // The stick has been held all along, so movement resumes without new input once the glide lets
    // go.
    EXPECT_GT(Position().z, target.z + 0.3f) << "the stick moves the character again";
}

} // namespace
} // namespace playertest
