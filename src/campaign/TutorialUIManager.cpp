/*
 * Runs the on-screen side of one tutorial step at a time. One of the ShowTutorial overloads puts
 * up the text and either waits for a control to be used or starts a timer; both ways end in
 * OnTaskComplete, which only raises an event on the hub. TutorialTaskComplete is the separate undo
 * that puts the borrowed control, pointers and panels back, so it has to run before the next input
 * step overwrites the saved parent, sibling index and layout. Update handles the parts that need
 * polling: the picture panel's key, the held weapon switch and the rest button watch.
 */
#include "campaign/TutorialUIManager.h"

#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "framework/match/kv_EventHandler.h"
#include "player/TouchButtons.h"

namespace {

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

engine::RectTransform* RectOf(engine::GameObject* go) { return go ? go->GetComponent<engine::RectTransform>() : nullptr; }

// The rectangle that anchored positions under this parent are measured from; the full screen area
// stands in when there is no parent or it has no RectTransform.
engine::Rect ParentRect(const engine::Transform* t) {
    const engine::Transform* parent = t ? t->parent() : nullptr;
    const auto* rect = parent ? parent->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->ScreenRect() : engine::RectTransform::ScreenArea();
}

} // namespace

TutorialUIManager::TutorialUIManager() {
    // Uses the same constant as Invoke and CancelInvoke, so a timed step can be started and
    // cancelled by name.
    RegisterMethod(TaskCompleteMethod, [this] { OnTaskComplete(); });
    RegisterMethod("OnClickTapToContinue", [this] { OnClickTapToContinue(); });
    RegisterMethod("EnableTapToContinue", [this] { EnableTapToContinue(); });
    RegisterMethod("HoldWeaponSwitch", [this](const engine::MethodArgs& a) { HoldWeaponSwitch(engine::MethodArg<bool>(a, 0)); });
}

// ShowTutorial searches this list by name and RefreshActiveObjectList scans it. While it is empty,
// an input step shows its text but highlights nothing.
void TutorialUIManager::Start() {
    // Our canvases draw at a scale factor of 1, so the designer's offset is in screen pixels.
    interactables = {FloatingJoystick, Joystick, FightMode, SwitchMeleeToHand, SwitchMeleeToWeapon,
                     WeaponSwitch, Hand_Attack, Hand_SK1, Hand_SK2, Melee_Attack, Melee_SK1,
                     Melee_SK2, Evade, Block, Rest};
}

// ---------------------------------------------------------------- steps

void TutorialUIManager::ShowText(const TutorialData& data) {
    // A step without text leaves the panel as it was, neither shown nor cleared.
    if (data.descText.empty()) return;
    if (DescText) DescText->text = data.descText;
    SetActive(TextPanel.get(), true);
}

void TutorialUIManager::ShowTutorial(const TutorialData& data, engine::GameObject* interactable) {
    currentTutorialInteractable = {};
    // The picture step shows no text and listens to no control; Update completes it when Space is
    // pressed while the panel is visible.
    if (data.ID == PicturePanelStep) {
        SetActive(ImagePanel.get(), true);
        return;
    }
    ShowText(data);
    if (data.ID == LookAroundStep) {
        engine::GameObject* area = CameraTutorialObj.get();
        if (!area) return;
        currentTutorialInteractable = area;
        auto* button = area->GetComponent<TButton>();
        // The swipe area may have no TButton of its own, so one is added to receive the drag.
        if (!button) button = area->AddComponent<TButton>();
        interactableBtn = button;
        button->PointerDragEvent.AddListener(this, &TutorialUIManager::OnLookAroundDone);
        subscribedDrag_ = true;
        if (PointerSwipe && area->transform()->childCount() > 0)
            if (auto* mark = area->transform()->GetChild(0)->gameObject()->GetComponent<engine::RectTransform>())
                PointerSwipe->SetScreenPosition(mark->ScreenPosition());
        if (PointerSwipe) PointerSwipe->gameObject()->SetActive(true);
        area->SetActive(true);
        return;
    }
    if (!interactable) return;
    // Matching goes by name, so what gets lifted is the object from our own list, even if the step
    // refers to another object with that name. The first match wins, and without a match the step
    // stays text only.
    for (const auto& control : interactables)
        if (control && control->name == interactable->name) {
            currentTutorialInteractable = control;
            break;
        }
    engine::GameObject* control = currentTutorialInteractable.get();
    if (!control) return;
    ActivateOverlay(control);
    // Steps with ID 0 still get the overlay, frame and pointer, but their control does not pulse.
    if (data.ID != 0) StartPulse();
    auto* button = control->GetComponent<TButton>();
    if (!button) button = control->AddComponent<TButton>();
    interactableBtn = button;
    // The step completes as the control is pressed down, not when it is released.
    button->PointerDownEvent.AddListener(this, &TutorialUIManager::OnTaskComplete);
    subscribedPress_ = true;
    SetPointer(control);
}

