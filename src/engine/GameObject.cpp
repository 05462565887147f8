/*
 * Manages an object's component list and active state, and looks objects up by name, path or tag.
 * Attaching a component or flipping the active flag bumps a static version counter, which makes
 * caches kept behind it stale, and tells the Engine, which owns the frame lists. The lookups go
 * through the Engine's scenes and see only active objects that are not pending destruction.
 */
#include "engine/GameObject.h"

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

GameObject::GameObject(std::string objectName) { name = std::move(objectName); }

GameObject::~GameObject() {
    ComponentsChanged();
    // Components go before the object (transform last: others may read it).
    for (size_t i = components_.size(); i-- > 1;) components_[i].reset();
    // The loop above stops after index 1, so with three components it resets 2, then 1, and this
    // frees index 0.
    components_.clear();
}

bool GameObject::ComputeActiveInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (!t->gameObject()->activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Under an inactive parent the effective state stays false either way, so only the flag flips
    // and the Engine is not told.
    const bool parentActive = !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
    if (!value) {
        // Disable while still active so OnDisable sees a consistent world; then flip.
        if (parentActive) Engine::Get().OnActiveChanged(this, false);
        activeSelf_ = false;
        HierarchyChanged();
    } else {
        activeSelf_ = true;
        HierarchyChanged();
        if (parentActive) Engine::Get().OnActiveChanged(this, true);
    }
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    ComponentsChanged();
    Engine::Get().OnComponentAttached(raw);
    if (raw->physicsMessages() & kTriggerMessages) ++Component::triggerReceiversAdded;
    // The first Transform returns early and never reaches OnComponentAdded.
    if (auto* t = dynamic_cast<Transform*>(raw); t && !transform_) {
        transform_ = t;
        HierarchyChanged();
        return raw;
    }
    Engine::Get().OnComponentAdded(raw);
    return raw;
}

bool GameObject::SendMessage(const std::string& method, const MethodArgs& args, bool requireReceiver) {
    bool any = false;
    // Indexing with a fresh size check stays valid if a called method attaches components and the
    // vector reallocates.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->HasMethod(method)) {
            any = true;
            c->CallMethod(method, args);
        }
    }
    if (!any && requireReceiver) Debug::LogError("SendMessage " + method + " has no receiver on " + name + "!");
    return any;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    const auto slash = nameOrPath.find('/');
    // For "A/B/C" this is "A", matched against parentless objects only, and "B/C" goes to
    // Transform::Find. A root without that path doesn't end the search.
    const std::string first = nameOrPath.substr(0, slash);
    GameObject* found = nullptr;
    Engine::Get().FirstGameObject(false, [&](GameObject* go) {
        if (slash == std::string::npos) {
            if (go->name == nameOrPath) found = go;
        } else if (!go->transform()->parent() && go->name == first) {
            if (Transform* t = go->transform()->Find(nameOrPath.substr(slash + 1)))
                if (t->gameObject()->activeInHierarchy()) found = t->gameObject();
        }
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return Engine::Get().FirstGameObject(false, [&](GameObject* go) { return go->tag == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : Engine::Get().AllGameObjects(false))
        if (go->tag == tag) out.push_back(go);
    return out;
}

} // namespace engine
