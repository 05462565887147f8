#include "framework/lobby/kv_LobbyUI.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/lobby/kv_Lobby.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {
engine::Ref<kv_LobbyUI>& Cached() {
    static engine::Ref<kv_LobbyUI> cached;
    return cached;
}
} // namespace

kv_LobbyUI* kv_LobbyUI::Instance() {
    if (!Cached()) Cached() = engine::FindObjectOfType<kv_LobbyUI>();
    return Cached().get();
}

std::function<bool(const std::string&)>& kv_LobbyUI::NameFilter() {
    static std::function<bool(const std::string&)> filter;
    return filter;
}

float kv_LobbyUI::FadeCurve(float d) { return std::clamp(d, 0.f, 1.f); }

void kv_LobbyUI::Awake() {
    Cached() = this;
    using engine::MethodArg;
    using engine::MethodArgs;
    RegisterMethod("ChangeWindow", [this](const MethodArgs& a) { ChangeWindow(MethodArg<std::string>(a, 0)); });
    RegisterMethod("ShowPopUpWindow", [this](const MethodArgs& a) { ShowPopUpWindow(MethodArg<std::string>(a, 0)); });
    RegisterMethod("LoadLocalLevel", [this](const MethodArgs& a) { LoadLocalLevel(MethodArg<std::string>(a, 0)); });
    RegisterMethod("QuitGame", [this](const MethodArgs& a) { QuitGame(MethodArg<bool>(a, 0)); });
    RegisterMethod("OnNameInputFieldChangeEnd",
                   [this](const MethodArgs& a) { OnNameInputFieldChangeEnd(MethodArg<std::string>(a, 0)); });
    RegisterMethod("Home", std::function<void()>([this] { Home(); }));
    RegisterMethod("StartIntroClip", std::function<void()>([this] { StartIntroClip(); }));
    RegisterMethod("StartSinglePlayer", std::function<void()>([this] { StartSinglePlayer(); }));
    RegisterMethod("StartSinglePlayerCampaign", std::function<void()>([this] { StartSinglePlayerCampaign(); }));
    RegisterMethod("SwitchToLogin", std::function<void()>([this] { SwitchToLogin(); }));
    RegisterMethod("OnAuthFlowCompleted", std::function<void()>([this] { OnAuthFlowCompleted(); }));
    RegisterMethod("OnForceUpdateClick", std::function<void()>([this] { OnForceUpdateClick(); }));
    // The name window's buttons act on the name field.
    RegisterMethod("EnterName", std::function<void()>([this] { EnterName(PlayerNameField.get()); }));
    RegisterMethod("EnterPassword", std::function<void()>([this] { EnterPassword(PlayerNameField.get()); }));
}

void kv_LobbyUI::OnDestroy() {
    if (Cached().get() == this) Cached().reset();
}

WindowUI* kv_LobbyUI::FindWindow(const std::string& name) {
    for (auto& w : windows)
        if (w.Name == name) return &w;
    return nullptr;
}

void kv_LobbyUI::ChangeWindow(const std::string& name) {
    if (name == currentWindow) return;
    WindowUI* target = FindWindow(name);
    if (!target) return;
    StopRoutine("DoChangeWindow");
    StartRoutine("DoChangeWindow", DoChangeWindow(*target));
    currentWindow = name;
}

engine::Routine kv_LobbyUI::DoChangeWindow(WindowUI target) {
    for (auto& w : windows) {
        if (!w.UIRoot) continue;
        const bool keep = w.isPersistent && !target.hidePersistents;
        w.UIRoot->SetActive(keep);
    }
    if (target.UIRoot) target.UIRoot->SetActive(true);
    if (target.showTopMenu) SetEnableWindow("top menu", true);
    if (target.playFadeInOut && FadeAlpha) {
        float alpha = 0.f;
        FadeAlpha->alpha = alpha;
        while (alpha < 1.f) {
            co_await engine::NextFrame{};
            alpha = std::min(1.f, alpha + engine::Time::deltaTime() * 2.f);
            if (FadeAlpha) FadeAlpha->alpha = alpha;
        }
    }
}

