/*
 * Runs a scripted tutorial in which index_ is the current step: ShowNextTutorial advances and
 * shows it, and OnTutorialTaskComplete marks it done, resumes the game and may schedule the next.
 * Each AreaMarker bobs a pointer and reports the player's arrival through a callback, which lets
 * the handler jump to another part by setting index_ to the step before the one wanted. The
 * resting part is a chain: fire lit, marker reached, camera fade, rest button, rest completed,
 * then the weapon part. Subscriptions made along that chain are tracked by flags so OnDisable can
 * drop them.
 */
#include "campaign/TutorialHandler.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ai/kv_AIMananger.h"
#include "campaign/AreaReachedTrigger.h"
#include "campaign/CampaignPlatform.h"
#include "campaign/RestingSystem.h"
#include "campaign/ScreenProjection.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/media/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/CineCameraController.h"
#include "player/kv_TouchHelperExtended.h"

namespace {

void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// Runs the given call at once, or drops it when there is no platform facade.
void Analytics(const std::function<void(ICampaignPlatform&)>& log) {
    if (auto platform = ICampaignPlatform::Facade()) log(*platform);
}

} // namespace

// ---------------------------------------------------------------- area marker

void AreaMarker::OnEnable() {
    timer = 0.f;
    if (!Pointer) return;
    // The height is read only on the first enable. Update moves the pointer, so reading it again
    // later could take a height in mid-bob and let the pointer drift.
    if (!restKnown_) {
        pointerRest_ = Pointer->localPosition.value().y;
        restKnown_ = true;
    }
    const engine::CameraBrain* camera = MainCamera();
    if (!camera) return;
    const ScreenPoint p = WorldToScreenPoint(*camera, Pointer->position());
    // The canvas pointer bobs round this one projection, taken when the marker is enabled; it does
    // not follow later camera moves.
    position_x = p.position.x;
    position_y = p.position.y;
    if (Pointer_Canvas) Pointer_Canvas->SetScreenPosition(p.position);
}

void AreaMarker::Update() {
    // Unscaled time keeps the pointer moving whatever the time scale, for instance during a pause
    // that sets it to zero.
    timer += engine::Time::unscaledDeltaTime();
    const float bob = AnimationAmplitude * std::sin(timer * AnimationSpeed);
    if (IsPointerInCanvas) {
        if (Pointer_Canvas) Pointer_Canvas->SetScreenPosition({position_x, position_y + bob});
        return;
    }
    if (!Pointer) return;
    Pointer->localPosition = glm::vec3(0.f, pointerRest_ + bob, 0.f);
    const engine::CameraBrain* camera = MainCamera();
    if (!camera) return;
    const glm::vec3 toPointer = Pointer->position() - camera->output().position;
    // A pointer at the camera's own position gives no direction, and normalising it would divide
    // by zero.
    if (glm::length(toPointer) < 1e-4f) return;
    // Turns toward the camera's line of sight, at most MaxTurnPerFrame a frame.
    const glm::quat want = engine::LookRotation(glm::normalize(toPointer));
    const glm::quat have = Pointer->rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value; the min keeps
    // rounding from pushing acos past 1.
    const float angle = 2.f * std::acos(std::min(1.f, std::fabs(glm::dot(have, want))));
    // The fraction of the turn made this frame: with a limit of 0.1 and 0.4 left to turn, t is
    // 0.25. Within the limit the pointer takes the wanted rotation whole.
    const float t = angle > MaxTurnPerFrame ? MaxTurnPerFrame / angle : 1.f;
    Pointer->SetRotation(glm::slerp(have, want, t));
}

void AreaMarker::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // Calls a copy, because the callback may clear OnTriggerEvent through StopListening while it
    // is still running, and a std::function must not be destroyed during its own call.
    if (auto reached = OnTriggerEvent) reached();
    gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- handler

bool TutorialHandler::IsTutorialComplete() { return platform::PlayerPrefs::GetInt(TutorialCompleteKey, 0) == 1; }

