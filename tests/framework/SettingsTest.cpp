// The settings asset: defaults, the shipped file, loading (at once and in the background),
// validation, weapon lookups, staff accounts, and the key tables' helpers.
#include <gtest/gtest.h>

#include <optional>

#include "MatchTestSupport.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/StaffPassword.h"
#include "framework/settings/kv_GameData.h"
#include "platform/prefs/PlayerPrefs.h"

using namespace engine;
using platform::PlayerPrefs;

namespace {

// kv_GameData, the resource cache, the preferences and the engine are static, process-wide state.
// SetUp clears them before each test, so a test begins with no settings held and no stored player
// values, whatever ran before it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        kv_GameData::Unload();
        Resources::ClearCache();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        kv_GameData::Unload();
        Resources::ClearCache();
        // The background load test installs a lambda that captures a local string by reference.
        // Left in place after the test, it would write to a dead variable on the next load.
        kv_GameData::NameFilterInitializer() = nullptr;
    }

    // Builds settings in memory, without any file. A weapon's id is its position in the list, so
    // the order of the pairs matters: {"Hands", "Club"} gives Hands id 0 and Club id 1. All fields
    // but name and kind keep their defaults.
    static kv_GameData WithWeapons(std::vector<std::pair<std::string, GunType>> weapons) {
        kv_GameData data;
        for (auto& [name, type] : weapons) {
            kv_GunInfo weapon;
            weapon.Name = name;
            weapon.Type = type;
            data.AllWeapons.push_back(weapon);
        }
        return data;
    }
};

// A component to run the background load on.
class Host : public Component {};

TEST_F(SettingsTest, ShippedFileChangesOnlyWhatTheGameShipsDifferently) {
    // There is no explicit load step: the first call of Instance() loads the asset, and later
    // calls return the same object.
    kv_GameData* data = kv_GameData::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->offlineMode);
    EXPECT_TRUE(data->enemyAttackTicketSystem);
    EXPECT_EQ(data->BrawlerModeDuration, 1200); // a round about as long as a good run through the level
    ASSERT_EQ(data->gameModes.size(), 1u);
    EXPECT_EQ(data->gameModes[0].gameMode, GameMode::BRAWLER);
    EXPECT_EQ(data->gameModes[0].onRoundStartedSpawn, GameModesEnabled::OnRoundStartedSpawn::SpawnAfterSelectTeam);
    // More than eight weapons are required so that the lookup of id 5 has its entry and the loop
    // from id 8 runs at least once; otherwise its checks would pass without testing anything.
    ASSERT_GT(data->AllWeapons.size(), 8u);
    EXPECT_EQ(data->GetWeapon(5)->Type, GunType::Knife);
    for (size_t id = 8; id < data->AllWeapons.size(); ++id) {
        const GunType t = data->AllWeapons[id].Type;
        EXPECT_TRUE(t == GunType::Danda || t == GunType::Axe || t == GunType::Pipe) << id;
        EXPECT_TRUE(data->AllWeapons[id].DurabilitySystem) << id;
    }
    // Untouched defaults come from the type.
    EXPECT_EQ(data->MainMenuScene, "MainMenu");
    EXPECT_EQ(data->MaxNoOfWeaponSlots, 2);
    EXPECT_EQ(data->DefaultSettings.frameRateOptions, (std::vector<int>{30, 60, 120, 144, 200, 260, 0}));
    EXPECT_TRUE(data->Validate().empty());
    EXPECT_EQ(kv_GameData::Instance(), data); // loaded once
}

