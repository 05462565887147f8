/*
 * Drives the local player's character: movement, jumps, falls, crouching, slides, ladders,
 * scripted glides and the turning of the body. OnUpdate handles keys, fall tracking, capsule
 * height and camera bob; OnFixedUpdate reads the movement input and makes the frame's Move call;
 * OnLateUpdate then picks the camera state and faces the target. Event handlers mostly leave
 * requests such as m_Jump, which the physics step uses up. currentState and isControllable are
 * shared by these paths, and copies of other players do none of this work.
 */
#include "player/kv_FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/media/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "framework/audio/AudioManager.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_GunManager.h"
#include "player/kv_Ladder.h"
#include "player/kv_PlayerHealthManager.h"

namespace {
constexpr float kCrouchHeight = 1.4f;
constexpr float kStandHeight = 2.f;
// Crouched, the capsule's centre and the camera root go down from where they stand: a capsule
// centred on the origin with the camera root at 0.7 crouches to (0, -0.3, 0) and 0.2; the
// shipped template, which stands on its root (centre (0, 1, 0), camera 1.7), to (0, 0.7, 0) and 1.2.
constexpr glm::vec3 kCrouchCenterDrop{0.f, -0.3f, 0.f};
constexpr float kCrouchCameraDrop = 0.5f;
constexpr float kCameraEaseRate = 8.f;
// This share of the remaining angle is turned on each physics step: 90 degrees become 81, then
// 72.9.
constexpr float kQuickTurnFraction = 0.1f;
constexpr float kSlideCooldownFactor = 1.2f;
constexpr float kSlideVolume = 0.7f;

bool QuickDisengage() {
    kv_GameData* data = kv_GameData::Instance();
    return data && data->QuickDisengageUsingDPad;
}

// The keyboard and sticks count only while the cursor is locked and no chat is open.
bool InputAllowed() {
    kv_RoomMenu* menu = kv_RoomMenu::Instance();
    kv_GameData* data = kv_GameData::Instance();
    return menu && menu->isCursorLocked && !(data && data->isChating);
}

// Gives the horizontal direction as a unit vector, or zero when the vector points straight up or
// down. Callers that build a rotation from it must rule out zero first.
glm::vec3 Flat(const glm::vec3& v) {
    const glm::vec3 f(v.x, 0.f, v.z);
    const float length = glm::length(f);
    return length > 1e-6f ? f / length : glm::vec3(0.f);
}

bool TutorialGame() {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm && gm->ShowTutorial;
}
} // namespace

const char* PlayerStateName(PlayerState state) {
    switch (state) {
    case PlayerState::Idle: return "Idle";
    case PlayerState::Walking: return "Walking";
    case PlayerState::Running: return "Running";
    case PlayerState::Crouching: return "Crouching";
    case PlayerState::Jumping: return "Jumping";
    case PlayerState::Climbing: return "Climbing";
    case PlayerState::Sliding: return "Sliding";
    case PlayerState::Resting: return "Resting";
    }
    return "Unknown";
}

// falls

void FallTracker::Leave(float height, float now) {
    // Both heights start at the take-off point; direction 0 means that no change of height has
    // been seen yet.
    PostGroundVerticalPos = height;
    HigherPointOnJump = height;
    JumpDirection = 0;
    fallingTime = now;
}

void FallTracker::Track(float height) {
    // The first change of height settles whether this is a jump (1) or a drop (-1). In a jump,
    // PostGroundVerticalPos rises with the body, and once the body sinks below it, it is stored as
    // the top. Leaving at 10 and peaking at 11.5 gives a top of 11.5.
    if (JumpDirection == 0 && height != PostGroundVerticalPos) JumpDirection = height > PostGroundVerticalPos ? 1 : -1;
    if (JumpDirection != 1) return;
    if (height > PostGroundVerticalPos)
        PostGroundVerticalPos = height;
    else if (height < PostGroundVerticalPos)
        HigherPointOnJump = PostGroundVerticalPos;
}

float FallTracker::Distance(float landingHeight) const {
    // A drop is measured from the edge, a jump from its peak. Landing at 4 gives 10 - 4 = 6 for a
    // drop from 10, and 7.5 for a jump that peaked at 11.5. Landing higher than the top counts as
    // 0.
    const float top = JumpDirection == -1 ? PostGroundVerticalPos : HigherPointOnJump;
    return std::max(0.f, top - landingHeight);
}

// properties

void kv_FirstPersonController::SetSpeed(float value) { _speed = std::clamp(value - static_cast<float>(WeaponWeight), 2.f, 12.f); }

// The damage is the whole fall as a percentage of DeathFallDistance, rounded down, with the safe
// part not subtracted. If that distance is 15, a fall of 10 costs 66 and one of 18 costs 120.
// Falls up to SafeFallDistance cost nothing.
int kv_FirstPersonController::FallDamageAmount(float distance) const {
    if (distance <= SafeFallDistance || DeathFallDistance <= 0.f) return 0;
    return static_cast<int>(std::floor(distance / DeathFallDistance * 100.f));
}

bool kv_FirstPersonController::isGrounded() const { return m_CharacterController && m_CharacterController->isGrounded(); }

// lifecycle

