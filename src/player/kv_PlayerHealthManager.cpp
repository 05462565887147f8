#include "player/kv_PlayerHealthManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

using platform::NetworkClient;

bool kv_PlayerHealthManager::MatchWaiting() {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm && gm->GameMatchState == MatchState::Waiting;
}

void kv_PlayerHealthManager::Awake() {
    kv_UpdatableBehaviour::Awake();
    RegisterMethod(ProtectCountMethod, [this] { OnProtectCount(); });
    RegisterMethod(SyncDamageRpc, [this](const engine::MethodArgs& a) {
        SyncDamage(engine::MethodArg<int>(a, 0), engine::MethodArg<std::string>(a, 1),
                   static_cast<DamageCause>(engine::MethodArg<int>(a, 2)), engine::MethodArg<glm::vec3>(a, 3),
                   engine::MethodArg<bool>(a, 4), engine::MethodArg<int>(a, 5));
    });
    if (kv_GameData* data = kv_GameData::Instance()) protecTime = data->SpawnProtectedTime;
}

void kv_PlayerHealthManager::Start() {
    kv_GameManager* gm = kv_GameManager::Instance();
    health = gm && gm->ShowTutorial ? maxHealth / 2.f : maxHealth;
    if (isMine()) kv_GameManager::SetLocalAlive(true);
    if (protecTime >= 1) InvokeRepeating(ProtectCountMethod, 1.f, 1.f);
}

void kv_PlayerHealthManager::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    if (!isMine()) return;
    kv_EventHandler::OnRoundEnd.Add({this, &kv_PlayerHealthManager::OnRoundEnded});
    // The hub's OnDamage names a global DamageData that nothing defines, so it cannot be heard
    // with the combat record; the damage facade calls GetDamage directly.
}

void kv_PlayerHealthManager::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    kv_EventHandler::OnRoundEnd.Remove({this, &kv_PlayerHealthManager::OnRoundEnded});
}

void kv_PlayerHealthManager::OnProtectCount() {
    --protecTime;
    if (protecTime <= 0) CancelInvoke(ProtectCountMethod);
}

void kv_PlayerHealthManager::GetDamage(const DamageData& e, std::optional<int> /*hitArea*/) {
    const bool sameTeam = e.ORVOActor && e.ORVOActor->Team == thisPlayerTeam;
    if ((!DamageEnabled && sameTeam) || protecTime > 0 || MatchWaiting()) return;
    if (CurrentGameMode() == GameMode::BRAWLER) UpdateDamageTaken(e.Damage);
    const engine::MethodArgs args{e.Damage, e.From, static_cast<int>(e.Cause), e.Direction, e.isHeadShot, e.GunID};
    if (platform::NetworkView* view = networkView())
        view->RPC(SyncDamageRpc, platform::RpcTarget::AllBuffered, args);
    else
        CallMethod(SyncDamageRpc, args);
}

void kv_PlayerHealthManager::UpdateDamageTaken(int damage) {
    platform::NetPlayer* local = NetworkClient::LocalPlayer();
    if (!local) return;
    const auto& props = local->CustomProperties();
    platform::PropertyTable table;
    if (auto dealt = platform::GetProperty<int>(props, PropertiesKeys::DamageDealtKey)) table[PropertiesKeys::DamageDealtKey] = *dealt;
    table[PropertiesKeys::DamageTakenKey] = platform::GetProperty<int>(props, PropertiesKeys::DamageTakenKey, 0) + damage;
    table[PropertiesKeys::HitStreakCounterKey] = 0;
    local->SetCustomProperties(table);
}

void kv_PlayerHealthManager::SyncDamage(int damage, const std::string& killer, DamageCause cause,
                                        const glm::vec3& m_direction, bool isHeatShot, int weaponID) {
    if (dead || protecTime > 0) return;
    if (DamageEnabled) {
        if (isMine()) TimeToRegenerate = StartRegenerateIn;
        lastDamageGiverActor = killer;
    }
    if (health > 0.f) health -= static_cast<float>(damage);
    kv_GameManager* gm = kv_GameManager::Instance();
    if (gm && gm->ShowTutorial && isMine() && health < 1.f) {
        health = 1.f; // the tutorial cannot be lost
        return;
    }
    if (health < 1.f) {
        health = 0.f;
        if (isMine()) {
            kv_GameManager::SetLocalAlive(false);
            kv_EventHandler::PlayerLocalDeathEvent();
        }
        Die(lastDamageGiverActor, isHeatShot, cause, weaponID, m_direction);
    }
}

void kv_PlayerHealthManager::Die(const std::string& /*killer*/, bool /*isHeadshot*/, DamageCause /*cause*/, int /*gunID*/,
                                 const glm::vec3& /*hitPos*/) {
    dead = true;
    engine::Transform* root = transform()->root();
    for (engine::Transform* child : root->children()) child->gameObject()->SetActive(false);
    engine::Destroy(root->gameObject(), RemoveBodyDelay);
}
