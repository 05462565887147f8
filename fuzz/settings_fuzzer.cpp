// The settings asset: loaded as the game requires it, then read the way the game reads it.
#include <algorithm>

#include "FuzzSupport.h"
#include "engine/Resources.h"
#include "framework/settings/StaffPassword.h"
#include "framework/settings/kv_GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    const auto dir = fuzz::FreshDir("settings");
    fuzz::WriteFile(dir / "GameData.json", data, size);
    engine::Resources::SetDataRoot(dir.string());
    // An empty result from Require means the asset loaded, and the Instance() dereference below
    // depends on that.
    if (kv_GameData::Require().empty()) {
        kv_GameData& settings = *kv_GameData::Instance();
        const int weapons = static_cast<int>(settings.AllWeapons.size());
        // Ids run from one below the first to one past the last, so 3 weapons give -1 to 3. The
        // cap of 64 bounds the work for one input.
        for (int id = -1; id <= std::min(weapons, 64); ++id) {
            if (const kv_GunInfo* weapon = settings.GetWeapon(id)) {
                settings.GetWeaponID(weapon->Name);
                settings.GetDurabilityOfWeapon(weapon->Type);
            }
        }
        settings.AllWeaponStringList();
        for (const GameTeamInfo& staff : settings.GameTeam) {
            settings.CheckPlayerName(staff.UserName);
            StaffPassword::Problem(staff.Password);
        }
        settings.RolePrefix();
        settings.PlayerHealthColorGradient.Evaluate(0.5f);
        for (const GameModesEnabled& mode : settings.gameModes) mode.GetGoalFullName(0);
    }
    // The fuzzer runs many inputs in one process, so the asset is dropped here before the next
    // input writes its file.
    kv_GameData::Unload();
    return 0;
}
