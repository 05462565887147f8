/*
 * Converts between key names and key codes in both directions. Letters, digits and function keys
 * are computed from their numbers, which relies on the enum keeping each of those groups
 * consecutive; the other named keys come from one table that both directions search in order.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// "return" and "enter" are different keys here: the main one and the keypad's.
constexpr std::pair<const char*, KeyCode> kNamedKeys[] = {
    {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},
    {"return", KeyCode::Return},       {"escape", KeyCode::Escape},
    {"space", KeyCode::Space},         {"delete", KeyCode::Delete},
    {"enter", KeyCode::KeypadEnter},   {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},      {"right", KeyCode::RightArrow},
    {"left", KeyCode::LeftArrow},      {"right shift", KeyCode::RightShift},
    {"left shift", KeyCode::LeftShift}, {"right ctrl", KeyCode::RightControl},
    {"left ctrl", KeyCode::LeftControl}, {"right alt", KeyCode::RightAlt},
    {"left alt", KeyCode::LeftAlt},    {"mouse 0", KeyCode::Mouse0},
    {"mouse 1", KeyCode::Mouse1},      {"mouse 2", KeyCode::Mouse2},
};

} // namespace

std::optional<KeyCode> KeyCodeFromName(const std::string& name) {
    if (name.size() == 1) {
        const char c = name[0];
        // The enum gives letters and digits their ASCII codes, so 'c' becomes 99 directly. Capital
        // letters match nothing.
        if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(c);
        if (c >= '0' && c <= '9') return static_cast<KeyCode>(c);
    }
    // "f12" reads as n = 12 and gives 282 + 12 - 1 = 293. Names of two or three characters
    // starting with 'f' are settled here, so such a name added to the table would not be found.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return std::nullopt;
            n = n * 10 + (name[i] - '0');
        }
        if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
        return std::nullopt;
    }
    for (auto& [keyName, key] : kNamedKeys)
        if (name == keyName) return key;
    return std::nullopt;
}

std::string KeyName(KeyCode key) {
    const int k = static_cast<int>(key);
    if ((k >= 'a' && k <= 'z') || (k >= '0' && k <= '9')) return std::string(1, static_cast<char>(k));
    if (k >= static_cast<int>(KeyCode::F1) && k <= static_cast<int>(KeyCode::F12))
        return "f" + std::to_string(k - static_cast<int>(KeyCode::F1) + 1);
    for (auto& [keyName, named] : kNamedKeys)
        if (named == key) return keyName;
    // KeyCodeFromName does not accept "none", so this result does not convert back.
    return "none";
}

} // namespace engine
