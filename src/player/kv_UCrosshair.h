#pragma once
// The kit crosshair, one per scene: the chosen look, its per-frame scale (widened by shots,
// narrowed while aiming or crouching), and the hit marker that pulses when the local player
// lands a hit. The campaign (BRAWLER) never shows it; its hit marker still runs.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "framework/match/MatchHooks.h"
#include "player/PlayerHooks.h"

class kv_UCrosshair : public engine::Component, public IMatchCrosshair, public ICrosshair {
public:
    static constexpr const char* SeveralLog =
        "There are 2 or more cross hair in this scene, if you use multiple cross hair, get the reference manually "
        "instead of by singleton!";
    static constexpr const char* NoneLog = "There are not an cross hair in this scene!";
    static constexpr const char* BadLookLog = "the id is more bigger that cross hair list length!";
    static constexpr const char* HitMarkerRoutine = "HitMarker";
    // A shot widens the look by this part of its own size.
    static constexpr float FireWidening = 0.25f;
    // Aiming draws the look in to this part of its size.
    static constexpr float AimScale = 0.5f;

    float ScaleLerp = 5.f;
    float RotationSpeed = 2.f;
    float OnFireScaleRate = 0.1f;
    float OnCrouchReduce = 8.f;
    float Duration = 1.f;         // hit-marker seconds
    float IncreaseAmount = 25.f;  // hit-marker size it grows to
    engine::Color HitMarkerColor = engine::Color::white();
    std::vector<engine::Ref<engine::RectTransform>> Crosshairs; // the looks, children of RootContent
    engine::Ref<engine::RectTransform> RootContent;
    engine::Ref<engine::RectTransform> HitMarkerRoot;
    bool Block = false;
    bool isAim = false;
    bool isCrouch = false;
    int currentCross = -1;
    float hitDuration = 1.f;
    float m_HitAlpha = 0.f;
    float CrossAlpha = 1.f;

    // The scene's crosshair, found on first use (logged when there are several or none).
    static kv_UCrosshair* Instance();

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void Show(bool show);
    void Change(int id);
    void OnFire();
    void OnAim(bool aim);
    void OnCrouch(bool crouch);
    // Restarts the hit-marker animation.
    void OnHit() override;

    // IMatchCrosshair
    void ShowCrosshair(bool show) override { Show(show); }

    bool IsContentVisible() const;
    // The chosen look's size this frame.
    glm::vec2 CurrentSize() const { return currentSize_; }
    glm::vec2 HitMarkerSize() const;

private:
    static bool InBrawler();
    void SetContentVisible(bool visible);
    engine::RectTransform* Look() const;
    void ApplyHitAlpha();
    engine::Routine HitMarker();

    std::vector<glm::vec2> lookSizes_; // each look's own size, from the scene
    glm::vec2 currentSize_{0.f};
    glm::vec2 hitMarkerStart_{0.f};
    float lastFireTime_ = -1.e9f;
};
