/*
 * Converts attack names between enum value and text, and picks the reaction a victim plays. The
 * lookups share one table: AttackNameToString indexes it by value, while AttackNameFromString
 * searches it by text. GetArmedVariant chains the two, adding a suffix to the name and looking the
 * result up, and GetReactionFor falls back to the unarmed reaction when that finds nothing. Row
 * order and exact spelling are therefore both part of the behaviour.
 */
#include "combat/AttackName.h"

#include <algorithm>

#include "engine/Debug.h"

const std::vector<std::pair<std::string, AttackName>>& AttackNameTable() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // A row inserted out of value order shifts the text of every value after it, so a new name
    // belongs at the position its value gives. Spelling matters too: the _weapon rows are found by
    // adding that suffix to another row's text.
    static const std::vector<std::pair<std::string, AttackName>> table = {
        {"Tap", AttackName::Tap},
        {"TapHold", AttackName::TapHold},
        {"Skill_1", AttackName::Skill_1},
        {"Skill_2", AttackName::Skill_2},
        {"Evade", AttackName::Evade},
        {"Tap_Weapon", AttackName::Tap_Weapon},
        {"TapHold_Weapon", AttackName::TapHold_Weapon},
        {"Skill_1_Weapon", AttackName::Skill_1_Weapon},
        {"Skill_2_Weapon", AttackName::Skill_2_Weapon},
        {"Evade_Weapon", AttackName::Evade_Weapon},
        {"None", AttackName::None},
        {"React1", AttackName::React1},
        {"React2", AttackName::React2},
        {"React3", AttackName::React3},
        {"React4", AttackName::React4},
        {"React5", AttackName::React5},
        {"React6", AttackName::React6},
        {"React7", AttackName::React7},
        {"React8", AttackName::React8},
        {"React9", AttackName::React9},
        {"Tap_Weapon_Club", AttackName::Tap_Weapon_Club},
        {"Tap_Weapon_Axe", AttackName::Tap_Weapon_Axe},
        {"Tap_Weapon_Pipe", AttackName::Tap_Weapon_Pipe},
        {"React1_weapon", AttackName::React1_weapon},
        {"React2_weapon", AttackName::React2_weapon},
        {"React3_weapon", AttackName::React3_weapon},
        {"React4_weapon", AttackName::React4_weapon},
        {"React5_weapon", AttackName::React5_weapon},
        {"React6_weapon", AttackName::React6_weapon},
        {"React7_weapon", AttackName::React7_weapon},
        {"React8_weapon", AttackName::React8_weapon},
        {"React9_weapon", AttackName::React9_weapon},
        {"Weapon1_react1", AttackName::Weapon1_react1},
        {"Weapon1_react2", AttackName::Weapon1_react2},
        {"Weapon1_react3", AttackName::Weapon1_react3},
        {"Weapon1_react4", AttackName::Weapon1_react4},
        {"Weapon1_react5", AttackName::Weapon1_react5},
        {"Weapon1_react1_weapon", AttackName::Weapon1_react1_weapon},
        {"Weapon1_react2_weapon", AttackName::Weapon1_react2_weapon},
        {"Weapon1_react3_weapon", AttackName::Weapon1_react3_weapon},
        {"Weapon1_react4_weapon", AttackName::Weapon1_react4_weapon},
        {"Weapon1_react5_weapon", AttackName::Weapon1_react5_weapon},
        {"Weapon2_react1", AttackName::Weapon2_react1},
        {"Weapon2_react2", AttackName::Weapon2_react2},
        {"Weapon2_react3", AttackName::Weapon2_react3},
        {"Weapon2_react4", AttackName::Weapon2_react4},
        {"Weapon2_react5", AttackName::Weapon2_react5},
        {"Weapon2_react1_weapon", AttackName::Weapon2_react1_weapon},
        {"Weapon2_react2_weapon", AttackName::Weapon2_react2_weapon},
        {"Weapon2_react3_weapon", AttackName::Weapon2_react3_weapon},
        {"Weapon2_react4_weapon", AttackName::Weapon2_react4_weapon},
        {"Weapon2_react5_weapon", AttackName::Weapon2_react5_weapon},
        {"Weapon3_react1", AttackName::Weapon3_react1},
        {"Weapon3_react2", AttackName::Weapon3_react2},
        {"Weapon3_react3", AttackName::Weapon3_react3},
        {"Weapon3_react4", AttackName::Weapon3_react4},
        {"Weapon3_react5", AttackName::Weapon3_react5},
        {"Weapon3_react1_weapon", AttackName::Weapon3_react1_weapon},
        {"Weapon3_react2_weapon", AttackName::Weapon3_react2_weapon},
        {"Weapon3_react3_weapon", AttackName::Weapon3_react3_weapon},
        {"Weapon3_react4_weapon", AttackName::Weapon3_react4_weapon},
        {"Weapon3_react5_weapon", AttackName::Weapon3_react5_weapon},
        {"Combo_A_1", AttackName::Combo_A_1},
        {"Combo_A_2", AttackName::Combo_A_2},
        {"Combo_A_3", AttackName::Combo_A_3},
        {"Combo_A_4", AttackName::Combo_A_4},
        {"Combo_B_1", AttackName::Combo_B_1},
        {"Combo_B_2", AttackName::Combo_B_2},
        {"Combo_B_3", AttackName::Combo_B_3},
        {"Combo_C_1", AttackName::Combo_C_1},
        {"Combo_C_2", AttackName::Combo_C_2},
        {"Combo_C_3", AttackName::Combo_C_3},
        {"Combo_D_1", AttackName::Combo_D_1},
        {"Combo_D_2", AttackName::Combo_D_2},
        {"Combo_D_3", AttackName::Combo_D_3},
        {"Combo_E_1", AttackName::Combo_E_1},
        {"Combo_E_2", AttackName::Combo_E_2},
        {"Combo_E_3", AttackName::Combo_E_3},
        {"Combo_A_1_weapon", AttackName::Combo_A_1_weapon},
        {"Combo_A_2_weapon", AttackName::Combo_A_2_weapon},
        {"Combo_A_3_weapon", AttackName::Combo_A_3_weapon},
        {"Combo_A_4_weapon", AttackName::Combo_A_4_weapon},
        {"Combo_B_1_weapon", AttackName::Combo_B_1_weapon},
        {"Combo_B_2_weapon", AttackName::Combo_B_2_weapon},
        {"Combo_B_3_weapon", AttackName::Combo_B_3_weapon},
        {"Combo_C_1_weapon", AttackName::Combo_C_1_weapon},
        {"Combo_C_2_weapon", AttackName::Combo_C_2_weapon},
        {"Combo_C_3_weapon", AttackName::Combo_C_3_weapon},
        {"Combo_D_1_weapon", AttackName::Combo_D_1_weapon},
        {"Combo_D_2_weapon", AttackName::Combo_D_2_weapon},
        {"Combo_D_3_weapon", AttackName::Combo_D_3_weapon},
        {"Combo_E_1_weapon", AttackName::Combo_E_1_weapon},
        {"Combo_E_2_weapon", AttackName::Combo_E_2_weapon},
        {"Combo_E_3_weapon", AttackName::Combo_E_3_weapon},
    };
    return table;
}

