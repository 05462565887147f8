#pragma once
// The pointer router. Every frame, right after input is read, it sends each touch (or,
// on the desktop build, the left mouse button) to the topmost graphic under it and on to
// the handlers above that graphic: enter and exit as the pointer moves over objects, down
// on press, drag once the pointer has moved pixelDragThreshold from the press, up on
// release, and click when the release is over the object that took the press. A drag
// taken by another object than the press (a scroll view under a button) cancels the click.
// A canceled touch is released without a click.
//
// Hits: active, enabled graphics with raycastTarget, on enabled screen-space canvases,
// under canvas groups that block raycasts, inside every mask above them and accepted by
// every raycast filter above them. Order: canvas sorting order, then draw order (later
// siblings and children on top).
//
// Focused input fields receive the frame's typed characters.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
struct Rect;
struct UiChain;

class EventSystem final : public EngineSystem {
public:
    static EventSystem& current();

    int Order() const override { return -900; } // after the input system
    void OnFrameStart() override;
    void OnUpdate(float dt) override;

    float pixelDragThreshold = 10.f;

    std::vector<RaycastResult> RaycastAll(glm::vec2 screenPoint) const;
    // Whether the pointer (finger id, or -1 for the mouse) is over a widget.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    const PointerEventData* pointer(int pointerId) const;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);

    enum class PointerPhase { Down, Move, Up, Cancel };
    // Routes one action of a pointer at once, as a finger with this id would be routed
    // (the test driver's clicks and drags take this path).
    void ProcessPointer(int pointerId, glm::vec2 position, PointerPhase phase);
    // The same, with `hits` what RaycastAll(position) returns at this moment (a caller that
    // has just cast there and run nothing since).
    void ProcessPointer(int pointerId, glm::vec2 position, PointerPhase phase, std::vector<RaycastResult> hits);

    void Register(Graphic* graphic);
    void Unregister(Graphic* graphic);

private:
    void Route(PointerEventData& p, glm::vec2 position, bool pressed, bool released, bool canceled, bool isTouch,
               const std::vector<RaycastResult>* knownHits = nullptr);
    void Process(int pointerId, glm::vec2 position, PointerPhase phase, const std::vector<RaycastResult>* knownHits);
    void Press(PointerEventData& p, GameObject* over, bool isTouch);
    void Release(PointerEventData& p, GameObject* over, bool canceled, bool isTouch);
    void Drag(PointerEventData& p);
    void ExitAndEnter(PointerEventData& p, GameObject* target);
    void DeliverTyping();

    // What a raycast needs of a graphic that the structure alone decides, made on first need
    // at each GameObject::StructureVersion (flags, fields and render modes are read live).
    struct CastInfo {
        std::uint64_t version = 0; // 0: not made
        const UiChain* chain = nullptr;
        const Canvas* rootCanvas = nullptr; // of chain->canvas(); null without one
        // The graphic's rect transform and each parent one its rectangle builds on, upwards,
        // with its own canvas where that is a root canvas (a screen-space one fills the screen).
        std::vector<std::pair<const RectTransform*, const Canvas*>> rects;
    };
    // The cast info of graphics_[index]; `g` is that live graphic.
    const CastInfo& CastInfoOf(size_t index, const Graphic& g) const;
    Rect ScreenRectOf(const CastInfo& info) const;

    std::map<int, PointerEventData> pointers_;
    std::vector<Ref<Graphic>> graphics_;
    mutable std::vector<CastInfo> castInfo_; // beside graphics_, index for index
    Ref<GameObject> selected_;
};

} // namespace engine
