// Touch widgets: the hold-capable attack button, the slot's long press, the click cool-down,
// the sticks (dead zone, rim, axes, snapping, finger claiming), the look pad and the drag area.
#include <gtest/gtest.h>

#include <vector>

#include "TouchTestSupport.h"
#include "engine/Time.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/kv_GameData.h"
#include "player/TouchButtons.h"
#include "player/TouchGameInput.h"
#include "player/TouchJoystick.h"
#include "player/TouchPad.h"

namespace touchtest {
namespace {

using engine::KeyCode;

// ---------------------------------------------------------------- attack button

class AttackButton : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        // The counters are cleared here as well as where they are declared, because a test may
        // call SetUp again for a new case on the same fixture object.
        shortClicks = holdStarts = holdEnds = 0;
        button = MakeImage("Attack", canvas, {100, 100}, {100, 100})->AddComponent<kv_TouchAndHoldButton>();
        button->requiredHoldTimer = 0.5f;
        button->buttonState.normalState = "normal";
        button->buttonState.pressedState = "pressed";
        button->buttonState.disabledState = "disabled";
        button->OnShortClick.AddListener([this] { ++shortClicks; });
        button->OnTapAndHoldEnable.AddListener([this] { ++holdStarts; });
        button->OnTapAndHoldInDisable.AddListener([this] { ++holdEnds; });
        Step();
    }
    // The point is the centre of the button, which covers 100 to 200 on both axes. Press and Lift
    // each take a frame of their own, so a hold lasts slightly longer than the time passed to Run.
    void Press() {
        script->At(0).TouchDown(1, {150, 150});
        Step();
    }
    void Lift() {
        script->At(0).TouchUp(1);
        Step();
    }
    std::string Sprite() const { return button->GetComponent<engine::Image>()->sprite; }

    kv_TouchAndHoldButton* button = nullptr;
    int shortClicks = 0, holdStarts = 0, holdEnds = 0;
};

TEST_F(AttackButton, ATapIsAShortClickAndAPressLongerThanTheHoldTimeIsAHold) {
    struct Case {
        float heldSeconds;
        int shortClicks;
        bool holdStarted;
        int holdEnds;
    };
    // With a hold time of 0.5 s, presses of 0.1 s and 0.4 s end as one short click without any
    // hold event. A press of 1 s raises hold starts and one hold end, and no short click: a press
    // is one or the other.
    for (const Case c : {Case{0.1f, 1, false, 0}, Case{0.4f, 1, false, 0}, Case{1.f, 0, true, 1}}) {
        shortClicks = holdStarts = holdEnds = 0;
        Press();
        EXPECT_EQ(Sprite(), "pressed");
        Run(c.heldSeconds);
        // The number is taken before the lift so that a hold start raised by the release itself
        // would be noticed.
        const int startsWhileHeld = holdStarts;
        Lift();
        EXPECT_EQ(shortClicks, c.shortClicks) << c.heldSeconds;
        EXPECT_EQ(holdStarts > 0, c.holdStarted) << c.heldSeconds;
        EXPECT_EQ(holdEnds, c.holdEnds) << c.heldSeconds;
        EXPECT_EQ(holdStarts, startsWhileHeld) << "no hold start after the release";
        EXPECT_EQ(Sprite(), "normal");
    }
}

// Once the hold time has passed, OnTapAndHoldEnable is raised once per frame, so ten more frames
// mean exactly ten more calls. A listener has to cope with being called again and again during one
// hold.
TEST_F(AttackButton, AHoldIsReportedEveryFrameTheFingerStaysDown) {
    Press();
    Run(0.6f);
    const int early = holdStarts;
    Step(10);
    EXPECT_GT(early, 0);
    EXPECT_EQ(holdStarts, early + 10);
}

