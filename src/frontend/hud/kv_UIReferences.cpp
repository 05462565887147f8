/*
 * Acts as the single entry point through which game code reaches the in-level screen, and passes
 * each request to the widget, panel or player bank concerned. Missing widgets are tolerated: a
 * request for one is dropped. Enabling it starts the opening fade, loads the stored settings into
 * the controls and subscribes to player events; disabling it undoes the subscriptions and stops
 * timers and coroutines. Settings handlers write to the preferences, and the effect switches are
 * sent out together as one event.
 */
#include "frontend/hud/kv_UIReferences.h"

#include <algorithm>
#include <cmath>

#include "campaign/CutSceneModuleHandler.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_Extensions.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "frontend/hud/HudText.h"
#include "frontend/texts/kv_GameTexts.h"
#include "frontend/hud/kv_KillCamUI.h"
#include "frontend/hud/kv_PlayerUIBank.h"
#include "frontend/hud/kv_TeamDeathMatchUI.h"
#include "frontend/hud/kv_WeaponLoadoutUI.h"
#include "frontend/settings/NewSettingsMenu.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/TouchWeaponSwitcher.h"
#include "player/kv_GunPickUp.h"

using platform::PlayerPrefs;

namespace {

engine::Ref<kv_UIReferences> g_instance;

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}

// This asks about the whole hierarchy, so an object switched on under a hidden parent counts as
// inactive.
bool IsActive(const engine::Ref<engine::GameObject>& go) {
    const engine::GameObject* g = go.get();
    return g && g->activeInHierarchy();
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

// Asked at each use and not cached, so the answer follows the current game mode.
bool InCampaign() { return kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER; }

std::string GameText(const char* key) { return MatchHooks::GameText()(key); }

void SetLabel(engine::Text* label, const std::string& text, const engine::Color& colour) {
    if (!label) return;
    label->text = text;
    label->color = colour;
}

constexpr engine::Color AlertRed{1.f, 0.f, 0.f, 1.f};

} // namespace

// The bar's fill images are found once per bar: the readouts are set at every frame of a regeneration.
void kv_UIReferences::BarFills::Set(engine::Slider* bar, float value, float maxValue, const engine::Color& colour) {
    if (!bar) return;
    bar->maxValue = maxValue;
    bar->SetValueWithoutNotify(value);
    // A different bar makes the stored images stale, so the list is rebuilt for it. Images added
    // under the same bar later are not picked up.
    if (slider.get() != bar) {
        slider = bar;
        fills.clear();
        // An image on the bar's own object is left out and keeps its colour; the images below it
        // are tinted.
        for (auto* fill : bar->gameObject()->GetComponentsInChildren<engine::Image>(true))
            if (fill->gameObject() != bar->gameObject()) fills.emplace_back(fill);
    }
    for (const auto& fill : fills)
        if (engine::Image* image = fill.get()) image->color = colour;
}

kv_UIReferences* kv_UIReferences::Instance() {
    // The search covers calls made before Awake has registered an instance.
    if (!g_instance) g_instance = engine::Ref<kv_UIReferences>(engine::FindObjectOfType<kv_UIReferences>());
    return g_instance.get();
}

// The names registered here are what InvokeRepeating, Invoke and CancelInvoke use further down, so
// a renamed entry needs its callers changed too. The two methods with a flag take true when no
// argument is given.
kv_UIReferences::kv_UIReferences() {
    RegisterMethod("OnPickUpClicked", [this] { OnPickUpClicked(); });
    RegisterMethod("UpdateScoreboard", [this] { UpdateScoreboard(); });
    RegisterMethod("ShowPauseMenu", [this](const engine::MethodArgs& a) { ShowPauseMenu(engine::MethodArg<bool>(a, 0, true)); });
    RegisterMethod("ToggleOptionsCanvas",
                   [this](const engine::MethodArgs& a) { ToggleOptionsCanvas(engine::MethodArg<bool>(a, 0, true)); });
    RegisterMethod("HideChat", [this] { SetActive(ChatPanel, false); });
}

