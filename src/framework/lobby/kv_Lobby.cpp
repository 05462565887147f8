/*
 * Takes the menu from scene start to the home window, and from there into the campaign. Start
 * launches the FadeIn routine, which waits for the settings asset and the accepted terms, then
 * hands over to CheckReachability. From there control passes through the platform services and the
 * version check to SetPlayerName, which picks a name and opens the home window or asks for one.
 * The platform part is event driven: ConnectPlatformService subscribes, and
 * OnGameServicesInitialized resumes the chain. Windows, labels and fade screens belong to
 * kv_LobbyUI, which is looked up on use and may be null.
 */
#include "framework/lobby/kv_Lobby.h"

#include <algorithm>
#include <array>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "framework/audio/kv_AudioController.h"
#include "engine/Time.h"
#include "framework/boot/UI_SceneLoading.h"
#include "framework/events/EventManager.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/match/MatchHooks.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/Utilities.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {
// Subscribing and unsubscribing must use the same key, so both take it from here.
constexpr const char* kGameServicesInitialized = "PlatformServiceEvents_GAME_SERVICES_INITIALIZED";

// One slot shared by Instance, Awake and OnDestroy. As a function-local static it is built on
// first use, whatever the start-up order of other statics.
engine::Ref<kv_Lobby>& Cached() {
    static engine::Ref<kv_Lobby> cached;
    return cached;
}

// Puts the value in place of the first "{0}" only. "Guest {0}" with "42" gives "Guest 42"; a
// pattern without the marker, such as "Guest", gets the value appended after a space and gives the
// same text.
std::string Format(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    const auto at = out.find("{0}");
    if (at == std::string::npos) return out + " " + value;
    return out.replace(at, 3, value);
}

// Works on its own copy, so the caller's text keeps its line breaks. "Ann", a line feed and "Lee"
// become "AnnLee".
std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
}

engine::Text* LabelOf(engine::Component* c) {
    return c ? c->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}
} // namespace

// Searches the scene only while the slot is empty, so a call made before Awake still finds the
// component. The result can be null.
kv_Lobby* kv_Lobby::Instance() {
    if (!Cached()) Cached() = engine::FindObjectOfType<kv_Lobby>();
    return Cached().get();
}

kv_LobbyUI* kv_Lobby::ui() const { return kv_LobbyUI::Instance(); }

// Claims the shared slot, then exposes three methods under string names. Code that invokes them by
// name depends on these exact strings.
void kv_Lobby::Awake() {
    Cached() = this;
    RegisterMethod("ConnectPlatformService", std::function<void()>([this] { ConnectPlatformService(); }));
    RegisterMethod("AcceptTermsAndConditions", std::function<void()>([this] { AcceptTermsAndConditions(); }));
    RegisterMethod("SignOut", std::function<void()>([this] { SignOut(); }));
}

void kv_Lobby::OnDestroy() {
    // The listener captures this, so it has to go before the object does; otherwise a late event
    // would call into a destroyed lobby.
    if (waitingForServices_) Velqo::Framework::Events::EventManager<>::Unsubscribe(kGameServicesInitialized, servicesToken_);
    waitingForServices_ = false;
    // Clears the slot only if it still points here, so a newer lobby that has already claimed it
    // in Awake stays registered.
    if (Cached().get() == this) Cached().reset();
}

