/*
 * Runs the HUD's notification bar, ammo texts and low-health vignette. Messages enter a queue, and
 * LateUpdate starts one coroutine at a time that takes the oldest, grows the bar, holds it and
 * shrinks it again; a flag keeps the next message waiting until then. The vignette is a second
 * coroutine that runs until its own flag is cleared, so both effects share their state with
 * OnDisable, which resets it when they are cut short.
 */
#include "frontend/hud/kv_PlayerUIBank.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "frontend/hud/HudText.h"
#include "frontend/texts/kv_GameTexts.h"
#include "player/kv_Gun.h"

namespace {

void SetScale(engine::GameObject* go, float scale) {
    if (go) go->transform()->localScale = glm::vec3(scale);
}

void SetText(engine::Text* label, const std::string& text, engine::Color colour) {
    if (!label) return;
    label->text = text;
    label->color = colour;
}

// The bare hands and the breakable melee weapons have no ammunition to show.
bool IsMelee(GunType type) {
    return type == GunType::Knife || type == GunType::Danda || type == GunType::Axe || type == GunType::Pipe;
}

} // namespace

void kv_PlayerUIBank::Start() {
    CanPushNextNotification = true;
    if (engine::GameObject* flash = FlashHeartBeat.get()) flash->SetActive(false);
    if (engine::GameObject* bar = NotificationBar.get()) bar->SetActive(false);
}

engine::Text* kv_PlayerUIBank::BarText() const {
    engine::GameObject* bar = NotificationBar.get();
    // The child count is tested before GetChild(0), so a bar without children yields null and its
    // message plays with no text.
    if (!bar || bar->transform()->childCount() == 0) return nullptr;
    return bar->transform()->GetChild(0)->GetComponent<engine::Text>();
}

std::string kv_PlayerUIBank::ShownNotification() const {
    const engine::GameObject* bar = NotificationBar.get();
    const engine::Text* text = BarText();
    return bar && bar->activeSelf() && text ? text->text : std::string();
}

void kv_PlayerUIBank::PushNotification(const std::string& message, bool stackRepeatativeMessage) {
    // The queue and the bar hold upper-cased text, so the duplicate check must compare the
    // converted form; "Saved" and "SAVED" count as the same message.
    const std::string text = hudtext::UpperCaseKeepingTags(message);
    if (!stackRepeatativeMessage) {
        if (std::find(messages.begin(), messages.end(), text) != messages.end()) return;
        if (ShownNotification() == text) return;
    }
    messages.push_back(text);
}

void kv_PlayerUIBank::OnDisable() {
    // Hiding the bank stops its sequences: the bar closes and the queue can go on later.
    if (!CanPushNextNotification) {
        if (engine::GameObject* bar = NotificationBar.get()) bar->SetActive(false);
        CanPushNextNotification = true;
    }
    // The pulse cannot clear its own colour once stopped. Resetting the flag also lets a later
    // ToggleLowHealthVignette(true) pass its check and start again.
    if (lowHealthVignetteEnabled) {
        lowHealthVignetteEnabled = false;
        if (engine::Image* vignette = RedVignette.get()) vignette->color.a = 0.f;
    }
}

void kv_PlayerUIBank::LateUpdate() {
    if (!messages.empty() && CanPushNextNotification) StartRoutine(NotificationSequence());
}

engine::Routine kv_PlayerUIBank::NotificationSequence() {
    // The flag is lowered here and raised in the last step; in between LateUpdate leaves the queue
    // alone.
    CanPushNextNotification = false;
    // The text is copied before the erase, which would leave a reference to the front element
    // invalid.
    const std::string text = messages.front();
    messages.erase(messages.begin());
    engine::GameObject* bar = NotificationBar.get();
    if (bar) {
        SetScale(bar, 0.f);
        bar->SetActive(true);
    }
    if (engine::Text* label = BarText()) label->text = text;
    // Both sides are upper-cased because the queued text already is. A message containing the
    // phrase stays for 5 seconds instead of 3.
    const bool checkpoint = hudtext::UpperCase(text).find(hudtext::UpperCase(CheckpointText)) != std::string::npos;
    const float hold = checkpoint ? CheckpointNotificationSeconds : NotificationSeconds;
    // Grows and shrinks on real time, one step at each frame's end; holds on game time.
    for (float t = 0.f; t < NotificationScaleSeconds;) {
        co_await engine::WaitForEndOfFrame{};
        t += engine::Time::unscaledDeltaTime();
        // At t = 0.1 of 0.2 seconds the scale is 0.5; the cap absorbs a long frame. The bar is
        // fetched again after each wait because it may be gone by then.
        SetScale(NotificationBar.get(), std::min(1.f, t / NotificationScaleSeconds));
    }
    co_await engine::WaitForSeconds{hold};
    for (float t = 0.f; t < NotificationScaleSeconds;) {
        co_await engine::WaitForEndOfFrame{};
        t += engine::Time::unscaledDeltaTime();
        SetScale(NotificationBar.get(), std::max(0.f, 1.f - t / NotificationScaleSeconds));
    }
    if (engine::GameObject* shown = NotificationBar.get()) shown->SetActive(false);
    CanPushNextNotification = true;
}

void kv_PlayerUIBank::UpdateWeaponState(const kv_Gun& gun) {
    // Melee weapons return early in white, so their dashes never take a colour left by a nearly
    // empty clip.
    if (IsMelee(gun.Info.Type)) {
        SetText(AmmoText.get(), "--", engine::Color::white());
        SetText(ClipText.get(), "/ --", engine::Color::white());
        return;
    }
    // A clip of no bullets reads as empty rather than dividing by zero.
    const float fraction = gun.bulletsPerClip > 0 ? static_cast<float>(gun.bulletsLeft) / gun.bulletsPerClip : 0.f;
    // 15 bullets in a clip of 30 sample the gradient at 0.5, and the reserve clips share that
    // colour.
    const engine::Color colour = AmmoTextColorGradient.Evaluate(fraction);
    SetText(AmmoText.get(), std::to_string(gun.bulletsLeft), colour);
    SetText(ClipText.get(), kv_GameTexts::Format("/ {0}", {std::to_string(gun.numberOfClips)}), colour);
}

void kv_PlayerUIBank::ToggleLowHealthVignette(bool enable) {
    // Only a change of state acts, so callers may repeat the same value without restarting the
    // pulse.
    if (enable && !lowHealthVignetteEnabled) {
        lowHealthVignetteEnabled = true;
        // A pulse told to stop ends at its next step; until then it simply goes on.
        if (!pulse_.IsRunning()) pulse_ = StartRoutine(LowHealthPulse());
    } else if (!enable && lowHealthVignetteEnabled) {
        lowHealthVignetteEnabled = false;
    }
}

engine::Routine kv_PlayerUIBank::LowHealthPulse() {
    for (float t = 0.f;;) {
        co_await engine::WaitForEndOfFrame{};
        engine::Image* vignette = RedVignette.get();
        // The flag is tested after the wait and before the colour is written, so a stopped pulse
        // leaves the vignette transparent.
        if (!lowHealthVignetteEnabled) {
            if (vignette) vignette->color.a = 0.f;
            co_return;
        }
        t += engine::Time::unscaledDeltaTime();
        // The sine is shifted from -1..1 to 0..1. Starting at t = 0 the alpha is near 0.5, and at
        // rate 5 one pulse lasts about 1.26 seconds.
        if (vignette) vignette->color.a = (std::sin(VignettePulseRate * t) + 1.f) / 2.f;
    }
}
