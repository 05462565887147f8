#include "framework/match/MatchHooks.h"

std::function<bool()>& MatchHooks::IsTutorialComplete() {
    static std::function<bool()> hook = [] { return true; };
    return hook;
}

std::function<bool()>& MatchHooks::ForceTutorial() {
    static std::function<bool()> hook = [] { return false; };
    return hook;
}

std::function<std::string()>& MatchHooks::EquippedCharacterSkin() {
    static std::function<std::string()> hook = [] { return std::string(); };
    return hook;
}

std::function<std::string(const std::string&)>& MatchHooks::GameText() {
    static std::function<std::string(const std::string&)> hook = [](const std::string& key) { return key; };
    return hook;
}

std::function<float(float)>& MatchHooks::HonorFromScore() {
    static std::function<float(float)> hook = [](float) { return 0.f; };
    return hook;
}