TEST_F(AttackButton, SwitchingTheButtonOffMidHoldEndsTheHoldOnce) {
    struct Case {
        const char* how;
        float heldSeconds;
        int holdEnds;
    };
    // The first two rows switch off the component and the whole object during a real hold, and
    // both must report its end. In the third row the press is only 0.2 s old, so no hold has begun
    // and none may be ended.
    for (const Case c : {Case{"component", 1.f, 1}, Case{"object", 1.f, 1}, Case{"component", 0.2f, 0}}) {
        // Each row leaves the button switched off, so the next needs a new one.
        SetUp();
        Press();
        Run(c.heldSeconds);
        if (std::string(c.how) == "component")
            button->SetEnabled(false);
        else
            button->gameObject()->SetActive(false);
        // The finger leaves the screen after the button is already off. That must neither end the
        // hold a second time nor turn the short press of the third row into a click.
        Lift();
        EXPECT_EQ(holdEnds, c.holdEnds) << c.how << " " << c.heldSeconds;
        EXPECT_EQ(shortClicks, 0) << c.how;
        EXPECT_FALSE(button->bPointerDown);
    }
}

TEST_F(AttackButton, TurningTheButtonNonInteractableMidHoldEndsTheHold) {
    Press();
    Run(1.f);
    button->interactable = false;
    // The button needs a frame to notice the change. From then on the number of hold starts must
    // stand still, although the finger is still down.
    Step();
    const int starts = holdStarts;
    Step(5);
    EXPECT_EQ(holdStarts, starts);
    EXPECT_EQ(holdEnds, 1);
    EXPECT_EQ(Sprite(), "disabled");
    // The hold has already ended with the lock, so the lift must not report it again.
    Lift();
    EXPECT_EQ(holdEnds, 1);
    EXPECT_EQ(shortClicks, 0);
}

TEST_F(AttackButton, ANonInteractableButtonIgnoresTheFingerAndLooksDisabled) {
    button->interactable = false;
    Step();
    EXPECT_EQ(Sprite(), "disabled");
    Press();
    Run(1.f);
    Lift();
    // The counters only go up, so a sum of 0 means that none of the three events was raised.
    EXPECT_EQ(shortClicks + holdStarts + holdEnds, 0);
    button->interactable = true;
    Step();
    EXPECT_EQ(Sprite(), "normal");
}

// ---------------------------------------------------------------- slot long press

class LongPress : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        longPresses = 0;
        hold = MakeImage("Slot", canvas, {100, 100}, {100, 100})->AddComponent<kv_holdButton>();
        hold->onLongPress.AddListener([this] { ++longPresses; });
        Step();
    }
    kv_holdButton* hold = nullptr;
    int longPresses = 0;
};

TEST_F(LongPress, FiresOncePastTheThresholdAndNotWhenTheFingerLeaves) {
    struct Case {
        float heldSeconds;
        bool slideOff;
        int longPresses;
    };
    // The test leaves the threshold at the widget's own value. The rows place it between 0.5 s and
    // 1.2 s, and the 3 s row shows that the event does not repeat while the finger stays down.
    for (const Case c : {Case{0.5f, false, 0}, Case{1.2f, false, 1}, Case{3.f, false, 1}, Case{0.5f, true, 0}}) {
        SetUp();
        script->At(0).TouchDown(1, {150, 150});
        Step();
        if (c.slideOff) {
            script->At(0).TouchMove(1, {600, 400});
            Step();
        }
        Run(c.heldSeconds);
        script->At(0).TouchUp(1);
        Step();
        EXPECT_EQ(longPresses, c.longPresses) << c.heldSeconds << (c.slideOff ? " slid off" : "");
    }
}

// ---------------------------------------------------------------- cool-down

TEST_F(TouchFixture, ACoolDownCountsRealTimeWhateverTheTimeScale) {
    struct Case {
        float timeScale;
        float realSeconds;
        bool secondClick;
    };
    // The cool-down keeps its default of 10 s. At a scale of 0.2, 10.1 real seconds are only about
    // 2 s of game time, and at 0 the game clock stands still, so a cool-down on game time would
    // refuse the second click in both rows.
    for (const Case c : {Case{1.f, 5.f, false}, Case{1.f, 10.1f, true}, Case{0.2f, 9.5f, false}, Case{0.2f, 10.1f, true},
                         Case{0.f, 10.1f, true}}) {
        auto* coolDown = MakeRect("Evade", canvas, {0, 0}, {10, 10})->AddComponent<kv_TouchCoolDown>();
        // The previous row may have left the game slowed or stopped, so the scale is reset before
        // the first click.
        engine::Time::SetTimeScale(1.f);
        // CanClick is not a mere question: an answer of true starts the cool-down, which is why
        // the very next call is refused. Callers should ask once per click.
        EXPECT_TRUE(coolDown->CanClick());
        EXPECT_FALSE(coolDown->CanClick()) << "at once";
        engine::Time::SetTimeScale(c.timeScale);
        // Coarse steps of 0.1 s keep the long waits to about a hundred frames.
        Run(c.realSeconds, 0.1f);
        EXPECT_EQ(coolDown->CanClick(), c.secondClick) << c.timeScale << " " << c.realSeconds;
    }
    engine::Time::SetTimeScale(1.f);
}

