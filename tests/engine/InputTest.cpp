// Pins the per-frame input snapshot: edges only in their frame, touch phases, axes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"

using namespace engine;

namespace {

// Scripts raw input, steps the engine, and checks what the static Input calls then report. The
// fixture keeps a shared pointer to the script it hands to Input, so a test can add events between
// steps. At(n) counts from the next poll, not from the start of the test: after four steps, At(0)
// means the fifth. Input, Engine and Debug are global state, so SetUp resets first and installs
// the source last, because Engine::Reset drops it.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        ResetApplicationSettings();
        Debug::ClearCapture();
        script = std::make_shared<ScriptedInputSource>();
        Input::SetSource(script);
    }
    void Step(float dt = 0.1f) { Engine::Get().Step(dt); }
    std::shared_ptr<ScriptedInputSource> script;
};

struct Edges {
    bool down, held, up;
    bool operator==(const Edges&) const = default;
};

TEST_F(InputTest, KeyAndButtonEdgesLastOneFrame) {
    script->At(0).Press(KeyCode::W).MouseDown(0);
    script->At(2).Release(KeyCode::W).MouseUp(0);
    const std::vector<Edges> expected = {
        {true, true, false},   // pressed
        {false, true, false},  // held
        {false, false, true},  // released
        {false, false, false}, // idle
    };
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        Step();
        EXPECT_EQ((Edges{Input::GetKeyDown(KeyCode::W), Input::GetKey(KeyCode::W), Input::GetKeyUp(KeyCode::W)}), expected[frame])
            << "key, frame " << frame;
        EXPECT_EQ((Edges{Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)}), expected[frame])
            << "mouse, frame " << frame;
        EXPECT_EQ(Input::GetKey(KeyCode::Mouse0), expected[frame].held) << "Mouse0 as a key, frame " << frame;
    }
}

TEST_F(InputTest, PressAndReleaseBetweenPollsLeaveNoEdge) {
    // Both events fall into one poll and the key ends it as it began, up, so a tap shorter than a
    // frame goes unnoticed by these two calls.
    script->At(0).Press(KeyCode::Space).Release(KeyCode::Space);
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, KeysByName) {
    struct Case {
        const char* name;
        // Empty marks a name that must be refused: lookup is case-sensitive, so "space" is known
        // and "Space" is not.
        std::optional<KeyCode> key;
    };
    const Case cases[] = {
        {"space", KeyCode::Space}, {"left shift", KeyCode::LeftShift}, {"a", KeyCode::A},
        {"c", KeyCode::C},         {"1", KeyCode::Alpha1},             {"f12", KeyCode::F12},
        {"escape", KeyCode::Escape}, {"up", KeyCode::UpArrow},         {"mouse 0", KeyCode::Mouse0},
        {"f13", std::nullopt},     {"Space", std::nullopt},            {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCodeFromName(c.name), c.key) << c.name;
        if (c.key) {
            EXPECT_EQ(KeyName(*c.key), c.name);
        }
    }
    EXPECT_EQ(static_cast<int>(KeyCode::Space), 32);
    EXPECT_EQ(static_cast<int>(KeyCode::C), 99);
    EXPECT_EQ(static_cast<int>(KeyCode::LeftShift), 304);

    script->At(0).Press(KeyCode::LeftShift);
    Step();
    EXPECT_TRUE(Input::GetKeyDown("left shift"));
    EXPECT_FALSE(Input::GetKey("bogus"));
    EXPECT_TRUE(Debug::CapturedContains("Input Key named: bogus is unknown", LogType::Error, false));
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    script->At(0).TouchDown(3, {10, 10});
    script->At(2).TouchMove(3, {25, 12});
    script->At(3).TouchUp(3);
    // The finger lifted in frame 3 still counts there as Ended, and frame 4 is left without events
    // to show that it is gone by the next poll.
    script->At(5).TouchDown(4, {50, 50});
    script->At(6).TouchCancel(4);
    struct Expect {
        int count;
        TouchPhase phase;
        glm::vec2 position, delta;
    };
    const std::vector<Expect> frames = {
        {1, TouchPhase::Began, {10, 10}, {0, 0}},
        {1, TouchPhase::Stationary, {10, 10}, {0, 0}},
        {1, TouchPhase::Moved, {25, 12}, {15, 2}},
        {1, TouchPhase::Ended, {25, 12}, {0, 0}},
        {0, {}, {}, {}},
        {1, TouchPhase::Began, {50, 50}, {0, 0}},
        {1, TouchPhase::Canceled, {50, 50}, {0, 0}},
        {0, {}, {}, {}},
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        Step(0.05f);
        ASSERT_EQ(Input::touchCount(), frames[f].count) << "frame " << f;
        // Rows with no touch hold placeholders, and GetTouch(0) would log an error there.
        if (frames[f].count == 0) continue;
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.phase, frames[f].phase) << "frame " << f;
        EXPECT_EQ(t.position, frames[f].position) << "frame " << f;
        // Delta is the move since the frame before: {25, 12} minus {10, 10} gives {15, 2}. A
        // lifted finger keeps its last position with a delta of zero.
        EXPECT_EQ(t.deltaPosition, frames[f].delta) << "frame " << f;
        EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
    }
}

