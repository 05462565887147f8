/*
 * Loads the settings asset, checks it and answers queries on it. A single shared pointer, reached
 * through m_Data(), holds the asset; Instance() fills it on demand, AsyncLoadData() a frame later,
 * and Require() afresh with a list of problems. These paths all go through LoadAsset, which
 * registers the field tables before loading and runs Validate() after. The remaining methods look
 * up weapons, keep coin totals in the preferences and track the signed-in staff account in
 * CurrentTeamUser.
 */
#include "framework/settings/kv_GameData.h"
#include "engine/SessionState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/Resources.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/StaffPassword.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {
constexpr const char* kAssetName = "GameData";
constexpr size_t kBareHandsId = 5;

// True while AsyncLoadData is waiting to load; it stops Instance() from starting a load of its
// own.
bool g_isCaching = false;
// Set only at the end of AsyncLoadData, so an asset loaded through Instance() or Require() leaves
// it false.
bool g_isDataCached = false;

void InitNameFilter(const kv_GameData& data) {
    if (auto& init = kv_GameData::NameFilterInitializer()) init(data.badWordsTextAsset);
}

// `problems`, when given, receives every reason the asset cannot be used.
std::shared_ptr<kv_GameData> LoadAsset(std::vector<std::string>* problems = nullptr) {
    // A function-local static runs its initialiser once, so the types are registered before the
    // first load and not again on later ones.
    static const bool registered = [] {
        engine::RegisterEngineTypes(); // the asset's audio clips
        RegisterSettingsTypes();
        return true;
    }();
    (void)registered;
    auto asset = engine::Resources::Load<kv_GameData>(kAssetName, problems);
    if (asset) {
        // Validate logs what it finds, but the asset is returned all the same; only Require, which
        // passes `problems`, refuses it for that.
        auto invalid = asset->Validate();
        if (problems) problems->insert(problems->end(), invalid.begin(), invalid.end());
    }
    return asset;
}
} // namespace

// ---------------------------------------------------------------- records

std::string GameModesEnabled::GetGoalFullName(int goalId) const {
    if (goalId < 0 || goalId >= static_cast<int>(GameGoalsOptions.size())) {
        engine::Debug::LogError("Goal option " + std::to_string(goalId) + " is not in the options of " + ModeName + ".");
        return "";
    }
    // With options {50, 100} and the goal name "kills", id 1 gives "100 kills".
    return std::to_string(GameGoalsOptions[goalId]) + " " + GoalName;
}

int VirtualCoin::LoadCoins(const std::string& userName) const {
    return platform::PlayerPrefs::GetInt(userName + "." + PropertiesKeys::UserCoins(), InitialCoins);
}

// `coins` is a change added to the stored total: 100 stored and -30 passed leaves 70. A user with
// nothing stored starts from InitialCoins.
void VirtualCoin::SetCoins(int coins, const std::string& userName) const {
    const int total = LoadCoins(userName) + coins;
    platform::PlayerPrefs::SetInt(userName + "." + PropertiesKeys::UserCoins(), total);
}

const char* RoleName(GameTeamInfo::Role role) { return role == GameTeamInfo::Role::Admin ? "Admin" : "Moderator"; }

// Expects the keys in ascending time. Outside their range the nearest end colour is returned, with
// no extrapolation.
engine::Color ColorGradient::Evaluate(float t) const {
    if (colorKeys.empty()) return engine::Color::white();
    if (t <= colorKeys.front().time) return colorKeys.front().color;
    for (size_t i = 1; i < colorKeys.size(); ++i) {
        const GradientColorKey& a = colorKeys[i - 1];
        const GradientColorKey& b = colorKeys[i];
        if (t <= b.time) {
            const float span = b.time - a.time;
            // k is the share of the way from a to b: for keys at 0.2 and 0.6, t = 0.3 gives 0.1 /
            // 0.4 = 0.25, a quarter of the way to b's colour.
            const float k = span > 0.f ? (t - a.time) / span : 1.f;
            return {a.color.r + (b.color.r - a.color.r) * k, a.color.g + (b.color.g - a.color.g) * k,
                    a.color.b + (b.color.b - a.color.b) * k, a.color.a + (b.color.a - a.color.a) * k};
        }
    }
    return colorKeys.back().color;
}

