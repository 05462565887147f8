/*
 * Carries out the debug panel's commands against the services, the arsenal and the running match.
 * Buttons reach the methods by the names registered in the constructor, and the commands that take
 * time run as routines on this component. The current campsite number is shared state: the
 * camp-entered event and the checkpoint jump set it, while the details text and the camp clearing
 * read it. Most commands quietly do nothing when the manager or service they need is absent, so
 * the panel can be used in any scene.
 */
#include "frontend/devtools/DebugControl.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ai/EnemyHooks.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "campaign/BrawlerGameProgressController.h"
#include "combat/AttackableObject.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_GameManager.h"
#include "frontend/devtools/CheatManager.h"
#include "frontend/store/Arsenal.h"
#include "frontend/texts/kv_GameTexts.h"
#include "platform/backend/BackendClient.h"
#include "platform/network/NetworkClient.h"
#include "services/AdManager.h"
#include "services/PlatformServices.h"

namespace {
namespace PS = Velqo::Framework::PlatformServices;

// The one slot for the surviving instance. It is a reference that reads null once its object is
// destroyed, so Instance() needs no check of its own.
engine::Ref<DebugControl>& Kept() {
    static engine::Ref<DebugControl> kept;
    return kept;
}
} // namespace

DebugControl* DebugControl::Instance() { return Kept().get(); }

// The names are matched as text, so renaming a method here must leave its string alone or the
// callers change too. Currency, placement and weapon commands take their first argument as a
// string; GoToCheckpoint takes none and is given this component's own field.
DebugControl::DebugControl() {
    using engine::MethodArg;
    using engine::MethodArgs;
    RegisterMethod("ToggleDebugPanel", [this] { ToggleDebugPanel(); });
    RegisterMethod("ToggleDebugLog", [this] { ToggleDebugLog(); });
    RegisterMethod("ResetProgress", [this] { ResetProgress(); });
    RegisterMethod("ResetStore", [this] { ResetStore(); });
    RegisterMethod("AddMoney", [this](const MethodArgs& a) { AddMoney(MethodArg<std::string>(a, 0)); });
    RegisterMethod("DeductMoney", [this](const MethodArgs& a) { DeductMoney(MethodArg<std::string>(a, 0)); });
    RegisterMethod("ShowAd", [this](const MethodArgs& a) { ShowAd(MethodArg<std::string>(a, 0)); });
    RegisterMethod("UnlockAllWeapons", [this](const MethodArgs& a) { UnlockAllWeapons(MethodArg<std::string>(a, 0)); });
    RegisterMethod("ClearCurrentCampsite", [this] { ClearCurrentCampsite(); });
    RegisterMethod("GoToCheckpoint", [this] { GoToCheckpoint(checkpointInputField.get()); });
}

void DebugControl::Awake() {
    // A later copy removes its whole game object and returns before it can claim the slot or look
    // for a console.
    if (DebugControl* kept = Kept().get(); kept && kept != this) {
        engine::Destroy(gameObject());
        return;
    }
    Kept() = this;
    engine::DontDestroyOnLoad(gameObject());
    // The search includes inactive children, as the console may be hidden at this point.
    if (!logConsole) logConsole = gameObject()->GetComponentInChildren<DebugLogConsole>(true);
}

// Added and removed in step with enabling, so a disabled panel gets no camp events and a destroyed
// one leaves no handler behind.
void DebugControl::OnEnable() { CampSiteEvents::PlayerEntersCampSite.Add({this, &DebugControl::OnCampSiteEntered}); }

void DebugControl::OnDisable() { CampSiteEvents::PlayerEntersCampSite.Remove({this, &DebugControl::OnCampSiteEntered}); }

void DebugControl::OnDestroy() {
    // Only the kept instance empties the slot; a duplicate being destroyed must not clear the
    // survivor's entry.
    if (Kept().get() == this) Kept().reset();
}

