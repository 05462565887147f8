#pragma once
// On the animated body of the player's character: turns the character's movement into the
// parameters of its animation controller (blend values, speeds, turn, grounded and body
// state, the moves into and out of a slide), sets the held weapon's kind, plays the resting
// pose, and sounds the character's footsteps when the settings ask for them. The melee
// attacks and reactions are played by the melee controller and the stance system, not here.
//
// Its inputs are fed every frame by the character's network component (`Feed`).
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/animation/Animator.h"
#include "engine/media/Audio.h"
#include "engine/physics/Physics.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_FootStepsLibrary.h"
#include "player/kv_PlayerNetwork.h"

// Trigger names of the shooter template's combo animations.
enum class AnimStateEnum {
    Tap_Attack = 0, TapHold_Attack1 = 1, TapHold_Attack2 = 2, Skill1_Attack1 = 3, Skill1_Attack2 = 4, Skill1_Attack3 = 5,
    Skill2_Attack1 = 6, Skill2_Attack2 = 7, Skill2_Attack3 = 8, Skill2_Attack4 = 9, Tap_Attack_Weapon = 10,
    TapHold_Attack1_Weapon = 11, TapHold_Attack2_Weapon = 12, Skill1_Attack1_Weapon = 13, Skill1_Attack2_Weapon = 14,
    Skill1_Attack3_Weapon = 15, Skill2_Attack1_Weapon = 16, Skill2_Attack2_Weapon = 17, Skill2_Attack3_Weapon = 18,
    Skill2_Attack4_Weapon = 19, None = 20,
};
const char* AnimStateName(AnimStateEnum state);

// The third-person view of a held shooter weapon (the kit's network gun).
class INetworkGunView {
public:
    virtual ~INetworkGunView() = default;
    // The view shows the local player's own weapon.
    virtual bool HasLocalWeapon() const = 0;
    // That weapon's reload time in seconds (0 without one).
    virtual float LocalReloadTime() const = 0;
};

class kv_PlayerAnimations : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_PlayerAnimations)
public:
    bool m_Update = true;
    engine::Ref<engine::Animator> m_animator;
    std::shared_ptr<const kv_FootStepsLibrary> FootStepLibrary;
    float FootStepVolume = 0.3f;

    // fed every frame
    bool grounded = true;
    glm::vec3 velocity{0.f};
    PlayerFPState FPState = PlayerFPState::Idle;
    PlayerState BodyState = PlayerState::Idle;

    glm::vec3 localVelocity{0.f}; // in the character's frame, height dropped
    float movementSpeed = 0.f;    // squared length of velocity
    bool HitType = false;
    GunType cacheWeaponType = GunType::Machinegun;
    float vertical = 0.f, horizontal = 0.f; // smoothed blend values
    engine::Ref<engine::Transform> PlayerRoot;
    float TurnLerp = 0.f;
    engine::Ref<engine::AudioSource> StepSource; // made when footsteps are on
    float m_StepCycle = 0.f, m_NextStep = 0.f;
    float m_StepInterval = 1.9f;    // cycle length between steps while not running
    float m_RunStepInterval = 8.f;  // while running
    bool useFootSteps = false;
    bool isWeaponsBlocked = false;
    bool stopHandsIK = false; // hand placement paused after a weapon change
    engine::RaycastHit footRay;
    float lerpValueSpeed = 2.5f;
    float reloadSpeed = 1.f;
    InterfaceRef<INetworkGunView> CurrentNetworkGun;
    PlayerState lastBodyState = PlayerState::Idle;
    float moveSpeed = 0.f; // squared length of the movement-axis input
    engine::Ref<kv_FirstPersonController> fpc;

    static constexpr float HandsIKPause = 0.3f;
    static constexpr float FootRayLength = 10.f;

    kv_PlayerAnimations();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // The own character's inputs, from its controller (the network component calls it every frame).
    void Feed(const kv_FirstPersonController& controller, PlayerFPState fpState);

    // operations
    void SetNetworkWeapon(GunType weaponType, INetworkGunView* networkGun = nullptr);
    void OnChangeWeapon(int GunID);
    void OnWeaponBlock(bool isBlock);
    void OnRestingStarted();
    void OnRestingCompleted();
    void OnGetHit();
    void HitPlayer();
    void PlayFireAnimation(GunType typ);
    void PlayMeeleAnimation(int combo);
    GunType GetCurretWeaponType() const { return cacheWeaponType; }
    void ResetHandsIK() { stopHandsIK = false; }

private:
    void ProgressStepCycle(float speed);
    // A reload state of the third-person animations was entered or left.
    void OnTPReload(bool entering, engine::Animator* animator, const engine::AnimatorStateInfo& state);
    void PlayFootStepAudio();
    bool IsLocalCharacter() const;
    bool subscribedToWeapons_ = false;
    // Our copies of the library's lists, taken on the first step: the pick reorders them,
    // and the library asset is shared.
    bool clipsTaken_ = false;
    std::vector<engine::AudioClip> footstepSounds_, waterStepSounds_, metalStepSounds_;
    // The parameters set on every frame.
    const engine::AnimatorParameterKey bodyStateKey_{"BodyState"}, verticalKey_{"Vertical"},
        horizontalKey_{"Horizontal"}, speedKey_{"Speed"}, turnKey_{"Turn"}, isGroundKey_{"isGround"},
        moveSpeedKey_{"MoveSpeed"}, upperStateKey_{"UpperState"};
};
