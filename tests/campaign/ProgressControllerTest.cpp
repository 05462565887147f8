// The progress controller on the campaign test level: loading the record (preference, the
// back end's copy, corrupt text), saving at checkpoints, the restore queries, kills and
// damage, deaths and the respawn counter, restarts and clearing.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "CampaignTestSupport.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "campaign/CampController.h"
#include "campaign/CampaignHooks.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_PlayerHealthManager.h"

using campaigntest::CampaignLevel;
using engine::Debug;
using engine::LogType;

namespace {

// Loads the campaign test level with a chosen stored record, raises game events and compares the
// places a record can live: gameProgressData in memory, the preference text read by Stored(), and
// the back end's map in platform->userData. Platform switches and stored text are set before
// Load(), because the controller picks its source while the level loads. Frame() follows where a
// test needs the spawned player. Changes then arrive through kv_EventHandler and CampController
// events rather than direct calls in most of the tests. Table tests rebuild the whole level for a
// row when the row differs in what is stored.
constexpr const char* Corrupted = ">>> Data got corrupted !!!";

// A record saved at checkpoint 2 (after camp 5), 600 s into the round.
std::string SavedAtCheckpoint2() {
    // Fresh gives the level name, zeros and empty lists, so the fields below are the ones that
    // tell a loaded record from a new one.
    BrawlerGameProgressData d = BrawlerGameProgressData::Fresh("Level_Test");
    d.timeSpent = 600.f;
    d.health = 42.f;
    d.stamina = 30.f;
    d.checkPoint = 2;
    d.totalDamageGiven = 500;
    d.totalDamageTaken = 90;
    d.highestHitStreak = 4;
    // The values are weapon id, last durability and skin id.
    d.equippedWeapons = {{9, 12, 0}};
    // The values are name, type, health and killed. Three of the four are dead, two Soldiers and
    // one Major, which are the totals the kills list must give; Bot_1 is alive with 55 health.
    d.enemiesData = {{"Bot_0", "Soldier", 0, true},
                     {"Bot_1", "Captain", 55, false},
                     {"Bot_2", "Soldier", 0, true},
                     {"Bot_3", "Major", 0, true}};
    return d.ToJson();
}

// ---------------------------------------------------------------- loading

class ProgressLoading : public CampaignLevel {};

// An absent preference, an empty text and the JSON text null all mean that there is no record, not
// a damaged one, so the controller falls back to Fresh without the corruption error.
TEST_F(ProgressLoading, NothingUsableStoredStartsFreshWithoutAnError) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
    };
    const Case cases[] = {{"absent", std::nullopt}, {"empty", ""}, {"null", "null"}};
    for (const Case& c : cases) {
        // gtest has already run SetUp once before the body and runs TearDown once more after it,
        // so the fixture must bear both being called twice in a row.
        SetUp();
        // Without the facade the preference is the source. With it, an empty back end would
        // replace the preference and hide what this row stores.
        platform->exists = false;
        // The absent row skips the call, so the key does not exist at all, which differs from
        // holding an empty text.
        if (c.stored) Store(*c.stored);
        Load();
        EXPECT_EQ(progress()->gameProgressData, BrawlerGameProgressData::Fresh("Level_Test")) << c.name;
        EXPECT_FALSE(progress()->CanUseSavedDataSinceLastCheckpoint()) << c.name;
        EXPECT_FALSE(Debug::CapturedContains(Corrupted)) << c.name;
        TearDown();
    }
}