void kv_Lobby::Start() {
    // The accessor returns the hook and the second pair of parentheses calls it. When it answers
    // true, nothing else of the menu is started.
    if (LobbyAccountHooks::ForceSignInScene()()) {
        engine::SceneManager::LoadScene("Login");
        return;
    }
    engine::Cursor::lockState() = engine::CursorLockMode::None;
    // Both network settings are set on each menu start, so values left by an earlier scene do not
    // carry over.
    platform::NetworkClient::SetOfflineMode(false);
    platform::NetworkClient::SetMessageQueueRunning(true);
    engine::Cursor::visible() = true;

    // Only a stored 1 counts as acceptance; with another value FadeIn stops at the terms window.
    terms_conditions_accepted = platform::PlayerPrefs::GetInt("terms_conditions") == 1;
    // Whether the asset was loaded when the menu opened: otherwise the fade-in loads it
    // and sets up the settings itself.
    const bool dataCached = kv_GameData::isDataCached();
    StartRoutine("FadeIn", FadeIn());
    if (kv_AudioController* audio = kv_AudioController::Instance()) audio->PlayBackground();
    if (dataCached) {
        SetUpGameModes();
        // Must come before LoadAndShowSettings, which reads the stored quality and applies it.
        AutoChooseQualityLevelOnFirstLaunch(false);
        LoadAndShowSettings();
    }
    // Hides the windows and makes the black screen opaque, the state DoBlackFade(…, false) starts
    // from. It leaves popUpWindows alone, so it does not close a kick notice through that list.
    if (ui()) ui()->InitialSetup();
}

// Clears first, so a repeated call does not double the modes. Without a settings asset the list
// stays empty and FullSetUp skips the mode labels.
void kv_Lobby::SetUpGameModes() {
    GameModes.clear();
    if (const kv_GameData* data = kv_GameData::Instance())
        std::ranges::copy_if(data->gameModes, std::back_inserter(GameModes), &GameModesEnabled::isEnabled);
}

void kv_Lobby::LoadAndShowSettings() {
    if (kv_LobbyUI* lobbyUi = ui()) {
        // Load first: FullSetUp pushes the loaded values into the controls and applies the
        // quality.
        lobbyUi->LoadSettings();
        lobbyUi->FullSetUp();
    }
}

// Runs the opening in order: load the asset if needed, lift the black screen, wait for the terms,
// show the loading screen, then start the connection checks. Each stage is awaited, so a later one
// cannot overtake an earlier one.
engine::Routine kv_Lobby::FadeIn() {
    kv_LobbyUI* lobbyUi = ui();
    if (lobbyUi && lobbyUi->LoadingScreen) {
        lobbyUi->LoadingScreen->gameObject()->SetActive(true);
        if (auto* label = LabelOf(lobbyUi->LoadingScreen.get())) label->text = "LOADING LOCAL GAME CONTENT...";
    }
    if (!kv_GameData::isDataCached()) {
        engine::Routine load = kv_GameData::AsyncLoadData();
        co_await load;
        co_await engine::NextFrame{};
        // The first-launch quality choice is not made on this path.
        SetUpGameModes();
        LoadAndShowSettings();
    }
    co_await engine::WaitForSeconds{0.5f};

    // With fadeIn false the black layer goes from opaque to clear over one second, which reveals
    // the menu.
    engine::Routine blackFade = DoBlackFade(1.f, false);
    co_await blackFade;

    if (!terms_conditions_accepted) {
        co_await engine::WaitForSeconds{0.5f};
        // The UI pointer is fetched again after the waits, because the component may have gone
        // while the routine was suspended.
        lobbyUi = ui();
        if (lobbyUi && lobbyUi->LoadingScreen) lobbyUi->LoadingScreen->gameObject()->SetActive(false);
        if (lobbyUi) lobbyUi->ChangeWindow("terms_conditions");
        // Polls for both the flag and the stored preference. AcceptTermsAndConditions sets the two
        // together, and until then the routine goes no further.
        engine::WaitUntil accepted{[this] {
            return terms_conditions_accepted && platform::PlayerPrefs::GetInt("terms_conditions") == 1;
        }};
        co_await accepted;
        // Closes the terms window directly rather than by ChangeWindow, since the next window is
        // not known until the checks below have run.
        if ((lobbyUi = ui())) lobbyUi->SetEnableWindow("terms_conditions", false);
        co_await engine::WaitForSeconds{0.5f};
    }

    // Two seconds shown plus about half a second of fading. The checks start only afterwards, so
    // the window they choose is not covered by this screen.
    engine::Routine loading = ShowLoadingScreen(true, 2.f);
    co_await loading;
    CheckReachability();
}