// Runs every frame, so the blocker is switched only when its state differs from the console's, and
// the detail texts are rebuilt only while the panel is showing.
void DebugControl::Update() {
    const bool consoleOpen = logConsole && logConsole->IsOpen();
    if (restrictInteraction && restrictInteraction->activeSelf() != consoleOpen) restrictInteraction->SetActive(consoleOpen);
    if (debugPanel && debugPanel->activeSelf()) ShowDetails();
}

// Both texts are rebuilt from scratch on each call. The campsite line appears only while a game
// manager exists, and the minimum version only when the title data service is available.
void DebugControl::ShowDetails() {
    if (engine::Text* level = levelDetails.get()) {
        level->text = "-:Level Details:-";
        if (kv_GameManager::Instance())
            level->text += kv_GameTexts::Format("\nCurrent Campsite - {0}", {std::to_string(currentCampsiteNumber)});
    }
    if (engine::Text* app = appDetails.get()) {
        app->text = "App Version - " + engine::Application::version();
        const PS::PlatformServices* facade = PS::PlatformServices::Instance();
        if (auto titleData = facade ? facade->GetService<PS::ITitleDataService>() : nullptr)
            app->text += kv_GameTexts::Format("\nMin App Version - {0}", {titleData->GetData(PS::TitleDataKeys::AppMinVersion)});
        app->text += "\nPlayer Name - " + platform::NetworkClient::NickName();
    }
}

void DebugControl::ToggleDebugPanel() {
    if (!debugPanel) return;
    debugPanel->SetActive(!debugPanel->activeSelf());
    // Closes the console on opening as well as on closing the panel, so it is never left open by
    // this toggle.
    if (logConsole && logConsole->IsOpen()) logConsole->SetOpen(false);
}

void DebugControl::ToggleDebugLog() {
    if (logConsole) logConsole->SetOpen(!logConsole->IsOpen());
}

// Progress is stored as user data under the scene's name, so the build's scene list supplies the
// keys. Scenes with nothing saved are skipped, which spares a write for each of them.
void DebugControl::ResetProgress() {
    PS::PlatformServices* facade = PS::PlatformServices::Instance();
    if (!facade) return;
    for (int index = 0; index < engine::SceneManager::sceneCountInBuildSettings(); ++index) {
        const std::string scene = engine::SceneManager::GetSceneNameByBuildIndex(index);
        const auto saved = facade->GetUserData(scene);
        if (saved && !saved->empty()) facade->SetUserData(scene, "");
    }
}

void DebugControl::AddMoney(const std::string& type) { ChangeMoney(type, true); }
void DebugControl::DeductMoney(const std::string& type) { ChangeMoney(type, false); }

// The type picks both the input field and the analytics event: "CO" uses the coin field and the
// gold events, anything else the diamond field and the silver events. The type itself is passed on
// unchanged as the currency code.
void DebugControl::ChangeMoney(const std::string& type, bool add) {
    const bool coins = type == CoinsCurrency;
    const engine::InputField* field = (coins ? coinCurrencyInputField : diamondCurrencyInputField).get();
    const auto typed = field ? CheatManager::ParseWholeNumber(field->text()) : std::nullopt;
    // A missing field, unreadable text, zero and negative numbers all end here, so the direction
    // comes from `add` alone and never from a typed sign.
    if (!typed || *typed <= 0) {
        engine::Debug::LogWarning("Debug: the amount is not a whole number above 0");
        return;
    }
    PS::PlatformServices* facade = PS::PlatformServices::Instance();
    if (!facade) return;
    const int amount = *typed;
    if (add) {
        auto currency = facade->GetService<PS::ICurrencyService>();
        // The service is made on demand, so a grant also works where nothing has asked for
        // currencies yet.
        if (!currency) currency = facade->CreateCurrencyService();
        if (!currency) return;
        currency->GiveCurrencyToUser({type, amount});
        if (auto analytics = facade->Analytics())
            coins ? analytics->LogGoldInBIEvent(AnalyticsSource, amount) : analytics->LogSilverInBIEvent(AnalyticsSource, amount);
        return;
    }
    // The back end adds only amounts above 0, so a deduction is its own call; the balances
    // are read again and the event sent once it is made.
    auto client = platform::backend::Client();
    if (!client) return;
    // The reply can arrive later, so the callback holds the analytics service weakly: it does not
    // prolong the service's life, and the event is dropped if the service is gone.
    std::weak_ptr<PS::IAnalyticsService> analytics = facade->Analytics();
    client->SubtractUserVirtualCurrency(
        {type, amount},
        [analytics, coins, amount](const platform::backend::ModifyUserVirtualCurrencyResult&) {
            PS::CurrencyUpdatedSignal::OnCurrencyUpdated.Dispatch();
            if (auto sink = analytics.lock())
                coins ? sink->LogGoldOutBIEvent(AnalyticsSource, amount) : sink->LogSilverOutBIEvent(AnalyticsSource, amount);
        },
        [](const platform::backend::BackendError& e) {
            engine::Debug::LogError("Debug: the deduction failed: " + e.ErrorMessage);
        });
}

