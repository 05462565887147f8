/*
 * Decides which camera is live, when the player may steer it and how fast game time runs.
 * ChangeCameraState hands the chosen state to the rig's animator; entering the resting or
 * cut-scene state takes control away, and leaving one starts a fade-in, a delayed camera reset and
 * a fade-out whose completion gives control back. Shakes and the final-blow slow motion also
 * arrive through static events, heard only while the component is enabled. The slow motion blocks
 * state changes while it runs, and CancelSlowMotion ends it early and restores the game speed.
 * Start records the axis speeds and fields of view that the running and zoom methods return to, so
 * it must come before them.
 */
#include "player/CineCameraController.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "player/TouchPad.h"
#include "player/kv_FirstPersonController.h"

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
float SmoothStep(float from, float to, float t) {
    t = std::clamp(t, 0.f, 1.f);
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}
// The two values are set together so that physics keeps its rate in real time: at scale 0.2 the
// callers pass a step of 0.004, which is still 50 steps per real second.
void SetGameSpeed(float timeScale, float fixedDeltaTime) {
    engine::Time::SetTimeScale(timeScale);
    engine::Time::SetFixedDeltaTime(fixedDeltaTime);
}
} // namespace

CineCameraController::CineCameraController() {
    // Invoke finds these methods by string, so the names must match those used in
    // ChangeCameraState.
    RegisterMethod("ResetRestingCamera", [this] { ResetRestingCamera(); });
    RegisterMethod("ResetCutsceneCamera", [this] { ResetCutsceneCamera(); });
    RegisterMethod("StartFadeOut", [this] { StartFadeOut(); });
}

void CineCameraController::Awake() {
    CameraAnimator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    TargetGroup = engine::Ref<engine::TargetGroup>(gameObject()->GetComponentInChildren<engine::TargetGroup>(true));
    if (CutsceneCamera) {
        engine::GameObject* cutscene = CutsceneCamera->gameObject();
        CutsceneCameraAnimator = engine::Ref<engine::Animator>(cutscene->GetComponentInChildren<engine::Animator>(true));
        // The reporter is looked up from the animator's object when there is one, otherwise from
        // the cut-scene camera itself.
        engine::GameObject* holder = CutsceneCameraAnimator ? CutsceneCameraAnimator->gameObject() : cutscene;
        CutsceneCamHandler = holder->GetComponentInChildren<ICameraAnimationReporter>(true);
    }
    FadeEffect = FindImplementation<IScreenFade>();
}

void CineCameraController::OnEnable() {
    // These events are static and outlive the component, so each Add here needs its matching
    // Remove in OnDisable.
    CameraShakeEventDelegate.Add({this, &CineCameraController::CameraShake});
    SlowMotionEffectEventDelegate.Add({this, &CineCameraController::FinalBlowShot});
    kv_EventHandler::OnGamePause.Add({this, &CineCameraController::OnGamePause});
    kv_EventHandler::BrawlerGameover.Add({this, &CineCameraController::StopCameraMovement});
    kv_MatchTimeManager::onLevelComplete.Add({this, &CineCameraController::OnLevelComplete});
}

void CineCameraController::OnDisable() {
    CameraShakeEventDelegate.Remove({this, &CineCameraController::CameraShake});
    SlowMotionEffectEventDelegate.Remove({this, &CineCameraController::FinalBlowShot});
    kv_EventHandler::OnGamePause.Remove({this, &CineCameraController::OnGamePause});
    kv_EventHandler::BrawlerGameover.Remove({this, &CineCameraController::StopCameraMovement});
    kv_MatchTimeManager::onLevelComplete.Remove({this, &CineCameraController::OnLevelComplete});
    // Switching off stops the routine; game time must not stay slowed (the scale outlives the level).
    CancelSlowMotion();
}

