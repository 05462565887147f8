#pragma once
// Moves the local player's character: reads the movement stick (or the keyboard), picks a
// movement state and speed, moves the capsule every physics step with gravity, jumps and
// slides, measures falls and reports fall damage, turns the character toward the camera
// heading or the combat target, and switches the camera director between its action and
// combat states. Cut-scenes, resting and the game-over screen take control away. The
// shooter kit's pieces stay: ladders, the scripted glide, mouse look and the camera bobs.
// Only the local player's own character does anything.
#include <functional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/media/Audio.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/kv_UpdatableBehaviour.h"
#include "player/HeadBob.h"
#include "player/PlayerHooks.h"
#include "player/kv_MouseLook.h"

class kv_GunManager;
class kv_Ladder;
class kv_PlayerHealthManager;

enum class PlayerState { Idle = 0, Walking = 1, Running = 2, Crouching = 3, Jumping = 4, Climbing = 5, Sliding = 6, Resting = 7 };
const char* PlayerStateName(PlayerState state);

// One fall, from leaving the ground to landing. Heights are world y.
struct FallTracker {
    float PostGroundVerticalPos = 0.f; // height left at; follows a jump upward
    int JumpDirection = 0;             // 0 undecided, 1 rising, -1 falling
    float HigherPointOnJump = 0.f;
    float fallingTime = 0.f; // game time the ground was left

    void Leave(float height, float now);
    // Each frame while in the air.
    void Track(float height);
    // The height fallen, never below 0: from the top of a jump, or from where the ground was left.
    float Distance(float landingHeight) const;
};

