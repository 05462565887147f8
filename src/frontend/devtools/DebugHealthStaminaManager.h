#pragma once
// The level's health and stamina tuning panel of the developer tools: twelve sliders, found
// by object name below it, read the local player's health and stamina values when the panel
// opens and write them back as they move. God mode pins health, stamina and their
// regeneration at 100.
#include <array>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Slider.h"

class kv_PlayerHealthManager;
class kv_StaminaManager;

class DebugHealthStaminaManager : public engine::Component {
public:
    static constexpr const char* ContentHolderName = "ContentHolder";
    static constexpr float GodModeValue = 100.f;
    static constexpr size_t SliderCount = 12;

    engine::Ref<engine::GameObject> contentHolder;
    bool GodMode = true;

    DebugHealthStaminaManager();
    void Start() override;

    void ToggleDebugMenu();

    void OnDebugHeathUpdate(float value);
    void OnDebugStaminaUpdate(float value);
    void OnDebugHealthRegenRateUpdate(float value);
    void OnDebugStaminaRegenRateUpdate(float value);
    void OnDebugTapUpdate(float value);
    void OnDebugTapWeaponUpdate(float value);
    void OnDebugHoldUpdate(float value);
    void OnDebugHoldWeaponUpdate(float value);
    void OnDebugSkill1Update(float value);
    void OnDebugSkill1WeaponUpdate(float value);
    void OnDebugSkill2Update(float value);
    void OnDebugSkill2WeaponUpdate(float value);

    // The slider of that object name; null when the panel has none.
    engine::Slider* SliderNamed(const char* name) const;

private:
    void FindParts();
    void FillSliders();
    // The local player's managers; null without a spawned player.
    static kv_PlayerHealthManager* PlayerHealth();
    static kv_StaminaManager* PlayerStamina();
    // Sets the stamina manager's value that slider `slider` stands for.
    static void SetStaminaValue(size_t slider, float value);
    float Pinned(float value) const { return GodMode ? GodModeValue : value; }

    std::array<engine::Ref<engine::Slider>, SliderCount> sliders_;
    bool found_ = false;
};