void kv_UIReferences::Awake() {
    // The first instance stays in place; a second one does not replace it.
    if (!g_instance) g_instance = engine::Ref<kv_UIReferences>(this);
}

void kv_UIReferences::OnDestroy() {
    if (g_instance.get() == this) g_instance.reset();
}

void kv_UIReferences::OnEnable() {
    // The first refresh comes after one second and then once per second; UpdateScoreboard itself
    // returns early while the board is hidden.
    InvokeRepeating("UpdateScoreboard", 1.f, 1.f);
    SetUpUI();
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &kv_UIReferences::OnLocalSpawn});
    kv_EventHandler::onPickUpItem.Add({this, &kv_UIReferences::OnItemPickUp});
}

void kv_UIReferences::OnDisable() {
    // This also drops a pending HideChat, so a chat panel that was waiting to close stays as it
    // is.
    CancelInvoke();
    // A fade cut off here is not resumed; the next OnEnable begins a new one from black through
    // SetUpUI.
    StopAllRoutines();
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &kv_UIReferences::OnLocalSpawn});
    kv_EventHandler::onPickUpItem.Remove({this, &kv_UIReferences::OnItemPickUp});
}

void kv_UIReferences::SetUpUI() {
    FinalFade(false, false, FirstFadeDelay);
    // The campaign shows none of the kit's match panels.
    const bool campaign = InCampaign();
    // Outside the campaign the panels are left in whatever state the scene or earlier calls gave
    // them.
    for (const auto* panel : {&Scoreboard, &AutoTeamPanel, &MatchInformation, &FinalUI})
        if (campaign) SetActive(*panel, false);
    LoadSettings();
}

kv_PlayerUIBank* kv_UIReferences::PlayerUI() {
    // The bank is searched for until it is found, then kept; callers must still handle null.
    if (!_PlayerBank) _PlayerBank = engine::Ref<kv_PlayerUIBank>(gameObject()->GetComponentInChildren<kv_PlayerUIBank>(true));
    return _PlayerBank.get();
}

// ---------------------------------------------------------------- pause and options

void kv_UIReferences::ShowPauseMenu(bool active) {
    // During a cut scene the request is refused in both directions, so the menu can neither open
    // nor close.
    if (const CutSceneModuleHandler* videos = cutSceneModule.get(); videos && videos->IsCutScenePlaying()) return;
    SetActive(pauseUI, active);
    // The touch controls are the inverse of the pause layer, so the two are not shown together.
    SetActive(controls, !active);
}

bool kv_UIReferences::isPauseMenuActive() const { return IsActive(pauseUI); }

void kv_UIReferences::ToggleOptionsCanvas(bool show) { SetActive(optionsCanvas, show); }

bool kv_UIReferences::TogglePauseMenu(bool /*brawler*/) {
    // The campaign's pause screen and the kit's room menu are the same pause layer here.
    ShowPauseMenu(!isPauseMenuActive());
    // The state is read again instead of returning the requested value, because ShowPauseMenu may
    // have refused the change.
    return isPauseMenuActive();
}

NewSettingsMenu* kv_UIReferences::SettingsMenu() const {
    return optionsCanvas ? optionsCanvas->GetComponentInChildren<NewSettingsMenu>(true) : nullptr;
}

bool kv_UIReferences::IsSettingsMenuOpen() const { return IsActive(optionsCanvas); }

// The settings screen's save stores its values and closes the canvas.
void kv_UIReferences::SaveAndCloseSettingsMenu() {
    // With no menu under the canvas there is nothing to save, and the canvas is just closed.
    if (NewSettingsMenu* menu = SettingsMenu()) menu->SaveButtonClicked();
    else ToggleOptionsCanvas(false);
}

// ---------------------------------------------------------------- kill camera and respawn