TEST_F(SettingsTest, BadFieldsAreNamedAndKeepTheirDefaults) {
    // The file written under this root is the one that Instance() reads below, in place of the
    // shipped settings.
    matchtest::DataRoot root;
    // Four separate mistakes: text where a number belongs, a field name the type lacks, a refused
    // value inside a nested object, and an unknown enum name. Instance() still returns the
    // settings, although the single weapon leaves no id 5; refusing such an asset is left to
    // Require().
    root.Write("GameData.json", R"({"BrawlerModeDuration": "long", "Unknown": 1,
                                   "DefaultSettings": {"defaultFrameRate": 9},
                                   "AllWeapons": [{"Name": "Club", "Type": "Stick"}]})");
    kv_GameData* data = kv_GameData::Instance();
    ASSERT_NE(data, nullptr);
    // 2700 is the default of the type. The shipped file says 1200, so this also shows that nothing
    // of the shipped file got in.
    EXPECT_EQ(data->BrawlerModeDuration, 2700);
    EXPECT_TRUE(Debug::CapturedContains("BrawlerModeDuration", LogType::Error, false));
    EXPECT_TRUE(Debug::CapturedContains("unknown field 'Unknown'", LogType::Error, false));
    EXPECT_TRUE(Debug::CapturedContains("unknown value 'Stick'", LogType::Error, false));
    // A nested field is reported by its dotted path from the root of the asset, so the message
    // leads straight to the entry.
    EXPECT_TRUE(Debug::CapturedContains("GameData: field 'DefaultSettings.defaultFrameRate'", LogType::Error, false));
}

// Require() returns a list of problems, empty when the asset is usable. When it reports a problem,
// no asset stays loaded.
TEST_F(SettingsTest, RequireSaysWhatMakesTheAssetUnusableAndHoldsNothingThen) {
    // Six weapons, bare hands (id 5) of kind Knife; each case changes one thing.
    const std::string others = R"({"Name": "B", "Type": "Pistol"}, {"Name": "C", "Type": "Pistol"},
        {"Name": "D", "Type": "Pistol"}, {"Name": "E", "Type": "Pistol"}, {"Name": "Hands", "Type": "Knife"}])";
    // The string above closes the array but doesn't open it, so a case can put its own first
    // weapon in front and still have six entries, with Hands at id 5. The unknown kind case does
    // so with X.
    const std::string weapons = R"([{"Name": "A", "Type": "Pistol"}, )" + others;
    // Only the iteration count is out of bounds here. 2147483647 still fits an int, so the entry
    // has to be refused by the range check and not by a failed parse.
    const std::string runawayStaff = "pbkdf2-sha256$2147483647$00112233445566778899aabbccddeeff$" + std::string(64, '0');
    struct Case {
        const char* name;
        std::optional<std::string> file; // none: no settings asset at all
        std::string problem;             // "" when the asset is usable
    };
    // Each expected text is a part of the message, not all of it. The 1e30 case is valid JSON but
    // no int: the range has to be tested before the conversion, since converting an out-of-range
    // floating value to int is undefined in C++.
    const std::vector<Case> cases = {
        {"usable", R"({"AllWeapons": )" + weapons + "}", ""},
        {"missing", std::nullopt, "no asset named 'GameData'"},
        {"not JSON", "{\"AllWeapons\": [", "GameData.json: malformed JSON"},
        {"no weapons", R"({"AllWeapons": []})", "field 'AllWeapons': the weapon list is empty"},
        {"no bare hands", R"({"AllWeapons": [{"Name": "A"}, {"Name": "B"}, {"Name": "C"}]})",
         "no bare-hands weapon at id 5 (the list has 3 weapons)"},
        {"unknown kind", R"({"AllWeapons": [{"Name": "X", "Type": 99}, )" + others + "}",
         "field 'AllWeapons[0].Type': unknown weapon kind 99"},
        {"integer too large", R"({"BrawlerModeDuration": 1e30, "AllWeapons": )" + weapons + "}",
         "field 'BrawlerModeDuration': 1e+30 is out of range (-2147483648 to 2147483647)"},
        {"runaway staff hash", R"({"GameTeam": [{"UserName": "Lead", "Password": ")" + runawayStaff +
                                   R"("}], "AllWeapons": )" + weapons + "}",
         "field 'GameTeam[0].Password': iteration count 2147483647 is outside 100000-1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so no file of the case before is found. A case without file
        // text writes nothing, which is how the asset comes to be missing.
        matchtest::DataRoot root;
        if (c.file) root.Write("GameData.json", *c.file);
        const std::vector<std::string> problems = kv_GameData::Require();
        if (c.problem.empty()) {
            // The streamed part is evaluated only when the check fails, and then the list has an
            // entry for front() to return.
            EXPECT_TRUE(problems.empty()) << problems.front();
            EXPECT_NE(kv_GameData::Instance(), nullptr);
            continue;
        }
        // Exactly one problem is expected: malformed JSON, for example, must not also be reported
        // as an empty weapon list.
        ASSERT_EQ(problems.size(), 1u) << problems.front();
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_FALSE(kv_GameData::isDataCached());
        kv_GameData::Unload();
    }
}

