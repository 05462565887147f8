/*
 * A small state machine in the static CurrentState, driven by the rest button. From IDLE a press
 * leads to BeginResting, which places the player and raises the started event; from RESTING it
 * leads to CompleteResting, which raises the completed event and schedules the stand-up. Both then
 * hold canUpdateRestSystem false until a delayed call frees it. OnCampActivated must have made at
 * least one pointer before the button does anything, and Update and the player's death feed the
 * same completing path.
 */
#include "campaign/RestingSystem.h"

#include "campaign/AreaReachedTrigger.h"
#include "campaign/CampController.h"
#include "campaign/RestingMarkers.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_StaminaManager.h"
#include "player/kv_TouchHelper.h"

namespace {

// Missing settings count as the mechanic being off.
bool MechanicOn() {
    const kv_GameData* data = kv_GameData::Instance();
    return data && data->CampfireRestingMechanic;
}

// The object of `candidates` within `range` of `from` that the search returns last. The
// search runs from the farthest to the nearest, so round a fire, where several spots are
// within reach, the player's own spot decides.
template <class T>
T* LastWithin(const std::vector<T*>& candidates, const glm::vec3& from, float range) {
    T* found = nullptr;
    float nearest = range;
    for (T* c : candidates) {
        const float d = kv_UtilityHelper::Distance(c->transform()->position(), from);
        // The limit shrinks to each object found, so the nearest one wins, and on equal distances
        // the later one. With a range of 5 and distances 4, 6 and 2, the first is taken, the
        // second skipped and the third replaces the first. An object exactly at the range still
        // counts.
        if (d <= nearest) {
            found = c;
            nearest = d;
        }
    }
    return found;
}

} // namespace

// The delayed calls below look these methods up by name, so the strings must stay equal to those
// given to Invoke.
RestingSystem::RestingSystem() {
    RegisterMethod("CanUpdateRestSystem", [this] { CanUpdateRestSystem(); });
    RegisterMethod("OnRestAnimComplete", [this] { OnRestAnimComplete(); });
}

// ---------------------------------------------------------------- wiring

void RestingSystem::Start() {
    // The state is static and outlives the component, so a rest cut short by leaving the level
    // would otherwise still be on here.
    CurrentState = RestButtonState::IDLE;
    if (!MechanicOn()) gameObject()->SetActive(false);
}

void RestingSystem::OnEnable() {
    if (!MechanicOn()) return;
    // Remembers that the handlers were added, so OnDisable removes them by this flag and not by
    // asking the setting again, which may have changed meanwhile.
    listening_ = true;
    kv_TouchHelper::OnRest.Add({this, &RestingSystem::OnRestButtonClicked});
    CampController::CampActivated.Add({this, &RestingSystem::OnCampActivated});
    kv_EventHandler::onLocalPlayerDeath.Add({this, &RestingSystem::OnLocalPlayerDeath});
}

void RestingSystem::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    kv_TouchHelper::OnRest.Remove({this, &RestingSystem::OnRestButtonClicked});
    CampController::CampActivated.Remove({this, &RestingSystem::OnCampActivated});
    kv_EventHandler::onLocalPlayerDeath.Remove({this, &RestingSystem::OnLocalPlayerDeath});
}

// ---------------------------------------------------------------- lookups

kv_FirstPersonController* RestingSystem::Player() const {
    // NeedMoreRest is const and reaches the player through here, so the cached references are
    // filled in on first use through a cast. A reference that was not found is searched for again
    // on the next call.
    auto* self = const_cast<RestingSystem*>(this);
    if (!CurrentPlayer) self->CurrentPlayer = engine::FindObjectOfType<kv_FirstPersonController>();
    kv_FirstPersonController* player = CurrentPlayer.get();
    if (player && !playerHealthManager)
        self->playerHealthManager = player->gameObject()->GetComponentInChildren<kv_PlayerHealthManager>(true);
    if (player && !staminaManager)
        self->staminaManager = player->gameObject()->GetComponentInChildren<kv_StaminaManager>(true);
    return player;
}

engine::GameObject* RestingSystem::SpotNearPlayer() const {
    const kv_FirstPersonController* player = Player();
    if (!player) return nullptr;
    auto* spot = LastWithin(engine::FindObjectsOfType<IRestAnimationPlayingObject>(), player->transform()->position(), SpotRange);
    return spot ? spot->gameObject() : nullptr;
}

engine::Transform* RestingSystem::CampFireNearPlayer() const {
    const kv_FirstPersonController* player = Player();
    if (!player) return nullptr;
    auto* fire = LastWithin(engine::FindObjectsOfType<ICampFire>(), player->transform()->position(), FireRange);
    return fire ? fire->transform() : nullptr;
}

