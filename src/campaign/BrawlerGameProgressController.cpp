/*
 * Keeps a level's progress record: the checkpoint reached, the player's values and weapons, and
 * the enemies' state. Awake loads it, with the back end's copy taking precedence over the local
 * preference. Kills and damage then change it in memory only, and a newly cleared checkpoint
 * completes it and saves it to both places. The restore queries read the same record, and
 * CanUseSavedData tells whether its checkpoint can be used in this level. A respawn after a death
 * can reload the scene, which returns to the last saved record.
 */
#include "campaign/BrawlerGameProgressController.h"

#include <algorithm>
#include <charconv>

#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "campaign/CampController.h"
#include "campaign/CampaignHooks.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "framework/boot/UI_SceneLoading.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "framework/utils/kv_UtilityHelper.h"
#include "platform/network/NetworkClient.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/kv_GunManager.h"
#include "player/kv_PlayerHealthManager.h"
#include "player/kv_StaminaManager.h"
#include "player/kv_TouchHelperHooks.h"

using EnemyData = BrawlerGameProgressData::EnemyData;
using platform::PlayerPrefs;

namespace {

engine::Ref<BrawlerGameProgressController> g_instance;

// The camp's number and a full stop are appended, so a checkpoint after camp 3 ends in
// "Campsite-3."
constexpr const char* CheckpointNotification = "<size=35>Checkpoint Reached.</size>\nYour Progress Has Been Saved At Campsite-";
// Below this a player is dead (the health manager's rule), so a restored value starts here.
constexpr float LeastLivingValue = 1.f;

// The name is stored in the record as the enemy's type and GetKillsList groups by it. Changing a
// name would count kills from older records apart from new ones. A value outside the list falls
// back to "Scouts".
const char* RankName(Velqo::Framework::AI::BrawlerAIType type) {
    using T = Velqo::Framework::AI::BrawlerAIType;
    switch (type) {
    case T::Scouts: return "Scouts";
    case T::Soldier: return "Soldier";
    case T::Captain: return "Captain";
    case T::Lieutenant: return "Lieutenant";
    case T::Major: return "Major";
    }
    return "Scouts";
}

engine::GameObject* LocalPlayerObject() {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm ? gm->LocalPlayer.get() : nullptr;
}

// Without game data the answer is no, so a respawn does not reload the level.
bool RestartOnRespawn() {
    const kv_GameData* data = kv_GameData::Instance();
    return data && data->RestartLevelOnPlayerRespawn;
}

// A maximum below 1 is taken as not set up yet and ignored. With a maximum of 100, a saved 150
// becomes 100 and a saved 0 becomes 1; without a maximum 150 stays.
float ClampRestored(float value, std::optional<float> max) {
    if (max && *max >= LeastLivingValue) value = std::min(value, *max);
    return std::max(value, LeastLivingValue);
}

} // namespace

BrawlerGameProgressController* BrawlerGameProgressController::Instance() {
    // The scene is searched only while no controller is held.
    if (!g_instance) g_instance = engine::FindObjectOfType<BrawlerGameProgressController>();
    return g_instance.get();
}

// ---------------------------------------------------------------- lifecycle

void BrawlerGameProgressController::Awake() {
    currentCampId = 0;
    // Services assigned beforehand are kept; the shared facade only fills the gap.
    if (!platformServices) platformServices = ICampaignPlatform::Facade();
    LoadGameProgress();
}

void BrawlerGameProgressController::OnEnable() {
    kv_EventHandler::onLocalPlayerDeath.Add({this, &BrawlerGameProgressController::OnLocalPlayerDeath});
    kv_EventHandler::onLocalKill.Add({this, &BrawlerGameProgressController::onLocalKill});
    kv_EventHandler::onCheckPointCleared.Add({this, &BrawlerGameProgressController::onCheckPointCleared});
    kv_EventHandler::OnDamage.Add({this, &BrawlerGameProgressController::OnDamage});
    kv_EventHandler::onLocalPlayerSpawn.Add({this, &BrawlerGameProgressController::OnLocalPlayerSpawn});
    CampController::CampActivated.Add({this, &BrawlerGameProgressController::OnCampActivated});
}