// Moves d linearly between 0 and 1 and shows it as the layer's opacity; fadeIn true means towards
// black. With a duration of 2 the step is 0.5, so a frame of 0.02 s moves d by 0.01. Without a UI
// or black screen it ends at once and the caller carries on.
engine::Routine kv_Lobby::DoBlackFade(float duration, bool fadeIn) {
    kv_LobbyUI* lobbyUi = ui();
    if (!lobbyUi || !lobbyUi->BlackScreen) co_return;
    engine::Ref<engine::CanvasGroup> black = lobbyUi->BlackScreen;
    black->gameObject()->SetActive(true);
    float d = fadeIn ? 0.f : 1.f;
    black->alpha = kv_LobbyUI::FadeCurve(d);
    // A zero or negative duration would divide by zero or run backwards; the huge step finishes
    // the fade in the first frame with measurable time.
    const float step = duration > 0.f ? 1.f / duration : 1e9f;
    while (fadeIn ? d < 1.f : d > 0.f) {
        co_await engine::NextFrame{};
        // The screen may be destroyed while the routine waits for the frame, so the reference is
        // tested before each write.
        if (!black) co_return;
        d += (fadeIn ? 1.f : -1.f) * engine::Time::deltaTime() * step;
        // d can overshoot on the last frame, for example to -0.02; FadeCurve clamps what is shown.
        black->alpha = kv_LobbyUI::FadeCurve(d);
    }
    // A clear layer is switched off as well, while a finished fade to black leaves it active.
    if (!fadeIn) black->gameObject()->SetActive(false);
}

engine::Routine kv_Lobby::ShowLoadingScreen(bool autoHide, float showTime) {
    kv_LobbyUI* lobbyUi = ui();
    if (!lobbyUi || !lobbyUi->LoadingScreen) co_return;
    engine::Ref<engine::CanvasGroup> screen = lobbyUi->LoadingScreen;
    screen->gameObject()->SetActive(true);
    screen->alpha = 1.f;
    // Without autoHide the screen stays up and the caller is responsible for removing it.
    if (!autoHide) co_return;
    co_await engine::WaitForSeconds{showTime};
    float d = 1.f;
    while (d > 0.f && screen) {
        co_await engine::NextFrame{};
        if (!screen) co_return;
        // Two units per second, so the fade takes half a second whatever the frame rate.
        d -= engine::Time::deltaTime() * 2.f;
        screen->alpha = kv_LobbyUI::FadeCurve(d);
    }
    if (screen) screen->gameObject()->SetActive(false);
}

// Chooses one of three ways on: no network shows the disconnect notice, services already running
// go straight to the player name, and otherwise the services are started. The middle way skips the
// version check.
void kv_Lobby::CheckReachability() {
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable) {
        OnDisconnected("ServerTimeout");
        return;
    }
    auto& platform = ILobbyPlatform::Current();
    if (platform && platform->Exists() && platform->IsInitialized()) {
        SetPlayerName();
        return;
    }
    ConnectPlatformService();
}

void kv_Lobby::OnDisconnected(const std::string& cause) {
    engine::Routine fade = DoBlackFade(1.f, false);
    // Started but not awaited, so the notice and the home window are set up without waiting for
    // the fade.
    StartRoutine(std::move(fade));
    kv_LobbyUI* lobbyUi = ui();
    if (lobbyUi && lobbyUi->DisconnectCauseUI) {
        lobbyUi->DisconnectCauseUI->SetActive(true);
        if (auto* text = lobbyUi->DisconnectCauseUI->GetComponentInChildren<engine::Text>(true))
            text->text = Format(MatchHooks::GameText()("DisconnectCause"), cause);
    }
    engine::Debug::LogWarning("Failed to connect to server, cause: " + cause);
    if (lobbyUi) lobbyUi->Home();
}