void kv_UIReferences::OnKillCam(bool active, const std::string& killer, int gunID) {
    if (active) {
        if (kv_KillCamUI* panel = KillCamUI.get()) {
            // The campaign shows the panel without killer details, though its respawn count still
            // runs.
            if (InCampaign())
                panel->HideDetails();
            else
                panel->Show(killer, gunID);
        }
        // A count left over from an earlier death would write to the same label, so it is stopped
        // first.
        StopRoutine(respawnCount_);
        respawnCount_ = StartRoutine(RespawnCountDown());
    }
    SetActive(controller, !active);
    // The panel appears after its texts are filled. Turning it off does not stop the count;
    // OnLocalSpawn does that.
    if (kv_KillCamUI* panel = KillCamUI.get()) panel->gameObject()->SetActive(active);
}

engine::Routine kv_UIReferences::RespawnCountDown() {
    const kv_GameData* data = kv_GameData::Instance();
    const float rt = data ? data->PlayerRespawnTime : 0.f;
    const std::string pattern = GameText("RespawnIn");
    // A respawn time of 0 (or less) has no seconds to count.
    if (!(rt > 0.f)) {
        SetText(RespawnCountText, kv_GameTexts::Format(pattern, {"0"}));
        co_return;
    }
    for (float d = 0.f; d < 1.f;) {
        // Progress runs from 0 to 1 over rt seconds. With rt = 5 and a frame of 0.02 s, d becomes
        // 0.004 and 4.98 is floored, so the count opens at 4 and ends at 0.
        d += engine::Time::deltaTime() / rt;
        const int left = std::max(0, static_cast<int>(std::floor(rt * (1.f - d))));
        SetText(RespawnCountText, kv_GameTexts::Format(pattern, {std::to_string(left)}));
        // The last step ends the routine directly, without waiting another frame.
        if (d < 1.f) co_await engine::NextFrame{};
    }
}

void kv_UIReferences::OnLocalSpawn() { StopRoutine(respawnCount_); }

// ---------------------------------------------------------------- the black fade

void kv_UIReferences::FinalFade(bool fadein, bool goToLobby, float delay) {
    // One fade at a time owns the layer. Stopping a fade to the lobby also cancels its scene load,
    // since the load is the last step of that sequence.
    StopRoutine(finalFade_);
    finalFade_ = StartRoutine(FinalFadeSequence(fadein, goToLobby, delay));
}

engine::Routine kv_UIReferences::FinalFadeSequence(bool fadein, bool goToLobby, float delay) {
    engine::CanvasGroup* layer = FinalFadeAlpha.get();
    if (!layer) {
        // Without a fade layer there is nothing to wait for.
        if (fadein && goToLobby)
            if (const kv_GameData* data = kv_GameData::Instance()) kv_UtilityHelper::LoadLevel(data->MainMenuScene);
        co_return;
    }
    // The layer is switched on before its alpha is set, because a finished fade from black leaves
    // it inactive.
    layer->gameObject()->SetActive(true);
    if (!fadein) {
        // The screen is fully black during the delay, not just once the fade begins.
        layer->alpha = 1.f;
        if (delay > 0.f) co_await engine::WaitForSeconds{delay};
        // The reference is tested again after each wait, since the layer can be destroyed while
        // the routine sleeps.
        while (FinalFadeAlpha && FinalFadeAlpha->alpha > 0.f) {
            // Alpha drops by the elapsed game time, so the fade takes one second; a paused clock
            // holds it.
            FinalFadeAlpha->alpha = std::max(0.f, FinalFadeAlpha->alpha - engine::Time::deltaTime());
            if (FinalFadeAlpha->alpha > 0.f) co_await engine::NextFrame{};
        }
        // A transparent layer is switched off so that it does not stay over the screen.
        if (FinalFadeAlpha) FinalFadeAlpha->gameObject()->SetActive(false);
        co_return;
    }
    layer->alpha = 0.f;
    while (FinalFadeAlpha && FinalFadeAlpha->alpha < 1.f) {
        co_await engine::NextFrame{};
        // The fade to black also takes one second, with the last step capped at 1. The layer stays
        // on and opaque while the level loads.
        if (FinalFadeAlpha) FinalFadeAlpha->alpha = std::min(1.f, FinalFadeAlpha->alpha + engine::Time::deltaTime());
    }
    // The level has no kit account client whose requests the load would wait for.
    if (goToLobby)
        if (const kv_GameData* data = kv_GameData::Instance()) kv_UtilityHelper::LoadLevel(data->MainMenuScene);
}