// ---------------------------------------------------------------- sticks

// A stick area of 400 x 400 at the origin with a background of radius 100 centred at (200, 200).
template <class Stick>
class StickFixture : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        engine::GameObject* area = MakeImage("Stick", canvas, {0, 0}, {400, 400});
        engine::GameObject* back = MakeImage("Background", area, {200, 200}, {200, 200});
        // The centred pivot makes the position (200, 200) the middle of the background instead of
        // its corner. The expected values in the stick tests are measured from there.
        back->GetComponent<engine::RectTransform>()->pivot = glm::vec2(0.5f);
        engine::GameObject* knob = MakeImage("Handle", back, {0, 0}, {40, 40});
        stick = area->AddComponent<Stick>();
        stick->background = engine::Ref<engine::RectTransform>(back->GetComponent<engine::RectTransform>());
        stick->handle = engine::Ref<engine::RectTransform>(knob->GetComponent<engine::RectTransform>());
        Step();
    }
    // Builds a pointer event by hand, so that a test can call the stick's handlers directly
    // without a scripted finger or a frame in between.
    static engine::PointerEventData At(glm::vec2 position, int pointerId = 1) {
        engine::PointerEventData e;
        e.pointerId = pointerId;
        e.position = position;
        return e;
    }
    void Drag(glm::vec2 position) {
        auto e = At(position);
        stick->OnDrag(e);
    }
    Stick* stick = nullptr;
};

using FixedStick = StickFixture<CustomJoystick>;

TEST_F(FixedStick, DeadZoneRimAndAxisOptionsShapeTheInput) {
    struct Case {
        AxisOptions axes;
        float deadZone;
        glm::vec2 pointer;
        glm::vec2 input;
    };
    const float d = 0.70710678f;
    // The input is the distance from (200, 200) divided by the radius 100. A pointer at x = 210
    // gives 0.1, inside the dead zone of 0.2, so 0. At 250 it gives 0.5, passed on as it is and
    // not rescaled for the dead zone. At 500 it gives 3, cut to length 1, and (400, 400) gives (2,
    // 2), cut to (0.707, 0.707). With one axis chosen, the other is dropped.
    for (const Case c : {Case{AxisOptions::Both, 0.2f, {210, 200}, {0, 0}},
                         Case{AxisOptions::Both, 0.2f, {250, 200}, {0.5f, 0}},
                         Case{AxisOptions::Both, 0.f, {500, 200}, {1, 0}},
                         Case{AxisOptions::Both, 0.f, {400, 400}, {d, d}},
                         Case{AxisOptions::Horizontal, 0.f, {200, 260}, {0, 0}},
                         Case{AxisOptions::Horizontal, 0.f, {230, 260}, {0.3f, 0}},
                         Case{AxisOptions::Vertical, 0.f, {260, 200}, {0, 0}}}) {
        stick->axisOptions = c.axes;
        stick->deadZone = c.deadZone;
        Drag(c.pointer);
        EXPECT_NEAR(stick->input.x, c.input.x, 1e-4f) << c.pointer.x << "," << c.pointer.y;
        EXPECT_NEAR(stick->input.y, c.input.y, 1e-4f) << c.pointer.x << "," << c.pointer.y;
    }
}

