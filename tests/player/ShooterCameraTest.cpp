// The shooter kit's first-person camera pieces: the head bob, the landing dip and the
// mouse look, alone and on the controller in each camera type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayerLevel.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "player/HeadBob.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_MouseLook.h"

namespace playertest {
namespace {

// ------------------------------------------------------------------ the pieces alone

struct HeadBobCase {
    int calls; // of DoHeadBob(5, 5, 0.25): a quarter of the curve's unit each
    // The expected offsets fit 0.1 times the sine of 45 degrees per call sideways and of 90
    // degrees per call vertically. After three calls x is 0.1 * sin 135 = 0.0707 and y is 0.1 *
    // sin 270 = -0.1, so the vertical swing runs at twice the sideways rate.
    float x, y;
};

TEST(HeadBob, SwingsSidewaysOncePerTwoStridesAndBobsOncePerStride) {
    for (HeadBobCase c : {HeadBobCase{1, 0.0707f, 0.1f}, HeadBobCase{2, 0.1f, 0.f}, HeadBobCase{3, 0.0707f, -0.1f},
                          HeadBobCase{4, 0.f, 0.f}, HeadBobCase{6, -0.1f, 0.f}}) {
        // Each row needs its own bob, because DoHeadBob carries its position on the curve from one
        // call to the next. With a shared object a row would start where the previous one stopped.
        CurveControlledBob bob;
        glm::vec2 offset(0.f);
        for (int i = 0; i < c.calls; ++i) offset = bob.DoHeadBob(5.f, 5.f, 0.25f);
        EXPECT_NEAR(offset.x, c.x, 1e-4f) << c.calls << " calls";
        EXPECT_NEAR(offset.y, c.y, 1e-4f) << c.calls << " calls";
    }
    CurveControlledBob noStride;
    EXPECT_EQ(noStride.DoHeadBob(5.f, 0.f, 0.25f), glm::vec2(0.f)) << "no stride, no bob";
}

TEST(LandingBob, DipsToItsAmountAndBack) {
    LerpControlledBob bob; // 0.1 over 0.2 s
    EXPECT_EQ(bob.Offset(5.f), 0.f) << "before any landing";
    // The argument is the landing time, on the same clock that Offset is asked about later. From
    // 1.0 the dip takes 0.2 s down and 0.2 s back, so 1.1 is halfway down at 0.05, 1.2 is the full
    // 0.1 and 1.4 is level again.
    bob.DoBobCycle(1.f);
    struct Case {
        float now, offset;
    };
    for (Case c : {Case{0.9f, 0.f}, Case{1.f, 0.f}, Case{1.1f, 0.05f}, Case{1.2f, 0.1f}, Case{1.3f, 0.05f}, Case{1.4f, 0.f},
                   Case{2.f, 0.f}})
        EXPECT_NEAR(bob.Offset(c.now), c.offset, 1e-4f) << "at " << c.now;
}

struct LookCase {
    const char* name;
    float mouseX, mouseY;
    int frames;
    bool clamp;
    // Expected totals in degrees after all the frames, with a negative pitch looking up. At
    // sensitivity 2 a mouse value of 5 turns 10 degrees a frame, and the 0.02 s passed to
    // LookRotation does not scale that.
    float yaw, pitch;
};

class MouseLook : public ::testing::TestWithParam<LookCase> {
protected:
    // The engine is reset on both sides of a test, so the Character and Camera objects of one row
    // cannot be found by the next.
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }
};

TEST_P(MouseLook, TurnsTheCharacterAndPitchesTheCamera) {
    const LookCase& c = GetParam();
    engine::Transform* character = engine::CreateGameObject("Character")->transform();
    engine::Transform* camera = engine::CreateGameObject("Camera")->transform();
    // The camera hangs under the character, so the yaw reaches it through its parent and its own
    // local rotation has to hold nothing but the pitch.
    camera->SetParent(character, false);
    kv_MouseLook look; // sensitivity 2
    look.clampVerticalRotation = c.clamp;
    look.Init(character, camera);
    for (int i = 0; i < c.frames; ++i) look.LookRotation(character, camera, c.mouseX, c.mouseY, 0.02f);
    EXPECT_NEAR(character->eulerAngles().y, c.yaw, 1e-3f);
    EXPECT_NEAR(look.Pitch(), c.pitch, 1e-3f);
    // Beyond 90 degrees the same rotation is read back as different Euler angles, with a half turn
    // appearing in yaw. The unclamped row, at 10 frames * -20 = -200, would fail this check
    // although its rotation is right.
    if (std::abs(c.pitch) <= 90.f) {
        EXPECT_NEAR(camera->localEulerAngles().y, 0.f, 1e-3f) << "the camera only pitches";
    }
}

INSTANTIATE_TEST_SUITE_P(Input, MouseLook,
                         ::testing::Values(LookCase{"RightTurns", 5.f, 0.f, 1, true, 10.f, 0.f},
                                           LookCase{"TurnsAddUp", 5.f, 0.f, 3, true, 30.f, 0.f},
                                           LookCase{"UpLooksUp", 0.f, 10.f, 1, true, 0.f, -20.f},
                                           LookCase{"DownLooksDown", 0.f, -10.f, 1, true, 0.f, 20.f},
                                           LookCase{"ClampedAtTheTop", 0.f, 10.f, 10, true, 0.f, -90.f},
                                           LookCase{"UnclampedGoesOver", 0.f, 10.f, 10, false, 0.f, -200.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ on the controller

struct CameraCase {
    const char* name;
    kv_FirstPersonController::CameraType type;
    // Whether this camera type reacts at all. The test compares these flags with thresholds, so a
    // false flag demands that the movement stays absent.
    bool turns, bobs, dips;
};

class FirstPersonCamera : public PlayerLevel, public ::testing::WithParamInterface<CameraCase> {
protected:
    // Local position leaves out the character's own walking and falling, so a change here comes
    // from the bob or the dip.
    glm::vec3 Root() const { return controller->CameraRoot->localPosition; }
};

TEST_P(FirstPersonCamera, OnlyTheShootersCameraLooksBobsAndDips) {
    const CameraCase& c = GetParam();
    Spawn();
    WaitOutProtection();
    controller->cameraType = c.type;
    // Taken after the camera type is set and before any input, as the zero for sway, settling and
    // dip alike.
    const glm::vec3 rest = Root();

    const float yaw = player->transform()->eulerAngles().y;
    input->At(0).SetAxis("Mouse X", 5.f);
    // The axis goes back to 0 after one step, otherwise the character would keep turning through
    // the walking and landing checks.
    input->At(1).SetAxis("Mouse X", 0.f);
    Frames(2);
    EXPECT_EQ(std::abs(player->transform()->eulerAngles().y - yaw) > 5.f, c.turns) << "mouse look";

    input->At(0).SetAxis("Vertical", 1.f);
    float sway = 0.f;
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        // The peak over 50 frames is kept because the sway passes through zero twice in a cycle,
        // and a single reading could land there.
        sway = std::max(sway, std::abs(Root().x - rest.x));
    }
    EXPECT_EQ(sway > 0.02f, c.bobs) << "head bob while walking, " << sway;
    input->At(0).SetAxis("Vertical", 0.f);
    // The second of standing lets the walking bob die away. Any rest of it would be added to the
    // dip measured next.
    RunSeconds(1.f);
    EXPECT_NEAR(glm::distance(Root(), rest), 0.f, 0.01f) << "settles when standing";

    const glm::vec3 here = player->transform()->position();
    PlaceAt({here.x, 1.f, here.z}); // a drop of one unit
    float dip = 0.f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // A dip lowers the root, so rest minus current is positive. The frame of the landing is
        // not known beforehand, which is why 60 frames are scanned for the largest value.
        dip = std::max(dip, rest.y - Root().y);
    }
    // The expected depth is read from the controller's own landing bob, so tuning BobAmount does
    // not break the test.
    EXPECT_NEAR(dip, c.dips ? controller->m_JumpBob.BobAmount : 0.f, 0.02f) << "landing dip";
}

INSTANTIATE_TEST_SUITE_P(
    Types, FirstPersonCamera,
    ::testing::Values(CameraCase{"MouseLook", kv_FirstPersonController::CameraType::MouseLook, true, true, true},
                      CameraCase{"CineCamera", kv_FirstPersonController::CameraType::CineCamera, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace playertest