void kv_UIReferences::FadeFromBlack() { FinalFade(false, false, 0.f); }

void kv_UIReferences::StartFinalFade() { FinalFade(true, true, 0.f); }

// ---------------------------------------------------------------- texts

void kv_UIReferences::SetCountDown(int value) { SetText(FinalCountText, std::to_string(std::max(0, value))); }

void kv_UIReferences::SetWaitingPlayersText(const std::string& text, bool show) {
    engine::Text* label = WaitingPlayersText.get();
    if (!label) return;
    label->text = text;
    // The label's parent is switched, so whatever surrounds the text disappears with it; a label
    // without a parent just gets the new text.
    if (engine::Transform* parent = label->transform()->parent()) parent->gameObject()->SetActive(show);
}

void kv_UIReferences::OnSpawnCount(int seconds) {
    if (InCampaign()) return;
    engine::Text* label = SpawnProtectionText.get();
    if (!label) return;
    label->text = kv_GameTexts::Format("SPAWN PROTECTION DISABLE IN: <b>{0}</b>", {std::to_string(seconds)});
    // Zero or a negative count hides the label, which makes the last tick of a countdown also its
    // end.
    label->gameObject()->SetActive(seconds > 0);
}

void kv_UIReferences::SetFinalText(const std::string& winner) {
    SetActive(FinalUI, true);
    const kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    // Without a match timer the round wording is used, the same as for any style other than a
    // single match.
    const bool oneMatch = timer && timer->roundStyle == RoundStyle::OneMacht;
    SetText(FinalUIText, GameText(oneMatch ? "FinalOneMatchText" : "FinalRoundText"));
    // The winner's name and the translated word are joined first and upper-cased as one string,
    // name included.
    SetText(FinalWinnerText, hudtext::UpperCase(kv_GameTexts::Format("{0} {1}", {winner, GameText("FinalWinner")})));
}

void kv_UIReferences::ResetRound() {
    SetActive(FinalUI, false);
    SetText(FinalCountText, "");
    // The stored lines go as well as the label; otherwise the next kill message would bring the
    // old round's lines back.
    killFeed.clear();
    SetText(KillFeedText, "");
}

void kv_UIReferences::AddLeftNotifier(const std::string& text) {
    // True lets equal messages queue up, so two identical pick-ups are both announced.
    if (kv_PlayerUIBank* bank = PlayerUI()) bank->PushNotification(text, true);
}

void kv_UIReferences::ShowLoadoutFullMessage(const std::string& text) { AddLeftNotifier(text); }

void kv_UIReferences::OnPicUpMedKit(int Amount) {
    AddLeftNotifier(kv_GameTexts::Format(MedKitText, {std::to_string(Amount)}));
}

void kv_UIReferences::OnItemPickUp(int amount) { OnPicUpMedKit(amount); }

// ---------------------------------------------------------------- weapon pick-up