// Delayed calls are made by name, so a method used with Invoke needs an entry here under the same
// string.
TutorialHandler::TutorialHandler() {
    RegisterMethod("InitializeTutorial", [this] { InitializeTutorial(); });
    RegisterMethod("ShowNextTutorial", [this] { ShowNextTutorial(); });
    RegisterMethod("ShowLastTutorial", [this] { ShowLastTutorial(); });
    RegisterMethod("PrepareWeaponTutorial", [this] { PrepareWeaponTutorial(); });
    RegisterMethod("DisableRestingInput", [this] { DisableRestingInput(); });
    RegisterMethod("ShowTarget", [this] { ShowTarget(); });
    RegisterMethod("ResetCamera", [this] { ResetCamera(); });
}

void TutorialHandler::OnEnable() {
    listening_ = true;
    kv_EventHandler::onMatchStart.Add({this, &TutorialHandler::InvokeInit});
    kv_EventHandler::ShowNextTutorial.Add({this, &TutorialHandler::ShowNextTutorial});
    kv_EventHandler::OnTutorialTaskComplete.Add({this, &TutorialHandler::OnTutorialTaskComplete});
    kv_EventHandler::OnTutorialComplete.Add({this, &TutorialHandler::OnTutorialComplete});
    ForceTutorial = false;
}

void TutorialHandler::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    kv_EventHandler::onMatchStart.Remove({this, &TutorialHandler::InvokeInit});
    kv_EventHandler::ShowNextTutorial.Remove({this, &TutorialHandler::ShowNextTutorial});
    kv_EventHandler::OnTutorialTaskComplete.Remove({this, &TutorialHandler::OnTutorialTaskComplete});
    kv_EventHandler::OnTutorialComplete.Remove({this, &TutorialHandler::OnTutorialComplete});
    // This event is static and outlives the handler, so a subscription left over from an
    // unfinished resting part has to be removed here.
    if (listeningToResting_) RestingSystem::OnRestingCompleted.Remove({this, &TutorialHandler::OnRestingComplete});
    listeningToResting_ = false;
    if (listeningToFade_ && cineCameraControl)
        cineCameraControl->OnFadeComplete.Remove({this, &TutorialHandler::OnCutSceneComplete});
    listeningToFade_ = false;
}

// index_ starts at -1 because ShowNextTutorial increments before it shows, which makes step 0 the
// first one.
void TutorialHandler::Start() {
    // The roster's hook finds this handler on the game manager's tutorial object.
    index_ = -1;
    if (TutorialUI) SetActive(TutorialUI->FightMode.get(), false);
    SetActive(ObjectiveMarker_.get(), false);
    GamePaused = false;
    if (GateAnim) GateAnim->SetEnabled(false);
}

// ---------------------------------------------------------------- match start

void TutorialHandler::InvokeInit() {
    for (Tutorial& step : Tutorials) step.IsComplete = false;
    // The markers stay hidden until the part of the tutorial that needs them switches them on.
    for (const auto& marker : AreaMarkers) SetActive(marker.get(), false);
    if (!cineCameraControl) cineCameraControl = engine::FindObjectOfType<CineCameraController>();
    if (CineCameraController* director = cineCameraControl.get(); director && director->ActionCamera) {
        // The camera holds still until the first step shows.
        maxSpeed_x = director->ActionCamera->m_XAxis.m_MaxSpeed;
        // The speeds are kept before they are zeroed; InitializeTutorial puts them back a second
        // later.
        maxSpeed_y = director->ActionCamera->m_YAxis.m_MaxSpeed;
        director->ActionCamera->m_XAxis.m_MaxSpeed = 0.f;
        director->ActionCamera->m_YAxis.m_MaxSpeed = 0.f;
    }
    Invoke("InitializeTutorial", 1.f);
}

void TutorialHandler::InitializeTutorial() {
    Analytics([](ICampaignPlatform& p) { p.LogTutorialStartBIEvent(TutorialId, LevelName); });
    // The first step is shown before the camera speeds return, so the camera cannot turn ahead of
    // it.
    ShowNextTutorial();
    if (CineCameraController* director = cineCameraControl.get(); director && director->ActionCamera) {
        director->ActionCamera->m_XAxis.m_MaxSpeed = maxSpeed_x;
        director->ActionCamera->m_YAxis.m_MaxSpeed = maxSpeed_y;
    }
}

// ---------------------------------------------------------------- steps

