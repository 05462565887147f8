/*
 * Keeps a map from integer key to component reference beneath the typed templates of the header,
 * which turn enum keys into integers and cast the results.
 */
#include "framework/utils/IComponentsCache.h"

#include "engine/Debug.h"

namespace Velqo::Framework {

// try_emplace leaves an existing entry alone, so a duplicate key logs an error and the first
// component stays.
void IComponentsCache::Register(int key, engine::Component* component, const std::string& keyName) {
    if (!_components.try_emplace(key, component).second)
        engine::Debug::LogError("Component already registered: " + keyName);
}

// `found` separates an unregistered key from a registered component that now reads null.
engine::Component* IComponentsCache::Lookup(int key, bool& found) const {
    auto it = _components.find(key);
    found = it != _components.end();
    return found ? it->second.get() : nullptr;
}

void IComponentsCache::LogMiss(const std::string& keyName, const std::string& reason) {
    engine::Debug::LogError("Component not found: " + keyName + "error: " + reason);
}

void IComponentsCache::OnDestroy() { _components.clear(); }

} // namespace Velqo::Framework
