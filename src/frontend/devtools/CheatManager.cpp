/*
 * Holds the cheat settings in one lazily built instance and supplies the strict integer parser
 * that the cheat window and the debug panel both use on typed text.
 */
#include "frontend/devtools/CheatManager.h"

#include <charconv>

#include "ai/BotSpawnManager.h"

CheatManager::CheatManager() : loadWithSingleEnemy(Velqo::Framework::AI::BotSpawnManager::loadWithSingleEnemy) {}

CheatManager& CheatManager::GetInstance() {
    static CheatManager instance;
    return instance;
}

std::optional<int> CheatManager::ParseWholeNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // " +42 " is trimmed and stripped to "42"; a lone "+" leaves an empty range, which from_chars
    // rejects.
    if (*begin == '+') ++begin; // from_chars takes a minus only
    int value = 0;
    const auto [at, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}