class kv_FirstPersonController : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_FirstPersonController)
public:
    enum class CameraType { MouseLook = 0, CineCamera = 1 };

    // tuning
    float WalkSpeed = 4.5f;
    float runSpeed = 8.f;
    float TurnSpeed = 15.f;
    float crouchSpeed = 2.f;
    float slideSpeed = 10.f;
    float climbSpeed = 1.f;
    float jumpSpeed = 0.f;
    float slideTime = 0.75f;
    float slideFriction = 10.f;
    float JumpMinRate = 0.82f;
    float AirControlMultiplier = 0.8f;
    float m_StickToGroundForce = 0.f;
    float m_GravityMultiplier = 0.f;
    bool RunFovEffect = true;
    bool KeepToCrouch = true;
    bool FallDamage = true;
    float SafeFallDistance = 3.f;
    float DeathFallDistance = 15.f;
    CameraType cameraType = CameraType::CineCamera;
    float headBobMagnitude = 0.9f;
    float m_StepInterval = 0.f;
    float m_RunStepInterval = 0.f;
    float FootStepVolume = 0.25f;
    glm::vec3 feetPositionOffset{0.f, 0.8f, 0.f};
    float PlatformJumpForce = 0.f;

    // references
    kv_MouseLook mouseLook;
    engine::Ref<engine::Transform> CameraRoot;
    CurveControlledBob m_HeadBob;
    LerpControlledBob m_JumpBob; // the landing dip
    engine::AudioClip jumpSound, landSound, slideSound;
    engine::Ref<engine::AudioSource> FootAudioSource;
    engine::Ref<engine::AudioSource> audioSource;
    InterfaceRef<ICameraDirector> CineCameraControl;
    engine::Ref<engine::Transform> CineCam; // the camera the rig drives
    engine::Ref<kv_GunManager> GunManager;
    engine::Ref<kv_PlayerHealthManager> DamageManager;
    InterfaceRef<IMovementStick> Joystick;         // the kit joystick
    InterfaceRef<IMovementStick> floatingJoystick; // the touch widgets' floating joystick
    InterfaceRef<IAutoTargeting> _autoTargetingCS;
    engine::Ref<engine::CharacterController> m_CharacterController;
    engine::Ref<kv_Ladder> m_Ladder; // the ladder last used

    // run-time state
    PlayerState currentState = PlayerState::Idle;
    bool m_Jump = false;
    bool m_Jumping = false;
    glm::vec2 m_Input{0.f};
    glm::vec3 m_MoveDir{0.f};
    glm::vec3 desiredMove{0.f};
    float VerticalInput = 0.f, HorizontalInput = 0.f;
    glm::vec3 Velocity{0.f};
    float VelocityMagnitude = 0.f;
    bool isControllable = true;
    bool Finish = false;
    bool m_PreviouslyGrounded = false;
    bool isFalling = false;
    FallTracker fall;
    float lastJumpTime = 0.f;
    bool hasTouchGround = false;
    bool haslanding = false;
    bool JumpInmune = false;
    bool hasPlatformJump = false;
    bool Crounching = false;
    bool lastCrouchState = false;
    float slideForce = 0.f;
    float lastSlideTime = -1e9f;
    bool isClimbing = false;
    bool MoveToStarted = false;
    float capsuleRadious = 0.f;
    int WeaponWeight = 1;
    bool IsZoomedOut = false;
    engine::Ref<engine::Transform> LookAtTarget;
    bool finalBossActivated = false;
    bool DisableMovementOnGameover = false;
    bool FirstEncounterTutorialShown = false;
    bool WeaponSwitchTutorialShown = false;
    engine::RaycastHit SurfaceRay;
    engine::CollisionFlags m_CollisionFlags = engine::CollisionFlags::None;

    static constexpr const char* InitJoystickAgainMethod = "InitJoystickAgain";
    static constexpr const char* EndSlideMethod = "EndSlide";
    static constexpr const char* MoveToRoutine = "MoveTo";
    static constexpr float MoveToSeconds = 0.4f; // length of a glide onto or off a ladder
    static constexpr float LadderJumpOffSpeed = 30.f; // world z speed of a jump off a ladder
    static constexpr int FallDamageGunId = 103;
    static constexpr float MinimumHurtingFall = 0.4f; // seconds
    static constexpr float PhoneStickScale = 1.35f;
    static constexpr int WeaponSwitchTutorialStep = 7;

    PlayerState State() const { return currentState; }
    void SetState(PlayerState state) { currentState = state; }
    float speed() const { return _speed; }
    // Stores the value less the weapon's weight, kept within [2, 12].
    void SetSpeed(float value);
    bool isGrounded() const;
    // Damage of a fall of `distance`: none up to the safe height, 100 at the deadly height.
    int FallDamageAmount(float distance) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;
    void OnLateUpdate() override;

    // operations
    void PlatformJump(float force);
    void OnJump();
    void OnCrouchClicked();
    void SetLookAtTarget(engine::Transform* target);
    void PlayWeaponBreak(const engine::AudioClip& clip);
    void OnChangeWeapon(int id);
    // Glides the character to `point` over the next physics steps (movement is held
    // meanwhile), then calls `arrived`. A new glide replaces a running one.
    void MoveToLocation(const glm::vec3& point, std::function<void()> arrived = {});

    // ladders
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool IsLocal() const { return local_; }
    void InitJoystickAgain();
    // The stick input with the state and speed it implies.
    float GetInput();
    void Land();
    void Crouch(bool crouch);
    void DoSlide();
    void EndSlide();
    void DesktopKeys();
    void UpdatePosture();
    void TurnTowards(const glm::quat& target, float t);
    CameraDirectorState DirectorState() const;
    void ChangeDirectorState(CameraDirectorState state);
    void PlayOneShot(const engine::AudioClip& clip, float volume);
    engine::Routine MoveTo(glm::vec3 point, std::function<void()> arrived);
    // Glides onto or off `ladder`, then climbs (or not).
    void GlideOnLadder(kv_Ladder* ladder, const glm::vec3& point, bool climbAfter);
    void SetClimbing(bool climbing);
    void ClimbStep(float dt);
    // The first-person camera's bob offset this frame (head bob less the landing dip).
    glm::vec3 CameraBob(bool grounded);

    // event handlers
    void OnRoundEnded() { Finish = true; }
    void OnMatchStarted() { isControllable = true; }
    void OnCutSceneStarted() { isControllable = false; }
    void OnCutSceneEnded() { isControllable = true; }
    void OnRestingStarted();
    void OnRestingCompleted();
    void OnGameover() { DisableMovementOnGameover = true; }
    void OnBossEntry() { finalBossActivated = true; }

    bool local_ = false;
    bool subscribed_ = false;
    float _speed = 0.f;
    float cameraRootHeight_ = 0.f;
    glm::vec3 cameraRootBase_{0.f}; // the camera root's place before the bobs
    glm::vec2 headBob_{0.f};
    glm::vec3 standCenter_{0.f};
    // What the director would report, kept for a level without one.
    CameraDirectorState stateWithoutDirector_ = CameraDirectorState::ActionCamera;
};
