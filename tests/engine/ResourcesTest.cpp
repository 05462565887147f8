// Designer assets by name: the lookup rule, the cache, misses and malformed files, and
// typed assets built over their defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Used as a nested struct inside Settings, so that errors can carry a dotted field path such as
// 'dice.sides'.
struct Dice {
    int sides = 6;
    std::vector<int> faces;
};

// The defaults matter: tests leave fields out of the JSON or give them a bad type, then expect
// these values. A file that sets quality uses 1, not 3, so a loaded value can be told from an
// untouched one.
struct Settings {
    float volume = 1.f;
    int quality = 3;
    std::string mainMenu = "MainMenu";
    Dice dice;
};

// Ties the JSON keys to the members. An unlisted key is reported as an unknown field, so a member
// added to either struct needs a Field call here before a file can set it.
void RegisterAssetTypes() {
    auto& r = ComponentRegistry::Get();
    r.RegisterStruct<Dice>("Dice").Field("sides", &Dice::sides).Field("faces", &Dice::faces);
    r.RegisterStruct<Settings>("Settings")
        .Field("volume", &Settings::volume)
        .Field("quality", &Settings::quality)
        .Field("mainMenu", &Settings::mainMenu)
        .Field("dice", &Settings::dice);
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folders of test processes running side by side
        // apart.
        root_ = fs::temp_directory_path() / ("resources_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, which could otherwise
        // make a name ambiguous.
        fs::remove_all(root_);
        fs::create_directories(root_);
        Resources::SetDataRoot(root_.string());
        // Errors are expected in these tests, so they are not echoed. They are still captured, and
        // the capture is emptied so that a message from an earlier test cannot satisfy a check in
        // this one.
        Debug::echo() = false;
        Debug::ClearCapture();
        RegisterAssetTypes();
    }
    void TearDown() override {
        // The data root is global, so it goes back to the default before the temporary folder is
        // deleted, and later tests do not look in a folder that is gone.
        Resources::SetDataRoot(Resources::DefaultDataRoot());
        Debug::echo() = true;
        fs::remove_all(root_);
    }
    // Creates the folders on the way and replaces an existing file. The stream is a temporary, so
    // the text is flushed and the file closed when the statement ends, before a test loads it.
    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    static bool Error(const std::string& fragment) { return Debug::CapturedContains(fragment, LogType::Error, false); }

    fs::path root_;
};

