/*
 * Describes the player's enums, structs and components to the engine's component registry by
 * pairing text names with C++ types and members. RegisterPlayerTypes is the way in: it runs the
 * combat, match, seam and trigger registrations, fetches the registry, passes it to RegisterBody
 * and RegisterSkins, then adds the weapon types itself. Within a function, enums and structs go in
 * ahead of the components. Plain members are bound by pointer to member, while loaded assets and
 * optional loadouts go through small setter lambdas. PlayerClassName stands apart and only turns a
 * class value into text.
 */
#include "player/PlayerTypes.h"

#include "combat/CombatTypes.h"
#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "framework/match/MatchRegistration.h"
#include "framework/triggers/TriggerTypes.h"
#include "player/FootStep.h"
#include "player/GruntSoundLib.h"
#include "player/PlayerComponentsInfo.h"
#include "player/PlayerSeams.h"
#include "player/SkinComponent.h"
#include "player/WeaponEffect.h"
#include "player/WeaponPickupWorldUI.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_FootStepsLibrary.h"
#include "player/kv_JumpPlatform.h"
#include "player/kv_Ladder.h"
#include "player/kv_KillCam.h"
#include "player/kv_StaminaComponent.h"
#include "player/kv_StaminaManager.h"
#include "player/WeaponDurability.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_GunPickUp.h"
#include "player/kv_GunPickUpManager.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_PlayerNetwork.h"

// Returns string literals, which last for the whole run, so callers may keep the pointer and must
// not free it.
const char* PlayerClassName(PlayerClass playerClass) {
    switch (playerClass) {
    case PlayerClass::Assault: return "Assault";
    case PlayerClass::Recon: return "Recon";
    case PlayerClass::Support: return "Support";
    case PlayerClass::Engineer: return "Engineer";
    }
    // Reached by a value that matches no case, including a number cast to the enum from outside
    // its range. Callers therefore get printable text instead of null, and control does not run
    // off the end of a function that must return a value.
    return "Unknown";
}

