/*
 * Gives rooms, players, preferences and network events one shared set of compile-time names, plus
 * helpers that build composed keys and keep booleans in the preferences. The strings are the
 * lookup keys themselves, so data saved under a preference key is no longer found once its text
 * changes. Code that writes a key and code that reads it should both take it from here.
 */
#pragma once
// The constant key tables: room properties, room-player properties, preferences and
// network event codes.
#include <cstdint>
#include <string>

// Has static members only, so it is used without an instance.
struct PropertiesKeys {
    // room properties
    static constexpr const char* TimeRoomKey = "rTr";
    // The room keys share the prefix "r" and are kept to a few characters; a new one must differ
    // from all the others in this group.
    static constexpr const char* GameModeKey = "rGm";
    static constexpr const char* SceneNameKey = "rLn";
    static constexpr const char* CustomSceneName = "rCsn";
    static constexpr const char* RoomRoundKey = "rGpr";
    static constexpr const char* RoomGoal = "rG";
    static constexpr const char* TeamSelectionKey = "rAt";
    static constexpr const char* RoomFriendlyFire = "rFf";
    static constexpr const char* Team1Score = "rTs1";
    static constexpr const char* Team2Score = "rTs2";
    static constexpr const char* MaxPing = "rMp";
    static constexpr const char* RoomPassword = "rPsw";
    static constexpr const char* WithBotsKey = "rWb";
    // "rTs" is also the beginning of "rTs1" and "rTs2", so these keys must be compared whole, not
    // by prefix.
    static constexpr const char* TimeState = "rTs";

    // room-player properties
    static constexpr const char* TeamKey = "Team";
    static constexpr const char* KillsKey = "Kills";
    static constexpr const char* DeathsKey = "Deaths";
    static constexpr const char* ScoreKey = "Score";
    static constexpr const char* DamageDealtKey = "DamageDealt";
    static constexpr const char* DamageTakenKey = "DamageTaken";
    static constexpr const char* HitStreakCounterKey = "HitStreakCounter";
    static constexpr const char* HighestHitStreakKey = "HighestHitStreak";
    static constexpr const char* KickKey = "Kick";
    static constexpr const char* UserRole = "UserRole";
    // Starts with a small letter, unlike the other player keys; lookups by string depend on that
    // exact case.
    static constexpr const char* PlayerID = "playerID";
    static constexpr const char* WaitingState = "WaitingState";

    // preferences
    static constexpr const char* WeaponFov = "orvo.weapon.fov";
    static constexpr const char* Quality = "orvo.settings.quality";
    static constexpr const char* Aniso = "orvo.settings.aniso";
    static constexpr const char* Volume = "orvo.settings.volume";
    static constexpr const char* BackgroundVolume = "orvo.settings.backvolume";
    static constexpr const char* Sensitivity = "orvo.settings.sensitivity";
    // A separate entry whose name merely extends the Sensitivity key; writing one leaves the other
    // unchanged.
    static constexpr const char* SensitivityAim = "orvo.settings.sensitivity.aim";
    static constexpr const char* SSAO = "orvo.settings.ssao";
    static constexpr const char* FrameRate = "orvo.settings.framerate";
    static constexpr const char* InvertMouseVertical = "orvo.settings.imv";
    static constexpr const char* InvertMouseHorizontal = "orvo.settings.imh";
    static constexpr const char* MuteVoiceChat = "orvo.settings.mutevoicechat";
    static constexpr const char* PushToTalk = "orvo.settings.pushtotalk";
    static constexpr const char* PreferredRegion = "orvo.lobby.region";
    static constexpr const char* MotionBlur = "orvo.settings.motionb";
    // UserCoins() reads the name stored under this key and puts it in front of ".orvo.coins", so a
    // changed name leads to a different coin key.
    static constexpr const char* PlayerName = "orvo.game.username";
    static constexpr const char* RememberMe = "orvo.game.rememberme";
    static constexpr const char* FrameRateOption = "orvo.game.frop";

    // network event codes
    static constexpr uint8_t KickPlayerEvent = 101;
    // The codes run from 101 to 109 without repeats; a new event needs a value of its own that
    // fits in a uint8_t.
    static constexpr uint8_t WaitingPlayerReadyEvent = 102;
    static constexpr uint8_t WaitingInitialSyncEvent = 103;
    static constexpr uint8_t WaitingStartGame = 104;
    static constexpr uint8_t ChatEvent = 105;
    static constexpr uint8_t KillFeedEvent = 106;
    static constexpr uint8_t DemolitionEvent = 107;
    static constexpr uint8_t DMBombEvent = 108;
    static constexpr uint8_t KillStreakEvent = 109;

    // "<player name>.orvo.coins" for the stored player name; empty when no name is stored.
    static std::string UserCoins();
    // "<company>.<product>.<key>"
    static std::string GetUniqueKey(const std::string& key);
    // Uses the key exactly as given; it is not passed through GetUniqueKey.
    static bool GetBoolPrefs(const std::string& key, bool defaultValue);
    static void SetBoolPrefs(const std::string& key, bool value);
};