TEST_F(ResourcesTest, NamesResolveByPathOrByAUniqueFileName) {
    Write("GameData.json", R"({"where": "top"})");
    Write("stances/Heavy.json", R"({"where": "stances"})");
    Write("tables/a/Dup.json", R"({"where": "a"})");
    Write("tables/b/Dup.json", R"({"where": "b"})");
    Write("notes/GameData.json", R"({"where": "notes"})");

    struct Case {
        const char* name;
        const char* where; // nullptr: no asset
    };
    const std::vector<Case> cases = {
        {"GameData", "top"},           // the direct path wins over a deeper file of the same name
        {"notes/GameData", "notes"},   // a name may carry folders
        {"Heavy", "stances"},          // a bare name finds the one file of that name
        {"stances/Heavy", "stances"},
        {"a/Dup", "a"},                // folders in a name match the tail of the path
        {"les/a/Dup", nullptr},        // ... by whole folder names
        {"Dup", nullptr},              // two files: ambiguous
        {"Missing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto json = Resources::LoadJson(c.name);
        if (c.where) {
            ASSERT_NE(json, nullptr);
            EXPECT_EQ((*json)["where"], c.where);
        } else {
            EXPECT_EQ(json, nullptr);
        }
    }
    // The capture is not cleared inside the loop, so the messages of all the failed lookups are
    // still there to check. The ambiguity error lists both candidates by their path relative to
    // the data root.
    EXPECT_TRUE(Error("asset name 'Dup' is ambiguous: tables/a/Dup.json, tables/b/Dup.json"));
    EXPECT_TRUE(Error("no asset named 'Missing' under " + root_.string()));
}

TEST_F(ResourcesTest, LoadsAreCachedUntilTheCacheIsCleared) {
    Write("Table.json", R"({"v": 1})");
    auto first = Resources::LoadJson("Table");
    Write("Table.json", R"({"v": 2})");
    // This compares pointers, not contents: the second load must hand back the very document of
    // the first, although the file has since been rewritten with v = 2.
    EXPECT_EQ(Resources::LoadJson("Table"), first);
    EXPECT_EQ((*Resources::LoadJson("Table"))["v"], 1);
    Resources::ClearCache();
    EXPECT_EQ((*Resources::LoadJson("Table"))["v"], 2);

    // A miss is not remembered: the file may appear later.
    EXPECT_EQ(Resources::LoadJson("Late"), nullptr);
    Write("Late.json", R"([])");
    EXPECT_NE(Resources::LoadJson("Late"), nullptr);
}

TEST_F(ResourcesTest, MalformedFilesAreErrorsNamingTheFile) {
    // The text breaks off after a comma with the object still open. The bare name 'Bad' finds the
    // file, and the error gives its relative path.
    Write("dice/Bad.json", R"({"sides": 6,)");
    Debug::ClearCapture();
    EXPECT_EQ(Resources::LoadJson("Bad"), nullptr);
    EXPECT_TRUE(Error("dice/Bad.json: malformed JSON"));
    // The typed load fails as the untyped one does. It gives null, not a Dice filled with
    // defaults.
    EXPECT_EQ(Resources::Load<Dice>("Bad"), nullptr);
}

TEST_F(ResourcesTest, FilesAboveTheSizeOrNestingLimitsAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const int deep = Resources::kMaxJsonNesting;
    // Big is two brackets around kMaxFileBytes spaces, so it is valid JSON of kMaxFileBytes + 2
    // bytes and only its size can refuse it. JustTooDeep and AtTheLimit sit one step apart on
    // either side of the nesting limit. The messages spell out 256, so a change of kMaxJsonNesting
    // must be made here too.
    const std::vector<Case> cases = {
        {"Big", "[" + std::string(Resources::kMaxFileBytes, ' ') + "]",
         "Resources.Load: Big.json is " + std::to_string(Resources::kMaxFileBytes + 2) + " bytes, above the limit of " +
             std::to_string(Resources::kMaxFileBytes)},
        {"Deep", std::string(20000, '[') + std::string(20000, ']'),
         "Deep.json: arrays and objects nested deeper than 256 levels"},
        {"JustTooDeep", std::string(deep + 1, '[') + std::string(deep + 1, ']'),
         "JustTooDeep.json: arrays and objects nested deeper than 256 levels"},
        {"BracketsInStrings", "[\"" + std::string(1000, '[') + "\\\"\"]", ""},
        {"AtTheLimit", std::string(deep, '[') + std::string(deep, ']'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(std::string(c.name) + ".json", c.text);
        Debug::ClearCapture();
        const auto doc = Resources::LoadJson(c.name);
        // An empty error text marks a case that must load. BracketsInStrings has 1000 brackets and
        // an escaped quote inside one string, so its real nesting is 1: brackets in a string do
        // not count, and the escaped quote does not end the string.
        if (c.error.empty()) {
            EXPECT_NE(doc, nullptr);
            continue;
        }
        EXPECT_EQ(doc, nullptr);
        EXPECT_TRUE(Error(c.error));
    }
}

TEST_F(ResourcesTest, TypedAssetsAreSharedAndBuiltOverTheirDefaults) {
    // Only volume and dice.faces are given. The other fields, including dice.sides inside the
    // half-filled nested object, must keep their initialisers.
    Write("GameData.json", R"({"volume": 0.5, "dice": {"faces": [1, 2, 3]}})");
    auto data = Resources::Load<Settings>("GameData");
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->volume, 0.5f);
    EXPECT_EQ(data->quality, 3);
    EXPECT_EQ(data->mainMenu, "MainMenu");
    EXPECT_EQ(data->dice.sides, 6);
    EXPECT_EQ(data->dice.faces, (std::vector<int>{1, 2, 3}));

    data->quality = 5; // the game may change the shared instance; every holder sees it
    EXPECT_EQ(Resources::Load<Settings>("GameData")->quality, 5);

    EXPECT_EQ(Resources::Load<Settings>("Absent"), nullptr);
    EXPECT_TRUE(Error("no asset named 'Absent'"));
}

TEST_F(ResourcesTest, BadFieldsOfTypedAssetsNameFileAndFieldAndKeepTheirDefaults) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {R"({"volume": "loud", "quality": 1})", "settings/GameData.json: wrong type for field 'volume': expected number"},
        {R"({"dice": {"sides": [6]}, "quality": 1})", "settings/GameData.json: wrong type for field 'dice.sides': expected integer"},
        {R"({"colour": 2, "quality": 1})", "settings/GameData.json: unknown field 'colour'"},
        {R"([1, 2])", "settings/GameData.json: expected a JSON object for 'Settings'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("settings/GameData.json", c.text);
        // Every case rewrites the same file, so without this the load could return the asset built
        // for the previous case.
        Resources::ClearCache();
        Debug::ClearCapture();
        auto data = Resources::Load<Settings>("GameData");
        EXPECT_TRUE(Error(c.error));
        if (!data) continue; // not an object: nothing to build
        // These checks hold for all the cases that build an object: the bad value is dropped and
        // the default of 1 or 6 stays, while quality goes from its default of 3 to the 1 in the
        // file.
        EXPECT_FLOAT_EQ(data->volume, 1.f);
        EXPECT_EQ(data->dice.sides, 6);
        EXPECT_EQ(data->quality, 1) << "good fields beside a bad one still load";
    }
}

TEST_F(ResourcesTest, TheRepositoryDataRootHoldsTheBuildList) {
    // Leaves the temporary folder for the real data files, so this test depends on the
    // repository's contents: Boot must stay the first scene in the build list and have a scene
    // file of its own.
    Resources::SetDataRoot(Resources::DefaultDataRoot());
    auto build = Resources::LoadJson("scenes/build");
    ASSERT_NE(build, nullptr);
    EXPECT_EQ((*build)["scenes"][0], "Boot");
    EXPECT_NE(Resources::LoadJson("scenes/Boot"), nullptr);
}

} // namespace
