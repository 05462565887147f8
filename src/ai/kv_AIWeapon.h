#pragma once
// The enemy's weapon holder (the kit's bot weapon): picks which of the enemy's weapons it
// carries, shows that weapon's model and tells the animator its kind. It does no attacking
// of its own; the brain attacks through the combat framework.
#include <string>
#include <vector>

#include "ai/EnemyHooks.h"
#include "engine/Object.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/kv_GunInfo.h"

namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
class Transform;
} // namespace engine
class kv_AIShooterAgent;

class kv_AIShooterWeapon : public kv_RoomBehaviour, public IEnemyWeapon {
public:
    struct AIWeapon {
        std::string Name;
        int GunID = 0;
        int Bullets = 30;
        float AttackRate = 3.f;
        float Damage = 20.f;
        std::string BulletName = "Bullet";
        engine::Ref<engine::GameObject> WeaponObject;
        engine::Ref<engine::Transform> FirePoint;
        engine::Ref<engine::ParticleSystem> MuzzleFlash;
        engine::AudioClip FireAudio;
        std::vector<engine::AudioClip> ReloadAudio;

        // The settings asset's definition for GunID; null without the asset.
        const kv_GunInfo* Info() const;
    };

    static constexpr const char* SyncAIWeaponRpc = "SyncAIWeapon";
    // Bare hands: the kind the enemy fights with when it carries nothing.
    static constexpr GunType BareHands = GunType::Knife;

    std::vector<AIWeapon> m_AIWeapons;
    int WeaponID = -1;
    int bullets = 0;
    bool isFiring = false; // the campaign's enemies never fire
    float attackTime = 0.f;
    engine::Ref<engine::Animator> Anim;
    engine::Ref<kv_AIShooterAgent> AI;

    kv_AIShooterWeapon();
    void Awake() override;
    void Start() override;

    // Applies the weapon choice (the remote call "SyncAIWeapon").
    void SyncAIWeapon(int ID);
    // The weapon in hand; null for bare hands (an empty list, or before the choice).
    const AIWeapon* CurrentWeapon() const;
    void OnDeath();

    // IEnemyWeapon
    GunType CurrentWeaponType() const override;
    engine::GameObject* CurrentWeaponObject() const override;
    void StopWeaponRoutines() override { OnDeath(); }

private:
    bool hasWeapon_ = false;
};
