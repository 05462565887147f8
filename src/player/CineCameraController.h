#pragma once
// The level's camera director over the camera rig. One static camera state selects the live
// camera through the rig animator's "CameraState": the exploring (action) camera, the combat
// camera framing the player and the target, and the resting and cut-scene cameras, left
// with a fade. It also shakes the camera on named events, widens the field of view while
// running, plays the scripted boss-entry and resting-camp camera moves, and runs the
// final-blow slow motion by scaling game time. Others reach it through its static state,
// its two static events and a handful of operations.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/media/ImpulseSource.h"
#include "engine/media/TargetGroup.h"
#include "engine/media/VirtualCamera.h"
#include "framework/events/Multicast.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "player/CineCameraControllerHooks.h"
#include "player/PlayerHooks.h"

class kv_FirstPersonController;

// The numbering the character controller and the rig's animator share.
using eCameraState = CameraDirectorState;
using CameraShakeEvent = CameraShakeKind;

// One designer row per shake.
struct CameraShakeProperties {
    CameraShakeEvent Event = CameraShakeEvent::MeleeHit;
    float AmplitudeGain = 0.f;
    float FrequencyGain = 0.f;
    engine::ImpulseEnvelope TimeEnvelop;
};

class CineCameraController : public engine::Component, public IMatchCameraRig, public ICameraDirector {
public:
    engine::Ref<engine::Transform> Player;
    engine::Ref<engine::Transform> CineCam;
    engine::Ref<engine::FreeLookCamera> CombatCamera;
    engine::Ref<engine::FreeLookCamera> ActionCamera;
    engine::Ref<engine::VirtualCamera> RestingCamera;
    engine::Ref<engine::VirtualCamera> SlowMotionCamera;
    engine::Ref<engine::VirtualCamera> CutsceneCamera;
    engine::Ref<engine::ImpulseSource> ImpulseSource;
    std::vector<CameraShakeProperties> m_CameraShakeProperties;
    // Shared by the whole game and kept across scenes.
    static inline eCameraState CameraState = eCameraState::ActionCamera;
    float ZoomedOutActionCamFOV = 80.f;
    float NormalActionCamFOV = 0.f; // read at start
    float ZoomedInCombatCamFOV = 40.f;
    float NormalCombatCamFOV = 0.f; // read at start
    engine::Ref<engine::Animator> CameraAnimator;
    engine::Ref<engine::TargetGroup> TargetGroup; // target 0 the player, target 1 the enemy fought
    engine::Ref<kv_FirstPersonController> FirstPersonController;
    engine::Ref<engine::Animator> CutsceneCameraAnimator;
    InterfaceRef<ICameraAnimationReporter> CutsceneCamHandler;
    // The slow motion's hold is this less 1 second, at least 1 second.
    float RegainSpeedDelay = 2.f;

    static constexpr float TransitionTime = 0.5f;
    static constexpr float SlowDownFactor = 0.2f;
    static constexpr float DefaultFixedDeltaTime = 0.02f;
    static constexpr float ZoomSeconds = 0.5f;         // real time
    static constexpr float RunningSpeedFactor = 0.8f;  // of the action camera's axis speeds
    static constexpr float TouchLookSensitivity = 12.f;
    static constexpr const char* CameraStateParameter = "CameraState";
    static constexpr const char* FinalBlowRoutine = "StartFinalBlowShotSequence";
    static constexpr const char* ZoomRoutine = "ZoomActionCamera";

    static inline Velqo::Framework::Events::Multicast<CameraShakeEvent> CameraShakeEventDelegate;
    // The argument is the regain delay in seconds.
    static inline Velqo::Framework::Events::Multicast<float> SlowMotionEffectEventDelegate;
    // The number keys also switch weapon slots; they shake the camera only for a developer.
    static inline bool DeveloperShakeKeys = false;

    glm::vec2 DefaultActionCameraSpeed{0.f};
    bool CanRotateCamera = false;
    InterfaceRef<IScreenFade> FadeEffect;
    bool BlockCameraSwitch = false;
    glm::vec2 prevCameraAxisValue{0.f};
    Velqo::Framework::Events::Multicast<> OnFadeComplete;
    bool IsGamePaused = false;

    CineCameraController();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // states
    void ChangeCameraState(eCameraState newState) override;
    eCameraState DirectorState() const override { return CameraState; }
    void OnPlayerReady(engine::Transform* player) override;
    void SetEnemyTarget(engine::Transform* enemyTarget) override;
    void SetFreeLookYaw(float yawDegrees) override;
    void SetCameraForMajorEntry();
    void SetCameraForRestingCamp();

    // shakes
    static void TriggerPlayerCameraShakeEvent(CameraShakeEvent cse);
    void CameraShake(CameraShakeEvent shakeEvent);
    void Shake(CameraShakeKind shake) override { TriggerPlayerCameraShakeEvent(shake); }

    // running
    void SetCameraSpeedToRunning() override;
    void SetCameraSpeedToDefault() override;
    void TriggerZoomWhileRunning(bool enable) override;

    // handlers
    void StopCameraMovement();
    void OnGamePause(bool pause);
    void FinalBlowShot(float regainSpeedDelay);
    bool IsSlowMotionRunning() const { return slowMotion_.running; }

private:
    void ResetRestingCamera();
    void ResetCutsceneCamera();
    void StartFadeOut();
    void OnFadeOutComplete();
    void PlayScriptedAnimation(const std::string& trigger);
    void OnCameraAnimationCompleted();
    void OnLevelComplete(bool);
    // Stops a running slow motion and puts game time back as it was before it began.
    void CancelSlowMotion();
    std::vector<engine::FreeLookCamera*> FreeLooks() const;
    engine::Routine StartFinalBlowShotSequence();
    engine::Routine Zoom(float targetFieldOfView);

    struct SlowMotion {
        bool running = false;
        float timeScaleBefore = 1.f;
        float fixedDeltaTimeBefore = DefaultFixedDeltaTime;
    } slowMotion_;
    InterfaceRef<IScreenFade> fadingOut_;         // the overlay whose fade-out we wait for
    InterfaceRef<ICameraAnimationReporter> awaitingAnimation_;
};