void TutorialUIManager::ShowTutorial(const TutorialData& data, float timer) {
    ShowText(data);
    if (data.ID == ObjectiveMarkerStep && ObjectiveMarkerAnimator) {
        ObjectiveMarkerAnimator->SetEnabled(true);
        ObjectiveMarkerFlashing = true;
    }
    if (timer > 0.f) Invoke(TaskCompleteMethod, timer);
}

void TutorialUIManager::ActivateOverlay(engine::GameObject* control) {
    engine::Transform* t = control->transform();
    // Parent and sibling index must be read before SetParent below changes them;
    // TutorialTaskComplete uses both to put the control back in its old drawing order.
    highlightedButton = t;
    lastParent = t->parent();
    siblingIndex = t->GetSiblingIndex();
    SetActive(TutorialOverlay.get(), true);
    engine::Transform* above = TutorialOverlay ? TutorialOverlay->transform()->parent() : nullptr;
    if (!above) return;
    // The control keeps its place on the screen under its new parent.
    engine::RectTransform* rect = RectOf(control);
    engine::Rect screen;
    if (rect) {
        liftedLayout_ = {rect->anchorMin, rect->anchorMax, rect->anchoredPosition, rect->sizeDelta, rect->pivot};
        screen = rect->ScreenRect();
    }
    // The false argument keeps the local layout values, which mean something else under the new
    // parent. That is why the screen rectangle was taken beforehand. Being the last sibling draws
    // the control over the dimming layer.
    t->SetParent(above, false);
    t->SetAsLastSibling();
    if (rect) {
        const engine::Rect parent = ParentRect(t);
        // With both anchors at the parent's corner, size and position become plain pixels. A
        // control with its screen minimum at (100, 50), size 80 by 80 and pivot 0.5 under a parent
        // starting at (0, 0) gets the anchored position (140, 90).
        rect->anchorMin = rect->anchorMax = glm::vec2(0.f);
        rect->sizeDelta = screen.size();
        rect->anchoredPosition = screen.min + rect->pivot * screen.size() - parent.min;
    }
}

void TutorialUIManager::SetPointer(engine::GameObject* control) {
    engine::Transform* target = control->transform();
    // For the floating joystick the hand and frame go to its first child instead of the whole
    // control.
    if (control->name == FloatingJoystickName && target->childCount() > 0) target = target->GetChild(0);
    const auto* targetRect = target->gameObject()->GetComponent<engine::RectTransform>();
    if (PointerWobble && targetRect) {
        PointerWobble->SetScreenPosition(targetRect->ScreenPosition() + glm::vec2(PointerOffset));
        PointerWobble->gameObject()->SetActive(true);
    }
    if (ButtonHighlighter) {
        // Anchors from 0 to 1 with no offset or extra size make the frame fill its target,
        // whatever size that has. As a child it also follows the target's pulse.
        ButtonHighlighter->transform()->SetParent(target, false);
        ButtonHighlighter->anchorMin = glm::vec2(0.f);
        ButtonHighlighter->anchorMax = glm::vec2(1.f);
        ButtonHighlighter->anchoredPosition = glm::vec2(0.f);
        ButtonHighlighter->sizeDelta = glm::vec2(0.f);
        ButtonHighlighter->transform()->localScale = glm::vec3(1.f);
        ButtonHighlighter->gameObject()->SetActive(true);
    }
}