// Mirrors OnEnable entry by entry. A handler added there must be removed here too, or events would
// still reach a controller that is disabled or gone.
void BrawlerGameProgressController::OnDisable() {
    kv_EventHandler::onLocalPlayerDeath.Remove({this, &BrawlerGameProgressController::OnLocalPlayerDeath});
    kv_EventHandler::onLocalKill.Remove({this, &BrawlerGameProgressController::onLocalKill});
    kv_EventHandler::onCheckPointCleared.Remove({this, &BrawlerGameProgressController::onCheckPointCleared});
    kv_EventHandler::OnDamage.Remove({this, &BrawlerGameProgressController::OnDamage});
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &BrawlerGameProgressController::OnLocalPlayerSpawn});
    CampController::CampActivated.Remove({this, &BrawlerGameProgressController::OnCampActivated});
}

void BrawlerGameProgressController::OnDestroy() {
    // The loadout memory belongs to the level; the last melee slot survives a restart.
    kv_GunManager::ResetStaticParams(!RestartOnRespawn());
    // Only the held controller clears the reference, so a late destruction cannot drop a newer one
    // that has already taken its place.
    if (g_instance.get() == this) g_instance.reset();
}

// ---------------------------------------------------------------- persistence

std::string BrawlerGameProgressController::MapProgressDataKey() { return engine::SceneManager::GetActiveScene().name; }

// The scene's name is the key, so each level has its own record, and renaming a scene leaves its
// old record unread.
std::string BrawlerGameProgressController::GameProgressDataString() {
    return PlayerPrefs::GetString(MapProgressDataKey(), "");
}

void BrawlerGameProgressController::SetGameProgressDataString(const std::string& text) {
    PlayerPrefs::SetString(MapProgressDataKey(), text);
    // A checkpoint must survive the process ending right after it.
    PlayerPrefs::Save();
}

// The order matters. The back end's copy is first written into the preference, a requested reset
// then empties it, and only afterwards is the preference parsed. A forced fresh start therefore
// also beats the remote copy.
void BrawlerGameProgressController::LoadGameProgress() {
    if (auto facade = ICampaignPlatform::Facade()) {
        // The back end's copy wins, also when it holds nothing ("" starts fresh); without a
        // started per-player data service there is no copy, and the preference stays.
        if (std::optional<std::string> remote = facade->GetUserData(MapProgressDataKey()))
            SetGameProgressDataString(*remote);
    }
    // The first call yields the hook and the second asks it.
    if (CampaignHooks::LoadIgnoringMapProgressData()()) ResetProgress();

    const std::string stored = GameProgressDataString();
    const std::string scene = MapProgressDataKey();
    // The JSON word null counts as "no record" and starts fresh without the error logged for
    // unreadable text.
    if (stored.empty() || stored == "null") {
        gameProgressData = BrawlerGameProgressData::Fresh(scene);
    } else if (auto parsed = BrawlerGameProgressData::FromJson(stored)) {
        gameProgressData = std::move(*parsed);
        gameProgressData.timeSpent = std::max(gameProgressData.timeSpent, 0.f);
    } else {
        // The bad text stays stored until the next save.
        engine::Debug::LogError(CorruptedDataError);
        gameProgressData = BrawlerGameProgressData::Fresh(scene);
    }
    lastCheckpointTime_ = gameProgressData.timeSpent;
}

// Both places get the same text under the same key. The local copy is written first and does not
// depend on a back end being there.
void BrawlerGameProgressController::SaveGameProgress() {
    const std::string text = gameProgressData.ToJson();
    SetGameProgressDataString(text);
    if (auto facade = ICampaignPlatform::Facade()) facade->SetUserData(MapProgressDataKey(), text);
}