std::string AttackNameToString(AttackName name) {
    const auto& table = AttackNameTable();
    // The table is in value order from 1, so a named value is its own index plus one.
    const auto value = static_cast<int32_t>(name);
    // Value 1 reads row 0, Tap, and value 11 reads row 10, None, so None is an ordinary entry and
    // not zero. Anything outside the rows, such as 0 or a negative number, comes back as its
    // decimal digits, which AttackNameFromString does not accept.
    if (value >= 1 && value <= static_cast<int32_t>(table.size())) return table[static_cast<size_t>(value - 1)].first;
    return std::to_string(value);
}

std::optional<AttackName> AttackNameFromString(std::string_view name) {
    const auto& table = AttackNameTable();
    // A linear, case-sensitive search from the top: Tap_weapon does not match Tap_Weapon, and
    // unknown or empty text yields nullopt.
    auto it = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.first == name; });
    if (it == table.end()) return std::nullopt;
    return it->second;
}

std::optional<AttackName> GetArmedVariant(AttackName reaction) {
    const auto value = static_cast<int32_t>(reaction);
    // Values without a row have no name to extend, so they stop here, before their digits could be
    // given a suffix.
    if (value < 1 || value > static_cast<int32_t>(AttackNameTable().size())) return std::nullopt;
    // React1 becomes React1_weapon and is found. Tap becomes Tap_weapon, which no row spells with
    // a small w, and React1_weapon becomes React1_weapon_weapon, so both give nullopt.
    return AttackNameFromString(AttackNameToString(reaction) + "_weapon");
}

// Only an armed victim can change the reaction: React3 stays React3 without a melee weapon and
// becomes React3_weapon with one.
AttackName GetReactionFor(AttackName reaction, bool victimHoldsMeleeWeapon) {
    if (!victimHoldsMeleeWeapon) return reaction;
    if (auto armed = GetArmedVariant(reaction)) return *armed;
    // Reached for a reaction that has no _weapon row, including one that is already an armed
    // variant; the caller still gets a reaction to play, and the log names the one that lacks a
    // counterpart.
    engine::Debug::LogWarning("No armed reaction for " + AttackNameToString(reaction) + ": playing it unarmed");
    return reaction;
}
