/*
 * Answers three unrelated questions without keeping state: whether the pointer is over UI, what
 * integer a text holds, and which short text belongs to a login mode.
 */
#include "framework/utils/Utilities.h"

#include <charconv>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace Velqo::Utils {

namespace {
constexpr int kUILayer = 5; // the engine's built-in layer named "UI"
} // namespace

bool Utilities::IsPointerOverUIElement() {
    // On a touch screen the pointer is the latest touch; otherwise the mouse.
    const int touches = engine::Input::touchCount();
    const glm::vec2 point =
        touches > 0 ? engine::Input::GetTouch(touches - 1).position : engine::Input::mousePosition();
    // Every hit is checked, not just the first, so a UI widget behind an object of another layer
    // still counts.
    for (const engine::RaycastResult& hit : engine::EventSystem::current().RaycastAll(point))
        if (hit.gameObject && hit.gameObject->layer == kUILayer) return true;
    return false;
}

int Utilities::ToInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The `ptr != end` test refuses trailing characters: "12a" gives 0, not 12. Leading blanks and
    // a plus sign are refused too, as from_chars accepts neither.
    if (text.empty() || ec != std::errc() || ptr != end) {
        engine::Debug::LogWarning("Can't parse this string: " + text);
        return 0;
    }
    return value;
}

std::string Utilities::getLoginModeString(int loginMode) {
    switch (loginMode) {
    case 1: return "fb";
    case 2: return "google";
    case 3: return "game_center";
    default: return "guest";
    }
}

} // namespace Velqo::Utils