void CineCameraController::Start() {
    // Only off mobile do the cameras read the mouse axes; on mobile Update writes the axis values
    // itself.
    if (!engine::Application::isMobilePlatform())
        for (engine::FreeLookCamera* cam : FreeLooks()) {
            cam->m_XAxis.m_InputAxisName = "Mouse X";
            cam->m_YAxis.m_InputAxisName = "Mouse Y";
        }
    if (ActionCamera) {
        // Taken before anything scales the speeds; SetCameraSpeedToRunning and
        // SetCameraSpeedToDefault both work from this copy.
        DefaultActionCameraSpeed = {ActionCamera->m_XAxis.m_MaxSpeed, ActionCamera->m_YAxis.m_MaxSpeed};
        NormalActionCamFOV = ActionCamera->m_Lens.FieldOfView;
    }
    if (CombatCamera) NormalCombatCamFOV = CombatCamera->m_Lens.FieldOfView;
    // CameraState is static and may still hold the state of an earlier scene. If it is already
    // ActionCamera this call returns at once; otherwise the animator is brought into line.
    ChangeCameraState(eCameraState::ActionCamera);
    CanRotateCamera = true;
}

// Leaves out unassigned cameras, so callers can loop over the result without null checks.
std::vector<engine::FreeLookCamera*> CineCameraController::FreeLooks() const {
    std::vector<engine::FreeLookCamera*> out;
    for (engine::FreeLookCamera* cam : {CombatCamera.get(), ActionCamera.get()})
        if (cam) out.push_back(cam);
    return out;
}

void CineCameraController::Update() {
    if (DeveloperShakeKeys) {
        using engine::KeyCode;
        const std::pair<KeyCode, CameraShakeEvent> keys[] = {{KeyCode::Alpha1, CameraShakeEvent::MeleeHit},
                                                             {KeyCode::Alpha2, CameraShakeEvent::DamageTaken},
                                                             {KeyCode::Alpha3, CameraShakeEvent::SprintingFootStep},
                                                             {KeyCode::Alpha4, CameraShakeEvent::Explosion}};
        for (const auto& [key, shake] : keys)
            if (engine::Input::GetKeyDown(key)) CameraShake(shake);
    }
    if (engine::Application::isMobilePlatform() && CanRotateCamera)
        if (const kv_TouchPad* pad = kv_TouchPad::Instance()) {
            const glm::vec2 look = pad->GetInput(TouchLookSensitivity);
            for (engine::FreeLookCamera* cam : FreeLooks()) {
                cam->m_XAxis.Value += look.x;
                // The vertical axis is a small-range position, with 0.5 as the reset value, while
                // the horizontal one is an angle in degrees; hence the factor. A look.y of 10
                // moves it by 0.1.
                cam->m_YAxis.Value -= look.y * 0.01f;
            }
        }
}

// ---------------------------------------------------------------- states

void CineCameraController::OnPlayerReady(engine::Transform* player) {
    Player = engine::Ref<engine::Transform>(player);
    for (engine::FreeLookCamera* cam : FreeLooks()) cam->Follow = cam->LookAt = Player;
    if (RestingCamera) RestingCamera->Follow = RestingCamera->LookAt = Player;
    if (TargetGroup) {
        // Grows the list only when it is empty, so an enemy already placed in slot 1 by
        // SetEnemyTarget is kept.
        if (TargetGroup->m_Targets.empty()) TargetGroup->m_Targets.resize(1);
        TargetGroup->m_Targets[0].target = Player;
    }
    if (player) FirstPersonController = engine::Ref<kv_FirstPersonController>(player->gameObject()->GetComponent<kv_FirstPersonController>());
    // The heading is the camera's yaw about the player, so the player's own yaw puts it behind.
    if (ActionCamera && player)
        ActionCamera->m_XAxis.Value = engine::SignedAngle(glm::vec3(0.f, 0.f, 1.f), player->forward(), glm::vec3(0.f, 1.f, 0.f));
}

void CineCameraController::SetFreeLookYaw(float yawDegrees) {
    for (engine::FreeLookCamera* cam : FreeLooks()) cam->m_XAxis.Value = yawDegrees;
}

void CineCameraController::SetEnemyTarget(engine::Transform* enemyTarget) {
    if (!TargetGroup) return;
    // Slot 0 is reserved for the player, so the list needs two entries even if the enemy is set
    // before OnPlayerReady has run.
    if (TargetGroup->m_Targets.size() < 2) TargetGroup->m_Targets.resize(2);
    TargetGroup->m_Targets[1].target = engine::Ref<engine::Transform>(enemyTarget);
}

