// The kit roster: team seats, its own bot spawning and respawning, the statistics records
// and their wire text from the room master, humans taking bots' seats, and the bot names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/AIRegistration.h"
#include "ai/BotNames.h"
#include "ai/BotStatsWire.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

namespace {

// One frame is 1/64 s, a value a float holds exactly, so the step itself brings no rounding into
// the run.
constexpr float kStep = 1.f / 64.f;
using Stats = kv_AIMananger::BotsStats;

// The arguments after the name follow the field order of the wire text, so Record("Bot_0", 1, 0,
// 50, Team::AI, 1001) reads like the piece "Bot_0,1,0,50,4,1001". Whole records can then be
// assigned to the roster or compared with ==.
Stats Record(const std::string& name, int kills, int deaths, int score, Team team, int view) {
    Stats s;
    s.Name = name;
    s.Kills = kills;
    s.Deaths = deaths;
    s.Score = score;
    s.Team = team;
    s.ViewID = view;
    return s;
}

// The fixture prepares an offline team deathmatch room with bots switched on, a template maker
// that assembles a bot from its components, and a game manager. The roster is left out of SetUp
// because it counts the spawn points when it starts: a test first calls SpawnPoint for each point
// it wants and then MakeRoster.
class KitRoster : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        // A constant seed makes the random draws repeat from run to run, so a failure can be
        // reproduced.
        engine::Random::InitState(3);
        // The game texts table's names, as the game installs them.
        MatchHooks::BotFirstNames() = [] {
            // The names run from Name0 to Name86. The first test relies on the count of 87, and on
            // 84 being left once three bots have drawn theirs.
            std::vector<std::string> names;
            for (int i = 0; i < 87; ++i) names.push_back("Name" + std::to_string(i));
            return names;
        };
        kv_GameData::Unload();
        // A failed ASSERT returns from SetUp, so the lines below never reach through a null
        // instance.
        ASSERT_TRUE(kv_GameData::Instance());
        // The template names are saved before they are overwritten, because TearDown has to write
        // them back into the shared asset.
        botTeam1 = kv_GameData::Instance()->BotTeam1;
        botTeam2 = kv_GameData::Instance()->BotTeam2;
        // The two teams get different template names, so the entries in made tell for which team a
        // bot was requested.
        kv_GameData::Instance()->BotTeam1 = "KitBot1";
        kv_GameData::Instance()->BotTeam2 = "KitBot2";
        engine::Engine::Get().CreateScene("KitRoster", 0);
        platform::NetworkClient::SetOfflineMode(true);
        ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
        // The mode and the bots flag go in right after the room is created, so they already stand
        // in its properties when a test makes the roster.
        platform::NetworkClient::CurrentRoom()->SetCustomProperties(
            {{PropertiesKeys::GameModeKey, std::string("TDM")}, {PropertiesKeys::WithBotsKey, true}});
        // The maker logs each requested template name and builds the bot by hand. It captures this
        // fixture, so it must be taken out again before the fixture goes away. The rotation is
        // ignored, which leaves the position as the one part of a spawn point that a test can
        // check.
        platform::NetworkClient::SetTemplateMaker([this](const std::string& name, const glm::vec3& at, const glm::quat&) {
            made.push_back(name);
            auto* go = engine::Engine::Get().CreateGameObject(name);
            go->transform()->SetPosition(at);
            go->AddComponent<platform::NetworkView>();
            go->AddComponent<kv_AIShooterHealth>();
            go->AddComponent<kv_FighterBrainBT>();
            // The agent is added last, so the view, health and brain are already on the object
            // when it appears.
            go->AddComponent<kv_AIShooterAgent>();
            return go;
        });
        // SpawnPoint registers through this manager, so it has to exist before a test places its
        // first point.
        gameManager = engine::Engine::Get().CreateGameObject("GameManager")->AddComponent<kv_GameManager>();
    }
    void TearDown() override {
        // An empty maker replaces the lambda first, because the lambda points into this fixture.
        platform::NetworkClient::SetTemplateMaker({});
        kv_GameData::Instance()->BotTeam1 = botTeam1; // the loaded asset is shared
        kv_GameData::Instance()->BotTeam2 = botTeam2;
        kv_GameData::Unload();
        engine::Engine::Reset();
    }

    // The team given here decides what the point is for. A Team::AI point adds one bot at the
    // start, while a Team1 or Team2 point is a place where that team's bots come back.
    engine::Transform* SpawnPoint(Team team, glm::vec3 at) {
        auto* t = engine::Engine::Get().CreateGameObject("Spawn")->transform();
        t->SetPosition(at);
        gameManager->RegisterSpawnPoint(t, team);
        return t;
    }
    // The roster wakes with the spawn points in place and starts on the next frame.
    void MakeRoster() {
        roster = engine::Engine::Get().CreateGameObject("AIManager")->AddComponent<kv_AIMananger>();
        Frame();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine::Engine::Get().Step(kStep);
    }

    kv_GameManager* gameManager = nullptr;
    kv_AIMananger* roster = nullptr;
    // One entry per creation request, in order and with repeats, so its size counts the spawns and
    // an unchanged size proves that none took place.
    std::vector<std::string> made;
    std::string botTeam1, botTeam2;
};

