#pragma once
// One lookup's answer on an object's components, parents or children (GetComponent,
// GetComponentInParent, GetComponentInChildren with inactive ones), kept until
// GameObject::StructureVersion changes. Any change the answer depends on (a component
// attached, marked for destruction or removed, an object activated, reparented or
// deleted) moves that version, so a kept pointer never dangles. Not for lookups that
// read anything else (enabled flags, names, fields).
#include <cstdint>
#include <utility>

#include "engine/GameObject.h"

namespace engine {

template <class T>
class StructureCache {
public:
    template <class Lookup>
    T* Get(Lookup&& lookup) const {
        return Get(nullptr, std::forward<Lookup>(lookup));
    }
    // For a lookup on an object that can change: looked up again when `subject` does.
    template <class Lookup>
    T* Get(const void* subject, Lookup&& lookup) const {
        const std::uint64_t version = GameObject::StructureVersion();
        if (version != version_ || subject != subject_) {
            value_ = lookup();
            version_ = version;
            subject_ = subject;
        }
        return value_;
    }

private:
    mutable const void* subject_ = nullptr;
    mutable T* value_ = nullptr;
    mutable std::uint64_t version_ = 0; // StructureVersion starts above 0
};

} // namespace engine
