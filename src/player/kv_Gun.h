#pragma once
// A weapon object under the player character, one per weapon id. The melee game uses its
// durability wrappers and set-up; the shooter side (knife strokes, the quick knife and
// grenade, ammunition pick-ups, the phone's fire and reload buttons, the crosshair look of
// the weapon shown) is the kit's, reached by the weapons manager and the match flow.
#include <functional>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/media/Audio.h"
#include "engine/Routine.h"
#include "framework/match/ShakerPresent.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/SettingsRecords.h"
#include "framework/settings/kv_GunInfo.h"

class WeaponDurability;
class kv_UCrosshair;

class kv_GunBase : public kv_UpdatableBehaviour {
public:
    kv_GunInfo Info;
    int GunID = 0;
    int bulletsLeft = 0;
    bool isAiming = false;
    bool isFiring = false;
};

class kv_Gun : public kv_GunBase {
    KV_UPDATABLE(kv_Gun)
public:
    engine::AudioClip WeaponBreakSound;
    engine::Ref<WeaponDurability> _weaponDurability;
    bool canBeTakenWhenIsEmpty = false;
    int bulletsPerClip = 30;
    int numberOfClips = 3;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    bool canAim = false;
    float hideTime = 1.f; // length of the weapon's hide animation

    // shooter side
    static constexpr const char* FireState = "Fire";
    static constexpr const char* DrawState = "Draw";
    static constexpr const char* KnifeResetMethod = "ResetKnifeStroke";
    static constexpr const char* DrawDoneMethod = "OnDrawDone";
    static constexpr const char* ReloadMethod = "Reload";
    static constexpr float KnifeStrokeTime = 0.5f;
    static constexpr float ReloadDelay = 0.2f;
    // Strokes one catch-up may play however small the fire rate is.
    static constexpr int MaxStrokesPerCall = 8;
    engine::AudioClip TakeSound, FireSound, DryFireSound, ReloadSound;
    engine::Ref<engine::AudioSource> Source;
    engine::Ref<engine::Animator> m_Animator; // the weapon's own animations ("Draw", "Fire")
    int maxNumberOfClips = 10;
    bool AutoReload = true;
    bool isReloading = false;
    bool inReloadMode = false;
    bool CanAuto = true, CanSemi = true, CanSingle = true;
    bool CanFire = false;
    bool m_enable = true;
    bool isBursting = false;
    bool grenadeFired = false;
    bool alreadyKnife = false;
    float nextFireTime = 0.f; // game time
    std::string FireTypeText;
    ShakerPresent shakerPresent;
    engine::Ref<kv_UCrosshair> Crosshair;

    kv_Gun();

    // The definition's fire rate has passed since the last shot.
    bool FireRatePassed() const;
    // One knife stroke (catching up on the strokes due); the stroke animation's length, 0 without one.
    float Knife_Fire(bool quickFire);
    // The quick knife and the quick grenade of the weapons manager: `callBack` once done, then
    // the weapon hides.
    void IEFastKnife(std::function<void()> callBack);
    void FastGrenadeFire(std::function<void()> callBack);
    void GrenadeFire(bool quickFire);
    void OnPickUpAmmo(int bullets, int t_clips, int projectiles);
    // Phone fire and reload buttons.
    void OnFire();
    void OnReload();
    void Reload();
    // Key B: the next fire kind the selector allows.
    void SwitchFireSelector();
    // The crosshair look of a weapon kind: knives, grenades, the rest.
    static int CrosshairLookOf(GunType type);

    void OnEnable() override;
    void OnDisable() override;

    // durability
    bool IsDurabilityOver() const;
    void ReduceDurabillity(int damage);
    void ThrowWeaponIfDurabilityIsOver();
    int GetCurrentDurability() const; // -1 without a counter
    void OverrideDurability(int v);
    void PlayWeaponBreakSFX();

    // set-up
    void Setup(bool initial);
    void Initialized();
    // Stops aiming and firing; returns the hide time.
    float DisableWeapon(bool isFastKill);

private:
    void KnifeStroke();
    void ResetKnifeStroke();
    void OnDrawDone();
    void OnKitAmmo(int bullets, int clips, int projectiles) { OnPickUpAmmo(bullets, clips, projectiles); }
    void OnRoundEnd() { m_enable = false; }
    void PlayClip(const engine::AudioClip& clip);
    // Plays `state` of the weapon's animator; its length, 0 without the animator or state.
    float PlayAnimation(const char* state);
    void RefreshHud();
    engine::Routine FastKnifeSequence(std::function<void()> callBack);
    engine::Routine FastGrenadeSequence(std::function<void()> callBack);

    bool initialized_ = false;
};
