#pragma once
// The on-screen movement sticks and the finger blocker. A stick turns a drag inside its
// background into a 2-D input of at most unit length; the floating stick moves under the
// finger that touches it and claims that finger, so the look-drag pad leaves it alone.
//
// Our screen-space canvases map pixels one to one onto the screen, so the original's
// canvas scale factor and render camera drop out of the arithmetic.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "player/PlayerHooks.h"

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

class CustomJoystick : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
public:
    float handleRange = 1.f;
    float deadZone = 0.f;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    engine::Ref<engine::RectTransform> background;
    engine::Ref<engine::RectTransform> handle;
    engine::Ref<engine::RectTransform> baseRect;
    engine::Ref<engine::Canvas> canvas;
    glm::vec2 input{0.f};

    // The input, snapped to -1, 0 or 1 on an axis with snapping.
    float Horizontal() const;
    float Vertical() const;
    glm::vec2 Direction() const { return {Horizontal(), Vertical()}; }

    void Start() override;
    // A press is the first drag step.
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    // Zero input, handle at the centre.
    void ResetPosition();
    // Where a screen point lies as an anchored position of the background inside `baseRect`.
    glm::vec2 ScreenPointToAnchoredPosition(glm::vec2 screenPosition) const;

private:
    enum class SnapAxis { Horizontal, Vertical };
    float SnapFloat(float value, SnapAxis snapAxis) const;
};

// The movement stick the character controller reads.
class CustomFloatingJoystick : public CustomJoystick, public IMovementStick {
public:
    // The press still held when the stick was switched off; released when it is switched on again.
    std::optional<engine::PointerEventData> lastEventData;
    bool returnToOriginalPositionOnUp = false;
    engine::Color NormalColor = engine::Color::white();
    engine::Color PressColor = engine::Color::white();
    engine::Ref<engine::Image> stickImage;
    engine::Ref<engine::Image> backImage;
    float Duration = 1.f; // seconds of real time for the colour cross-fades
    glm::vec2 _originalAnchoredPosition{0.f};

    float Horizontal() const override { return CustomJoystick::Horizontal(); }
    float Vertical() const override { return CustomJoystick::Vertical(); }
    bool IsFloatingJoystick() const override { return true; }

    void Start() override;
    void OnEnable() override;
    // Focus changes reach us as the application's pause.
    void OnApplicationPause(bool paused) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

private:
    void FadeImages(engine::Color target);
};

// Claims the fingers that press it (and releases them on lift), so a HUD area does not
// also turn the camera.
class kv_TouchBloquer : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
};

// Claims a finger in the touch hub's list, or releases it; a finger already claimed, or
// not claimed, is only warned about. Nothing happens without a hub.
void ClaimTouch(int fingerId);
void ReleaseTouch(int fingerId);