void TutorialUIManager::OnLookAroundDone() {
    // Dragging can raise the event repeatedly, so the listener goes first and one swipe reports
    // the step once.
    if (TButton* button = interactableBtn.get()) button->PointerDragEvent.RemoveListener(this, &TutorialUIManager::OnLookAroundDone);
    subscribedDrag_ = false;
    SetActive(CameraTutorialObj.get(), false);
    if (PointerSwipe) PointerSwipe->gameObject()->SetActive(false);
    OnTaskComplete();
}

// Undoes whatever the current step set up. Each part checks its own state, so the same call serves
// timed, input, swipe and picture steps.
void TutorialUIManager::TutorialTaskComplete() {
    if (ObjectiveMarkerFlashing) {
        if (engine::Animator* anim = ObjectiveMarkerAnimator.get()) {
            anim->SetEnabled(false);
            if (auto* image = anim->GetComponent<engine::Image>()) image->color = engine::Color::white();
        }
        ObjectiveMarkerFlashing = false;
    }
    // Otherwise a timer still pending from this step could complete the following one.
    CancelInvoke(TaskCompleteMethod);
    if (engine::Transform* lifted = highlightedButton.get()) {
        if (engine::Transform* parent = lastParent.get()) {
            // The parent comes first, since the sibling index and the restored anchors only have
            // meaning under it.
            lifted->SetParent(parent, false);
            lifted->SetSiblingIndex(siblingIndex);
        }
        if (auto* rect = lifted->gameObject()->GetComponent<engine::RectTransform>()) {
            rect->anchorMin = liftedLayout_.anchorMin;
            rect->anchorMax = liftedLayout_.anchorMax;
            rect->anchoredPosition = liftedLayout_.anchoredPosition;
            rect->sizeDelta = liftedLayout_.sizeDelta;
            rect->pivot = liftedLayout_.pivot;
        }
    }
    highlightedButton = {};
    lastParent = {};
    SetActive(TutorialOverlay.get(), false);
    if (ButtonHighlighter) {
        // Back under the overlay, so it does not go with a control that is destroyed.
        if (TutorialOverlay && TutorialOverlay->transform()->parent())
            ButtonHighlighter->transform()->SetParent(TutorialOverlay->transform()->parent(), false);
        ButtonHighlighter->gameObject()->SetActive(false);
    }
    if (PointerWobble) PointerWobble->gameObject()->SetActive(false);
    SetActive(ImagePanel.get(), false);
    SetActive(TextPanel.get(), false);
    if (TButton* button = interactableBtn.get()) {
        if (subscribedPress_) button->PointerDownEvent.RemoveListener(this, &TutorialUIManager::OnTaskComplete);
        if (subscribedDrag_) button->PointerDragEvent.RemoveListener(this, &TutorialUIManager::OnLookAroundDone);
    }
    subscribedPress_ = subscribedDrag_ = false;
    if (engine::GameObject* control = currentTutorialInteractable.get())
        if (auto* button = control->GetComponent<TButton>()) Destroy(button);
    interactableBtn = {};
    // PulseSequence sees this when it next resumes, leaves its loop and sets the scale back to 1.
    activePulse = false;
}

void TutorialUIManager::OnTaskComplete() { kv_EventHandler::OnTutorialTaskComplete.Invoke(); }

// ---------------------------------------------------------------- pulse

float TutorialUIManager::EvaluatePulse(const std::vector<PulseKey>& curve, float t) {
    if (curve.empty()) return 1.f;
    if (curve.size() == 1) return curve.front().value;
    const float span = curve.back().time - curve.front().time;
    // Wraps the time into the curve's span. With the default keys, t = 1.25 becomes 0.25, halfway
    // from 1 to 1.15, which gives 1.075. Times before the first key count as the first key.
    if (span > 0.f) t = curve.front().time + std::fmod(std::max(0.f, t - curve.front().time), span);
    for (size_t i = 1; i < curve.size(); ++i) {
        const PulseKey& a = curve[i - 1];
        const PulseKey& b = curve[i];
        if (t <= b.time) {
            // Two keys at the same time would divide by zero, so the later key's value is taken.
            const float f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.f;
            return a.value + (b.value - a.value) * f;
        }
    }
    return curve.back().value;
}