void kv_FirstPersonController::Awake() {
    // Ownership is read once, and the other entry points return early on it. A remote copy skips
    // the base set-up and has none of the references below.
    local_ = isMine();
    if (!local_) return;
    kv_UpdatableBehaviour::Awake();
    RegisterMethod(InitJoystickAgainMethod, [this] { InitJoystickAgain(); });
    RegisterMethod(EndSlideMethod, [this] { EndSlide(); });

    m_CharacterController = GetComponent<engine::CharacterController>();
    GunManager = gameObject()->GetComponentInChildren<kv_GunManager>(true);
    DamageManager = gameObject()->GetComponentInChildren<kv_PlayerHealthManager>(true);
    // The first stick found of each kind is kept; a stick already assigned is not replaced.
    for (IMovementStick* stick : engine::FindObjectsOfType<IMovementStick>()) {
        if (!stick->IsFloatingJoystick() && !Joystick) Joystick = stick;
        if (stick->IsFloatingJoystick() && !floatingJoystick) floatingJoystick = stick;
    }
    if (!floatingJoystick) {
        engine::Debug::LogWarning("[WARNING] :Floating Joystick is Null on Respawn : Invoke Started for ReInit");
        // The floating stick may appear later than the character, so one more search follows after
        // half a second.
        Invoke(InitJoystickAgainMethod, 0.5f);
    }
    if (CameraRoot) {
        // OnUpdate writes this base plus the bob into the live position. Reading the live value
        // back would add up the bob, so the base is kept apart, along with the standing height
        // that UpdatePosture returns to.
        cameraRootBase_ = CameraRoot->localPosition;
        cameraRootHeight_ = cameraRootBase_.y;
    }
    if (!audioSource) {
        audioSource = gameObject()->AddComponent<engine::AudioSource>();
        audioSource->playOnAwake = false;
    }
    if (!FootAudioSource) {
        FootAudioSource = gameObject()->AddComponent<engine::AudioSource>();
        FootAudioSource->playOnAwake = false;
    }
    FootAudioSource->volume = FootStepVolume;

    if (!CineCameraControl) CineCameraControl = FindImplementation<ICameraDirector>();
    if (!CineCam)
        if (auto* brain = engine::FindObjectOfType<engine::CameraBrain>()) CineCam = brain->transform();
    auto* director = dynamic_cast<engine::Component*>(CineCameraControl.get());
    // One camera rig is active at a time. The director is told about the player after its object
    // is switched on, and mouse look is initialised only for the other rig.
    if (cameraType == CameraType::CineCamera) {
        if (CameraRoot) CameraRoot->gameObject()->SetActive(false);
        if (director) director->gameObject()->SetActive(true);
        if (ICameraDirector* d = CineCameraControl.get()) d->OnPlayerReady(transform());
    } else {
        if (CameraRoot) CameraRoot->gameObject()->SetActive(true);
        if (director) director->gameObject()->SetActive(false);
        mouseLook.Init(transform(), CameraRoot.get());
    }
    // Counting from now holds back the first keyboard jump until JumpMinRate has passed.
    lastJumpTime = engine::Time::time();
    if (m_CharacterController) {
        // The ground probe is a tenth as wide as the capsule: 0.05 for a radius of 0.5.
        capsuleRadious = 0.1f * m_CharacterController->radius;
        standCenter_ = m_CharacterController->center;
    }
    kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    // A character created before the round has started begins without control.
    isControllable = timer && timer->TimeState == RoomTimeState::Started;
    _autoTargetingCS = gameObject()->GetComponentInChildren<IAutoTargeting>(true);
}

void kv_FirstPersonController::InitJoystickAgain() {
    for (IMovementStick* stick : engine::FindObjectsOfType<IMovementStick>())
        if (stick->IsFloatingJoystick()) {
            floatingJoystick = stick;
            return;
        }
    engine::Debug::LogError("Floating Joystick Not Initialized on Invoke Reinit : Movement will be restricted");
}

