/*
 * Turns gameplay moments into named events and hands them to a list of interchangeable sinks. A
 * caller uses a typed operation of the service interface; the private Add helpers collect its
 * arguments in one shared bag, and LogEvent passes the event name with that bag to the sinks,
 * which convert the values to their own formats. Log lines form a second way in: they arrive
 * through a log listener and can wait in a queue while the sinks are busy. Sinks should be
 * registered before Initialize, because the start-up routine works on its own copy of the list.
 */
#pragma once
// Named analytics events with a bag of properties, sent to every enabled sink. The typed
// operations fill the bag in their own order and send the event; the bag is empty between
// events, and a name already in it keeps its first value. Error log lines are forwarded as
// error events once the sinks have started (title data "error_bi_events_enabled").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Debug.h"
#include "engine/Routine.h"
#include "services/IService.h"

namespace Velqo::Framework::PlatformServices {

// Event names as the sinks receive them. The texts share the prefix "c_", but some differ from
// their identifiers: HeroRespawn is "c_hero_death_respawn" and InAppPurchase is
// "c_iap_transaction". An identifier can be renamed freely, whereas a changed text reaches the
// receiving side as a different event.
struct AnalyticsEvents {
    static constexpr const char* Error = "c_error";
    static constexpr const char* SessionBegin = "c_session_begin";
    static constexpr const char* SessionEnd = "c_session_end";
    static constexpr const char* UsernameCreated = "c_username_created";
    static constexpr const char* Cutscene = "c_cutscene";
    static constexpr const char* TutorialStart = "c_tutorial_start";
    static constexpr const char* TutorialStep = "c_tutorial_step";
    static constexpr const char* TutorialComplete = "c_tutorial_complete";
    static constexpr const char* HeroStart = "c_hero_start";
    static constexpr const char* GameAutoSave = "c_game_auto_save";
    static constexpr const char* CampFire = "c_campfire";
    static constexpr const char* HeroRespawn = "c_hero_death_respawn";
    static constexpr const char* MissionFailed = "c_mission_fail";
    static constexpr const char* MissionSuccess = "c_mission_success";
    static constexpr const char* SettingsRestart = "c_settings_restart";
    static constexpr const char* GoldIn = "c_gold_in";
    static constexpr const char* GoldOut = "c_gold_out";
    static constexpr const char* SilverIn = "c_silver_in";
    static constexpr const char* SilverOut = "c_silver_out";
    static constexpr const char* HonourIn = "c_honour_in";
    static constexpr const char* HonourOut = "c_honour_out";
    static constexpr const char* StoreOpened = "c_store_opened";
    static constexpr const char* StoreItemClick = "c_store_item_click";
    static constexpr const char* InAppPurchase = "c_iap_transaction";
    static constexpr const char* ItemAcquired = "c_item_acquired";
    static constexpr const char* ItemSpent = "c_item_spent";
    static constexpr const char* TaskBegin = "c_task_begin";
    static constexpr const char* TaskComplete = "c_task_complete";
    static constexpr const char* TaskFailed = "c_task_failed";
    static constexpr const char* VantelClicked = "c_vantel_clicked";
};

// Keys of the bag entries. Both sinks pass a key on unchanged, so the texts are part of the data
// format just as the event names are. Two operations that use the same key must mean the same
// thing by it, or their events can't be compared.
struct AnalyticsProperties {
    static constexpr const char* PlayerId = "player_id";
    static constexpr const char* ErrorInfo = "error_info";
    static constexpr const char* StackTrace = "stacktrace";
    static constexpr const char* Condition = "condition";
    static constexpr const char* SignInMethod = "sign_in_method";
    static constexpr const char* Name = "name";
    // The identifier and the text differ here: the entry is sent as "action".
    static constexpr const char* callback = "action";
    static constexpr const char* TutId = "tutorial_id";
    static constexpr const char* LevelName = "level_name";
    static constexpr const char* LastCheckpoint = "last_checkpoint";
    static constexpr const char* LastCampFire = "last_campfire";
    static constexpr const char* Health = "health";
    static constexpr const char* Stamina = "stamina";
    static constexpr const char* Timer = "timer";
    static constexpr const char* HonourPoint = "honour_point";
    static constexpr const char* Kills = "kills_"; // a prefix: one entry per enemy type
    static constexpr const char* Gold = "gold";
    static constexpr const char* Silver = "silver";
    static constexpr const char* Honour = "honour";
    static constexpr const char* SrcName = "src_name";
    // A sink in this key is the place a currency went to, matching the sinkName argument of the
    // Out operations. It has nothing to do with the analytics sinks that receive the event.
    static constexpr const char* SinkName = "sink_name";
    static constexpr const char* StoreType = "store_type";
    static constexpr const char* Menu = "menu";
};

// A property's value: text or a 32-bit whole number.
using AnalyticsValue = std::variant<std::string, std::int32_t>;
// The properties of one event, in the order they were added.
using AnalyticsPropertyBag = std::vector<std::pair<std::string, AnalyticsValue>>;
// Killed enemies per enemy type name, in order of first appearance.
using AnalyticsKills = std::vector<std::pair<std::string, int>>;

// The value as text (numbers in decimal).
std::string ToText(const AnalyticsValue& value);

// A sink of analytics events.
class IAnalyticsVender : public IGameService {
public:
    // Sets a property of the user rather than of one event, so it bypasses the bag and takes text
    // only. The back-end sink ignores it; the client library sink passes it on as a user property.
    virtual void SetProperty(const std::string& property, const std::string& value) = 0;
    // The back-end sink ignores this as well, because it addresses its events with the entity
    // stored at login.
    virtual void SetUserId(const std::string& userId) = 0;
    // The bag is lent for the duration of the call and is emptied before the next event, so a sink
    // that sends later must copy what it needs. An empty bag is valid input. Value types are up to
    // the sink: a gold entry of 50 becomes the text "50" in the client library sink and stays a
    // number in the back-end one.
    virtual void LogEvent(const std::string& eventName, const AnalyticsPropertyBag& properties) = 0;
};

// What game code depends on, without knowing which sinks exist. A new typed event needs its name
// in AnalyticsEvents, any new keys in AnalyticsProperties, a pure virtual operation here and an
// override in AnalyticsService; until the override exists, that class is abstract and can't be
// created.
class IAnalyticsService : public IGameService {
public:
    virtual void SetUserProperties(const std::string& userId) = 0;
    // Adds the sink unless it is registered already.
    virtual void RegisterBiVendor(std::shared_ptr<IAnalyticsVender> vendor) = 0;
    // Sends whatever the bag holds under `eventName`.
    virtual void LogEvent(const std::string& eventName) = 0;
    // The three arguments have the same type, so the compiler accepts them in any order. Keep to
    // error text, stack trace, condition.
    virtual void LogError(const std::string& error, const std::string& stackTrace, const std::string& condition) = 0;
    virtual void LogSessionBeginBIEvent(const std::string& signInMethod) = 0;
    virtual void LogSessionEndBIEvent() = 0;
    virtual void LogUsernameCreateBIEvent(const std::string& signInMethod, const std::string& userName) = 0;
    virtual void LogCutSceneBIEvent(const std::string& cutSceneName, const std::string& action) = 0;
    virtual void LogTutorialStartBIEvent(const std::string& tutorialId, const std::string& levelName) = 0;
    virtual void LogTutorialStepBIEvent(const std::string& tutorialId, const std::string& levelName) = 0;
    virtual void LogTutorialCompleteBIEvent(const std::string& tutorialId, const std::string& levelName) = 0;
    // Four plain ints follow each other here and in the other progress events: checkpoint,
    // campfire, health, stamina. Swapped arguments compile without complaint, so (3, 1, 80, 45)
    // has to mean checkpoint 3, campfire 1, health 80 and stamina 45. Unlike the progress events
    // below, this one takes no kills.
    virtual void LogHeroStartBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                     int stamina, const std::string& timer) = 0;
    virtual void LogGameAutoSaveBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                        int stamina, const std::string& timerText, const AnalyticsKills& kills) = 0;
    virtual void LogHeroRespawnBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                       int stamina, const std::string& timerText, const AnalyticsKills& kills) = 0;
    virtual void LogCampFireBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                    int stamina, const std::string& timerText, const AnalyticsKills& kills) = 0;
    virtual void LogMissionFailedBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                         int stamina, const std::string& timerText, const AnalyticsKills& kills) = 0;
    // The only progress event with honour points. They come between the timer text and the kills,
    // not beside the other numbers.
    virtual void LogMissionSuccessBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire,
                                          int health, int stamina, const std::string& timerText, int honorPoints,
                                          const AnalyticsKills& kills) = 0;
    virtual void LogSettingsRestartBIEvent(const std::string& levelName) = 0;
    // The direction of a currency movement is in the event name, "c_gold_in" against "c_gold_out",
    // and the first argument changes with it from a source to a sink. The amount ends up in a
    // 32-bit property value, so a wider total has to be brought into that range by the caller.
    virtual void LogGoldInBIEvent(const std::string& sourceName, int amount) = 0;
    virtual void LogGoldOutBIEvent(const std::string& sinkName, int amount) = 0;
    virtual void LogSilverInBIEvent(const std::string& sourceName, int amount) = 0;
    virtual void LogSilverOutBIEvent(const std::string& sinkName, int amount) = 0;
    virtual void LogHonourInBIEvent(const std::string& sourceName, int amount) = 0;
    virtual void LogHonourOutBIEvent(const std::string& sinkName, int amount) = 0;
    virtual void LogStoreOpenedBIEvent(const std::string& signInMethod, const std::string& storeType) = 0;
    // This and the next three operations share one argument order: sign-in method, store type,
    // item, gold, silver. Only the event they stand for differs, so calling the wrong one still
    // compiles and files the data under another name.
    virtual void LogStoreItemClickBIEvent(const std::string& signInMethod, const std::string& storeType,
                                          const std::string& displayNameOrSKU, int gold, int silver) = 0;
    virtual void LogPurchaseTransactionBIEvent(const std::string& signInMethod, const std::string& storeType,
                                               const std::string& displayNameOrSKU, int gold, int silver) = 0;
    virtual void LogItemAcquiredBIEvent(const std::string& signInMethod, const std::string& storeType,
                                        const std::string& displayNameOrSKU, int gold, int silver) = 0;
    virtual void LogItemSpentBIEvent(const std::string& signInMethod, const std::string& storeType,
                                     const std::string& sku, int gold, int silver) = 0;
    virtual void LogVantelClickedBIEvent(const std::string& menu) = 0;
};

