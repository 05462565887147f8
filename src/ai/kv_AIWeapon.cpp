/*
 * Chooses one weapon per enemy and keeps model, ammunition count and animator in step with it.
 * Start draws an index on the master client and sends it to all, so every client shows the same
 * weapon; SyncAIWeapon applies it. The query methods answer from that choice and report bare hands
 * until it has arrived.
 */
#include "ai/kv_AIWeapon.h"

#include "ai/kv_AIShooterAgent.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

namespace {
bool IsMaster() { return !platform::NetworkClient::InRoom() || platform::NetworkClient::IsMasterClient(); }
} // namespace

const kv_GunInfo* kv_AIShooterWeapon::AIWeapon::Info() const {
    const kv_GameData* data = kv_GameData::Instance();
    return data ? data->GetWeapon(GunID) : nullptr;
}

kv_AIShooterWeapon::kv_AIShooterWeapon() {
    // A call without an index becomes -1, which SyncAIWeapon rejects.
    RegisterMethod(SyncAIWeaponRpc, [this](const engine::MethodArgs& args) {
        SyncAIWeapon(engine::MethodArg<int>(args, 0, -1));
    });
}

void kv_AIShooterWeapon::Awake() {
    Anim = gameObject()->GetComponentInChildren<engine::Animator>(true);
    AI = GetComponent<kv_AIShooterAgent>();
}

void kv_AIShooterWeapon::Start() {
    attackTime = engine::Time::time();
    // An empty list leaves the enemy bare-handed.
    if (!IsMaster() || m_AIWeapons.empty()) return;
    // The upper bound is excluded: three weapons give 0, 1 or 2.
    const int id = engine::Random::Range(0, static_cast<int>(m_AIWeapons.size()));
    if (platform::NetworkView* view = networkView())
        view->RPC(SyncAIWeaponRpc, platform::RpcTarget::All, {id});
    else
        SyncAIWeapon(id);
}

void kv_AIShooterWeapon::SyncAIWeapon(int ID) {
    // Rejected before any state changes, so once hasWeapon_ is set WeaponID is a valid index.
    // CurrentWeapon relies on that, and the list must not shrink afterwards.
    if (ID < 0 || ID >= static_cast<int>(m_AIWeapons.size())) return;
    WeaponID = ID;
    hasWeapon_ = true;
    // An entry without a model has nothing to hide; the others are still hidden.
    for (auto& weapon : m_AIWeapons)
        if (weapon.WeaponObject) weapon.WeaponObject->SetActive(false);
    AIWeapon& chosen = m_AIWeapons[static_cast<size_t>(ID)];
    bullets = chosen.Bullets;
    if (chosen.WeaponObject) chosen.WeaponObject->SetActive(true);
    // Comes last because CurrentWeaponType reads WeaponID and hasWeapon_.
    if (Anim) Anim->SetInteger("GunType", static_cast<int>(CurrentWeaponType()));
}

const kv_AIShooterWeapon::AIWeapon* kv_AIShooterWeapon::CurrentWeapon() const {
    return hasWeapon_ ? &m_AIWeapons[static_cast<size_t>(WeaponID)] : nullptr;
}

GunType kv_AIShooterWeapon::CurrentWeaponType() const {
    const AIWeapon* weapon = CurrentWeapon();
    const kv_GunInfo* info = weapon ? weapon->Info() : nullptr;
    return info ? info->Type : BareHands;
}

engine::GameObject* kv_AIShooterWeapon::CurrentWeaponObject() const {
    const AIWeapon* weapon = CurrentWeapon();
    return weapon ? weapon->WeaponObject.get() : nullptr;
}

void kv_AIShooterWeapon::OnDeath() {
    StopAllRoutines();
    CancelInvoke();
}
