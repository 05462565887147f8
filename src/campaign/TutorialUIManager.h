#pragma once
// The training level's HUD layer. For each step it shows the instruction text; for an
// input step it dims the screen, lifts the one control the player must use above the
// dimming, frames it, points at it with a wobbling hand and makes it pulse, and reports the
// step complete on the kit event hub when the control is used. It also runs the special
// steps (swipe to look around, the picture panel, the flashing objective marker), can hold
// the switch-to-weapon button disabled, and watches the rest button for the resting step.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class TButton;

// What the overlay shows of a step.
struct TutorialData {
    int ID = 0;
    std::string descText;
};

// One key of the pulse's scale curve; the curve repeats after its last key.
struct PulseKey {
    float time = 0.f;
    float value = 1.f;
};

class TutorialUIManager : public engine::Component {
public:
    // step ids with their own look
    static constexpr int LookAroundStep = 1;
    static constexpr int ObjectiveMarkerStep = 6;
    static constexpr int PicturePanelStep = 11;
    static constexpr const char* FloatingJoystickName = "FloatingJoystick";
    static constexpr const char* TaskCompleteMethod = "OnTaskComplete";
    static constexpr const char* PulseRoutine = "PulseSequence";
    static constexpr float RestButtonShownFor = 0.2f;

    engine::Ref<engine::GameObject> ImagePanel; // the picture panel
    engine::Ref<engine::GameObject> TextPanel;
    engine::Ref<engine::Text> DescText;
    engine::Ref<engine::GameObject> CameraTutorialObj; // the swipe area; its first child marks the hand's place
    engine::Ref<engine::RectTransform> PointerSwipe;
    engine::Ref<engine::GameObject> TutorialOverlay; // the dimming layer
    engine::Ref<engine::RectTransform> PointerWobble;
    engine::Ref<engine::RectTransform> ButtonHighlighter;
    glm::vec3 PointerOffset{0.f};
    float ActivateAfterSeconds = 1.f;
    engine::Ref<engine::GameObject> TapToContinue;
    std::vector<PulseKey> PulseCurve{{0.f, 1.f}, {0.5f, 1.15f}, {1.f, 1.f}};
    float PulseSpeed = 1.f;
    // The objective marker's animator, enabled while its step flashes it.
    engine::Ref<engine::Animator> ObjectiveMarkerAnimator;

    // the HUD controls, in the order of `interactables`
    engine::Ref<engine::GameObject> FloatingJoystick, Joystick, FightMode, SwitchMeleeToHand, SwitchMeleeToWeapon,
        WeaponSwitch, Hand_Attack, Hand_SK1, Hand_SK2, Melee_Attack, Melee_SK1, Melee_SK2, Evade, Block, Rest;

    std::vector<engine::Ref<engine::GameObject>> interactables;
    std::vector<engine::Ref<engine::GameObject>> activeObjects;
    engine::Ref<engine::GameObject> currentTutorialInteractable;
    engine::Ref<TButton> interactableBtn;
    bool activePulse = false;
    bool hold = false; // the switch-to-weapon button stays disabled
    std::function<void()> OnRestButtonActive;
    bool CheckRestButtonActive = false;
    float Timer_ = 0.f;
    bool ObjectiveMarkerFlashing = false;
    engine::Ref<engine::Transform> highlightedButton, lastParent;
    int siblingIndex = 0;

    TutorialUIManager();
    void Start() override;
    void Update() override;

    // steps (the tutorial handler)
    void ShowTutorial(const TutorialData& data, engine::GameObject* interactable);
    void ShowTutorial(const TutorialData& data, float timer);
    void TutorialTaskComplete();
    void RefreshActiveObjectList();
    void EnableActiveObjects(bool on);
    // Calls `callback` once the rest button has shown for RestButtonShownFor s without a break.
    void EvaluateRestButton(std::function<void()> callback);

    // Raises the hub's OnTutorialTaskComplete.
    void OnTaskComplete();

    // the overlay's own buttons and animations
    void OnClickTapToContinue();
    void EnableTapToContinue();
    void HighlightElement(engine::Animator* animator, bool on);
    void HoldWeaponSwitch(bool on) { hold = on; }

    // The curve's value at `t`, repeating after its last key.
    static float EvaluatePulse(const std::vector<PulseKey>& curve, float t);

private:
    void ShowText(const TutorialData& data);
    void ActivateOverlay(engine::GameObject* control);
    void SetPointer(engine::GameObject* control);
    void OnLookAroundDone();
    void StartPulse();
    engine::Routine PulseSequence(engine::Ref<engine::GameObject> target);
    engine::Routine TapToContinueSequence();

    // The lifted control's layout under its own parent, put back when it returns.
    struct Layout {
        glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, anchoredPosition{0.f}, sizeDelta{100.f}, pivot{0.5f};
    } liftedLayout_;
    bool subscribedPress_ = false;
    bool subscribedDrag_ = false;
};