TEST_F(KitRoster, MasterSeatsAndSpawnsOneTeam2BotPerAISpawnPoint) {
    for (int i = 0; i < 3; ++i) SpawnPoint(Team::AI, {static_cast<float>(i) * 4.f, 0.f, 10.f});
    MakeRoster();
    // The complete list is loaded again to set against the roster's own BotsNames, from which the
    // drawn names are gone.
    const std::vector<std::string> allNames = BotNames::Load();
    ASSERT_EQ(allNames.size(), 87u);
    EXPECT_TRUE(roster->BotsActive);
    EXPECT_EQ(roster->NumberOfBots, 3);
    // These two sizes are asserted rather than expected because the loop below indexes both lists
    // up to 2.
    ASSERT_EQ(roster->Team2PlayersSlots.size(), 3u);
    ASSERT_EQ(roster->AllBots.size(), 3u);
    EXPECT_EQ(made, (std::vector<std::string>{"KitBot2", "KitBot2", "KitBot2"}));
    std::set<std::string> names;
    for (size_t i = 0; i < 3; ++i) {
        kv_AIShooterAgent* bot = roster->AllBots[i].get();
        const std::string& name = bot->AIName();
        ASSERT_TRUE(name.starts_with("BOT ")) << name;
        // This cuts the four characters of "BOT " off, so that "BOT Name12" is looked up as
        // "Name12".
        const std::string given = name.substr(4);
        EXPECT_NE(std::find(allNames.begin(), allNames.end(), given), allNames.end()) << name;
        EXPECT_EQ(std::find(roster->BotsNames.begin(), roster->BotsNames.end(), given), roster->BotsNames.end())
            << "a given name leaves the list";
        // A set swallows duplicates, so a size of 3 after the loop means three different names.
        names.insert(name);
        EXPECT_EQ(bot->AITeam, Team::Team2);
        EXPECT_EQ(bot->gameObject()->name, name);
        // Seat, record and bot share the index i, since each spawn fills the next entry of each
        // list.
        EXPECT_EQ(roster->Team2PlayersSlots[i].Bot, name);
        EXPECT_EQ(roster->BotsStatistics[i].Name, name);
        EXPECT_EQ(roster->BotsStatistics[i].Team, Team::Team2);
        // The view's ID links a record to its living bot, and GetBot finds the agent by the same
        // number.
        EXPECT_EQ(roster->BotsStatistics[i].ViewID, bot->networkView()->ViewID);
        EXPECT_EQ(roster->GetBot(bot->networkView()->ViewID), bot);
    }
    EXPECT_EQ(names.size(), 3u) << "each bot gets a different name";
    EXPECT_EQ(roster->BotsNames.size(), 84u);
    // A bot needs a seat with neither a player nor a bot in it, and here each of the three holds a
    // bot. A human only needs a seat without another human, so the same seats still count as open
    // for one.
    EXPECT_FALSE(roster->hasSpaceInTeamForBot(Team::Team2));
    EXPECT_TRUE(roster->hasSpaceInTeam(Team::Team2)) << "no human sits there yet";
    // An ID that belongs to no bot gives null, so callers have to check the result.
    EXPECT_EQ(roster->GetBot(-5), nullptr);
}