TEST_F(ProgressLoading, ASavedRecordIsLoadedAndContinuesTheClock) {
    platform->exists = false;
    Store(SavedAtCheckpoint2());
    Load();
    // Comparing the whole text covers all the fields at once: loading must not alter or drop any
    // of them.
    EXPECT_EQ(progress()->gameProgressData.ToJson(), SavedAtCheckpoint2());
    // The saved timeSpent becomes the checkpoint time, so the round goes on from 600 s instead of
    // from zero.
    EXPECT_FLOAT_EQ(progress()->LastCheckpointTime(), 600.f);
    EXPECT_TRUE(progress()->CanUseSavedDataSinceLastCheckpoint());
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 2);
    EXPECT_EQ(progress()->GetPlayerDamageGiven(), 500);
    EXPECT_EQ(progress()->GetPlayerDamageTaken(), 90);
    EXPECT_EQ(progress()->GetPlayerHighestHitStreak(), 4);
}

// The text is valid JSON, but checkPoint holds a string, so the whole record is refused. Loading
// leaves it in the preference; the fresh record replaces it when SaveGameProgress runs.
TEST_F(ProgressLoading, CorruptTextIsReportedAndLeftStoredUntilTheNextSave) {
    platform->exists = false;
    const std::string bad = R"({"checkPoint":"two"})";
    Store(bad);
    Load();
    EXPECT_TRUE(Debug::CapturedContains(Corrupted, LogType::Error, false));
    EXPECT_EQ(progress()->gameProgressData, BrawlerGameProgressData::Fresh("Level_Test"));
    EXPECT_EQ(Stored(), bad);
    progress()->SaveGameProgress();
    EXPECT_EQ(Stored(), BrawlerGameProgressData::Fresh("Level_Test").ToJson());
}

// A negative time passes the parser, so the limit is applied afterwards: -300 comes out as 0.
TEST_F(ProgressLoading, NegativeTimeSpentRestoresAsNoTimeSpent) {
    platform->exists = false;
    Store(R"({"checkPoint":1,"timeSpent":-300})");
    Load();
    EXPECT_FLOAT_EQ(progress()->LastCheckpointTime(), 0.f);
}

// The preference says checkpoint 1 in both rows, while the back end says 2 or nothing, so the
// number loaded shows which source won. An empty back end wins too: the checkpoint is 0 and the
// preference becomes an empty text.
TEST_F(ProgressLoading, TheBackEndsCopyWinsOverThePreference) {
    struct Case {
        const char* name;
        std::optional<std::string> remote; // none: the back end holds no entry
        bool expectSaved;
    };
    const Case cases[] = {{"back end holds the record", SavedAtCheckpoint2(), true},
                          {"back end holds nothing", std::nullopt, false}};
    for (const Case& c : cases) {
        SetUp();
        Store(R"({"checkPoint":1})");
        // The back end files a record under the level's name, in the same map that holds the
        // respawn counter.
        if (c.remote) platform->userData["Level_Test"] = *c.remote;
        Load();
        EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), c.expectSaved ? 2 : 0) << c.name;
        EXPECT_EQ(Stored(), c.remote.value_or("")) << c.name;
        TearDown();
    }
}

// A service that has not started is not the same as one that answers with no entry. Taking it for
// an empty back end would wipe the local save.
TEST_F(ProgressLoading, WithoutAStartedPerPlayerDataServiceThePreferenceIsKept) {
    platform->started = false;
    Store(SavedAtCheckpoint2());
    Load();
    EXPECT_EQ(Stored(), SavedAtCheckpoint2());
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 2);
}

TEST_F(ProgressLoading, TheDeveloperSwitchIgnoresTheSavedProgress) {
    platform->exists = false;
    Store(SavedAtCheckpoint2());
    // The hook is asked during the load, so it has to be replaced before Load().
    CampaignHooks::LoadIgnoringMapProgressData() = [] { return true; };
    Load();
    EXPECT_TRUE(Debug::CapturedContains("Map Progress Reset"));
    // The preference is emptied as well as ignored, so the old record cannot come back on a later
    // load.
    EXPECT_EQ(Stored(), "");
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 0);
}

