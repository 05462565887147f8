/*
 * Resolves which weapon definition a third-person weapon reports, passes reload animation states
 * on to listeners, and picks the arms' textures by team. Info() prefers the game data's entry for
 * the linked gun and keeps a copy of it.
 */
#include "player/kv_ShooterParts.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_Gun.h"

const kv_GunInfo& kv_NetworkGun::Info() {
    if (cached_) return _info;
    const kv_GameData* data = kv_GameData::Instance();
    if (!LocalGun) {
        engine::Debug::LogWarning("This tpv weapon: " + gameObject()->name + " has not been defined!");
        const kv_GunInfo* first = data ? data->GetWeapon(0) : nullptr;
        _info = first ? *first : kv_GunInfo{};
        // Left uncached on purpose of the lookup: a LocalGun set later is still picked up, and
        // until then each call warns again.
        return _info;
    }
    const kv_GunInfo* info = data ? data->GetWeapon(LocalGun->GunID) : nullptr;
    // The gun's own Info stands in when the game data has no entry. Either way a copy is cached,
    // so later changes to the source do not show here.
    _info = info ? *info : LocalGun->Info;
    cached_ = true;
    return _info;
}

bool kv_NetworkGun::HasLocalWeapon() const { return static_cast<bool>(LocalGun); }

float kv_NetworkGun::LocalReloadTime() const { return LocalGun ? LocalGun->Info.ReloadTime : 0.f; }

void kv_AnimatorReloadEvent::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                          int layerIndex) {
    if (layerIndex == ReloadLayer) OnTPReload.Invoke(true, &animator, state);
}

void kv_AnimatorReloadEvent::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                         int layerIndex) {
    if (layerIndex == ReloadLayer) OnTPReload.Invoke(false, &animator, state);
}

void kv_FPArmsMaterial::SelectTeamMaterial(Team playerTeam) {
    for (TeamMaterial& entry : ArmsMaterials)
        if (!entry.ArmsMaterial.empty())
            entry.mainTexture = playerTeam == Team::Team1 ? entry.Team1Texture : entry.Team2Texture;
}
