/*
 * Binds the HUD component classes to the engine's component registry under string names, and their
 * members to field names. Registration is one long run of chained calls against a shared registry
 * object, with no branches and no result to check. Most entries are plain member pointers; the
 * post-processing profile goes through a conversion function instead, because it is given by name
 * and has to be loaded.
 */
#include "frontend/hud/HudTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "frontend/hud/FadeEffect.h"
#include "frontend/hud/HudWidgets.h"
#include "frontend/hud/kv_KillCamUI.h"
#include "frontend/hud/kv_PlayerUIBank.h"
#include "frontend/hud/kv_TeamDeathMatchUI.h"
#include "frontend/hud/kv_UIReferences.h"
#include "frontend/hud/kv_WeaponLoadoutUI.h"
#include "campaign/CutSceneModuleHandler.h"
#include "player/TouchWeaponSwitcher.h"

// The strings are the lookup keys while the member pointers are checked by the compiler, so
// renaming a member breaks the build but a changed string does not. Keep both sides of a line in
// step, including unusual spellings.
void RegisterHudTypes() {
    auto& r = engine::ComponentRegistry::Get();
    // The notification queue and the two state flags of the bank are left out on purpose of this
    // list: they are run-time state that begins from the member initialisers and is changed by the
    // bank's own methods.
    r.Register<kv_PlayerUIBank>("kv_PlayerUIBank")
        .Field("PlayerUICanvas", &kv_PlayerUIBank::PlayerUICanvas)
        .Field("PickUpUI", &kv_PlayerUIBank::PickUpUI)
        .Field("PickUpIconUI", &kv_PlayerUIBank::PickUpIconUI)
        .Field("KillZoneUI", &kv_PlayerUIBank::KillZoneUI)
        .Field("AmmoUI", &kv_PlayerUIBank::AmmoUI)
        .Field("MaxKillsUI", &kv_PlayerUIBank::MaxKillsUI)
        .Field("SpeakerIcon", &kv_PlayerUIBank::SpeakerIcon)
        .Field("DamageIndicator", &kv_PlayerUIBank::DamageIndicator)
        .Field("PlayerStateIcon", &kv_PlayerUIBank::PlayerStateIcon)
        .Field("SniperScope", &kv_PlayerUIBank::SniperScope)
        .Field("RedVignette", &kv_PlayerUIBank::RedVignette)
        .Field("FlashHeartBeat", &kv_PlayerUIBank::FlashHeartBeat)
        .Field("HeartIcon", &kv_PlayerUIBank::HeartIcon)
        .Field("StaminaIcon", &kv_PlayerUIBank::StaminaIcon)
        .Field("HealthBar", &kv_PlayerUIBank::HealthBar)
        .Field("StaminaBar", &kv_PlayerUIBank::StaminaBar)
        .Field("AmmoText", &kv_PlayerUIBank::AmmoText)
        .Field("ClipText", &kv_PlayerUIBank::ClipText)
        .Field("HealthText", &kv_PlayerUIBank::HealthText)
        .Field("StaminaText", &kv_PlayerUIBank::StaminaText)
        .Field("TimeText", &kv_PlayerUIBank::TimeText)
        .Field("FireTypeText", &kv_PlayerUIBank::FireTypeText)
        .Field("PickUpText", &kv_PlayerUIBank::PickUpText)
        .Field("DamageAlpha", &kv_PlayerUIBank::DamageAlpha)
        .Field("LoadoutUI", &kv_PlayerUIBank::LoadoutUI)
        .Field("AmmoTextColorGradient", &kv_PlayerUIBank::AmmoTextColorGradient)
        .Field("NotificationBar", &kv_PlayerUIBank::NotificationBar);

    // Show and HideDetails test these references before using them, so a panel may leave some of
    // them unset and still show the rest.
    r.Register<kv_KillCamUI>("kv_KillCamUI")
        .Field("DetailsBox", &kv_KillCamUI::DetailsBox)
        .Field("DetailsBar", &kv_KillCamUI::DetailsBar)
        .Field("KillerNameText", &kv_KillCamUI::KillerNameText)
        .Field("KillerHealthText", &kv_KillCamUI::KillerHealthText)
        .Field("GunNameText", &kv_KillCamUI::GunNameText)
        .Field("GunImage", &kv_KillCamUI::GunImage)
        .Field("KillCamSpectatingText", &kv_KillCamUI::KillCamSpectatingText);

    // KillFeedIcons depends on its order: GetCustomIconIndex returns a position in it and
    // SendKillMessage reads an entry back by position, so moving entries changes which name a
    // given number shows. The player bank is not bound here, because PlayerUI() searches the
    // children for it on first use.
    r.Register<kv_UIReferences>("kv_UIReferences")
        .Field("pauseUI", &kv_UIReferences::pauseUI)
        .Field("controls", &kv_UIReferences::controls)
        .Field("optionsCanvas", &kv_UIReferences::optionsCanvas)
        .Field("FinalFadeAlpha", &kv_UIReferences::FinalFadeAlpha)
        .Field("RespawnCountText", &kv_UIReferences::RespawnCountText)
        .Field("KillCamUI", &kv_UIReferences::KillCamUI)
        .Field("controller", &kv_UIReferences::controller)
        .Field("cutSceneModule", &kv_UIReferences::cutSceneModule)
        .Field("FinalUI", &kv_UIReferences::FinalUI)
        .Field("FinalUIText", &kv_UIReferences::FinalUIText)
        .Field("FinalWinnerText", &kv_UIReferences::FinalWinnerText)
        .Field("FinalCountText", &kv_UIReferences::FinalCountText)
        .Field("WaitingPlayersText", &kv_UIReferences::WaitingPlayersText)
        .Field("SpawnProtectionText", &kv_UIReferences::SpawnProtectionText)
        .Field("WeaponSwitcherWidget", &kv_UIReferences::WeaponSwitcherWidget)
        .Field("QualityDropdown", &kv_UIReferences::QualityDropdown)
        .Field("AnisoDropdown", &kv_UIReferences::AnisoDropdown)
        .Field("VolumeSlider", &kv_UIReferences::VolumeSlider)
        .Field("SensitivitySlider", &kv_UIReferences::SensitivitySlider)
        .Field("SensitivityAimSlider", &kv_UIReferences::SensitivityAimSlider)
        .Field("FovSlider", &kv_UIReferences::FovSlider)
        .Field("IMVToggle", &kv_UIReferences::IMVToggle)
        .Field("IMHToggle", &kv_UIReferences::IMHToggle)
        .Field("FrameRateToggle", &kv_UIReferences::FrameRateToggle)
        .Field("MotionBlurToogle", &kv_UIReferences::MotionBlurToogle)
        .Field("MuteVoiceToggle", &kv_UIReferences::MuteVoiceToggle)
        .Field("PushToTalkToggle", &kv_UIReferences::PushToTalkToggle)
        .Field("useMotionBlur", &kv_UIReferences::useMotionBlur)
        .Field("Scoreboard", &kv_UIReferences::Scoreboard)
        .Field("ScoreboardText", &kv_UIReferences::ScoreboardText)
        .Field("AutoTeamPanel", &kv_UIReferences::AutoTeamPanel)
        .Field("MatchInformation", &kv_UIReferences::MatchInformation)
        .Field("RoomCamera", &kv_UIReferences::RoomCamera)
        .Field("FrameRateCounter", &kv_UIReferences::FrameRateCounter)
        .Field("KillFeedText", &kv_UIReferences::KillFeedText)
        .Field("KillFeedIcons", &kv_UIReferences::KillFeedIcons);

    // This strip is reached through the bank's LoadoutUI field, by way of
    // kv_UIReferences::ChangeWeapon; with that field unset, weapon changes are passed over.
    r.Register<kv_WeaponLoadoutUI>("kv_WeaponLoadoutUI")
        .Field("BackRect", &kv_WeaponLoadoutUI::BackRect)
        .Field("SlotsGroups", &kv_WeaponLoadoutUI::SlotsGroups)
        .Field("Alpha", &kv_WeaponLoadoutUI::Alpha);
    // The two trigger names are constants of the class, not fields, so they cannot be set per
    // instance.
    r.Register<FadeEffect>("FadeEffect").Field("image", &FadeEffect::image).Field("anim", &FadeEffect::anim);
    // Team1UI and Team2UI are lists, so any number of graphics can take a team's colour when the
    // panel shows up. An empty list simply colours nothing.
    r.Register<kv_TeamDeathMatchUI>("kv_TeamDeathMatchUI")
        .Field("Content", &kv_TeamDeathMatchUI::Content)
        .Field("Team1ScoreText", &kv_TeamDeathMatchUI::Team1ScoreText)
        .Field("Team2ScoreText", &kv_TeamDeathMatchUI::Team2ScoreText)
        .Field("Team1UI", &kv_TeamDeathMatchUI::Team1UI)
        .Field("Team2UI", &kv_TeamDeathMatchUI::Team2UI);
    // The profile is held by shared pointer and described by a resource name, so a Property with a
    // conversion function stands in for a Field.
    r.Register<kv_PostProcessEffects>("kv_PostProcessEffects")
        .Property<std::string>("processProfile", [](kv_PostProcessEffects& c, const std::string& name) {
            // The assignment drops this component's share of any earlier profile. If the load
            // yields null, OnPostEffect returns early and the switches have no effect.
            c.processProfile = engine::Resources::Load<engine::PostProcessProfile>(name);
        });
    // With none of these set, the class defaults apply: team All, colouring on, name writing off,
    // upper-casing on. An unset graphic is looked up on the component's own object when it is
    // enabled.
    r.Register<kv_GraphicTeamColor>("kv_GraphicTeamColor")
        .Field("team", &kv_GraphicTeamColor::team)
        .Field("applyColor", &kv_GraphicTeamColor::applyColor)
        .Field("applyTeamName", &kv_GraphicTeamColor::applyTeamName)
        .Field("toUpper", &kv_GraphicTeamColor::toUpper)
        .Field("graphic", &kv_GraphicTeamColor::graphic);
    // The gradient is stored by value in each bar, unlike the slider and fill, which are
    // references. Without a slider SetProgressValue does nothing; without a fill the bar still
    // moves but no picture is coloured.
    r.Register<GenericProgressBar>("GenericProgressBar")
        .Field("slider", &GenericProgressBar::slider)
        .Field("gradient", &GenericProgressBar::gradient)
        .Field("fill", &GenericProgressBar::fill);
}
