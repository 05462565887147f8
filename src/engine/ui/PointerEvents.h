#pragma once
// What the pointer router hands to widgets, and the handler interfaces a component
// implements to hear it. A pointer is a finger (its finger id) or the mouse (-1).
// Each event goes to the first object, from the one hit upwards, that has an active
// and enabled component implementing the event's interface; every such component on
// that object hears it.
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/GameObject.h"

namespace engine {

class Graphic;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    int sortingOrder = 0;
    int depth = 0; // rank among the hits of one cast; higher is nearer the top
    glm::vec2 screenPosition{0.f};
    bool isValid() const { return gameObject.get() != nullptr; }
};

struct PointerEventData {
    int pointerId = -1;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f}; // since the pointer's last routing
    glm::vec2 pressPosition{0.f};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;    // the object the pointer is over
    Ref<GameObject> pointerPress;    // the object that took the press (or would take the click)
    Ref<GameObject> rawPointerPress; // the object hit by the press
    Ref<GameObject> pointerDrag;     // the object that takes drags of this press
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.f;

    bool IsPointerMoving() const { return delta != glm::vec2(0.f); }
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
// Released over the object that took the press.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Selection follows presses: pressing a selectable selects it, pressing elsewhere deselects.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
// Lets a component on a graphic's object (or above it) refuse hits.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const = 0;
};

// Whether components of c's type implement the handler interface I: a question of the type
// alone, answered by a cast once per type (most components a pointer passes handle nothing).
template <class I>
bool ImplementsHandler(const Component& c) {
    static std::unordered_map<const std::type_info*, bool> known;
    const std::type_info* type = &typeid(c);
    const auto it = known.find(type);
    if (it != known.end()) return it->second;
    const bool is = dynamic_cast<const I*>(&c) != nullptr;
    known.emplace(type, is);
    return is;
}

} // namespace engine