void TutorialHandler::PauseForStep(bool pause) {
    // Recorded even when there is no game manager to pause.
    GamePaused = pause;
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->PauseGame(pause);
}

void TutorialHandler::ShowTutorial(int step) {
    // One less than the wanted step, since ShowNextTutorial adds one: ShowTutorial(4) sets 3 and
    // shows 4.
    index_ = step - 1;
    ShowNextTutorial();
}

void TutorialHandler::ShowNextTutorial() {
    ++index_;
    // Past the end, index_ stays out of range, and OnTutorialTaskComplete then ignores the call.
    if (index_ >= TutorialStepCount()) {
        engine::Debug::LogError("Index out of bound");
        return;
    }
    Tutorial& step = Tutorials[static_cast<size_t>(index_)];
    // Jumps can show a step a second time, so its earlier result is cleared.
    step.IsComplete = false;
    if (index_ == WeaponReleaseStep && TutorialUI) {
        TutorialUI->hold = false;
        if (TutorialUI->SwitchMeleeToWeapon)
            if (auto* button = TutorialUI->SwitchMeleeToWeapon->GetComponent<engine::Selectable>()) button->interactable = true;
    }
    // The player can arrive at this step without having entered the second walk marker, which
    // would otherwise stay on display.
    if (index_ == TrainingKillStep)
        if (engine::GameObject* second = AreaMarkers.size() > SecondWalkMarker ? AreaMarkers[SecondWalkMarker].get() : nullptr;
            second && second->activeSelf())
            second->SetActive(false);
    const TutorialData data{step.ID, step.TutorialDescription};
    // Input steps pause the game until their task is complete, timer steps run on with their own
    // duration, and event steps show nothing here and wait for something else to move on.
    switch (step.tutorialType) {
    case TutorialType::InputBased:
        if (TutorialUI) TutorialUI->ShowTutorial(data, step.InputObject.get());
        PauseForStep(true);
        break;
    case TutorialType::TimerBased:
        if (TutorialUI) TutorialUI->ShowTutorial(data, step.Timer_);
        break;
    case TutorialType::EventBased: break;
    }
    // The last camp emptied before its step came: the roster's hook never saw this step
    // current, so the last step follows as it would have after the last kill.
    if (index_ == TutorialStepCount() - 2 && CampEmpty(LastCampId)) Invoke("ShowLastTutorial", 1.f);
}

void TutorialHandler::ShowLastTutorial() { ShowTutorial(TutorialStepCount() - 1); }

void TutorialHandler::OnTutorialTaskComplete() {
    // Covers a completion that comes before the first step, when index_ is -1, or after the list
    // has run out.
    if (index_ < 0 || index_ >= TutorialStepCount()) return;
    Tutorial& step = Tutorials[static_cast<size_t>(index_)];
    step.IsComplete = true;
    if (TutorialUI) TutorialUI->TutorialTaskComplete();
    // Called for each kind of step, although only input steps have paused the game.
    PauseForStep(false);
    if (index_ == ReachFirstMarkerStep) {
        SetActive(ObjectiveMarker_.get(), true);
        // The first walk marker leads on to the second: entering it runs ShowNextMarker.
        ShowMarker(FirstWalkMarker, [this] { ShowNextMarker(); });
    }
    if (index_ == WeaponReleaseStep) Invoke("ShowNextTutorial", 3.f);
    if (index_ == WeaponHoldStep) {
        // Set when the hold step is done and cleared again when the release step is shown.
        if (TutorialUI) TutorialUI->hold = true;
        Invoke("ShowNextTutorial", 5.f);
    }
    // The last step ends the whole tutorial through the event, whose handler below stores the
    // result; earlier steps only log their name.
    if (index_ == TutorialStepCount() - 1) {
        Analytics([](ICampaignPlatform& p) { p.LogTutorialCompleteBIEvent(TutorialId, LevelName); });
        kv_EventHandler::OnTutorialComplete.Invoke();
    } else {
        const std::string name = step.Name;
        // The name is captured by reference, which holds because Analytics runs the call before it
        // returns.
        Analytics([&name](ICampaignPlatform& p) { p.LogTutorialStepBIEvent(name, LevelName); });
    }
}