void kv_UIReferences::SetPickUp(bool show, int id, kv_GunPickUp* gun, bool equiped) {
    kv_PlayerUIBank* bank = PlayerUI();
    if (show) {
        const kv_GameData* data = kv_GameData::Instance();
        // An unknown weapon still opens the prompt, with an empty name in the pattern and no icon.
        const kv_GunInfo* info = data ? data->GetWeapon(id) : nullptr;
        const std::string name = info ? info->Name : std::string();
        const std::string pattern = GameText(equiped ? "PickUpWeaponEquipped" : "PickUpWeapon");
        const std::string text = hudtext::UpperCase(kv_GameTexts::Format(pattern, {name}));
        if (bank) {
            if (engine::Text* label = bank->PickUpText.get()) label->text = text;
            SetActive(bank->PickUpUI, true);
            if (engine::GameObject* iconUi = bank->PickUpIconUI.get()) {
                const std::string icon = info ? info->GunIcon : std::string();
                if (iconUi->transform()->childCount() > 0)
                    if (auto* picture = iconUi->transform()->GetChild(0)->GetComponent<engine::Image>()) picture->sprite = icon;
                // An empty icon name hides the icon's holder, so no blank picture is shown beside
                // the text.
                iconUi->SetActive(!icon.empty());
            }
        }
    } else if (bank) {
        SetActive(bank->PickUpUI, false);
    }
    // The cache is replaced whether the prompt is shown or hidden. Hiding it with a null gun makes
    // a later click do nothing.
    CacheGunPickUp = engine::Ref<kv_GunPickUp>(gun);
    if (kv_WeaponSwitcherWidgetScript* widget = WeaponSwitcherWidget.get()) widget->UpdateLoadout();
}

void kv_UIReferences::OnPickUpClicked() {
    if (kv_GunPickUp* gun = CacheGunPickUp.get()) gun->Pickup();
}

// ---------------------------------------------------------------- the kit's match panels

void kv_UIReferences::RemoveUIBot(const std::string& Name) {
    engine::GameObject* board = Scoreboard.get();
    if (!board) return;
    // Matching rows are gathered before any is destroyed, so the child list is not changed while
    // it is being walked.
    std::vector<engine::GameObject*> rows;
    for (engine::Transform* row : board->transform()->children())
        if (row->gameObject()->name == Name) rows.push_back(row->gameObject());
    for (engine::GameObject* row : rows) engine::Component::Destroy(row);
}

void kv_UIReferences::UpdateScoreboard() {
    // The player list is read only inside a room and while the board can be seen, which keeps the
    // one-second repeat cheap.
    if (!IsActive(Scoreboard) || !platform::NetworkClient::InRoom()) return;
    std::string rows;
    for (platform::NetPlayer* player : platform::NetworkClient::PlayerList()) {
        const auto& p = player->CustomProperties();
        // Each player becomes one line of name, kills, deaths and score, such as "name  3  1
        // 250". A property not set yet reads as 0.
        rows += player->NickName() + "  " + std::to_string(platform::GetProperty<int>(p, PropertiesKeys::KillsKey, 0)) + "  " +
                std::to_string(platform::GetProperty<int>(p, PropertiesKeys::DeathsKey, 0)) + "  " +
                std::to_string(platform::GetProperty<int>(p, PropertiesKeys::ScoreKey, 0)) + "\n";
    }
    SetText(ScoreboardText, rows);
}

void kv_UIReferences::ShowScoreboard(bool show) {
    SetActive(Scoreboard, show);
    // An immediate refresh avoids up to a second of old scores before the next repeat.
    if (show) UpdateScoreboard();
}

void kv_UIReferences::ShowTeamScorePanel(bool show) {
    if (kv_TeamDeathMatchUI* panel = kv_TeamDeathMatchUI::Instance()) show ? panel->ShowUp() : panel->Hide();
}

void kv_UIReferences::SetTeamScores(int team1, int team2) {
    if (kv_TeamDeathMatchUI* panel = kv_TeamDeathMatchUI::Instance()) panel->SetScores(team1, team2);
}

void kv_UIReferences::SetChatText(const std::string& text) { SetText(ChatText, text); }

void kv_UIReferences::ShowChatPanel() {
    // A hide scheduled for an earlier message would otherwise close the panel that was just
    // opened.
    CancelInvoke("HideChat");
    SetActive(ChatPanel, true);
}

