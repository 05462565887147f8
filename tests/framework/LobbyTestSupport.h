#pragma once
// The lobby tests' shared pieces: a scripted stand-in for the platform services and a
// fixture that opens the real menu scene on a private preferences store.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/ui/UiDriver.h"
#include "framework/boot/BootTypes.h"
#include "framework/events/EventManager.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/audio/AudioTypes.h"
#include "framework/lobby/LobbyTypes.h"
#include "framework/lobby/kv_Lobby.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/UtilityTypes.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

namespace lobbytest {

namespace fs = std::filesystem;

// Stands in for the services: initialises on request, answers from tables.
class ScriptedPlatform : public ILobbyPlatform {
public:
    bool exists = true;
    bool initialized = false;
    int initializeCalls = 0;
    std::optional<LobbyTitleVersions> versions = LobbyTitleVersions{"1.0.0", "1.0.0", "https://store", true, false};
    bool userDataService = true;
    std::map<std::string, std::string> userData;
    std::vector<std::string> analytics;

    bool Exists() override { return exists; }
    bool IsInitialized() override { return initialized; }
    void Initialize() override {
        ++initializeCalls;
        initialized = true;
    }
    void SendSessionBegin() override { analytics.push_back("session_begin"); }
    void SendUserNameCreated(const std::string& mode, const std::string& name) override {
        analytics.push_back("user_name_created " + mode + " " + name);
    }
    int LoginMode() override { return 4; }
    std::optional<LobbyTitleVersions> TitleVersions() override { return versions; }
    std::optional<std::string> GetUserData(const std::string& key) override {
        if (!userDataService) return std::nullopt;
        auto it = userData.find(key);
        if (it == userData.end()) return std::nullopt;
        return it->second;
    }
    void SetUserData(const std::string& key, const std::string& value) override {
        if (userDataService) userData[key] = value;
    }
};

class LobbyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::ResetApplicationSettings();
        engine::Debug::loggerEnabled() = true;
        engine::Debug::ClearCapture();
        engine::RegisterEngineTypes();
        Velqo::Utils::RegisterUtilityTypes();
        RegisterSettingsTypes();
        RegisterBootTypes();
        RegisterLobbyTypes();
        RegisterAudioTypes();
        LobbyAccountHooks::Reset();
        ResetLobbyState();
        platform::NetworkClient::SetNickName("");
        // The menu scene's services object is the services layer's (with the front end's
        // catalogue and inventory); plain objects stand in.
        engine::ComponentRegistry::Get().Register<Placeholder>("PlatformServices");
        engine::ComponentRegistry::Get().Register<CataloguePlaceholder>("Arsenal");
        engine::ComponentRegistry::Get().Register<InventoryPlaceholder>("Inventory");
        engine::ComponentRegistry::Get().Register<StatusPlaceholder>("ConnectPlatformStatus");
        // The settings screen, its frame-rate chooser and the cheat window are the front end's.
        auto placeholder = []<class T>(T*, const char* type, std::initializer_list<const char*> fields) {
            auto& table = engine::ComponentRegistry::Get().Register<T>(type);
            for (const char* field : fields) table.Custom(field, [](auto&, const engine::Json&, engine::DecodeContext&) {});
        };
        placeholder(static_cast<SettingsScreenPlaceholder*>(nullptr), "NewSettingsMenu",
                    {"currentQualitySettingColor", "normalQualitySettingColor", "qualitySettingsNameList",
                     "qualitySettingsSlider", "volumeSlider", "bgVolumeSlider", "sensitivitySlider",
                     "aimSensitivitySlider", "backButton", "lobbyUI"});
        placeholder(static_cast<FrameRatePlaceholder*>(nullptr), "kv_FrameRateManager", {"optionDropdown"});
        placeholder(static_cast<CheatWindowPlaceholder*>(nullptr), "CheatWindow",
                    {"loadWithSingleEnemy", "loadIgnoringMapProgress", "honorValueCheatToggle", "honorValueText"});
        IntroStandIn::played = false;
        auto ignore = [](auto&, const engine::Json&, engine::DecodeContext&) {};
        engine::ComponentRegistry::Get().Register<AdsPlaceholder>("AdManager").Custom("platformServices", ignore);
        engine::ComponentRegistry::Get()
            .Register<IntroStandIn>("CutSceneModuleHandler")
            .Field("CutScenePlayer", &IntroStandIn::CutScenePlayer)
            .Field("tempIntroClip", &IntroStandIn::tempIntroClip)
            .Custom("CutSceneUI", ignore)
            .Custom("pathSO", ignore)
            .Custom("TextureTargetRef", ignore);
        // The menu's sign-in window is the accounts layer's.
        auto& authflow = engine::ComponentRegistry::Get().Register<AuthflowPlaceholder>("Authflow");
        for (const char* field :
             {"LoginMenu", "CreateNewAccountMenu", "CantLoginMenu", "GooglePlayLoginButton", "GameCenterLoginButton",
              "PlayAsGuestButton", "EmailInput_LoginMenu", "PasswordInput_LoginMenu", "ErrorMessage_LoginMenu",
              "UsernameInput_CreateAccount", "EmailInput_CreateAccount", "PasswordInput_CreateAccount",
              "ErrorMessage_CreateAccount", "EmailInput_ResetPassword", "ErrorMessage_ResetPassword"})
            authflow.Custom(field, ignore);
        RegisterUpperLayerStandIns();
        dir = fs::temp_directory_path() / ("lobby-test-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(platform::PlayerPrefs::Open(dir));
        platform = std::make_shared<ScriptedPlatform>();
        ILobbyPlatform::Current() = platform;
    }
    void TearDown() override {
        engine::Engine::Reset();
        ILobbyPlatform::Current().reset();
        ResetLobbyState();
        platform::PlayerPrefs::Close();
        engine::Debug::loggerEnabled() = true;
        fs::remove_all(dir);
    }
    // One type per name: the registry keeps one name per type.
    struct Placeholder : engine::Component {};
    struct CataloguePlaceholder : engine::Component {};
    struct InventoryPlaceholder : engine::Component {};
    struct StatusPlaceholder : engine::Component {};
    struct SettingsScreenPlaceholder : engine::Component {};
    struct FrameRatePlaceholder : engine::Component {};
    struct CheatWindowPlaceholder : engine::Component {};
    struct AdsPlaceholder : engine::Component {};
    struct AuthflowPlaceholder : engine::Component {};
    // The menu's video handler is the campaign's; this one plays the intro on the scene's player.
    struct IntroStandIn : engine::Component, IIntroClipPlayer {
        static inline bool played = false;
        engine::Ref<engine::VideoPlayer> CutScenePlayer;
        engine::VideoClip tempIntroClip;
        bool IsIntroClipPlayed() const override { return played; }
        void PlayIntroClip() override {
            if (played || !CutScenePlayer) return;
            CutScenePlayer->clip = tempIntroClip;
            CutScenePlayer->Play();
            played = true;
        }
        engine::Event<engine::VideoPlayer*>& VideoEnded() override { return CutScenePlayer->loopPointReached; }
    };