TEST_F(ProgressLoading, ASavedCheckpointSurvivesTheProcessBeingKilled) {
    platform->exists = false;
    Load();
    Frame();
    // The save must reach the file during this event. If it waited for an orderly exit, reopening
    // the files would lose it and the second load would give checkpoint 0.
    kv_EventHandler::CheckPointClearedEvent(1);
    data->ReopenPrefsAfterCrash(); // the files are all that is left of the first run
    engine::Engine::Reset();
    Load();
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 1);
}

// ---------------------------------------------------------------- saving at checkpoints

class CheckpointSave : public CampaignLevel {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so the tests below use player()
    // without checking it again.
    void SetUp() override {
        CampaignLevel::SetUp();
        Load();
        Frame(); // the player spawns
        ASSERT_NE(player(), nullptr);
    }
};

TEST_F(CheckpointSave, ClearingACheckpointSavesThePlayerTheStatisticsAndTheEnemies) {
    kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance();
    player()->GetComponent<kv_PlayerHealthManager>()->health = 64.f;
    SetLocalStatistics(310, 75, 5);
    AddBot("Bot_0", 1, 0, true);
    // Bots are Soldiers unless told otherwise, as the expected entry of Bot_0 shows; a second type
    // proves that the type is read from the agent.
    AddBot("Bot_1", 2, 80)->brawlerAIType = Velqo::Framework::AI::BrawlerAIType::Captain;
    // The match clock counts down, so the time spent is the duration minus the current time: 2700
    // - 2000.5 = 699.5.
    timer->RoundDuration = 2700;
    timer->CurrentTime = 2000.5f;

    kv_EventHandler::CheckPointClearedEvent(1);

    const BrawlerGameProgressData& d = progress()->gameProgressData;
    EXPECT_EQ(d.checkPoint, 1);
    EXPECT_FLOAT_EQ(d.timeSpent, 699.5f);
    EXPECT_FLOAT_EQ(d.health, 64.f);
    EXPECT_EQ(d.totalDamageGiven, 310);
    EXPECT_EQ(d.totalDamageTaken, 75);
    EXPECT_EQ(d.highestHitStreak, 5);
    const std::vector<BrawlerGameProgressData::EnemyData> enemies = {{"Bot_0", "Soldier", 0, true},
                                                                     {"Bot_1", "Captain", 80, false}};
    EXPECT_EQ(d.enemiesData, enemies);
    // One save must leave the same text in the preference and in the back end, both equal to the
    // record in memory.
    EXPECT_EQ(Stored(), d.ToJson());
    EXPECT_EQ(platform->userData["Level_Test"], d.ToJson());
    // The campsite number shown is not the checkpoint id: checkpoint 1 is announced as Campsite-2.
    EXPECT_EQ(notifications->messages,
              std::vector<std::string>{"<size=35>Checkpoint Reached.</size>\nYour Progress Has Been Saved At Campsite-2."});
    ASSERT_EQ(platform->events.back(), "auto save");
    const CampaignReport& r = platform->reports.back();
    // The report carries its own name for the level, not the Level_Test under which the record is
    // stored.
    EXPECT_EQ(r.levelName, "zerazo");
    EXPECT_EQ(r.lastCheckPoint, 1);
    EXPECT_EQ(r.health, 64);
    // Kills are counted per type from the dead entries. Bot_1 is alive, so Captain does not
    // appear, not even with a zero.
    EXPECT_EQ(r.kills, (BrawlerGameProgressController::KillsList{{"Soldier", 1}}));
}

TEST_F(CheckpointSave, OnlyAHigherCheckpointIdSaves) {
    kv_EventHandler::CheckPointClearedEvent(2);
    const std::string saved = Stored();
    const size_t shown = notifications->messages.size();
    // The changed health makes a wrong save visible: a second save would write 5 and the stored
    // text would differ.
    player()->GetComponent<kv_PlayerHealthManager>()->health = 5.f;
    // The ids cover the checkpoint already reached, a lower one, zero and a negative one.
    for (int id : {2, 1, 0, -4}) {
        kv_EventHandler::CheckPointClearedEvent(id);
        EXPECT_EQ(Stored(), saved) << id;
        EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 2) << id;
        EXPECT_EQ(notifications->messages.size(), shown) << id;
    }
}