void kv_FirstPersonController::OnEnable() {
    if (!local_) return;
    kv_UpdatableBehaviour::OnEnable();
    // The flag pairs this block with OnDisable, so repeated enabling cannot add a handler twice. A
    // handler added here needs its Remove there.
    if (subscribed_) return;
    subscribed_ = true;
    kv_EventHandler::OnRoundEnd.Add({this, &kv_FirstPersonController::OnRoundEnded});
    kv_EventHandler::OnChangeWeapon.Add({this, &kv_FirstPersonController::OnChangeWeapon});
    kv_EventHandler::onMatchStart.Add({this, &kv_FirstPersonController::OnMatchStarted});
    PlayerTouchEvents::OnCrouch.Add({this, &kv_FirstPersonController::OnCrouchClicked});
    PlayerTouchEvents::OnJump.Add({this, &kv_FirstPersonController::OnJump});
    kv_EventHandler::eventCutSceneStarted.Add({this, &kv_FirstPersonController::OnCutSceneStarted});
    kv_EventHandler::eventCutSceneEnded.Add({this, &kv_FirstPersonController::OnCutSceneEnded});
    kv_EventHandler::eventCutSceneSkipped.Add({this, &kv_FirstPersonController::OnCutSceneEnded});
    RestingEvents::OnRestingStarted.Add({this, &kv_FirstPersonController::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Add({this, &kv_FirstPersonController::OnRestingCompleted});
    kv_EventHandler::BrawlerGameover.Add({this, &kv_FirstPersonController::OnGameover});
    kv_EventHandler::OnCurrentWeaponDurabilityFinished.Add({this, &kv_FirstPersonController::PlayWeaponBreak});
    kv_EventHandler::TriggerBossEntry.Add({this, &kv_FirstPersonController::OnBossEntry});
}

void kv_FirstPersonController::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    // Disabling stops a running glide; it must not hold the movement afterwards.
    if (MoveToStarted) {
        MoveToStarted = false;
        // The arrival callback normally clears this mark, and a stopped glide does not reach it.
        if (kv_Ladder* ladder = m_Ladder.get()) ladder->HasPending = false;
    }
    if (!subscribed_) return;
    subscribed_ = false;
    kv_EventHandler::OnRoundEnd.Remove({this, &kv_FirstPersonController::OnRoundEnded});
    kv_EventHandler::OnChangeWeapon.Remove({this, &kv_FirstPersonController::OnChangeWeapon});
    kv_EventHandler::onMatchStart.Remove({this, &kv_FirstPersonController::OnMatchStarted});
    PlayerTouchEvents::OnCrouch.Remove({this, &kv_FirstPersonController::OnCrouchClicked});
    PlayerTouchEvents::OnJump.Remove({this, &kv_FirstPersonController::OnJump});
    kv_EventHandler::eventCutSceneStarted.Remove({this, &kv_FirstPersonController::OnCutSceneStarted});
    kv_EventHandler::eventCutSceneEnded.Remove({this, &kv_FirstPersonController::OnCutSceneEnded});
    kv_EventHandler::eventCutSceneSkipped.Remove({this, &kv_FirstPersonController::OnCutSceneEnded});
    RestingEvents::OnRestingStarted.Remove({this, &kv_FirstPersonController::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Remove({this, &kv_FirstPersonController::OnRestingCompleted});
    kv_EventHandler::BrawlerGameover.Remove({this, &kv_FirstPersonController::OnGameover});
    kv_EventHandler::OnCurrentWeaponDurabilityFinished.Remove({this, &kv_FirstPersonController::PlayWeaponBreak});
    kv_EventHandler::TriggerBossEntry.Remove({this, &kv_FirstPersonController::OnBossEntry});
}

void kv_FirstPersonController::OnRestingStarted() {
    currentState = PlayerState::Resting;
    isControllable = false;
}

void kv_FirstPersonController::OnRestingCompleted() {
    currentState = PlayerState::Idle;
    isControllable = true;
}

// every frame

void kv_FirstPersonController::OnUpdate() {
    if (!local_) return;
    // Game over is checked ahead of the control flag and clears it on each frame, so control
    // handed back by another event does not last.
    if (DisableMovementOnGameover) {
        Velocity = glm::vec3(0.f);
        VelocityMagnitude = 0.f;
        isControllable = false;
        return;
    }
    if (!isControllable) {
        // SetSpeed does not go below 2, so it is the zeroed input that brings the character to
        // rest.
        SetSpeed(0.f);
        m_Input = glm::vec2(0.f);
        currentState = PlayerState::Idle;
        Velocity = glm::vec3(0.f);
        VelocityMagnitude = 0.f;
        return;
    }
    Velocity = m_CharacterController ? m_CharacterController->velocity() : glm::vec3(0.f);
    VelocityMagnitude = glm::length(Velocity);
    if (cameraType == CameraType::MouseLook && InputAllowed())
        mouseLook.LookRotation(transform(), CameraRoot.get(), engine::Input::GetAxis("Mouse X"),
                               engine::Input::GetAxis("Mouse Y"), engine::Time::deltaTime());
    // After the finish the camera can still be turned, but posture, falls and keys stop here.
    if (Finish) return;

    if (currentState == PlayerState::Sliding) {
        slideForce -= engine::Time::deltaTime() * slideFriction;
        SetSpeed(slideForce);
    }
    if (InputAllowed()) DesktopKeys();

    const bool grounded = isGrounded();
    // A ladder holds the character: no fall is measured, and one starts afresh where it lets go.
    const bool held = isClimbing || MoveToStarted;
    const float height = transform()->position().y;
    const float now = engine::Time::time();
    if (held) {
        isFalling = false;
    } else {
        // The fall is opened on the frame that loses the ground, while the height is still close
        // to that of the edge.
        if (m_PreviouslyGrounded && !grounded && !isFalling) {
            fall.Leave(height, now);
            isFalling = true;
        }
        if (!m_PreviouslyGrounded && grounded) Land();
        if (isFalling) fall.Track(height);
        // Walking off an edge leaves the downward speed that held the character to the ground. It
        // is cleared once here so that the drop starts from rest; a jump keeps its upward speed.
        if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0.f;
    }
    UpdatePosture();
    if (CameraRoot) CameraRoot->localPosition = cameraRootBase_ + CameraBob(grounded);
    // Time on a ladder counts as grounded. Letting go in the air then looks like leaving the
    // ground and opens a fall, while letting go on the ground does not run Land.
    m_PreviouslyGrounded = held || grounded;
}

void kv_FirstPersonController::Land() {
    isFalling = false;
    m_JumpBob.DoBobCycle(engine::Time::time());
    // hasTouchGround is set by the physics step and haslanding by an earlier landing, so the first
    // landing after a spawn cannot hurt.
    if (FallDamage && hasTouchGround && haslanding) {
        if (JumpInmune) {
            JumpInmune = false; // a pad jump lands softly and silently
        } else if (engine::Time::time() - fall.fallingTime > MinimumHurtingFall) {
            // Damage needs both enough time in the air and more than the safe distance. The sound
            // needs only the time, and its volume grows with the distance: 3 of a deadly 15 plays
            // at 0.2, with 0.05 as the least.
            const float distance = fall.Distance(transform()->position().y);
            if (distance > SafeFallDistance && DamageManager) DamageManager->GetFallDamage(FallDamageAmount(distance));
            PlayOneShot(landSound, std::clamp(distance / DeathFallDistance, 0.05f, 1.f));
        }
    } else {
        PlayOneShot(landSound, 1.f);
    }
    haslanding = true;
    fall.JumpDirection = 0;
    m_MoveDir.y = 0.f;
    m_Jumping = false;
    // A landing while crouched keeps the crouch; other states fall back to Idle until the next
    // input picks one.
    if (currentState != PlayerState::Crouching) currentState = PlayerState::Idle;
    kv_EventHandler::OnSmallImpactEvent();
}

void kv_FirstPersonController::UpdatePosture() {
    if (!m_CharacterController) return;
    const bool low = Crounching || currentState == PlayerState::Sliding;
    m_CharacterController->height = low ? kCrouchHeight : kStandHeight;
    // The standing centre comes back with the standing height, or the capsule would stand in the floor.
    m_CharacterController->center = low ? standCenter_ + kCrouchCenterDrop : standCenter_;
    const float target = low ? cameraRootHeight_ - kCrouchCameraDrop : cameraRootHeight_;
    // Closes part of the gap on each frame: at 60 frames a second 8 / 60, about 0.13, so a gap of
    // 0.5 shrinks by 0.067 at first. The cap at 1 stops a frame longer than 0.125 seconds from
    // overshooting.
    cameraRootBase_.y += (target - cameraRootBase_.y) * std::min(1.f, engine::Time::deltaTime() * kCameraEaseRate);
}

glm::vec3 kv_FirstPersonController::CameraBob(bool grounded) {
    // Only the shooter's first-person camera bobs; the camera director frames the body itself.
    if (cameraType != CameraType::MouseLook) return glm::vec3(0.f);
    const float dt = engine::Time::deltaTime();
    if (VelocityMagnitude > 0.f && grounded && !isClimbing) {
        // A run's stride is longer: the speed counts m_RunStepInterval times toward the cycle.
        const float stride = currentState == PlayerState::Walking ? 1.f : m_RunStepInterval;
        // The pace mixes the measured speed with the set speed, so the bob quickens with either
        // one.
        headBob_ = m_HeadBob.DoHeadBob(VelocityMagnitude + _speed * stride, m_StepInterval, dt) * headBobMagnitude;
    } else {
        headBob_ *= std::max(0.f, 1.f - dt * kCameraEaseRate); // settles back when standing
    }
    // The landing dip is subtracted from the height, on top of whatever the walking bob gives.
    return glm::vec3(headBob_.x, headBob_.y - m_JumpBob.Offset(engine::Time::time()), 0.f);
}

// input

float kv_FirstPersonController::GetInput() {
    // Reads the movement input, picks the matching state and returns the speed to use. It is
    // called from the physics step, and the order inside matters: scaling, state choice, then
    // limiting the length.
    if (!isControllable) {
        m_Input = glm::vec2(0.f);
        return 0.f;
    }
    const bool phone = engine::Application::isMobilePlatform();
    const bool quick = QuickDisengage();
    float horizontal = 0.f, vertical = 0.f;
    if (InputAllowed()) {
        horizontal = engine::Input::GetAxis("Horizontal");
        vertical = engine::Input::GetAxis("Vertical");
    }
    if (phone) {
        // On a phone the stick replaces the axes read above, and the fixed stick goes before the
        // floating one.
        const IMovementStick* stick = Joystick ? Joystick.get() : floatingJoystick.get();
        horizontal = stick ? stick->Horizontal() : 0.f;
        vertical = stick ? stick->Vertical() : 0.f;
        // Scaling lets the stick pass 1, which the run test below looks for. If the scale is 2, a
        // stick at 0.6 gives 1.2 and runs, while 0.4 gives 0.8 and walks.
        vertical *= PhoneStickScale;
        if (quick) horizontal *= PhoneStickScale;
    }
    if (currentState == PlayerState::Sliding) {
        // A slide is steered straight ahead, whatever the player holds.
        vertical = 1.f;
        horizontal = 0.f;
    }
    HorizontalInput = horizontal;
    VerticalInput = vertical;
    m_Input = glm::vec2(horizontal, vertical);
    // The body stands still during a melee animation, while HorizontalInput and VerticalInput keep
    // what the player asked for.
    if (GunManager && GunManager->IsMeleeAnimationBeingPlayed) m_Input = glm::vec2(0.f);

    IAutoTargeting* autoTarget = _autoTargetingCS.get();
    if (autoTarget && autoTarget->UsesAutoTranslate()) {
        // Auto targeting takes over the movement and counts as running, even against the stick.
        m_Input = autoTarget->AutoTranslateInput();
        currentState = PlayerState::Running;
    } else if (!isClimbing && currentState != PlayerState::Sliding) {
        const bool moving = m_Input != glm::vec2(0.f);
        const bool jumping = currentState == PlayerState::Jumping;
        const bool combatCamera = DirectorState() == CameraDirectorState::CombatCamera;
        // In the combat camera the stick walks, unless quick disengage lets it run away.
        const PlayerState run = !quick && combatCamera ? PlayerState::Walking : PlayerState::Running;
        auto set = [&](PlayerState state) {
            // Walking, running and idling must not overwrite the state of a crouched character.
            if (!Crounching) currentState = state;
        };
        if (moving && phone) {
            // Without quick disengage only a forward push runs; with it, a far push in any
            // direction does.
            const bool pushedFar = vertical > 1.f || (quick && (std::abs(vertical) > 1.f || std::abs(horizontal) > 1.f));
            if (pushedFar)
                set(run);
            else if (vertical != 0.f)
                set(PlayerState::Walking);
            else if (!jumping)
                set(PlayerState::Idle);
        } else if (moving) {
            // The run key needs forward input, and without quick disengage more than 0.5 of it.
            // Moving backwards or sideways alone without it leaves the state Idle, though the
            // character still moves at WalkSpeed.
            const bool runKey = engine::Input::GetKey(engine::KeyCode::LeftShift);
            if (runKey && !Crounching && (vertical > 0.f || quick))
                currentState = !quick && vertical <= 0.5f ? PlayerState::Walking : run;
            else if (vertical > 0.f)
                set(PlayerState::Walking);
            else if (!jumping)
                set(PlayerState::Idle);
        } else if (isGrounded() && !Crounching && !jumping) {
            currentState = PlayerState::Idle;
        }
    }

    // With Crounching set, crouchSpeed applies only in the Crouching state; a slide takes
    // runSpeed.
    float result = WalkSpeed;
    if (!Crounching)
        result = currentState == PlayerState::Running ? runSpeed : WalkSpeed;
    else
        result = currentState == PlayerState::Crouching ? crouchSpeed : runSpeed;
    // Limits diagonals: (1, 1) has a length of 1.41 and becomes about (0.71, 0.71). It comes last
    // because the run test above depends on values over 1.
    if (glm::length(m_Input) > 1.f) m_Input = glm::normalize(m_Input);
    return result;
}

void kv_FirstPersonController::OnJump() {
    // Only records the request. The next physics step on the ground, or on a ladder, uses it up,
    // so a press in the air takes effect on landing.
    if (!local_ || m_Jump || currentState == PlayerState::Crouching) return;
    m_Jump = true;
}

void kv_FirstPersonController::PlatformJump(float force) {
    // The jump waits for the next grounded physics step. JumpInmune lasts until Land clears it, or
    // until a landing that does not check for damage has passed and a later one does.
    PlatformJumpForce = force;
    hasPlatformJump = true;
    JumpInmune = true;
}

void kv_FirstPersonController::DesktopKeys() {
    using engine::Input;
    using engine::KeyCode;
    const float now = engine::Time::time();
    if (Input::GetKeyDown(KeyCode::Space)) {
        if (currentState == PlayerState::Sliding) {
            // The slide is closed now instead of by its timer. If the timer stayed pending, it
            // would run EndSlide a second time during or after the jump.
            CancelInvoke(EndSlideMethod);
            EndSlide();
            m_Jump = true;
        } else if (!m_Jump && !Crounching && now - lastJumpTime > JumpMinRate) {
            m_Jump = true;
        }
    }
    if (currentState == PlayerState::Jumping || isClimbing) return;
    // Held mode crouches on press and stands on release. The Crounching tests keep a touch button
    // and the key from toggling against each other.
    if (KeepToCrouch) {
        if (Input::GetKeyDown(KeyCode::C) && !Crounching) OnCrouchClicked();
        if (Input::GetKeyUp(KeyCode::C) && Crounching) OnCrouchClicked();
    } else if (Input::GetKeyDown(KeyCode::C)) {
        OnCrouchClicked();
    }
}

// crouch and slide

void kv_FirstPersonController::OnCrouchClicked() {
    if (!local_ || isClimbing) return;
    Crounching = !Crounching;
    if (!Crounching) {
        currentState = PlayerState::Idle;
    } else {
        currentState = PlayerState::Crouching;
        // A crouch at more than walking speed tries to become a slide; if DoSlide refuses, the
        // plain crouch set above remains.
        if (VelocityMagnitude > WalkSpeed) DoSlide();
    }
    lastCrouchState = Crounching;
    if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->SetCrouched(Crounching);
}

void kv_FirstPersonController::DoSlide() {
    const float now = engine::Time::time();
    // The pause is counted from the end of the last slide. With a slideTime of 1 second the next
    // can start 1.2 seconds after it.
    if (now - lastSlideTime < slideTime * kSlideCooldownFactor) return;
    const float radius = m_CharacterController ? m_CharacterController->radius.value() : 0.f;
    // The test line starts at the front edge of the capsule near the feet and reaches one unit
    // ahead; an obstacle there prevents the slide.
    const glm::vec3 from = transform()->position() - feetPositionOffset + transform()->forward() * radius;
    if (engine::Physics::Linecast(from, from + transform()->forward())) return;
    currentState = PlayerState::Sliding;
    slideForce = slideSpeed;
    SetSpeed(slideForce);
    if (GunManager && GunManager->HeadAnimator) GunManager->HeadAnimator->Play("slide-start");
    PlayOneShot(slideSound, kSlideVolume);
    // The method name must be the one registered in Awake, and DesktopKeys cancels this same call.
    Invoke(EndSlideMethod, slideTime);
}

void kv_FirstPersonController::EndSlide() {
    if (Crounching)
        currentState = PlayerState::Crouching;
    else if (currentState != PlayerState::Jumping)
        currentState = PlayerState::Idle;
    Crounching = false;
    // DoSlide measures its pause from this moment.
    lastSlideTime = engine::Time::time();
}

// physics step

void kv_FirstPersonController::OnFixedUpdate() {
    // During a glide MoveTo sets the position itself, and a Move call here would pull against it.
    if (!local_ || Finish || MoveToStarted) return;
    if (!m_CharacterController || !m_CharacterController->isActiveAndEnabled()) return;
    // GetInput also updates m_Input and currentState, so it has to run before the direction is
    // worked out. With input barred the direction is zeroed, except in a slide, which keeps its
    // forward push.
    if (InputAllowed())
        SetSpeed(GetInput());
    else if (currentState != PlayerState::Sliding)
        m_Input = glm::vec2(0.f);
    // A ladder step makes its own Move call and leaves out walking and gravity.
    if (isClimbing) {
        ClimbStep(engine::Time::deltaTime());
        return;
    }

    const bool quick = QuickDisengage();
    const bool quickRun = quick && currentState == PlayerState::Running;
    // Flattened axes keep the pace the same when the camera looks up or down. Without a camera the
    // body's own axes serve.
    const glm::vec3 camForward = CineCam ? Flat(CineCam->forward()) : transform()->forward();
    const glm::vec3 camRight = CineCam ? Flat(CineCam->right()) : transform()->right();
    if (quickRun) {
        desiredMove = camForward * m_Input.y + camRight * m_Input.x;
        // In a quick run the body turns toward where it is going, so the player can run away from
        // a target.
        if (glm::length(desiredMove) > 1e-6f) TurnTowards(engine::LookRotation(Flat(desiredMove)), kQuickTurnFraction);
    } else {
        glm::vec2 input = m_Input;
        // An ordinary run goes straight ahead; the sideways input is dropped.
        if (!quick && currentState == PlayerState::Running) input.x = 0.f;
        desiredMove = transform()->forward() * input.y + transform()->right() * input.x;
        // In combat the body faces the target, so the stick is read against the camera instead.
        if (cameraType == CameraType::CineCamera && DirectorState() == CameraDirectorState::CombatCamera)
            desiredMove = camForward * input.y + camRight * input.x;
    }

    // The probe looks half a capsule height below the position. On a hit, the part of the movement
    // that points into or out of the surface is removed. Moving (0, 0, 1) up a 45-degree slope
    // leaves (0, 0.5, 0.5), of which x and z are used below.
    const float probe = m_CharacterController->height * 0.5f;
    if (engine::Physics::SphereCast(transform()->position(), capsuleRadious, glm::vec3(0.f, -1.f, 0.f), SurfaceRay, probe,
                                    engine::Physics::AllLayers, engine::QueryTriggerInteraction::Ignore))
        desiredMove -= glm::dot(desiredMove, SurfaceRay.normal) * SurfaceRay.normal;

    const float dt = engine::Time::deltaTime();
    m_MoveDir.x = desiredMove.x * _speed;
    m_MoveDir.z = desiredMove.z * _speed;
    if (isGrounded()) {
        // A steady downward speed presses the character onto the ground so that it follows slopes
        // and steps down. A jump replaces it just below, so this line must come first.
        m_MoveDir.y = -m_StickToGroundForce;
        hasTouchGround = true;
        if (m_Jump || hasPlatformJump) {
            // A pad's force wins over a normal jump. Both requests are cleared together, so one
            // cannot fire a second jump on landing.
            m_MoveDir.y = hasPlatformJump ? PlatformJumpForce : jumpSpeed;
            PlayOneShot(jumpSound, 1.f);
            m_Jump = false;
            hasPlatformJump = false;
            m_Jumping = true;
            currentState = PlayerState::Jumping;
            lastJumpTime = engine::Time::time();
        }
    } else {
        // Gravity adds up in y from step to step. The next two lines set x and z afresh, so in the
        // air the player steers with AirControlMultiplier instead of keeping the run-up speed.
        m_MoveDir += engine::Physics::gravity() * m_GravityMultiplier * dt;
        m_MoveDir.x = AirControlMultiplier * desiredMove.x * _speed;
        m_MoveDir.z = AirControlMultiplier * desiredMove.z * _speed;
    }

    if (cameraType == CameraType::CineCamera && DirectorState() == CameraDirectorState::ActionCamera && isControllable &&
        !quickRun && CineCam) {
        // Only the camera's heading is used, so the body stays upright when the camera tilts. A
        // quick run is excluded because it has already turned the body this step.
        const glm::quat heading = engine::EulerToQuat(glm::vec3(0.f, CineCam->eulerAngles().y, 0.f));
        TurnTowards(heading, TurnSpeed * dt);
    }
    m_CollisionFlags = m_CharacterController->Move(m_MoveDir * dt);
}

// Covers the fraction t of the remaining turn, so the turn slows as it nears the target. The clamp
// makes a long frame stop at the target and not beyond it.
void kv_FirstPersonController::TurnTowards(const glm::quat& target, float t) {
    transform()->SetRotation(glm::slerp(transform()->rotation(), target, std::clamp(t, 0.f, 1.f)));
}

// after every frame

void kv_FirstPersonController::OnLateUpdate() {
    if (!local_) return;
    // Resting takes control away, so this turn has to come before the control check.
    if (DirectorState() == CameraDirectorState::RestingCamera) SetLookAtTarget(LookAtTarget.get());
    if (!isControllable) return;

    ICameraDirector* director = CineCameraControl.get();
    const bool running = currentState == PlayerState::Running;
    // IsZoomedOut remembers the last state sent, so the director hears only when running starts or
    // stops.
    if (RunFovEffect && running != IsZoomedOut) {
        IsZoomedOut = running;
        if (director) {
            if (running)
                director->SetCameraSpeedToRunning();
            else
                director->SetCameraSpeedToDefault();
            director->TriggerZoomWhileRunning(running);
        }
    }

    IAutoTargeting* autoTarget = _autoTargetingCS.get();
    const bool hasTarget = autoTarget && autoTarget->IsEnemyTargetAvailable(LookAtTarget);
    const bool quickRun = QuickDisengage() && running;
    if (hasTarget && !quickRun) {
        // The music and the tutorial belong to the change into combat; inside this test they do
        // not restart on each frame with a target.
        if (DirectorState() != CameraDirectorState::CombatCamera) {
            ChangeDirectorState(CameraDirectorState::CombatCamera);
            if (!finalBossActivated)
                if (AudioManager* music = AudioManager::Instance()) music->StartCombatMusic(engine::Time::time());
            if (TutorialGame() && !FirstEncounterTutorialShown) {
                FirstEncounterTutorialShown = true;
                kv_EventHandler::ShowNextTutorial.Invoke();
            }
        }
        if (LookAtTarget && autoTarget->CanLookAtTarget()) SetLookAtTarget(LookAtTarget.get());
    } else if (DirectorState() != CameraDirectorState::ActionCamera) {
        // Losing the target or breaking into a quick run ends combat and returns to the action
        // camera.
        ChangeDirectorState(CameraDirectorState::ActionCamera);
    }
    if (director) director->SetEnemyTarget(LookAtTarget.get());
}

void kv_FirstPersonController::SetLookAtTarget(engine::Transform* target) {
    if (!target) return;
    const glm::vec3 direction = Flat(target->position() - transform()->position());
    // A target directly above or below gives no heading, so the body keeps its own.
    if (direction == glm::vec3(0.f)) return;
    TurnTowards(engine::LookRotation(direction), TurnSpeed * engine::Time::deltaTime());
}

CameraDirectorState kv_FirstPersonController::DirectorState() const {
    // Without a director the last requested state is reported, so the combat logic still sees its
    // own changes and does not repeat them on each frame.
    const ICameraDirector* director = CineCameraControl.get();
    return director ? director->DirectorState() : stateWithoutDirector_;
}

void kv_FirstPersonController::ChangeDirectorState(CameraDirectorState state) {
    stateWithoutDirector_ = state;
    if (ICameraDirector* director = CineCameraControl.get()) director->ChangeCameraState(state);
}

// sounds and weapons

void kv_FirstPersonController::PlayOneShot(const engine::AudioClip& clip, float volume) {
    if (clip && audioSource) audioSource->PlayOneShot(clip, volume);
}

void kv_FirstPersonController::PlayWeaponBreak(const engine::AudioClip& clip) {
    if (!audioSource) return;
    // The source is taken over, which cuts off whatever it was playing; PlayOneShot leaves the
    // source's clip alone.
    audioSource->Stop();
    audioSource->clip = clip;
    audioSource->loop = false;
    audioSource->Play();
}

void kv_FirstPersonController::OnChangeWeapon(int id) {
    // SetSpeed takes the weight off the speed and keeps the result between 2 and 12: 8 with a
    // weight of 3 gives 5, and with a weight of 7 gives 2. An unknown weapon keeps the previous
    // weight.
    if (kv_GameData* data = kv_GameData::Instance())
        if (const kv_GunInfo* info = data->GetWeapon(id)) WeaponWeight = info->Weight;
    if (TutorialGame() && PlayerHooks::TutorialStepIndex() == WeaponSwitchTutorialStep && !WeaponSwitchTutorialShown) {
        WeaponSwitchTutorialShown = true;
        kv_EventHandler::OnTutorialTaskComplete.Invoke();
        kv_EventHandler::ShowNextTutorial.Invoke();
    }
}

// ladders (shooter kit)

void kv_FirstPersonController::OnTriggerEnter(engine::Collider* other) {
    if (!local_ || !other) return;
    // The triggers are children of the ladder, and their names tell the foot from the top.
    engine::Transform* parent = other->transform()->parent();
    kv_Ladder* ladder = parent ? parent->gameObject()->GetComponent<kv_Ladder>() : nullptr;
    if (!ladder || !ladder->IsUsable()) return;
    const std::string& name = other->gameObject()->name;
    const bool bottom = name == kv_Ladder::BottomTriggerName;
    if (!bottom && name != kv_Ladder::TopTriggerName) return;
    // Four cases follow. At the foot a climber steps off, and anyone else glides to the nearest
    // point and climbs. At the top a climber glides to the exit and stands, and anyone else glides
    // to the middle and climbs.
    m_Ladder = ladder;
    if (bottom && isClimbing)
        SetClimbing(false); // down at the foot
    else if (bottom)
        GlideOnLadder(ladder, ladder->NearestPoint(transform()->position()), true);
    else if (isClimbing)
        GlideOnLadder(ladder, ladder->TopExit(), false); // out at the top
    else
        GlideOnLadder(ladder, ladder->Middle(), true); // on from above
}

void kv_FirstPersonController::GlideOnLadder(kv_Ladder* ladder, const glm::vec3& point, bool climbAfter) {
    ladder->HasPending = true;
    // The callback holds its own reference, because m_Ladder may change during the glide and the
    // ladder may be gone on arrival.
    MoveToLocation(point, [this, used = engine::Ref<kv_Ladder>(ladder), climbAfter] {
        if (kv_Ladder* l = used.get()) l->HasPending = false;
        SetClimbing(climbAfter);
    });
}

void kv_FirstPersonController::SetClimbing(bool climbing) {
    isClimbing = climbing;
    currentState = climbing ? PlayerState::Climbing : PlayerState::Idle;
    // Drops leftover speed, so neither the climb nor the step off starts with the old fall or run.
    m_MoveDir = glm::vec3(0.f);
    if (climbing)
        if (const kv_Ladder* ladder = m_Ladder.get())
            if (const glm::vec3 facing = Flat(ladder->transform()->forward()); facing != glm::vec3(0.f))
                transform()->SetRotation(engine::LookRotation(facing));
    if (IPlayerHud* hud = PlayerHooks::PlayerHud()) hud->ShowLadderPanel(climbing);
}

void kv_FirstPersonController::ClimbStep(float dt) {
    kv_Ladder* ladder = m_Ladder.get();
    // A ladder that disappears lets the climber go, and normal movement resumes on the next step.
    if (!ladder) {
        SetClimbing(false);
        return;
    }
    if (m_Jump) {
        m_Jump = false;
        SetClimbing(false);
        ladder->JumpOut();
        // This must follow SetClimbing, which zeroes m_MoveDir and would wipe out the jump.
        m_MoveDir = glm::vec3(0.f, jumpSpeed, LadderJumpOffSpeed);
        m_Jumping = true; // lands like a jump
        lastJumpTime = engine::Time::time();
    } else {
        // Along the ladder by the vertical input, never past its top.
        float step = m_Input.y * climbSpeed * dt;
        // A step up is cut to what is left: on a ladder of 5, at 4.9, a step of 0.25 becomes 0.1.
        // Steps down are negative and pass unchanged.
        step = std::min(step, std::max(0.f, ladder->Length() - ladder->Along(transform()->position())));
        // The step is turned into a speed because Move below multiplies by dt again; a zero dt
        // gives no movement instead of a division by zero.
        m_MoveDir = dt > 0.f ? ladder->Up() * (step / dt) : glm::vec3(0.f);
    }
    m_CollisionFlags = m_CharacterController->Move(m_MoveDir * dt);
    // Climbing down onto the ground steps off, should the bottom trigger not do it.
    if (isClimbing && m_Input.y < 0.f && engine::HasFlag(m_CollisionFlags, engine::CollisionFlags::Below)) SetClimbing(false);
}

// scripted glide

void kv_FirstPersonController::MoveToLocation(const glm::vec3& point, std::function<void()> arrived) {
    if (!local_) return;
    // A new glide replaces the running one, whose arrival callback is then not called.
    StopRoutine(MoveToRoutine);
    StartRoutine(MoveToRoutine, MoveTo(point, std::move(arrived)));
}

engine::Routine kv_FirstPersonController::MoveTo(glm::vec3 point, std::function<void()> arrived) {
    // Holds back the physics step and the fall tracking until arrival.
    MoveToStarted = true;
    m_MoveDir = glm::vec3(0.f);
    const glm::vec3 from = transform()->position();
    for (float t = 0.f; t < 1.f;) {
        co_await engine::WaitForFixedUpdate{};
        // Progress is counted in physics steps: at 0.02 seconds a step, a glide of half a second
        // takes about 25. The cap at 1 makes it end exactly on the point.
        t = std::min(1.f, t + engine::Time::fixedDeltaTime() / MoveToSeconds);
        transform()->SetPosition(glm::mix(from, point, t));
    }
    // Cleared ahead of the callback, so that a glide started from there keeps the flag it sets.
    MoveToStarted = false;
    if (arrived) arrived();
}