// The number of bots comes from the AI spawn points. The room's bots flag is on here, yet with no
// such point there are no seats, no records and no calls to the template maker.
TEST_F(KitRoster, WithoutAISpawnPointsNothingSpawns) {
    MakeRoster();
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(roster->AllBots.empty());
    EXPECT_TRUE(roster->Team2PlayersSlots.empty());
    EXPECT_TRUE(roster->BotsStatistics.empty());
}

TEST_F(KitRoster, ARespawningBotKeepsItsNameUnlessAHumanTookItsSeat) {
    SpawnPoint(Team::AI, {0, 0, 10});
    SpawnPoint(Team::AI, {4, 0, 10});
    // The team's point lies at z = -10 and the AI points at z = 10, so the position of a respawned
    // bot shows which kind of point was used.
    SpawnPoint(Team::Team2, {0, 0, -10});
    MakeRoster();
    ASSERT_EQ(roster->AllBots.size(), 2u);
    engine::Ref<kv_AIShooterAgent> first = roster->AllBots[0].get();
    engine::Ref<kv_AIShooterAgent> second = roster->AllBots[1].get();
    // The names are copied as strings, so the comparisons below do not depend on the old agents.
    const std::string firstName = first->AIName(), secondName = second->AIName();

    // Passing an existing agent asks for a respawn: the new bot takes over its name, team and
    // record. The call does not take the old agent out of AllBots, so the list grows from 2 to 3
    // with the new bot at the back.
    roster->SpawnBot(first.get(), Team::Team2);
    ASSERT_EQ(roster->AllBots.size(), 3u);
    kv_AIShooterAgent* again = roster->AllBots.back().get();
    EXPECT_EQ(again->AIName(), firstName);
    EXPECT_EQ(again->AITeam, Team::Team2);
    EXPECT_EQ(again->transform()->position(), glm::vec3(0, 0, -10)) << "the team's spawn point";
    EXPECT_EQ(roster->BotsStatistics.size(), 2u) << "the record is kept, not doubled";
    EXPECT_EQ(roster->BotsStatistics[0].ViewID, again->networkView()->ViewID) << "its view reported at wake";

    // A seat is a pair of player name and bot name. Writing a human over the second bot's entry
    // removes that bot's name from the seats, so its next respawn finds no place of its own.
    roster->Team2PlayersSlots[1] = {"Human", ""};
    const size_t before = made.size();
    roster->SpawnBot(second.get(), Team::Team2);
    EXPECT_EQ(made.size(), before) << "nothing spawned";
    // The refused respawn also drops the record, taking the list from 2 to 1, so a bot that will
    // not return does not linger in the statistics.
    ASSERT_EQ(roster->BotsStatistics.size(), 1u);
    EXPECT_EQ(roster->BotsStatistics[0].Name, firstName) << "the replaced bot's record is removed";
}

