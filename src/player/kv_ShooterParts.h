#pragma once
// Small pieces of the kit's shooter template that other parts still reach: the weapon as a
// third-person character shows it, the listener on reload animation states, the arms'
// team materials and the weapon bob settings.
#include <memory>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "framework/events/Multicast.h"
#include "framework/match/DamageData.h"
#include "framework/match/MatchTypes.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/kv_PlayerAnimations.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class Transform;
struct AnimatorStateInfo;
} // namespace engine
class kv_Gun;
class kv_PlayerNetwork;

// The weapon on a third-person character; on the local player's copy `LocalGun` is its
// first-person weapon.
class kv_NetworkGun : public engine::Component, public INetworkGunView {
public:
    engine::Ref<kv_Gun> LocalGun;
    engine::Ref<engine::GameObject> Bullet, MuzzleFlash, DesactiveOnOffAmmo;
    engine::Ref<engine::Transform> LeftHandPosition;
    engine::Ref<engine::AudioSource> Source;
    int WeaponID = 0;
    Velqo::Framework::Combat::BulletData m_BulletData;
    engine::Ref<engine::Transform> bulletPosition, bulletRotation;
    engine::Ref<kv_PlayerNetwork> m_PS;

    // The local weapon's definition (looked up once); without a local weapon it is reported
    // and the first definition answers.
    const kv_GunInfo& Info();

    // INetworkGunView
    bool HasLocalWeapon() const override;
    float LocalReloadTime() const override;

private:
    bool cached_ = false;
    kv_GunInfo _info;
};

// On the reload states of the third-person animations (layer 1): tells who listens when one
// is entered (true) or left (false).
class kv_AnimatorReloadEvent : public engine::StateMachineBehaviour {
public:
    static constexpr int ReloadLayer = 1;
    static inline Velqo::Framework::Events::Multicast<bool, engine::Animator*, const engine::AnimatorStateInfo&> OnTPReload;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
};

// The first-person arms' materials per team.
struct kv_FPArmsMaterial {
    struct TeamMaterial {
        std::string ArmsMaterial; // material name; empty for none
        std::string Team1Texture, Team2Texture;
        std::string mainTexture; // what the material shows now
    };
    // A material's colour, kept with the material it was taken from.
    struct MaterialColor {
        std::string material;
        engine::Color color = engine::Color::white();
        MaterialColor() = default;
        MaterialColor(const std::string& materialName, const engine::Color& materialColor)
            : material(materialName), color(materialColor) {}
    };

    std::string materialColorPropertyName = "_Color";
    std::vector<TeamMaterial> ArmsMaterials;

    // Each entry with a material shows its Team1 texture for Team1, else its Team2 texture.
    void SelectTeamMaterial(Team playerTeam);
};

// The first-person weapon bob.
struct kv_WeaponBobSettings {
    float WalkSpeedMultiplier = 1.f;
    float RunSpeedMultiplier = 1.f;
    float EulerZAmount = 5.f;
    float RunEulerZAmount = 5.f;
    float EulerXAmount = 5.f;
    float RunEulerXAmount = 5.f;
    float idleBobbingSpeed = 0.1f;
    float WalkOscillationAmount = 0.04f;
    float RunOscillationAmount = 0.1f;
    float WalkLerpSpeed = 2.f;
    float RunLerpSpeed = 4.f;
};
