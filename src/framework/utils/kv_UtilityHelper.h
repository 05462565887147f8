#pragma once
// The kit's static helpers: scene loading, cursor, platform flag, distances and time texts.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/SceneManager.h"

class kv_UtilityHelper {
public:
    // While set, LockCursor leaves the cursor alone.
    static inline bool BlockCursorForUser = false;

    // Replace the loaded scenes (from the next frame on).
    static void LoadLevel(const std::string& sceneName);
    static void LoadLevel(int buildIndex);
    // Null, with an error logged, for an unknown scene.
    static std::shared_ptr<engine::SceneLoadOperation> LoadLevelAsync(const std::string& sceneName);

    // Hides the cursor when `lock`, shows it otherwise; it never confines or locks it.
    static void LockCursor(bool lock);
    static bool isMobile() { return true; }
    static float Distance(const glm::vec3& a, const glm::vec3& b);
    // "mm:ss": each value rounded to a whole number, at least two digits.
    static std::string GetTimeFormat(float minutes, float seconds);
};