void kv_UIReferences::HideChatPanel(float fadeOutSeconds) {
    // The newest request decides the closing time. A negative delay is raised to 0.
    CancelInvoke("HideChat");
    Invoke("HideChat", std::max(0.f, fadeOutSeconds));
}

void kv_UIReferences::ShowAutoTeamPanel(bool show) { SetActive(AutoTeamPanel, show); }

void kv_UIReferences::ShowMatchInformation() {
    if (!InCampaign()) SetActive(MatchInformation, true);
}

void kv_UIReferences::ShowKillFeedMessage(const std::string& message, bool /*teamHighlight*/) {
    killFeed.push_back(message);
    // Each call adds one line, so removing the oldest one is enough to hold the limit.
    if (killFeed.size() > KillFeedLines) killFeed.erase(killFeed.begin());
    std::string text;
    for (const std::string& line : killFeed) text += (text.empty() ? "" : "\n") + line;
    SetText(KillFeedText, text);
}

// The result is a position in the list, and 0 is also the answer for a name that is not in it.
int kv_UIReferences::GetCustomIconIndex(const std::string& name) const {
    const auto it = std::find(KillFeedIcons.begin(), KillFeedIcons.end(), name);
    return it == KillFeedIcons.end() ? 0 : static_cast<int>(it - KillFeedIcons.begin());
}

void kv_UIReferences::SendKillMessage(const std::string& killer, const std::string& killed, int gunId, Team /*killerTeam*/,
                                      bool headShot) {
    std::string weapon;
    // Ids from 0 up are weapons. A negative id is turned round into a position in the icon list,
    // so -2 reads entry 2; an id past the end leaves the weapon name empty.
    if (gunId >= 0) {
        const kv_GameData* data = kv_GameData::Instance();
        if (const kv_GunInfo* info = data ? data->GetWeapon(gunId) : nullptr) weapon = info->Name;
    } else if (static_cast<size_t>(-gunId) < KillFeedIcons.size()) {
        weapon = KillFeedIcons[static_cast<size_t>(-gunId)];
    }
    // The feed is plain text: a head shot with a weapon named Rifle reads "A [Rifle, head shot]
    // B".
    ShowKillFeedMessage(killer + " [" + weapon + (headShot ? ", head shot" : "") + "] " + killed, false);
}

void kv_UIReferences::SetTimeText(const std::string& text) {
    if (kv_PlayerUIBank* bank = PlayerUI()) SetText(bank->TimeText, text);
}

void kv_UIReferences::ShowCountdown(int value) { SetCountDown(value); }

void kv_UIReferences::ShowResults() { SetActive(FinalUI, true); }

void kv_UIReferences::SetRoomCameraActive(bool active) { SetActive(RoomCamera, active); }

// ---------------------------------------------------------------- the player's readouts

void kv_UIReferences::SetPlayerHudVisible(bool visible) {
    if (kv_PlayerUIBank* bank = PlayerUI()) SetActive(bank->PlayerUICanvas, visible);
}

void kv_UIReferences::SetHealth(float value, float maxValue, const std::string& text, const engine::Color& colour) {
    kv_PlayerUIBank* bank = PlayerUI();
    if (!bank) return;
    // The fill images are remembered separately for health and stamina; one shared cache would be
    // rebuilt on each alternation between the two bars.
    healthFills_.Set(bank->HealthBar.get(), value, maxValue, colour);
    SetLabel(bank->HealthText.get(), text, colour);
}

void kv_UIReferences::SetLowHealth(bool low) {
    kv_PlayerUIBank* bank = PlayerUI();
    if (!bank) return;
    // The vignette ignores repeated values, so this may be called on each health change.
    bank->ToggleLowHealthVignette(low);
    if (engine::Image* heart = bank->HeartIcon.get()) heart->color = low ? AlertRed : engine::Color::white();
}

void kv_UIReferences::SetDamageOverlay(float alpha) {
    if (kv_PlayerUIBank* bank = PlayerUI())
        if (engine::CanvasGroup* overlay = bank->DamageAlpha.get()) overlay->alpha = alpha;
}

