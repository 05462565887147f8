// Player health: spawn protection, damage and its statistics, the start values from a
// checkpoint, regeneration, the HUD's low-health state, pick-ups, falls, the tutorial floor
// and death.
#include <gtest/gtest.h>

#include "support/MusicRig.h"
#include "PlayerLevel.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "engine/Engine.h"
#include "engine/media/CameraBrain.h"
#include "engine/physics/CharacterController.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_PlayerHealthManager.h"

namespace playertest {
namespace {

using namespace Velqo::Framework::Combat;
using Keys = PropertiesKeys;

// The bot roster's kill count.
class KillRoster : public engine::Component, public IBotKillRecord {
public:
    std::vector<std::string> botKills;
    // Keeps each call in order, repeats included, so a kill reported twice would show up as two
    // entries.
    void SetBotKill(const std::string& botName) override { botKills.push_back(botName); }
};

// The kit crosshair's hit marker.
class TestCrosshair : public engine::Component, public ICrosshair {
public:
    int hits = 0;
    void OnHit() override { ++hits; }
};

// Adds to the player level a second character to hit, a short way to hurt the local player and a
// way to pin the controller's state. The parameterised fixtures further down derive from it to
// share these helpers.
class PlayerHealth : public PlayerLevel {
protected:
    // Another player's character on `team`: its view belongs to actor 2, past its spawn protection.
    kv_PlayerHealthManager* Rival(Team team) {
        auto& e = engine::Engine::Get();
        e.BeginBuild();
        engine::GameObject* go = e.CreateGameObject("Rival");
        go->AddComponent<platform::NetworkView>()->OwnerActorNr = 2;
        auto* rival = go->AddComponent<kv_PlayerHealthManager>();
        rival->DeathIconPrefab = "PlayerDeathIcon";
        e.EndBuild();
        Frames(1);
        // Cleared by hand after the first frame, so tests can hurt the rival without waiting out a
        // countdown as they do for the local player.
        rival->protecTime = 0;
        rival->thisPlayerTeam = team;
        return rival;
    }
    static const platform::NetPlayer* Local() { return platform::NetworkClient::LocalPlayer(); }
    // Goes through GetDamage, so spawn protection applies: a test that wants the hit to count
    // calls WaitOutProtection first. The health manager is the one of the local player, never a
    // rival's.
    void Hit(int damage, DamageCause cause = DamageCause::Bot) {
        DamageData e;
        e.Damage = damage;
        e.From = "Bot_3";
        e.Cause = cause;
        health->GetDamage(e, std::nullopt);
    }
    // Holds the controller in `state` (its own updates would choose the state from the input).
    void Hold(PlayerState state) {
        controller->SetEnabled(false);
        controller->SetState(state);
    }
};

// The same hit of 30 is dealt twice. Under protection health stays at 100 and nothing is added to
// the damage taken; afterwards it brings health to 70.
TEST_F(PlayerHealth, HitsDuringSpawnProtectionChangeNothing) {
    Spawn();
    Hit(30);
    EXPECT_FLOAT_EQ(health->health, 100.f);
    EXPECT_EQ(Property(Keys::DamageTakenKey), 0);
    WaitOutProtection();
    // The HUD is told each whole value of the countdown once, the closing 0 included.
    EXPECT_EQ(hud->protection, std::vector<int>({4, 3, 2, 1, 0}));
    Hit(30);
    EXPECT_FLOAT_EQ(health->health, 70.f);
    EXPECT_EQ(hud->healthText, "70<size=12>/100</size>");
}

TEST_F(PlayerHealth, AHitAddsToDamageTakenAndResetsTheStreak) {
    Spawn();
    // The streak starts at 6 so that the 0 expected later can only come from a reset, and the 40
    // dealt shows that being hit leaves that statistic alone. The two hits add up to 10 + 15 = 25
    // taken.
    platform::NetworkClient::LocalPlayer()->SetCustomProperties({{Keys::DamageDealtKey, 40}, {Keys::HitStreakCounterKey, 6}});
    WaitOutProtection();
    Hit(10);
    Hit(15);
    EXPECT_EQ(Property(Keys::DamageTakenKey), 25);
    EXPECT_EQ(Property(Keys::HitStreakCounterKey), 0);
    EXPECT_EQ(Property(Keys::DamageDealtKey), 40);
}

TEST_F(PlayerHealth, AHitOnTheOwnCharacterShakesTheCameraWithTheDamagePreset) {
    Spawn();
    health->damageShakerPresent.Name = "Hit";
    std::vector<std::pair<std::string, std::string>> shakes;
    kv_EventHandler::Event<const ShakerPresent&, const std::string&, float>::Action listener(
        [&](const ShakerPresent& p, const std::string& key, float influence) {
            EXPECT_FLOAT_EQ(influence, 1.f);
            shakes.emplace_back(p.Name, key);
        });
    kv_EventHandler::onLocalPlayerShake.Add(listener);
    Hit(30);
    EXPECT_TRUE(shakes.empty()) << "spawn protection refuses the hit";
    WaitOutProtection();
    Hit(30);
    // The event is static and the listener refers to the local `shakes`, so it has to be removed
    // before the test returns.
    kv_EventHandler::onLocalPlayerShake.Remove(listener);
    // Exactly one entry for two hits: the refused one left none, and the second carries the
    // preset's name with the key "damage".
    EXPECT_EQ(shakes, (std::vector<std::pair<std::string, std::string>>{{"Hit", "damage"}}));
}

// Two ways in, 12 points each: the facade takes health from 100 to 88 and the event from 88 to 76.
// Only the facade call names a reaction, so the list of reactions stays at one entry.
TEST_F(PlayerHealth, TheDamageFacadeAndTheHubEventBothReachIt) {
    Spawn();
    WaitOutProtection();
    std::vector<AttackName> reactions;
    auto* cae = player->GetComponentInChildren<CombatAnimEventSystem>(true);
    cae->OnDamageReceived.Add({cae, [&](AttackName r) { reactions.push_back(r); }});
    DamageData e;
    e.Damage = 12;
    e.Cause = DamageCause::Bot;
    player->GetComponent<AttackableObject>()->ApplyDamage(e, Team::Team1, AttackName::React2, false, nullptr);
    EXPECT_FLOAT_EQ(health->health, 88.f);
    EXPECT_EQ(reactions, std::vector<AttackName>({AttackName::React2}));
    kv_EventHandler::LocalGetDamageEvent(e);
    EXPECT_FLOAT_EQ(health->health, 76.f);
    EXPECT_EQ(reactions.size(), 1u) << "no hit area, no reaction";
}

// Start values: checkpoint restore, respawn and the tutorial.
struct StartCase {
    // The fields up to `tutorial` are the situation set up before the spawn; those after it are
    // the health and statistics expected right after it.
    const char* name;
    int checkpoint;
    bool respawned;
    bool tutorial;
    float health;
    int dealt, taken, streak;
};

class Restore : public PlayerHealth, public ::testing::WithParamInterface<StartCase> {
protected:
    void TearDown() override {
        // Restored here and not in the test body, so the static hook is back in place for the next
        // test even when a check ends the body early.
        MatchHooks::IsTutorialComplete() = [] { return true; };
        PlayerHealth::TearDown();
    }
};

TEST_P(Restore, TakesTheCheckpointsValues) {
    const StartCase& c = GetParam();
    if (c.tutorial) MatchHooks::IsTutorialComplete() = [] { return false; };
    // Without this, healing during the spawn could lift 45 or 50 before the checks read it.
    kv_GameData::Instance()->HealthRegeneration = false;
    // The progress has to be filled in while the level is being spawned, because the character
    // takes its start values from it as it appears.
    Spawn("", [&](PlayerLevel& level) {
        level.progress->lastCheckpoint = c.checkpoint;
        level.progress->respawned = c.respawned;
        // The expectations below read 45 as health, 120 as damage dealt, 55 as damage taken and 7
        // as the highest streak; the 60 is not checked here. All cases save the same numbers, so
        // the zeros of "Fresh" show that they are ignored at checkpoint 0.
        level.progress->saved = {45.f, 60.f, 120, 55, 7};
    });
    EXPECT_FLOAT_EQ(health->health, c.health);
    EXPECT_EQ(Property(Keys::DamageDealtKey), c.dealt);
    EXPECT_EQ(Property(Keys::DamageTakenKey), c.taken);
    EXPECT_EQ(Property(Keys::HighestHitStreakKey), c.streak);
    EXPECT_EQ(player->name, "Offline Player");
    EXPECT_EQ(health->thisPlayerTeam, Team::Team1);
}

// A respawn keeps the saved statistics but not the saved health: it starts at 100 where loading
// the same checkpoint gives 45. The tutorial starts at half health.
INSTANTIATE_TEST_SUITE_P(Spawning, Restore,
                         ::testing::Values(StartCase{"Fresh", 0, false, false, 100.f, 0, 0, 0},
                                           StartCase{"FromACheckpoint", 2, false, false, 45.f, 120, 55, 7},
                                           StartCase{"RespawnAfterACheckpoint", 2, true, false, 100.f, 120, 55, 7},
                                           StartCase{"Tutorial", 0, false, true, 50.f, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wait lasts 4 / 1.15, about 3.48 s. At 3.3 s health is still 70; another 0.18 s ends the
// wait, and 2 s at 3 points a second give 76. The remaining 24 points need 8 s, so after 10 more
// health has stopped at 100.
TEST_F(PlayerHealth, RegeneratesAfterTheWaitFollowingAHit) {
    Spawn();
    WaitOutProtection();
    Hit(30);
    RunSeconds(3.3f); // the 4 s wait runs 1.15 times as fast
    EXPECT_FLOAT_EQ(health->health, 70.f);
    RunSeconds(0.18f + 2.f);
    EXPECT_NEAR(health->health, 76.f, 0.1f);
    RunSeconds(10.f);
    EXPECT_FLOAT_EQ(health->health, 100.f);
}

// Outside the camp-fire mechanic the rate follows what the character does.
struct RegenCase {
    const char* name;
    PlayerState state;
    float perSecond;
};

class RegenerationByState : public PlayerHealth, public ::testing::WithParamInterface<RegenCase> {};

TEST_P(RegenerationByState, FollowsTheControllersState) {
    // Switched off before the spawn, so the whole test runs under the rules that look at the
    // controller's state.
    kv_GameData::Instance()->CampfireRestingMechanic = false;
    Spawn();
    WaitOutProtection();
    Hold(GetParam().state);
    health->health = 50.f;
    // Zero skips the wait, so healing runs for the full two seconds and the result depends on the
    // rate alone: Idle gives 50 + 2 * 4 = 58.
    health->TimeToRegenerate = 0.f;
    RunSeconds(2.f);
    EXPECT_NEAR(health->health, 50.f + 2.f * GetParam().perSecond, 0.05f);
}

// Moving heals at half the rate of standing still, and crouching or jumping does not heal at all.
INSTANTIATE_TEST_SUITE_P(NoCampfire, RegenerationByState,
                         ::testing::Values(RegenCase{"Idle", PlayerState::Idle, 4.f},
                                           RegenCase{"Walking", PlayerState::Walking, 2.f},
                                           RegenCase{"Running", PlayerState::Running, 2.f},
                                           RegenCase{"Crouching", PlayerState::Crouching, 0.f},
                                           RegenCase{"Jumping", PlayerState::Jumping, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerHealth, RestingHealsAtItsOwnRateAndSaysWhenDone) {
    Spawn();
    WaitOutProtection();
    health->health = 50.f;
    health->TimeToRegenerate = 0.f;
    // Raised after the wait is cleared, so the 8 points gained in 2 s show the resting rate of 4 a
    // second, against the 3 seen after an ordinary hit.
    RestingEvents::OnRestingStarted.Invoke();
    RunSeconds(2.f);
    EXPECT_NEAR(health->health, 58.f, 0.05f);
    // Health is only about 58 here: the message answers the event and does not depend on full
    // health.
    RestingEvents::OnRestingCompleted.Invoke();
    EXPECT_EQ(hud->notifications, std::vector<std::string>({"HEALTH  RECOVERED"}));
}

TEST_F(PlayerHealth, LowHealthIsInclusiveAtTenPercent) {
    kv_GameData::Instance()->HealthRegeneration = false;
    Spawn();
    const testsupport::MusicRig music = testsupport::MakeMusicRig();
    struct Case {
        // Each row flips the state of the one before it, so both switching on and switching off
        // are covered. 10 of 100 still counts as low, 10.5 does not.
        float health;
        bool low;
    } cases[] = {{10.f, true}, {10.5f, false}, {3.f, true}, {60.f, false}};
    for (const Case& c : cases) {
        health->health = c.health;
        // Health is written straight into the field, so the test asks for the refresh itself, then
        // lets a frame pass before it looks at the HUD and the heartbeat.
        health->UpdateUI();
        Frames(1);
        EXPECT_EQ(hud->lowHealth, c.low) << c.health;
        EXPECT_EQ(music.heart->isPlaying(), c.low) << c.health;
    }
}

TEST_F(PlayerHealth, APickUpHealsUpToTheMaximum) {
    kv_GameData::Instance()->HealthRegeneration = false;
    Spawn();
    health->health = 60.f;
    kv_EventHandler::PickUpEvent(25);
    EXPECT_FLOAT_EQ(health->health, 85.f);
    // 85 + 25 would be 110; the sum is cut off at the maximum of 100.
    kv_EventHandler::PickUpEvent(25);
    EXPECT_FLOAT_EQ(health->health, 100.f);
    EXPECT_FLOAT_EQ(hud->healthValue, 100.f);
}

TEST_F(PlayerHealth, FallDamageCountsAsTakenButKeepsTheStreak) {
    Spawn();
    platform::NetworkClient::LocalPlayer()->SetCustomProperties({{Keys::HitStreakCounterKey, 4}});
    health->GetFallDamage(20); // still protected
    EXPECT_EQ(Property(Keys::DamageTakenKey), 0);
    WaitOutProtection();
    health->GetFallDamage(20);
    EXPECT_EQ(Property(Keys::DamageTakenKey), 20);
    // Unlike a hit from GetDamage, which sets the streak to 0, a fall leaves it at 4.
    EXPECT_EQ(Property(Keys::HitStreakCounterKey), 4);
    EXPECT_FLOAT_EQ(health->health, 80.f);
    // A fall has no attacker, so the player's own name is noted as the one who caused it.
    EXPECT_EQ(health->lastDamageGiverActor, "Offline Player");
}

TEST_F(PlayerHealth, ADamageAreaRepeatsUntilCancelledAndSuicideKills) {
    kv_GameData::Instance()->HealthRegeneration = false;
    Spawn();
    WaitOutProtection();
    health->DoRepetingDamage(5, 1.f, std::nullopt);
    // Damage falls at 0, 1 and 2 s, so 2.5 s hold three portions of 5 and health goes from 100 to
    // 85. Stopping halfway between two portions keeps the count clear of frame rounding.
    RunSeconds(2.5f);
    EXPECT_FLOAT_EQ(health->health, 85.f); // at once, then every second
    health->CancelRepetingDamage();
    // Long enough for two more portions, which would show if the repetition were still running.
    RunSeconds(2.f);
    EXPECT_FLOAT_EQ(health->health, 85.f);
    EXPECT_EQ(Property(Keys::DamageTakenKey), 15);
    health->Suicide();
    EXPECT_TRUE(health->IsPlayerDead());
    EXPECT_TRUE(health->ReceiverIsDead());
}

TEST_F(PlayerHealth, TheTutorialCannotBeLost) {
    MatchHooks::IsTutorialComplete() = [] { return false; };
    Spawn();
    WaitOutProtection();
    // Far more than the character has, so health would reach 0 if the tutorial did not hold it at
    // 1.
    Hit(200);
    // The hook is static, so it goes back as soon as the hit has been dealt and before the results
    // are checked.
    MatchHooks::IsTutorialComplete() = [] { return true; };
    EXPECT_FLOAT_EQ(health->health, 1.f);
    EXPECT_FALSE(health->IsPlayerDead());
}

TEST_F(PlayerHealth, ALethalHitRunsTheDeathAndRemovesTheCharacter) {
    Spawn();
    auto* roster = stand->AddComponent<KillRoster>();
    int deaths = 0;
    std::vector<std::string> feed;
    kv_EventHandler::onLocalPlayerDeath.Add({stand, [&] { ++deaths; }});
    kv_EventHandler::onKillFeed.Add(
        {stand, [&](const std::string& killer, const std::string& killed, const std::string& method, const std::string&, int, int) {
             feed.push_back(killer + " > " + killed + " by " + method);
         }});
    WaitOutProtection();
    DamageData e;
    e.Damage = 120;
    e.From = "Bot_3";
    e.Cause = DamageCause::Bot;
    // The kill feed is expected to name the weapon, "Axe", for a hit with this id.
    e.GunID = 9;
    health->GetDamage(e, std::nullopt);
    EXPECT_TRUE(health->IsPlayerDead());
    // 100 - 120 stops at 0 and does not go negative.
    EXPECT_FLOAT_EQ(health->health, 0.f);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(kv_GameManager::isLocalAlive());
    // The object is renamed on death, yet the feed entry checked below still carries the player's
    // name "Offline Player".
    EXPECT_EQ(player->name, "YOU");
    EXPECT_EQ(Property(Keys::DeathsKey), 1);
    // The character stops colliding and its camera root goes dark at once, while the object itself
    // stays until the removal checked at the end.
    EXPECT_FALSE(player->GetComponent<engine::CharacterController>()->enabled());
    EXPECT_FALSE(player->transform()->Find("CameraRoot")->gameObject()->activeSelf());
    EXPECT_EQ(feed, std::vector<std::string>({"Bot_3 > Offline Player by Axe"}));
    EXPECT_EQ(roster->botKills, std::vector<std::string>({"Bot_3"}));
    Hit(10); // the dead take no more hits
    EXPECT_EQ(deaths, 1);
    RunSeconds(0.3f);
    EXPECT_FALSE(player) << "removed through the networking client";
}

TEST_F(PlayerHealth, TheKillCameraBringsThePlayerBackAfterTheRespawnTime) {
    Spawn();
    WaitOutProtection();
    health->KillCamPrefab = "KillCam"; // the shipped kill camera
    Hit(200);
    ASSERT_TRUE(health->IsPlayerDead());
    // Held in a Ref of its own, because `health` goes away with the old character and the camera
    // is still checked after that.
    engine::Ref<engine::GameObject> cam = health->KillCamera;
    ASSERT_TRUE(cam);
    EXPECT_EQ(hud->killCams, std::vector<bool>({true}));
    const float respawnTime = kv_GameData::Instance()->PlayerRespawnTime;
    // The two runs bracket the respawn: the first stops 0.3 s before it and the second ends 0.3 s
    // after it.
    RunSeconds(respawnTime - 0.3f);
    EXPECT_FALSE(kv_GameManager::isLocalAlive());
    EXPECT_TRUE(cam) << "still watching the body";
    RunSeconds(0.6f);
    // The new character has to come from the game manager, as `player` still refers to the old
    // one.
    engine::GameObject* again = kv_GameManager::Instance()->LocalPlayer.get();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(player) << "a new character, the dead one is gone";
    EXPECT_TRUE(kv_GameManager::isLocalAlive());
    EXPECT_FALSE(again->GetComponent<kv_PlayerHealthManager>()->IsPlayerDead());
    EXPECT_FALSE(cam) << "the kill camera goes once the player is back";
    EXPECT_EQ(hud->killCams, std::vector<bool>({true, false})) << "the touch controls show again";
}

// The melee game's death camera: the kill camera moves to where the main camera was.
struct DeathCamCase {
    const char* name;
    bool mainCamera;
};

class DeathCamera : public PlayerHealth, public ::testing::WithParamInterface<DeathCamCase> {};

TEST_P(DeathCamera, StartsWhereTheMainCameraWasAndWatchesTheBody) {
    Spawn();
    WaitOutProtection();
    health->KillCamPrefab = "KillCam"; // the shipped kill camera
    const glm::vec3 mainCameraAt(3.f, 4.f, -6.f);
    if (GetParam().mainCamera) {
        engine::GameObject* camera = engine::CreateGameObject("Main Camera");
        camera->AddComponent<engine::CameraBrain>();
        camera->transform()->SetPosition(mainCameraAt);
    }
    // Taken before the hit, because the character may no longer be there or in place afterwards.
    const glm::vec3 diedAt = player->transform()->position();
    Hit(200);
    ASSERT_TRUE(health->IsPlayerDead());
    engine::GameObject* cam = health->KillCamera.get();
    ASSERT_NE(cam, nullptr);
    // Without a main camera the kill camera has no other place to start from than where the
    // character died.
    const glm::vec3 expected = GetParam().mainCamera ? mainCameraAt : diedAt;
    EXPECT_NEAR(glm::distance(cam->transform()->position(), expected), 0.f, 1e-3f);
    if (GetParam().mainCamera) {
        const glm::vec3 body = health->BodyManager->transform()->position();
        // A dot product above 0.999 allows the view to be off by about 2.5 degrees.
        EXPECT_GT(glm::dot(cam->transform()->forward(), glm::normalize(body - mainCameraAt)), 0.999f) << "looks at the body";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DeathCamera,
                         ::testing::Values(DeathCamCase{"WithAMainCamera", true},
                                           DeathCamCase{"WithoutOne", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The crosshair shows a hit only when the local player lands it on another player.
struct MarkerCase {
    const char* name;
    bool onRival; // else on the own character
    bool byLocalPlayer;
    DamageCause cause;
    int hits;
};

class HitMarker : public PlayerHealth, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(HitMarker, ShowsTheLocalPlayersHitsOnOthers) {
    const MarkerCase& c = GetParam();
    Spawn();
    WaitOutProtection();
    auto* crosshair = stand->AddComponent<TestCrosshair>();
    kv_PlayerHealthManager* target = c.onRival ? Rival(Team::Team2) : health;
    // Lives on the stack of this test and is passed by address, so it must outlast the SyncDamage
    // call.
    platform::NetPlayer someoneElse;
    someoneElse.SetNickName("Rival Two");
    const platform::NetPlayer* sender = c.byLocalPlayer ? Local() : &someoneElse;
    target->SyncDamage(10, sender->NickName(), c.cause, glm::vec3(0.f), false, Club, sender, nullptr);
    // The damage lands in every case, 100 - 10 = 90, so a count of 0 means the marker was held
    // back and not that the hit was refused.
    EXPECT_FLOAT_EQ(target->health, 90.f);
    EXPECT_EQ(crosshair->hits, c.hits);
}

// The first row meets all the conditions; each of the others breaks exactly one: the cause, the
// sender or the character hit.
INSTANTIATE_TEST_SUITE_P(Hits, HitMarker,
                         ::testing::Values(MarkerCase{"LocalPlayerHitsARival", true, true, DamageCause::Player, 1},
                                           MarkerCase{"ABotCauseShowsNothing", true, true, DamageCause::Bot, 0},
                                           MarkerCase{"SomeoneElsesHit", true, false, DamageCause::Player, 0},
                                           MarkerCase{"TheOwnCharacterHit", false, true, DamageCause::Player, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another player's death: a kill for the local player when it killed, and a death icon over
// a team mate's body for DeathIconShowTime.
struct RivalDeathCase {
    const char* name;
    Team team;
    bool killedByLocalPlayer;
    bool icon;
};

class RivalDeath : public PlayerHealth, public ::testing::WithParamInterface<RivalDeathCase> {};

TEST_P(RivalDeath, CountsTheKillAndMarksATeamMate) {
    const RivalDeathCase& c = GetParam();
    Spawn();
    // The cases call Team1 the mate's side, which holds only while the local player is on it.
    ASSERT_EQ(kv_RoomBehaviour::myTeam(), Team::Team1);
    kv_PlayerHealthManager* rival = Rival(c.team);
    const std::string killer = c.killedByLocalPlayer ? platform::NetworkClient::NickName() : "Bot_3";
    // The sender is the local player in every case, so the bot row shows that the kill is credited
    // by the killer's name and not by who sent the damage. 150 is more than the rival's health.
    rival->SyncDamage(150, killer, DamageCause::Player, glm::vec3(0.f), false, Club, Local(), nullptr);
    ASSERT_TRUE(rival->IsPlayerDead());
    // The max turns a negative reading into 0, so a property that was never written counts as no
    // kills.
    EXPECT_EQ(std::max(0, Property(Keys::KillsKey)), c.killedByLocalPlayer ? 1 : 0);
    EXPECT_EQ(engine::GameObject::Find("PlayerDeathIcon(Clone)") != nullptr, c.icon);
    EXPECT_TRUE(health->health > 0.f && !health->IsPlayerDead()) << "the local player is untouched";
    // A tenth of a second past the show time, so the icon must be gone; for an enemy there was
    // none to begin with.
    RunSeconds(rival->DeathIconShowTime + 0.1f);
    EXPECT_EQ(engine::GameObject::Find("PlayerDeathIcon(Clone)"), nullptr) << "shown for DeathIconShowTime";
    for (const std::string& problem : Problems()) ADD_FAILURE() << problem;
}

// The kill and the icon are independent: an enemy gives a kill without an icon, a mate killed by a
// bot gives an icon without a kill.
INSTANTIATE_TEST_SUITE_P(Deaths, RivalDeath,
                         ::testing::Values(RivalDeathCase{"TeamMateKilledByMe", Team::Team1, true, true},
                                           RivalDeathCase{"EnemyKilledByMe", Team::Team2, true, false},
                                           RivalDeathCase{"TeamMateKilledByABot", Team::Team1, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace playertest