TEST_F(KitRoster, NamesRunningOutGiveUniqueNumberedNames) {
    // This is a Team2 point and not an AI point, so the roster starts without bots and the three
    // records counted below come from the calls in this test.
    SpawnPoint(Team::Team2, {0, 0, 0});
    MakeRoster();
    roster->BotsNames.clear();
    // No seats were set up at the start, so three empty ones are made by hand. Without a free seat
    // the spawns would be turned away.
    roster->Team2PlayersSlots.assign(3, {});
    // A null agent asks for a brand-new bot, which has no earlier name to keep and must be given
    // one although the list is empty.
    for (int i = 0; i < 3; ++i) roster->SpawnBot(nullptr, Team::Team2);
    ASSERT_EQ(roster->BotsStatistics.size(), 3u);
    std::set<std::string> names;
    for (const Stats& s : roster->BotsStatistics) {
        EXPECT_TRUE(s.Name.starts_with("BOT ")) << s.Name;
        names.insert(s.Name);
    }
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(KitRoster, ABotWithoutATemplateIsReportedAndNothingIsRecorded) {
    SpawnPoint(Team::AI, {0, 0, 0});
    // This replaces the fixture's maker and must happen before MakeRoster, because the roster
    // spawns in its first frame. The cast gives the lambda a GameObject pointer as its return type
    // instead of nullptr_t.
    platform::NetworkClient::SetTemplateMaker([](const std::string&, const glm::vec3&, const glm::quat&) {
        return static_cast<engine::GameObject*>(nullptr);
    });
    // Old messages are cleared so that the text found below can only come from this roster's
    // start.
    engine::Debug::ClearCapture();
    MakeRoster();
    EXPECT_TRUE(roster->AllBots.empty());
    EXPECT_TRUE(roster->BotsStatistics.empty());
    EXPECT_TRUE(engine::Debug::CapturedContains("could not create a bot from the template 'KitBot2'"));
}

TEST_F(KitRoster, SeatsInTeamModes) {
    // With no spawn points the roster starts with empty lists, so the test can choose the number
    // of bots and lay out the seats itself.
    MakeRoster();
    // The odd number shows the rounding: 5 bots over two teams give 5 / 2 = 2 seats each, and the
    // fifth gets none.
    roster->NumberOfBots = 5;
    roster->SetUpSlots();
    EXPECT_EQ(roster->Team1PlayersSlots.size(), 2u);
    EXPECT_EQ(roster->Team2PlayersSlots.size(), 2u);
    EXPECT_TRUE(roster->hasSpaceInTeamForBot(Team::Team1));
    EXPECT_TRUE(roster->CheckPlayerSlot(nullptr, Team::AI)) << "teams other than Team1 and Team2 always pass";
    // One seat has a human and the other a bot, so none is empty for a further bot, but a human
    // can still displace "BOT Corvin".
    roster->Team1PlayersSlots = {{"Human", ""}, {"", "BOT Corvin"}};
    EXPECT_FALSE(roster->hasSpaceInTeamForBot(Team::Team1));
    EXPECT_TRUE(roster->hasSpaceInTeam(Team::Team1));
    // The seat now names both a player and a bot. The player decides, so the team is full for
    // humans too.
    roster->Team1PlayersSlots[1].Player = "Other";
    EXPECT_FALSE(roster->hasSpaceInTeam(Team::Team1));
}

TEST_F(KitRoster, AHumanJoiningATeamTakesABotsSeat) {
    SpawnPoint(Team::AI, {0, 0, 10});
    SpawnPoint(Team::AI, {4, 0, 10});
    MakeRoster();
    ASSERT_EQ(roster->AllBots.size(), 2u);
    engine::Ref<kv_AIShooterAgent> replaced = roster->AllBots[0].get();
    const std::string replacedName = replaced->AIName();
    // The nickname is set before the team, because joining writes the name into the seat.
    platform::NetworkClient::SetNickName("Hero");
    // Changing the team property seats the player within this call, and the checks below run
    // without a frame in between.
    platform::NetworkClient::LocalPlayer()->SetCustomProperties({{PropertiesKeys::TeamKey, std::string("Team2")}});
    EXPECT_EQ(roster->Team2PlayersSlots[0].Player, "Hero");
    EXPECT_EQ(roster->Team2PlayersSlots[0].Bot, "");
    ASSERT_EQ(roster->BotsStatistics.size(), 1u);
    EXPECT_NE(roster->BotsStatistics[0].Name, replacedName);
    EXPECT_TRUE(roster->isMasterAlredyInTeam);
    EXPECT_EQ(roster->AllBots.size(), 1u) << "the master's seat: its bot leaves at once";
    // The bot has already left AllBots, but its object is gone only after another frame. The Ref
    // then reads as empty, which a raw pointer could not show.
    Frame();
    EXPECT_FALSE(replaced);
    // The same player again changes nothing.
    platform::NetworkClient::LocalPlayer()->SetCustomProperties({{PropertiesKeys::TeamKey, std::string("Team2")}});
    // The player already sits in seat 0. Taking a second seat here would cost the remaining bot
    // its place.
    EXPECT_EQ(roster->Team2PlayersSlots[1].Player, "");
    EXPECT_EQ(roster->AllBots.size(), 1u);
}

TEST_F(KitRoster, KillsAndDeathsCountOnTheRecords) {
    MakeRoster();
    // Kills and deaths are booked by name on the records, so no living bots are needed behind
    // them.
    roster->BotsStatistics = {Record("BOT A", 0, 0, 0, Team::Team1, 1), Record("BOT B", 0, 0, 0, Team::Team2, 2)};
    // The reward is read from the game data, so retuning the score does not break the test.
    const int perKill = kv_GameData::Instance()->ScoreReward.ScorePerKill;
    roster->SetBotKill("BOT B");
    roster->SetBotKill("BOT B");
    roster->SetBotDeath("BOT A");
    // An unknown name must change nothing, which the exact counts below confirm.
    roster->SetBotKill("nobody");
    EXPECT_EQ(roster->BotsStatistics[1].Kills, 2);
    EXPECT_EQ(roster->BotsStatistics[1].Score, 2 * perKill);
    EXPECT_EQ(roster->BotsStatistics[0].Deaths, 1);
    EXPECT_EQ(roster->GetBotWithMoreKills().Name, "BOT B");
}

TEST_F(KitRoster, BotWithMoreKills) {
    MakeRoster();
    // The result is a record by value, so an empty list is reported through the name "None" and
    // not through a null.
    const Stats none = roster->GetBotWithMoreKills();
    EXPECT_EQ(none.Name, "None");
    EXPECT_EQ(none.Kills, 0);
    EXPECT_EQ(none.Team, Team::None);
    // BOT A has three deaths and BOT B has none, yet A is chosen: deaths do not break a tie, the
    // position in the list does.
    roster->BotsStatistics = {Record("BOT A", 0, 3, 0, Team::Team1, 1), Record("BOT B", 0, 0, 0, Team::Team2, 2)};
    EXPECT_EQ(roster->GetBotWithMoreKills().Name, "BOT A") << "all at 0 kills: the first";
    // BOT C and BOT D both have 4 kills. A later record has to have more kills, not as many, to
    // replace the one found so far.
    roster->BotsStatistics.push_back(Record("BOT C", 4, 0, 0, Team::Team2, 3));
    roster->BotsStatistics.push_back(Record("BOT D", 4, 0, 0, Team::Team1, 4));
    EXPECT_EQ(roster->GetBotWithMoreKills().Name, "BOT C") << "ties: the first";
}

TEST_F(KitRoster, SyncBotStatAppliesTheMastersChanges) {
    MakeRoster();
    roster->BotsStatistics = {Record("BOT A", 0, 0, 0, Team::Team1, 1), Record("BOT B", 0, 0, 0, Team::Team2, 2)};
    std::vector<Stats> updates;
    // The callback is kept in a variable because Remove needs the same one again. It writes to a
    // local vector while the event is static, so it must be removed before the test returns.
    Velqo::Framework::Events::Callback<const Stats&> heard{[&](const Stats& s) { updates.push_back(s); }};
    kv_AIMananger::OnBotStatUpdate.Add(heard);
    using C = kv_AIMananger::BotStatCommand;
    // This one goes through the method's network name with loose arguments, where the command
    // travels as a byte. The calls below use the method directly.
    roster->CallMethod(kv_AIMananger::SyncBotStatMethod, {std::string("BOT A"), 0, static_cast<std::uint8_t>(C::Kill)});
    roster->SyncBotStat("BOT A", 0, C::Death);
    roster->SyncBotStat("BOT B", 77, C::View);
    roster->SyncBotStat("nobody", 5, C::View);
    EXPECT_EQ(roster->BotsStatistics[0].Kills, 1);
    EXPECT_EQ(roster->BotsStatistics[0].Score, kv_GameData::Instance()->ScoreReward.ScorePerKill);
    EXPECT_EQ(roster->BotsStatistics[0].Deaths, 1);
    EXPECT_EQ(roster->BotsStatistics[1].ViewID, 77);
    // Four changes were sent but one event is heard: the kill and the death raise none, and
    // neither does a view for an unknown name.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].Name, "BOT B");
    // Removing BOT A moves BOT B from index 1 to 0.
    roster->SyncBotStat("BOT A", 0, C::Remove);
    ASSERT_EQ(roster->BotsStatistics.size(), 1u);
    EXPECT_EQ(roster->BotsStatistics[0].Name, "BOT B");
    kv_AIMananger::OnBotStatUpdate.Remove(heard);
}

TEST(BotStatsWireText, RecordsRoundTripThroughTheWireText) {
    const std::vector<Stats> two = {Record("Bot_0", 1, 0, 50, Team::AI, 1001), Record("Bot_1", 0, 2, 0, Team::Team2, 1002)};
    const std::string text = BotStatsWire::Compile(two);
    // The fields are name, kills, deaths, score, team number and view ID. Each record ends with a
    // bar, the last one included. Team::AI is written as 4 and Team::Team2 as 2.
    EXPECT_EQ(text, "Bot_0,1,0,50,4,1001|Bot_1,0,2,0,2,1002|");
    EXPECT_EQ(BotStatsWire::Parse(text), two);
    EXPECT_EQ(BotStatsWire::Compile({}), "");
    EXPECT_TRUE(BotStatsWire::Parse("").empty());
}

TEST(BotStatsWireText, MalformedPiecesAreSkipped) {
    struct Case {
        const char* text;
        size_t kept;
        int skipped;
    };
    // An empty piece between two bars is passed over without being counted as skipped, unlike a
    // piece with wrong content. In the last case "junk" counts as one skipped piece while its
    // neighbours survive, and Bot_2 shows that team 0 is accepted.
    const std::vector<Case> cases = {
        {"Bot_0,1,0,50,4,1001||Bot_1,0,2,0,2,1002", 2, 0}, // empty pieces and a last entry without its bar
        {"Bot_0,1,0,50,4|", 0, 1},                        // five fields
        {"Bot_0,1,0,50,4,1001,9|", 0, 1},                 // seven fields
        {"Bot_0,one,0,50,4,1001|", 0, 1},                 // not an integer
        {"Bot_0,1,0,50,4,10x|", 0, 1},                    // trailing text
        {"Bot_0,1,0,,4,1001|", 0, 1},                     // an empty number
        {"Bot_0,1,0,50,5,1001|", 0, 1},                   // team past AI
        {"Bot_0,1,0,50,-1,1001|", 0, 1},                  // team below None
        {"Bot_0,99999999999,0,50,4,1001|", 0, 1},         // out of range
        {"Bot_0,1,0,50,4,1001|junk|Bot_2,0,0,0,0,7|", 2, 1},
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that Parse writes the count even when it skipped nothing.
        int skipped = -1;
        EXPECT_EQ(BotStatsWire::Parse(c.text, &skipped).size(), c.kept) << c.text;
        EXPECT_EQ(skipped, c.skipped) << c.text;
    }
}

TEST_F(KitRoster, AllStatsFromTheMasterRebuildTheListEvenWhenEveryPieceIsBad) {
    MakeRoster();
    std::vector<size_t> received;
    Velqo::Framework::Events::Callback<const std::vector<Stats>&> heard{
        [&](const std::vector<Stats>& list) { received.push_back(list.size()); }};
    // The callback refers to the local vector and the event is static, so it is removed again
    // before the test ends.
    kv_AIMananger::OnMaterStatsReceived.Add(heard);
    // This record must vanish, because the master's text replaces the list and is not merged into
    // it.
    roster->BotsStatistics = {Record("Old", 0, 0, 0, Team::Team1, 9)};
    engine::Debug::ClearCapture();
    roster->CallMethod(kv_AIMananger::SyncAllBotsStatsMethod, {std::string("Bot_0,1,0,50,4,1001|Bot_1,0,2,0,4,1002|")});
    ASSERT_EQ(roster->BotsStatistics.size(), 2u);
    EXPECT_EQ(roster->BotsStatistics[1], Record("Bot_1", 0, 2, 0, Team::AI, 1002));
    EXPECT_TRUE(engine::Debug::CapturedContains("Received bot info count: 2"));
    EXPECT_TRUE(roster->hasMasterInfo);

    // The flag is lowered so that the next call has to raise it by itself, even though its text
    // yields no record.
    roster->hasMasterInfo = false;
    // The pieces have two and three fields, so both are dropped and the list ends up empty instead
    // of keeping the two records from before.
    roster->SyncAllBotsStats("x,y|1,2,3|");
    EXPECT_TRUE(roster->BotsStatistics.empty());
    EXPECT_TRUE(engine::Debug::CapturedContains("Received bot info count: 0"));
    EXPECT_TRUE(roster->hasMasterInfo);
    roster->SyncAllBotsStats("");
    EXPECT_EQ(received, (std::vector<size_t>{2, 0, 0})) << "the event is raised every time";
    kv_AIMananger::OnMaterStatsReceived.Remove(heard);
    EXPECT_EQ(roster->GetCompiledBotsData(), "");
}

TEST_F(KitRoster, OtherBotsAreTheLivingBotsOfOtherTeams) {
    SpawnPoint(Team::AI, {0, 0, 10});
    SpawnPoint(Team::AI, {4, 0, 10});
    SpawnPoint(Team::AI, {8, 0, 10});
    MakeRoster();
    ASSERT_EQ(roster->AllBots.size(), 3u);
    kv_AIShooterAgent* asking = roster->AllBots[0].get();
    kv_AIShooterAgent* enemy = roster->AllBots[1].get();
    kv_AIShooterAgent* dead = roster->AllBots[2].get();
    // The three bots start in Team2. Moving two of them to Team1 gives the first one a living and
    // a dead opponent.
    enemy->AITeam = Team::Team1;
    dead->AITeam = Team::Team1;
    // Death is read from the object's name, so adding the suffix is enough to make this bot count
    // as dead.
    dead->gameObject()->name += kv_AIShooterAgent::DieSuffix;
    EXPECT_EQ(roster->GetOtherBots(asking->transform(), Team::Team2), std::vector<engine::Transform*>{enemy->transform()});
    // The asking bot is itself in Team2, so the team check alone would list it here. It is left
    // out because it is the one asking.
    EXPECT_TRUE(roster->GetOtherBots(asking->transform(), Team::Team1).empty()) << "its own team and itself are left out";
}

TEST(BotNamesAsset, OnlyUsableNamesAreKept) {
    // Eight entries give two names and six errors: a number, an empty text, a comma, a bar, a
    // repeated name and one that is too long. Comma and bar are the separators of the wire text,
    // so a name containing them would break a record apart.
    const auto json = engine::Json::parse(R"({"RandomNames": ["Corvin", 7, "", "Ma,elle", "To|biah", "Corvin",
        "ThisNameIsFarTooLongToBeAFirstNameOfABot", "Wren"]})");
    std::vector<std::string> errors;
    EXPECT_EQ(BotNames::FromJson(json, &errors), (std::vector<std::string>{"Corvin", "Wren"}));
    EXPECT_EQ(errors.size(), 6u);
    errors.clear();
    // A text where the list belongs counts as a single error for the whole entry.
    EXPECT_TRUE(BotNames::FromJson(engine::Json::parse(R"({"RandomNames": "Corvin"})"), &errors).empty());
    EXPECT_EQ(errors.size(), 1u);
    // The error list is optional, and a document that is not an object gives no names.
    EXPECT_TRUE(BotNames::FromJson(engine::Json::parse("[]")).empty());
}

} // namespace
