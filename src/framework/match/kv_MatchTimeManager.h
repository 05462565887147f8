#pragma once
// The level's match timer: starts the match, counts the round down on every physics step
// (three times as fast while the player rests), shows the remaining time, ends the round
// when it is up, runs the final countdown and finishes the level with analytics and the
// level-complete callback. In the campaign the round is the settings asset's
// BrawlerModeDuration less the time already spent before the last saved checkpoint.
#include <cstdint>
#include <string>

#include "framework/events/Multicast.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_UpdatableBehaviour.h"

class kv_RoomSettings;
class kv_RoomMenu;

class kv_MatchTimeManager : public kv_UpdatableBehaviour {
    KV_UPDATABLE(kv_MatchTimeManager)
public:
    InterfaceRef<IMatchAnalytics> platformServices;
    RoundStyle roundStyle = RoundStyle::Rounds;
    RoomTimeState TimeState = RoomTimeState::None;
    int RoundDuration = 0;
    float CurrentTime = 0.f;
    float RestingTimeSpeedPerUpdate = 2.f;
    static constexpr const char* StartTimeKey = "RoomTime";
    float m_Reference = 0.f;
    int m_countdown = 2;
    bool isFinish = false;
    engine::Ref<kv_RoomSettings> RoomSettings;
    engine::Ref<kv_RoomMenu> RoomMenu;
    std::string TimeText; // the HUD's time label
    bool roomClose = false;
    bool Initialized = false;
    bool Pause = false;
    int countDown = 5;
    bool isPlayerResting = false;

    // The level-complete callback; the level-end screen shows itself when called with true.
    static inline Velqo::Framework::Events::Multicast<bool> onLevelComplete;

    static constexpr const char* MissionId = "zerazo";

    kv_MatchTimeManager();
    static kv_MatchTimeManager* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Start() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;

    void SetTimeState(RoomTimeState state, bool send);
    void GetTime(bool reset);
    void FinishRound();
    void FinishGame(bool success);
    void FinalCountdown();
    void OnRestingStarted();
    void OnRestingCompleted();
    // More than 7 s have passed since the level loaded.
    bool GetTimeServed() const;

private:
    void Init();
    void Refresh();
    void StartCountDown();
    float ClockNow() const;
    MissionReport Report() const;
    void ShowCountdown(int value);
    IMatchHud* Hud();

    bool sendingBackToMenu_ = false;
    // The label text last made and the rounded-up clock reading (its bits) it was made for.
    bool labelSet_ = false;
    std::uint64_t labelFor_ = 0;
    std::string label_;
    InterfaceRef<IMatchHud> hud_;
    InterfaceRef<IMatchProgress> progress_;
};
