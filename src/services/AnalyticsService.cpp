/*
 * Gathers named properties into one pending list and sends them, with an event name, to each
 * registered sink that is enabled. The event methods fill the list through AddProperty and finish
 * with LogEvent, which empties it, so properties belong to a single event. Initialize starts the
 * sinks one after another in a coroutine on the facade, and after that error log lines can become
 * events too. The flags sending_, forwarding_ and draining_ keep those error events from mixing
 * with an event in progress or from feeding on themselves.
 */
#include "services/AnalyticsService.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "services/PlatformServices.h"
#include "services/ServiceSwitches.h"

namespace Velqo::Framework::PlatformServices {

using P = AnalyticsProperties;
using E = AnalyticsEvents;

std::string ToText(const AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    // A value that is not text must hold a 32-bit integer, because std::get throws for another
    // alternative.
    return std::to_string(std::get<std::int32_t>(value));
}

AnalyticsService::~AnalyticsService() {
    // Zero means ForwardErrors never registered a listener.
    if (logListener_) engine::Debug::RemoveLogListener(logListener_);
}

void AnalyticsService::Initialize(std::function<void(bool)> callback) {
    // The coroutine runs on the facade, so without one no sink can be started and the callback
    // gets false at once.
    auto* facade = PlatformServices::Instance();
    if (!facade) {
        engine::Debug::LogError("AnalyticsService : Initialize : no platform services to start the sinks on");
        if (callback) callback(false);
        return;
    }
    // The sink list is passed by value: a sink registered after this call receives events but is
    // not started by this run.
    facade->StartRoutine(StartVendors(WeakSelf(this), _biVendors, std::move(callback)));
}

// Holds the service only weakly, while the sinks and the callback live in the coroutine's own
// frame. The service may therefore be destroyed during a wait without leaving the loop with
// dangling data.
engine::Routine AnalyticsService::StartVendors(std::weak_ptr<AnalyticsService> self,
                                               std::vector<std::shared_ptr<IAnalyticsVender>> vendors,
                                               std::function<void(bool)> callback) {
    for (const auto& vendor : vendors) {
        if (!vendor->IsServiceEnabled()) {
            engine::Debug::LogWarning("BI service not enabled, vendor - " + vendor->ClassName());
            continue;
        }
        // A sink may answer on a worker thread of its client library.
        auto done = std::make_shared<std::atomic<bool>>(false);
        const std::string name = vendor->ClassName();
        // The flag and the name are captured by value, so an answer that comes after the coroutine
        // has ended still finds them. A failure sets the flag as well, which lets the next sink
        // have its turn.
        vendor->Initialize([done, name](bool ok) {
            engine::Debug::Log(std::string(ok ? "BI Service intialization successful, vendor - "
                                              : "BI Service intialization failed, vendor - ") +
                               name);
            done->store(true);
        });
        engine::WaitUntil settled{[done] { return done->load(); }};
        // The next sink starts only after this one has answered, so each sink must call back with
        // either result for the later ones to be reached.
        co_await settled;
    }
    auto me = self.lock();
    if (!me) co_return;
    // Forwarding begins after the start-up loop, so error lines logged while the sinks were
    // starting do not become events.
    if (TitleBoolSwitch(TitleDataKeys::ErrorEventsEnabled)) me->ForwardErrors();
    // True says that the start-up ran to its end, not that each sink succeeded; single failures
    // appear only in the log.
    if (callback) callback(true);
}

void AnalyticsService::ForwardErrors() {
    // A second listener would turn each error line into two events.
    if (logListener_) return;
    std::weak_ptr<AnalyticsService> self = WeakSelf(this);
    logListener_ = engine::Debug::AddLogListener([self](const engine::LogEntry& entry) {
        if (auto me = self.lock()) me->OnLogMessage(entry);
    });
}

void AnalyticsService::OnLogMessage(const engine::LogEntry& entry) {
    // The engine delivers log lines on the main thread only, so this is the main thread.
    if (entry.type != engine::LogType::Error) return;
    // A line raised while an error event is being sent is not forwarded again: a sink that
    // fails on every event must not feed on its own failures.
    if (forwarding_) return;
    // The pending list belongs to the event being sent and is cleared after it. An error added now
    // would mix with that event or be lost, so the message waits until LogEvent has finished.
    if (sending_) {
        queuedErrors_.push_back(entry.message);
        return;
    }
    ForwardError(entry.message);
}

void AnalyticsService::ForwardError(const std::string& message) {
    // The earlier value is put back afterwards instead of false, so a nested call cannot end the
    // guard of the call around it.
    const bool outer = std::exchange(forwarding_, true);
    LogError("Error", "", message);
    forwarding_ = outer;
}

void AnalyticsService::SetUserProperties(const std::string& userId) {
    _playerId = userId;
    for (const auto& vendor : _biVendors) {
        // A sink that is disabled at this moment does not receive the user id from this call.
        if (!vendor->IsServiceEnabled()) continue;
        vendor->SetUserId(userId);
        vendor->SetProperty(P::PlayerId, userId);
    }
}

void AnalyticsService::RegisterBiVendor(std::shared_ptr<IAnalyticsVender> vendor) {
    // Duplicates are found by pointer. The same sink registered twice would receive each event
    // twice, while two separate sinks of one class are both kept.
    if (!vendor || std::find(_biVendors.begin(), _biVendors.end(), vendor) != _biVendors.end()) return;
    _biVendors.push_back(std::move(vendor));
}

// Sends the pending properties and then handles the errors the sinks raised meanwhile. Since each
// queued error is sent through this same method, the state must be reset before the queue is
// worked off.
void AnalyticsService::LogEvent(const std::string& eventName) {
    sending_ = true;
    // Loops over a copy, so a sink that registers another one while sending does not invalidate
    // the iteration. The newcomer gets its first event with the next call.
    for (const auto& vendor : std::vector(_biVendors))
        if (vendor->IsServiceEnabled()) vendor->LogEvent(eventName, _properties);
    // Cleared even if no sink was enabled, otherwise these properties would appear in the next
    // event.
    _properties.clear();
    sending_ = false;
    // Error lines raised while the sinks were sending: each its own event, in order.
    if (draining_) return;
    // Each forwarded error calls LogEvent again, and that inner call returns at the check above.
    // With two queued messages, this outer loop sends the first and then the second, without
    // recursing deeper for each message.
    draining_ = true;
    while (!queuedErrors_.empty()) {
        // Taken off the queue before it is sent, so the loop moves on to the next message whatever
        // happens during the send.
        std::string message = std::move(queuedErrors_.front());
        queuedErrors_.erase(queuedErrors_.begin());
        ForwardError(message);
    }
    draining_ = false;
}

// The first value for a name wins: adding the same name with 5 and then with 7 sends 5. Properties
// keep the order in which they were added.
void AnalyticsService::AddProperty(const std::string& name, AnalyticsValue value) {
    auto same = [&](const auto& entry) { return entry.first == name; };
    if (std::none_of(_properties.begin(), _properties.end(), same)) _properties.emplace_back(name, std::move(value));
}

// The shared state of a level run, used by the hero, save, camp-fire and mission events so that
// they all carry the same fields.
void AnalyticsService::AddProgress(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                   int stamina, const std::string& timer) {
    AddProperty(P::LevelName, levelName);
    AddProperty(P::LastCheckpoint, lastCheckPoint);
    AddProperty(P::LastCampFire, lastCampfire);
    AddProperty(P::Health, health);
    AddProperty(P::Stamina, stamina);
    AddProperty(P::Timer, timer);
}

void AnalyticsService::AddKills(const AnalyticsKills& kills) {
    // Each enemy type becomes a property of its own, named by the prefix plus the type. The count
    // is sent as text, so 3 arrives as "3", unlike the other numbers, which stay integers.
    for (const auto& [enemyType, count] : kills) AddProperty(P::Kills + enemyType, std::to_string(count));
}

// Shared by the item click, purchase, acquired and spent events, which differ only in the event
// name. Both prices are added even when one is 0.
void AnalyticsService::AddStoreItem(const std::string& signInMethod, const std::string& storeType,
                                    const std::string& name, int gold, int silver) {
    AddProperty(P::SignInMethod, signInMethod);
    AddProperty(P::StoreType, storeType);
    AddProperty(P::Name, name);
    AddProperty(P::Gold, gold);
    AddProperty(P::Silver, silver);
}

// Also the last step for forwarded log lines; these arrive with "Error" as the error, an empty
// stack trace and the logged message as the condition.
void AnalyticsService::LogError(const std::string& error, const std::string& stackTrace, const std::string& condition) {
    AddProperty(P::ErrorInfo, error);
    AddProperty(P::StackTrace, stackTrace);
    AddProperty(P::Condition, condition);
    LogEvent(E::Error);
}

void AnalyticsService::LogSessionBeginBIEvent(const std::string& signInMethod) {
    AddProperty(P::SignInMethod, signInMethod);
    LogEvent(E::SessionBegin);
}

// Adds no properties of its own. As LogEvent clears the list after each event, the sinks normally
// get an empty one here.
void AnalyticsService::LogSessionEndBIEvent() { LogEvent(E::SessionEnd); }

void AnalyticsService::LogUsernameCreateBIEvent(const std::string& signInMethod, const std::string& userName) {
    AddProperty(P::SignInMethod, signInMethod);
    AddProperty(P::Name, userName);
    LogEvent(E::UsernameCreated);
}

void AnalyticsService::LogCutSceneBIEvent(const std::string& cutSceneName, const std::string& action) {
    AddProperty(P::Name, cutSceneName);
    AddProperty(P::callback, action);
    LogEvent(E::Cutscene);
}

void AnalyticsService::LogTutorialStartBIEvent(const std::string& tutorialId, const std::string& levelName) {
    AddProperty(P::callback, tutorialId);
    AddProperty(P::LevelName, levelName);
    LogEvent(E::TutorialStart);
}

void AnalyticsService::LogTutorialStepBIEvent(const std::string& tutorialId, const std::string& levelName) {
    AddProperty(P::TutId, tutorialId);
    AddProperty(P::LevelName, levelName);
    LogEvent(E::TutorialStep);
}

void AnalyticsService::LogTutorialCompleteBIEvent(const std::string& tutorialId, const std::string& levelName) {
    AddProperty(P::TutId, tutorialId);
    AddProperty(P::LevelName, levelName);
    LogEvent(E::TutorialComplete);
}

void AnalyticsService::LogHeroStartBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                           int health, int stamina, const std::string& timer) {
    // The start event carries the progress fields but no kills, unlike the save, respawn,
    // camp-fire and mission events.
    AddProgress(levelName, lastCheckPoint, lastCampfire, health, stamina, timer);
    LogEvent(E::HeroStart);
}

