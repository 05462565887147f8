/*
 * Thin stateless wrappers over the engine's scene manager, cursor and vector distance, plus a
 * clock-style text built from two separately rounded numbers.
 */
#include "framework/utils/kv_UtilityHelper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <glm/geometric.hpp>

#include "engine/Application.h"

namespace {
// Rounds half away from zero, as the "00" number format does.
std::string TwoDigits(float value) {
    // The sign is printed apart so that the padding applies to the digits alone: -2.5 rounds to -3
    // and gives "-03", 7.4 gives "07", and 123 keeps its three digits.
    const long long n = std::llround(value);
    char text[32];
    std::snprintf(text, sizeof text, "%s%02lld", n < 0 ? "-" : "", std::llabs(n));
    return text;
}
} // namespace

void kv_UtilityHelper::LoadLevel(const std::string& sceneName) { engine::SceneManager::LoadScene(sceneName); }

void kv_UtilityHelper::LoadLevel(int buildIndex) { engine::SceneManager::LoadScene(buildIndex); }

std::shared_ptr<engine::SceneLoadOperation> kv_UtilityHelper::LoadLevelAsync(const std::string& sceneName) {
    return engine::SceneManager::LoadSceneAsync(sceneName);
}

void kv_UtilityHelper::LockCursor(bool lock) {
    if (BlockCursorForUser) return;
    engine::Cursor::visible() = !lock;
}

float kv_UtilityHelper::Distance(const glm::vec3& a, const glm::vec3& b) { return glm::distance(a, b); }

// The caller splits a duration into minutes and seconds first; 3 and 7.4 give "03:07".
std::string kv_UtilityHelper::GetTimeFormat(float minutes, float seconds) {
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}