// Wipes more than ResetProgress: the respawn count is emptied too, and a fresh record replaces the
// one in memory, in the preference and at the back end.
void BrawlerGameProgressController::ClearProgressData() {
    if (auto facade = ICampaignPlatform::Facade()) facade->SetUserData(RespawnCountKey, "");
    gameProgressData = BrawlerGameProgressData::Fresh(MapProgressDataKey());
    SaveGameProgress();
}

// Only the stored text is emptied. The record in memory stays until LoadGameProgress runs again,
// so a save in between would write the old progress back.
void BrawlerGameProgressController::ResetProgress() {
    SetGameProgressDataString("");
    engine::Debug::Log("Map Progress Reset");
}

// ---------------------------------------------------------------- restore queries

const ProgressCheckPointData* BrawlerGameProgressController::LastCheckpointRecord() const {
    const int id = gameProgressData.checkPoint;
    // Checkpoint ids start at 1; 0 or less means none was reached.
    if (id <= 0) return nullptr;
    // The result points into progressCheckPoints and must not be kept across a change of that
    // list. A saved id that this level does not list gives null.
    auto it = std::find_if(progressCheckPoints.begin(), progressCheckPoints.end(),
                           [id](const ProgressCheckPointData& c) { return c.checkpointId == id; });
    return it == progressCheckPoints.end() ? nullptr : &*it;
}

// Needs both saved progress and a spawn point for it in this level. The second can be missing when
// the level's checkpoints changed after the save.
bool BrawlerGameProgressController::CanUseSavedData() const {
    if (!CanUseSavedDataSinceLastCheckpoint()) return false;
    const ProgressCheckPointData* record = LastCheckpointRecord();
    if (record && record->checkpointSpawnPoint) return true;
    if (!unknownCheckpointReported_) {
        // The error is logged once however often this is asked; the next cleared checkpoint arms
        // it again.
        unknownCheckpointReported_ = true;
        engine::Debug::LogError("> Saved checkpoint " + std::to_string(gameProgressData.checkPoint) +
                                " has no spawn point in this level; spawning at the level's start");
    }
    return false;
}

// The origin is only a fallback, not a place to spawn at. Ask CanUseSavedData first.
glm::vec3 BrawlerGameProgressController::GetLastCheckpointSpawnPosition() const {
    const ProgressCheckPointData* record = LastCheckpointRecord();
    const engine::Transform* point = record ? record->checkpointSpawnPoint.get() : nullptr;
    return point ? point->position() : glm::vec3(0.f);
}

glm::quat BrawlerGameProgressController::GetLastCheckpointSpawnRotation() const {
    const ProgressCheckPointData* record = LastCheckpointRecord();
    const engine::Transform* point = record ? record->checkpointSpawnPoint.get() : nullptr;
    // The identity rotation; this glm constructor takes w first.
    return point ? point->rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
}

float BrawlerGameProgressController::GetPlayerHealth() const {
    std::optional<float> max;
    // The manager is noted at the player's spawn. A query before that has to search the scene, and
    // if none is found the saved value has no upper limit.
    const kv_PlayerHealthManager* health = healthManager ? healthManager.get() : engine::FindObjectOfType<kv_PlayerHealthManager>();
    if (health) max = health->maxHealth;
    return ClampRestored(gameProgressData.health, max);
}

float BrawlerGameProgressController::GetPlayerStamina() const {
    std::optional<float> max;
    const kv_StaminaManager* stamina = staminaManager ? staminaManager.get() : engine::FindObjectOfType<kv_StaminaManager>();
    if (stamina) max = stamina->maximumPossibleStamina;
    // As with health, a saved stamina of 0 comes back as 1.
    return ClampRestored(gameProgressData.stamina, max);
}

// Gives the first entry with exactly this name, or null. The pointer goes into enemiesData and is
// invalid once that list grows.
const EnemyData* BrawlerGameProgressController::FindEnemy(const std::string& name) const {
    const auto& list = gameProgressData.enemiesData;
    auto it = std::find_if(list.begin(), list.end(), [&](const EnemyData& e) { return e.enemyName == name; });
    return it == list.end() ? nullptr : &*it;
}

