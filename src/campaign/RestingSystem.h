#pragma once
// Camp-fire resting: once a camp's fire is lit, a pointer over each of its resting spots
// shows the rest button when the player walks up to it; the button sits the player down
// at the spot facing the fire, and the resting events let the rest of the game react
// (clock, refill, camera, weapons, enemies). Resting ends when health and stamina are
// full, by the button or by death, never sooner than 3 s after it began; every change
// into or out of resting locks the next one for 3 s.
#include <map>
#include <string>

#include "ai/EnemyHooks.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "player/PlayerHooks.h"
#include "player/kv_TouchHelperHooks.h"

class kv_FirstPersonController;
class kv_PlayerHealthManager;
class kv_StaminaManager;

class RestingSystem : public engine::Component, public IRestingSystemState, public IPlayerRestingState {
public:
    enum class RestButtonState { IDLE = 0, RESTING = 1, RESTING_COMPLETED = 2 };

    static constexpr const char* PointerPrefab = "PointerPrefab";
    static constexpr float LockSeconds = 3.f;
    static constexpr float StandUpAfter = 1.f;
    static constexpr float SpotRange = 5.f;  // metres from the player
    static constexpr float FireRange = 10.f;

    static inline RestButtonState CurrentState = RestButtonState::IDLE;
    // The events live where the player's pieces hear them.
    static inline Velqo::Framework::Events::Multicast<>& OnRestingStarted = RestingEvents::OnRestingStarted;
    static inline Velqo::Framework::Events::Multicast<>& OnRestingCompleted = RestingEvents::OnRestingCompleted;
    static inline Velqo::Framework::Events::Multicast<>& OnAreaEnter = RestingAreaEvents::OnAreaEnter;
    static inline Velqo::Framework::Events::Multicast<>& OnAreaExit = RestingAreaEvents::OnAreaExit;

    engine::Ref<kv_FirstPersonController> CurrentPlayer;
    engine::Ref<kv_PlayerHealthManager> playerHealthManager;
    engine::Ref<kv_StaminaManager> staminaManager;
    InterfaceRef<ICameraDirector> CurrentCamera;
    engine::Ref<engine::GameObject> CurrentRestingRock; // the spot acted on last
    engine::Ref<engine::GameObject> CurrentPointer;     // the pointer over that spot
    bool canUpdateRestSystem = true;

    RestingSystem();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnRestButtonClicked();
    bool NeedMoreRest() const override;
    // What the enemies read: a resting player is left alone.
    bool IsPlayerResting() const override { return CurrentState == RestButtonState::RESTING; }

private:
    void OnCampActivated(int campId);
    void OnLocalPlayerDeath();
    void BeginResting();
    // Moves the player onto the spot facing the fire; false (logged) when it cannot.
    bool PlacePlayer();
    void CompleteResting();
    void CanUpdateRestSystem();
    void OnRestAnimComplete();
    void BackToIdle();
    void SetRockTrigger(bool isTrigger);

    kv_FirstPersonController* Player() const;
    // The last spot (or camp-fire) of the scene search within `range` of the player.
    engine::GameObject* SpotNearPlayer() const;
    engine::Transform* CampFireNearPlayer() const;

    bool listening_ = false;
    bool completeWhenUnlocked_ = false; // a death came while the lock was held
    // One pointer per spot, whichever fires light them.
    std::map<int, engine::Ref<engine::GameObject>> pointers_;
};
