#pragma once
// The names of every stance a fighter can play. Values are stored in designer data, so
// they never change; 0 has no name. Names are spelled as the game spells them: 6-10 write
// "Weapon" with a capital W, the reaction and combo variants end in a lower-case "_weapon".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class AttackName : int32_t {
    Tap = 1, TapHold = 2, Skill_1 = 3, Skill_2 = 4, Evade = 5,
    Tap_Weapon = 6, TapHold_Weapon = 7, Skill_1_Weapon = 8, Skill_2_Weapon = 9, Evade_Weapon = 10,
    None = 11,
    React1 = 12, React2 = 13, React3 = 14, React4 = 15, React5 = 16, React6 = 17, React7 = 18, React8 = 19, React9 = 20,
    Tap_Weapon_Club = 21, Tap_Weapon_Axe = 22, Tap_Weapon_Pipe = 23,
    React1_weapon = 24, React2_weapon = 25, React3_weapon = 26, React4_weapon = 27, React5_weapon = 28,
    React6_weapon = 29, React7_weapon = 30, React8_weapon = 31, React9_weapon = 32,
    Weapon1_react1 = 33, Weapon1_react2 = 34, Weapon1_react3 = 35, Weapon1_react4 = 36, Weapon1_react5 = 37,
    Weapon1_react1_weapon = 38, Weapon1_react2_weapon = 39, Weapon1_react3_weapon = 40, Weapon1_react4_weapon = 41,
    Weapon1_react5_weapon = 42,
    Weapon2_react1 = 43, Weapon2_react2 = 44, Weapon2_react3 = 45, Weapon2_react4 = 46, Weapon2_react5 = 47,
    Weapon2_react1_weapon = 48, Weapon2_react2_weapon = 49, Weapon2_react3_weapon = 50, Weapon2_react4_weapon = 51,
    Weapon2_react5_weapon = 52,
    Weapon3_react1 = 53, Weapon3_react2 = 54, Weapon3_react3 = 55, Weapon3_react4 = 56, Weapon3_react5 = 57,
    Weapon3_react1_weapon = 58, Weapon3_react2_weapon = 59, Weapon3_react3_weapon = 60, Weapon3_react4_weapon = 61,
    Weapon3_react5_weapon = 62,
    Combo_A_1 = 63, Combo_A_2 = 64, Combo_A_3 = 65, Combo_A_4 = 66,
    Combo_B_1 = 67, Combo_B_2 = 68, Combo_B_3 = 69,
    Combo_C_1 = 70, Combo_C_2 = 71, Combo_C_3 = 72,
    Combo_D_1 = 73, Combo_D_2 = 74, Combo_D_3 = 75,
    Combo_E_1 = 76, Combo_E_2 = 77, Combo_E_3 = 78,
    Combo_A_1_weapon = 79, Combo_A_2_weapon = 80, Combo_A_3_weapon = 81, Combo_A_4_weapon = 82,
    Combo_B_1_weapon = 83, Combo_B_2_weapon = 84, Combo_B_3_weapon = 85,
    Combo_C_1_weapon = 86, Combo_C_2_weapon = 87, Combo_C_3_weapon = 88,
    Combo_D_1_weapon = 89, Combo_D_2_weapon = 90, Combo_D_3_weapon = 91,
    Combo_E_1_weapon = 92, Combo_E_2_weapon = 93, Combo_E_3_weapon = 94,
};

// Every named value with its name, in value order.
const std::vector<std::pair<std::string, AttackName>>& AttackNameTable();

// The enumeration name, or the number as text for a value without a name ("0").
std::string AttackNameToString(AttackName name);
std::optional<AttackName> AttackNameFromString(std::string_view name);

// The armed variant of a reaction: its name followed by "_weapon", when that name exists.
std::optional<AttackName> GetArmedVariant(AttackName reaction);

// The reaction a victim plays: the armed variant while it holds a melee weapon. A reaction
// without an armed variant falls back to itself, with a warning (bad designer data).
AttackName GetReactionFor(AttackName reaction, bool victimHoldsMeleeWeapon);
