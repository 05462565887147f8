#pragma once
// The kit's match enumerations (integer values as stored in room properties and data).
#include <optional>
#include <string>

enum class GameMode { TDM = 0, FFA = 1, CTF = 2, SND = 3, CP = 4, GR = 5, LSM = 6, ELIM = 7, DM = 8, AgainstAI = 9, CDM = 10, BRAWLER = 11 };
enum class MatchState { Starting = 0, Playing = 1, Waiting = 2, Finishing = 3 };
enum class Team { None = 0, Team1 = 1, Team2 = 2, All = 3, AI = 4 };
enum class RoundStyle { Rounds = 0, OneMacht = 1 };
enum class RoomTimeState { None = 0, Started = 1, Countdown = 2, Waiting = 3 };

// The enumeration names ("BRAWLER", "Team1"), as the room properties carry them.
const char* GameModeName(GameMode mode);
std::optional<GameMode> GameModeFromName(const std::string& name);
const char* TeamName(Team team);
