#pragma once
// A scene object: a name, tag, layer, active flag, a transform and its components.
// Its scene owns it; it owns its components. Hold other objects through Ref<>.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/Watched.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    explicit GameObject(std::string objectName = "GameObject");
    ~GameObject() override;

    std::string tag = "Untagged";
    // The physics world picks changes up before its next query or step.
    Watched<int, PhysicsFieldNotice> layer{0};

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Cached until an active flag or a parent anywhere changes.
    bool activeInHierarchy() const {
        if (activeCacheVersion_ != hierarchyVersion_) {
            activeCache_ = ComputeActiveInHierarchy();
            activeCacheVersion_ = hierarchyVersion_;
        }
        return activeCache_;
    }
    void SetActive(bool value);
    // Changes whenever any object's active flag, parent or component list (a component
    // attached, marked for destruction or removed) changes, or an object is deleted:
    // caches of what lies on an object's chain of parents check it.
    static std::uint64_t StructureVersion() { return hierarchyVersion_ + componentsVersion_; }
    bool CompareTag(const std::string& t) const { return tag == t; }

    // Adds a component; its Awake/OnEnable run at once when the object is active
    // (deferred while a scene is being built).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->SetPhysicsMessages(Component::PhysicsMessagesOf<T>());
        c->SetFrameCalls(Component::FrameCallsOf<T>());
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsPendingDestroy())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsPendingDestroy())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named method on every component that registered it.
    // Returns false (and logs an error when `requireReceiver`) when none did.
    bool SendMessage(const std::string& method, const MethodArgs& args = {}, bool requireReceiver = true);

    // Scene queries (skip objects pending destruction; active objects only, as the engine does).
    static GameObject* Find(const std::string& nameOrPath);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class ComponentIndex;
    Component* Attach(std::unique_ptr<Component> component);
    bool ComputeActiveInHierarchy() const;
    // Counts changes of any object's active flag or parent; every write of activeSelf_ or
    // a transform's parent_ calls HierarchyChanged.
    static inline std::uint64_t hierarchyVersion_ = 1;
    static void HierarchyChanged() { ++hierarchyVersion_; }
    static inline std::uint64_t componentsVersion_ = 0;
    static void ComponentsChanged() { ++componentsVersion_; }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->children()) child->gameObject()->CollectInChildren<T>(out, includeInactive);
    }

    // In the cache line of the layer: what a component's every call reads of its object.
    bool activeSelf_ = true;
    bool everActivated_ = false;
    mutable bool activeCache_ = false;
    Transform* transform_ = nullptr;
    mutable std::uint64_t activeCacheVersion_ = 0;
    Scene* scene_ = nullptr;
    std::uint64_t sceneSeq_ = 0; // order of creation or arrival in its scene
    std::uint64_t buildMark_ = 0; // the engine's build round that lists this object
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

} // namespace engine