void TutorialHandler::OnTutorialComplete() {
    Analytics([](ICampaignPlatform& p) { p.LogTutorialCompleteBIEvent("", LevelName); });
    // IsTutorialComplete tests for exactly this 1, and the save writes it out at once instead of
    // leaving it to a later one.
    platform::PlayerPrefs::SetInt(TutorialCompleteKey, 1);
    platform::PlayerPrefs::Save();
}

// ---------------------------------------------------------------- markers

AreaMarker* TutorialHandler::Marker(int marker) const {
    // Gives null for an index out of range, an empty slot or an object without an AreaMarker, so
    // callers test the result.
    if (marker < 0 || marker >= static_cast<int>(AreaMarkers.size())) return nullptr;
    engine::GameObject* go = AreaMarkers[static_cast<size_t>(marker)].get();
    return go ? go->GetComponent<AreaMarker>() : nullptr;
}

void TutorialHandler::ShowMarker(int marker, std::function<void()> reached) {
    AreaMarker* m = Marker(marker);
    if (!m) {
        engine::Debug::LogError("TutorialHandler : area marker " + std::to_string(marker) + " is missing");
        return;
    }
    // The callback is in place before the marker is enabled, so an arrival right at activation is
    // not lost.
    m->OnTriggerEvent = std::move(reached);
    m->gameObject()->SetActive(true);
}

void TutorialHandler::StopListening(int marker) {
    if (AreaMarker* m = Marker(marker)) m->OnTriggerEvent = nullptr;
}

bool TutorialHandler::CampEmpty(int campId) const {
    const kv_AIMananger* roster = kv_AIMananger::Instance();
    // Without a roster the camp does not count as empty, so the last step is not brought forward
    // on missing information.
    return roster && roster->GetAIsBelongsToCamp(campId).empty();
}

void TutorialHandler::ShowNextMarker() {
    // Fixes the position in the list whatever index_ was, so the step shown is the one after
    // ReachFirstMarkerStep.
    index_ = ReachFirstMarkerStep;
    ShowNextTutorial();
    StopListening(FirstWalkMarker);
    // No callback is set here: entering the second marker only hides it, unless something else has
    // given it one.
    if (AreaMarker* second = Marker(SecondWalkMarker)) second->gameObject()->SetActive(true);
}

// ---------------------------------------------------------------- resting

void TutorialHandler::PrepareCampRestingTutorial() {
    // Stopping the earlier run first keeps two waits from both setting up the camp-fire marker.
    StopRoutine("SetupRestingTutorial");
    StartRoutine("SetupRestingTutorial", SetupRestingTutorial());
}

engine::Routine TutorialHandler::SetupRestingTutorial() {
    // The resting spot's pointer appears only once the camp's fire is lit, a few seconds
    // after the camp empties; the marker to the fire shows once it is there and hidden.
    co_await engine::WaitUntil{[this] {
        engine::GameObject* stone = RestingStone.get();
        // A missing stone also ends the wait, which could otherwise never finish; the check after
        // it then leaves the routine.
        return !stone || stone->GetComponentInChildren<AreaReachedTrigger>(true) != nullptr;
    }};
    if (!RestingStone) co_return;
    restingTrigger = RestingStone->GetComponentInChildren<AreaReachedTrigger>(true);
    co_await engine::NextFrame{};
    // Read through the reference again because the pointer may have gone during the frame just
    // waited.
    if (AreaReachedTrigger* pointer = restingTrigger.get()) pointer->gameObject()->SetActive(false);
    ShowMarker(CampFireMarker, [this] { GuideToRestingStone(); });
}

void TutorialHandler::GuideToRestingStone() {
    if (CineCameraController* director = cineCameraControl.get()) {
        director->ChangeCameraState(eCameraState::CutsceneCamera);
        director->SetCameraForRestingCamp();
    }
    index_ = CampFireStep;
    // Shows the step after CampFireStep.
    ShowNextTutorial();
    if (TutorialUI) {
        // The list is refreshed while the objects are still on. OnCutSceneComplete switches them
        // back on without another refresh, so this is the list it relies on.
        TutorialUI->RefreshActiveObjectList();
        TutorialUI->EnableActiveObjects(false);
    }
    SetActive(ObjectiveMarker_.get(), false);
    if (CineCameraController* director = cineCameraControl.get()) {
        // With a camera director the rest of the setup waits for the fade. Without one it runs at
        // once, or the resting pointer and the hidden interface would never come back.
        director->OnFadeComplete.Add({this, &TutorialHandler::OnCutSceneComplete});
        listeningToFade_ = true;
    } else {
        OnCutSceneComplete();
    }
    StopListening(CampFireMarker);
}