// The one implementation of the service. The bag, the flags and the error queue are plain members
// with no lock beside them, and the typed operations all work through the same bag, so two events
// must not be built at the same time.
class AnalyticsService final : public IAnalyticsService {
public:
    AnalyticsService() = default;
    ~AnalyticsService() override;
    // A copy would carry the same listener number and half-built bag as the original. Deleting the
    // copy operations also rules out moves, so the service stays at one address for its whole
    // life.
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    std::string ClassName() const override { return "AnalyticsService"; }
    // The service as a whole has no switch; each sink answers for itself from title data. With
    // both sinks off, the typed operations can still be called.
    bool IsServiceEnabled() override { return true; }
    // Starts the sinks one after another on the facade, then reports true.
    void Initialize(std::function<void(bool)> onInitCompleteCallback) override;

    void SetUserProperties(const std::string& userId) override;
    void RegisterBiVendor(std::shared_ptr<IAnalyticsVender> vendor) override;
    // Filling the bag is private, so a call from outside the class between two events sends the
    // bare name with no properties.
    void LogEvent(const std::string& eventName) override;
    void LogError(const std::string& error, const std::string& stackTrace, const std::string& condition) override;
    void LogSessionBeginBIEvent(const std::string& signInMethod) override;
    void LogSessionEndBIEvent() override;
    void LogUsernameCreateBIEvent(const std::string& signInMethod, const std::string& userName) override;
    void LogCutSceneBIEvent(const std::string& cutSceneName, const std::string& action) override;
    void LogTutorialStartBIEvent(const std::string& tutorialId, const std::string& levelName) override;
    void LogTutorialStepBIEvent(const std::string& tutorialId, const std::string& levelName) override;
    void LogTutorialCompleteBIEvent(const std::string& tutorialId, const std::string& levelName) override;
    void LogHeroStartBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                             int stamina, const std::string& timer) override;
    void LogGameAutoSaveBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                int stamina, const std::string& timerText, const AnalyticsKills& kills) override;
    void LogHeroRespawnBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                               int stamina, const std::string& timerText, const AnalyticsKills& kills) override;
    void LogCampFireBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                            int stamina, const std::string& timerText, const AnalyticsKills& kills) override;
    void LogMissionFailedBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                 int stamina, const std::string& timerText, const AnalyticsKills& kills) override;
    void LogMissionSuccessBIEvent(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health,
                                  int stamina, const std::string& timerText, int honorPoints,
                                  const AnalyticsKills& kills) override;
    void LogSettingsRestartBIEvent(const std::string& levelName) override;
    void LogGoldInBIEvent(const std::string& sourceName, int amount) override;
    void LogGoldOutBIEvent(const std::string& sinkName, int amount) override;
    void LogSilverInBIEvent(const std::string& sourceName, int amount) override;
    void LogSilverOutBIEvent(const std::string& sinkName, int amount) override;
    void LogHonourInBIEvent(const std::string& sourceName, int amount) override;
    void LogHonourOutBIEvent(const std::string& sinkName, int amount) override;
    void LogStoreOpenedBIEvent(const std::string& signInMethod, const std::string& storeType) override;
    void LogStoreItemClickBIEvent(const std::string& signInMethod, const std::string& storeType,
                                  const std::string& displayNameOrSKU, int gold, int silver) override;
    void LogPurchaseTransactionBIEvent(const std::string& signInMethod, const std::string& storeType,
                                       const std::string& displayNameOrSKU, int gold, int silver) override;
    void LogItemAcquiredBIEvent(const std::string& signInMethod, const std::string& storeType,
                                const std::string& displayNameOrSKU, int gold, int silver) override;
    void LogItemSpentBIEvent(const std::string& signInMethod, const std::string& storeType, const std::string& sku,
                             int gold, int silver) override;
    void LogVantelClickedBIEvent(const std::string& menu) override;

    // A reference to the live list, not a snapshot. Registering a sink can make the vector
    // reallocate, which invalidates iterators held across that call.
    const std::vector<std::shared_ptr<IAnalyticsVender>>& Vendors() const { return _biVendors; }
    const std::string& PlayerId() const { return _playerId; }
    // Zero stands for no listener and is the starting value, so this is false from construction
    // until a listener number has been stored.
    bool ForwardsErrors() const { return logListener_ != 0; }

