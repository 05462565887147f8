#include "engine/ui/Canvas.h"

#include "engine/GameObject.h"

namespace engine {

namespace {
Canvas* CanvasAbove(const Canvas* c) {
    Transform* p = c->transform()->parent();
    return p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
}
} // namespace

bool Canvas::isRootCanvas() const { return CanvasAbove(this) == nullptr; }

Canvas* Canvas::rootCanvas() const {
    Canvas* c = const_cast<Canvas*>(this);
    while (Canvas* up = CanvasAbove(c)) c = up;
    return c;
}

int Canvas::EffectiveSortingOrder() const {
    const Canvas* c = this;
    while (!c->overrideSorting)
        if (Canvas* up = CanvasAbove(c))
            c = up;
        else
            break;
    return c->sortingOrder;
}

Canvas* CanvasOf(const GameObject* go) { return go ? go->GetComponentInParent<Canvas>() : nullptr; }

bool IsOnEnabledCanvas(const GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    bool any = false;
    // Over the components in place (no list made): hit tests ask this for every graphic.
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (auto& component : t->gameObject()->components()) {
            const auto* c = component->IsPendingDestroy() ? nullptr : dynamic_cast<const Canvas*>(component.get());
            if (!c) continue;
            if (!c->enabled()) return false;
            any = true;
        }
    return any;
}

namespace {
// Calls fn on each enabled group from the object up, stopping after one that ignores its parents.
template <class F>
void ForEachGroup(const GameObject* go, F fn) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (auto& component : t->gameObject()->components()) {
            auto* g = component->IsPendingDestroy() ? nullptr : dynamic_cast<CanvasGroup*>(component.get());
            if (!g || !g->enabled()) continue;
            if (!fn(*g)) return;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
} // namespace

float GroupAlpha(const GameObject* go) {
    float alpha = 1.f;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        alpha *= g.alpha;
        return true;
    });
    return alpha;
}

const CanvasGroup* BlockingGroup(const GameObject* go, bool forInteraction) {
    const CanvasGroup* found = nullptr;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        if (forInteraction ? !g.interactable : !g.blocksRaycasts) found = &g;
        return found == nullptr;
    });
    return found;
}

bool GroupsAllowInteraction(const GameObject* go) { return BlockingGroup(go, true) == nullptr; }
bool GroupsBlockRaycasts(const GameObject* go) { return BlockingGroup(go, false) == nullptr; }

} // namespace engine