// The save does not depend on finding the checkpoint in the level's list. A missing record costs
// the notification and logs an error, but checkpoint 7 is stored.
TEST_F(CheckpointSave, ACheckpointTheLevelDoesNotListStillSavesButShowsNoCampsite) {
    kv_EventHandler::CheckPointClearedEvent(7);
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 7);
    EXPECT_EQ(BrawlerGameProgressData::FromJson(Stored())->checkPoint, 7);
    EXPECT_TRUE(notifications->messages.empty());
    EXPECT_TRUE(Debug::CapturedContains("Checkpoint 7 has no record", LogType::Error, false));
}

TEST_F(CheckpointSave, CarriedWeaponsAreSavedWithoutTheBareHands) {
    auto& e = engine::Engine::Get();
    auto* holder = e.CreateGameObject("Weapons");
    holder->transform()->SetParent(player()->transform(), false);
    auto* guns = holder->AddComponent<kv_GunManager>();
    auto makeGun = [&](int id, GunType type) {
        auto* gun = e.CreateGameObject("Gun" + std::to_string(id))->AddComponent<kv_Gun>();
        gun->GunID = id;
        gun->Info.Type = type;
        return engine::Ref<kv_Gun>(gun);
    };
    // The knife in the first slot stands for the bare hands, the axe is the one real weapon, and
    // the empty slots must be skipped.
    guns->PlayerEquip = {makeGun(5, GunType::Knife), makeGun(9, GunType::Axe), nullptr, nullptr};
    // Durabilities follow the carried weapons, not the slots. The knife takes no entry, so the axe
    // in the second slot gets 14, the first value, and not 3.
    kv_GunManager::_durabilityOfCustomLoadoutWeapons = {14, 3};

    kv_EventHandler::CheckPointClearedEvent(1);
    const std::vector<BrawlerGameProgressData::EquippedWeaponData> expected = {{9, 14, 0}};
    EXPECT_EQ(progress()->GetEquippedWeapons(), expected);
    EXPECT_EQ(progress()->SavedWeapons().size(), 1u);
    EXPECT_EQ(progress()->SavedWeapons()[0].weaponId, 9);
    EXPECT_EQ(progress()->SavedWeapons()[0].lastDurability, 14);
}

TEST_F(CheckpointSave, WithoutTheLocalPlayersPartsTheirFieldsStayAsTheyWere) {
    // Values set by hand show whether the save overwrites a field it has no source for.
    progress()->gameProgressData.health = 33.f;
    progress()->gameProgressData.equippedWeapons = {{8, 2, 0}};
    // The component has to be gone before the event on the next line, so removal cannot wait for
    // the end of the frame.
    engine::Engine::Get().DestroyImmediate(player()->GetComponent<kv_PlayerHealthManager>());
    kv_EventHandler::CheckPointClearedEvent(1);
    EXPECT_FLOAT_EQ(progress()->gameProgressData.health, 33.f);
    EXPECT_EQ(progress()->gameProgressData.equippedWeapons.size(), 1u); // no weapons manager
}

TEST_F(CheckpointSave, WithoutTheFacadeNothingGoesToTheBackEndOrAnalytics) {
    Frame();
    platform->exists = false;
    // Dropping the events of the load lets the last check compare the full list with what the
    // checkpoint alone raised.
    platform->events.clear();
    kv_EventHandler::CheckPointClearedEvent(1);
    EXPECT_FALSE(Stored().empty());
    // Counting the key avoids indexing the map, which would create the entry being looked for.
    EXPECT_EQ(platform->userData.count("Level_Test"), 0u);
    // The facade was there when the level woke, so analytics still has its service.
    EXPECT_EQ(platform->events, std::vector<std::string>{"auto save"});
}