void kv_UIReferences::ShowSpawnProtection(int secondsLeft) { OnSpawnCount(secondsLeft); }

void kv_UIReferences::ShowNotification(const std::string& text) { AddLeftNotifier(text); }

void kv_UIReferences::SetStamina(float value, float maxValue, const std::string& text, const engine::Color& colour) {
    kv_PlayerUIBank* bank = PlayerUI();
    if (!bank) return;
    staminaFills_.Set(bank->StaminaBar.get(), value, maxValue, colour);
    SetLabel(bank->StaminaText.get(), text, colour);
}

void kv_UIReferences::SetLowStamina(bool low) {
    if (kv_PlayerUIBank* bank = PlayerUI())
        if (engine::Image* icon = bank->StaminaIcon.get()) icon->color = low ? AlertRed : engine::Color::white();
}

void kv_UIReferences::ChangeWeapon(int slot) {
    if (kv_PlayerUIBank* bank = PlayerUI())
        if (kv_WeaponLoadoutUI* strip = bank->LoadoutUI.get()) strip->ChangeWeapon(slot);
}

void kv_UIReferences::UpdateLoadout() {
    if (kv_WeaponSwitcherWidgetScript* widget = WeaponSwitcherWidget.get()) widget->UpdateLoadout();
}

// ---------------------------------------------------------------- settings

void kv_UIReferences::LoadSettings() {
    const kv_GameData* data = kv_GameData::Instance();
    // Without game data the record's built-in defaults are used, so the controls still get values.
    const DefaultSettingsData defaults = data ? data->DefaultSettings : DefaultSettingsData{};
    if (engine::Dropdown* quality = QualityDropdown.get()) {
        // The options are rebuilt on each enable and would pile up without the clearing. They are
        // added before the value, which is an index into them.
        quality->ClearOptions();
        quality->AddOptions(engine::QualitySettings::names());
        quality->SetValueWithoutNotify(PlayerPrefs::GetInt(PropertiesKeys::Quality, defaults.DefaultQualityLevel));
    }
    if (engine::Dropdown* aniso = AnisoDropdown.get())
        aniso->SetValueWithoutNotify(PlayerPrefs::GetInt(PropertiesKeys::Aniso, defaults.DefaultAnisoTropic));
    const std::pair<engine::Slider*, float> sliders[] = {
        {VolumeSlider.get(), PlayerPrefs::GetFloat(PropertiesKeys::Volume, defaults.DefaultVolume)},
        {SensitivitySlider.get(), PlayerPrefs::GetFloat(PropertiesKeys::Sensitivity, defaults.DefaultSensitivity)},
        {SensitivityAimSlider.get(), PlayerPrefs::GetFloat(PropertiesKeys::SensitivityAim, defaults.DefaultSensitivityAim)},
        {FovSlider.get(), static_cast<float>(PlayerPrefs::GetInt(PropertiesKeys::WeaponFov, defaults.DefaultWeaponFoV))}};
    // The silent setters keep the change handlers from running, so loading neither writes the
    // preferences back nor applies a setting.
    for (const auto& [slider, value] : sliders)
        if (slider) slider->SetValueWithoutNotify(value);
    // Booleans are stored as 0 or 1, and a stored number other than 1 reads as off. The result is
    // also kept in the member because RaiseEffectChange sends it.
    useMotionBlur = PlayerPrefs::GetInt(PropertiesKeys::MotionBlur, defaults.DefaultMotionBlur ? 1 : 0) == 1;
    const std::pair<engine::Toggle*, bool> toggles[] = {
        {FrameRateToggle.get(), PlayerPrefs::GetInt(PropertiesKeys::FrameRate, defaults.DefaultShowFrameRate ? 1 : 0) == 1},
        {IMVToggle.get(), PlayerPrefs::GetInt(PropertiesKeys::InvertMouseVertical, 0) == 1},
        {IMHToggle.get(), PlayerPrefs::GetInt(PropertiesKeys::InvertMouseHorizontal, 0) == 1},
        {MuteVoiceToggle.get(), PlayerPrefs::GetInt(PropertiesKeys::MuteVoiceChat, 0) == 1},
        {PushToTalkToggle.get(), PlayerPrefs::GetInt(PropertiesKeys::PushToTalk, 0) == 1},
        {MotionBlurToogle.get(), useMotionBlur}};
    for (const auto& [toggle, on] : toggles)
        if (toggle) toggle->SetIsOnWithoutNotify(on);
}

