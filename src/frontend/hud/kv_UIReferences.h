#pragma once
// The level's UI root, one per level scene: pause menu, options canvas, black fade layer,
// respawn countdown, kill-camera panel, weapon pick-up prompt, final texts and the option
// widgets; it hands out the player HUD bank. The match layer, the player and the enemies
// reach the HUD through it. The kit's multiplayer panels (scoreboard, kill feed, team
// panel, room camera) are kept to showing and hiding and a few lines of text.
#include <string>
#include <vector>

#include "campaign/LevelPanelHooks.h"
#include "campaign/PanelHooks.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "ai/EnemyHooks.h"
#include "framework/match/MatchHooks.h"
#include "player/PlayerHooks.h"

class CutSceneModuleHandler;
class kv_GunPickUp;
class kv_KillCamUI;
class kv_PlayerUIBank;
class kv_WeaponSwitcherWidgetScript;
class NewSettingsMenu;

class kv_UIReferences : public engine::Component,
                        public IMatchHud,
                        public IPlayerHud,
                        public IWeaponHud,
                        public IEnemyKillFeed,
                        public IPauseMenuState,
                        public IOptionsCanvas,
                        public IRoomHud {
public:
    // widgets of a single-player level, set in the scene
    engine::Ref<engine::GameObject> pauseUI, controls, optionsCanvas;
    engine::Ref<engine::CanvasGroup> FinalFadeAlpha; // the black fade layer
    engine::Ref<engine::Text> RespawnCountText;
    engine::Ref<kv_KillCamUI> KillCamUI;
    engine::Ref<engine::GameObject> controller; // the touch hub's object
    engine::Ref<CutSceneModuleHandler> cutSceneModule;
    engine::Ref<engine::GameObject> FinalUI;
    engine::Ref<engine::Text> FinalUIText, FinalWinnerText, FinalCountText, WaitingPlayersText, SpawnProtectionText;
    engine::Ref<kv_WeaponSwitcherWidgetScript> WeaponSwitcherWidget;
    engine::Ref<kv_GunPickUp> CacheGunPickUp; // the pick-up in reach
    // option widgets
    engine::Ref<engine::Dropdown> QualityDropdown, AnisoDropdown;
    engine::Ref<engine::Slider> VolumeSlider, SensitivitySlider, SensitivityAimSlider, FovSlider;
    engine::Ref<engine::Toggle> IMVToggle, IMHToggle, FrameRateToggle, MotionBlurToogle, MuteVoiceToggle, PushToTalkToggle;
    bool useMotionBlur = true;
    // the kit's presentation pieces
    engine::Ref<engine::GameObject> Scoreboard, AutoTeamPanel, MatchInformation, RoomCamera, FrameRateCounter;
    engine::Ref<engine::Text> KillFeedText, ScoreboardText;
    engine::Ref<engine::GameObject> ChatPanel;
    engine::Ref<engine::Text> ChatText;
    std::vector<std::string> KillFeedIcons; // the feed's own icons, by name
    std::vector<std::string> killFeed;      // the lines shown, oldest first
    // effect switches raised with the hub's effect-change event
    bool chromaticAberration = false, antialiasing = true, bloom = true, ssao = false;

    static constexpr float FirstFadeDelay = 1.f;
    static constexpr size_t KillFeedLines = 4;
    static constexpr const char* MedKitText = "+{0} Health";

    // The cached root, else the one found in the loaded scenes; null without one.
    static kv_UIReferences* Instance();

    kv_UIReferences();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The HUD bank among the children, looked up once.
    kv_PlayerUIBank* PlayerUI();

    void ShowPauseMenu(bool active);
    bool isPauseMenuActive() const override;
    void ToggleOptionsCanvas(bool show) override;

    void OnKillCam(bool active, const std::string& killer, int gunID) override;
    void FinalFade(bool fadein, bool goToLobby, float delay);
    void SetCountDown(int value);
    void SetWaitingPlayersText(const std::string& text, bool show);
    void OnSpawnCount(int seconds);
    void SetFinalText(const std::string& winner);
    void ResetRound();
    void SetPickUp(bool show, int id, kv_GunPickUp* gun, bool equiped) override;
    void OnPickUpClicked();
    void AddLeftNotifier(const std::string& text);
    void ShowLoadoutFullMessage(const std::string& text);
    void OnPicUpMedKit(int Amount);
    void RemoveUIBot(const std::string& Name);
    void UpdateScoreboard();

    // settings receivers
    void LoadSettings();
    void OnChangeQuality(int level);
    void OnVolumeChannge(float volume);
    void OnSensitivityChannge(float value);
    void OnAimSensitivityChannge(float value);
    void OnChangeAniso(int mode);
    void OnGunFovChannge(float fov);
    void SetMotionBlur(bool on);
    void SetMuteVoiceChat(bool on);
    void SetPushToTalk(bool on);
    void SetFrameActive(bool on);
    void OnCrhAb(bool on);
    void SSAO(bool on);
    void OnAntialiasing(bool on);
    void OnBloom(bool on);

    // IMatchHud
    void SetPlayerHudVisible(bool visible) override;
    void FadeFromBlack() override;
    void StartFinalFade() override;
    bool TogglePauseMenu(bool brawler) override;
    bool IsSettingsMenuOpen() const override;
    void SaveAndCloseSettingsMenu() override;
    void ShowScoreboard(bool show) override;
    void ShowAutoTeamPanel(bool show) override;
    void ShowMatchInformation() override;
    void ShowKillFeedMessage(const std::string& message, bool teamHighlight) override;
    void SetTimeText(const std::string& text) override;
    void ShowCountdown(int value) override;
    void ShowResults() override;
    void SetRoomCameraActive(bool active) override;

    // IRoomHud: the kit's team scores panel, round-end text and room chat
    void ShowTeamScorePanel(bool show) override;
    void SetTeamScores(int team1, int team2) override;
    void ShowRoundEndText(const std::string& winnerName) override { SetFinalText(winnerName); }
    void SetChatText(const std::string& text) override;
    void ShowChatPanel() override;
    void HideChatPanel(float fadeOutSeconds) override;

    // IPlayerHud
    void SetHealth(float value, float maxValue, const std::string& text, const engine::Color& colour) override;
    void SetLowHealth(bool low) override;
    void SetDamageOverlay(float alpha) override;
    void ShowSpawnProtection(int secondsLeft) override;
    void ShowNotification(const std::string& text) override;
    void SetStamina(float value, float maxValue, const std::string& text, const engine::Color& colour) override;
    void SetLowStamina(bool low) override;

    // IWeaponHud
    void ShowMessage(const std::string& text) override { ShowLoadoutFullMessage(text); }
    void ChangeWeapon(int slot) override;
    void UpdateLoadout() override;

    // IEnemyKillFeed
    int GetCustomIconIndex(const std::string& name) const override;
    void SendKillMessage(const std::string& killer, const std::string& killed, int gunId, Team killerTeam,
                         bool headShot) override;

private:
    engine::Routine RespawnCountDown();
    engine::Routine FinalFadeSequence(bool fadein, bool goToLobby, float delay);
    void SetUpUI();
    // The settings screen on the options canvas; null without one.
    NewSettingsMenu* SettingsMenu() const;
    void RaiseEffectChange();
    void OnLocalSpawn();
    void OnItemPickUp(int amount);

    // A bar of the player's readouts with the fill images its colour goes to.
    struct BarFills {
        engine::Ref<engine::Slider> slider;
        std::vector<engine::Ref<engine::Image>> fills;
        void Set(engine::Slider* bar, float value, float maxValue, const engine::Color& colour);
    };

    engine::Ref<kv_PlayerUIBank> _PlayerBank;
    engine::RoutineHandle respawnCount_, finalFade_;
    BarFills healthFills_, staminaFills_;
};
