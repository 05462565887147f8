#pragma once
// The local player's weapon slots. In the melee game slot 0 is always the bare hands and
// slots 1..N the melee weapons picked up, restored from a checkpoint or kept over a
// respawn. The ids and remaining durabilities of slots 1..N live in static lists that
// outlive the character, so a respawned character gets the same weapons back.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "combat/FighterRoles.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/WeaponTypes.h"
#include "player/kv_Gun.h"

class kv_GunPickUpManager;
class kv_PlayerNetwork;

class kv_GunManager : public kv_UpdatableBehaviour, public Velqo::Framework::Combat::IHeldWeaponSource {
    KV_UPDATABLE(kv_GunManager)
public:
    static constexpr int HandsGunId = 5;
    static constexpr int SlotCount = 4; // slots of the shooter modes

    std::vector<engine::Ref<kv_Gun>> AllGuns;
    // Slots reference objects of AllGuns, so two slots with the same id share one object.
    std::vector<engine::Ref<kv_Gun>> PlayerEquip = std::vector<engine::Ref<kv_Gun>>(SlotCount);
    std::optional<kv_PlayerClassLoadout> m_AssaultClass, m_EngineerClass, m_ReconClass, m_SupportClass, m_BrawlerClass;
    int currentWeaponIndex = 0;
    float SwichTime = 1.f;
    float PickUpTime = 2.5f;
    ChangeWeaponStyle changeWeaponStyle = ChangeWeaponStyle::HideAndDraw;
    engine::Ref<kv_Gun> CurrentGun;
    bool CanSwich = true;
    engine::Ref<engine::Animator> HeadAnimator;
    engine::Ref<engine::Transform> TrowPoint;
    engine::AudioClip SwitchFireAudioClip;
    engine::Ref<kv_GunPickUpManager> PUM;
    int PreviousGun = 0;
    bool isFastFire = false;
    engine::Ref<engine::AudioSource> ASource;
    bool isGameStarted = false;
    // Set and cleared by the melee controller while a combat stance plays.
    bool IsMeleeAnimationBeingPlayed = false;
    // Weapon ids of slots 1..N in slot order (the melee game).
    std::vector<int> CustomLoadoutWeapons;

    // Belong to the level, not the character; cleared by the progress record with the level.
    static inline std::vector<int> LastCustomLoadoutWeapons;
    // Durability left in slot k+1 at index k: the truth for slots that share one object.
    static inline std::vector<int> _durabilityOfCustomLoadoutWeapons;
    static inline int _lastMeleeWeaponIndex = -1;

    static constexpr const char* ChangeSequenceRoutine = "ChangeWeaponSequence";
    static constexpr const char* PickUpSequenceRoutine = "PickUpSequence";

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

    // switching
    void ChangeCurrentWeaponTo(int slot);
    int SwitchNext();
    int SwitchPrevious();
    // True when the result is the bare hands.
    bool SwitchFightModeForBrawler();

    // picking up, throwing, wear
    void PickUpGun(const GunPickUpData& data);
    void ThrwoCurrent(bool autoDestroy);
    void ThrwoCurrent(bool autoDestroy, const glm::vec3& position);
    void ThrowEquipedGunWithId(int gunId, bool autoDestroy, int weaponSlotId);
    void ReduceDurabilityOfCurrentGun(int amount);
    // Slot numbers start at 1; 0 beyond the list.
    int GetCurrentDurabilityOfWeapon(int slot) const;
    static void ResetStaticParams(bool resetLastWeaponIndex);

    // queries
    kv_Gun* GetCurrentWeapon() const;
    int GetCurrentGunID() const;
    GunType GetCurrentWeaponType() const;
    int GetCurrentWeaponIndex() const { return currentWeaponIndex; }
    bool MeleeWeaponEquiped() const;
    bool IsHandCombat() const { return currentWeaponIndex == 0; }
    bool CanPickupWeapon() const;
    bool respwaned() const;
    kv_Gun* GetGunOnListById(int id) const;
    kv_PlayerNetwork* PlayerSync();
    // The object of the weapon in hand, for the slash effects.
    engine::GameObject* HeldWeaponObject() const override;

    // showing and blocking
    void BlockAllWeapons();
    void ReleaseWeapons(bool takeFirst);
    void EnableCurrentWeapon();
    void DisableCurrentWeapon();
    void TakeWeapon(kv_Gun* gun);
    void SaveLoadoutDetails() { LastCustomLoadoutWeapons = CustomLoadoutWeapons; }
    void PlaySound(int id);
    void HeadAnimation(int state, float speed);

private:
    bool IsMeleeGame() const;
    bool SwitchRefused() const;
    bool HasSlot(int slot) const { return slot >= 0 && slot < static_cast<int>(PlayerEquip.size()) && PlayerEquip[slot]; }
    void BuildSlots();
    void DeactivateAllGuns();
    void OnMatchStarted() { isGameStarted = true; }
    // After a slot was removed: back to the remembered weapon slot or to the hands.
    void SwitchAfterRemoval();
    engine::Routine ChangeSequence(int oldSlot, int newSlot);
    engine::Routine PickUpSequence(engine::Ref<kv_Gun> oldGun, engine::Ref<kv_Gun> newGun);

    bool local_ = false;
    engine::Ref<kv_PlayerNetwork> _Sync;
};
