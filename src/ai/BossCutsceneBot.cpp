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

CutsceneBot::CutsceneBot() {
    RegisterMethod(MoveBotMethod, [this] { MoveBot(); });
    RegisterMethod(SetCameraAndEffectMethod, [this] { SetCameraAndEffect(); });
}

void CutsceneBot::Awake() {
    cutsceneHandler = engine::FindObjectOfType<IMajorEntryPoint>();
    brain = GetComponent<ITacticsBrain>();
    navMeshAgent = GetComponent<engine::NavMeshAgent>();
    anim = gameObject()->GetComponentInChildren<engine::Animator>(true);
    aiAnim = gameObject()->GetComponentInChildren<kv_AIAnimation>(true);
    cameraController = engine::FindObjectOfType<IBossEntryCamera>();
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

void CutsceneBot::OnBossEntry() {
    if (entered_) return;
    entered_ = true;
    BotVisibility = true;
    if (brain) brain->ToggleSkinMeshes(true);
    if (cutsceneHandler)
        if (engine::Transform* entry = cutsceneHandler->MajorEntryTransform())
            transform()->SetPositionAndRotation(entry->position(), entry->rotation());
    if (anim) {
        anim->SetBool("isGround", true);
        anim->SetFloat("Horizontal", 0.f);
        anim->SetFloat("Vertical", 0.5f);
        anim->SetFloat("Turn", 0.f);
    }
    // Listen from the entry on: a fade that ends before the walk still counts.
    if (cameraController && !fadeSubscribed_) {
        cameraController->FadeCompleted().Add({this, &CutsceneBot::OnFadeComplete});
        fadeSubscribed_ = true;
    }
    MoveBot();
    Invoke(SetCameraAndEffectMethod, CameraDelay);
}

void CutsceneBot::MoveBot() { StartRoutine(MoveBotMethod, Walk()); }

engine::Routine CutsceneBot::Walk() {
    const glm::vec3 start = transform()->position();
    float distance = 0.f;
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
    if (!cameraController) return;
    cameraController->ShowMajorEntry();
    cameraController->RaiseSlowMotion(SlowMotionRegainDelay);
}

void CutsceneBot::OnFadeComplete() {
    fadeSeen_ = true;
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

void CutsceneBot::Unsubscribe() {
    if (!fadeSubscribed_ || !cameraController) return;
    cameraController->FadeCompleted().Remove({this, &CutsceneBot::OnFadeComplete});
    fadeSubscribed_ = false;
}
