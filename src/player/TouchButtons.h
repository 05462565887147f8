#pragma once
// The HUD's press-and-hold widgets: the attack button that tells a tap from a hold, the
// weapon slot's long-press button, the click cool-down of the evade and skill buttons, and
// the plain touch button that reports presses and drags.
#include <string>

#include "engine/Component.h"
#include "engine/ui/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

// An attack button. A release before `requiredHoldTimer` is a short click; a longer press
// raises the hold start every frame (its listener sets a level) and the hold end on release.
class kv_TouchAndHoldButton : public engine::Component,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler {
public:
    enum class SelectionState { Normal = 0, Pressed = 1, Disabled = 2 };
    // The sprites of the three looks; the combat icon swapper replaces the whole record by weapon kind.
    struct ButtonState {
        std::string normalState;
        std::string pressedState;
        std::string disabledState;
        engine::Ref<engine::Image> image;
        SelectionState state = SelectionState::Normal;
    };

    bool interactable = true;
    ButtonState buttonState;
    bool bPointerDown = false;
    bool bLongClickInvoked = false;
    float pointerDownTimer = 0.f;
    float requiredHoldTimer = 0.f;
    engine::Event<> OnTapAndHoldEnable;
    engine::Event<> OnTapAndHoldInDisable;
    engine::Event<> OnShortClick;
    engine::Ref<engine::Image> image;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    // Shows the sprite of `state` on the image and remembers the state.
    void ChangeButtonState(SelectionState state);

private:
    // Ends a press; a hold in progress hears its end.
    void ReleaseHold();
    void Reset();
};

// A weapon slot: held past `durationThreshold` seconds it raises `onLongPress` once.
class kv_holdButton : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerExitHandler {
public:
    bool interactable = true;
    float durationThreshold = 1.f;
    engine::Event<> onLongPress;
    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0.f;

    void Update() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
};

// Lets a button act at most once per `coolDownTime` seconds of real time, so slow motion
// and pauses do not stretch it.
class kv_TouchCoolDown : public engine::Component {
public:
    float coolDownTime = 10.f;
    float _nextFire = 0.f;

    // True (and the cool-down starts) when the last accepted click is `coolDownTime` ago.
    bool CanClick();
};

// Reports a press and a drag on its object (the tutorial overlay adds it to the control it
// points at). A drag reports a press first; the space key going down reports both, so a
// desktop player can go on too.
class TButton : public engine::Component, public engine::IPointerDownHandler, public engine::IDragHandler {
public:
    engine::Event<> PointerDownEvent;
    engine::Event<> PointerDragEvent;

    void Update() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
};
