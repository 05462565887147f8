/*
 * Tells the seam list what the menu expects other code to supply, then publishes the lobby's field
 * tables. Each seam carries a probe or interface lookup that can be tested later. The two window
 * records are registered ahead of kv_LobbyUI, whose window lists hold them, and each table pairs a
 * quoted field name with a member pointer.
 */
#include "framework/lobby/LobbyTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/lobby/kv_Lobby.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/match/Seams.h"

void RegisterLobbyTypes() {
    using Seams::Where;
    // The probe is a lambda, so the platform is looked up when the check runs, not when this
    // registration runs.
    Seams::Declare({"ILobbyPlatform", {Where::Menu}, "the game session", [] { return ILobbyPlatform::Current() != nullptr; }});
    // The cast asks whether a filter is installed. With none,
    // kv_LobbyUI::OnNameInputFieldChangeEnd enables the OK button for every text.
    Seams::Declare({"kv_LobbyUI::NameFilter", {Where::Menu}, "the sign-in screen's name filter",
                    [] { return static_cast<bool>(kv_LobbyUI::NameFilter()); }});
    // kv_LobbyUI::InitialSetup searches for this implementation. Without one, StartIntroClip
    // returns without starting the campaign.
    Seams::DeclareInterface<IIntroClipPlayer>("IIntroClipPlayer", {Where::Menu}, "the video cut-scenes");
    auto& r = engine::ComponentRegistry::Get();
    // The quoted name and the member pointer are independent, so renaming a member leaves the
    // string unchanged and still compiles.
    r.RegisterStruct<WindowUI>("WindowUI")
        .Field("Name", &WindowUI::Name)
        .Field("UIRoot", &WindowUI::UIRoot)
        .Field("isPersistent", &WindowUI::isPersistent)
        .Field("hidePersistents", &WindowUI::hidePersistents)
        .Field("playFadeInOut", &WindowUI::playFadeInOut)
        .Field("showTopMenu", &WindowUI::showTopMenu);
    r.RegisterStruct<PopUpWindows>("PopUpWindows").Field("Name", &PopUpWindows::Name).Field("Window", &PopUpWindows::Window);
    // Run-time state such as currentWindow, cutSceneHandler and the loaded settings values has no
    // entry here; InitialSetup and LoadSettings fill it.
    r.Register<kv_LobbyUI>("kv_LobbyUI")
        .Field("MainWindowName", &kv_LobbyUI::MainWindowName)
        .Field("windows", &kv_LobbyUI::windows)
        .Field("popUpWindows", &kv_LobbyUI::popUpWindows)
        .Field("FadeAlpha", &kv_LobbyUI::FadeAlpha)
        .Field("LoadingScreen", &kv_LobbyUI::LoadingScreen)
        .Field("BlackScreen", &kv_LobbyUI::BlackScreen)
        .Field("DisconnectCauseUI", &kv_LobbyUI::DisconnectCauseUI)
        .Field("PlayerNameText", &kv_LobbyUI::PlayerNameText)
        .Field("Lobby_PlayerNameText", &kv_LobbyUI::Lobby_PlayerNameText)
        .Field("PlayerCoinsText", &kv_LobbyUI::PlayerCoinsText)
        .Field("PlayerNameField", &kv_LobbyUI::PlayerNameField)
        .Field("okButtonInPlayerNamePopup", &kv_LobbyUI::okButtonInPlayerNamePopup)
        .Field("PasswordField", &kv_LobbyUI::PasswordField)
        .Field("VolumeSlider", &kv_LobbyUI::VolumeSlider)
        .Field("BackgroundVolumeSlider", &kv_LobbyUI::BackgroundVolumeSlider)
        .Field("SensitivitySlider", &kv_LobbyUI::SensitivitySlider)
        .Field("AimSensitivitySlider", &kv_LobbyUI::AimSensitivitySlider)
        .Field("QualityDropdown", &kv_LobbyUI::QualityDropdown)
        .Field("InvertMouseXToogle", &kv_LobbyUI::InvertMouseXToogle)
        .Field("InvertMouseYToogle", &kv_LobbyUI::InvertMouseYToogle)
        .Field("PushToTalkToogle", &kv_LobbyUI::PushToTalkToogle)
        .Field("MuteVoiceToggle", &kv_LobbyUI::MuteVoiceToggle)
        .Field("FrameRateToggle", &kv_LobbyUI::FrameRateToggle)
        .Field("MaxPlayerText", &kv_LobbyUI::MaxPlayerText)
        .Field("RoundTimeText", &kv_LobbyUI::RoundTimeText)
        .Field("MaxKillsText", &kv_LobbyUI::MaxKillsText)
        .Field("GameModeText", &kv_LobbyUI::GameModeText)
        .Field("MapNameText", &kv_LobbyUI::MapNameText)
        .Field("MapPreviewImage", &kv_LobbyUI::MapPreviewImage)
        .Field("MaxPingText", &kv_LobbyUI::MaxPingText)
        .Field("WithBotsToggle", &kv_LobbyUI::WithBotsToggle)
        .Field("LevelIcon", &kv_LobbyUI::LevelIcon)
        .Field("AddonsButtons", &kv_LobbyUI::AddonsButtons);
    // GameModes has no entry because SetUpGameModes rebuilds it from the settings asset.
    r.Register<kv_Lobby>("kv_Lobby")
        .Field("PlayerNamePrefix", &kv_Lobby::PlayerNamePrefix)
        .Field("RoomNamePrefix", &kv_Lobby::RoomNamePrefix)
        .Field("maxPlayers", &kv_Lobby::maxPlayers)
        .Field("RoomTime", &kv_Lobby::RoomTime)
        .Field("MaxPing", &kv_Lobby::MaxPing);
}
