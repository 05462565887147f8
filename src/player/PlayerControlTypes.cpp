/*
 * Describes the player's touch widgets, touch HUD, camera director, animation driver and shooter
 * parts to the engine's component registry, so scene data can name them and fill their fields.
 * RegisterPlayerControlTypes hands one registry to five helpers in turn. Within a helper, enums
 * and structs are registered ahead of the components that hold them. Ordinary members go through
 * Field; events and the footstep library need decoders of their own, because what the scene stores
 * for them differs from the member's type.
 */
#include "player/PlayerControlTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/ui/Event.h"
#include "player/CineCameraController.h"
#include "player/TouchButtons.h"
#include "player/TouchJoystick.h"
#include "player/TouchPad.h"
#include "player/TouchWeaponSwitcher.h"
#include "player/kv_PlayerAnimations.h"
#include "player/kv_AutoWeaponFire.h"
#include "player/kv_Bullet.h"
#include "player/kv_Gun.h"
#include "player/kv_ShooterParts.h"
#include "player/kv_UCrosshair.h"
#include "player/kv_TouchHelper.h"
#include "player/kv_TouchHelperExtended.h"

namespace {

// An event field takes its designer bindings.
template <class T, class... A>
void EventField(engine::FieldTable<T>& table, const std::string& key, engine::Event<A...> T::*member) {
    // The member pointer is captured by value, so the decoder still works after EventField has
    // returned. Decoding writes to the event's persistentCalls and touches no other part of the
    // event.
    table.Custom(key, [member](T& obj, const engine::Json& j, engine::DecodeContext& ctx) {
        engine::DecodeValue(j, (obj.*member).persistentCalls, ctx);
    });
}

// Registers the joysticks, buttons and drag areas. The two enums come first because axisOptions
// and ButtonState::state are read by these names.
void RegisterTouchWidgets(engine::ComponentRegistry& r) {
    r.RegisterEnum<AxisOptions>({{"Both", AxisOptions::Both}, {"Horizontal", AxisOptions::Horizontal}, {"Vertical", AxisOptions::Vertical}});
    using Selection = kv_TouchAndHoldButton::SelectionState;
    r.RegisterEnum<Selection>({{"Normal", Selection::Normal}, {"Pressed", Selection::Pressed}, {"Disabled", Selection::Disabled}});

    // The fields are put on the type's own table before either registration, so CustomJoystick,
    // and CustomFloatingJoystick through Base, share one list. A field added here serves both
    // sticks.
    engine::FieldsOf<CustomJoystick>()
        .Field("handleRange", &CustomJoystick::handleRange)
        .Field("deadZone", &CustomJoystick::deadZone)
        .Field("axisOptions", &CustomJoystick::axisOptions)
        .Field("snapX", &CustomJoystick::snapX)
        .Field("snapY", &CustomJoystick::snapY)
        .Field("background", &CustomJoystick::background)
        .Field("handle", &CustomJoystick::handle);
    r.Register<CustomJoystick>("CustomJoystick");
    // Lists just the fields the floating stick adds; Base brings in handleRange, deadZone and the
    // other inherited ones. Without it those would have to be repeated here.
    r.Register<CustomFloatingJoystick>("CustomFloatingJoystick")
        .Base<CustomJoystick>()
        .Field("returnToOriginalPositionOnUp", &CustomFloatingJoystick::returnToOriginalPositionOnUp)
        .Field("NormalColor", &CustomFloatingJoystick::NormalColor)
        .Field("PressColor", &CustomFloatingJoystick::PressColor)
        .Field("stickImage", &CustomFloatingJoystick::stickImage)
        .Field("backImage", &CustomFloatingJoystick::backImage)
        .Field("Duration", &CustomFloatingJoystick::Duration);
    r.Register<kv_TouchBloquer>("kv_TouchBloquer");

    // The sprites and current state of a button are a nested struct, registered under a name that
    // includes the outer class. It comes before the button because buttonState below is of this
    // type.
    r.RegisterStruct<kv_TouchAndHoldButton::ButtonState>("kv_TouchAndHoldButton/ButtonState")
        .Field("normalState", &kv_TouchAndHoldButton::ButtonState::normalState)
        .Field("pressedState", &kv_TouchAndHoldButton::ButtonState::pressedState)
        .Field("disabledState", &kv_TouchAndHoldButton::ButtonState::disabledState)
        .Field("image", &kv_TouchAndHoldButton::ButtonState::image)
        .Field("state", &kv_TouchAndHoldButton::ButtonState::state);
    // The reference matters: the three event bindings below have to land in the registered table,
    // and a copy would leave them out of it.
    auto& hold = r.Register<kv_TouchAndHoldButton>("kv_TouchAndHoldButton")
                     .Field("interactable", &kv_TouchAndHoldButton::interactable)
                     .Field("buttonState", &kv_TouchAndHoldButton::buttonState)
                     .Field("requiredHoldTimer", &kv_TouchAndHoldButton::requiredHoldTimer)
                     .Field("image", &kv_TouchAndHoldButton::image);
    // The string is the key in scene data and the pointer picks the event, so a mismatched pair
    // would attach designer bindings to the wrong event without any compile error.
    EventField(hold, "OnTapAndHoldEnable", &kv_TouchAndHoldButton::OnTapAndHoldEnable);
    EventField(hold, "OnTapAndHoldInDisable", &kv_TouchAndHoldButton::OnTapAndHoldInDisable);
    EventField(hold, "OnShortClick", &kv_TouchAndHoldButton::OnShortClick);

    // Held by reference for the same reason as the hold button above: onLongPress is added to the
    // table after the plain fields.
    auto& longPress = r.Register<kv_holdButton>("kv_holdButton")
                          .Field("interactable", &kv_holdButton::interactable)
                          .Field("durationThreshold", &kv_holdButton::durationThreshold);
    EventField(longPress, "onLongPress", &kv_holdButton::onLongPress);
    r.Register<kv_TouchCoolDown>("kv_TouchCoolDown").Field("coolDownTime", &kv_TouchCoolDown::coolDownTime);
    auto& touchButton = r.Register<TButton>("TButton");
    EventField(touchButton, "PointerDownEvent", &TButton::PointerDownEvent);
    EventField(touchButton, "PointerDragEvent", &TButton::PointerDragEvent);
    // Registered by name alone: scene data can ask for the component, but no field of it is bound
    // here.
    r.Register<kv_TouchPad>("kv_TouchPad");
    // With a single event to bind, the table returned by Register is passed straight on instead of
    // being kept in a variable.
    EventField(r.Register<InputDragArea>("InputDragArea"), "OnDeltaChange", &InputDragArea::OnDeltaChange);
    r.Register<IgnoreUiRaycastWhenInactive>("IgnoreUiRaycastWhenInactive");
}

// Registers the crosshair, the two touch hub components and the weapon switcher. WeaponHolder has
// to be known before the switcher, whose weaponHolders are made of it.
void RegisterTouchHud(engine::ComponentRegistry& r) {
    using C = kv_UCrosshair;
    r.Register<C>("kv_UCrosshair")
        .Field("ScaleLerp", &C::ScaleLerp)
        .Field("RotationSpeed", &C::RotationSpeed)
        .Field("OnFireScaleRate", &C::OnFireScaleRate)
        .Field("OnCrouchReduce", &C::OnCrouchReduce)
        .Field("Duration", &C::Duration)
        .Field("IncreaseAmount", &C::IncreaseAmount)
        .Field("HitMarkerColor", &C::HitMarkerColor)
        .Field("Crosshairs", &C::Crosshairs)
        .Field("RootContent", &C::RootContent)
        .Field("HitMarkerRoot", &C::HitMarkerRoot)
        .Field("Block", &C::Block);
    r.Register<kv_TouchHelper>("kv_TouchHelper")
        .Field("PushToTalkButton", &kv_TouchHelper::PushToTalkButton)
        .Field("fistModeUI", &kv_TouchHelper::fistModeUI)
        .Field("meleeModeUI", &kv_TouchHelper::meleeModeUI)
        .Field("coolDown_EvadeBtn", &kv_TouchHelper::coolDown_EvadeBtn)
        .Field("Chat", &kv_TouchHelper::Chat);
    using X = kv_TouchHelperExtended;
    // Skills 1 and 2 appear in two sets, one plain and one with "_Weapon", and each set has a
    // button, a fill and a cooldown. A further skill would need all three entries in both sets to
    // be filled from the scene in the same way.
    r.Register<X>("kv_TouchHelperExtended")
        .Field("Evade_Btn", &X::Evade_Btn)
        .Field("Attack_Btn", &X::Attack_Btn)
        .Field("WeaponAttack_Btn", &X::WeaponAttack_Btn)
        .Field("Skill_1_Btn", &X::Skill_1_Btn)
        .Field("Skill_1_Fill", &X::Skill_1_Fill)
        .Field("Skill_2_Btn", &X::Skill_2_Btn)
        .Field("Skill_2_Fill", &X::Skill_2_Fill)
        .Field("Skill_1_Weapon_Btn", &X::Skill_1_Weapon_Btn)
        .Field("Skill_1_Weapon_Fill", &X::Skill_1_Weapon_Fill)
        .Field("Skill_2_Weapon_Btn", &X::Skill_2_Weapon_Btn)
        .Field("Skill_2_Weapon_Fill", &X::Skill_2_Weapon_Fill)
        .Field("RestButton", &X::RestButton)
        .Field("MoveControls", &X::MoveControls)
        .Field("CombatControls", &X::CombatControls)
        .Field("WeaponInventory", &X::WeaponInventory)
        .Field("HandIcon", &X::HandIcon)
        .Field("MeleeIcon", &X::MeleeIcon)
        .Field("RestButtonFill", &X::RestButtonFill)
        .Field("JoystickControls", &X::JoystickControls)
        .Field("Skill_1_Cooldown", &X::Skill_1_Cooldown)
        .Field("Skill_2_Cooldown", &X::Skill_2_Cooldown)
        .Field("Skill_1_Weapon_Cooldown", &X::Skill_1_Weapon_Cooldown)
        .Field("Skill_2_Weapon_Cooldown", &X::Skill_2_Weapon_Cooldown);

    // The key "durabalitySlider" has to keep this spelling, because scene data is matched against
    // the string. Correcting it here alone would leave the slider unbound in scenes that use the
    // present key.
    r.RegisterStruct<WeaponHolder>("WeaponHolder")
        .Field("panel", &WeaponHolder::panel)
        .Field("weaponIcon", &WeaponHolder::weaponIcon)
        .Field("holdButton", &WeaponHolder::holdButton)
        .Field("toggleButton", &WeaponHolder::toggleButton)
        .Field("durabalitySlider", &WeaponHolder::durabalitySlider)
        .Field("fillImage", &WeaponHolder::fillImage)
        .Field("SlotImage", &WeaponHolder::SlotImage)
        .Field("selected", &WeaponHolder::selected)
        .Field("unselected", &WeaponHolder::unselected);
    r.Register<kv_WeaponSwitcherWidgetScript>("kv_WeaponSwitcherWidgetScript")
        .Field("ColorGradient", &kv_WeaponSwitcherWidgetScript::ColorGradient)
        .Field("weaponHolders", &kv_WeaponSwitcherWidgetScript::weaponHolders);
}

// Works from the inside out: the shake event names, then the struct that has an Event, then the
// controller that holds the shake properties.
void RegisterCamera(engine::ComponentRegistry& r) {
    // Each entry pairs a text with an enumerator, so the order of this list sets no numeric value.
    // The numbers come from the enum itself.
    r.RegisterEnum<eCameraState>({{"ActionCamera", eCameraState::ActionCamera},
                                  {"CombatCamera", eCameraState::CombatCamera},
                                  {"SlowMotionCamera", eCameraState::SlowMotionCamera},
                                  {"RestingCamera", eCameraState::RestingCamera},
                                  {"CutsceneCamera", eCameraState::CutsceneCamera}});
    // These are the same five names as in CameraShakeKind of PlayerHooks.h, so a kind added to one
    // enum needs a look at the other and at this list.
    r.RegisterEnum<CameraShakeEvent>({{"MeleeHit", CameraShakeEvent::MeleeHit},
                                      {"DamageTaken", CameraShakeEvent::DamageTaken},
                                      {"SprintingFootStep", CameraShakeEvent::SprintingFootStep},
                                      {"Explosion", CameraShakeEvent::Explosion},
                                      {"WalkingFootStep", CameraShakeEvent::WalkingFootStep}});
    r.RegisterStruct<CameraShakeProperties>("CameraShakeProperties")
        .Field("Event", &CameraShakeProperties::Event)
        .Field("AmplitudeGain", &CameraShakeProperties::AmplitudeGain)
        .Field("FrequencyGain", &CameraShakeProperties::FrequencyGain)
        .Field("TimeEnvelop", &CameraShakeProperties::TimeEnvelop);
    using C = CineCameraController;
    // CombatCamera, ActionCamera and the other three camera keys here are fields of the
    // controller. They share their spelling with the eCameraState names above but are looked up
    // separately, as keys of this component and not as enum values.
    r.Register<C>("CineCameraController")
        .Field("CineCam", &C::CineCam)
        .Field("CombatCamera", &C::CombatCamera)
        .Field("ActionCamera", &C::ActionCamera)
        .Field("RestingCamera", &C::RestingCamera)
        .Field("SlowMotionCamera", &C::SlowMotionCamera)
        .Field("CutsceneCamera", &C::CutsceneCamera)
        .Field("ImpulseSource", &C::ImpulseSource)
        .Field("m_CameraShakeProperties", &C::m_CameraShakeProperties)
        .Field("ZoomedOutActionCamFOV", &C::ZoomedOutActionCamFOV)
        .Field("ZoomedInCombatCamFOV", &C::ZoomedInCombatCamFOV)
        .Field("RegainSpeedDelay", &C::RegainSpeedDelay);
}

// Registers bullets, projectiles, guns and the data for arms and weapon bob. It mixes three kinds
// of entry: components, plain structs, and one animator state behaviour that goes to a different
// registry.
void RegisterShooterParts(engine::ComponentRegistry& r) {
    r.Register<kv_Bullet>("kv_Bullet").Field("HittableLayers", &kv_Bullet::HittableLayers).Field("Trail", &kv_Bullet::Trail);
    // Needed before kv_Projectile, whose m_Type is read by these names.
    r.RegisterEnum<ProjectileType>(
        {{"Grenade", ProjectileType::Grenade}, {"Molotov", ProjectileType::Molotov}, {"Smoke", ProjectileType::Smoke}});
    // "TimeToExploit" is the key that scene data has to use, whatever the word suggests; it
    // follows the member's spelling.
    r.Register<kv_Projectile>("kv_Projectile")
        .Field("m_Type", &kv_Projectile::m_Type)
        .Field("OnHit", &kv_Projectile::OnHit)
        .Field("TimeToExploit", &kv_Projectile::TimeToExploit)
        .Field("speed", &kv_Projectile::speed)
        .Field("explosion", &kv_Projectile::explosion);
    r.Register<kv_ProjectileBurst>("kv_ProjectileBurst");
    r.Register<kv_AutoWeaponFire>("kv_AutoWeaponFire")
        .Field("WaitToFireTime", &kv_AutoWeaponFire::WaitToFireTime)
        .Field("ViewRange", &kv_AutoWeaponFire::ViewRange)
        .Field("SniperRangeMultiplier", &kv_AutoWeaponFire::SniperRangeMultiplier)
        .Field("BarUI", &kv_AutoWeaponFire::BarUI)
        .Field("BarImage", &kv_AutoWeaponFire::BarImage)
        .Field("PlayerCamera", &kv_AutoWeaponFire::PlayerCamera);
    r.Register<kv_NetworkGun>("kv_NetworkGun")
        .Field("LocalGun", &kv_NetworkGun::LocalGun)
        .Field("Bullet", &kv_NetworkGun::Bullet)
        .Field("MuzzleFlash", &kv_NetworkGun::MuzzleFlash)
        .Field("DesactiveOnOffAmmo", &kv_NetworkGun::DesactiveOnOffAmmo)
        .Field("LeftHandPosition", &kv_NetworkGun::LeftHandPosition)
        .Field("Source", &kv_NetworkGun::Source)
        .Field("WeaponID", &kv_NetworkGun::WeaponID);
    // This type is attached to animator states and not to game objects, so it is registered with
    // StateMachineBehaviour instead of r. The factory builds a new instance on each call, so two
    // states that ask for one do not share its data.
    engine::StateMachineBehaviour::RegisterType("kv_AnimatorReloadEvent",
                                                [] { return std::make_shared<kv_AnimatorReloadEvent>(); });
    using M = kv_FPArmsMaterial::TeamMaterial;
    // Nested in kv_FPArmsMaterial but registered under the short name "TeamMaterial", without the
    // outer class that ButtonState carries in its name. Another struct registered as
    // "TeamMaterial" would compete for the same name.
    r.RegisterStruct<M>("TeamMaterial")
        .Field("ArmsMaterial", &M::ArmsMaterial)
        .Field("Team1Texture", &M::Team1Texture)
        .Field("Team2Texture", &M::Team2Texture);
    r.RegisterStruct<kv_FPArmsMaterial>("kv_FPArmsMaterial")
        .Field("materialColorPropertyName", &kv_FPArmsMaterial::materialColorPropertyName)
        .Field("ArmsMaterials", &kv_FPArmsMaterial::ArmsMaterials);
    using B = kv_WeaponBobSettings;
    // Plain data, hence RegisterStruct and not Register. Walk and run have separate entries for
    // speed, tilt, oscillation and lerp, so tuning one gait leaves the other as it was.
    r.RegisterStruct<B>("kv_WeaponBobSettings")
        .Field("WalkSpeedMultiplier", &B::WalkSpeedMultiplier)
        .Field("RunSpeedMultiplier", &B::RunSpeedMultiplier)
        .Field("EulerZAmount", &B::EulerZAmount)
        .Field("RunEulerZAmount", &B::RunEulerZAmount)
        .Field("EulerXAmount", &B::EulerXAmount)
        .Field("RunEulerXAmount", &B::RunEulerXAmount)
        .Field("idleBobbingSpeed", &B::idleBobbingSpeed)
        .Field("WalkOscillationAmount", &B::WalkOscillationAmount)
        .Field("RunOscillationAmount", &B::RunOscillationAmount)
        .Field("WalkLerpSpeed", &B::WalkLerpSpeed)
        .Field("RunLerpSpeed", &B::RunLerpSpeed);
}

// The library struct comes first because the animation component refers to such a library by asset
// name.
void RegisterAnimationDriver(engine::ComponentRegistry& r) {
    // Also registered with the footstep hook; the same fields either way.
    r.RegisterStruct<kv_FootStepsLibrary>("kv_FootStepsLibrary")
        .Field("m_FootstepSounds", &kv_FootStepsLibrary::m_FootstepSounds)
        .Field("DirtStepSounds", &kv_FootStepsLibrary::DirtStepSounds)
        .Field("WatertepSounds", &kv_FootStepsLibrary::WatertepSounds)
        .Field("MetalStepSounds", &kv_FootStepsLibrary::MetalStepSounds);
    using A = kv_PlayerAnimations;
    r.Register<A>("kv_PlayerAnimations")
        .Field("m_Update", &A::m_Update)
        .Field("m_animator", &A::m_animator)
        .Custom("FootStepLibrary",
                [](A& a, const engine::Json& j, engine::DecodeContext& ctx) {
                    // The scene gives the name of an asset here, not the library's contents. Any
                    // other kind of value is reported through the context, and the early return
                    // leaves FootStepLibrary as it was.
                    if (!j.is_string()) return ctx.WrongType("name of a footstep library asset");
                    // Load turns the name into the library asset, whose sound lists are described
                    // by the struct registered above.
                    a.FootStepLibrary = engine::Resources::Load<kv_FootStepsLibrary>(j.get<std::string>());
                })
        .Field("FootStepVolume", &A::FootStepVolume)
        .Field("lerpValueSpeed", &A::lerpValueSpeed);
}

} // namespace

// The five helpers write to the same registry that RegisterPlayerCombatTypes uses. A new group of
// types needs its own call here, since the helpers are local to this file and cannot be reached
// from elsewhere.
void RegisterPlayerControlTypes() {
    auto& r = engine::ComponentRegistry::Get();
    RegisterTouchWidgets(r);
    RegisterTouchHud(r);
    RegisterCamera(r);
    RegisterAnimationDriver(r);
    RegisterShooterParts(r);
}