namespace {

// Designer assets referred to by name from a component's field.
template <class Asset, class C>
auto AssetByName(std::shared_ptr<const Asset> C::*member) {
    // Both template arguments are deduced from the pointer: &H::gruntSoundLib makes C the health
    // manager and Asset the type its shared pointer refers to. The lambda captures the member
    // pointer by value, so it stays valid after this function returns. When called, it loads the
    // asset by name and assigns it, which releases the object's hold on the asset it had before.
    return [member](C& c, const std::string& name) { c.*member = engine::Resources::Load<Asset>(name); };
}

// Covers movement, footsteps, health, kill cam, network and stamina. The registry comes in by
// reference, so the entries land in the same registry that RegisterPlayerTypes goes on filling.
void RegisterBody(engine::ComponentRegistry& r) {
    // Each name is paired with its enumerator explicitly, so reordering the enum does not shift
    // the names. C++ does not add new enumerators to this list, so a new state needs its own pair
    // here.
    r.RegisterEnum<PlayerState>({{"Idle", PlayerState::Idle}, {"Walking", PlayerState::Walking},
                                 {"Running", PlayerState::Running}, {"Crouching", PlayerState::Crouching},
                                 {"Jumping", PlayerState::Jumping}, {"Climbing", PlayerState::Climbing},
                                 {"Sliding", PlayerState::Sliding}, {"Resting", PlayerState::Resting}});
    using FPC = kv_FirstPersonController;
    // CameraType is nested in the controller, so it is registered separately, ahead of the
    // controller's cameraType field.
    r.RegisterEnum<FPC::CameraType>({{"MouseLook", FPC::CameraType::MouseLook}, {"CineCamera", FPC::CameraType::CineCamera}});
    // The strings are independent of the member pointers. Renaming a member stops this code
    // compiling until the pointer is updated, but the string keeps its old text, and that text is
    // what the registry receives. Odd spellings such as WatertepSounds appear in both places, so a
    // change to one has to be weighed against data that uses the other.
    r.RegisterStruct<kv_FootStepsLibrary>("kv_FootStepsLibrary")
        .Field("m_FootstepSounds", &kv_FootStepsLibrary::m_FootstepSounds)
        .Field("DirtStepSounds", &kv_FootStepsLibrary::DirtStepSounds)
        .Field("WatertepSounds", &kv_FootStepsLibrary::WatertepSounds)
        .Field("MetalStepSounds", &kv_FootStepsLibrary::MetalStepSounds);
    // Registered ahead of the health manager, whose damageShakerPresent field is bound further
    // down in this function.
    r.RegisterStruct<ShakerPresent>("ShakerPresent")
        .Field("Name", &ShakerPresent::Name)
        .Field("Magnitude", &ShakerPresent::Magnitude)
        .Field("Roughness", &ShakerPresent::Roughness)
        .Field("FadeInTime", &ShakerPresent::FadeInTime)
        .Field("FadeOutTime", &ShakerPresent::FadeOutTime);
    // MinimumX and MaximumX are two independent entries with no range rule attached here, so
    // keeping them in order is up to whoever sets the values.
    r.RegisterStruct<kv_MouseLook>("kv_MouseLook")
        .Field("XSensitivity", &kv_MouseLook::XSensitivity)
        .Field("YSensitivity", &kv_MouseLook::YSensitivity)
        .Field("clampVerticalRotation", &kv_MouseLook::clampVerticalRotation)
        .Field("MinimumX", &kv_MouseLook::MinimumX)
        .Field("MaximumX", &kv_MouseLook::MaximumX)
        .Field("smooth", &kv_MouseLook::smooth)
        .Field("smoothTime", &kv_MouseLook::smoothTime);
    r.RegisterStruct<CurveControlledBob>("CurveControlledBob")
        .Field("HorizontalBobRange", &CurveControlledBob::HorizontalBobRange)
        .Field("VerticalBobRange", &CurveControlledBob::VerticalBobRange)
        .Field("VerticaltoHorizontalRatio", &CurveControlledBob::VerticaltoHorizontalRatio);
    r.RegisterStruct<LerpControlledBob>("LerpControlledBob")
        .Field("BobDuration", &LerpControlledBob::BobDuration)
        .Field("BobAmount", &LerpControlledBob::BobAmount);
    r.RegisterStruct<GruntSoundLib>("GruntSoundLib")
        .Field("TakeDamageGrunts", &GruntSoundLib::TakeDamageGrunts)
        .Field("PlayerDeathGrunts", &GruntSoundLib::PlayerDeathGrunts);
    // The calls chain, so one statement describes the whole component and its entries are added in
    // the order written. A pointer to member can only be formed where the member is accessible, so
    // making one of these fields private would stop this code compiling.
    r.Register<FPC>("kv_FirstPersonController")
        .Field("WalkSpeed", &FPC::WalkSpeed)
        .Field("runSpeed", &FPC::runSpeed)
        .Field("TurnSpeed", &FPC::TurnSpeed)
        .Field("crouchSpeed", &FPC::crouchSpeed)
        .Field("slideSpeed", &FPC::slideSpeed)
        .Field("climbSpeed", &FPC::climbSpeed)
        .Field("jumpSpeed", &FPC::jumpSpeed)
        .Field("slideTime", &FPC::slideTime)
        .Field("slideFriction", &FPC::slideFriction)
        .Field("JumpMinRate", &FPC::JumpMinRate)
        .Field("AirControlMultiplier", &FPC::AirControlMultiplier)
        .Field("m_StickToGroundForce", &FPC::m_StickToGroundForce)
        .Field("m_GravityMultiplier", &FPC::m_GravityMultiplier)
        .Field("RunFovEffect", &FPC::RunFovEffect)
        .Field("KeepToCrouch", &FPC::KeepToCrouch)
        .Field("FallDamage", &FPC::FallDamage)
        .Field("SafeFallDistance", &FPC::SafeFallDistance)
        .Field("DeathFallDistance", &FPC::DeathFallDistance)
        .Field("cameraType", &FPC::cameraType)
        .Field("headBobMagnitude", &FPC::headBobMagnitude)
        .Field("m_StepInterval", &FPC::m_StepInterval)
        .Field("m_RunStepInterval", &FPC::m_RunStepInterval)
        .Field("FootStepVolume", &FPC::FootStepVolume)
        .Field("feetPositionOffset", &FPC::feetPositionOffset)
        .Field("mouseLook", &FPC::mouseLook)
        .Field("CameraRoot", &FPC::CameraRoot)
        .Field("m_HeadBob", &FPC::m_HeadBob)
        .Field("m_JumpBob", &FPC::m_JumpBob)
        .Field("jumpSound", &FPC::jumpSound)
        .Field("landSound", &FPC::landSound)
        .Field("slideSound", &FPC::slideSound)
        .Field("FootAudioSource", &FPC::FootAudioSource)
        .Field("audioSource", &FPC::audioSource)
        .Field("CineCam", &FPC::CineCam);
    r.Register<kv_Ladder>("kv_Ladder")
        .Field("CanUse", &kv_Ladder::CanUse)
        .Field("BottomPoint", &kv_Ladder::BottomPoint)
        .Field("TopPoint", &kv_Ladder::TopPoint)
        .Field("TopExitPoint", &kv_Ladder::TopExitPoint)
        .Field("JumpOutCooldown", &kv_Ladder::JumpOutCooldown);
    r.Register<kv_JumpPlatform>("kv_JumpPlatform")
        .Field("JumpForce", &kv_JumpPlatform::JumpForce)
        .Field("JumpSound", &kv_JumpPlatform::JumpSound);
    // FootStepLibrary is a Property of type string because the data gives a name while the member
    // holds a shared pointer. The setter from AssetByName bridges the two by loading the asset.
    r.Register<FootStep>("FootStep")
        .Field("StepSource", &FootStep::StepSource)
        .Property<std::string>("FootStepLibrary", AssetByName(&FootStep::FootStepLibrary));
    // Registered without fields: the registry learns the type and its name but is offered nothing
    // to set.
    r.Register<PlayerComponentsInfo>("PlayerComponentsInfo");

    using H = kv_PlayerHealthManager;
    // health and maxHealth are separate entries, and neither is derived from the other here. The
    // sound library is set by asset name through AssetByName, unlike the plain fields around it.
    r.Register<H>("kv_PlayerHealthManager")
        .Field("health", &H::health)
        .Field("maxHealth", &H::maxHealth)
        .Field("StartRegenerateIn", &H::StartRegenerateIn)
        .Field("damageShakerPresent", &H::damageShakerPresent)
        .Field("RegenerationSpeed", &H::RegenerationSpeed)
        .Field("DeathIconShowTime", &H::DeathIconShowTime)
        .Field("DeathIconPrefab", &H::DeathIconPrefab)
        .Field("DeathIcon", &H::DeathIcon)
        .Field("HealthRegenRateWhileResting", &H::HealthRegenRateWhileResting)
        .Field("LowHealthAlertPercent", &H::LowHealthAlertPercent)
        .Field("BeatRate", &H::BeatRate)
        .Field("HitsSound", &H::HitsSound)
        .Field("InjuredSounds", &H::InjuredSounds)
        .Property<std::string>("gruntSoundLib", AssetByName(&H::gruntSoundLib))
        .Field("KillCamPrefab", &H::KillCamPrefab)
        .Field("BodyManager", &H::BodyManager)
        .Field("ScorePerKill", &H::ScorePerKill)
        .Field("ScorePerHeatShot", &H::ScorePerHeatShot);
    r.Register<kv_KillCam>("kv_KillCam");
    r.Register<kv_PlayerNetwork>("kv_PlayerNetwork").Field("HeadTarget", &kv_PlayerNetwork::HeadTarget);

    r.Register<kv_StaminaComponent>("kv_StaminaComponent").Field("Stamina", &kv_StaminaComponent::Stamina);
    using S = kv_StaminaManager;
    // Action costs come in pairs, one plain and one with Weapon in the name. Tap, hold, two
    // specials and evade make 5 actions and so 10 entries. A new action that follows this pattern
    // needs both a member and an entry for each of the two. The evade pair is spelled Aciton in
    // the members as well as in the strings.
    r.Register<S>("kv_StaminaManager")
        .Field("staminaComponent", &S::staminaComponent)
        .Field("staminaThresholdForMaximumDamage", &S::staminaThresholdForMaximumDamage)
        .Field("staminaIncreaseRateWhenIdlePerSecond", &S::staminaIncreaseRateWhenIdlePerSecond)
        .Field("staminaDecreaseRateWhenPlayerIsWalkingPerSecond", &S::staminaDecreaseRateWhenPlayerIsWalkingPerSecond)
        .Field("staminaDecreaseRateWhenPlayerIsRunningPerSecond", &S::staminaDecreaseRateWhenPlayerIsRunningPerSecond)
        .Field("staminaIncreaseRateWhenRestingPerSecond", &S::staminaIncreaseRateWhenRestingPerSecond)
        .Field("staminaCostForTapAction", &S::staminaCostForTapAction)
        .Field("staminaCostForTapWeaponAction", &S::staminaCostForTapWeaponAction)
        .Field("staminaCostForHoldAction", &S::staminaCostForHoldAction)
        .Field("staminaCostForHoldWeaponAction", &S::staminaCostForHoldWeaponAction)
        .Field("staminaCostForSpecialAction_1", &S::staminaCostForSpecialAction_1)
        .Field("staminaCostForSpecialWeaponAction_1", &S::staminaCostForSpecialWeaponAction_1)
        .Field("staminaCostForSpecialAction_2", &S::staminaCostForSpecialAction_2)
        .Field("staminaCostForSpecialWeaponAction_2", &S::staminaCostForSpecialWeaponAction_2)
        .Field("staminaCostForEvadeAciton", &S::staminaCostForEvadeAciton)
        .Field("staminaCostForEvadeWeaponAciton", &S::staminaCostForEvadeWeaponAciton)
        .Field("minimumPossibleStamina", &S::minimumPossibleStamina)
        .Field("maximumPossibleStamina", &S::maximumPossibleStamina)
        .Field("debugStamina", &S::debugStamina)
        .Field("StaminaColorGradient", &S::StaminaColorGradient)
        .Field("LowStaminaAlertPercent", &S::LowStaminaAlertPercent)
        .Field("StaminaReductionAdjuster", &S::StaminaReductionAdjuster)
        .Field("DisableStaminaCompletely", &S::DisableStaminaCompletely)
        .Field("DisableStaminaForAttackOnly", &S::DisableStaminaForAttackOnly)
        .Field("_staminaIncreaseRateWhileMovingIdlePerSecond", &S::_staminaIncreaseRateWhileMovingIdlePerSecond);
}

// Covers the components that show or place the held weapon and the pickup label.
void RegisterSkins(engine::ComponentRegistry& r) {
    // Axe, club and pipe each have a member of their own, not a slot in a list. A further weapon
    // kind therefore needs a new member and entry here, another in WeaponTransformComponent, and a
    // value in PlayerMeleeComboAnimation's MeleeWeaponValue, which numbers the same three kinds 1
    // to 3.
    r.Register<SkinComponent>("SkinComponent")
        .Field("AxeGameObject", &SkinComponent::AxeGameObject)
        .Field("ClubGameObject", &SkinComponent::ClubGameObject)
        .Field("PipeGameObject", &SkinComponent::PipeGameObject)
        .Field("WeaponManager", &SkinComponent::WeaponManager);
    r.Register<WeaponEffect>("WeaponEffect").Field("Trail", &WeaponEffect::Trail).Field("hitEffect", &WeaponEffect::hitEffect);
    r.Register<WeaponPickupWorldUI>("WeaponPickupWorldUI")
        .Field("weaponNameText", &WeaponPickupWorldUI::weaponNameText)
        .Field("_yOffset", &WeaponPickupWorldUI::_yOffset);
    // Carries the same three kinds as SkinComponent, so the two lists have to grow together.
    r.Register<WeaponTransformComponent>("WeaponTransformComponent")
        .Field("Axe", &WeaponTransformComponent::Axe)
        .Field("Club", &WeaponTransformComponent::Club)
        .Field("Pipe", &WeaponTransformComponent::Pipe);
    r.Register<WithOrWithoutWeaponSkinSwitch>("WithOrWithoutWeaponSkinSwitch")
        .Field("WithWeaponSkin", &WithOrWithoutWeaponSkinSwitch::WithWeaponSkin)
        .Field("WithoutWeaponSkin", &WithOrWithoutWeaponSkinSwitch::WithoutWeaponSkin);
}

} // namespace

