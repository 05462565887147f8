/*
 * Keeps a round clock by storing a start point, m_Reference, and working out the time left from it
 * instead of ticking a counter down. The master client writes that start to the room, at once or
 * after a countdown, and the other clients read it. OnFixedUpdate computes the time left and calls
 * FinishRound when it is up, while OnUpdate turns it into HUD text. FinishRound leads through
 * FinalCountdown to FinishGame, which ends the level or resets the state for another round.
 * Counting starts once GetTime has set Initialized, and stops while Pause or isFinish is true.
 */
#include "framework/match/kv_MatchTimeManager.h"

#include <bit>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/match/kv_RoomSettings.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/network/NetworkClient.h"

using platform::NetworkClient;

namespace {
engine::Ref<kv_MatchTimeManager> g_instance;
constexpr double kRoundEndsAt = 0.0001;   // seconds left at which the round ends
constexpr float kServedSeconds = 7.f;     // no round ends this soon after the level loaded
constexpr float kCloseRoomSeconds = 30.f; // the room closes to joiners this close to the end

bool IsBrawler() { return kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER; }

// Does nothing when there is no current room, so callers need not check for one.
void WriteRoom(const platform::PropertyTable& changes) {
    if (platform::NetRoom* room = NetworkClient::CurrentRoom()) room->SetCustomProperties(changes);
}
} // namespace

kv_MatchTimeManager::kv_MatchTimeManager() {
    // InvokeRepeating and CancelInvoke refer to these methods by the same strings, so a renamed
    // entry must be changed there too.
    RegisterMethod("FinalCountdown", [this] { FinalCountdown(); });
    RegisterMethod("StartCountDown", [this] { StartCountDown(); });
}

kv_MatchTimeManager* kv_MatchTimeManager::Instance() {
    if (!g_instance) g_instance = engine::Ref<kv_MatchTimeManager>(engine::FindObjectOfType<kv_MatchTimeManager>());
    return g_instance.get();
}

// ---------------------------------------------------------------- lifecycle

void kv_MatchTimeManager::Awake() {
    kv_GameData* data = kv_GameData::Instance();
    if (!NetworkClient::IsConnected() && !(data && data->offlineMode)) {
        // A level opened without the offline room goes back to the menu.
        sendingBackToMenu_ = true;
        kv_UtilityHelper::LoadLevel(data ? data->MainMenuScene : std::string(SceneName::MainMenu));
        return;
    }
    kv_UpdatableBehaviour::Awake();
    RoomSettings = engine::Ref<kv_RoomSettings>(kv_RoomSettings::Instance());
    RoomMenu = engine::Ref<kv_RoomMenu>(kv_RoomMenu::Instance());
    Pause = false;
}

