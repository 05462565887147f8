#pragma once
// Widget containers: a canvas (draw and hit order), a canvas group (fade, interaction and
// raycast switches for a subtree) and a mask (clips hits of a subtree to its rectangle,
// as a scroll view's viewport does).
#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace engine {

class GameObject;
class ICanvasRaycastFilter;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Component {
public:
    // Higher draws on top and is hit first. A nested canvas shares its parent's order
    // unless it overrides sorting.
    int sortingOrder = 0;
    bool overrideSorting = false;
    // World-space canvases (name plates) are drawn in the scene and never hit by screen pointers.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    int EffectiveSortingOrder() const;
};

class CanvasGroup final : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Groups further up no longer apply below this one.
    bool ignoreParentGroups = false;
};

class Mask final : public Component {};

// The UI components at and above an object (none pending destruction), in the order the
// chain of parents is walked: the object first, each object's components in order. Found
// again only after GameObject::StructureVersion changes; flags and fields are read live.
struct UiChain {
    struct Group {
        CanvasGroup* group;
        int level; // 0 on the object, 1 on its parent...
    };
    struct Clip {
        const Component* component;
        const RectTransform* maskRect; // a mask's own rectangle (null for a filter or a mask without one)
        bool mask;
        const ICanvasRaycastFilter* filter;
    };
    std::uint64_t version = 0;
    Canvas* ownCanvas = nullptr; // the first canvas on the object itself
    Canvas* above = nullptr;     // the nearest canvas strictly above the object
    RectTransform* rect = nullptr;       // the object's rect transform
    RectTransform* parentRect = nullptr; // its parent's rect transform
    std::vector<const Canvas*> canvases;
    std::vector<Group> groups;
    std::vector<Clip> clips; // masks and raycast filters

    Canvas* canvas() const { return ownCanvas ? ownCanvas : above; }
};
// The chain of a live object (cached; the reference holds until the structure changes).
const UiChain& ChainOf(const GameObject* go);

// Nearest canvas at or above the object.
Canvas* CanvasOf(const GameObject* go);
// Every canvas at or above the object is enabled and the object is active.
bool IsOnEnabledCanvas(const GameObject* go);
// The same for a live object whose chain the caller holds (ChainOf(go)).
bool IsOnEnabledCanvas(const GameObject& go, const UiChain& chain);
// The canvas groups at or above the object, combined (enabled groups only).
float GroupAlpha(const GameObject* go);
bool GroupsAllowInteraction(const GameObject* go);
bool GroupsBlockRaycasts(const GameObject* go);
// The group that stops interaction or raycasts, for messages; null when none does.
const CanvasGroup* BlockingGroup(const GameObject* go, bool forInteraction);

} // namespace engine
