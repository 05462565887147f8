// Player health: spawn protection, damage statistics, the tutorial floor and death.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetworkClient.h"
#include "player/kv_PlayerHealthManager.h"

namespace playertest {
namespace {

using platform::GetProperty;

class PlayerHealth : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        platform::NetworkClient::CreateRoom("test");
        platform::NetworkClient::CurrentRoom()->SetCustomProperties({{"rGm", std::string("BRAWLER")}});
        health = player->AddComponent<kv_PlayerHealthManager>();
        Run(0.1f);
    }
    void Hit(int damage) {
        kv_PlayerHealthManager::DamageData e;
        e.Damage = damage;
        e.From = "Enemy";
        e.Cause = kv_PlayerHealthManager::DamageCause::Bot;
        health->GetDamage(e, std::nullopt);
    }
    int Property(const char* key) const {
        return GetProperty<int>(platform::NetworkClient::LocalPlayer()->CustomProperties(), key, -1);
    }
    kv_PlayerHealthManager* health = nullptr;
};

TEST_F(PlayerHealth, HitsDuringSpawnProtectionChangeNothing) {
    Hit(30);
    EXPECT_FLOAT_EQ(health->health, 100.f);
    EXPECT_EQ(Property(PropertiesKeys::DamageTakenKey), -1);
    Run(5.f);
    EXPECT_EQ(health->protecTime, 0);
    Hit(30);
    EXPECT_FLOAT_EQ(health->health, 70.f);
}

TEST_F(PlayerHealth, AHitAddsToDamageTakenAndResetsTheStreak) {
    platform::NetworkClient::LocalPlayer()->SetCustomProperties(
        {{PropertiesKeys::DamageDealtKey, 40}, {PropertiesKeys::HitStreakCounterKey, 6}});
    Run(5.f);
    Hit(10);
    Hit(15);
    EXPECT_EQ(Property(PropertiesKeys::DamageTakenKey), 25);
    EXPECT_EQ(Property(PropertiesKeys::HitStreakCounterKey), 0);
    EXPECT_EQ(Property(PropertiesKeys::DamageDealtKey), 40);
}

TEST_F(PlayerHealth, ALethalHitKillsAndRemovesTheCharacter) {
    int deaths = 0;
    kv_EventHandler::onLocalPlayerDeath.Add({pum, [&] { ++deaths; }});
    Run(5.f);
    Hit(120);
    EXPECT_TRUE(health->IsPlayerDead());
    EXPECT_FLOAT_EQ(health->health, 0.f);
    EXPECT_EQ(deaths, 1);
    Hit(10); // the dead take no more hits
    EXPECT_EQ(deaths, 1);
    Run(0.3f);
    EXPECT_EQ(engine::GameObject::Find("Player"), nullptr);
}

} // namespace
} // namespace playertest