void AnalyticsService::LogGameAutoSaveBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                              int health, int stamina, const std::string& timerText,
                                              const AnalyticsKills& kills) {
    AddProgress(levelName, lastCheckPoint, lastCampfire, health, stamina, timerText);
    AddKills(kills);
    LogEvent(E::GameAutoSave);
}

void AnalyticsService::LogHeroRespawnBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                             int health, int stamina, const std::string& timerText,
                                             const AnalyticsKills& kills) {
    AddProgress(levelName, lastCheckPoint, lastCampfire, health, stamina, timerText);
    AddKills(kills);
    LogEvent(E::HeroRespawn);
}

void AnalyticsService::LogCampFireBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                          int health, int stamina, const std::string& timerText,
                                          const AnalyticsKills& kills) {
    AddProgress(levelName, lastCheckPoint, lastCampfire, health, stamina, timerText);
    AddKills(kills);
    LogEvent(E::CampFire);
}

void AnalyticsService::LogMissionFailedBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                               int health, int stamina, const std::string& timerText,
                                               const AnalyticsKills& kills) {
    AddProgress(levelName, lastCheckPoint, lastCampfire, health, stamina, timerText);
    AddKills(kills);
    LogEvent(E::MissionFailed);
}

void AnalyticsService::LogMissionSuccessBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                                int health, int stamina, const std::string& timerText,
                                                int honorPoints, const AnalyticsKills& kills) {
    AddProgress(levelName, lastCheckPoint, lastCampfire, health, stamina, timerText);
    // Added between the progress and the kills, which is also the order in which the sinks see the
    // properties.
    AddProperty(P::HonourPoint, honorPoints);
    AddKills(kills);
    LogEvent(E::MissionSuccess);
}