void TutorialUIManager::StartPulse() {
    StopRoutine(PulseRoutine);
    StartRoutine(PulseRoutine, PulseSequence(currentTutorialInteractable));
}

engine::Routine TutorialUIManager::PulseSequence(engine::Ref<engine::GameObject> target) {
    activePulse = true;
    float clock = 0.f;
    while (activePulse && target) {
        // Unscaled time keeps the pulse moving while the step holds the game paused.
        clock += engine::Time::unscaledDeltaTime();
        target->transform()->localScale = glm::vec3(EvaluatePulse(PulseCurve, clock * PulseSpeed));
        co_await engine::NextFrame{};
    }
    if (target) target->transform()->localScale = glm::vec3(1.f);
}

// ---------------------------------------------------------------- every frame

void TutorialUIManager::Update() {
    if (ImagePanel && ImagePanel->activeInHierarchy() && engine::Input::GetKeyDown(engine::KeyCode::Space)) OnTaskComplete();
    // Repeated every frame, so the button is disabled again even if other code enables it in
    // between.
    if (hold && SwitchMeleeToWeapon)
        if (auto* button = SwitchMeleeToWeapon->GetComponent<engine::Selectable>()) button->interactable = false;
    if (!CheckRestButtonActive) return;
    if (Timer_ >= RestButtonShownFor) {
        // Cleared before the call, and the callback is copied, so the callback itself may start a
        // new watch through EvaluateRestButton.
        CheckRestButtonActive = false;
        if (auto callback = OnRestButtonActive) callback();
        return;
    }
    if (Rest && Rest->activeInHierarchy())
        Timer_ += engine::Time::deltaTime();
    else
        Timer_ = 0.f;
}

void TutorialUIManager::EvaluateRestButton(std::function<void()> callback) {
    OnRestButtonActive = std::move(callback);
    CheckRestButtonActive = true;
    Timer_ = 0.f;
}

// ---------------------------------------------------------------- remembering the HUD

void TutorialUIManager::RefreshActiveObjectList() {
    // Takes a snapshot of the controls switched on right now. Refresh before hiding them: taken
    // afterwards, the list would lack the hidden ones and EnableActiveObjects could not bring them
    // back.
    activeObjects.clear();
    for (const auto& control : interactables)
        if (control && control->activeSelf()) activeObjects.push_back(control);
}

void TutorialUIManager::EnableActiveObjects(bool on) {
    for (const auto& control : activeObjects) SetActive(control.get(), on);
}

// ---------------------------------------------------------------- tap to continue

void TutorialUIManager::EnableTapToContinue() {
    StopRoutine("TapToContinue");
    StartRoutine("TapToContinue", TapToContinueSequence());
}

engine::Routine TutorialUIManager::TapToContinueSequence() {
    // Real time, so the prompt still appears while the game is paused.
    co_await engine::WaitForSecondsRealtime{ActivateAfterSeconds};
    SetActive(TapToContinue.get(), true);
    // The prompt and the highlighted control share one routine name, so only one of them pulses at
    // a time.
    StopRoutine(PulseRoutine);
    StartRoutine(PulseRoutine, PulseSequence(TapToContinue));
}

void TutorialUIManager::OnClickTapToContinue() {
    activePulse = false;
    if (engine::GameObject* prompt = TapToContinue.get()) {
        // The scale is reset here at once, without waiting for the pulse routine to resume, so the
        // prompt is at normal size when it is next shown.
        prompt->transform()->localScale = glm::vec3(1.f);
        prompt->SetActive(false);
    }
    kv_EventHandler::ShowNextTutorial.Invoke();
}

void TutorialUIManager::HighlightElement(engine::Animator* animator, bool on) {
    if (!animator) return;
    animator->gameObject()->SetActive(on);
    animator->SetBool("enableGlow", on);
}
