/*
 * Turns touches, the mouse or injected pointer events into enter, exit, down, up, click, drag and
 * selection callbacks on UI objects. Each pointer has an entry in pointers_, which Route takes
 * through a fixed order: raycast, press, release, then hover and drag. RaycastAll tests the
 * registered graphics against the point, using cast data cached until the structure version
 * changes. Callbacks go through Execute, which serves one object, while GetEventHandler searches
 * up the parents for an object with a handler. Handlers may destroy or disable objects, so targets
 * are held in Ref and tested again.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

constexpr float kDoubleClickSeconds = 0.3f;

// Whether the component is a live, enabled handler of I.
template <class I>
bool IsHandler(const std::unique_ptr<Component>& c) {
    return !c->IsPendingDestroy() && c->isActiveAndEnabled() && ImplementsHandler<I>(*c);
}

// The component as a handler of I when it is live and enabled, else null.
template <class I>
I* AsHandler(const std::unique_ptr<Component>& c) {
    return IsHandler<I>(c) ? dynamic_cast<I*>(c.get()) : nullptr;
}

// The enabled components of `go` implementing I, held weakly: a handler may destroy others.
template <class I>
std::vector<std::pair<Ref<Component>, I*>> HandlersOn(GameObject* go) {
    std::vector<std::pair<Ref<Component>, I*>> out;
    if (!go || go->IsPendingDestroy()) return out;
    for (auto& c : go->components())
        if (I* h = AsHandler<I>(c)) out.emplace_back(Ref<Component>(c.get()), h);
    return out;
}

// Whether HandlersOn<I>(go) would find any (no list made: handler searches walk up every parent).
template <class I>
bool HasHandler(GameObject* go) {
    if (!go || go->IsPendingDestroy()) return false;
    for (auto& c : go->components())
        if (IsHandler<I>(c)) return true;
    return false;
}

// Takes the list of handlers before calling any, then tests each again, since an earlier one may
// have destroyed or disabled it. The result says whether there were handlers at the start, not
// whether one was called; a null object gives false.
template <class I, class F>
bool Execute(GameObject* go, F&& fn) {
    auto handlers = HandlersOn<I>(go);
    for (auto& [ref, h] : handlers)
        if (ref && ref->isActiveAndEnabled()) fn(*h);
    return !handlers.empty();
}

template <class I>
GameObject* GetEventHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (HasHandler<I>(t->gameObject())) return t->gameObject();
    return nullptr;
}

template <class I, class F>
GameObject* ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* handler = GetEventHandler<I>(go);
    if (handler) Execute<I>(handler, fn);
    return handler;
}

// Nearest object that is at or above both, so for an object and its own parent it is the parent.
// Null when they share no ancestor.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* ta = a->transform(); ta; ta = ta->parent())
        for (Transform* tb = b->transform(); tb; tb = tb->parent())
            if (ta == tb) return ta->gameObject();
    return nullptr;
}

// What the draw paths of one cast share: the loaded scenes and the root indices found so far.
struct DrawOrderMemo {
    std::vector<Scene*> scenes = Engine::Get().LoadedScenes();
    std::vector<std::pair<const GameObject*, int>> rootIndices;
};

// Draw order of an object: scene, root index in its scene, then sibling indices down to it.
std::vector<int> DrawPath(GameObject* go, DrawOrderMemo& memo) {
    // Built from the object upwards and reversed at the end: sibling 3 under sibling 1 under the
    // third root of the first scene gives {0, 2, 1, 3}. Vectors compare element by element and a
    // prefix is smaller, so a child sorts above its parent.
    std::vector<int> path;
    Transform* t = go->transform();
    for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
    GameObject* root = t->gameObject();
    int rootIndex = -1;
    for (const auto& [known, index] : memo.rootIndices)
        if (known == root) rootIndex = index;
    if (rootIndex < 0) {
        rootIndex = 0;
        if (Scene* scene = root->scene())
            for (auto& o : scene->objects()) {
                if (o.get() == root) break;
                if (!o->transform()->parent()) ++rootIndex;
            }
        memo.rootIndices.emplace_back(root, rootIndex);
    }
    path.push_back(rootIndex);
    const auto it = std::find(memo.scenes.begin(), memo.scenes.end(), root->scene());
    path.push_back(static_cast<int>(it - memo.scenes.begin())); // the persistent scene sorts last
    std::reverse(path.begin(), path.end());
    return path;
}

bool PassesMasksAndFilters(const UiChain& chain, glm::vec2 point) {
    if (chain.clips.empty()) return true;
    // A copy: a filter runs outside code.
    const std::vector<UiChain::Clip> clips = chain.clips;
    for (const UiChain::Clip& clip : clips) {
        if (!clip.component->enabled()) continue;
        if (clip.mask && clip.maskRect && !clip.maskRect->ScreenRect().Contains(point)) return false;
        if (clip.filter && !clip.filter->IsRaycastLocationValid(point)) return false;
    }
    return true;
}

} // namespace

EventSystem& EventSystem::current() { return Engine::Get().System<EventSystem>(); }

void EventSystem::Register(Graphic* graphic) {
    for (auto& g : graphics_)
        if (g.get() == graphic) return;
    graphics_.emplace_back(graphic);
    // Cast entries match graphics_ by index, so a change of the list makes them stale.
    castInfo_.clear();
}

void EventSystem::Unregister(Graphic* graphic) {
    std::erase_if(graphics_, [graphic](const Ref<Graphic>& g) { return !g || g.get() == graphic; });
    castInfo_.clear();
}

const EventSystem::CastInfo& EventSystem::CastInfoOf(size_t index, const Graphic& g) const {
    if (castInfo_.size() != graphics_.size()) castInfo_.assign(graphics_.size(), CastInfo{});
    CastInfo& info = castInfo_[index];
    const std::uint64_t version = GameObject::StructureVersion();
    // The chain, canvas and rectangle pointers hold only for one structure version, so a match
    // means they can be reused as they are.
    if (info.version == version) return info;
    info.version = version;
    info.chain = &ChainOf(g.gameObject());
    const Canvas* canvas = info.chain->canvas();
    info.rootCanvas = canvas ? canvas->rootCanvas() : nullptr;
    info.rects.clear();
    // Collects the rectangles from the object upwards, ending at the first parent without a rect
    // transform. Each is paired with its canvas when that is a root one, so ScreenRectOf can check
    // the render mode live.
    for (const RectTransform* rt = info.chain->rect; rt;) {
        const UiChain& chain = ChainOf(rt->gameObject());
        const Canvas* own = chain.ownCanvas && chain.ownCanvas->isRootCanvas() ? chain.ownCanvas : nullptr;
        info.rects.emplace_back(rt, own);
        rt = chain.parentRect;
    }
    return info;
}

Rect EventSystem::ScreenRectOf(const CastInfo& info) const {
    // As RectTransform::ScreenRect: up to the first screen-space root canvas, else the screen
    // above the top, then each rectangle inside the one above it.
    size_t top = info.rects.size();
    for (size_t i = 0; i < info.rects.size(); ++i)
        if (const Canvas* root = info.rects[i].second; root && root->renderMode != RenderMode::WorldSpace) {
            top = i;
            break;
        }
    Rect rect = RectTransform::ScreenArea();
    // Works down from the rectangle just below the top to the object itself. With {button, panel,
    // canvas} and a screen-space root canvas, top is 2, so the panel is placed in the screen area
    // and the button in the panel; the canvas's own rectangle is not used.
    for (size_t i = top; i-- > 0;) rect = info.rects[i].first->RectIn(rect);
    return rect;
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 point) const {
    struct Candidate {
        RaycastResult result;
        std::vector<int> path;
    };
    std::vector<Candidate> hits;
    for (size_t i = 0; i < graphics_.size(); ++i) {
        Graphic* g = graphics_[i].get();
        if (!g || g->IsPendingDestroy() || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
        GameObject* go = g->gameObject();
        const CastInfo& info = CastInfoOf(i, *g);
        const UiChain& chain = *info.chain;
        Canvas* canvas = chain.canvas();
        if (!canvas || info.rootCanvas->renderMode == RenderMode::WorldSpace || !IsOnEnabledCanvas(*go, chain)) continue;
        if (!chain.rect || !ScreenRectOf(info).Contains(point)) continue;
        if (!GroupsBlockRaycasts(go) || !PassesMasksAndFilters(chain, point)) continue;
        Candidate c;
        c.result.gameObject = Ref<GameObject>(go);
        c.result.graphic = Ref<Graphic>(g);
        c.result.sortingOrder = canvas->EffectiveSortingOrder();
        c.result.screenPosition = point;
        hits.push_back(std::move(c));
    }
    // Draw order only matters between two hits or more.
    if (hits.size() > 1) {
        DrawOrderMemo order;
        for (Candidate& c : hits) c.path = DrawPath(c.result.gameObject.get(), order);
        std::sort(hits.begin(), hits.end(), [](const Candidate& a, const Candidate& b) {
            if (a.result.sortingOrder != b.result.sortingOrder) return a.result.sortingOrder > b.result.sortingOrder;
            return a.path > b.path; // later in draw order is on top
        });
    }
    std::vector<RaycastResult> out;
    out.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        hits[i].result.depth = static_cast<int>(hits.size() - i);
        out.push_back(hits[i].result);
    }
    return out;
}

// A finger stops counting once lifted, since its entry is erased; the mouse entry stays.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* p = pointer(pointerId);
    return p && p->pointerEnter;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selected_.get() == go) return;
    GameObject* old = selected_.get();
    // Stored before the callbacks, so handlers see the new selection and a nested call with the
    // same object returns at once. OnDeselect on the old object comes before OnSelect on the new.
    selected_ = Ref<GameObject>(go);
    Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

// ---------------------------------------------------------------- frame

void EventSystem::OnFrameStart() {
    const std::vector<Touch>& touches = Input::touches();
    if (!touches.empty()) {
        for (const Touch& t : std::vector<Touch>(touches)) {
            const bool pressed = t.phase == TouchPhase::Began;
            const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            auto it = pointers_.find(t.fingerId);
            // A new touch replaces any state left under its finger id. A finger first seen in a
            // later phase also gets an entry, starting at its current position so that its delta
            // is zero.
            if (pressed || it == pointers_.end()) {
                PointerEventData fresh;
                fresh.pointerId = t.fingerId;
                fresh.position = t.position;
                it = pointers_.insert_or_assign(t.fingerId, std::move(fresh)).first;
            }
            Route(it->second, t.position, pressed, released, t.phase == TouchPhase::Canceled, true);
            if (released) pointers_.erase(t.fingerId);
        }
    } else if (!Application::isMobilePlatform()) {
        // The mouse has the fixed id -1 and its entry is kept between frames, as hover goes on
        // with no button down.
        auto it = pointers_.find(-1);
        if (it == pointers_.end()) {
            PointerEventData fresh;
            fresh.pointerId = -1;
            fresh.position = Input::mousePosition();
            it = pointers_.emplace(-1, std::move(fresh)).first;
        }
        Route(it->second, Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false, false);
    }
    // Typing comes after the pointers, so it goes to whatever this frame's presses left selected.
    DeliverTyping();
}

void EventSystem::OnUpdate(float dt) {
    const float unscaled = Time::unscaledDeltaTime();
    // Over the list itself: a fade only sets its graphic's tint, so the list cannot change.
    for (const auto& ref : graphics_)
        if (Graphic* g = ref.get()) g->AdvanceFade(dt, unscaled);
}

void EventSystem::ProcessPointer(int pointerId, glm::vec2 position, PointerPhase phase) {
    Process(pointerId, position, phase, nullptr);
}

void EventSystem::ProcessPointer(int pointerId, glm::vec2 position, PointerPhase phase, std::vector<RaycastResult> hits) {
    Process(pointerId, position, phase, &hits);
}

// Injected pointers are routed as touches, and their entry is erased on Up or Cancel. A null
// knownHits makes Route raycast, while an empty list is taken as it is and means nothing lies
// under the pointer.
void EventSystem::Process(int pointerId, glm::vec2 position, PointerPhase phase, const std::vector<RaycastResult>* knownHits) {
    const bool pressed = phase == PointerPhase::Down;
    const bool released = phase == PointerPhase::Up || phase == PointerPhase::Cancel;
    auto it = pointers_.find(pointerId);
    if (pressed || it == pointers_.end()) {
        PointerEventData fresh;
        fresh.pointerId = pointerId;
        fresh.position = position;
        it = pointers_.insert_or_assign(pointerId, std::move(fresh)).first;
    }
    Route(it->second, position, pressed, released, phase == PointerPhase::Cancel, true, knownHits);
    if (released) pointers_.erase(pointerId);
}

void EventSystem::DeliverTyping() {
    const std::string& typed = Input::inputString();
    if (typed.empty()) return;
    GameObject* go = selected_.get();
    auto* field = go ? go->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused()) return;
    Ref<InputField> keep(field);
    for (char c : std::string(typed)) {
        // A character may end the editing or destroy the field, and the remaining ones are then
        // dropped.
        if (!keep || !keep->isFocused()) break;
        keep->ProcessCharacter(c);
    }
}

// ---------------------------------------------------------------- routing

void EventSystem::Route(PointerEventData& p, glm::vec2 position, bool pressed, bool released, bool canceled, bool isTouch,
                        const std::vector<RaycastResult>* knownHits) {
    // Must run before the position is overwritten. A press starts from zero, so the jump to the
    // pressed point is not taken for movement.
    p.delta = pressed ? glm::vec2(0.f) : position - p.position;
    p.position = position;
    const auto hits = knownHits ? *knownHits : RaycastAll(position);
    p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = p.pointerCurrentRaycast.gameObject.get();
    // Press and release may come in one call, and running the press first still allows a click.
    if (pressed) Press(p, over, isTouch);
    if (released) {
        Release(p, over, canceled, isTouch);
        // Release has already taken a finger out of everything; going on would make it enter the
        // object again.
        if (isTouch) return;
    }
    ExitAndEnter(p, over);
    if (!released) Drag(p);
}

void EventSystem::Press(PointerEventData& p, GameObject* over, bool isTouch) {
    p.eligibleForClick = true;
    p.delta = glm::vec2(0.f);
    p.dragging = false;
    p.useDragThreshold = true;
    p.pressPosition = p.position;
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    // Pressing elsewhere clears the selection, while a press whose nearest select handler is the
    // selected object keeps it. Selecting a new object is left to the handlers.
    if (GetEventHandler<ISelectHandler>(over) != selected_.get()) SetSelectedGameObject(nullptr);
    if (isTouch && p.pointerEnter.get() != over) ExitAndEnter(p, over); // a finger enters where it lands

    GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // Without a down handler the click handler becomes the pressed object, so that Release can
    // match it. If a child handles only down and its parent the click, the child is the pressed
    // object and no click follows.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
    const float now = Time::unscaledTime();
    if (pressed && pressed == p.pointerPress.get() && now - p.clickTime < kDoubleClickSeconds)
        ++p.clickCount;
    else
        p.clickCount = 1;
    p.clickTime = now;
    p.pointerPress = Ref<GameObject>(pressed);
    p.rawPointerPress = Ref<GameObject>(over);
    p.pointerDrag = Ref<GameObject>(GetEventHandler<IDragHandler>(over));
}

void EventSystem::Release(PointerEventData& p, GameObject* over, bool canceled, bool isTouch) {
    // OnPointerUp is sent even when the touch is canceled; only the click is held back.
    Execute<IPointerUpHandler>(p.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to lead to the same handler as the press. Another graphic under
    // that handler will do, while sliding off to a different button gives none.
    if (!canceled && p.eligibleForClick && p.pointerPress && p.pointerPress.get() == clickHandler)
        Execute<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
    p.eligibleForClick = false;
    p.pointerPress.reset();
    p.rawPointerPress.reset();
    if (p.pointerDrag && p.dragging) Execute<IEndDragHandler>(p.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    p.dragging = false;
    p.pointerDrag.reset();
    if (isTouch) ExitAndEnter(p, nullptr); // a lifted finger leaves everything
}

void EventSystem::Drag(PointerEventData& p) {
    if (!p.IsPointerMoving() || !p.pointerDrag) return;
    if (!p.dragging) {
        const glm::vec2 moved = p.position - p.pressPosition;
        // Measured from where the press began, so slow movement adds up. Squares are compared,
        // with no root taken: at a threshold of 10, a move of (6, 8) gives 100 and starts the
        // drag.
        const bool far = glm::dot(moved, moved) >= pixelDragThreshold * pixelDragThreshold;
        if (!p.useDragThreshold || far) {
            Execute<IBeginDragHandler>(p.pointerDrag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
            p.dragging = true;
        }
    }
    if (!p.dragging) return;
    if (p.pointerPress.get() != p.pointerDrag.get()) {
        // Another object took the drag: the press ends without a click.
        Execute<IPointerUpHandler>(p.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
        p.eligibleForClick = false;
        // Once this is empty, later calls find no pressed object to notify, so OnPointerUp is not
        // repeated.
        p.pointerPress.reset();
        p.rawPointerPress.reset();
    }
    Execute<IDragHandler>(p.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(p); });
}

// Keeps p.hovered as the objects that were entered and not yet left. Moving from C to D, both
// children of B, exits C and enters D; B and its parents are the common part and get nothing.
void EventSystem::ExitAndEnter(PointerEventData& p, GameObject* target) {
    auto exit = [&](GameObject* go) { Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(p); }); };
    // Covers leaving everything and the case where the object under the pointer has been
    // destroyed, which leaves only the hovered list to work from.
    if (!target || !p.pointerEnter) {
        // Deepest first: up from the object the pointer was over, then anything left.
        auto hovered = p.hovered;
        p.hovered.clear();
        for (Transform* t = p.pointerEnter ? p.pointerEnter->transform() : nullptr; t; t = t->parent()) {
            GameObject* go = t->gameObject();
            auto it = std::find_if(hovered.begin(), hovered.end(), [go](const Ref<GameObject>& h) { return h.get() == go; });
            if (it == hovered.end()) continue;
            hovered.erase(it);
            exit(go);
        }
        for (auto& h : hovered) exit(h.get());
        if (!target) {
            p.pointerEnter.reset();
            return;
        }
    }
    if (p.pointerEnter.get() == target) return;
    GameObject* common = CommonRoot(p.pointerEnter.get(), target);
    if (GameObject* old = p.pointerEnter.get()) {
        for (Transform* t = old->transform(); t; t = t->parent()) {
            if (common && t == common->transform()) break;
            GameObject* go = t->gameObject();
            exit(go);
            std::erase_if(p.hovered, [go](const Ref<GameObject>& h) { return !h || h.get() == go; });
        }
    }
    p.pointerEnter = Ref<GameObject>(target);
    Ref<GameObject> keep(target);
    // Enters from the target up to the common ancestor, or up to the root if there is none, and
    // stops if a handler destroys the target. When the target is itself the common ancestor,
    // nothing is entered.
    for (Transform* t = target->transform(); keep && t; t = t->parent()) {
        if (common && t == common->transform()) break;
        Execute<IPointerEnterHandler>(t->gameObject(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(p); });
        p.hovered.emplace_back(t->gameObject());
    }
}

} // namespace engine