// Can be called repeatedly, since it is public and registered by name. It returns early when the
// platform is absent or already initialized, and in both cases leaves the current window as it is.
void kv_Lobby::ConnectPlatformService() {
    auto& platform = ILobbyPlatform::Current();
    if (!platform || !platform->Exists()) {
        engine::Debug::LogError("!!! Error: PlatformServices not added in the scene");
        return;
    }
    if (platform->IsInitialized()) {
        engine::Debug::Log("Platform already intialized");
        return;
    }
    platform->Initialize();
    if (ui()) ui()->ChangeWindow("connect_platform");
    // Keeps one subscription at a time. A second call before the services answer calls Initialize
    // again but adds no listener, so the version check is not run twice for one event.
    if (!waitingForServices_) {
        waitingForServices_ = true;
        servicesToken_ = Velqo::Framework::Events::EventManager<>::Subscribe(kGameServicesInitialized,
                                                                             [this] { OnGameServicesInitialized(); });
    }
}

void kv_Lobby::OnGameServicesInitialized() {
    engine::Debug::Log("Connected Platform Successfully");
    // The listener is for one use. Clearing the flag as well tells OnDestroy there is nothing left
    // to remove and lets a later connect subscribe again.
    Velqo::Framework::Events::EventManager<>::Unsubscribe(kGameServicesInitialized, servicesToken_);
    waitingForServices_ = false;
    CheckAppMinVersion();
}

// Reached from the services event and also from kv_LobbyUI::OnAuthFlowCompleted. If the platform
// or its version data is absent it logs and stops, so no name is set and the home window is not
// opened.
void kv_Lobby::CheckAppMinVersion() {
    auto& platform = ILobbyPlatform::Current();
    if (!platform) {
        engine::Debug::LogError("!!!TitleDataService not loaded");
        return;
    }
    // Sent before the versions are read, so the session start is reported even when the check
    // below stops.
    platform->SendSessionBegin();
    const auto versions = platform->TitleVersions();
    if (!versions) {
        engine::Debug::LogError("!!!TitleDataService not loaded");
        return;
    }
    engine::Debug::Log("AppMinVersion: " + versions->minVersion);
    engine::Debug::Log("AppVersion: " + versions->appVersion);
    engine::Debug::Log("StoreFrontURl: " + versions->storeFrontURL);
    if (!versions->minVersionKnown) {
        // A missing or garbled minimum must not lock every player out.
        engine::Debug::LogWarning("kv_Lobby : CheckAppMinVersion : no usable minimum version ('" + versions->minVersion +
                                  "'); version check passed");
    } else if (versions->appTooOld) {
        // Stops before SetPlayerName, so an outdated program stays on the update window.
        if (ui()) ui()->ChangeWindow("force_update_menu");
        return;
    }
    SetPlayerName();
}

// Takes the first name available: the network nickname, the account name, the stored user data,
// then a generated guest name. The first three lead to the home window; the last opens the name
// window so the player can change it.
void kv_Lobby::SetPlayerName() {
    kv_LobbyUI* lobbyUi = ui();
    if (!platform::NetworkClient::NickName().empty()) {
        if (lobbyUi) lobbyUi->UpdateCoinsText();
        playerName = platform::NetworkClient::NickName();
        if (lobbyUi) lobbyUi->UpdatePlayerNameLabels(playerName);
        GoToMainMenu();
        return;
    }
    if (const auto account = LobbyAccountHooks::AccountUserName()()) {
        playerName = *account;
        platform::NetworkClient::SetNickName(playerName);
        if (lobbyUi) {
            lobbyUi->UpdateCoinsText();
            lobbyUi->UpdatePlayerNameLabels(playerName);
        }
        GoToMainMenu();
        return;
    }
    auto& platform = ILobbyPlatform::Current();
    // With no platform this is an empty optional, and an empty stored name is treated like a
    // missing one.
    const auto stored = platform ? platform->GetUserData(PropertiesKeys::PlayerName) : std::nullopt;
    if (stored && !stored->empty()) {
        playerName = *stored;
        platform::NetworkClient::SetNickName(playerName);
        if (lobbyUi) lobbyUi->UpdatePlayerNameLabels(playerName);
        GoToMainMenu();
        return;
    }
    // With the default prefix and a draw of 57 the name is "Guest 57". It becomes the nickname but
    // is not written to the user data; EnterName does that once the player confirms.
    playerName = Format(PlayerNamePrefix, std::to_string(engine::Random::Range(1, 9999)));
    if (lobbyUi) lobbyUi->UpdatePlayerNameLabels(playerName);
    platform::NetworkClient::SetNickName(playerName);
    if (lobbyUi) {
        // Fills in the suggestion without raising the field's change notification.
        if (lobbyUi->PlayerNameField) lobbyUi->PlayerNameField->SetTextWithoutNotify(playerName);
        lobbyUi->ChangeWindow("player name");
    }
}

