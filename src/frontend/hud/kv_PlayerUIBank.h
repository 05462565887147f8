#pragma once
// The player HUD bank under the level's UI root: the notification bar with its queue, the
// ammo texts of the weapon state, the pulsing red low-health vignette, and the widgets the
// player's health, stamina, weapons and touch controls write into.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "framework/settings/SettingsRecords.h"
#include "player/kv_TouchHelperHooks.h"

class kv_Gun;
class kv_WeaponLoadoutUI;

class kv_PlayerUIBank : public engine::Component, public IHudNotificationBar {
public:
    // widgets, set in the scene
    engine::Ref<engine::GameObject> PlayerUICanvas, PickUpUI, PickUpIconUI, KillZoneUI, AmmoUI, MaxKillsUI, SpeakerIcon,
        DamageIndicator, PlayerStateIcon, SniperScope, FlashHeartBeat;
    engine::Ref<engine::Image> RedVignette, HeartIcon, StaminaIcon;
    engine::Ref<engine::Slider> HealthBar, StaminaBar;
    engine::Ref<engine::Text> AmmoText, ClipText, HealthText, StaminaText, TimeText, FireTypeText, PickUpText;
    engine::Ref<engine::CanvasGroup> DamageAlpha;
    engine::Ref<kv_WeaponLoadoutUI> LoadoutUI;
    ::ColorGradient AmmoTextColorGradient;
    engine::Ref<engine::GameObject> NotificationBar; // its first child's text shows the message

    // state
    std::vector<std::string> messages; // the queue, oldest first
    bool CanPushNextNotification = true;
    bool lowHealthVignetteEnabled = false;

    static constexpr float NotificationSeconds = 3.f;
    static constexpr float CheckpointNotificationSeconds = 5.f;
    static constexpr float NotificationScaleSeconds = 0.2f;
    static constexpr const char* CheckpointText = "Checkpoint Reached";
    static constexpr float VignettePulseRate = 5.f;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    // Queues the message upper-cased; without `stackRepeatativeMessage` a text already queued
    // or on the bar is dropped.
    void PushNotification(const std::string& message, bool stackRepeatativeMessage) override;
    void UpdateWeaponState(const kv_Gun& gun);
    void ToggleLowHealthVignette(bool enable);

    // The text on the bar; "" while it is hidden.
    std::string ShownNotification() const;

private:
    engine::Routine NotificationSequence();
    engine::Routine LowHealthPulse();
    engine::Text* BarText() const;

    engine::RoutineHandle pulse_;
};