EnemyData* BrawlerGameProgressController::FindEnemy(const std::string& name) {
    // Casting the const away is allowed here because this overload is called on a non-const
    // object.
    return const_cast<EnemyData*>(std::as_const(*this).FindEnemy(name));
}

// An enemy without an entry counts as alive, so a fresh record leaves every enemy standing. If a
// name occurs twice, one killed entry is enough to count it as dead.
bool BrawlerGameProgressController::IsEnemyAlive(const std::string& name) const {
    const auto& list = gameProgressData.enemiesData;
    return std::none_of(list.begin(), list.end(), [&](const EnemyData& e) { return e.enemyName == name && e.killed; });
}

bool BrawlerGameProgressController::IsEnemyAliveBasedOnCampIdCompareToSavedProgress(int campId) const {
    // With a last checkpoint after camp 3, enemies of camps 1 to 3 count as dead and those of camp
    // 4 as alive. Without a known checkpoint the limit is 0, so camp 1 is alive too.
    return GetLastCampIdWithinLastCheckPoint() < campId;
}

int BrawlerGameProgressController::GetLastCampIdWithinLastCheckPoint() const {
    // A checkpoint the level does not know counts no camp as done.
    const ProgressCheckPointData* record = LastCheckpointRecord();
    return record ? record->checkpointAfterCampId : 0;
}

void BrawlerGameProgressController::GetEnemyHealth(const std::string& name, int& health) const {
    // Without an entry `health` is left untouched, so the caller's own starting value stands.
    if (const EnemyData* entry = FindEnemy(name)) health = entry->health;
}

BrawlerGameProgressController::KillsList BrawlerGameProgressController::GetKillsList() const {
    KillsList kills;
    for (const EnemyData& e : gameProgressData.enemiesData) {
        if (!e.killed) continue;
        // Types keep the order in which they are first met: killed Scouts, Captain, Scouts gives
        // Scouts 2, then Captain 1.
        auto it = std::find_if(kills.begin(), kills.end(), [&](const auto& k) { return k.first == e.enemyType; });
        if (it == kills.end())
            kills.emplace_back(e.enemyType, 1);
        else
            ++it->second;
    }
    return kills;
}

// No back end, no text, unreadable text and a negative number all count as 0.
int BrawlerGameProgressController::GetPlayerRespawnCount() const {
    auto facade = ICampaignPlatform::Facade();
    if (!facade) return 0;
    const std::string text = facade->GetUserData(RespawnCountKey).value_or("");
    if (text.empty()) return 0;
    int count = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, count);
    // The whole text has to be a number: "3x" stops before the x and is refused, as is a value too
    // large for an int.
    if (ec != std::errc() || ptr != end) {
        engine::Debug::LogWarning("Can't parse this string: " + text);
        return 0;
    }
    return std::max(count, 0);
}

std::vector<SavedWeaponRecord> BrawlerGameProgressController::SavedWeapons() const {
    std::vector<SavedWeaponRecord> weapons;
    for (const auto& w : gameProgressData.equippedWeapons) weapons.push_back({w.weaponId, w.lastDurability});
    return weapons;
}

SavedPlayerRecord BrawlerGameProgressController::SavedPlayer() const {
    // Health and stamina go through their getters, so this holds the clamped values, not the raw
    // record.
    return {GetPlayerHealth(), GetPlayerStamina(), GetPlayerDamageGiven(), GetPlayerDamageTaken(),
            GetPlayerHighestHitStreak()};
}

// ---------------------------------------------------------------- events

