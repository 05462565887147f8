/*
 * Brings the boss in through two independent tracks that meet at the end. OnBossEntry starts both:
 * it subscribes to the director's fade and starts Walk. When Walk or OnFadeComplete finishes it
 * sets its own flag, and it calls ResetBot only if the other flag is already set. ResetBot ends
 * the subscription, and StartFighting turns on the navigation and locomotion that Start turned
 * off.
 */
#include "ai/BossCutsceneBot.h"

#include <glm/vec3.hpp>

#include "ai/AttackTicketHooks.h"
#include "ai/kv_AIAnimation.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/navigation/NavMeshAgent.h"
#include "framework/match/kv_EventHandler.h"
#include "player/CineCameraController.h"

CutsceneBot::CutsceneBot() {
    // Invoke in OnBossEntry refers to SetCameraAndEffect by this name, so the name has to be
    // registered before the entry event can arrive.
    RegisterMethod(MoveBotMethod, [this] { MoveBot(); });
    RegisterMethod(SetCameraAndEffectMethod, [this] { SetCameraAndEffect(); });
}

void CutsceneBot::Awake() {
    cutsceneHandler = engine::FindObjectOfType<IMajorEntryPoint>();
    brain = GetComponent<ITacticsBrain>();
    navMeshAgent = GetComponent<engine::NavMeshAgent>();
    anim = gameObject()->GetComponentInChildren<engine::Animator>(true);
    aiAnim = gameObject()->GetComponentInChildren<kv_AIAnimation>(true);
    cameraController = engine::FindObjectOfType<CineCameraController>();
    BotVisibility = false;
    StartBrain = false;
}

void CutsceneBot::Start() {
    if (brain) brain->ToggleSkinMeshes(false);
    if (navMeshAgent) navMeshAgent->SetEnabled(false);
    if (aiAnim) aiAnim->SetEnabled(false);
}

void CutsceneBot::OnEnable() { kv_EventHandler::TriggerBossEntry.Add({this, &CutsceneBot::OnBossEntry}); }

void CutsceneBot::OnDisable() {
    kv_EventHandler::TriggerBossEntry.Remove({this, &CutsceneBot::OnBossEntry});
    Unsubscribe();
}

void CutsceneBot::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::B)) StartFighting();
}

IMajorEntryPoint* CutsceneBot::EntryPoint() {
    if (!cutsceneHandler) cutsceneHandler = engine::FindObjectOfType<IMajorEntryPoint>();
    return cutsceneHandler.get();
}

CineCameraController* CutsceneBot::Director() {
    if (!cameraController) cameraController = engine::FindObjectOfType<CineCameraController>();
    return cameraController.get();
}

void CutsceneBot::OnBossEntry() {
    // entered_ is never cleared, so a repeated event does nothing; otherwise it would put the boss
    // back at the entry point and start a second walk.
    if (entered_) return;
    entered_ = true;
    BotVisibility = true;
    if (brain) brain->ToggleSkinMeshes(true);
    if (IMajorEntryPoint* handler = EntryPoint())
        if (engine::Transform* entry = handler->EntryTransform())
            transform()->SetPositionAndRotation(entry->position(), entry->rotation());
    // The locomotion driver is still off here, so the walking pose is set by hand. Walk returns
    // Vertical to 0 when the boss stops.
    if (anim) {
        anim->SetBool("isGround", true);
        anim->SetFloat("Horizontal", 0.f);
        anim->SetFloat("Vertical", 0.5f);
        anim->SetFloat("Turn", 0.f);
    }
    // Listen from the entry on: the director's fade may end before the walk does, and the
    // brain would otherwise wait for a fade that never comes again.
    if (CineCameraController* director = Director(); director && !fadeSource_) {
        director->OnFadeComplete.Add({this, &CutsceneBot::OnFadeComplete});
        // Kept apart from cameraController so that Unsubscribe removes the handler from the same
        // director it was added to.
        fadeSource_ = director;
    }
    MoveBot();
    Invoke(SetCameraAndEffectMethod, CameraDelay);
}

void CutsceneBot::MoveBot() { StartRoutine(MoveBotMethod, Walk()); }

engine::Routine CutsceneBot::Walk() {
    const glm::vec3 start = transform()->position();
    float distance = 0.f;
    // At 1.5 m/s the 10 m take about 6.7 s of game time. The last step is not clamped, so the boss
    // may stop up to one frame's movement further on, such as 0.03 m at 0.02 s per frame.
    while (distance < WalkDistance) {
        co_await engine::WaitForEndOfFrame{};
        distance += WalkSpeed * engine::Time::deltaTime();
        transform()->SetPosition(start + transform()->forward() * distance);
    }
    if (anim) anim->SetFloat("Vertical", 0.f);
    walkEnded_ = true;
    if (fadeSeen_) ResetBot();
}

void CutsceneBot::SetCameraAndEffect() {
    if (CineCameraController* director = Director()) {
        director->ChangeCameraState(eCameraState::CutsceneCamera);
        director->SetCameraForMajorEntry();
    }
    if (CineCameraController::SlowMotionEffectEventDelegate.Count() > 0)
        CineCameraController::SlowMotionEffectEventDelegate.Invoke(SlowMotionRegainDelay);
}

void CutsceneBot::OnFadeComplete() {
    fadeSeen_ = true;
    // If the fade ends first, only the flag is kept and Walk makes the call to ResetBot later.
    if (walkEnded_) ResetBot();
}

void CutsceneBot::ResetBot() {
    Unsubscribe();
    StartFighting();
}

void CutsceneBot::StartFighting() {
    if (navMeshAgent) navMeshAgent->SetEnabled(true);
    if (aiAnim) aiAnim->SetEnabled(true);
    StartBrain = true;
    if (brain) brain->StartBrain();
}

// Clearing fadeSource_ makes a second call harmless, which matters because both ResetBot and
// OnDisable come through here.
void CutsceneBot::Unsubscribe() {
    if (CineCameraController* director = fadeSource_.get())
        director->OnFadeComplete.Remove({this, &CutsceneBot::OnFadeComplete});
    fadeSource_ = {};
}
