#pragma once
// The kit's table of user-facing texts: game-mode names, HUD prompts, match, lobby and
// connection messages, option and statistic labels, the bots' first names and the addresses
// of the terms-of-use and privacy pages. Built once, on first use, from the texts below with
// the designer file "GameTexts" laid over them, and never changed after; other parts read
// the fields. "{0}".."{2}" are composite-format placeholders (Format); rich-text tags are
// passed to the text widgets as they are.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct kv_GameTexts {
    // game-mode names
    std::string Players = "Players";
    std::string TDM = "Team Death Match";
    std::string FFA = "Free For All";
    std::string CTF = "Capture The Flag";
    std::string SND = "Search And Destroy";
    std::string CP = "Cover Point";
    std::string GR = "Gun Race";
    std::string LSM = "Last Man Standing";
    std::string ELIM = "Elimination";

    // pick-ups and HUD
    std::string PickUpMedicalKit = "Pick up medical kit";
    std::string PickUpAmmoKit = "Pick up Ammo";
    std::string PickUpWeapon = "Press [E] for pick up <color=#70ABFF>{0}</color>";
    std::string PickUpWeaponEquipped = "<color=#70ABFF>{0}</color> is already equipped.";
    std::string PlayerStart = "PLAYER STAR:\n<size=9><color=black>{0}</color></size>";
    std::string RespawnIn = "RESPAWN IN: {0}";
    std::string Spectating = "Spectating";
    std::string KillingInAction = "KILLED IN ACTION";

    // kill feed and match messages
    std::string Killed = "Killed";
    std::string HeadShot = "HeadShot!";
    std::string JoinedInMatch = "Joined in the match";
    std::string LeftOfMatch = "Left of match";
    std::string CommittedSuicide = "Has committed suicide";
    std::string DeathByFall = "Death by Fall";
    std::string KilledEnemy = "Killed Enemy";
    std::string HeatShotBonus = "HeadShot Bonus";
    std::string JoinIn = "Join in ";
    std::string GRPlayerWinning = "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>";
    std::string NoLimit = "No Limit";
    std::string ServerMesagge = "[Server]";
    std::string OpenChatStart = "[Server]: Press 'T' or 'Y' for open chat box";
    std::string NoOneWonName = "No One";
    std::string AFKWarning = "You are AFK, you will be kicked in: {0}";
    std::string FinalOneMatch = "Return to Lobby in";
    std::string FinalRounds = "Next Round in";
    std::string FinalWinner = "Won this round!";
    std::string CaptureTheFlag = "Has capture Flag";
    std::string ObtainedFlag = "Obtained at the {0} flag";
    std::string CoverPointTime = "TAKING POINT IN: <b>{0}</b>";
    std::string KickConfirmation = "{0} HAS BEEN KICKED!";
    std::string KickFailed = "{0} HAS NOT BEEN KICKED!";
    std::string VoteBy = "VOTE BY: {0}";
    std::string KickQuestion = "KICK '{0}'?";
    std::string YouVote = "YOU VOTE {0}";

    // lobby, rooms and connection
    std::string NoRoomsCreated = "THERE ARE NOT ROOMS CREATED YET, CREATE ONE TO PLAY.";
    std::string Spectators = "<b>{0}</b> SPECTATORS";
    std::string WaitingPlayers = "WAITING FOR PLAYERS <b>{0} OF {1}</b>";
    std::string LoadingLocalContent = "LOADING LOCAL GAME CONTENT...";
    std::string ConnectingToGameServer = "CONNECTING TO VELQO SERVER...";
    std::string DisconnectCause = "OOPS! COULD NOT CONNECT TO THE SERVER.\n<b>CAUSE:</b> {0}";
    std::string StartingOfflineRoom = "Starting Offline Room";
    std::string RoomsCreated = "<b>ROOMS CREATED:</b> {0}";
    std::string PlayersOnline = "<b>PLAYERS ONLINE:</b> {0}";
    std::string PlayersPlaying = "<b>PLAYERS PLAYING:</b> {0}";
    std::string PlayersInLobby = "<b>PLAYERS IN LOBBY:</b> {0}";

    // weapon fire types and options
    std::string FireTypeAuto = "AUTO";
    std::string FireTypeSemi = "SEMI";
    std::string FireTypeSingle = "SINGLE";
    // Anisotropic filtering modes 0, 1 and 2.
    std::vector<std::string> AntiStropicOptions{"Disable", "Enable", "Force Enable"};

    // statistic labels
    std::string Kills = "Kills";
    std::string Deaths = "Deaths";
    std::string Score = "Score";
    std::string TimePlayed = "Time Played";
    std::string WinMatch = "Win Match: +{0}";
    std::string TotalScore = "Total Score";

    // The bots' first names (the roster picks from them): RandomNamesCount capitalised
    // words of 2 to 9 letters.
    static constexpr size_t RandomNamesCount = 87;
    std::vector<std::string> RandomNames;

    // The pages the terms popup and the settings screen open in the system browser (http or
    // https addresses; designer settings).
    std::string ToS_URL;
    std::string PrivacyPolicy_URL;

    kv_GameTexts();

    // The table of this run: built on first use and kept until Unload.
    static const kv_GameTexts& Get();
    // Forgets the table; the next Get builds it again (a test that changes the data root).
    static void Unload();

    // A text field by its field name ("DisconnectCause"); the name itself for a name the
    // table has no text field of.
    static std::string Text(const std::string& field);
    // Whether the table has a text field of that name.
    static bool HasText(const std::string& field);

    // The code's texts with `file` laid over them. A field of the wrong kind, an unknown
    // field, a name list that is not RandomNamesCount plain names, an option list that is
    // not three entries and an address that is not http(s) keep the code's value; each is
    // named in `problems`.
    static kv_GameTexts FromJson(const nlohmann::json& file, std::vector<std::string>* problems);

    // Composite formatting: "{n}" becomes args[n]; "{{" and "}}" stand for braces; a
    // placeholder without an argument stays as written.
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);
};
