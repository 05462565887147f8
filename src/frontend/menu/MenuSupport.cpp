/*
 * Gives the menu screens small stateless helpers: reads of the services facade, pictures looked up
 * by resource path, number and label text, and tile layout. Each facade read fetches the instance
 * anew and copes with its absence, so a screen may ask before the services exist. The helpers that
 * change an object do nothing when handed null.
 */
#include "frontend/menu/MenuSupport.h"

#include <algorithm>
#include <cmath>
#include <charconv>

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/utils/Utilities.h"
#include "services/PlatformServices.h"
#include "services/TitleDataService.h"

namespace ps = Velqo::Framework::PlatformServices;

namespace MenuSupport {

std::string LoginModeName() {
    auto* facade = ps::PlatformServices::Instance();
    return ps::ToString(facade ? facade->loginMode() : ps::LoginMethod::GUEST_LOGIN);
}

std::string LoginModeShortName() {
    auto* facade = ps::PlatformServices::Instance();
    return Velqo::Utils::Utilities::getLoginModeString(facade ? facade->loginMode() : ps::LoginMethod::GUEST_LOGIN);
}

std::shared_ptr<ps::IAnalyticsService> Analytics() {
    auto* facade = ps::PlatformServices::Instance();
    return facade ? facade->Analytics() : nullptr;
}

bool IsServiceSwitchedOff(const std::string& serviceName) {
    auto* facade = ps::PlatformServices::Instance();
    auto titleData = facade ? facade->GetService<ps::ITitleDataService>() : nullptr;
    if (!titleData) return false;
    return ps::IsKilled(titleData->GetData(ps::TitleDataKeys::KillSwitchData, ""), serviceName);
}

// The result is the path itself, not loaded pixels; SetPicture stores that same path as the
// image's sprite.
std::optional<std::string> LoadPicture(const std::string& path) {
    if (path.empty() || engine::Resources::FindAssetPath(path).empty()) return std::nullopt;
    return path;
}

bool SetPicture(engine::Image* image, const std::string& path) {
    const auto picture = LoadPicture(path);
    if (!picture || !image) return false;
    image->sprite = *picture;
    return true;
}

std::string NumberText(float value) {
    // Whole values print without a decimal point: 100.f gives "100" and -0.f gives "0". The size
    // limit keeps the cast within the range of long long, and NaN or infinity must skip it because
    // the cast is undefined for them.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15f)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}
std::string NumberText(int value) { return std::to_string(value); }

std::string EscapeRichText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out += c;
    }
    return out;
}

void PlaceInGrid(engine::RectTransform* tile, int index, const engine::RectTransform* container, float spacing) {
    if (!tile || index < 0) return;
    const glm::vec2 size = tile->sizeDelta;
    const float width = container ? container->size().x : size.x;
    const float stepX = size.x + spacing, stepY = size.y + spacing;
    // The last column needs no gap after it, so one spacing is added to the width first: width 320
    // with 100-wide tiles and spacing 10 gives 330 / 110 = 3 columns, and index 4 lands in column
    // 1 of row 1. At least one column is kept, or the modulo below would divide by zero.
    const int columns = std::max(1, static_cast<int>(std::floor((width + spacing) / std::max(stepX, 1.f))));
    tile->anchorMin = tile->anchorMax = tile->pivot = glm::vec2(0.f, 1.f);
    tile->anchoredPosition = glm::vec2(static_cast<float>(index % columns) * stepX, -static_cast<float>(index / columns) * stepY);
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->text = value;
}

void DestroyChildren(engine::GameObject* parent) {
    if (!parent) return;
    // Tiles added in the same frame stand beside the old children until these are gone.
    for (engine::Transform* child : parent->transform()->children()) engine::Destroy(child->gameObject());
}

} // namespace MenuSupport