CampaignReport BrawlerGameProgressController::Report(bool withKills) const {
    CampaignReport report;
    report.levelName = MissionId;
    report.lastCheckPoint = gameProgressData.checkPoint;
    report.lastCampfire = currentCampId;
    // Before the player's first spawn no manager is noted and the report keeps its default. The
    // cast cuts off the fraction: 87.9 is reported as 87.
    if (const kv_PlayerHealthManager* health = healthManager.get()) report.health = static_cast<int>(health->health);
    if (const kv_StaminaManager* stamina = staminaManager.get()) report.stamina = static_cast<int>(stamina->Stamina());
    if (const kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) report.timer = timer->TimeText;
    if (withKills) report.kills = GetKillsList();
    return report;
}

void BrawlerGameProgressController::onCheckPointCleared(int id) {
    BrawlerGameProgressData& data = gameProgressData;
    // Progress only moves forward. With checkpoint 3 recorded, clearing 2 or 3 again changes and
    // saves nothing.
    if (data.checkPoint >= id) return;
    // Set before the lookup of LastCheckpointRecord below, which finds its record by this id.
    data.checkPoint = id;
    unknownCheckpointReported_ = false;

    engine::GameObject* player = LocalPlayerObject();
    // CurrentTime is treated as the time left: a RoundDuration of 600 with 450 left gives 150
    // spent. Without a timer the earlier value stays.
    if (const kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance())
        data.timeSpent = static_cast<float>(timer->RoundDuration) - timer->CurrentTime;
    if (player) {
        if (auto* health = player->GetComponentInChildren<kv_PlayerHealthManager>(true)) data.health = health->health;
        if (auto* stamina = player->GetComponentInChildren<kv_StaminaManager>(true)) data.stamina = stamina->Stamina();
        if (auto* guns = player->GetComponentInChildren<kv_GunManager>(true)) {
            // Cleared only once a gun manager is found; otherwise the weapons of the previous
            // checkpoint stay in the record.
            data.equippedWeapons.clear();
            int slot = 0;
            for (const auto& gun : guns->PlayerEquip) {
                if (!gun || gun->Info.Type == GunType::Knife) continue; // the bare hands are always there
                // The number starts at 1 and skips empty entries and knives: with knife, club and
                // axe equipped, the club asks for the durability of slot 1 and the axe for slot 2.
                ++slot;
                data.equippedWeapons.push_back({gun->GunID, guns->GetCurrentDurabilityOfWeapon(slot), 0});
            }
        }
    }
    if (const platform::NetPlayer* local = platform::NetworkClient::LocalPlayer()) {
        const auto& p = local->CustomProperties();
        // Each total is replaced only if its property is set; a missing one keeps the value of the
        // record.
        if (auto v = platform::GetProperty<int>(p, PropertiesKeys::DamageDealtKey)) data.totalDamageGiven = *v;
        if (auto v = platform::GetProperty<int>(p, PropertiesKeys::DamageTakenKey)) data.totalDamageTaken = *v;
        if (auto v = platform::GetProperty<int>(p, PropertiesKeys::HighestHitStreakKey)) data.highestHitStreak = *v;
    }
    // Has to run before the save, so the stored record carries the enemies as they stand at this
    // checkpoint.
    UpdateEnemiesData();

    if (const ProgressCheckPointData* record = LastCheckpointRecord()) {
        if (auto* bar = FindImplementation<IHudNotificationBar>())
            bar->PushNotification(CheckpointNotification + std::to_string(record->checkpointAfterCampId) + ".", true);
    } else {
        engine::Debug::LogError("> Checkpoint " + std::to_string(id) + " has no record in this level's checkpoints");
    }
    // Also reached when the level has no record of the checkpoint: that costs the notification,
    // not the saved progress.
    SaveGameProgress();
    if (platformServices) platformServices->LogGameAutoSaveBIEvent(Report(true));
}

void BrawlerGameProgressController::UpdateEnemiesData() {
    const kv_AIMananger* roster = kv_AIMananger::Instance();
    if (!roster) return;
    // Only bots on the roster are refreshed. Entries of enemies no longer on it keep their last
    // state, and so stay killed.
    for (const auto& bot : roster->AllBots)
        if (bot) UpdateEnemyEntry(bot->AIName(), bot->AIName());
}