void kv_LobbyUI::SetEnableWindow(const std::string& name, bool active) {
    if (WindowUI* w = FindWindow(name); w && w->UIRoot) w->UIRoot->SetActive(active);
}

void kv_LobbyUI::ShowPopUpWindow(const std::string& name) {
    for (auto& p : popUpWindows)
        if (p.Name == name && p.Window) p.Window->SetActive(true);
}

void kv_LobbyUI::HideAll() {
    for (auto& w : windows)
        if (w.UIRoot) w.UIRoot->SetActive(false);
    currentWindow.clear();
}

void kv_LobbyUI::InitialSetup() {
    HideAll();
    if (BlackScreen) {
        BlackScreen->gameObject()->SetActive(true);
        BlackScreen->alpha = 1.f;
    }
    UpdatePlayerNameLabels(platform::NetworkClient::NickName());
    engine::Screen::sleepTimeout() = engine::SleepTimeout::SystemSetting;
}

void kv_LobbyUI::UpdatePlayerNameLabels(const std::string& name) {
    if (PlayerNameText) PlayerNameText->text = name;
    if (Lobby_PlayerNameText) Lobby_PlayerNameText->text = name;
}

void kv_LobbyUI::UpdateCoinsText() {
    if (PlayerCoinsText && LobbyAccountHooks::AccountCoins())
        PlayerCoinsText->text = std::to_string(*LobbyAccountHooks::AccountCoins());
}

void kv_LobbyUI::StartIntroClip() {
    // The intro video player is not part of this menu yet; without a cut-scene handler
    // the play action does nothing. The menu's play button starts the campaign directly.
}

void kv_LobbyUI::StartSinglePlayer() { StartSinglePlayerCampaign(); }

void kv_LobbyUI::StartSinglePlayerCampaign() {
    if (auto* lobby = kv_Lobby::Instance()) lobby->StartSinglePlayerCampaign();
}

void kv_LobbyUI::SwitchToLogin() {
    platform::NetworkClient::SetNickName("");
    platform::PlayerPrefs::SetInt("IS_USER_LOGGED_IN", 0);
    ChangeWindow("auth_menu");
}

void kv_LobbyUI::OnAuthFlowCompleted() {
    if (auto* lobby = kv_Lobby::Instance()) lobby->CheckAppMinVersion();
}

void kv_LobbyUI::LoadLocalLevel(const std::string& name) {
    if (auto* lobby = kv_Lobby::Instance()) lobby->LoadLocalLevel(name);
}

void kv_LobbyUI::QuitGame(bool quit) {
    if (quit) {
        engine::Application::Quit();
        engine::Debug::Log("Game Exit, this only work in standalone version");
    } else {
        ChangeWindow("room list");
    }
}

void kv_LobbyUI::OnForceUpdateClick() {
    auto& platform = ILobbyPlatform::Current();
    if (!platform) return;
    if (auto versions = platform->TitleVersions()) engine::Application::OpenURL(versions->storeFrontURL);
}

void kv_LobbyUI::OnNameInputFieldChangeEnd(const std::string& text) {
    if (!okButtonInPlayerNamePopup) return;
    const auto& filter = NameFilter();
    okButtonInPlayerNamePopup->interactable = filter ? filter(text) : true;
}

void kv_LobbyUI::EnterName(engine::InputField* field) {
    if (!field || field->text().empty()) return;
    if (auto* lobby = kv_Lobby::Instance()) lobby->EnterName(*field);
}

void kv_LobbyUI::EnterPassword(engine::InputField* field) {
    if (!field) return;
    if (auto* lobby = kv_Lobby::Instance()) lobby->EnterPassword(*field);
}