// Startup code calls this one function to get the player's types together with the combat, match
// and trigger types they build on. Those three groups and the seams go first, so they are in place
// before a player type is added.
void RegisterPlayerTypes() {
    Velqo::Framework::Combat::RegisterCombatTypes();
    RegisterMatchTypes();
    DeclarePlayerSeams();
    Velqo::Framework::RegisterTriggerTypes(); // the player carries the trigger system's collider marker
    // The reference matters: plain auto would ask for a copy of the registry, and types added to a
    // copy would never reach the shared one.
    auto& r = engine::ComponentRegistry::Get();
    RegisterBody(r);
    RegisterSkins(r);
    // Placed before kv_GunManager, whose changeWeaponStyle field is bound below. The strings are
    // the text form of the styles, so a new style needs a pair here too.
    r.RegisterEnum<ChangeWeaponStyle>({{"HideAndDraw", ChangeWeaponStyle::HideAndDraw},
                                       {"CounterStrike", ChangeWeaponStyle::CounterStrike},
                                       {"HideCompletelyAndThenDraw", ChangeWeaponStyle::HideCompletelyAndThenDraw}});
    r.RegisterEnum<DetectMode>({{"Raycast", DetectMode::Raycast}, {"Trigger", DetectMode::Trigger}});
    // The five class loadouts of kv_GunManager are declared below as properties of this type, so
    // the registry is told here how the struct is made up.
    r.RegisterStruct<kv_PlayerClassLoadout>("kv_PlayerClassLoadout")
        .Field("Primary", &kv_PlayerClassLoadout::Primary)
        .Field("Secondary", &kv_PlayerClassLoadout::Secondary)
        .Field("Perks", &kv_PlayerClassLoadout::Perks)
        .Field("Letal", &kv_PlayerClassLoadout::Letal);
    // Groups the ammunition and wear that go with a pickup, and is registered ahead of
    // kv_GunPickUp and its Info field.
    r.RegisterStruct<GunPickUpInfo>("GunPickUpInfo")
        .Field("Clips", &GunPickUpInfo::Clips)
        .Field("Bullets", &GunPickUpInfo::Bullets)
        .Field("currentDurability", &GunPickUpInfo::currentDurability);

    // CanAuto, CanSemi and CanSingle are three separate entries instead of one choice, so a gun
    // can be given a mix, for example automatic and single without semi.
    r.Register<kv_Gun>("kv_Gun")
        .Field("GunID", &kv_Gun::GunID)
        .Field("WeaponBreakSound", &kv_Gun::WeaponBreakSound)
        .Field("canBeTakenWhenIsEmpty", &kv_Gun::canBeTakenWhenIsEmpty)
        .Field("bulletsPerClip", &kv_Gun::bulletsPerClip)
        .Field("numberOfClips", &kv_Gun::numberOfClips)
        .Field("hideTime", &kv_Gun::hideTime)
        .Field("TakeSound", &kv_Gun::TakeSound)
        .Field("FireSound", &kv_Gun::FireSound)
        .Field("DryFireSound", &kv_Gun::DryFireSound)
        .Field("ReloadSound", &kv_Gun::ReloadSound)
        .Field("Source", &kv_Gun::Source)
        .Field("m_Animator", &kv_Gun::m_Animator)
        .Field("maxNumberOfClips", &kv_Gun::maxNumberOfClips)
        .Field("AmmoType", &kv_Gun::AmmoType)
        .Field("AutoReload", &kv_Gun::AutoReload)
        .Field("CanAuto", &kv_Gun::CanAuto)
        .Field("CanSemi", &kv_Gun::CanSemi)
        .Field("CanSingle", &kv_Gun::CanSingle);
    // Durability is a component of its own, so its value is not among kv_Gun's entries; a pickup
    // has a separate currentDurability in GunPickUpInfo.
    r.Register<WeaponDurability>("WeaponDurability").Field("_currentDurability", &WeaponDurability::_currentDurability);

    using Loadout = std::optional<kv_PlayerClassLoadout>;
    // Builds a setter for one optional loadout member. The inner lambda copies the member pointer,
    // so it still works after this local helper has gone out of scope. Assigning v puts a value
    // into the optional. A class whose property is never set is left untouched, which lets an
    // absent loadout be told apart from one that is present but has blank fields.
    auto loadout = [](Loadout kv_GunManager::*member) {
        return [member](kv_GunManager& m, const kv_PlayerClassLoadout& v) { m.*member = v; };
    };
    // The five class entries use Property because their members are optionals while the registered
    // struct is the plain loadout; the helper above converts between the two. A further class
    // needs its own optional member and a line here.
    r.Register<kv_GunManager>("kv_GunManager")
        .Field("AllGuns", &kv_GunManager::AllGuns)
        .Property<kv_PlayerClassLoadout>("m_AssaultClass", loadout(&kv_GunManager::m_AssaultClass))
        .Property<kv_PlayerClassLoadout>("m_EngineerClass", loadout(&kv_GunManager::m_EngineerClass))
        .Property<kv_PlayerClassLoadout>("m_ReconClass", loadout(&kv_GunManager::m_ReconClass))
        .Property<kv_PlayerClassLoadout>("m_SupportClass", loadout(&kv_GunManager::m_SupportClass))
        .Property<kv_PlayerClassLoadout>("m_BrawlerClass", loadout(&kv_GunManager::m_BrawlerClass))
        .Field("SwichTime", &kv_GunManager::SwichTime)
        .Field("PickUpTime", &kv_GunManager::PickUpTime)
        .Field("changeWeaponStyle", &kv_GunManager::changeWeaponStyle)
        .Field("HeadAnimator", &kv_GunManager::HeadAnimator)
        .Field("TrowPoint", &kv_GunManager::TrowPoint)
        .Field("SwitchFireAudioClip", &kv_GunManager::SwitchFireAudioClip);
    // GunID names the weapon and Info carries its ammunition and wear, so the two are set
    // independently: changing the id here does not adjust the clips or bullets.
    r.Register<kv_GunPickUp>("kv_GunPickUp")
        .Field("GunID", &kv_GunPickUp::GunID)
        .Field("m_DetectMode", &kv_GunPickUp::m_DetectMode)
        .Field("PickupOnCollide", &kv_GunPickUp::PickupOnCollide)
        .Field("AutoDestroy", &kv_GunPickUp::AutoDestroy)
        .Field("DestroyIn", &kv_GunPickUp::DestroyIn)
        .Field("Info", &kv_GunPickUp::Info);
    // The compiler does not check the name string against the type. A block copied from
    // kv_GunPickUp and left with the old name would still compile, so compare the two whenever an
    // entry is added.
    r.Register<kv_GunPickUpManager>("kv_GunPickUpManager")
        .Field("ForceImpulse", &kv_GunPickUpManager::ForceImpulse)
        .Field("weaponPickupSound", &kv_GunPickUpManager::weaponPickupSound);
}