// The bot is found by one name and its entry by the other, because an entry may carry the suffix
// of a dead bot while the damage names the bot without it. A bot that is not on the roster changes
// nothing.
void BrawlerGameProgressController::UpdateEnemyEntry(const std::string& botName, const std::string& entryName) {
    const kv_AIMananger* roster = kv_AIMananger::Instance();
    if (!roster) return;
    auto it = std::find_if(roster->AllBots.begin(), roster->AllBots.end(),
                           [&](const auto& b) { return b && b->AIName() == botName; });
    if (it == roster->AllBots.end()) return;
    const kv_AIShooterAgent* bot = it->get();
    EnemyData* entry = FindEnemy(entryName);
    if (!entry) {
        gameProgressData.enemiesData.push_back({entryName, "", 0, false});
        // Taken after the push, which may move the list's storage.
        entry = &gameProgressData.enemiesData.back();
    }
    // A bot without a health component keeps the health already recorded, 0 for a new entry.
    if (const kv_AIShooterHealth* health = bot->AIHealth.get()) entry->health = health->Health;
    entry->killed = bot->isDeath();
    entry->enemyType = RankName(bot->brawlerAIType);
}

// Marks the first matching entry and adds none. A killed bot without an entry gets one when the
// roster is next read, if it is still listed there.
void BrawlerGameProgressController::onLocalKill(const KillInfo& info) {
    // A dead bot's object name carries the suffix; the mark is saved at the next checkpoint.
    for (EnemyData& e : gameProgressData.enemiesData)
        if (e.enemyName == info.Killed || e.enemyName + kv_AIShooterAgent::DieSuffix == info.Killed) {
            e.killed = true;
            return;
        }
}

void BrawlerGameProgressController::OnDamage(const Velqo::Framework::Combat::DamageData& damage, std::optional<int>) {
    // Damage without an actor or to a real player does not concern the enemies' entries.
    if (!damage.ORVOActor || damage.ORVOActor->isRealPlayer) return;
    const std::string& name = damage.ORVOActor->Name;
    const EnemyData* entry = FindEnemy(name);
    // Falls back to the suffixed name, so a bot recorded after its death is updated in place
    // instead of getting a second entry.
    if (!entry) entry = FindEnemy(name + kv_AIShooterAgent::DieSuffix);
    const std::string entryName = entry ? entry->enemyName : name; // a copy: the list may grow
    UpdateEnemyEntry(name, entryName);
}

// The count goes to the back end at once and under its own key, so reloading the level does not
// take it back. With nothing stored yet, the first death writes "1". The flag tells the next spawn
// that it follows a death.
void BrawlerGameProgressController::OnLocalPlayerDeath() {
    playerRespawned_ = true;
    if (auto facade = ICampaignPlatform::Facade())
        facade->SetUserData(RespawnCountKey, std::to_string(GetPlayerRespawnCount() + 1));
}

void BrawlerGameProgressController::OnLocalPlayerSpawn() {
    // Looked up before the reports below, which read health and stamina from these two.
    healthManager = engine::FindObjectOfType<kv_PlayerHealthManager>();
    staminaManager = engine::FindObjectOfType<kv_StaminaManager>();
    if (platformServices) platformServices->LogHeroStartBIEvent(Report(false));
    // The first spawn of a level, or a respawn in a game that does not restart, only brings the
    // enemies' entries up to date.
    if (!playerRespawned_ || !RestartOnRespawn()) {
        UpdateEnemiesData();
        return;
    }
    playerRespawned_ = false;
    // Reported before the restart, while the player's values and the kills of this attempt are
    // still at hand.
    if (platformServices) platformServices->LogHeroRespawnBIEvent(Report(true));
    RestartLevel();
}

void BrawlerGameProgressController::RestartLevel() {
    // The reloaded level reads the record again and resumes from the last saved checkpoint.
    UI_SceneLoadingGameRestart::LoadBehindOverlay(MapProgressDataKey());
}