void CineCameraController::ChangeCameraState(eCameraState newState) {
    // A refused request is dropped, not queued: a caller that asks during the final-blow slow
    // motion has to ask again afterwards.
    if (BlockCameraSwitch || newState == CameraState) return;
    if (newState == eCameraState::RestingCamera || newState == eCameraState::CutsceneCamera) {
        CanRotateCamera = false;
        if (FirstPersonController) FirstPersonController->isControllable = false;
        // Remembers where the player was looking so that ResetCutsceneCamera can return there.
        // CameraState still holds the state being left, so this has to run before the assignment
        // below. Any state other than CombatCamera reads the action camera.
        const engine::FreeLookCamera* from =
            CameraState == eCameraState::CombatCamera ? CombatCamera.get() : ActionCamera.get();
        if (from) prevCameraAxisValue = {from->m_XAxis.Value, from->m_YAxis.Value};
    }
    if (CameraState == eCameraState::RestingCamera || CameraState == eCameraState::CutsceneCamera) {
        if (!FadeEffect) FadeEffect = FindImplementation<IScreenFade>();
        if (IScreenFade* fade = FadeEffect.get()) fade->TriggerFadeIn();
        // The reset is timed after the fade-in has begun and 0.1 seconds before the fade-out
        // starts, so that the jump of the cameras is covered by the overlay. Control comes back
        // later still, in OnFadeOutComplete.
        Invoke(CameraState == eCameraState::RestingCamera ? "ResetRestingCamera" : "ResetCutsceneCamera", 1.2f);
        Invoke("StartFadeOut", 1.3f);
    }
    CameraState = newState;
    // The enum's numeric value is what the animator's transitions test, so renumbering the states
    // would select the wrong camera.
    if (CameraAnimator) CameraAnimator->SetInteger(CameraStateParameter, static_cast<int>(newState));
}

void CineCameraController::ResetRestingCamera() {
    // Only the height is reset to the middle; the yaw stays as it was, unlike after a cut-scene,
    // where both saved values return.
    for (engine::FreeLookCamera* cam : FreeLooks()) cam->m_YAxis.Value = 0.5f;
}

void CineCameraController::ResetCutsceneCamera() {
    for (engine::FreeLookCamera* cam : FreeLooks()) {
        cam->m_XAxis.Value = prevCameraAxisValue.x;
        cam->m_YAxis.Value = prevCameraAxisValue.y;
    }
}

void CineCameraController::StartFadeOut() {
    if (!FadeEffect) FadeEffect = FindImplementation<IScreenFade>();
    IScreenFade* fade = FadeEffect.get();
    if (!fade) {
        // Without an overlay there is nothing to wait for; control must still come back.
        OnFadeOutComplete();
        return;
    }
    // Drops a subscription left from a fade-out that has not finished, so a second call does not
    // make the completion handler run twice.
    if (IScreenFade* old = fadingOut_.get()) old->FadeOutCompleted().Remove({this, &CineCameraController::OnFadeOutComplete});
    fadingOut_ = fade;
    // Subscribed before the trigger, so that an overlay which completes immediately is still
    // heard.
    fade->FadeOutCompleted().Add({this, &CineCameraController::OnFadeOutComplete});
    fade->TriggerFadeOut();
}

void CineCameraController::OnFadeOutComplete() {
    // The subscription lasts for one fade-out; otherwise a later fade started by someone else
    // would hand control back to the player.
    if (IScreenFade* fade = fadingOut_.get()) fade->FadeOutCompleted().Remove({this, &CineCameraController::OnFadeOutComplete});
    fadingOut_ = {};
    if (FirstPersonController) FirstPersonController->isControllable = true;
    CanRotateCamera = true;
    OnFadeComplete.Invoke();
}

void CineCameraController::SetCameraForMajorEntry() { PlayScriptedAnimation("MajorEntry"); }
void CineCameraController::SetCameraForRestingCamp() { PlayScriptedAnimation("RestingCamp"); }

