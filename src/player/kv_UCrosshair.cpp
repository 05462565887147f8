/*
 * Resizes the chosen crosshair look each frame and pulses a hit marker through a coroutine. Awake
 * records the sizes the looks have in the scene, and these stay the reference for shots, aiming
 * and crouching. Change picks the look, OnFire pushes currentSize_ outward, and Update eases it
 * back to the target for the current stance. The hit marker keeps its own size, alpha and
 * progress, apart from the look.
 */
#include "player/kv_UCrosshair.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SessionState.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/kv_GameData.h"

namespace {
engine::Ref<kv_UCrosshair>& CachedInstance() {
    static engine::SessionValue<engine::Ref<kv_UCrosshair>> instance{{}};
    return instance.get();
}

bool ShowCrosshairSetting() {
    const kv_GameData* data = kv_GameData::Instance();
    return data && data->showCrosshair;
}
} // namespace

kv_UCrosshair* kv_UCrosshair::Instance() {
    auto& cached = CachedInstance();
    if (cached) return cached.get();
    const std::vector<kv_UCrosshair*> all = engine::FindObjectsOfType<kv_UCrosshair>(true);
    if (all.empty()) {
        engine::Debug::LogWarning(NoneLog);
        return nullptr;
    }
    // With several, the first one found is cached, so later calls return it without searching or
    // warning again. When none is found nothing is cached, and the next call searches anew.
    if (all.size() > 1) engine::Debug::LogWarning(SeveralLog);
    cached = all.front();
    return cached.get();
}

bool kv_UCrosshair::InBrawler() { return kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER; }

void kv_UCrosshair::Awake() {
    lookSizes_.clear();
    // An empty slot still gets a zero size, so that an index means the same look in lookSizes_ and
    // in Crosshairs.
    for (const auto& look : Crosshairs) lookSizes_.push_back(look ? look->sizeDelta : glm::vec2(0.f));
    if (HitMarkerRoot) hitMarkerStart_ = HitMarkerRoot->sizeDelta;
}

void kv_UCrosshair::OnEnable() {
    m_HitAlpha = 0.f;
    ApplyHitAlpha();
    // The campaign hides it whatever the setting says, also before the game manager's first Show.
    SetContentVisible(ShowCrosshairSetting() && !InBrawler());
}

// The campaign check comes before Block, so a blocked crosshair is still hidden there. Elsewhere
// Block freezes the visibility, and with the setting off neither a show nor a hide request changes
// it.
void kv_UCrosshair::Show(bool show) {
    if (InBrawler()) {
        SetContentVisible(false);
        return;
    }
    if (Block) return;
    if (ShowCrosshairSetting()) SetContentVisible(show);
}

void kv_UCrosshair::SetContentVisible(bool visible) {
    if (RootContent) RootContent->gameObject()->SetActive(visible);
}

bool kv_UCrosshair::IsContentVisible() const { return RootContent && RootContent->gameObject()->activeSelf(); }

void kv_UCrosshair::Change(int id) {
    if (id < 0 || id >= static_cast<int>(Crosshairs.size())) {
        engine::Debug::LogWarning(BadLookLog);
        return;
    }
    for (size_t i = 0; i < Crosshairs.size(); ++i)
        if (Crosshairs[i]) Crosshairs[i]->gameObject()->SetActive(static_cast<int>(i) == id);
    currentCross = id;
    // Starts from the new look's own size, so widening left over from the previous look is not
    // carried across.
    if (static_cast<size_t>(id) < lookSizes_.size()) currentSize_ = lookSizes_[static_cast<size_t>(id)];
}

// Null until Change has chosen a look, because currentCross starts at -1. Firing, aiming,
// crouching and Update do nothing then.
engine::RectTransform* kv_UCrosshair::Look() const {
    if (!RootContent || currentCross < 0 || currentCross >= static_cast<int>(Crosshairs.size())) return nullptr;
    return Crosshairs[static_cast<size_t>(currentCross)].get();
}

void kv_UCrosshair::OnFire() {
    engine::RectTransform* look = Look();
    if (!look) return;
    const float now = engine::Time::time();
    // With a rate of 0.1, shots at 0.00, 0.05 and 0.12 seconds widen the look on the first and
    // third only.
    if (now - lastFireTime_ < OnFireScaleRate) return;
    lastFireTime_ = now;
    const glm::vec2 base = lookSizes_[static_cast<size_t>(currentCross)];
    currentSize_ += base * FireWidening;
    look->sizeDelta = currentSize_;
}

void kv_UCrosshair::OnAim(bool aim) {
    if (Look()) isAim = aim;
}

void kv_UCrosshair::OnCrouch(bool crouch) {
    if (Look()) isCrouch = crouch;
}

void kv_UCrosshair::Update() {
    engine::RectTransform* look = Look();
    if (!look) return;
    glm::vec2 target = lookSizes_[static_cast<size_t>(currentCross)];
    if (isAim) target *= AimScale;
    // A look 40 wide aims at 20, and at 12 when also crouching. The lower bound stops a small look
    // from getting a negative size.
    if (isCrouch) target = glm::max(target - glm::vec2(OnCrouchReduce), glm::vec2(0.f));
    // At ScaleLerp 5 a frame of 0.02 seconds closes a tenth of the gap. A frame of 0.3 seconds
    // would give 1.5, and the clamp makes it land on the target instead of overshooting.
    const float t = std::clamp(engine::Time::deltaTime() * ScaleLerp, 0.f, 1.f);
    currentSize_ = glm::mix(currentSize_, target, t);
    look->sizeDelta = currentSize_;
}

void kv_UCrosshair::OnHit() {
    if (!HitMarkerRoot) return;
    // The running pulse is stopped before the shared state is reset, otherwise two coroutines
    // would advance the same hitDuration.
    StopRoutine(HitMarkerRoutine);
    hitDuration = 0.f;
    HitMarkerRoot->sizeDelta = hitMarkerStart_;
    m_HitAlpha = 1.f;
    ApplyHitAlpha();
    StartRoutine(HitMarkerRoutine, HitMarker());
}

glm::vec2 kv_UCrosshair::HitMarkerSize() const { return HitMarkerRoot ? HitMarkerRoot->sizeDelta : glm::vec2(0.f); }

void kv_UCrosshair::ApplyHitAlpha() {
    if (!HitMarkerRoot) return;
    if (auto* group = HitMarkerRoot->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = m_HitAlpha;
}

engine::Routine kv_UCrosshair::HitMarker() {
    while (hitDuration < 1.f) {
        co_await engine::NextFrame{};
        if (!HitMarkerRoot) co_return;
        // The mix starts from the value already reached, so the change begins slowly and gathers
        // pace: with factors 0, 0.25 and 0.5 the alpha goes 1, 0.75, 0.375.
        HitMarkerRoot->sizeDelta = glm::mix(HitMarkerRoot->sizeDelta, glm::vec2(IncreaseAmount), hitDuration);
        m_HitAlpha = glm::mix(m_HitAlpha, 0.f, hitDuration);
        ApplyHitAlpha();
        // A marker without a length ends at once rather than dividing by zero.
        hitDuration = Duration > 0.f ? hitDuration + engine::Time::unscaledDeltaTime() / Duration : 1.f;
    }
}