// Acts on the code from CheckPlayerName: 2 rejects the name and clears the field, 1 asks for a
// password, and other values accept it. Without the settings asset the code is 0, so the name is
// accepted.
void kv_Lobby::EnterName(engine::InputField& field) {
    if (field.text().empty()) return;
    kv_GameData* data = kv_GameData::Instance();
    const int check = data ? data->CheckPlayerName(field.text()) : 0;
    if (check == 2) {
        field.SetText("");
        return;
    }
    if (check == 1) {
        // A staff name: the password window confirms it.
        CachePlayerName = field.text();
        // playerName and the nickname stay unchanged until EnterPassword confirms the cached name.
        if (ui()) ui()->ChangeWindow("user password");
        return;
    }
    playerName = WithoutLineBreaks(field.text());
    auto& platform = ILobbyPlatform::Current();
    // Stored so that SetPlayerName can find it at a later start. A name confirmed by password is
    // not stored this way.
    if (platform) platform->SetUserData(PropertiesKeys::PlayerName, playerName);
    platform::NetworkClient::SetNickName(playerName);
    if (ui()) ui()->UpdatePlayerNameLabels(playerName);
    GoToMainMenu();
    if (platform) platform->SendUserNameCreated(Velqo::Utils::Utilities::getLoginModeString(platform->LoginMode()), playerName);
}

void kv_Lobby::EnterPassword(engine::InputField& field) {
    // Checked against the staff entry's salted hash; the typed password is never kept or logged.
    kv_GameData* data = kv_GameData::Instance();
    // Needs a name cached by EnterName; a password typed without one is not checked at all.
    if (!CachePlayerName.empty() && data && data->CheckPasswordUse(CachePlayerName, field.text())) {
        playerName = WithoutLineBreaks(CachePlayerName);
        platform::NetworkClient::SetNickName(playerName);
        if (ui()) ui()->UpdatePlayerNameLabels(playerName);
        GoToMainMenu();
    }
    // Clears the field after success and failure alike, so the password does not stay on screen.
    field.SetText("");
}

void kv_Lobby::GoToMainMenu() {
    if (ui()) ui()->Home();
}

void kv_Lobby::AcceptTermsAndConditions() {
    // FadeIn waits for this stored value as well as the flag; setting only one would leave it
    // waiting.
    platform::PlayerPrefs::SetInt("terms_conditions", 1);
    terms_conditions_accepted = true;
}

// Picks the level from the tutorial hook, shows the loading window and starts an asynchronous
// load. The progress display is optional: if its window or component is absent, the level still
// loads.
void kv_Lobby::StartSinglePlayerCampaign() {
    const std::string scene = MatchHooks::IsTutorialComplete()() ? "Level_08" : "Level_Tutorial";
    platform::NetworkClient::SetNickName(playerName);
    kv_LobbyUI* lobbyUi = ui();
    UI_SceneLoading* loading = nullptr;
    if (lobbyUi) {
        lobbyUi->ChangeWindow("scene_loading_ui");
        if (WindowUI* w = lobbyUi->FindWindow("scene_loading_ui"); w && w->UIRoot)
            loading = w->UIRoot->GetComponentInChildren<UI_SceneLoading>(true);
    }
    if (loading) {
        loading->SetPrgressLabelTo("Creating Room...");
        loading->SetPrgressTo(15.f);
    }
    auto op = engine::SceneManager::LoadSceneAsync(scene);
    // Hands the running operation to the loading window, which was given its first label and
    // progress value before the load began.
    if (loading) loading->SetSceneLoadOperation(op);
}