void CineCameraController::PlayScriptedAnimation(const std::string& trigger) {
    if (CutsceneCameraAnimator) CutsceneCameraAnimator->SetTrigger(trigger);
    if (ICameraAnimationReporter* handler = CutsceneCamHandler.get()) {
        // Keeps the reporter that was subscribed to, so the completion handler unsubscribes from
        // that same object even if CutsceneCamHandler has changed since.
        awaitingAnimation_ = handler;
        handler->CameraAnimationCompleted().Add({this, &CineCameraController::OnCameraAnimationCompleted});
    }
}

void CineCameraController::OnCameraAnimationCompleted() {
    // The block must be lifted first, or ChangeCameraState would ignore the request and the
    // cut-scene camera would stay live.
    BlockCameraSwitch = false;
    ChangeCameraState(eCameraState::ActionCamera);
    if (ICameraAnimationReporter* handler = awaitingAnimation_.get())
        handler->CameraAnimationCompleted().Remove({this, &CineCameraController::OnCameraAnimationCompleted});
    awaitingAnimation_ = {};
}

// ---------------------------------------------------------------- shakes

void CineCameraController::TriggerPlayerCameraShakeEvent(CameraShakeEvent cse) { CameraShakeEventDelegate.Invoke(cse); }

void CineCameraController::CameraShake(CameraShakeEvent shakeEvent) {
    if (!ImpulseSource) return;
    // An event without a designer row keeps these zeros and so sends an impulse with no amplitude.
    // If several rows name the same event, the first one wins.
    CameraShakeProperties row{shakeEvent, 0.f, 0.f, engine::ImpulseEnvelope{0.f, 0.f, 0.f}};
    const auto it = std::find_if(m_CameraShakeProperties.begin(), m_CameraShakeProperties.end(),
                                 [shakeEvent](const CameraShakeProperties& p) { return p.Event == shakeEvent; });
    if (it != m_CameraShakeProperties.end()) row = *it;
    engine::ImpulseDefinition& definition = ImpulseSource->m_ImpulseDefinition;
    definition.m_AmplitudeGain = row.AmplitudeGain;
    definition.m_FrequencyGain = row.FrequencyGain;
    definition.m_TimeEnvelope = row.TimeEnvelop;
    ImpulseSource->GenerateImpulse();
}

// ---------------------------------------------------------------- running

void CineCameraController::SetCameraSpeedToRunning() {
    if (!ActionCamera) return;
    // Scales the stored default rather than the current speed, so repeated calls do not compound:
    // a default of 300 gives 240 every time.
    ActionCamera->m_XAxis.m_MaxSpeed = RunningSpeedFactor * DefaultActionCameraSpeed.x;
    ActionCamera->m_YAxis.m_MaxSpeed = RunningSpeedFactor * DefaultActionCameraSpeed.y;
}

void CineCameraController::SetCameraSpeedToDefault() {
    if (!ActionCamera) return;
    ActionCamera->m_XAxis.m_MaxSpeed = DefaultActionCameraSpeed.x;
    ActionCamera->m_YAxis.m_MaxSpeed = DefaultActionCameraSpeed.y;
}

void CineCameraController::TriggerZoomWhileRunning(bool enable) {
    // Stops the zoom in progress so that two routines never write the field of view together. The
    // new one starts from the current value, so a reversal halfway does not jump.
    StopRoutine(ZoomRoutine);
    StartRoutine(ZoomRoutine, Zoom(enable ? ZoomedOutActionCamFOV : NormalActionCamFOV));
}

// Real time, so the final-blow slow motion does not drag the zoom out.
engine::Routine CineCameraController::Zoom(float targetFieldOfView) {
    if (!ActionCamera) co_return;
    const float from = ActionCamera->m_Lens.FieldOfView;
    float elapsed = 0.f;
    while (elapsed < ZoomSeconds) {
        co_await engine::WaitForEndOfFrame{};
        elapsed += engine::Time::unscaledDeltaTime();
        // The camera is tested again because it may have gone during the wait. SmoothStep clamps
        // its input, so a last frame that overshoots ZoomSeconds still lands on the target. Going
        // from 60 to 80, 0.25 seconds gives 70.
        if (ActionCamera) ActionCamera->m_Lens.FieldOfView = SmoothStep(from, targetFieldOfView, elapsed / ZoomSeconds);
    }
}