TEST_F(FixedStick, ANegativeDeadZoneIsTakenAsItsSizeAtFirstRun) {
    stick->deadZone = -0.2f;
    stick->handleRange = -1.f;
    // Start is called by hand because the values are changed after the fixture has already run a
    // frame.
    stick->Start();
    EXPECT_FLOAT_EQ(stick->deadZone, 0.2f);
    EXPECT_FLOAT_EQ(stick->handleRange, 1.f);
}

TEST_F(FixedStick, TheHandleStopsAtTheRimTimesTheHandleRangeAndReturnsOnRelease) {
    stick->handleRange = 0.5f;
    auto down = At({500, 200});
    stick->OnPointerDown(down);
    // The input is cut to (1, 0) at the rim, and the handle then moves by input times radius times
    // handle range: 1 * 100 * 0.5 = 50.
    EXPECT_EQ(stick->handle->anchoredPosition, glm::vec2(50.f, 0.f));
    stick->OnPointerUp(down);
    EXPECT_EQ(stick->input, glm::vec2(0.f));
    EXPECT_EQ(stick->handle->anchoredPosition, glm::vec2(0.f));
}

TEST_F(FixedStick, SnappingTurnsAnAxisIntoMinusOneZeroOrOne) {
    struct Case {
        AxisOptions axes;
        glm::vec2 input;
        float horizontal, vertical;
    };
    // Angles from straight up: 10 degrees keeps only the vertical, 80 only the horizontal.
    const glm::vec2 nearUp(0.17f, 0.98f), nearRight(0.98f, 0.17f), diagonal(-0.6f, -0.6f);
    // Size does not matter once an axis is kept: 0.3 becomes 1 and -0.2 becomes -1, while 0 stays
    // 0. The angle decides only when both axes are in use; the diagonal is far enough from either
    // axis to keep both.
    for (const Case c : {Case{AxisOptions::Both, nearUp, 0, 1}, Case{AxisOptions::Both, nearRight, 1, 0},
                         Case{AxisOptions::Both, diagonal, -1, -1}, Case{AxisOptions::Both, {0, 0}, 0, 0},
                         Case{AxisOptions::Horizontal, {0.3f, 0}, 1, 0}, Case{AxisOptions::Vertical, {0, -0.2f}, 0, -1}}) {
        stick->axisOptions = c.axes;
        stick->snapX = stick->snapY = true;
        // The input is set directly, so neither the dead zone nor the rim plays a part here.
        stick->input = c.input;
        EXPECT_EQ(stick->Horizontal(), c.horizontal) << c.input.x << "," << c.input.y;
        EXPECT_EQ(stick->Vertical(), c.vertical) << c.input.x << "," << c.input.y;
        stick->snapX = stick->snapY = false;
        // With snapping off the direction is the stored input again, so snapping shapes what is
        // read and does not overwrite the input.
        EXPECT_EQ(stick->Direction(), c.input);
    }
}

TEST_F(TouchFixture, AStickOutsideACanvasIsReported) {
    engine::GameObject* loose = MakeRect("Loose", nullptr, {0, 0}, {10, 10});
    loose->AddComponent<CustomJoystick>();
    Step();
    EXPECT_TRUE(engine::Debug::CapturedContains("The Joystick is not placed inside a canvas", engine::LogType::Error, false));
}

// The floating stick with a hub outside the HUD canvas, so the canvas stays on.
class FloatingStick : public StickFixture<CustomFloatingJoystick> {
protected:
    void SetUp() override {
        StickFixture::SetUp();
        hub = engine::Engine::Get().CreateGameObject("Hub")->AddComponent<kv_TouchHelper>();
        Step();
    }
    // The list on the hub is what the stick and the look control share: the stick enters its
    // finger there, and GetUsableTouch passes over the fingers it finds in it.
    const std::vector<int>& Claimed() const { return hub->ActiveIgnoreTouches; }
    kv_TouchHelper* hub = nullptr;
};