void DebugControl::ShowAd(const std::string& placement) {
    if (auto* ads = engine::FindObjectOfType<PS::AdManager>()) ads->PlayVideoAd(placement);
}

void DebugControl::UnlockAllWeapons(const std::string& currencyType) {
    if (currencyType != CoinsCurrency) {
        engine::Debug::LogWarning("Debug: arsenal items are unlocked with coins (\"CO\") only");
        return;
    }
    // Stopping the named routine first means a second press starts over instead of leaving two
    // buyers working on the same balance.
    StopRoutine("UnlockAll");
    StartRoutine("UnlockAll", UnlockAll());
}

// Waits for the balances, lists the items still locked, then for each one tops up the coins if
// needed and waits for the purchase to finish. Going one at a time lets each price be compared
// with the balance left by the purchase before it.
engine::Routine DebugControl::UnlockAll() {
    PS::PlatformServices* facade = PS::PlatformServices::Instance();
    Arsenal* arsenal = facade ? facade->gameObject()->GetComponent<Arsenal>() : nullptr;
    if (!arsenal) co_return;
    auto currency = facade->GetService<PS::ICurrencyService>();
    if (!currency) currency = facade->CreateCurrencyService();
    if (!currency) co_return;
    // An empty result means no coin entry has been received, which is different from a balance of
    // 0. The lambda holds its own share of the service, keeping it alive across the waits.
    auto coins = [currency] {
        for (const PS::Currency& c : currency->GetCurrentCurrencies())
            if (c.Type == CoinsCurrency) return std::optional<int>(c.Value);
        return std::optional<int>();
    };
    // Awaitables are named: a temporary holding a lambda is destroyed twice by this compiler.
    engine::WaitUntil balancesIn{[coins] { return coins().has_value(); }};
    co_await balancesIn;
    // Ids are collected rather than iterators or references, because the arsenal's list may change
    // while the routine is suspended.
    std::vector<int> locked;
    // A deep-link tile's item is the partner's page, not for sale.
    for (const ArsenalItem& item : arsenal->ArsenalItems)
        if (!item.IsPurchased && item.ItemType != InventoryItemType::DEEPLINK) locked.push_back(item.ItemId);
    // The arsenal can be destroyed during any wait, so this reference is tested at the top of each
    // round and again after the grant.
    const engine::Ref<Arsenal> keep(arsenal);
    for (int id : locked) {
        if (!keep) co_return;
        // Looked up afresh each round; an item that has vanished or been bought in the meantime is
        // passed over.
        const auto it = std::ranges::find(keep->ArsenalItems, id, &ArsenalItem::ItemId);
        if (it == keep->ArsenalItems.end() || it->IsPurchased) continue;
        // A copy, since `it` may no longer be valid after the grant wait below.
        const ArsenalItem item = *it;
        const int price = Arsenal::RoundPrice(item.CoinPrice);
        // The grant covers the full price by itself, whatever the balance: for a price of 300 with
        // 120 coins it gives 301, not the missing 180. With 300 coins or more nothing is granted.
        if (price > coins().value_or(0)) {
            currency->GiveCurrencyToUser({CoinsCurrency, price + 1});
            engine::WaitForSecondsRealtime grantWait{GrantWait};
            co_await grantWait;
            if (!keep) co_return;
        }
        // The flag is shared so that the callback can still write to it if this routine has been
        // stopped. It is set whatever the outcome, so a failed purchase does not hold up the items
        // after it.
        auto done = std::make_shared<bool>(false);
        keep->PurchaseItemWithCallback(item, [done](bool, const std::string&) { *done = true; });
        engine::WaitUntil bought{[done] { return *done; }};
        co_await bought;
    }
}

