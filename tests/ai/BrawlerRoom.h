#pragma once
// The single-player room an enemy fights in: offline, in the melee game, with the local
// player's damage statistics at zero.
#include <gtest/gtest.h>

#include <string>

#include "framework/settings/PropertiesKeys.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetworkClient.h"

inline void OpenBrawlerRoomWithStatistics() {
    platform::NetworkClient::SetOfflineMode(true);
    ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
    platform::NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::GameModeKey, std::string("BRAWLER")}});
    platform::NetworkClient::LocalPlayer()->SetCustomProperties(
        {{PropertiesKeys::DamageDealtKey, 0}, {PropertiesKeys::HitStreakCounterKey, 0},
         {PropertiesKeys::HighestHitStreakKey, 0}});
}
