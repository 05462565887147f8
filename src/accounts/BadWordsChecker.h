#pragma once
// The player-name word filter: whole space-separated words, lower-cased, looked up in a
// set that is only ever added to.
#include <set>
#include <string>
#include <vector>

class BadWordsChecker {
public:
    static std::set<std::string>& _badWords();
    // The word-list resource by name (one word per line); nothing happens when it is missing.
    static void Initialize(const std::string& textAsset);
    static void Initialize(const std::vector<std::string>& badWords);
    // Splits a text asset's content at line feeds and adds the pieces.
    static void InitializeFromText(const std::string& text);
    static bool IsLegitInput(const std::string& input);
};