void DebugControl::ClearCurrentCampsite() { ClearCamp(currentCampsiteNumber); }

// The roster's pointers are turned into references before the routine starts, as enemies may be
// destroyed during its waits. The routine has no name, so clearing several camps runs side by
// side.
void DebugControl::ClearCamp(int campId) {
    const kv_AIMananger* roster = kv_AIMananger::Instance();
    if (!roster) return;
    std::vector<engine::Ref<kv_AIShooterAgent>> enemies;
    for (kv_AIShooterAgent* agent : roster->GetAIsBelongsToCamp(campId)) enemies.emplace_back(agent);
    StartRoutine(KillEnemies(std::move(enemies)));
}

// The list is taken by value so that it lives in the coroutine's own frame; ClearCamp has returned
// long before the last enemy is reached.
engine::Routine DebugControl::KillEnemies(std::vector<engine::Ref<kv_AIShooterAgent>> enemies) {
    for (const auto& enemy : enemies) {
        // The wait comes before each enemy, including the first and those then skipped: with four
        // enemies the last blow falls after about one second of real time.
        engine::WaitForSecondsRealtime interval{KillInterval};
        co_await interval;
        kv_AIShooterAgent* agent = enemy.get();
        kv_AIShooterHealth* health = agent ? agent->AIHealth.get() : nullptr;
        // An enemy that was destroyed, has no health component or is already dead is skipped, so
        // nobody is killed twice. The damage dealt below equals the health that remains.
        if (!health || health->Health <= 0) continue;
        // Dealt as the player's blow, so it counts as the player's kill.
        health->DoDamage(health->Health, Velqo::Framework::Combat::AttackableObject::MeleeWeaponName, glm::vec3(0.f),
                         kv_GameManager::LocalPlayerViewID, false, Team::All, false, 0, AttackName::None);
    }
}

// Moves the player to the checkpoint with the typed id, turns the camera to match, then clears the
// camps up to the one the checkpoint follows. Needs a progress controller and a whole number of 0
// or more.
void DebugControl::GoToCheckpoint(const engine::InputField* inputField) {
    const BrawlerGameProgressController* progress = BrawlerGameProgressController::Instance();
    if (!progress || !inputField) return;
    const auto number = CheatManager::ParseWholeNumber(inputField->text());
    if (!number || *number < 0) return;
    const auto& checkpoints = progress->progressCheckPoints;
    // A quick upper bound: with five checkpoints 6 is refused here. The loop below then compares
    // ids, not positions in the list.
    if (static_cast<int>(checkpoints.size()) < *number) return;
    for (const ProgressCheckPointData& checkpoint : checkpoints) {
        if (checkpoint.checkpointId != *number) continue;
        // The spawn point, player and camera rig are each optional; the campsite number is updated
        // even when one is missing. The player is placed half a unit above the spawn point.
        if (const engine::Transform* spawn = checkpoint.checkpointSpawnPoint.get()) {
            const kv_GameManager* gm = kv_GameManager::Instance();
            if (engine::GameObject* player = gm ? gm->LocalPlayer.get() : nullptr)
                player->transform()->SetPosition(spawn->position() + glm::vec3(0.f, 0.5f, 0.f));
            if (auto* rig = FindImplementation<IMatchCameraRig>()) rig->SetFreeLookYaw(spawn->eulerAngles().y);
        }
        currentCampsiteNumber = checkpoint.checkpointAfterCampId;
        break;
    }
    // Camp ids are counted from 1. If the checkpoint follows camp 3, camps 1, 2 and 3 each get
    // their own routine, so up to three enemies fall per interval.
    for (int camp = 1; camp <= currentCampsiteNumber; ++camp) ClearCamp(camp);
}