void TutorialHandler::OnCutSceneComplete() {
    if (AreaReachedTrigger* pointer = restingTrigger.get()) pointer->gameObject()->SetActive(true);
    if (TutorialUI) {
        TutorialUI->EnableActiveObjects(true);
        TutorialUI->EvaluateRestButton([this] { StartRestingTutorial(); });
    }
    SetActive(ObjectiveMarker_.get(), true);
    // Removed after the first fade, so later fades do not start the rest button part again.
    if (listeningToFade_ && cineCameraControl)
        cineCameraControl->OnFadeComplete.Remove({this, &TutorialHandler::OnCutSceneComplete});
    listeningToFade_ = false;
}

void TutorialHandler::StartRestingTutorial() {
    // The completion goes out before index_ changes, because it is credited to whichever step is
    // current.
    kv_EventHandler::OnTutorialTaskComplete.Invoke();
    index_ = RestStep;
    ShowNextTutorial();
    // Subscribed only now, so a rest finished earlier does not complete this step.
    RestingSystem::OnRestingCompleted.Add({this, &TutorialHandler::OnRestingComplete});
    listeningToResting_ = true;
    if (auto started = OnStartRestingTutorial) started();
}

void TutorialHandler::OnRestingComplete() {
    kv_EventHandler::OnTutorialTaskComplete.Invoke();
    // The delay leaves room for the stand-up move, which RestingSystem makes one second after a
    // rest is completed.
    Invoke("PrepareWeaponTutorial", 3.f);
    Invoke("DisableRestingInput", 0.2f);
    if (AreaReachedTrigger* pointer = restingTrigger.get()) pointer->gameObject()->SetActive(false);
    // The gate's animation has been off since Start and runs only once the rest is done.
    if (GateAnim) GateAnim->SetEnabled(true);
    // One completed rest is enough; later rests in the level must not restart the weapon part.
    RestingSystem::OnRestingCompleted.Remove({this, &TutorialHandler::OnRestingComplete});
    listeningToResting_ = false;
}

void TutorialHandler::DisableRestingInput() {
    if (auto* touch = engine::FindObjectOfType<kv_TouchHelperExtended>()) touch->DisableRestingInput();
}

// ---------------------------------------------------------------- weapon

void TutorialHandler::PrepareWeaponTutorial() {
    SetActive(Weapon_Axe.get(), true);
    // The axe is switched on before its marker, so the player is never led to an empty place.
    ShowMarker(WeaponMarker, [this] { WeaponPickUpTutorial(); });
    index_ = WeaponStep;
    ShowNextTutorial();
}

void TutorialHandler::WeaponPickUpTutorial() {
    index_ = WeaponPickupStep;
    ShowNextTutorial();
    // Hidden in Start, the fight controls come on only when the player reaches the weapon.
    if (TutorialUI) SetActive(TutorialUI->FightMode.get(), true);
    StopListening(WeaponMarker);
}

// ---------------------------------------------------------------- camera

void TutorialHandler::ShowTarget() {
    if (TutorialUI) {
        TutorialUI->RefreshActiveObjectList();
        TutorialUI->EnableActiveObjects(false);
    }
    if (CineCameraController* director = cineCameraControl.get()) {
        director->ChangeCameraState(eCameraState::CutsceneCamera);
        // The block goes on after the change to the cutscene camera, and ResetCamera lifts it
        // before changing back, so neither change is made under the block.
        director->BlockCameraSwitch = true;
    }
}

void TutorialHandler::ResetCamera() {
    if (CineCameraController* director = cineCameraControl.get()) {
        director->BlockCameraSwitch = false;
        director->ChangeCameraState(eCameraState::ActionCamera);
    }
    // Switches back on what ShowTarget turned off, using the list refreshed there.
    if (TutorialUI) TutorialUI->EnableActiveObjects(true);
}