TEST_F(FloatingStick, TheStickComesUnderTheFingerAndClaimsItUntilLifted) {
    script->At(0).TouchDown(3, {300, 150});
    script->At(1).TouchDown(4, {800, 400}); // a look finger beside it
    Step(2);
    // The background is centred on the finger at the press, so the input starts at zero wherever
    // inside the area the finger lands.
    EXPECT_EQ(stick->background->ScreenPosition(), glm::vec2(300.f, 150.f));
    EXPECT_EQ(stick->input, glm::vec2(0.f));
    EXPECT_EQ(Claimed(), std::vector<int>({3}));
    EXPECT_EQ(kv_TouchHelper::GetUsableTouch(), 4);

    script->At(0).TouchMove(3, {350, 150});
    Step();
    // The offset counts from the new centre: (350 - 300) / 100 = 0.5. From the old centre at 200
    // it would be more than 1 and be cut at the rim.
    EXPECT_NEAR(stick->input.x, 0.5f, 1e-4f);

    script->At(0).TouchUp(3);
    Step();
    EXPECT_TRUE(Claimed().empty());
    EXPECT_EQ(stick->input, glm::vec2(0.f));
    EXPECT_EQ(stick->background->ScreenPosition(), glm::vec2(300.f, 150.f)) << "stays where it was used";
}

TEST_F(FloatingStick, ReturnsToItsPlaceOnLiftWhenAskedTo) {
    stick->returnToOriginalPositionOnUp = true;
    script->At(0).TouchDown(3, {300, 150});
    // The lift is scripted for the second frame, so the stick has moved to the finger in the first
    // before it has to go back.
    script->At(1).TouchUp(3);
    Step(2);
    EXPECT_EQ(stick->background->ScreenPosition(), glm::vec2(200.f, 200.f));
}

TEST_F(FloatingStick, FingersTheHubNeverRecordedOnlyWarn) {
    auto e = At({350, 200}, 7);
    stick->OnDrag(e);
    // The finger was never pressed on the stick, so the hub has no entry to remove. That gives a
    // warning, but the input from the drag must still return to zero.
    stick->OnPointerUp(e);
    EXPECT_TRUE(engine::Debug::CapturedContains("Touch 7 is not in the list of active touches to ignore!",
                                                engine::LogType::Warning, false));
    EXPECT_EQ(stick->input, glm::vec2(0.f));

    auto twice = At({300, 150}, 8);
    stick->OnPointerDown(twice);
    // A second press with the same finger warns and adds nothing. With two entries, a single
    // release could leave the finger claimed.
    stick->OnPointerDown(twice);
    EXPECT_TRUE(engine::Debug::CapturedContains("Touch 8 is already in the list of active touches to ignore!",
                                                engine::LogType::Warning, false));
    EXPECT_EQ(Claimed(), std::vector<int>({8}));
}

TEST_F(FloatingStick, SwitchedBackOnAfterAPressTheStickLetsGo) {
    script->At(0).TouchDown(3, {300, 150});
    script->At(1).TouchMove(3, {350, 150});
    Step(2);
    ASSERT_EQ(Claimed(), std::vector<int>({3}));
    // Switching the stick off keeps its claim on the finger; switching it on again drops the
    // claim, the input and the stored event together. The finger is not lifted in this test, so
    // the release comes from enabling the stick and not from a touch event.
    stick->SetEnabled(false);
    Step();
    EXPECT_EQ(Claimed(), std::vector<int>({3})) << "held while off";
    stick->SetEnabled(true);
    EXPECT_TRUE(Claimed().empty());
    EXPECT_EQ(stick->input, glm::vec2(0.f));
    EXPECT_FALSE(stick->lastEventData.has_value());
}

TEST_F(FloatingStick, ColoursCrossFadeOnRealTime) {
    const engine::Color press{0.5f, 0.5f, 0.5f, 0.5f};
    stick->PressColor = press;
    stick->backImage = engine::Ref<engine::Image>(stick->background->GetComponent<engine::Image>());
    // Game time stands still, so a fade that used it would never get past its first colour. The
    // fade has to be over within 1.1 real seconds and end exactly on the press colour.
    engine::Time::SetTimeScale(0.f);
    script->At(0).TouchDown(3, {300, 150});
    Step();
    Run(1.1f);
    EXPECT_EQ(stick->backImage->canvasRendererColor(), press);
    engine::Time::SetTimeScale(1.f);
}

// ---------------------------------------------------------------- look finger