void kv_MatchTimeManager::OnEnable() {
    if (sendingBackToMenu_) return;
    kv_UpdatableBehaviour::OnEnable();
    RestingEvents::OnRestingStarted.Add({this, &kv_MatchTimeManager::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Add({this, &kv_MatchTimeManager::OnRestingCompleted});
}

void kv_MatchTimeManager::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    // Remove gets the same object and method pair that OnEnable added, which is how the handler is
    // matched.
    RestingEvents::OnRestingStarted.Remove({this, &kv_MatchTimeManager::OnRestingStarted});
    RestingEvents::OnRestingCompleted.Remove({this, &kv_MatchTimeManager::OnRestingCompleted});
}

void kv_MatchTimeManager::OnDestroy() {
    kv_UpdatableBehaviour::OnDestroy();
    // Clears the cached pointer only if it is this object, so destroying a second timer does not
    // drop the one in use.
    if (g_instance.get() == this) g_instance.reset();
}

void kv_MatchTimeManager::Start() {
    if (sendingBackToMenu_ || !NetworkClient::IsConnected()) return;
    progress_ = FindImplementation<IMatchProgress>();
    platformServices = FindImplementation<IMatchAnalytics>();
    if (NetworkClient::IsMasterClient()) {
        Init();
    } else if (platform::NetRoom* room = NetworkClient::CurrentRoom()) {
        // TimeState is assigned directly, not through SetTimeState, so a client that finds the
        // match already started does not raise the match-start event here.
        TimeState = static_cast<RoomTimeState>(platform::GetProperty<int>(room->CustomProperties(), PropertiesKeys::TimeState, 0));
        GetTime(false);
    }
}

// Runs on the master client only. Without a kv_GameData the countdown is used, except in the
// brawler mode, which starts at once.
void kv_MatchTimeManager::Init() {
    kv_GameData* data = kv_GameData::Instance();
    if (IsBrawler() || (data && !data->useCountDownOnStart)) {
        SetTimeState(RoomTimeState::Started, true);
        GetTime(true);
        return;
    }
    // The kit's pre-round countdown.
    SetTimeState(RoomTimeState::Countdown, true);
    // The first number is shown here and StartCountDown shows the rest: with countDown at 5, it
    // shows 5 now, then 4, 3, 2, 1 and 0 a second apart, and the round starts on 0, five seconds
    // later.
    ShowCountdown(countDown);
    InvokeRepeating("StartCountDown", 1.f, 1.f);
}

void kv_MatchTimeManager::StartCountDown() {
    ShowCountdown(--countDown);
    if (countDown > 0) return;
    CancelInvoke("StartCountDown");
    SetTimeState(RoomTimeState::Started, true);
    GetTime(true);
}

// ---------------------------------------------------------------- time

float kv_MatchTimeManager::ClockNow() const {
    // m_Reference must come from the same clock that OnFixedUpdate subtracts: local engine time in
    // the brawler mode, shared network time otherwise.
    return IsBrawler() ? engine::Time::time() : static_cast<float>(NetworkClient::Time());
}

void kv_MatchTimeManager::SetTimeState(RoomTimeState state, bool send) {
    // Only the master client writes the room property. Other clients change just their own
    // TimeState, even when send is true.
    if (send && NetworkClient::IsMasterClient()) WriteRoom({{PropertiesKeys::TimeState, static_cast<int>(state)}});
    TimeState = state;
    if (state == RoomTimeState::Started) kv_EventHandler::CallOnMatchStart();
}

// Loads the round length and the start point. With reset the master client starts the round now
// and publishes it; without reset it keeps its m_Reference. Other clients ignore reset and read
// the room, keeping their old value if the property is absent.
void kv_MatchTimeManager::GetTime(bool reset) {
    const platform::NetRoom* room = NetworkClient::CurrentRoom();
    if (room)
        if (auto length = platform::GetProperty<int>(room->CustomProperties(), PropertiesKeys::TimeRoomKey)) RoundDuration = *length;
    // Comes after the room property so that the settings value wins in the brawler mode.
    if (IsBrawler())
        if (kv_GameData* data = kv_GameData::Instance()) RoundDuration = data->BrawlerModeDuration;
    if (NetworkClient::IsMasterClient()) {
        if (reset) {
            m_Reference = ClockNow();
            WriteRoom({{StartTimeKey, m_Reference}});
        }
    } else if (room) {
        m_Reference = platform::GetProperty<float>(room->CustomProperties(), StartTimeKey, m_Reference);
    }
    // The switch to Playing happens on the first call only; later calls for new rounds just renew
    // the times.
    if (!Initialized) {
        if (kv_GameManager* gm = kv_GameManager::Instance()) gm->SetGameState(MatchState::Playing);
        Initialized = true;
    }
}

// Moves the start point to now, which gives the round its full RoundDuration again before any
// checkpoint time is taken off.
void kv_MatchTimeManager::Refresh() {
    if (NetworkClient::IsMasterClient()) {
        m_Reference = ClockNow();
        WriteRoom({{StartTimeKey, m_Reference}});
    } else if (const platform::NetRoom* room = NetworkClient::CurrentRoom()) {
        m_Reference = platform::GetProperty<float>(room->CustomProperties(), StartTimeKey, m_Reference);
    }
}

bool kv_MatchTimeManager::GetTimeServed() const { return engine::Time::timeSinceLevelLoad() > kServedSeconds; }

void kv_MatchTimeManager::OnFixedUpdate() {
    if (!Initialized || Pause || isFinish) return;
    // The clock itself still advances, so the speeds add up: with a 0.02 s step and the default
    // factor 2, m_Reference drops 0.04 s while the clock gains 0.02 s, and 0.06 s of the round is
    // used.
    if (isPlayerResting) m_Reference -= RestingTimeSpeedPerUpdate * engine::Time::fixedDeltaTime();

    double remaining = 0;
    if (IsBrawler()) {
        const IMatchProgress* progress = progress_.get();
        // For example, a start at 10 s, a clock at 100 s, a duration of 600 and a checkpoint at
        // 120 s leave 10 - 100 + 600 - 120 = 390 s. Without a progress object nothing is taken
        // off.
        remaining = (static_cast<double>(m_Reference) - engine::Time::timeAsDouble()) + RoundDuration -
                    (progress ? progress->LastCheckpointTime() : 0.f);
    } else {
        remaining = (static_cast<double>(m_Reference) - NetworkClient::Time()) + RoundDuration;
    }

    if (remaining > kRoundEndsAt) {
        CurrentTime = static_cast<float>(remaining);
        // roomClose limits this to once per round. A 300 s round closes the room when 270 s have
        // passed.
        if (CurrentTime <= kCloseRoomSeconds && !roomClose && NetworkClient::IsMasterClient()) {
            if (platform::NetRoom* room = NetworkClient::CurrentRoom()) {
                room->SetIsOpen(false);
                room->SetIsVisible(false);
            }
            roomClose = true;
        }
    } else if (GetTimeServed()) {
        CurrentTime = 0.f;
        FinishRound();
    } else {
        // Too early to end: a level whose saved time exceeds the round ends once served.
        Refresh();
    }
}

void kv_MatchTimeManager::OnUpdate() {
    // Zero means no reading yet or a finished round; the last label then stays on screen.
    if (CurrentTime == 0.f) return;
    // Rounding up keeps a started second visible: 124.3 becomes 125, which gives 2 minutes and 5
    // seconds.
    const double t = std::ceil(CurrentTime);
    // The text depends on the reading alone: it is made again only when the reading changes.
    if (!labelSet_ || std::bit_cast<std::uint64_t>(t) != labelFor_) {
        const float minutes = static_cast<float>(std::floor(std::fmod(t / 60.0, 60.0)));
        const float seconds = static_cast<float>(std::floor(std::fmod(t, 60.0)));
        label_ = kv_UtilityHelper::GetTimeFormat(minutes, seconds);
        labelFor_ = std::bit_cast<std::uint64_t>(t);
        labelSet_ = true;
    }
    const std::string& text = label_;
    if (text == TimeText) return;
    TimeText = text;
    if (IMatchHud* hud = Hud()) hud->SetTimeText(TimeText);
}

// ---------------------------------------------------------------- the end

// Looked up when first needed: the HUD may wake after the timer.
IMatchHud* kv_MatchTimeManager::Hud() {
    if (!hud_) hud_ = FindImplementation<IMatchHud>();
    return hud_.get();
}

void kv_MatchTimeManager::ShowCountdown(int value) {
    if (IMatchHud* hud = Hud()) hud->ShowCountdown(value);
}

void kv_MatchTimeManager::FinishRound() {
    if (NetworkClient::IsConnected()) kv_EventHandler::OnRoundEndEvent();
    if (isFinish) return;
    // Set before the countdown starts, so OnFixedUpdate stops and cannot end the same round again.
    isFinish = true;
    if (kv_RoomMenu* menu = RoomMenu.get()) menu->isFinish = true;
    kv_GameManager* gm = kv_GameManager::Instance();
    if (gm) gm->OnGameTimeFinish(roundStyle == RoundStyle::OneMacht);
    // With m_countdown at 2, this shows 2, FinalCountdown shows 1 a second later and then 0, and
    // FinishGame runs two seconds after the round ended.
    ShowCountdown(m_countdown);
    InvokeRepeating("FinalCountdown", 1.f, 1.f);
    if (auto* crosshair = FindImplementation<IMatchCrosshair>()) crosshair->ShowCrosshair(false);
    if (gm) gm->SetGameState(MatchState::Finishing);
}

void kv_MatchTimeManager::FinalCountdown() {
    ShowCountdown(--m_countdown);
    if (m_countdown > 0) return;
    kv_EventHandler::BrawlerGameover.Invoke();
    FinishGame(false); // the time ran out
    CancelInvoke("FinalCountdown");
    m_countdown = 2;
}

// Fields whose source object is missing keep the defaults of MissionReport. Health and stamina
// lose their fraction in the cast, so 74.9 is reported as 74.
MissionReport kv_MatchTimeManager::Report() const {
    MissionReport report;
    report.missionId = MissionId;
    if (const IMatchProgress* progress = progress_.get()) {
        report.lastCheckpoint = progress->LastCheckpointVisited();
        report.campId = progress->CurrentCampId();
        report.kills = progress->GetKillsList();
    }
    if (kv_GameManager* gm = kv_GameManager::Instance())
        if (engine::GameObject* player = gm->LocalPlayer.get()) {
            if (auto* health = player->GetComponentInChildren<IHealthReadout>(true))
                report.health = static_cast<int>(health->CurrentHealth());
            if (auto* stamina = player->GetComponentInChildren<IStaminaReadout>(true))
                report.stamina = static_cast<int>(stamina->CurrentStamina());
        }
    report.timeText = TimeText;
    return report;
}

void kv_MatchTimeManager::FinishGame(bool success) {
    if (IMatchAnalytics* analytics = platformServices.get()) {
        // The report is built first because it reads the local player, which the path for a
        // further round destroys below.
        MissionReport report = Report();
        if (success) {
            const float score = static_cast<float>(kv_Extensions::GetPlayerScore(NetworkClient::LocalPlayer()));
            report.honor = static_cast<int>(MatchHooks::HonorFromScore()(score));
            analytics->MissionSuccess(report);
        } else {
            analytics->MissionFailed(report);
        }
    }
    kv_UtilityHelper::LockCursor(false);

    if (IsBrawler()) {
        // The level-end screen reads the outcome from the game mode, not from this call.
        onLevelComplete.Invoke(true);
        return;
    }
    if (roundStyle == RoundStyle::OneMacht) {
        if (IMatchHud* hud = Hud()) hud->ShowResults();
        return;
    }
    // Kit rounds: the next round starts.
    if (auto* account = FindImplementation<IMatchAccount>()) {
        // The totals are read and saved before ResetRoom is called for the next round.
        const auto& p = NetworkClient::LocalPlayer()->CustomProperties();
        account->SaveMatchStats(platform::GetProperty<int>(p, PropertiesKeys::ScoreKey, 0),
                                platform::GetProperty<int>(p, PropertiesKeys::KillsKey, 0),
                                platform::GetProperty<int>(p, PropertiesKeys::DeathsKey, 0));
    }
    // Clearing isFinish lets OnFixedUpdate count again, and clearing roomClose lets the master
    // client close the room again near the end of the new round.
    isFinish = false;
    roomClose = false;
    GetTime(true);
    if (kv_RoomSettings* settings = RoomSettings.get()) settings->ResetRoom();
    if (kv_GameManager* gm = kv_GameManager::Instance()) gm->DestroyPlayer();
    m_countdown = 10;
    if (platform::NetRoom* room = NetworkClient::CurrentRoom()) {
        room->SetIsOpen(true);
        room->SetIsVisible(true);
    }
}

void kv_MatchTimeManager::OnRestingStarted() {
    if (IMatchAnalytics* analytics = platformServices.get()) analytics->CampfireResting(Report());
    isPlayerResting = true;
}

void kv_MatchTimeManager::OnRestingCompleted() { isPlayerResting = false; }