TEST_F(SettingsTest, ValidationNamesEachBrokenRule) {
    // Six weapons, so id 5 exists, but Hands is a Pistol and not a Knife. That breaks the rule on
    // the bare-hands kind without breaking the one on the list's length.
    kv_GameData data = WithWeapons({{"A", GunType::Pistol}, {"B", GunType::Pistol}, {"C", GunType::Pistol},
                                    {"D", GunType::Pistol}, {"E", GunType::Pistol}, {"Hands", GunType::Pistol}});
    data.BrawlerModeDuration = 0;
    data.MaxNoOfWeaponSlots = 0;
    // Durability keeps its default, which validation refuses once the durability system is
    // switched on. The error therefore names Durability and not the switch.
    data.AllWeapons[1].DurabilitySystem = true;
    // A new game mode comes with default goals, so they have to be cleared to break the rule.
    data.gameModes.emplace_back().GameGoalsOptions.clear();
    const auto errors = data.Validate();
    // Errors are compared by position, so the order counts too: the asset's own fields, then the
    // weapons by id, then the game modes.
    const std::vector<std::string> fields{"BrawlerModeDuration", "MaxNoOfWeaponSlots", "AllWeapons[1].Durability",
                                          "AllWeapons[5].Type", "gameModes[0].GameGoalsOptions"};
    ASSERT_EQ(errors.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_NE(errors[i].find("field '" + fields[i] + "'"), std::string::npos) << errors[i];
}

// Follows the caching and cached flags through a background load: caching from the start of the
// routine, cached after one engine step. The same call is then made with the asset already held.
TEST_F(SettingsTest, BackgroundLoadHoldsNothingUntilDoneThenInitialisesTheNameFilter) {
    std::string filterWords = "unset";
    kv_GameData::NameFilterInitializer() = [&](const std::string& asset) { filterWords = asset; };
    Engine::Get().CreateScene("S", 0);
    // The load is a routine and needs a component to run on; Host has no behaviour of its own.
    auto* host = CreateGameObject("Host")->AddComponent<Host>();
    host->StartRoutine(kv_GameData::AsyncLoadData());
    EXPECT_TRUE(kv_GameData::isCaching());
    EXPECT_EQ(kv_GameData::Instance(), nullptr); // no second, synchronous copy
    EXPECT_FALSE(kv_GameData::isDataCached());
    Engine::Get().Step(0.02f);
    EXPECT_FALSE(kv_GameData::isCaching());
    EXPECT_TRUE(kv_GameData::isDataCached());
    ASSERT_NE(kv_GameData::Instance(), nullptr);
    EXPECT_EQ(filterWords, "PlayerNameWords"); // the shipped file's word list

    // Already held: only the filter and the flag.
    filterWords = "unset";
    kv_GameData::Unload();
    EXPECT_FALSE(kv_GameData::isDataCached());
    // Loads the asset synchronously first, so the routine started next finds it held. No engine
    // step follows, so the filter must be called and the flag set within StartRoutine itself.
    kv_GameData::Instance();
    host->StartRoutine(kv_GameData::AsyncLoadData());
    EXPECT_TRUE(kv_GameData::isDataCached());
    EXPECT_EQ(filterWords, "PlayerNameWords");
}

// While a load is caching, Instance() returns null. If stopping the routine left that flag set,
// the settings could not be had any more; here the next Instance() loads them synchronously.
TEST_F(SettingsTest, StoppingTheBackgroundLoadDoesNotLeaveItCaching) {
    Engine::Get().CreateScene("S", 0);
    auto* host = CreateGameObject("Host")->AddComponent<Host>();
    host->StartRoutine(kv_GameData::AsyncLoadData());
    // Stopped before any engine step, so the load is still unfinished.
    host->StopAllRoutines();
    EXPECT_FALSE(kv_GameData::isCaching());
    EXPECT_NE(kv_GameData::Instance(), nullptr);
}

TEST_F(SettingsTest, WeaponLookups) {
    const kv_GameData data = WithWeapons({{"Hands", GunType::Knife}, {"Club", GunType::Danda}, {"Club2", GunType::Danda}});
    struct Case {
        int id;
        const char* name;
    };
    // Ids 0 to 2 are in range. Both -1 and 3 lie outside and give Hands, the first entry, instead
    // of null.
    for (const Case& c : {Case{0, "Hands"}, Case{1, "Club"}, Case{2, "Club2"}, Case{-1, "Hands"}, Case{3, "Hands"}})
        EXPECT_EQ(data.GetWeapon(c.id)->Name, c.name) << c.id;
    EXPECT_EQ(data.GetWeaponID("Club2"), 2);
    // A caller has to test for -1 before using the result as an id: GetWeapon(-1) gives a weapon,
    // not null.
    EXPECT_EQ(data.GetWeaponID("Axe"), -1);
    EXPECT_EQ(data.AllWeaponStringList(), (std::vector<std::string>{"Hands", "Club", "Club2"}));
    EXPECT_EQ(kv_GameData().GetWeapon(0), nullptr); // empty list: nothing, never a crash
}

// Two weapons share a kind, and the one with the lower id decides: 25, not 40. For a kind that is
// not in the list the result is 0, with a message in the log.
TEST_F(SettingsTest, DurabilityOfTheFirstWeaponOfAKind) {
    kv_GameData data = WithWeapons({{"Club", GunType::Danda}, {"Club2", GunType::Danda}});
    data.AllWeapons[0].Durability = 25;
    data.AllWeapons[1].Durability = 40;
    EXPECT_EQ(data.GetDurabilityOfWeapon(GunType::Danda), 25);
    EXPECT_EQ(data.GetDurabilityOfWeapon(GunType::Axe), 0);
    EXPECT_TRUE(Debug::CapturedContains("Axe - weapon not found !!!"));
}

TEST_F(SettingsTest, StaffNamesPasswordsAndRolePrefix) {
    kv_GameData data;
    GameTeamInfo& lead = data.GameTeam.emplace_back();
    lead.UserName = "Lead";
    lead.m_Role = GameTeamInfo::Role::Admin;
    // Passing the salt makes the hash the same on every run. Called with the password alone, Hash
    // picks a different salt each time.
    lead.Password = StaffPassword::Hash("s3cret", "00112233445566778899aabbccddeeff");
    lead.m_Color = {1.f, 0.f, 0.f, 1.f};
    struct Case {
        const char* name;
        int expected;
    };
    // The result is 1 for the name of a staff account, 2 for a name with a bracket or brace in it,
    // and 0 for a free name.
    for (const Case& c : {Case{"Lead", 1}, Case{"[x]", 2}, Case{"a{b", 2}, Case{"Player", 0}})
        EXPECT_EQ(data.CheckPlayerName(c.name), c.expected) << c.name;

    EXPECT_FALSE(data.CheckPasswordUse("Lead", "wrong"));
    EXPECT_FALSE(data.CheckPasswordUse("Other", "s3cret"));
    // Neither failed attempt may sign anyone in, so there is still no prefix.
    EXPECT_EQ(data.RolePrefix(), "");
    // A match does more than return true: it signs the account in on this object, and RolePrefix()
    // reads that state.
    EXPECT_TRUE(data.CheckPasswordUse("Lead", "s3cret"));
    // The colour is written as red, green, blue and alpha, two hex digits each: {1, 0, 0, 1}
    // becomes FF0000FF.
    EXPECT_EQ(data.RolePrefix(), "<color=#FF0000FF>[Admin]</color>");
    EXPECT_EQ(data.CheckPlayerName("Player"), 0); // a free name signs the staff account out
    EXPECT_EQ(data.RolePrefix(), "");
}

TEST_F(SettingsTest, StaffPasswordHashes) {
    const std::string stored = StaffPassword::Hash("pw");
    EXPECT_EQ(stored.find("pw"), std::string::npos);
    EXPECT_NE(stored, StaffPassword::Hash("pw")); // salted
    EXPECT_TRUE(StaffPassword::Verify("pw", stored));
    // Entries that can't be read give false and don't throw. A password stored as plain text is
    // refused even though it equals the one typed.
    for (const char* bad : {"", "pw", "pbkdf2-sha256$x$00$00", "md5$1$00$00"}) EXPECT_FALSE(StaffPassword::Verify("pw", bad)) << bad;

    // The iteration count comes from the asset: one that would hash for minutes (or a
    // weaker one than is written) is refused before any hashing, with an error.
    const std::string salt = "$00112233445566778899aabbccddeeff$" + std::string(64, '0');
    // The bounds are 100000 and 1000000, so 99999 and 1000001 miss them by one. The count of
    // twenty nines is too large even for a 64-bit integer, so an overflow while parsing has to end
    // in a refusal as well.
    for (const char* count : {"2147483647", "99999999999999999999", "1", "99999", "1000001"}) {
        SCOPED_TRACE(count);
        // Without this, the error logged for the previous count would satisfy the check below.
        Debug::ClearCapture();
        EXPECT_FALSE(StaffPassword::Verify("pw", "pbkdf2-sha256$" + std::string(count) + salt));
        EXPECT_TRUE(Debug::CapturedContains("Staff password entry refused", LogType::Error, false));
        // Problem() gives the reason as text, and an empty string when the entry can be used.
        EXPECT_NE(StaffPassword::Problem("pbkdf2-sha256$" + std::string(count) + salt), "");
    }
    EXPECT_EQ(StaffPassword::Problem(stored), "");
}

TEST_F(SettingsTest, GoalNamesAndGradient) {
    GameModesEnabled mode;
    EXPECT_EQ(mode.GetGoalFullName(1), "100 Kills");
    // An option outside the list gives an empty name and an error in the log.
    EXPECT_EQ(mode.GetGoalFullName(4), "");
    EXPECT_TRUE(Debug::CapturedContains("Goal option 4", LogType::Error, false));

    // Each key is a colour and its position. Halfway between red and green, every channel is the
    // mean of the two: (0.5, 0.5, 0). Past the last key the last colour holds, and a gradient
    // without keys gives white.
    ColorGradient ramp{{{{1.f, 0.f, 0.f, 1.f}, 0.f}, {{0.f, 1.f, 0.f, 1.f}, 1.f}}};
    EXPECT_EQ(ramp.Evaluate(0.5f), (Color{0.5f, 0.5f, 0.f, 1.f}));
    EXPECT_EQ(ramp.Evaluate(2.f), (Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(ColorGradient{}.Evaluate(0.3f), Color::white());
}

TEST_F(SettingsTest, KeyHelpersAndCoins) {
    // The key is built from the stored player name. With no name stored it is empty, so callers
    // can get an empty key.
    EXPECT_EQ(PropertiesKeys::UserCoins(), "");
    PlayerPrefs::SetString(PropertiesKeys::PlayerName, "Ann");
    EXPECT_EQ(PropertiesKeys::UserCoins(), "Ann.orvo.coins");

    Application::companyName() = "Velqo";
    Application::productName() = "Brawler";
    EXPECT_EQ(PropertiesKeys::GetUniqueKey("k"), "Velqo.Brawler.k");

    // Nothing is stored under the key yet, so the given default comes back. Once false is stored,
    // it wins over a default of true.
    EXPECT_TRUE(PropertiesKeys::GetBoolPrefs("flag", true));
    PropertiesKeys::SetBoolPrefs("flag", false);
    EXPECT_FALSE(PropertiesKeys::GetBoolPrefs("flag", true));
    PlayerPrefs::SetInt("flag", 2); // only 1 reads as true
    EXPECT_FALSE(PropertiesKeys::GetBoolPrefs("flag", true));

    const VirtualCoin coins;
    EXPECT_EQ(coins.LoadCoins("Ann"), 1000);
    // SetCoins adds to the balance and doesn't replace it: 1000 for a player with nothing stored,
    // plus 250, makes 1250.
    coins.SetCoins(250, "Ann");
    EXPECT_EQ(coins.LoadCoins("Ann"), 1250);
    // The amount is stored under the UserCoins() key with the player's name put in front once
    // more.
    EXPECT_EQ(PlayerPrefs::GetInt("Ann.Ann.orvo.coins"), 1250);
    // Company and product name are process-wide. The checks above are all EXPECTs, which don't
    // leave the test, so this runs even after a failure.
    ResetApplicationSettings();
}

} // namespace