TEST_F(TouchFixture, TheLookFingerIsTheCurrentOneOrTheFirstUnclaimed) {
    struct Case {
        std::vector<int> fingers;
        std::vector<int> claimed;
        int current;
        int expected;
    };
    kv_TouchHelper* hub = engine::Engine::Get().CreateGameObject("Hub")->AddComponent<kv_TouchHelper>();
    Step();
    int frame = 0;
    // A current finger that is down and unclaimed is kept, even if it is not the first: 2 stays 2.
    // If it is claimed, as 1 in the fourth row, or not down at all, as 9 in the last, the first
    // unclaimed finger takes over. With none left the answer is -1.
    for (const Case& c : {Case{{}, {}, 2, -1}, Case{{1, 2}, {}, -1, 1}, Case{{1, 2}, {}, 2, 2}, Case{{1, 2}, {1}, 1, 2},
                          Case{{1, 2}, {1, 2}, 1, -1}, Case{{1, 2, 5}, {2}, 9, 1}}) {
        for (int f : c.fingers) script->At(0).TouchDown(f, {100.f + 50.f * f, 400.f});
        Step();
        // The claims and the current finger are set after the frame, so that they are exactly what
        // GetUsableTouch finds. The call also stores its answer in m_Touch, which is checked along
        // with the result.
        hub->ActiveIgnoreTouches = c.claimed;
        kv_TouchHelper::m_Touch = c.current;
        EXPECT_EQ(kv_TouchHelper::GetUsableTouch(), c.expected) << "case " << frame;
        EXPECT_EQ(kv_TouchHelper::m_Touch, c.expected);
        for (int f : c.fingers) script->At(0).TouchUp(f);
        // The lifted fingers need time to leave the input, or the next row would start with
        // touches of this one.
        Step(2);
        ++frame;
    }
}

TEST_F(TouchFixture, TheLookPadFollowsOnlyTheUnclaimedFinger) {
    kv_TouchHelper* hub = engine::Engine::Get().CreateGameObject("Hub")->AddComponent<kv_TouchHelper>();
    auto* pad = engine::Engine::Get().CreateGameObject("Pad")->AddComponent<kv_TouchPad>();
    EXPECT_EQ(kv_TouchPad::Instance(), pad);
    script->At(0).TouchDown(1, {500, 250});
    script->At(1).TouchMove(1, {530, 240});
    Step(2);
    EXPECT_EQ(pad->m_TouchID, 1);
    // The pad holds the movement of the last frame in pixels: 530 - 500 = 30 and 240 - 250 = -10.
    // GetInput multiplies this by the sensitivity and the frame time, so 12 gives 30 * 12 / 60 = 6
    // and -2.
    EXPECT_FLOAT_EQ(pad->Horizontal, 30.f);
    EXPECT_FLOAT_EQ(pad->Vertical, -10.f);
    const glm::vec2 look = pad->GetInput(12.f);
    EXPECT_NEAR(look.x, 30.f * 12.f / 60.f, 1e-3f);
    EXPECT_NEAR(look.y, -10.f * 12.f / 60.f, 1e-3f);

    Step(); // the finger rests
    EXPECT_FLOAT_EQ(pad->Horizontal, 0.f);

    // The finger is claimed while the pad is using it. It moves 70 pixels in the next frame, but
    // the pad must let go of it and report no movement.
    hub->ActiveIgnoreTouches = {1};
    script->At(0).TouchMove(1, {600, 240});
    Step();
    EXPECT_EQ(pad->m_TouchID, -1);
    EXPECT_FLOAT_EQ(pad->Horizontal, 0.f);
}

TEST(TouchHelperMath, ClampRotationAroundXAxisLimitsThePitch) {
    struct Case {
        float pitch, min, max, expected;
    };
    for (const Case c : {Case{60, -30, 30, 30}, Case{-50, -30, 30, -30}, Case{10, -30, 30, 10}}) {
        const glm::quat q = glm::angleAxis(glm::radians(c.pitch), glm::vec3(1, 0, 0));
        const glm::quat r = kv_TouchHelper::ClampRotationAroundXAxis(q, c.min, c.max);
        // For a turn about the x axis, x / w of the quaternion is the tangent of half the angle,
        // so twice the arc tangent gives back the pitch in degrees to compare.
        EXPECT_NEAR(glm::degrees(2.f * std::atan(r.x / r.w)), c.expected, 1e-3f) << c.pitch;
    }
}

