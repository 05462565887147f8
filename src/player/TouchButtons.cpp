/*
 * Pointer callbacks record when a press begins and ends, and the Update methods turn its length
 * into hold events. The touch-and-hold button keeps the press flag, the timer and the hold flag
 * together and clears them in Reset, whichever way the press ended. The long-press button compares
 * start time with current time instead of summing frames. The cool-down and the touch button stand
 * apart: one gates clicks by a stored time, the other forwards presses, drags and the space key as
 * events.
 */
#include "player/TouchButtons.h"

#include "engine/Time.h"
#include "engine/input/Input.h"

using SelectionState = kv_TouchAndHoldButton::SelectionState;

// ---------------------------------------------------------------- touch and hold

void kv_TouchAndHoldButton::Start() {
    if (!image) image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    buttonState.image = image;
    ChangeButtonState(SelectionState::Normal);
}

void kv_TouchAndHoldButton::Update() {
    if (!interactable) {
        // A press cannot end through the pointer while the button refuses it, so it ends here;
        // otherwise the hold would be reported every frame until the button came back.
        if (bPointerDown) ReleaseHold();
        // This comes after ReleaseHold, whose Reset shows the normal sprite; the disabled look has
        // to be set last.
        if (buttonState.state != SelectionState::Disabled) ChangeButtonState(SelectionState::Disabled);
        return;
    }
    if (bPointerDown) {
        pointerDownTimer += engine::Time::deltaTime();
        // With requiredHoldTimer 0.5 and frames of 0.25 s, the second frame brings the timer to
        // 0.5 and raises the first hold event; later frames raise it again until the press ends.
        if (pointerDownTimer >= requiredHoldTimer) {
            bLongClickInvoked = true;
            OnTapAndHoldEnable.Invoke();
        }
    } else if (buttonState.state != SelectionState::Normal) {
        ChangeButtonState(SelectionState::Normal);
    }
}

// A button switched off in mid-press gets no more updates, so the hold ends here and its listener
// hears of it.
void kv_TouchAndHoldButton::OnDisable() { ReleaseHold(); }

void kv_TouchAndHoldButton::OnPointerDown(engine::PointerEventData&) {
    if (!interactable) return;
    bPointerDown = true;
    ChangeButtonState(SelectionState::Pressed);
}

void kv_TouchAndHoldButton::OnPointerUp(engine::PointerEventData&) {
    if (!interactable) return;
    // If the press was already ended by ReleaseHold, the late finger lift raises neither event.
    if (bPointerDown) {
        if (bLongClickInvoked)
            OnTapAndHoldInDisable.Invoke();
        else
            OnShortClick.Invoke();
    }
    Reset();
}

void kv_TouchAndHoldButton::ChangeButtonState(SelectionState state) {
    if (engine::Image* target = buttonState.image.get()) {
        switch (state) {
        case SelectionState::Normal: target->sprite = buttonState.normalState; break;
        case SelectionState::Pressed: target->sprite = buttonState.pressedState; break;
        case SelectionState::Disabled: target->sprite = buttonState.disabledState; break;
        }
    }
    // The state is recorded even without an image, since Update compares against it.
    buttonState.state = state;
}

void kv_TouchAndHoldButton::ReleaseHold() {
    // Reset clears the flag, so it is copied first; the event is raised last, when the button is
    // already at rest.
    const bool wasHolding = bLongClickInvoked;
    Reset();
    if (wasHolding) OnTapAndHoldInDisable.Invoke();
}

void kv_TouchAndHoldButton::Reset() {
    bPointerDown = false;
    bLongClickInvoked = false;
    pointerDownTimer = 0.f;
    ChangeButtonState(SelectionState::Normal);
}

// ---------------------------------------------------------------- long press

void kv_holdButton::Update() {
    // Once triggered, the button stays silent until the next press clears the flag.
    if (!isPointerDown || longPressTriggered) return;
    // With a threshold of 1 and a press at 10.0, the event comes on the first frame whose time is
    // past 11.0.
    if (engine::Time::time() - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        onLongPress.Invoke();
    }
}

void kv_holdButton::OnPointerDown(engine::PointerEventData&) {
    if (!interactable) return;
    timePressStarted = engine::Time::time();
    isPointerDown = true;
    longPressTriggered = false;
}

void kv_holdButton::OnPointerUp(engine::PointerEventData&) { isPointerDown = false; }
// Sliding off the slot cancels the press; coming back does not resume it, a new press is needed.
void kv_holdButton::OnPointerExit(engine::PointerEventData&) { isPointerDown = false; }

// ---------------------------------------------------------------- cool-down

bool kv_TouchCoolDown::CanClick() {
    const float now = engine::Time::unscaledTime();
    // With coolDownTime 10, a click accepted at 25 blocks clicks before 35, and one at exactly 35
    // passes. A refused click does not move the limit.
    if (now < _nextFire) return false;
    _nextFire = now + coolDownTime;
    return true;
}

// ---------------------------------------------------------------- touch button

void TButton::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space)) return;
    PointerDownEvent.Invoke();
    PointerDragEvent.Invoke();
}

void TButton::OnPointerDown(engine::PointerEventData&) { PointerDownEvent.Invoke(); }

void TButton::OnDrag(engine::PointerEventData& eventData) {
    if (!eventData.dragging) return;
    PointerDownEvent.Invoke();
    PointerDragEvent.Invoke();
}