// Compares a fill rate with the load of the current screen size. At 1920x1080, need is (2073600 +
// 120000) * 0.00003, about 65.8. An unreported rate with shader level 30, 4 cores and 1024 MB is
// estimated as 3000 * 2 * 2 = 12000. That carries 130 (about 8555) but not 200 (about 13162), so
// the level is 3.
int kv_Lobby::DeviceQualityLevel() {
    using engine::SystemInfo;
    int fillRate = SystemInfo::graphicsPixelFillrate();
    if (fillRate < 0) { // not reported: estimated from the shader level, cores and graphics memory
        const int shader = SystemInfo::graphicsShaderLevel();
        // Each bound belongs to the next step up: a shader level of exactly 20 gives 2000, not
        // 1300.
        fillRate = shader < 10 ? 1000 : shader < 20 ? 1300 : shader < 30 ? 2000 : 3000;
        const int cores = SystemInfo::processorCount();
        if (cores >= 6) fillRate *= 3;
        else if (cores >= 3) fillRate *= 2;
        const int memory = SystemInfo::graphicsMemorySize(); // MB
        // Memory from 129 to 511 MB leaves the estimate unchanged.
        if (memory >= 512) fillRate *= 2;
        else if (memory <= 128) fillRate /= 2;
    }
    // The width is converted before multiplying, so the pixel count is computed in floating point
    // and cannot overflow an int.
    const double need =
        (static_cast<double>(engine::Screen::width()) * engine::Screen::height() + 120000.0) * 0.00003;
    // The pixel load of quality steps 1 to 5, per unit of need.
    static constexpr std::array<double, 5> kStepLoads{30, 80, 130, 200, 320};
    // Because the loads rise, counting stops at the first one that is too heavy. The size is
    // tested before the element is read, so a fast device ends at 5.
    int level = 0;
    while (level < static_cast<int>(kStepLoads.size()) && need * kStepLoads[level] < fillRate) ++level;
    return level;
}

void kv_Lobby::AutoChooseQualityLevelOnFirstLaunch(bool force) {
    using platform::PlayerPrefs;
    if (PlayerPrefs::HasKey(PropertiesKeys::Quality) && !force) return;
    const int level = DeviceQualityLevel();
    const kv_GameData* data = kv_GameData::Instance();
    // Without the asset, the default built into DefaultSettingsData is used.
    const int defaultLevel = data ? data->DefaultSettings.DefaultQualityLevel : DefaultSettingsData{}.DefaultQualityLevel;
    // A forced call first replaces the player's choice with the default, and the device limit is
    // applied afterwards. With default 3, a level 2 device ends at 2 and a level 5 device at 3.
    // Unforced, the level 5 device stores nothing, so the key stays absent and the choice is made
    // again next time.
    if (force) PlayerPrefs::SetInt(PropertiesKeys::Quality, defaultLevel);
    // Only ever lowers the quality below the default.
    if (defaultLevel > level) PlayerPrefs::SetInt(PropertiesKeys::Quality, level);
}

void kv_Lobby::SignOut() {
    platform::NetworkClient::Disconnect();
    if (ui()) ui()->ChangeWindow("player name");
}

void kv_Lobby::LoadLocalLevel(const std::string& name) {
    // Leaves the network session before the scene that holds this lobby is replaced.
    platform::NetworkClient::Disconnect();
    engine::SceneManager::LoadScene(name);
}