void AnalyticsService::LogSettingsRestartBIEvent(const std::string& levelName) {
    AddProperty(P::LevelName, levelName);
    LogEvent(E::SettingsRestart);
}

// The common form of the currency events: place is the property name for where the amount came
// from or went, and currency is the one for the amount. LogGoldInBIEvent("Ad", 50) gives SrcName
// "Ad" and Gold 50 under the GoldIn event.
void AnalyticsService::LogCurrency(const char* event, const char* place, const char* currency,
                                   const std::string& name, int amount) {
    AddProperty(place, name);
    AddProperty(currency, amount);
    LogEvent(event);
}

void AnalyticsService::LogGoldInBIEvent(const std::string& sourceName, int amount) {
    LogCurrency(E::GoldIn, P::SrcName, P::Gold, sourceName, amount);
}
// The outgoing events name a sink instead of a source. The amount is passed on unchanged, so the
// direction shows in the event name and not in a sign.
void AnalyticsService::LogGoldOutBIEvent(const std::string& sinkName, int amount) {
    LogCurrency(E::GoldOut, P::SinkName, P::Gold, sinkName, amount);
}
void AnalyticsService::LogSilverInBIEvent(const std::string& sourceName, int amount) {
    LogCurrency(E::SilverIn, P::SrcName, P::Silver, sourceName, amount);
}
void AnalyticsService::LogSilverOutBIEvent(const std::string& sinkName, int amount) {
    LogCurrency(E::SilverOut, P::SinkName, P::Silver, sinkName, amount);
}
void AnalyticsService::LogHonourInBIEvent(const std::string& sourceName, int amount) {
    LogCurrency(E::HonourIn, P::SrcName, P::Honour, sourceName, amount);
}
void AnalyticsService::LogHonourOutBIEvent(const std::string& sinkName, int amount) {
    LogCurrency(E::HonourOut, P::SinkName, P::Honour, sinkName, amount);
}

