/*
 * Computes a widget's screen rectangle on each request, with nothing cached. ScreenRect climbs
 * through the parent rectangles to a root screen-space canvas or the screen itself, and RectIn
 * applies one widget's fields at each step back down.
 */
#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/Application.h"

namespace engine {

Rect RectTransform::ScreenArea() {
    return Rect{glm::vec2(0.f), glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()))};
}

Rect RectTransform::ScreenRect() const {
    const UiChain& chain = ChainOf(gameObject());
    // A root screen-space canvas is sized to the screen whatever its fields say.
    if (const Canvas* canvas = chain.ownCanvas; canvas && canvas->renderMode != RenderMode::WorldSpace && canvas->isRootCanvas())
        return ScreenArea();
    const RectTransform* parentRect = chain.parentRect;
    return RectIn(parentRect ? parentRect->ScreenRect() : ScreenArea());
}

Rect RectTransform::RectIn(const Rect& parent) const {
    const glm::vec2 boxMin = parent.min + anchorMin * parent.size();
    const glm::vec2 boxMax = parent.min + anchorMax * parent.size();
    const glm::vec2 size = (boxMax - boxMin) + sizeDelta;
    // Along one axis, a parent from 0 to 200, both anchors and the pivot at 0.5, an offset of 10
    // and a size of 100 put the pivot at 110 and the rectangle from 60 to 160.
    const glm::vec2 pivotAt = boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
    const glm::vec2 min = pivotAt - size * pivot;
    return Rect{min, min + size};
}

glm::vec2 RectTransform::ScreenPosition() const {
    const Rect r = ScreenRect();
    return r.min + r.size() * pivot;
}

void RectTransform::SetScreenPosition(glm::vec2 screenPoint) { anchoredPosition += screenPoint - ScreenPosition(); }

} // namespace engine