private:
    // Static, with a weak pointer in place of this: a start that takes several steps doesn't keep
    // the service alive, and the pointer has to be locked before each use. The list and the
    // callback are taken by value so that they last as long as the routine. A sink may answer from
    // another thread, as the client library sink does from its worker thread.
    static engine::Routine StartVendors(std::weak_ptr<AnalyticsService> self,
                                        std::vector<std::shared_ptr<IAnalyticsVender>> vendors,
                                        std::function<void(bool)> callback);
    void ForwardErrors();
    // The entry is only borrowed from the log. Whatever has to wait must be copied, which is why
    // the queue holds strings and not entries.
    void OnLogMessage(const engine::LogEntry& entry);
    void ForwardError(const std::string& message);
    // The first value of a name stays until the event is sent.
    void AddProperty(const std::string& name, AnalyticsValue value);
    // The part shared by the progress events, in the same order as their arguments. The four ints
    // carry the same risk of being swapped as in the public operations.
    void AddProgress(const std::string& levelName, int lastCheckPoint, int lastCampfire, int health, int stamina,
                     const std::string& timer);
    // Each key is the "kills_" prefix plus the enemy type, so {"Wolf", 3} gives "kills_Wolf" with
    // 3. Counts should be summed per type beforehand: under the first-value rule, a second entry
    // {"Wolf", 2} would leave 3 and not make 5.
    void AddKills(const AnalyticsKills& kills);
    void AddStoreItem(const std::string& signInMethod, const std::string& storeType, const std::string& name, int gold,
                      int silver);
    // The first three arguments are C strings like the constants above, so a swapped event name
    // and key would still compile.
    void LogCurrency(const char* event, const char* place, const char* currency, const std::string& name, int amount);

    // Shared ownership: a sink stays alive while this list, the start-up routine's copy or its
    // creator still holds it.
    std::vector<std::shared_ptr<IAnalyticsVender>> _biVendors;
    // A vector keeps the order of insertion but doesn't prevent duplicate names by itself.
    // AddProperty upholds that rule, so entries should not be pushed directly.
    AnalyticsPropertyBag _properties;
    std::string _playerId;
    int logListener_ = 0;
    // While the sinks receive an event, error lines wait here: forwarding never re-enters itself.
    bool sending_ = false;
    bool forwarding_ = false;
    bool draining_ = false;
    // Holds message text only, so a queued error has no stack trace or condition with it when its
    // turn comes.
    std::vector<std::string> queuedErrors_;
};

} // namespace Velqo::Framework::PlatformServices