// ---------------------------------------------------------------- loading

std::shared_ptr<kv_GameData>& kv_GameData::m_Data() {
    static std::shared_ptr<kv_GameData> data;
    return data;
}

// The pointer does not own the asset, so don't keep it across Unload() or Require(). After a
// failed load nothing is held and the next call tries again.
kv_GameData* kv_GameData::Instance() {
    if (!m_Data() && !g_isCaching) m_Data() = LoadAsset();
    return m_Data().get();
}

engine::Routine kv_GameData::AsyncLoadData() {
    if (!m_Data()) {
        // Cleared however the sequence ends, also when its owner stops it mid-way.
        struct CachingFlag {
            CachingFlag() { g_isCaching = true; }
            ~CachingFlag() { g_isCaching = false; }
        } caching;
        // The background load completes on a later frame; until then Instance() holds nothing.
        co_await engine::NextFrame{};
        m_Data() = LoadAsset();
    }
    // An asset that was already held skips the load but still reaches the name filter. After a
    // failed load isDataCached stays false.
    if (m_Data()) {
        InitNameFilter(*m_Data());
        g_isDataCached = true;
    }
}

std::vector<std::string> kv_GameData::Require() {
    // Both the held asset and the resource cache are dropped first, so that the load below does
    // not return the earlier copy.
    Unload();
    engine::Resources::ClearCache();
    std::vector<std::string> problems;
    m_Data() = LoadAsset(&problems);
    // A load that fails without giving a reason gets a general one, because callers read an empty
    // list as success.
    if (!m_Data() && problems.empty()) problems.push_back(std::string("the settings asset \"") + kAssetName + "\" cannot be loaded");
    if (!problems.empty()) m_Data().reset();
    return problems;
}

void kv_GameData::Unload() {
    m_Data().reset();
    g_isCaching = false;
    g_isDataCached = false;
}

bool kv_GameData::isCaching() { return g_isCaching; }
bool kv_GameData::isDataCached() { return g_isDataCached; }

std::function<void(const std::string&)>& kv_GameData::NameFilterInitializer() {
    static engine::SessionValue<std::function<void(const std::string&)>> init{{}};
    return init.get();
}

// Runs through all the checks instead of stopping at the first failure, so one run reports every
// bad field; each is logged as it is found.
std::vector<std::string> kv_GameData::Validate() const {
    std::vector<std::string> errors;
    auto bad = [&](const std::string& field, const std::string& why) {
        errors.push_back(std::string(kAssetName) + ": field '" + field + "': " + why);
        engine::Debug::LogError(errors.back());
    };
    if (BrawlerModeDuration <= 0) bad("BrawlerModeDuration", "must be above 0");
    if (MaxNoOfWeaponSlots < 1) bad("MaxNoOfWeaponSlots", "must be at least 1");
    const int rates = static_cast<int>(DefaultSettings.frameRateOptions.size());
    // Three options allow 0 to 2; an empty list refuses every index.
    if (DefaultSettings.defaultFrameRate < 0 || DefaultSettings.defaultFrameRate >= rates)
        bad("DefaultSettings.defaultFrameRate", "is not an index of frameRateOptions");
    if (AllWeapons.empty()) bad("AllWeapons", "the weapon list is empty");
    for (size_t i = 0; i < AllWeapons.size(); ++i) {
        const kv_GunInfo& w = AllWeapons[i];
        const std::string where = "AllWeapons[" + std::to_string(i) + "]";
        // An empty name from GunTypeName marks a number outside the known kinds.
        if (*GunTypeName(w.Type) == '\0')
            bad(where + ".Type", "unknown weapon kind " + std::to_string(static_cast<int>(w.Type)));
        if (w.Durability < 0) bad(where + ".Durability", "must not be negative");
        // Zero durability is accepted only for weapons that do not wear out.
        if (w.DurabilitySystem && w.Durability == 0) bad(where + ".Durability", "a wearing weapon needs hits");
    }
    // Bare hands are weapon id 5 and must be of kind Knife (the checkpoint writer skips that kind).
    if (!AllWeapons.empty() && AllWeapons.size() <= kBareHandsId)
        bad("AllWeapons", "no bare-hands weapon at id " + std::to_string(kBareHandsId) + " (the list has " +
                              std::to_string(AllWeapons.size()) + " weapons)");
    if (AllWeapons.size() > kBareHandsId && AllWeapons[kBareHandsId].Type != GunType::Knife)
        bad("AllWeapons[5].Type", "bare hands must be Knife");
    for (size_t i = 0; i < GameTeam.size(); ++i)
        if (std::string problem = StaffPassword::Problem(GameTeam[i].Password); !problem.empty())
            bad("GameTeam[" + std::to_string(i) + "].Password", problem);
    for (size_t i = 0; i < gameModes.size(); ++i)
        if (gameModes[i].GameGoalsOptions.empty())
            bad("gameModes[" + std::to_string(i) + "].GameGoalsOptions", "must not be empty");
    return errors;
}

