/*
 * Decides when auto fire may shoot, by casting a ray from the player's camera and timing how long
 * it stays on an enemy. Events keep the weapon definition and the camera current, and Fire, polled
 * by its caller, uses both. The wait time, HitSome and LastOverTime carry the bar's progress from
 * one poll to the next.
 */
#include "player/kv_AutoWeaponFire.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/media/CameraBrain.h"
#include "engine/physics/Physics.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_PlayerHealthManager.h"

void kv_AutoWeaponFire::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    kv_EventHandler::OnChangeWeapon.Add({this, &kv_AutoWeaponFire::OnWeaponChanged});
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &kv_AutoWeaponFire::OnLocalSpawn});
    kv_EventHandler::onLocalPlayerDeath.Add({this, &kv_AutoWeaponFire::OnLocalDeath});
}

void kv_AutoWeaponFire::OnDisable() {
    kv_EventHandler::OnChangeWeapon.Remove({this, &kv_AutoWeaponFire::OnWeaponChanged});
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &kv_AutoWeaponFire::OnLocalSpawn});
    kv_EventHandler::onLocalPlayerDeath.Remove({this, &kv_AutoWeaponFire::OnLocalDeath});
    kv_UpdatableBehaviour::OnDisable();
}

void kv_AutoWeaponFire::Start() {
    const kv_GameData* data = kv_GameData::Instance();
    // Without game data, or with the option off, the component disables itself.
    if (!data || !data->AutoWeaponFire) SetEnabled(false);
    ShowBar(false);
}

void kv_AutoWeaponFire::OnWeaponChanged(int gunId) {
    // An unknown weapon id leaves the previous definition in place.
    if (const kv_GameData* data = kv_GameData::Instance())
        if (const kv_GunInfo* info = data->GetWeapon(gunId)) ActualGun = *info;
}

void kv_AutoWeaponFire::OnLocalSpawn() {
    // The camera that follows the local player: its own, else the scene's.
    engine::CameraBrain* brain = nullptr;
    if (kv_GameManager* gm = kv_GameManager::Instance(); gm && gm->LocalPlayer)
        brain = gm->LocalPlayer->GetComponentInChildren<engine::CameraBrain>(true);
    if (!brain) brain = engine::FindObjectOfType<engine::CameraBrain>();
    if (brain) PlayerCamera = brain->transform();
}

void kv_AutoWeaponFire::OnLocalDeath() {
    ResetBar();
    ShowBar(false);
}

void kv_AutoWeaponFire::ShowBar(bool show) {
    if (BarUI) BarUI->SetActive(show);
}

// The weapon kind sets the reach: 3 for a knife, and with the default values 50 for other guns and
// 50 * 3 = 150 for a sniper.
bool kv_AutoWeaponFire::AimsAtEnemy() const {
    float range = ViewRange;
    if (ActualGun.Type == GunType::Knife) range = KnifeRange;
    if (ActualGun.Type == GunType::Sniper) range = ViewRange * SniperRangeMultiplier;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(PlayerCamera->position(), PlayerCamera->forward(), hit, range) || !hit.collider)
        return false;
    const std::string& tag = hit.collider->gameObject()->tag;
    if (tag != "BodyPart" && tag != "AI") return false;
    if (kv_RoomBehaviour::CurrentGameMode() == GameMode::FFA) return true;
    const auto* other = hit.collider->transform()->root()->gameObject()->GetComponent<kv_PlayerHealthManager>();
    // Outside FFA a target whose root has no health manager still counts as an enemy; only a
    // matching team spares it.
    return !other || other->thisPlayerTeam != kv_RoomBehaviour::myTeam();
}

// Progress is kept after the bar fills, so this returns true on each call while the aim holds.
bool kv_AutoWeaponFire::Fire() {
    if (!PlayerCamera || ActualGun.Type == GunType::Grenade) return false;
    if (!AimsAtEnemy()) {
        ResetBar();
        return false;
    }
    HitSome = true;
    if (waitTime < WaitToFireTime) {
        waitTime = std::clamp(waitTime + engine::Time::deltaTime(), 0.f, WaitToFireTime);
        ShowBar(true);
        if (BarImage) BarImage->fillAmount = WaitToFireTime > 0.f ? waitTime / WaitToFireTime : 1.f;
        return false;
    }
    ShowBar(false);
    LastOverTime = engine::Time::time();
    return true;
}

// A full bar survives a slip of up to 0.22 seconds, so an aim that returns in time fires at once.
// Before the first full bar LastOverTime lies far in the past, and a slip resets the bar
// immediately.
void kv_AutoWeaponFire::ResetBar() {
    if (!HitSome || engine::Time::time() - LastOverTime <= ResetGrace) return;
    HitSome = false;
    ShowBar(false);
    if (BarImage) BarImage->fillAmount = 0.f;
    waitTime = 0.f;
}
