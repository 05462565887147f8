// The game texts table: the kit's texts by field, the bots' names, the designer file laid
// over them (and refused where it would break the table), composite formatting, and the
// game session reading its texts through the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "frontend/texts/kv_GameTexts.h"

namespace {

using Json = nlohmann::json;

// The comparison is on whole strings, so rich text tags, line breaks inside a text and the
// trailing space of "Join in " all count. A change to a text in the table has to be repeated here.
TEST(GameTexts, FieldsHoldTheKitTextsByteForByte) {
    struct Case {
        const char* field;
        const char* text;
    };
    // A table built directly holds the values written in the code, with no designer file laid over
    // them.
    const kv_GameTexts table;
    for (const Case& c : {Case{"TDM", "Team Death Match"}, Case{"LSM", "Last Man Standing"},
                          Case{"PickUpWeapon", "Press [E] for pick up <color=#70ABFF>{0}</color>"},
                          Case{"PlayerStart", "PLAYER STAR:\n<size=9><color=black>{0}</color></size>"},
                          Case{"RespawnIn", "RESPAWN IN: {0}"}, Case{"JoinIn", "Join in "},
                          Case{"GRPlayerWinning", "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>"},
                          Case{"OpenChatStart", "[Server]: Press 'T' or 'Y' for open chat box"},
                          Case{"ConnectingToGameServer", "CONNECTING TO VELQO SERVER..."},
                          Case{"DisconnectCause", "OOPS! COULD NOT CONNECT TO THE SERVER.\n<b>CAUSE:</b> {0}"},
                          Case{"FireTypeSingle", "SINGLE"}, Case{"WinMatch", "Win Match: +{0}"}}) {
        EXPECT_EQ(kv_GameTexts::Text(c.field), c.text) << c.field;
        EXPECT_TRUE(kv_GameTexts::HasText(c.field));
    }
    EXPECT_EQ(table.AntiStropicOptions, (std::vector<std::string>{"Disable", "Enable", "Force Enable"}));
    // A key the table has no text of reads as itself.
    EXPECT_EQ(kv_GameTexts::Text("NoSuchText"), "NoSuchText");
    // RandomNames is a field of the table but holds a list, so the lookup of single texts does not
    // know it.
    EXPECT_FALSE(kv_GameTexts::HasText("RandomNames"));
}

TEST(GameTexts, TheBotNamesAreEightySevenDistinctPlainFirstNames) {
    const kv_GameTexts table;
    ASSERT_EQ(table.RandomNames.size(), kv_GameTexts::RandomNamesCount);
    // The count is pinned as a number too, because the line above would still pass if the list and
    // the constant changed together.
    EXPECT_EQ(kv_GameTexts::RandomNamesCount, 87u);
    // A set drops duplicates, so its size reaches 87 only when no name occurs twice.
    EXPECT_EQ(std::set<std::string>(table.RandomNames.begin(), table.RandomNames.end()).size(), 87u);
    for (const std::string& name : table.RandomNames) {
        EXPECT_TRUE(name.size() >= 2 && name.size() <= 9) << name;
        // The cast matters because std::isupper is undefined for a negative char, which a byte
        // above 127 can be. The lambda below takes an unsigned char for the same reason.
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        EXPECT_TRUE(std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::islower(c); })) << name;
    }
}

TEST(GameTexts, TheShippedFileSetsThePageAddressesAndNothingElse) {
    engine::Engine::Reset();
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    engine::Debug::ClearCapture();
    // The shared table is built once and kept, so it has to be dropped after the data root is set.
    // The next Get then reads the file under that root, and the cleared log holds just what this
    // load reports.
    kv_GameTexts::Unload();
    const kv_GameTexts& table = kv_GameTexts::Get();
    EXPECT_TRUE(table.ToS_URL.starts_with("https://")) << table.ToS_URL;
    EXPECT_TRUE(table.PrivacyPolicy_URL.starts_with("https://")) << table.PrivacyPolicy_URL;
    EXPECT_NE(table.ToS_URL, table.PrivacyPolicy_URL);
    // A fresh kv_GameTexts{} stands for the code's own values. Equality here shows that the
    // shipped file leaves these fields alone.
    EXPECT_EQ(table.TDM, kv_GameTexts{}.TDM);
    EXPECT_EQ(table.RandomNames, kv_GameTexts{}.RandomNames);
    for (const auto& entry : engine::Debug::Captured()) EXPECT_NE(entry.type, engine::LogType::Error) << entry.message;
    // Built once: the same table on every read.
    EXPECT_EQ(&kv_GameTexts::Get(), &table);
    // This stays last because the reference above points to the shared table. Dropping it makes
    // the next reader build its own.
    kv_GameTexts::Unload();
}