// ---------------------------------------------------------------- weapons

const kv_GunInfo* kv_GameData::GetWeapon(int id) const {
    if (AllWeapons.empty()) return nullptr;
    // An unknown id falls back to the first weapon, and that includes the -1 that GetWeaponID
    // returns for an unknown name.
    if (id < 0 || id >= static_cast<int>(AllWeapons.size())) return &AllWeapons.front();
    return &AllWeapons[id];
}

// Names must match exactly; among duplicates the lowest id wins.
int kv_GameData::GetWeaponID(const std::string& name) const {
    for (size_t i = 0; i < AllWeapons.size(); ++i)
        if (AllWeapons[i].Name == name) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> kv_GameData::AllWeaponStringList() const {
    std::vector<std::string> names;
    for (const kv_GunInfo& w : AllWeapons) names.push_back(w.Name);
    return names;
}

int kv_GameData::GetDurabilityOfWeapon(GunType gunType) const {
    for (const kv_GunInfo& w : AllWeapons)
        if (w.Type == gunType) return w.Durability;
    engine::Debug::Log(std::string(GunTypeName(gunType)) + " - weapon not found !!!");
    return 0;
}

// ---------------------------------------------------------------- staff accounts

int kv_GameData::CheckPlayerName(const std::string& name) {
    for (const GameTeamInfo& staff : GameTeam)
        if (staff.UserName == name) return 1;
    if (name.find('[') != std::string::npos || name.find('{') != std::string::npos) return 2;
    CurrentTeamUser.reset();
    return 0;
}

// The password is hashed only for entries whose name matches. Success stores a copy of the account
// for RolePrefix; failure leaves any earlier sign-in in place.
bool kv_GameData::CheckPasswordUse(const std::string& name, const std::string& password) {
    for (const GameTeamInfo& staff : GameTeam)
        if (staff.UserName == name && StaffPassword::Verify(password, staff.Password)) {
            CurrentTeamUser = staff;
            return true;
        }
    return false;
}

std::string kv_GameData::RolePrefix() const {
    if (!CurrentTeamUser || CurrentTeamUser->UserName.empty()) return "";
    // Clamping keeps each channel within two hex digits, so eight digits and the terminator fill
    // `hex` exactly. Colour (1, 0.5, 0, 1) becomes FF8000FF, as 127.5 rounds to 128.
    auto channel = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f)); };
    const engine::Color& c = CurrentTeamUser->m_Color;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    return std::string("<color=#") + hex + ">[" + RoleName(CurrentTeamUser->m_Role) + "]</color>";
}
