// The progress record's JSON text: what is written, what reads back, and which stored
// texts count as corrupt.
#include <gtest/gtest.h>

#include <string>

#include "campaign/BrawlerGameProgressData.h"

namespace {

// Turns records into text with ToJson, reads texts with FromJson and compares the results field by
// field or character by character. FromJson gives an optional: a record in which missing keys keep
// their defaults, or nothing together with a reason. Being lenient about which keys are there and
// strict about their values is the line these tests hold. A single bad value, even inside a list
// entry, refuses the whole text, so no half-read record reaches the caller.
BrawlerGameProgressData Sample() {
    BrawlerGameProgressData d = BrawlerGameProgressData::Fresh("Level_08");
    d.timeSpent = 612.5f;
    d.health = 80.f;
    d.stamina = 55.25f;
    d.checkPoint = 2;
    d.totalDamageGiven = 340;
    d.totalDamageTaken = 120;
    d.highestHitStreak = 6;
    d.equippedWeapons = {{8, 7, 0}, {10, 19, 0}};
    d.enemiesData = {{"Bot_0", "Soldier", 0, true}, {"Bot_1", "Major", 140, false}};
    return d;
}

// The text is compared exactly, so key order and number format are part of the contract: a whole
// float keeps its decimal, as in 80.0, while integers have none.
TEST(ProgressRecordJson, WritesEveryKeyInFieldOrder) {
    EXPECT_EQ(Sample().ToJson(),
              R"({"levelName":"Level_08","timeSpent":612.5,"health":80.0,"stamina":55.25,"checkPoint":2,"skinId":0,)"
              R"("totalDamageGiven":340,"totalDamageTaken":120,"highestHitStreak":6,)"
              R"("equippedWeapons":[{"weaponId":8,"lastDurability":7,"skinId":0},)"
              R"({"weaponId":10,"lastDurability":19,"skinId":0}],)"
              R"("enemiesData":[{"enemyName":"Bot_0","enemyType":"Soldier","health":0,"killed":true},)"
              R"({"enemyName":"Bot_1","enemyType":"Major","health":140,"killed":false}]})");
}

TEST(ProgressRecordJson, AFreshRecordHasTheLevelNameZerosAndEmptyLists) {
    EXPECT_EQ(BrawlerGameProgressData::Fresh("Level_08").ToJson(),
              R"({"levelName":"Level_08","timeSpent":0.0,"health":0.0,"stamina":0.0,"checkPoint":0,"skinId":0,)"
              R"("totalDamageGiven":0,"totalDamageTaken":0,"highestHitStreak":0,"equippedWeapons":[],"enemiesData":[]})");
}

TEST(ProgressRecordJson, ReadsBackWhatItWrites) {
    BrawlerGameProgressData d = Sample();
    // Floats must be written with enough digits to come back as the identical value, since the
    // comparison at the end has no tolerance.
    d.timeSpent = 0.1f;   // not exact in binary
    d.stamina = 1e-7f;
    // This is close to the largest 32-bit float, so rounding up while writing could push it out of
    // the accepted range.
    d.health = 3.4e38f;
    // The quotes and the line break have to be escaped on writing, and a negative health must pass
    // through unchanged.
    d.enemiesData.push_back({"Bot_\"quoted\"\n", "Captain", -3, false});
    auto back = BrawlerGameProgressData::FromJson(d.ToJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
}

TEST(ProgressRecordJson, MissingKeysKeepTheirDefaults) {
    struct Case {
        const char* text;
        BrawlerGameProgressData expected;
    };
    // The expected records start from the default constructor and not from Fresh, because a text
    // without levelName leaves the name empty.
    BrawlerGameProgressData onlyCheckpoint;
    onlyCheckpoint.checkPoint = 3;
    BrawlerGameProgressData partialEntries;
    partialEntries.equippedWeapons = {{9, 0, 0}};
    partialEntries.enemiesData = {{"Bot_4", "", 0, false}};
    const Case cases[] = {
        {"{}", BrawlerGameProgressData{}},
        {R"({"checkPoint":3})", onlyCheckpoint},
        {R"({"equippedWeapons":[{"weaponId":9}],"enemiesData":[{"enemyName":"Bot_4"}]})", partialEntries},
    };
    for (const Case& c : cases) {
        auto read = BrawlerGameProgressData::FromJson(c.text);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(ProgressRecordJson, UnknownKeysAreIgnored) {
    // Unknown keys are skipped with whatever they hold, both at the top level and inside a list
    // entry, and the known keys after them are still read.
    auto read = BrawlerGameProgressData::FromJson(
        R"({"version":7,"checkPoint":1,"extra":{"nested":[1,"x",null]},)"
        R"("enemiesData":[{"enemyName":"Bot_1","mood":"angry","killed":true}]})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->checkPoint, 1);
    ASSERT_EQ(read->enemiesData.size(), 1u);
    EXPECT_EQ(read->enemiesData[0].enemyName, "Bot_1");
    EXPECT_TRUE(read->enemiesData[0].killed);
}

TEST(ProgressRecordJson, ValuesAtTheEdgesOfTheirTypesAreAccepted) {
    // The integers are the two ends of the 32-bit range; one step further in either direction is
    // refused in the test below.
    auto read = BrawlerGameProgressData::FromJson(
        R"({"checkPoint":2147483647,"totalDamageTaken":-2147483648,"timeSpent":3.4e38,"health":7})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->checkPoint, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
    // literal would have a wider type.
    EXPECT_EQ(read->totalDamageTaken, -2147483647 - 1);
    EXPECT_FLOAT_EQ(read->timeSpent, 3.4e38f);
    EXPECT_FLOAT_EQ(read->health, 7.f); // a whole number is a valid float
}

TEST(ProgressRecordJson, TextsThatAreNotARecordAreCorrupt) {
    // Numbers are not converted to fit: 2.5 is not cut to 2, true is not taken as 1, and null does
    // not stand for a missing key.
    const char* corrupt[] = {
        "not json at all",
        R"({"checkPoint":1)",                          // cut short
        "[1,2,3]",                                     // not an object
        "42",
        R"("text")",
        R"({"health":"full"})",                        // wrong kinds
        R"({"health":null})",
        R"({"levelName":5})",
        R"({"checkPoint":2.5})",                       // not whole
        R"({"checkPoint":true})",
        R"({"checkPoint":2147483648})",                // beyond 32 bits
        R"({"highestHitStreak":-2147483649})",
        R"({"skinId":18446744073709551615})",
        R"({"timeSpent":1e39})",                       // beyond a 32-bit float
        R"({"stamina":-1e300})",
        R"({"equippedWeapons":{}})",                   // lists and their entries
        R"({"equippedWeapons":[3]})",
        R"({"equippedWeapons":[{"weaponId":"8"}]})",
        R"({"enemiesData":[{"killed":1}]})",
        R"({"enemiesData":[{"health":1.5}]})",
        R"({"enemiesData":null})",
    };
    for (const char* text : corrupt) {
        std::string why;
        EXPECT_FALSE(BrawlerGameProgressData::FromJson(text, &why).has_value()) << text;
        // The loader reports corrupt texts, so a refusal without a reason would leave nothing to
        // report.
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(ProgressRecordJson, TheReasonNamesTheBadField) {
    std::string why;
    // The empty first entry is valid, as all its keys may be missing, so the fault lies in the
    // second entry, which has the zero-based index 1.
    ASSERT_FALSE(BrawlerGameProgressData::FromJson(R"({"enemiesData":[{},{"health":"x"}]})", &why));
    EXPECT_EQ(why, "enemiesData[1].health: not a whole number");
}

} // namespace
