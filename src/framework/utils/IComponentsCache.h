#pragma once
// Base of the per-character component registries: the derived cache registers the
// components of its object and children under an enum key once, at creation, and the
// rest of the character asks by key instead of searching the hierarchy each time.
//
// A key's name (for the miss log) comes from a `std::string KeyName(Key)` declared next
// to the key enum, found by argument-dependent lookup.
#include <concepts>
#include <map>
#include <string>
#include <type_traits>

#include "engine/Component.h"

namespace Velqo::Framework {

template <class E>
concept ComponentKey = std::is_enum_v<E> && requires(E key) {
    { KeyName(key) } -> std::convertible_to<std::string>;
};

class IComponentsCache : public engine::Component {
public:
    // A null component is skipped; each key is registered once.
    template <ComponentKey E, class T>
    void RegisterCustomComponent(E key, T* component) {
        static_assert(std::is_base_of_v<engine::Component, T>);
        if (component) Register(static_cast<int>(key), component, KeyName(key));
    }

    // The component under `key` as a T; on a miss or another type the miss is logged and
    // null returned. A registered component that was destroyed since reads null, silently.
    template <class T, ComponentKey E>
    T* GetCustomComponent(E key) const {
        bool found = false;
        engine::Component* component = Lookup(static_cast<int>(key), found);
        if (!found) {
            LogMiss(KeyName(key), "the key is not registered");
            return nullptr;
        }
        if (!component) return nullptr;
        T* typed = dynamic_cast<T*>(component);
        if (!typed) LogMiss(KeyName(key), "the component registered under it is of another type");
        return typed;
    }

    void OnDestroy() override;

private:
    void Register(int key, engine::Component* component, const std::string& keyName);
    engine::Component* Lookup(int key, bool& found) const;
    static void LogMiss(const std::string& keyName, const std::string& reason);

    std::map<int, engine::Ref<engine::Component>> _components;
};

} // namespace Velqo::Framework