// ---------------------------------------------------------------- drag area

TEST_F(TouchFixture, ADragAreaFollowsOnlyItsFirstFinger) {
    auto* area = MakeImage("Drag", canvas, {0, 0}, {500, 500})->AddComponent<InputDragArea>();
    std::vector<glm::vec2> deltas;
    area->OnDeltaChange.AddListener([&](glm::vec2 d) { deltas.push_back(d); });
    // One event is scripted per frame: finger 1 lands, finger 2 lands, finger 1 moves by 20,
    // finger 2 moves by 50. Only the third may raise a change, since the first finger owns the
    // area until it lifts.
    script->At(0).TouchDown(1, {100, 100});
    script->At(1).TouchDown(2, {300, 300});
    script->At(2).TouchMove(1, {120, 100});
    script->At(3).TouchMove(2, {350, 300});
    Step(4);
    EXPECT_TRUE(area->touched);
    EXPECT_EQ(area->pointerID, 1);
    EXPECT_EQ(deltas, std::vector<glm::vec2>({{20, 0}}));
    // The origin moves along with the finger, so a delta is the step since the last move and not
    // the distance from where the press began.
    EXPECT_EQ(area->origin, glm::vec2(120, 100));
    script->At(0).TouchUp(1);
    Step();
    EXPECT_FALSE(area->touched);
    EXPECT_EQ(area->delta, glm::vec2(0.f));
}

// ---------------------------------------------------------------- desktop keys

TEST_F(TouchFixture, DesktopKeysAreSilentWhileTheCursorIsFreeOrAChatIsOpen) {
    struct Case {
        bool withMenu, cursorVisible, chatting, heard;
    };
    kv_GameData* data = kv_GameData::Instance();
    ASSERT_NE(data, nullptr);
    // The keys are heard in the first row only: a room menu exists, the cursor is hidden and no
    // chat is open. Each other row breaks one of these conditions, and the last shows that without
    // a menu the keys are silent too.
    for (const Case c : {Case{true, false, false, true}, Case{true, true, false, false}, Case{true, false, true, false},
                         Case{false, false, false, false}}) {
        SetUp();
        if (c.withMenu) engine::Engine::Get().CreateGameObject("Menu")->AddComponent<kv_RoomMenu>();
        engine::Cursor::visible() = c.cursorVisible;
        data->isChating = c.chatting;
        script->At(0).Press(KeyCode::Space).SetAxis("Vertical", 1.f);
        Step();
        EXPECT_EQ(kv_GameInput::Jump(GameInputType::Down), c.heard);
        EXPECT_EQ(kv_GameInput::Jump(GameInputType::Hold), c.heard);
        EXPECT_EQ(kv_GameInput::Vertical() > 0.f, c.heard);
        // The chat flag lives in the shared settings, which SetUp does not rebuild, so it is
        // cleared before the next row or test.
        data->isChating = false;
    }
}

TEST_F(TouchFixture, DesktopKeysReadPressHoldAndRelease) {
    engine::Engine::Get().CreateGameObject("Menu")->AddComponent<kv_RoomMenu>();
    engine::Cursor::visible() = false;
    script->At(0).Press(KeyCode::LeftShift);
    script->At(2).Release(KeyCode::LeftShift);
    struct Frame {
        bool down, hold, up;
    };
    // The key goes down in the first frame and up in the third. Down and Up are each true for one
    // frame, Hold is already true in the frame of the press and no longer true in the frame of the
    // release.
    for (const Frame f : {Frame{true, true, false}, Frame{false, true, false}, Frame{false, false, true}}) {
        Step();
        EXPECT_EQ(kv_GameInput::Run(GameInputType::Down), f.down);
        EXPECT_EQ(kv_GameInput::Run(GameInputType::Hold), f.hold);
        EXPECT_EQ(kv_GameInput::Run(GameInputType::Up), f.up);
    }
    // No slot key was pressed, and 0 stands for that.
    EXPECT_EQ(kv_GameInput::WeaponSlot(), 0);
}

} // namespace
} // namespace touchtest
