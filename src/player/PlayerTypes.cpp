#include "player/PlayerTypes.h"

#include "combat/CombatTypes.h"
#include "engine/ComponentRegistry.h"
#include "player/WeaponDurability.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_GunPickUp.h"
#include "player/kv_GunPickUpManager.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_PlayerNetwork.h"

const char* PlayerClassName(PlayerClass playerClass) {
    switch (playerClass) {
    case PlayerClass::Assault: return "Assault";
    case PlayerClass::Recon: return "Recon";
    case PlayerClass::Support: return "Support";
    case PlayerClass::Engineer: return "Engineer";
    }
    return "Unknown";
}

void RegisterPlayerTypes() {
    Velqo::Framework::Combat::RegisterCombatTypes();
    auto& r = engine::ComponentRegistry::Get();
    r.RegisterEnum<ChangeWeaponStyle>({{"HideAndDraw", ChangeWeaponStyle::HideAndDraw},
                                       {"CounterStrike", ChangeWeaponStyle::CounterStrike},
                                       {"HideCompletelyAndThenDraw", ChangeWeaponStyle::HideCompletelyAndThenDraw}});
    r.RegisterEnum<DetectMode>({{"Raycast", DetectMode::Raycast}, {"Trigger", DetectMode::Trigger}});
    r.RegisterStruct<kv_PlayerClassLoadout>("kv_PlayerClassLoadout")
        .Field("Primary", &kv_PlayerClassLoadout::Primary)
        .Field("Secondary", &kv_PlayerClassLoadout::Secondary)
        .Field("Perks", &kv_PlayerClassLoadout::Perks)
        .Field("Letal", &kv_PlayerClassLoadout::Letal);
    r.RegisterStruct<GunPickUpInfo>("GunPickUpInfo")
        .Field("Clips", &GunPickUpInfo::Clips)
        .Field("Bullets", &GunPickUpInfo::Bullets)
        .Field("currentDurability", &GunPickUpInfo::currentDurability);

    r.Register<kv_Gun>("kv_Gun")
        .Field("GunID", &kv_Gun::GunID)
        .Field("WeaponBreakSound", &kv_Gun::WeaponBreakSound)
        .Field("canBeTakenWhenIsEmpty", &kv_Gun::canBeTakenWhenIsEmpty)
        .Field("bulletsPerClip", &kv_Gun::bulletsPerClip)
        .Field("numberOfClips", &kv_Gun::numberOfClips)
        .Field("hideTime", &kv_Gun::hideTime);
    r.Register<WeaponDurability>("WeaponDurability").Field("_currentDurability", &WeaponDurability::_currentDurability);

    using Loadout = std::optional<kv_PlayerClassLoadout>;
    auto loadout = [](Loadout kv_GunManager::*member) {
        return [member](kv_GunManager& m, const kv_PlayerClassLoadout& v) { m.*member = v; };
    };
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
    r.Register<kv_GunPickUp>("kv_GunPickUp")
        .Field("GunID", &kv_GunPickUp::GunID)
        .Field("m_DetectMode", &kv_GunPickUp::m_DetectMode)
        .Field("PickupOnCollide", &kv_GunPickUp::PickupOnCollide)
        .Field("AutoDestroy", &kv_GunPickUp::AutoDestroy)
        .Field("DestroyIn", &kv_GunPickUp::DestroyIn)
        .Field("Info", &kv_GunPickUp::Info);
    r.Register<kv_GunPickUpManager>("kv_GunPickUpManager")
        .Field("ForceImpulse", &kv_GunPickUpManager::ForceImpulse)
        .Field("weaponPickupSound", &kv_GunPickUpManager::weaponPickupSound);
    r.Register<kv_PlayerNetwork>("kv_PlayerNetwork");
    r.Register<kv_PlayerHealthManager>("kv_PlayerHealthManager")
        .Field("health", &kv_PlayerHealthManager::health)
        .Field("maxHealth", &kv_PlayerHealthManager::maxHealth);
}
