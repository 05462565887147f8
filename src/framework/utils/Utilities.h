#pragma once
// Static helpers of the makers' code. Randomness comes from the engine's one seeded
// generator, so a run stays reproducible from its seed.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Random.h"

namespace Velqo::Utils {

class Utilities {
public:
    // Fisher-Yates: for n from the count down to 2, swap element n-1 with one drawn from [0, n).
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        for (int n = static_cast<int>(list.size()); n > 1; --n) {
            const int k = engine::Random::Range(0, n);
            std::swap(list[k], list[n - 1]);
        }
    }

    // A uniformly drawn element; the default value for an empty list.
    template <class T>
    static T PickRandom(const std::vector<T>& array) {
        if (array.empty()) return T{};
        return array[engine::Random::Range(0, static_cast<int>(array.size()))];
    }

    // Whether the pointer is over a raycast-target widget on the "UI" layer.
    static bool IsPointerOverUIElement();

    // Short text of a sign-in method: 1 "fb", 2 "google", 3 "game_center", anything else "guest".
    static std::string getLoginModeString(int loginMode);
    template <class E>
        requires std::is_enum_v<E>
    static std::string getLoginModeString(E loginMode) {
        return getLoginModeString(static_cast<int>(loginMode));
    }

    // The kit's integer parse: the decimal value of the whole text; 0, with the warning
    // "Can't parse this string: " and the text, when it is not a number that fits an int.
    static int ToInt(const std::string& text);
};

} // namespace Velqo::Utils