TEST(GameTexts, TheFileOverridesTextsAndRefusesWhatWouldBreakTheTable) {
    // Repeated names are accepted from a file: 87 times "Ada" passes, as the number of names and
    // the shape of each one are what is checked.
    std::vector<std::string> names(87, "Ada");
    struct Case {
        Json file;
        std::string problem; // "" for none
    };
    // The refused name lists fail for different reasons: 86 names are one too few, "ada" lacks its
    // capital, and "Bartholomew" has 11 letters where 9 is the longest. The addresses fail on
    // their scheme and on a space.
    const std::vector<Case> cases{
        {{{"TDM", "Équipes"}}, ""},
        {{{"TDM", 3}}, "field 'TDM' is not a text"},
        {{{"Nope", "x"}}, "unknown field 'Nope'"},
        {{{"RandomNames", names}}, ""},
        {{{"RandomNames", std::vector<std::string>(86, "Ada")}}, "field 'RandomNames'"},
        {{{"RandomNames", std::vector<std::string>(87, "ada")}}, "field 'RandomNames'"},
        {{{"RandomNames", std::vector<std::string>(87, "Bartholomew")}}, "field 'RandomNames'"},
        {{{"AntiStropicOptions", {"Off", "On", "Forced"}}}, ""},
        {{{"AntiStropicOptions", {"Off", "On"}}}, "field 'AntiStropicOptions'"},
        {{{"ToS_URL", "https://example.org/tos"}}, ""},
        {{{"ToS_URL", "javascript:alert(1)"}}, "field 'ToS_URL'"},
        {{{"PrivacyPolicy_URL", "https://exa mple.org"}}, "field 'PrivacyPolicy_URL'"},
        {Json::array({1, 2}), "expected a JSON object"},
    };
    const kv_GameTexts defaults;
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const kv_GameTexts table = kv_GameTexts::FromJson(c.file, &problems);
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << c.file.dump();
        } else {
            // ASSERT is needed before problems[0] is read. It also ends the whole test, so the
            // cases after a failing one do not run.
            ASSERT_EQ(problems.size(), 1u) << c.file.dump();
            // Just the start of the message is compared, which leaves its ending free to change.
            EXPECT_TRUE(problems[0].starts_with(c.problem)) << problems[0];
            // A refused field keeps the code's value.
            EXPECT_EQ(table.TDM, defaults.TDM);
            EXPECT_EQ(table.RandomNames, defaults.RandomNames);
            EXPECT_EQ(table.AntiStropicOptions, defaults.AntiStropicOptions);
            EXPECT_EQ(table.ToS_URL, defaults.ToS_URL);
        }
    }
    // The list of problems is optional: a null pointer is accepted and the fields are still
    // applied. These two lines also check the values that the loop above merely saw accepted.
    EXPECT_EQ(kv_GameTexts::FromJson({{"TDM", "Équipes"}}, nullptr).TDM, "Équipes");
    EXPECT_EQ(kv_GameTexts::FromJson({{"RandomNames", names}}, nullptr).RandomNames, names);
}

TEST(GameTexts, ADamagedFileIsReportedAndTheCodeTextsStand) {
    // The random suffix keeps two runs on one machine from sharing the directory.
    const auto dir = std::filesystem::temp_directory_path() / ("texts-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so it is closed and the text is on disk when this statement ends,
    // before Get reads it. The JSON breaks off after the key and cannot be parsed.
    std::ofstream(dir / "GameTexts.json") << "{\"TDM\": ";
    engine::Engine::Reset();
    engine::Resources::SetDataRoot(dir.string());
    engine::Debug::loggerEnabled() = true;
    engine::Debug::ClearCapture();
    kv_GameTexts::Unload();
    EXPECT_EQ(kv_GameTexts::Get().TDM, "Team Death Match");
    EXPECT_EQ(kv_GameTexts::Get().RandomNames.size(), 87u);
    const auto& log = engine::Debug::Captured();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const engine::LogEntry& e) {
        return e.type == engine::LogType::Error && e.message.find("GameTexts") != std::string::npos;
    }));
    // The table and the data root are put back before the directory goes, so later tests do not
    // read from a path that no longer exists.
    kv_GameTexts::Unload();
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    std::filesystem::remove_all(dir);
}

TEST(GameTexts, FormatFillsCompositePlaceholders) {
    struct Case {
        std::string pattern;
        std::vector<std::string> args;
        std::string out;
    };
    // Doubled braces are an escape: "{{0}} {0}" with "x" gives "{0} x". An index with no argument,
    // a lone brace and a name in braces are left as they stand instead of raising an error.
    const std::vector<Case> cases{
        {"RESPAWN IN: {0}", {"4"}, "RESPAWN IN: 4"},
        {"{0} | {1}/{2}", {"Ada", "3", "10"}, "Ada | 3/10"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{{0}} {0}", {"x"}, "{0} x"},
        {"{3} stays", {"x"}, "{3} stays"},
        {"open { brace", {"x"}, "open { brace"},
        {"{x}", {"x"}, "{x}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv_GameTexts::Format(c.pattern, c.args), c.out) << c.pattern;
    }
}

} // namespace
