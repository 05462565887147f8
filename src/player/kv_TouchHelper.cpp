/*
 * Turns presses on the match HUD into static events and picks the finger that drives the look. A
 * widget calls a handler by its registered name, and the handler raises the event that gameplay
 * code subscribed to. The HUD stays hidden from Start until the local player's spawn event, which
 * also selects the bare-hands controls. Later a fight mode switch or a weapon change takes the
 * mode from the gun manager, swaps the two control sets and then informs the OnGameModeChange
 * listeners.
 */
#include "player/kv_TouchHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "player/TouchButtons.h"
#include "player/kv_GunManager.h"
#include "player/kv_TouchHelperHooks.h"

kv_TouchHelper::kv_TouchHelper() {
    // The HUD's widgets reach the handlers by name.
    RegisterMethod("OnAttackClicked", [this] { OnAttackClicked(); });
    RegisterMethod("OnTapAndHoldEnabled", [this] { OnTapAndHoldEnabled(); });
    RegisterMethod("OnTapAndHoldDisabled", [this] { OnTapAndHoldDisabled(); });
    RegisterMethod("OnBlockEnabled", [this] { OnBlockEnabled(); });
    RegisterMethod("OnBlockDisabled", [this] { OnBlockDisabled(); });
    RegisterMethod("OnAbility1Clicked", [this] { OnAbility1Clicked(); });
    RegisterMethod("OnAbility2Clicked", [this] { OnAbility2Clicked(); });
    RegisterMethod("OnEvadeClicked", [this] { OnEvadeClicked(); });
    RegisterMethod("OnRestButtonClicked", [this] { OnRestButtonClicked(); });
    RegisterMethod("OnJumpClicked", [this] { OnJumpClicked(); });
    RegisterMethod("OnCrouchClicked", [this] { OnCrouchClicked(); });
    RegisterMethod("OnFireClicked", [this] { OnFireClicked(); });
    RegisterMethod("OnReloadClicked", [this] { OnReloadClicked(); });
    RegisterMethod("OnKitClicked", [this] { OnKitClicked(); });
    RegisterMethod("OnPauseClick", [this] { OnPauseClick(); });
    RegisterMethod("OnChat", [this] { OnChat(); });
    RegisterMethod("SetAim", [this] { SetAim(); });
    RegisterMethod("OnFightModeButtonClicked", [this] { OnFightModeButtonClicked(); });
    RegisterMethod("EnableMicro", [this](const engine::MethodArgs& a) { EnableMicro(engine::MethodArg<bool>(a, 0)); });
    RegisterMethod("OnPushToTalkChange",
                   [this](const engine::MethodArgs& a) { OnPushToTalkChange(engine::MethodArg<bool>(a, 0)); });
}

// The hub found is cached in m_Instance until its OnDestroy drops it. While the scene has none the
// result is null and the next call searches again, so callers must check it.
kv_TouchHelper* kv_TouchHelper::Instance() {
    if (!m_Instance) m_Instance = engine::Ref<kv_TouchHelper>(engine::FindObjectOfType<kv_TouchHelper>());
    return m_Instance.get();
}

void kv_TouchHelper::Awake() {
    // OnEvadeClicked raises nothing without a cool-down component, so one is added here when the
    // scene left the reference empty.
    if (!coolDown_EvadeBtn) coolDown_EvadeBtn = engine::Ref<kv_TouchCoolDown>(gameObject()->AddComponent<kv_TouchCoolDown>());
}

void kv_TouchHelper::Start() {
    ActiveIgnoreTouches.clear();
    m_Canvas = engine::Ref<engine::Canvas>(engine::CanvasOf(gameObject()));
    // Removed in OnDestroy rather than OnDisable, so the spawn handler stays subscribed while the
    // component is switched off.
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &kv_TouchHelper::OnSpawn});
    // The canvas stays off until the local player spawns.
    if (m_Canvas) m_Canvas->SetEnabled(true);
    // Without cached game data or offline mode the voice chat setting is not read, and the
    // push-to-talk button keeps its present state until OnPushToTalkChange is called.
    if (kv_GameData::isDataCached() || platform::NetworkClient::OfflineMode())
        if (const kv_GameData* data = kv_GameData::Instance()) OnPushToTalkChange(data->UseVoiceChat);
    if (m_Canvas) m_Canvas->SetEnabled(false);
}

void kv_TouchHelper::OnEnable() { kv_EventHandler::OnChangeWeapon.Add({this, &kv_TouchHelper::OnWeaponChanged}); }

void kv_TouchHelper::OnDisable() { kv_EventHandler::OnChangeWeapon.Remove({this, &kv_TouchHelper::OnWeaponChanged}); }

void kv_TouchHelper::OnDestroy() {
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &kv_TouchHelper::OnSpawn});
    if (m_Instance.get() == this) m_Instance.reset();
}

void kv_TouchHelper::OnSpawn() {
    if (m_Canvas) m_Canvas->SetEnabled(true);
    isAim = false;
    ShowControlSet(true);
}

// ---------------------------------------------------------------- handlers

void kv_TouchHelper::OnAttackClicked() { OnAttack.Invoke(); }
void kv_TouchHelper::OnTapAndHoldEnabled() { OnTapAndHoldEnable.Invoke(); }
void kv_TouchHelper::OnTapAndHoldDisabled() { OnTapAndHoldDisable.Invoke(); }
void kv_TouchHelper::OnBlockEnabled() { OnBlockEnable.Invoke(); }
void kv_TouchHelper::OnBlockDisabled() { OnBlockDisable.Invoke(); }
void kv_TouchHelper::OnAbility1Clicked() { OnAbility1.Invoke(); }
void kv_TouchHelper::OnAbility2Clicked() { OnAbility2.Invoke(); }