bool RestingSystem::NeedMoreRest() const {
    // Unknown values count as needing rest. A missing manager therefore does not let Update end a
    // rest; the button or a death still can.
    if (!Player() || !playerHealthManager || !staminaManager) return true;
    return playerHealthManager->health < playerHealthManager->maxHealth ||
           staminaManager->Stamina() < staminaManager->maximumPossibleStamina;
}

// ---------------------------------------------------------------- camp-fire lit

void RestingSystem::OnCampActivated(int campId) {
    for (IRestAnimationPlayingObject* spot : engine::FindObjectsOfType<IRestAnimationPlayingObject>()) {
        const auto* place = spot->GetComponent<RockRestPosition>();
        if (place && place->campId != campId) continue;
        engine::GameObject* rock = spot->gameObject();
        // A spot without a camp counts for every fire, yet gets one pointer.
        if (auto it = pointers_.find(rock->GetInstanceID()); it != pointers_.end() && it->second) continue;
        // Also reached when the map has an entry whose pointer is empty; the new pointer then
        // takes over that entry.
        engine::GameObject* pointer = engine::Instantiate(PointerPrefab, rock->transform());
        if (!pointer) return; // the template is missing (logged by the loader)
        pointer->transform()->localPosition = glm::vec3(0.f, 1.f, 0.f);
        // Stored before the area trigger is looked for, so a pointer without one still counts as
        // the spot's pointer and is not made again at the next fire.
        pointers_[rock->GetInstanceID()] = pointer;
        CurrentPointer = pointer;
        CurrentRestingRock = rock;
        if (auto* area = pointer->GetComponentInChildren<AreaReachedTrigger>(true)) {
            // The pointer is hidden and shown again for later rests, so its area has to outlast
            // the first visit.
            area->destroyOnComplete = false;
            area->InitializeTrigger();
            // Both callbacks only pass the visit on to the shared area events and use nothing of
            // this object.
            area->AddTriggerCallback(AreaReachedTrigger::TriggerAction(this, [](Velqo::Framework::TriggerBase*) { OnAreaEnter.Invoke(); }));
            area->OnAreaLeft = [] { OnAreaExit.Invoke(); };
        } else {
            engine::Debug::LogError(std::string("RestingSystem : ") + PointerPrefab + " has no area trigger");
        }
    }
}

// ---------------------------------------------------------------- the button

void RestingSystem::SetRockTrigger(bool isTrigger) {
    engine::GameObject* rock = CurrentRestingRock.get();
    engine::Collider* collider = rock ? rock->GetComponent<engine::Collider>() : nullptr;
    if (!collider) {
        // The caller carries on after this; a spot without a collider can still be rested at.
        engine::Debug::LogError("No collider found In Curren RestingRock");
        return;
    }
    collider->isTrigger = isTrigger;
}

void RestingSystem::OnRestButtonClicked() {
    if (pointers_.empty()) {
        engine::Debug::LogWarning("RestingSystem : no camp-fire has been lit yet");
        return;
    }
    // The spot the player stands at is the one acted on, not the one prepared last.
    if (CurrentState == RestButtonState::IDLE)
        if (engine::GameObject* near = SpotNearPlayer()) {
            CurrentRestingRock = near;
            // A spot without a pointer of its own clears CurrentPointer, otherwise BeginResting
            // would hide the pointer of some other spot. While resting, the choice is left alone,
            // so the end of a rest acts on the rock and pointer it began with.
            auto it = pointers_.find(near->GetInstanceID());
            CurrentPointer = it != pointers_.end() ? it->second : engine::Ref<engine::GameObject>();
        }
    SetRockTrigger(true); // so the player can be placed on it
    switch (CurrentState) {
    case RestButtonState::IDLE: BeginResting(); break;
    case RestButtonState::RESTING: CompleteResting(); break;
    // RESTING_COMPLETED is held only briefly inside CompleteResting; a press that meets it just
    // returns to idle.
    default: CurrentState = RestButtonState::IDLE; break;
    }
}

void RestingSystem::BeginResting() {
    // A press within the lock, or with health and stamina both full, starts nothing.
    if (!canUpdateRestSystem || !NeedMoreRest()) return;
    if (engine::GameObject* pointer = CurrentPointer.get()) pointer->SetActive(false);
    // Set before the placement, so anything that asks IsPlayerResting during the camera change
    // already gets true. If the placement fails, BackToIdle undoes this and shows the pointer
    // again, and no lock is taken.
    CurrentState = RestButtonState::RESTING;
    if (!PlacePlayer()) {
        // Nobody heard of this rest: the started event comes only after a placement.
        BackToIdle();
        return;
    }
    OnRestingStarted.Invoke();
    // Until the delayed call comes, CompleteResting refuses to run, which gives a rest its minimum
    // length even if the player is full sooner.
    canUpdateRestSystem = false;
    Invoke("CanUpdateRestSystem", LockSeconds);
}

