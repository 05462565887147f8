/*
 * Waits for the kill message that names its own object, then swaps the enemy's weapon for a
 * pick-up. Start has to run first, since it both subscribes and finds the weapon component. Each
 * check in the drop leaves early without a trace, and only a drop that created its pick-up marks
 * itself done and hides the weapon.
 */
#include "ai/AiWeaponDrop.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIWeapon.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_GunPickUp.h"
#include "player/kv_GunPickUpManager.h"

namespace {
// Removes every "(Clone)", not just the last: "Axe(Clone)(Clone)" becomes "Axe(Clone)" and then
// "Axe". Each pass shortens the name, so the loop ends.
std::string WithoutClone(std::string name) {
    const std::string clone = "(Clone)";
    for (auto at = name.find(clone); at != std::string::npos; at = name.find(clone)) name.erase(at, clone.size());
    return name;
}
} // namespace

void AiWeaponDrop::Start() {
    kv_EventHandler::onLocalKill.Add({this, &AiWeaponDrop::OnLocalKill});
    subscribed_ = true;
    _aIShooterWeapon = gameObject()->GetComponentInParent<kv_AIShooterWeapon>();
}

void AiWeaponDrop::OnDestroy() {
    // The object can be destroyed before Start ran; the flag keeps Remove paired with an earlier
    // Add.
    if (subscribed_) kv_EventHandler::onLocalKill.Remove({this, &AiWeaponDrop::OnLocalKill});
    subscribed_ = false;
}

void AiWeaponDrop::OnLocalKill(const KillInfo& killInfo) {
    const std::string& name = gameObject()->name;
    // The object may already carry the death suffix while the message has the plain name. For
    // Killed "Bot7" both "Bot7" and "Bot7" plus DieSuffix match.
    if (killInfo.Killed != name && killInfo.Killed + kv_AIShooterAgent::DieSuffix != name) return;
    IgnoreInvisibleWalls();
    DropWeapon();
}

void AiWeaponDrop::IgnoreInvisibleWalls() {
    const int layer = engine::LayerMask::NameToLayer("PathCollisions");
    // A negative result can't be used as a shift count below. A valid layer 9 gives the mask 1 <<
    // 9 = 512.
    if (layer < 0) return;
    const auto own = gameObject()->GetComponentsInChildren<engine::Collider>(true);
    for (engine::Collider* wall : engine::Physics::OverlapSphere(transform()->position(), SearchRadius, 1 << layer)) {
        if (!wall->gameObject()->CompareTag("InvisibleWalls")) continue;
        for (engine::Collider* mine : own) engine::Physics::IgnoreCollision(mine, wall);
    }
}

void AiWeaponDrop::DropWeapon() {
    // The flag is set only at the end of a successful drop, so an attempt that left early can be
    // made again.
    if (_weaponDropped || !_aIShooterWeapon) return;
    const kv_AIShooterWeapon::AIWeapon* weapon = _aIShooterWeapon->CurrentWeapon();
    if (!weapon || !weapon->WeaponObject) return;
    const kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* info = weapon->Info();
    if (!data || !info) return;
    const auto& droppable = data->AiDroppableWeaponsOnDeath;
    if (std::find(droppable.begin(), droppable.end(), info->Type) == droppable.end()) return;
    engine::Debug::Log(std::string("> Drop Weapon - ") + GunTypeName(info->Type));
    // Logged as an error because the type is listed as droppable, yet there is nothing to create
    // for it.
    if (info->PickUpPrefab.empty()) {
        engine::Debug::LogError("The weapon: '" + weapon->Name + "' not have a pick up prefab in Gun info");
        return;
    }

    // With no walkable point within SearchRadius the enemy's own position serves. Ground at height
    // 2 puts the pick-up at 3, given a DropHeight of 1.
    const glm::vec3 ground =
        engine::NavMesh::SamplePosition(transform()->position(), SearchRadius).value_or(transform()->position());
    engine::GameObject* go =
        engine::Instantiate(info->PickUpPrefab, ground + glm::vec3(0.f, DropHeight, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    if (!go) return;
    const auto pickUpColliders = go->GetComponentsInChildren<engine::Collider>(true);
    // Body and pick-up start out close together and would push each other away. Every pair is
    // excluded: 6 body colliders and 2 on the pick-up make 12 calls.
    for (engine::Collider* mine : gameObject()->GetComponentsInChildren<engine::Collider>(true))
        for (engine::Collider* theirs : pickUpColliders) engine::Physics::IgnoreCollision(mine, theirs);
    if (auto* pickUp = go->GetComponentInChildren<kv_GunPickUp>(true)) {
        // A dropped weapon is always as new.
        pickUp->Info.Clips = 0;
        pickUp->Info.Bullets = 0;
        // Durability comes from the gun's info, not from the state of the weapon the enemy held.
        pickUp->Info.currentDurability = info->Durability;
        droppedPickUp = pickUp;
    }
    go->name = WithoutClone(go->name);
    if (kv_GunPickUpManager* manager = kv_GunPickUpManager::Instance()) go->transform()->SetParent(manager->transform(), true);
    _weaponDropped = true;
    weapon->WeaponObject->SetActive(false);
}