void AnalyticsService::LogStoreOpenedBIEvent(const std::string& signInMethod, const std::string& storeType) {
    AddProperty(P::SignInMethod, signInMethod);
    AddProperty(P::StoreType, storeType);
    LogEvent(E::StoreOpened);
}

void AnalyticsService::LogStoreItemClickBIEvent(const std::string& signInMethod, const std::string& storeType,
                                                const std::string& displayNameOrSKU, int gold, int silver) {
    // The name property takes whichever identifier the caller has, a display name or an SKU,
    // without telling the sinks which one it is.
    AddStoreItem(signInMethod, storeType, displayNameOrSKU, gold, silver);
    LogEvent(E::StoreItemClick);
}

void AnalyticsService::LogPurchaseTransactionBIEvent(const std::string& signInMethod, const std::string& storeType,
                                                     const std::string& displayNameOrSKU, int gold, int silver) {
    // Carries the same fields as a click on the item, so only the event name separates a completed
    // purchase from mere interest.
    AddStoreItem(signInMethod, storeType, displayNameOrSKU, gold, silver);
    LogEvent(E::InAppPurchase);
}

void AnalyticsService::LogItemAcquiredBIEvent(const std::string& signInMethod, const std::string& storeType,
                                              const std::string& displayNameOrSKU, int gold, int silver) {
    AddStoreItem(signInMethod, storeType, displayNameOrSKU, gold, silver);
    LogEvent(E::ItemAcquired);
}

void AnalyticsService::LogItemSpentBIEvent(const std::string& signInMethod, const std::string& storeType,
                                           const std::string& sku, int gold, int silver) {
    AddStoreItem(signInMethod, storeType, sku, gold, silver);
    LogEvent(E::ItemSpent);
}

void AnalyticsService::LogVantelClickedBIEvent(const std::string& menu) {
    AddProperty(P::Menu, menu);
    LogEvent(E::VantelClicked);
}

} // namespace Velqo::Framework::PlatformServices