bool RestingSystem::PlacePlayer() {
    kv_FirstPersonController* player = Player();
    if (!player) return false;
    engine::GameObject* spot = SpotNearPlayer();
    if (!spot) {
        engine::Debug::LogError("RestingSystem : Unable to find a restable spot");
        return false;
    }
    // Both lookups come before the player is moved, so a failed one leaves player and camera
    // untouched.
    engine::Transform* fire = CampFireNearPlayer();
    if (!fire) {
        engine::Debug::LogError("Resting System : Unable to find camp fire");
        return false;
    }
    engine::Transform* body = player->transform();
    const auto* place = spot->GetComponent<RockRestPosition>();
    if (place && place->RestPosition) {
        body->SetPosition(place->RestPosition->position());
    } else {
        engine::Debug::LogError("Resting System : Unable to find RestPosition");
        const glm::vec3 at = spot->transform()->position();
        // Without a rest pose only x and z come from the spot and the player's own height is kept:
        // a spot at (2, 1, 5) and a player at height 0.4 give (2, 0.4, 5).
        body->SetPosition(glm::vec3(at.x, body->position().y, at.z));
    }
    player->LookAtTarget = fire;
    // A level without a camera director still rests; only the camera change is left out.
    if (!CurrentCamera) CurrentCamera = FindImplementation<ICameraDirector>();
    if (ICameraDirector* camera = CurrentCamera.get()) camera->ChangeCameraState(CameraDirectorState::RestingCamera);
    return true;
}

void RestingSystem::BackToIdle() {
    CurrentState = RestButtonState::IDLE;
    if (engine::GameObject* pointer = CurrentPointer.get()) pointer->SetActive(true);
}

void RestingSystem::CompleteResting() {
    // Update calls this every frame once the player is full, so during the lock it has to be a
    // plain no-op.
    if (!canUpdateRestSystem) return;
    completeWhenUnlocked_ = false;
    CurrentState = RestButtonState::RESTING_COMPLETED;
    if (engine::GameObject* pointer = CurrentPointer.get()) pointer->SetActive(true);
    // Idle again before the completed event goes out, so its listeners find IsPlayerResting false.
    CurrentState = RestButtonState::IDLE;
    OnRestingCompleted.Invoke();
    SetRockTrigger(false);
    canUpdateRestSystem = false;
    // The stand-up move comes at 1 s and the lock ends at 3 s, so the player has left the seat
    // before another rest can begin.
    Invoke("OnRestAnimComplete", StandUpAfter);
    Invoke("CanUpdateRestSystem", LockSeconds);
}

void RestingSystem::CanUpdateRestSystem() {
    // The lock must be freed first, or the postponed CompleteResting would return at once. A rest
    // begun at 0 s with a death at 1 s ends here at 3 s.
    canUpdateRestSystem = true;
    if (completeWhenUnlocked_ && CurrentState == RestButtonState::RESTING) CompleteResting();
}

void RestingSystem::OnRestAnimComplete() {
    // The spot is searched for again from where the player now is. Without a spot in range, or
    // without an end pose on it, the player stays where the rest left them.
    kv_FirstPersonController* player = Player();
    engine::GameObject* spot = SpotNearPlayer();
    const auto* place = spot ? spot->GetComponent<RockRestPosition>() : nullptr;
    if (!player || !place || !place->RestEndPosition) return;
    player->transform()->SetPosition(place->RestEndPosition->position());
    player->transform()->SetRotation(place->RestEndPosition->rotation());
}

// ---------------------------------------------------------------- every frame, death

void RestingSystem::Update() {
    // The key acts on release and only while rest is needed; ending a rest at full values is left
    // to the next check.
    if (engine::Input::GetKeyUp(engine::KeyCode::P) && NeedMoreRest()) OnRestButtonClicked();
    if (CurrentState == RestButtonState::RESTING && !NeedMoreRest()) CompleteResting();
}

void RestingSystem::OnLocalPlayerDeath() {
    if (CurrentState == RestButtonState::RESTING) {
        // Within the lock the rest still ends, once the lock frees.
        if (canUpdateRestSystem)
            CompleteResting();
        else
            completeWhenUnlocked_ = true;
    }
    // Raised on each death, resting or not, as a dead player may not walk out of the area to raise
    // it.
    OnAreaExit.Invoke();
}
