/*
 * Answers which canvases, groups and masks govern a UI object, and derives the sorting order, fade
 * and raycast switches from them. ChainOf walks the parents through Fill and caches the result for
 * each object until the structure version changes; the other queries work on such chains. Only
 * pointers are cached, while enabled flags, alpha and sorting fields are read at each call, so
 * changing them needs no invalidation.
 */
#include "engine/ui/Canvas.h"

#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Chains of the objects asked about since the structure last changed (entries for objects
// asked about earlier are found again when next asked); dropped whole once it grows large.
struct ChainCache {
    std::uint64_t version = 0;
    std::unordered_map<const GameObject*, UiChain> chains;
};
constexpr size_t kMaxCachedChains = 4096;

void Fill(UiChain& chain, const GameObject* go) {
    chain.ownCanvas = chain.above = nullptr;
    chain.rect = chain.parentRect = nullptr;
    chain.canvases.clear();
    chain.groups.clear();
    chain.clips.clear();
    int level = 0;
    for (const Transform* t = go->transform(); t; t = t->parent(), ++level) {
        const GameObject* o = t->gameObject();
        for (auto& component : o->components()) {
            Component* c = component.get();
            if (c->IsPendingDestroy()) continue;
            if (auto* canvas = dynamic_cast<Canvas*>(c)) {
                // Level 0 feeds ownCanvas and the levels over it feed above, each keeping its
                // first find. With canvases on the parent and the grandparent, above is the
                // parent's and canvases lists both.
                Canvas*& first = level == 0 ? chain.ownCanvas : chain.above;
                if (!first) first = canvas;
                chain.canvases.push_back(canvas);
            } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
                chain.groups.push_back({group, level});
            }
            const bool mask = dynamic_cast<Mask*>(c) != nullptr;
            const auto* filter = dynamic_cast<const ICanvasRaycastFilter*>(c);
            if (mask || filter) chain.clips.push_back({c, mask ? o->GetComponent<RectTransform>() : nullptr, mask, filter});
        }
        if (level <= 1) (level == 0 ? chain.rect : chain.parentRect) = o->GetComponent<RectTransform>();
    }
}

Canvas* CanvasAbove(const Canvas* c) { return ChainOf(c->gameObject()).above; }

} // namespace

const UiChain& ChainOf(const GameObject* go) {
    static ChainCache cache;
    const std::uint64_t version = GameObject::StructureVersion();
    if (cache.version != version) {
        cache.version = version;
        // The map is emptied only at a version change, so within one version the references handed
        // out stay good: unordered_map does not move its elements when it grows. Keys are compared
        // and never dereferenced, even when their object is gone.
        if (cache.chains.size() > kMaxCachedChains) cache.chains.clear();
    }
    UiChain& chain = cache.chains[go];
    if (chain.version != version) {
        Fill(chain, go);
        chain.version = version;
    }
    return chain;
}

bool Canvas::isRootCanvas() const { return CanvasAbove(this) == nullptr; }

Canvas* Canvas::rootCanvas() const {
    Canvas* c = const_cast<Canvas*>(this);
    while (Canvas* up = CanvasAbove(c)) c = up;
    return c;
}

// Climbs to the nearest canvas that overrides sorting, or to the root if none does: order 5
// without override under a parent with override and order 3 gives 3.
int Canvas::EffectiveSortingOrder() const {
    const Canvas* c = this;
    while (!c->overrideSorting)
        if (Canvas* up = CanvasAbove(c))
            c = up;
        else
            break;
    return c->sortingOrder;
}

Canvas* CanvasOf(const GameObject* go) { return go ? ChainOf(go).canvas() : nullptr; }

bool IsOnEnabledCanvas(const GameObject* go) { return go && go->activeInHierarchy() && IsOnEnabledCanvas(*go, ChainOf(go)); }

bool IsOnEnabledCanvas(const GameObject& go, const UiChain& chain) {
    if (!go.activeInHierarchy()) return false;
    for (const Canvas* c : chain.canvases)
        if (!c->enabled()) return false;
    // An object under no canvas at all counts as not on an enabled one.
    return !chain.canvases.empty();
}

namespace {
// Calls fn on each enabled group from the object up, stopping after the object of one that
// ignores its parents.
template <class F>
void ForEachGroup(const GameObject* go, F fn) {
    if (!go) return;
    int stopAfter = -1;
    for (const UiChain::Group& g : ChainOf(go).groups) {
        if (stopAfter >= 0 && g.level > stopAfter) return;
        // A disabled group is skipped before its ignoreParentGroups is read, so it cannot cut off
        // the groups above. An enabled one at level 1 still lets other groups on the same object
        // run, and the walk ends at level 2.
        if (!g.group->enabled()) continue;
        if (!fn(*g.group)) return;
        if (g.group->ignoreParentGroups && stopAfter < 0) stopAfter = g.level;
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
// True when no group switches raycasts off, so the object can be hit.
bool GroupsBlockRaycasts(const GameObject* go) { return BlockingGroup(go, false) == nullptr; }

} // namespace engine