void kv_UIReferences::OnChangeQuality(int level) {
    engine::QualitySettings::SetQualityLevel(level, true);
    // The level is read back from the engine, so the stored one is the level in force even if it
    // differs from the request.
    PlayerPrefs::SetInt(PropertiesKeys::Quality, engine::QualitySettings::GetQualityLevel());
}

void kv_UIReferences::OnVolumeChannge(float volume) {
    engine::AudioListener::volume() = volume;
    PlayerPrefs::SetFloat(PropertiesKeys::Volume, volume);
}

void kv_UIReferences::OnSensitivityChannge(float value) { PlayerPrefs::SetFloat(PropertiesKeys::Sensitivity, value); }

void kv_UIReferences::OnAimSensitivityChannge(float value) { PlayerPrefs::SetFloat(PropertiesKeys::SensitivityAim, value); }

void kv_UIReferences::OnChangeAniso(int mode) {
    // The mode number is translated for the engine, while the plain number is stored to match the
    // dropdown's index.
    engine::QualitySettings::anisotropicFiltering() = engine::AnisotropicFilteringOf(mode);
    PlayerPrefs::SetInt(PropertiesKeys::Aniso, mode);
}

void kv_UIReferences::OnGunFovChannge(float fov) {
    // The slider is fractional but the preference is a whole number, so 64.6 is stored as 65 and
    // LoadSettings shows 65.
    PlayerPrefs::SetInt(PropertiesKeys::WeaponFov, static_cast<int>(std::lround(fov)));
}

void kv_UIReferences::SetMotionBlur(bool on) {
    useMotionBlur = on;
    PlayerPrefs::SetInt(PropertiesKeys::MotionBlur, on ? 1 : 0);
    // The member is updated before the event is raised, as the event takes its values from the
    // members.
    RaiseEffectChange();
}

void kv_UIReferences::SetMuteVoiceChat(bool on) { PlayerPrefs::SetInt(PropertiesKeys::MuteVoiceChat, on ? 1 : 0); }

void kv_UIReferences::SetPushToTalk(bool on) { PlayerPrefs::SetInt(PropertiesKeys::PushToTalk, on ? 1 : 0); }

void kv_UIReferences::SetFrameActive(bool on) {
    PlayerPrefs::SetInt(PropertiesKeys::FrameRate, on ? 1 : 0);
    // The counter follows the switch at once as well as being stored; LoadSettings sets the toggle
    // without touching the counter.
    SetActive(FrameRateCounter, on);
}

void kv_UIReferences::OnCrhAb(bool on) {
    // Unlike motion blur, this switch and the three below are kept in memory and not written to
    // the preferences.
    chromaticAberration = on;
    RaiseEffectChange();
}

void kv_UIReferences::SSAO(bool on) {
    ssao = on;
    RaiseEffectChange();
}

void kv_UIReferences::OnAntialiasing(bool on) {
    antialiasing = on;
    RaiseEffectChange();
}

void kv_UIReferences::OnBloom(bool on) {
    bloom = on;
    RaiseEffectChange();
}

void kv_UIReferences::RaiseEffectChange() {
    // Listeners get the full set of switches whichever one changed. The order must match the
    // handler's parameters, since five bools can be swapped without a compile error.
    kv_EventHandler::SetEffectChange(chromaticAberration, antialiasing, bloom, ssao, useMotionBlur);
}