// ---------------------------------------------------------------- enemies

class EnemyProgress : public CampaignLevel {};

TEST_F(EnemyProgress, RestoreQueriesReadTheSavedEntries) {
    platform->exists = false;
    Store(SavedAtCheckpoint2());
    Load();
    BrawlerGameProgressController* p = progress();
    struct Case {
        const char* name;
        bool alive;
        int health; // from a starting value of -1
    };
    // An unknown name and an empty one count as alive, and GetEnemyHealth then leaves its output
    // untouched, which the starting -1 makes visible.
    const Case cases[] = {{"Bot_0", false, 0}, {"Bot_1", true, 55}, {"Bot_9", true, -1}, {"", true, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(p->IsEnemyAlive(c.name), c.alive) << c.name;
        int health = -1;
        p->GetEnemyHealth(c.name, health);
        EXPECT_EQ(health, c.health) << c.name;
    }
    EXPECT_EQ(p->GetLastCampIdWithinLastCheckPoint(), 5);
    // The comparison works on camp ids alone: camps up to and including 5 count as beaten, and 6
    // is the first that counts as alive.
    for (int camp : {1, 5}) EXPECT_FALSE(p->IsEnemyAliveBasedOnCampIdCompareToSavedProgress(camp)) << camp;
    for (int camp : {6, 10}) EXPECT_TRUE(p->IsEnemyAliveBasedOnCampIdCompareToSavedProgress(camp)) << camp;
    // Bot_0 and Bot_2 make two Soldiers and Bot_3 one Major; the living Captain is left out.
    EXPECT_EQ(p->GetKillsList(), (BrawlerGameProgressController::KillsList{{"Soldier", 2}, {"Major", 1}}));

    // The enemies reach the same answers through their interface.
    const IEnemyProgress* enemies = FindImplementation<IEnemyProgress>();
    ASSERT_NE(enemies, nullptr);
    EXPECT_FALSE(enemies->IsEnemyAlive("Bot_2"));
    EXPECT_EQ(enemies->GetLastCampIdWithinLastCheckPoint(), 5);
}

TEST_F(EnemyProgress, AFreshRecordHasEveryEnemyAliveAndNoKills) {
    platform->exists = false;
    Load();
    EXPECT_TRUE(progress()->IsEnemyAlive("Bot_0"));
    // With no checkpoint the last camp is 0, so camp 1 already lies beyond it and its enemies are
    // alive.
    EXPECT_EQ(progress()->GetLastCampIdWithinLastCheckPoint(), 0);
    EXPECT_TRUE(progress()->IsEnemyAliveBasedOnCampIdCompareToSavedProgress(1));
    EXPECT_TRUE(progress()->GetKillsList().empty());
}

TEST_F(EnemyProgress, ALocalKillIsMarkedButOnlySavedAtTheNextCheckpoint) {
    platform->exists = false;
    Load();
    Frame();
    AddBot("Bot_0", 1, 100);
    AddBot("Bot_1", 1, 100);
    // This fills the record with an entry for each bot. Without it the fresh list is empty and the
    // kill below would find no name to mark.
    progress()->UpdateEnemiesData();
    // The victim's name carries a suffix after a space, which must be cut off before the entry is
    // looked up.
    kv_EventHandler::FireLocalKillEvent({"Player", "Bot_1 (die)", "", false});
    EXPECT_FALSE(progress()->IsEnemyAlive("Bot_1"));
    EXPECT_TRUE(progress()->IsEnemyAlive("Bot_0"));
    // Stored() gives this text when the key does not exist, so the kill has written nothing, not
    // even an empty record.
    EXPECT_EQ(Stored(), "<absent>");

    // Reloading before a checkpoint brings the bot back.
    engine::Engine::Reset();
    Load();
    EXPECT_TRUE(progress()->IsEnemyAlive("Bot_1"));
}

TEST_F(EnemyProgress, AKillOfAnUnknownNameChangesNothing) {
    platform->exists = false;
    Store(SavedAtCheckpoint2());
    Load();
    const BrawlerGameProgressData before = progress()->gameProgressData;
    // Bot_12 starts with the name of Bot_1, who is alive in this record, so matching by prefix
    // would kill the wrong bot.
    kv_EventHandler::FireLocalKillEvent({"Player", "Bot_12", "", false});
    // Without the space before the bracket the suffix is part of the name, and the name matches no
    // entry.
    kv_EventHandler::FireLocalKillEvent({"Player", "Bot_1(die)", "", false});
    EXPECT_EQ(progress()->gameProgressData, before);
}

TEST_F(EnemyProgress, DamageFromAnEnemyRefreshesItsEntry) {
    platform->exists = false;
    Load();
    kv_AIShooterAgent* bot = AddBot("Bot_3", 2, 100);
    progress()->UpdateEnemiesData();
    // The agent now has 35 while its entry still has 100; the damage event is what brings the two
    // together.
    bot->AIHealth->Health = 35;

    Velqo::Framework::Combat::DamageData hit;
    hit.ORVOActor = std::make_shared<ORVOPlayer>();
    hit.ORVOActor->Name = "Bot_3";
    hit.ORVOActor->isRealPlayer = false;
    kv_EventHandler::LocalGetDamageEvent(hit);
    int health = 0;
    progress()->GetEnemyHealth("Bot_3", health);
    EXPECT_EQ(health, 35);

    // A real player's damage and an actor the roster does not know are left alone.
    bot->AIHealth->Health = 10;
    hit.ORVOActor->isRealPlayer = true;
    kv_EventHandler::LocalGetDamageEvent(hit);
    hit.ORVOActor->isRealPlayer = false;
    hit.ORVOActor->Name = "Stranger";
    kv_EventHandler::LocalGetDamageEvent(hit);
    progress()->GetEnemyHealth("Bot_3", health);
    EXPECT_EQ(health, 35);
    // The unknown actor must not gain an entry either.
    EXPECT_EQ(progress()->gameProgressData.enemiesData.size(), 1u);
}

// ---------------------------------------------------------------- restoring the player

class PlayerRestore : public CampaignLevel {};

TEST_F(PlayerRestore, ThePlayerSpawnsAtTheSavedCheckpointRaisedHalfAMetre) {
    platform->exists = false;
    Store(SavedAtCheckpoint2());
    Load();
    Frame();
    ASSERT_NE(player(), nullptr);
    const glm::vec3 at = player()->transform()->position();
    EXPECT_NEAR(at.x, 100.f, 1e-4f);
    // The spawn point lies at height 2, and the added half metre makes 2.5.
    EXPECT_NEAR(at.y, 2.5f, 1e-4f);
    EXPECT_NEAR(at.z, 0.f, 1e-4f);
    EXPECT_NEAR(engine::QuatToEuler(progress()->GetLastCheckpointSpawnRotation()).y, 180.f, 1e-3f);
}

TEST_F(PlayerRestore, ASavedCheckpointTheLevelDoesNotKnowSpawnsNormally) {
    platform->exists = false;
    Store(R"({"checkPoint":9,"health":50})");
    Load();
    Frame();
    ASSERT_NE(player(), nullptr);
    const glm::vec3 at = player()->transform()->position();
    EXPECT_NEAR(at.x, 10.f, 1e-4f);
    EXPECT_NEAR(at.z, 5.f, 1e-4f);
    EXPECT_TRUE(Debug::CapturedContains("Saved checkpoint 9 has no spawn point", LogType::Error, false));
    // A checkpoint without a level record has no camps behind it, so no camp counts as beaten.
    EXPECT_EQ(progress()->GetLastCampIdWithinLastCheckPoint(), 0);
    EXPECT_TRUE(progress()->CanUseSavedDataSinceLastCheckpoint()); // health and weapons still restore
}

TEST_F(PlayerRestore, RestoredHealthAndStaminaStayWithinTheLivingRange) {
    struct Case {
        float saved;
        float health; // with the player's maximum of 100
        float stamina;
    };
    // Health is held between 1 and the maximum, stamina only from below: a saved 250 gives health
    // 100 but stamina 250. Zero, negative values and 0.5 are raised to 1, so a restored player is
    // not dead on arrival.
    const Case cases[] = {{60.f, 60.f, 60.f}, {250.f, 100.f, 250.f}, {0.f, 1.f, 1.f}, {-40.f, 1.f, 1.f}, {0.5f, 1.f, 1.f}};
    platform->exists = false;
    Load();
    Frame();
    for (const Case& c : cases) {
        // The limits apply when the getters read the record, so one loaded level can serve all
        // rows.
        progress()->gameProgressData.health = c.saved;
        progress()->gameProgressData.stamina = c.saved;
        EXPECT_FLOAT_EQ(progress()->GetPlayerHealth(), c.health) << c.saved;
        EXPECT_FLOAT_EQ(progress()->GetPlayerStamina(), c.stamina) << c.saved;
    }
}

// ---------------------------------------------------------------- deaths, restarts, clearing

class PlayerDeaths : public CampaignLevel {};

TEST_F(PlayerDeaths, EachDeathCountsARespawnOnTheBackEnd) {
    struct Case {
        const char* stored;
        int before;
        const char* after;
    };
    // The counter is kept as text. Anything that is not wholly a number, such as 7x, and a
    // negative number read as 0, so the next death writes 1.
    const Case cases[] = {{"", 0, "1"}, {"4", 4, "5"}, {"abc", 0, "1"}, {"7x", 0, "1"}, {"-3", 0, "1"}};
    for (const Case& c : cases) {
        SetUp();
        platform->userData["RespawnCount"] = c.stored;
        Load();
        EXPECT_EQ(progress()->GetPlayerRespawnCount(), c.before) << c.stored;
        kv_EventHandler::PlayerLocalDeathEvent();
        EXPECT_TRUE(progress()->PlayerRespawned());
        EXPECT_EQ(platform->userData["RespawnCount"], c.after) << c.stored;
        TearDown();
    }
}

TEST_F(PlayerDeaths, UnparsableCountsAreReported) {
    platform->userData["RespawnCount"] = "lots";
    Load();
    EXPECT_EQ(progress()->RespawnCount(), 0);
    EXPECT_TRUE(Debug::CapturedContains("Can't parse this string: lots", LogType::Warning, false));
}

// The stored 3 is neither read nor raised, so the entry is still there unchanged when the facade
// returns.
TEST_F(PlayerDeaths, WithoutTheFacadeTheCounterIsNotKept) {
    platform->exists = false;
    platform->userData["RespawnCount"] = "3";
    Load();
    kv_EventHandler::PlayerLocalDeathEvent();
    EXPECT_EQ(progress()->GetPlayerRespawnCount(), 0);
    EXPECT_EQ(platform->userData["RespawnCount"], "3");
}

TEST_F(PlayerDeaths, WithoutTheRestartSwitchTheRespawnMarkStays) {
    settings->RestartLevelOnPlayerRespawn = false;
    Load();
    Frame();
    kv_EventHandler::PlayerLocalDeathEvent();
    kv_EventHandler::PlayerLocalSpawnEvent();
    Frame(3);
    EXPECT_TRUE(progress()->PlayerRespawned());
    // The first start comes from the spawn in Frame(), the second from the event. With the restart
    // switch on, the spawn after a death is reported as a respawn instead.
    EXPECT_EQ(platform->events, (std::vector<std::string>{"hero start", "hero start"}));
}

TEST_F(PlayerDeaths, WithTheRestartSwitchTheNextSpawnReloadsTheLevelFromTheLastSave) {
    settings->RestartLevelOnPlayerRespawn = true;
    Load();
    Frame();
    kv_EventHandler::CheckPointClearedEvent(1);
    BrawlerGameProgressController* before = progress();
    // The id is taken now because the reload destroys this controller, after which the old pointer
    // must not be used.
    const int beforeId = before->GetInstanceID();
    // This change lives in memory alone, so reading 0 after the reload proves that the new
    // controller took its record from the last save.
    progress()->gameProgressData.totalDamageGiven = 999; // not saved
    kv_EventHandler::PlayerLocalDeathEvent();
    kv_EventHandler::PlayerLocalSpawnEvent();
    // The mark is cleared as soon as the spawn is handled. The old controller can still be read
    // here because the load has not finished.
    EXPECT_FALSE(before->PlayerRespawned());
    EXPECT_EQ(platform->events.back(), "hero respawn");
    RunSeconds(0.5f); // the asynchronous load
    ASSERT_NE(progress(), nullptr);
    EXPECT_NE(progress()->GetInstanceID(), beforeId);
    EXPECT_EQ(progress()->GetPlayerLastCheckPoint(), 1);
    EXPECT_EQ(progress()->GetPlayerDamageGiven(), 0);
}

TEST_F(PlayerDeaths, ClearingStartsTheLevelOverAndEmptiesTheCounter) {
    platform->userData["RespawnCount"] = "2";
    platform->userData["Level_Test"] = SavedAtCheckpoint2();
    Load();
    progress()->ClearProgressData();
    const std::string fresh = BrawlerGameProgressData::Fresh("Level_Test").ToJson();
    EXPECT_EQ(progress()->gameProgressData.ToJson(), fresh);
    EXPECT_EQ(Stored(), fresh);
    EXPECT_EQ(platform->userData["Level_Test"], fresh);
    // The counter is emptied rather than set to zero; an empty text reads as 0, so the next death
    // writes 1.
    EXPECT_EQ(platform->userData["RespawnCount"], "");
}

TEST_F(PlayerDeaths, TheLitCampFireIsRememberedForAnalytics) {
    Load();
    EXPECT_EQ(progress()->CurrentCampId(), 0);
    CampController::CampActivated.Invoke(4);
    EXPECT_EQ(progress()->CurrentCampId(), 4);
    // The camp id is not sent when the fire is lit; it goes out with the next checkpoint's report.
    kv_EventHandler::CheckPointClearedEvent(1);
    EXPECT_EQ(platform->reports.back().lastCampfire, 4);
}

TEST_F(PlayerDeaths, LeavingTheLevelForgetsTheLoadoutMemory) {
    struct Case {
        bool restartOnRespawn;
        int lastMeleeSlotAfter;
    };
    // The two lists are emptied either way. The melee slot is reset to -1 with the switch off and
    // keeps its 2 with the switch on, so that it outlasts a restart.
    for (const Case& c : {Case{false, -1}, Case{true, 2}}) {
        SetUp();
        settings->RestartLevelOnPlayerRespawn = c.restartOnRespawn;
        Load();
        // These are static members and outlive the scene, so leaving the level has to clear them
        // explicitly.
        kv_GunManager::LastCustomLoadoutWeapons = {8};
        kv_GunManager::_durabilityOfCustomLoadoutWeapons = {5};
        kv_GunManager::_lastMeleeWeaponIndex = 2;
        engine::SceneManager::LoadScene("MainMenu");
        Frame();
        EXPECT_TRUE(kv_GunManager::LastCustomLoadoutWeapons.empty());
        EXPECT_TRUE(kv_GunManager::_durabilityOfCustomLoadoutWeapons.empty());
        EXPECT_EQ(kv_GunManager::_lastMeleeWeaponIndex, c.lastMeleeSlotAfter);
        TearDown();
    }
}

} // namespace