void kv_TouchHelper::OnEvadeClicked() {
    if (coolDown_EvadeBtn && coolDown_EvadeBtn->CanClick()) OnEvade.Invoke();
}

void kv_TouchHelper::OnRestButtonClicked() { OnRest.Invoke(); }
void kv_TouchHelper::OnJumpClicked() { OnJump.Invoke(); }
void kv_TouchHelper::OnCrouchClicked() { OnCrouch.Invoke(); }
void kv_TouchHelper::OnFireClicked() { OnFireClick.Invoke(); }
void kv_TouchHelper::OnReloadClicked() { OnReload.Invoke(); }
void kv_TouchHelper::OnKitClicked() { OnKit.Invoke(); }

void kv_TouchHelper::OnPauseClick() {
    if (kv_RoomMenu* menu = kv_RoomMenu::Instance()) menu->OnPause();
}

void kv_TouchHelper::EnableMicro(bool enable) { OnTransmit.Invoke(enable); }

void kv_TouchHelper::OnChat() {
    if (Chat) Chat->SetActive(true);
}

void kv_TouchHelper::SetAim() { isAim = !isAim; }

void kv_TouchHelper::OnPushToTalkChange(bool active) {
    if (PushToTalkButton) PushToTalkButton->SetActive(active);
}

// ---------------------------------------------------------------- control sets

kv_GunManager* kv_TouchHelper::LocalGunManager() {
    // The scene search covers the time before the game manager has a local player, and a player
    // with no gun manager among its children. The result can still be null.
    if (kv_GameManager* gm = kv_GameManager::Instance(); gm && gm->LocalPlayer)
        if (auto* guns = gm->LocalPlayer->GetComponentInChildren<kv_GunManager>(true)) return guns;
    return engine::FindObjectOfType<kv_GunManager>();
}

void kv_TouchHelper::ShowControlSet(bool isHandCombat) {
    if (fistModeUI) fistModeUI->SetActive(isHandCombat);
    if (meleeModeUI) meleeModeUI->SetActive(!isHandCombat);
}

void kv_TouchHelper::OnFightModeButtonClicked() {
    kv_GunManager* guns = LocalGunManager();
    if (!guns) {
        engine::Debug::LogError("Gun Manager not found!!!");
        return;
    }
    // The returned value is taken as the new mode, true for bare hands. Listeners are told last,
    // when the panels have already been switched.
    const bool isHandCombat = guns->SwitchFightModeForBrawler();
    ShowControlSet(isHandCombat);
    OnGameModeChange.Invoke(isHandCombat);
}

// The weapon id is ignored. The mode comes from the gun manager, which must already reflect the
// change when the event is raised.
void kv_TouchHelper::OnWeaponChanged(int) {
    kv_GunManager* guns = LocalGunManager();
    if (!guns) return;
    const bool isHandCombat = guns->IsHandCombat();
    ShowControlSet(isHandCombat);
    OnGameModeChange.Invoke(isHandCombat);
    UpdateWeaponCombatIcons();
}

void kv_TouchHelper::UpdateWeaponCombatIcons() {
    kv_GunManager* guns = LocalGunManager();
    if (!guns || guns->IsHandCombat() || !meleeModeUI) return;
    const GunType kind = guns->GetCurrentWeaponType();
    for (IWeaponCombatIcon* icon : meleeModeUI->GetComponentsInChildren<IWeaponCombatIcon>(true)) icon->UpdateIcon(kind);
}

// ---------------------------------------------------------------- fingers

std::vector<int>& kv_TouchHelper::GetValuesFromTouches(const std::vector<engine::Touch>& touches) {
    // Refills one shared static list, so the returned reference holds these ids only until the
    // next call.
    m_Touches.clear();
    for (const engine::Touch& t : touches) m_Touches.push_back(t.fingerId);
    return m_Touches;
}

// Keeping the previous finger while it is still free stops the look from jumping when another
// finger lands. Example: fingers 0, 1 and 2 are down, 0 is claimed and m_Touch is 0. The free list
// becomes 1 and 2, so m_Touch moves to 1 and stays there until finger 1 lifts or is claimed.
int kv_TouchHelper::GetUsableTouch() {
    const std::vector<engine::Touch>& touches = engine::Input::touches();
    if (touches.empty()) {
        m_Touch = -1;
        return m_Touch;
    }
    std::vector<int>& free = GetValuesFromTouches(touches);
    if (const kv_TouchHelper* hub = Instance())
        std::erase_if(free, [hub](int id) {
            return std::find(hub->ActiveIgnoreTouches.begin(), hub->ActiveIgnoreTouches.end(), id) !=
                   hub->ActiveIgnoreTouches.end();
        });
    if (free.empty())
        m_Touch = -1;
    else if (std::find(free.begin(), free.end(), m_Touch) == free.end())
        m_Touch = free.front();
    return m_Touch;
}

// Dividing by w turns x into the tangent of half the pitch, for a rotation about X alone. Example:
// a pitch of 100 degrees gives x = 1.19, which converts back to 100, is clamped to a maximum of 90
// and stored as tan(45 degrees) = 1. The result keeps w = 1 and so is generally not of unit
// length. minimumX must not exceed maximumX, as std::clamp requires.
glm::quat kv_TouchHelper::ClampRotationAroundXAxis(glm::quat q, float minimumX, float maximumX) {
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.f;
    float angleX = 114.5916f * std::atan(q.x); // 2 x atan in degrees
    angleX = std::clamp(angleX, minimumX, maximumX);
    q.x = std::tan(0.008726646f * angleX); // half the angle in radians
    return q;
}