    // The menu scene also names components of the layers above the framework (the front
    // end's screens): each stands in as a component that takes the scene's fields and does
    // nothing, but the terms popup's accept, which reaches the lobby as the real one does.
    template <int N>
    struct UpperLayerStandIn : engine::Component {
        static inline bool acceptsTerms = false;
        void Awake() override {
            if (!acceptsTerms) return;
            RegisterMethod("OnAccept", std::function<void()>([] {
                if (kv_Lobby* lobby = kv_Lobby::Instance()) lobby->AcceptTermsAndConditions();
            }));
        }
    };
    using UnknownTypes = std::vector<std::pair<std::string, std::set<std::string>>>;
    static void CollectUnknownTypes(const engine::Json& object, UnknownTypes& out, int depth = 0) {
        if (!object.is_object() || depth > 32) return;
        if (object.contains("template") && object["template"].is_string())
            if (auto t = engine::Resources::LoadJson("templates/" + object["template"].get<std::string>()))
                CollectUnknownTypes(*t, out, depth + 1);
        if (object.contains("components") && object["components"].is_array())
            for (const auto& c : object["components"]) {
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                const std::string type = c["type"];
                if (engine::ComponentRegistry::Get().Find(type)) continue;
                auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == type; });
                if (it == out.end()) it = out.insert(out.end(), {type, {}});
                for (auto f = c.begin(); f != c.end(); ++f)
                    if (f.key() != "type" && f.key() != "enabled") it->second.insert(f.key());
            }
        for (const char* key : {"children", "objects"})
            if (object.contains(key) && object[key].is_array())
                for (const auto& child : object[key]) CollectUnknownTypes(child, out, depth + 1);
    }
    template <int N>
    static void RegisterStandIn(const UnknownTypes& types) {
        if (N >= static_cast<int>(types.size())) return;
        const auto& [name, fields] = types[N];
        auto& table = engine::ComponentRegistry::Get().Register<UpperLayerStandIn<N>>(name);
        for (const std::string& field : fields) table.Custom(field, [](auto&, const engine::Json&, engine::DecodeContext&) {});
        UpperLayerStandIn<N>::acceptsTerms = name == "TermsConditionsPopup";
    }
    template <int... N>
    static void RegisterStandIns(const UnknownTypes& types, std::integer_sequence<int, N...>) {
        (RegisterStandIn<N>(types), ...);
    }
    static void RegisterUpperLayerStandIns() {
        UnknownTypes types;
        if (auto scene = engine::Resources::LoadJson("scenes/MainMenu")) CollectUnknownTypes(*scene, types);
        constexpr int kMaxStandIns = 48;
        ASSERT_LE(types.size(), static_cast<size_t>(kMaxStandIns)) << "more front-end types than stand-ins";
        RegisterStandIns(types, std::make_integer_sequence<int, kMaxStandIns>{});
    }

    // Every test starts as a first launch: the settings asset not loaded (a test may
    // change the held asset; it is dropped again afterwards), no kick flags.
    static void ResetLobbyState() {
        kv_GameData::Unload();
        LobbyKickFlags::Reset();
    }

    void OpenMenu() {
        engine::SceneManager::LoadScene("MainMenu");
        Frames(1);
        ASSERT_NE(kv_LobbyUI::Instance(), nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
    // Steps until the lobby shows `window`, recording every window on the way.
    bool RunUntilWindow(const std::string& window, int limit = 60 * 20) {
        for (int i = 0; i < limit; ++i) {
            Note();
            if (kv_LobbyUI::Instance()->currentWindow == window) return true;
            Frames(1);
        }
        return false;
    }
    void Note() {
        const std::string& w = kv_LobbyUI::Instance()->currentWindow;
        if (!w.empty() && (seen.empty() || seen.back() != w)) seen.push_back(w);
    }
    void RunFor(float seconds) {
        for (float t = 0; t < seconds; t += 1.f / 60.f) {
            Frames(1);
            Note();
        }
    }
    void ServicesReady() { Velqo::Framework::Events::EventManager<>::Dispatch("PlatformServiceEvents_GAME_SERVICES_INITIALIZED"); }

    fs::path dir;
    std::shared_ptr<ScriptedPlatform> platform;
    std::vector<std::string> seen;
    engine::UiDriver ui;
};

} // namespace lobbytest
