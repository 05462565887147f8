#pragma once
// A widget's rectangle on the screen, in pixels with the origin at the bottom left.
// Layout is deliberately simple: the rectangle follows from its parent's rectangle
// through anchors, an anchored position of the pivot and a size delta; the root
// screen-space canvas covers the screen. Rotation and scale do not apply to widgets.
#include <glm/vec2.hpp>

#include "engine/Component.h"

namespace engine {

struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
public:
    // Corners of the anchor box as fractions of the parent's rectangle; equal corners
    // anchor to a point, spread corners stretch with the parent.
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    // The pivot's offset from its place in the anchor box.
    glm::vec2 anchoredPosition{0.f};
    // Size minus the anchor box's size (the size itself for point anchors).
    glm::vec2 sizeDelta{100.f};
    // The point of the rectangle that anchoredPosition places, as fractions of its size.
    glm::vec2 pivot{0.5f};

    Rect ScreenRect() const;
    // The rectangle this one's fields make inside a parent rectangle (ScreenRect below a
    // parent whose screen rectangle is `parent`, when this is no root canvas).
    Rect RectIn(const Rect& parent) const;
    glm::vec2 size() const { return ScreenRect().size(); }
    // Where the pivot is on the screen; SetScreenPosition moves the rectangle to put it there.
    glm::vec2 ScreenPosition() const;
    void SetScreenPosition(glm::vec2 screenPoint);
    // A screen point relative to the pivot.
    glm::vec2 ScreenPointToLocal(glm::vec2 screenPoint) const { return screenPoint - ScreenPosition(); }

    // The whole screen: (0, 0) to (Screen::width(), Screen::height()).
    static Rect ScreenArea();
};

} // namespace engine