TEST_F(InputTest, FingersKeepTheirIdsAcrossFrames) {
    script->At(0).TouchDown(0, {1, 1}).TouchDown(1, {2, 2});
    script->At(1).TouchUp(0).TouchMove(1, {3, 2});
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    std::vector<std::pair<int, TouchPhase>> seen;
    for (const Touch& t : Input::touches()) seen.emplace_back(t.fingerId, t.phase);
    // The lifted finger is still listed in its last frame, but after the one that is down, so
    // index 0 now holds finger 1. Follow a finger by fingerId, not by index.
    EXPECT_EQ(seen, (std::vector<std::pair<int, TouchPhase>>{{1, TouchPhase::Moved}, {0, TouchPhase::Ended}}));
}

TEST_F(InputTest, GetTouchOutOfRangeIsLoggedNotFatal) {
    Step();
    const Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_TRUE(Debug::CapturedContains("GetTouch", LogType::Error, false));
}

TEST_F(InputTest, KeyboardAxesEaseRawAxesJump) {
    script->At(0).Press(KeyCode::D);
    // Both happen in frame 2, so the raw axis goes from 1 to -1 with no zero between. The eased
    // one stands at 0.6, snaps to 0 and moves 3 * 0.1 to -0.3; without the snap it would read 0.3.
    script->At(2).Release(KeyCode::D).Press(KeyCode::LeftArrow);
    struct Expect {
        float raw, smooth;
    };
    // 3 units per second at 0.1 s per frame; a reversal snaps to 0 before moving on.
    const std::vector<Expect> frames = {{1.f, 0.3f}, {1.f, 0.6f}, {-1.f, -0.3f}, {-1.f, -0.6f}};
    for (size_t f = 0; f < frames.size(); ++f) {
        Step(0.1f);
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), frames[f].raw) << "frame " << f;
        EXPECT_NEAR(Input::GetAxis("Horizontal"), frames[f].smooth, 1e-5f) << "frame " << f;
        EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.f);
    }
    script->At(0).Release(KeyCode::LeftArrow);
    Step(0.1f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f); // falls back to 0 at the same rate
}

TEST_F(InputTest, AnalogueAxisWinsWhenLargerThanTheKeys) {
    script->At(0).SetAxis("Vertical", 0.4f);
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.4f);
    // The 0.4 set earlier stays in force, so the axis has two inputs here: the key's -1 is larger
    // in size and wins outright, where a sum would give -0.6.
    script->At(0).Press(KeyCode::S);
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.f);
}

TEST_F(InputTest, MouseAxesAreMotionTimesATenth) {
    script->At(0).MouseMove({100, 100});
    script->At(1).MouseMove({130, 90});
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f); // no earlier position in the first frame
    Step();
    // X moved 30, so 30 * 0.1 = 3; Y went from 100 to 90, giving -1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -1.f);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(130, 90));
    Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
}

TEST_F(InputTest, PerFrameFieldsClearEachFrame) {
    script->At(0).Scroll({0, 2}).Type("ab");
    Step();
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 2));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::inputString(), "ab");
    Step();
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));
    EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, UnknownAxisLogsOnceAndReadsZero) {
    Step();
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
    EXPECT_EQ(Input::GetAxis("Jump"), 0.f);
    int errors = 0;
    // The comparison yields 0 or 1, so the sum counts matching entries; one error for two reads
    // keeps a per-frame read from flooding the log.
    for (const auto& e : Debug::Captured()) errors += e.message.find("Input Axis Jump is not setup") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(InputTest, ResetDropsTheSource) {
    script->At(0).Press(KeyCode::A);
    script->At(1).Press(KeyCode::B);
    Step();
    Engine::Reset();
    Engine::Get().Step(0.1f);
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::B));
    // The script outlives the reset because the fixture also owns it. Its frame for B is still
    // waiting, which proves the second step did not poll it.
    EXPECT_EQ(script->pendingFrames(), 1);
}

} // namespace
