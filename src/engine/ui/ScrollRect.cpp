/*
 * Scrolls by moving the content's anchoredPosition and derives the scroll position from the two
 * screen rectangles, so no separate offset can get out of step. Drags run from OnBeginDrag through
 * OnDrag to OnEndDrag and are clamped to the content's edges. Setting a normalized position takes
 * the reverse path, from a fraction to a shift.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
Rect ViewRect(const ScrollRect& s) {
    if (RectTransform* v = s.viewport.get()) return v->ScreenRect();
    if (auto* own = s.GetComponent<RectTransform>()) return own->ScreenRect();
    return Rect{};
}
} // namespace

// 0 lines up the left or bottom edges, 1 the right or top ones. With a view from 0 to 100 and
// content from -50 to 250, 200 pixels are hidden and the result is 50 / 200 = 0.25.
float ScrollRect::Normalized(int axis) const {
    RectTransform* c = content.get();
    if (!c) return 0.f;
    const Rect view = ViewRect(*this), box = c->ScreenRect();
    const float hidden = box.size()[axis] - view.size()[axis];
    // Content that fits has no range to divide by, so the answer is just one end or the other.
    if (hidden <= 0.f) return view.min[axis] > box.min[axis] ? 1.f : 0.f;
    return (view.min[axis] - box.min[axis]) / hidden;
}

void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* c = content.get();
    if (!c) return;
    const Rect view = ViewRect(*this), box = c->ScreenRect();
    const float hidden = box.size()[axis] - view.size()[axis];
    const float wantedMin = view.min[axis] - value * std::max(hidden, 0.f);
    const float shift = wantedMin - box.min[axis];
    if (shift == 0.f) return;
    c->anchoredPosition[axis] += shift;
    onValueChanged.Invoke(normalizedPosition());
}

glm::vec2 ScrollRect::normalizedPosition() const { return {Normalized(0), Normalized(1)}; }

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    SetNormalized(0, position.x);
    SetNormalized(1, position.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalized(0, x); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalized(1, y); }

void ScrollRect::OnBeginDrag(PointerEventData&) { dragging_ = isActiveAndEnabled(); }

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* c = content.get();
    if (!dragging_ || !c) return;
    const glm::vec2 before = normalizedPosition();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        c->anchoredPosition[axis] += eventData.delta[axis];
        // Clamped: the content never leaves a gap inside the view.
        const Rect view = ViewRect(*this), box = c->ScreenRect();
        const float hidden = std::max(box.size()[axis] - view.size()[axis], 0.f);
        // The content's lower edge may lie between these two: for the sizes above, from -200 to 0.
        // Content that fits makes both equal, which pins it to the view's lower edge.
        const float lo = view.min[axis] - hidden, hi = view.min[axis];
        const float clampedMin = std::clamp(box.min[axis], lo, hi);
        c->anchoredPosition[axis] += clampedMin - box.min[axis];
    }
    const glm::vec2 after = normalizedPosition();
    // Compared after clamping, so pulling against an edge sends nothing, and a diagonal drag sends
    // one event for both axes.
    if (after != before) onValueChanged.Invoke(after);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

} // namespace engine
