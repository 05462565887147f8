/*
 * Checks the mapping between attack names, their numbers and their text, and the rule that finds
 * the armed form of a reaction. Literal rows pin chosen names to fixed numbers, so a renumbered
 * enum fails here, while a walk over the whole table looks for gaps and duplicates. The later
 * tests build on that text: the armed form depends on exact spelling, and picking a reaction for
 * an armed victim falls back to the unarmed one with a warning.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "combat/AttackName.h"
#include "engine/Debug.h"

namespace {

struct NamedValue {
    // The number is a plain int, so a row doesn't follow the enum when its values shift.
    const char* name;
    int value;
};

// Every family's first and last member, and the spellings that are easy to get wrong.
const NamedValue kNames[] = {
    {"Tap", 1},           {"Evade", 5},          {"Tap_Weapon", 6},           {"Evade_Weapon", 10},
    {"None", 11},         {"React1", 12},        {"React9", 20},              {"Tap_Weapon_Club", 21},
    {"Tap_Weapon_Axe", 22}, {"Tap_Weapon_Pipe", 23}, {"React1_weapon", 24},    {"React9_weapon", 32},
    {"Weapon1_react1", 33}, {"Weapon1_react5", 37}, {"Weapon1_react1_weapon", 38}, {"Weapon1_react5_weapon", 42},
    {"Weapon2_react1", 43}, {"Weapon2_react5_weapon", 52}, {"Weapon3_react1", 53}, {"Weapon3_react5_weapon", 62},
    {"Combo_A_1", 63},    {"Combo_A_4", 66},     {"Combo_B_1", 67},           {"Combo_B_3", 69},
    {"Combo_C_1", 70},    {"Combo_D_3", 75},     {"Combo_E_3", 78},           {"Combo_A_1_weapon", 79},
    {"Combo_A_4_weapon", 82}, {"Combo_B_1_weapon", 83}, {"Combo_E_3_weapon", 94},
};

TEST(AttackNameTable, MapsNamesAndValuesBothWays) {
    for (const auto& row : kNames) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AttackNameToString(static_cast<AttackName>(row.value)), row.name);
        const auto parsed = AttackNameFromString(row.name);
        // Must stop the test on failure, because the next check dereferences the optional.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(static_cast<int>(*parsed), row.value);
    }
}

TEST(AttackNameTable, NamesEveryValueFromOneTo94Once) {
    std::set<int> values;
    std::set<std::string> names;
    for (const auto& [name, value] : AttackNameTable()) {
        values.insert(static_cast<int>(value));
        names.insert(name);
        EXPECT_EQ(AttackNameFromString(name), value) << name;
    }
    // Sets drop duplicates, so 94 distinct numbers with a minimum of 1 and a maximum of 94 leave
    // no room for a gap.
    EXPECT_EQ(values.size(), 94u);
    EXPECT_EQ(names.size(), 94u);
    EXPECT_EQ(*values.begin(), 1);
    EXPECT_EQ(*values.rbegin(), 94);
}

TEST(AttackNameTable, UnnamedValuesAndUnknownNames) {
    // A value without a name comes back as its decimal digits, not as an empty string.
    EXPECT_EQ(AttackNameToString(static_cast<AttackName>(0)), "0");
    EXPECT_EQ(AttackNameToString(static_cast<AttackName>(95)), "95");
    EXPECT_FALSE(AttackNameFromString("tap").has_value()); // case matters
    EXPECT_FALSE(AttackNameFromString("React1_Weapon").has_value());
    EXPECT_FALSE(AttackNameFromString("").has_value());
}

TEST(ArmedVariant, IsTheNameFollowedByLowerCaseWeapon) {
    const struct {
        AttackName reaction;
        std::optional<AttackName> armed;
    } rows[] = {
        {AttackName::React1, AttackName::React1_weapon},
        {AttackName::React9, AttackName::React9_weapon},
        {AttackName::Weapon2_react4, AttackName::Weapon2_react4_weapon},
        {AttackName::Weapon3_react5, AttackName::Weapon3_react5_weapon},
        {AttackName::Combo_A_1, AttackName::Combo_A_1_weapon},
        {AttackName::Tap, std::nullopt},           // "Tap_weapon" is not "Tap_Weapon"
        {AttackName::React1_weapon, std::nullopt}, // already armed
        {AttackName::None, std::nullopt},
        {static_cast<AttackName>(0), std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(AttackNameToString(row.reaction));
        EXPECT_EQ(GetArmedVariant(row.reaction), row.armed);
    }
    // There is no single offset between the two forms: React1 goes from 12 to 24, but Combo_A_1
    // goes from 63 to 79. The lookup therefore can't be replaced by adding a constant.
    EXPECT_EQ(static_cast<int>(*GetArmedVariant(AttackName::React1)), 24);
    EXPECT_EQ(static_cast<int>(*GetArmedVariant(AttackName::Weapon3_react5)), 62);
}

TEST(ArmedVariant, ReactionForAVictimFallsBackToTheUnarmedOneWithAWarning) {
    engine::Debug::ClearCapture();
    const struct {
        AttackName reaction;
        bool armed;
        AttackName played;
        bool warned;
    } rows[] = {
        {AttackName::React3, false, AttackName::React3, false},
        {AttackName::React3, true, AttackName::React3_weapon, false},
        {AttackName::Weapon1_react2, true, AttackName::Weapon1_react2_weapon, false},
        {AttackName::Tap, true, AttackName::Tap, true},
        {AttackName::React2_weapon, true, AttackName::React2_weapon, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(AttackNameToString(row.reaction) + (row.armed ? " armed" : ""));
        // Without this, the warning from the Tap row would still be captured when the next row is
        // checked.
        engine::Debug::ClearCapture();
        EXPECT_EQ(GetReactionFor(row.reaction, row.armed), row.played);
        EXPECT_EQ(engine::Debug::CapturedContains("No armed reaction for", engine::LogType::Warning, false), row.warned);
    }
}

} // namespace