// ---------------------------------------------------------------- handlers

void CineCameraController::StopCameraMovement() { CanRotateCamera = false; }
// The flag is read only by the slow-motion routine, which stands still while it is set.
void CineCameraController::OnGamePause(bool pause) { IsGamePaused = pause; }
void CineCameraController::OnLevelComplete(bool) { CancelSlowMotion(); }

void CineCameraController::FinalBlowShot(float regainSpeedDelay) {
    RegainSpeedDelay = regainSpeedDelay;
    // A restart keeps the speed that was in force before the first request.
    if (!slowMotion_.running) {
        slowMotion_.timeScaleBefore = engine::Time::timeScale();
        slowMotion_.fixedDeltaTimeBefore = engine::Time::fixedDeltaTime();
    }
    StopRoutine(FinalBlowRoutine);
    slowMotion_.running = true;
    StartRoutine(FinalBlowRoutine, StartFinalBlowShotSequence());
}

void CineCameraController::CancelSlowMotion() {
    // With nothing running the saved values are stale, so returning here leaves a time scale set
    // by others untouched.
    if (!slowMotion_.running) return;
    StopRoutine(FinalBlowRoutine);
    slowMotion_.running = false;
    // The stopped routine can no longer lift its own block, so it is lifted here.
    BlockCameraSwitch = false;
    SetGameSpeed(slowMotion_.timeScaleBefore, slowMotion_.fixedDeltaTimeBefore);
}

// Steps at the end of every frame on real time; a paused game holds it where it is.
engine::Routine CineCameraController::StartFinalBlowShotSequence() {
    BlockCameraSwitch = true;
    // The default delay of 2 gives a hold of 1 second, 3.5 gives 2.5, and anything below 2 still
    // gives 1. It is read once, so FinalBlowShot sets RegainSpeedDelay before starting the
    // routine.
    const float hold = std::max(RegainSpeedDelay - 1.f, 1.f);
    enum class Phase { SlowDown, Wait, Regain } phase = Phase::SlowDown;
    float timer = 0.f;
    while (true) {
        co_await engine::WaitForEndOfFrame{};
        // Skipping the whole step also leaves the time scale alone, so the routine does not
        // overwrite whatever the pause has set.
        if (IsGamePaused) continue;
        const float dt = engine::Time::unscaledDeltaTime();
        switch (phase) {
        case Phase::SlowDown: {
            // The ramp takes half a real second. With timer at 0.25, t is 0.5, the scale 0.6 and
            // the fixed step 0.012.
            const float t = 2.f * timer;
            const float scale = Lerp(1.f, SlowDownFactor, t);
            timer += dt;
            SetGameSpeed(scale, scale * DefaultFixedDeltaTime);
            if (t >= 1.f) {
                SetGameSpeed(SlowDownFactor, SlowDownFactor * DefaultFixedDeltaTime);
                timer = 0.f;
                phase = Phase::Wait;
            }
            break;
        }
        case Phase::Wait:
            timer += dt;
            // Written again on every unpaused frame, so a change of time scale made elsewhere does
            // not last during the hold.
            SetGameSpeed(SlowDownFactor, SlowDownFactor * DefaultFixedDeltaTime);
            if (timer >= hold) {
                timer = 0.f;
                phase = Phase::Regain;
            }
            break;
        case Phase::Regain: {
            const float t = 2.f * timer;
            const float scale = Lerp(SlowDownFactor, 1.f, t);
            timer += dt;
            SetGameSpeed(scale, scale * DefaultFixedDeltaTime);
            if (t >= 1.f) {
                // A slow motion that runs to its end goes to normal speed, not to the saved
                // values; those serve only CancelSlowMotion.
                SetGameSpeed(1.f, DefaultFixedDeltaTime);
                BlockCameraSwitch = false;
                // Cleared before the routine ends, so the next FinalBlowShot saves the speed
                // afresh and CancelSlowMotion does nothing.
                slowMotion_.running = false;
                co_return;
            }
            break;
        }
        }
    }
}
