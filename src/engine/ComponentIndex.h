#pragma once
// The engine's index of live components by the type a lookup asks for (a component type or
// an interface it implements). A type's list is made by one walk of the world the first time
// it is asked for, and kept from then on as components are attached, so a lookup never walks
// the scene. Lists are kept in scene order (scene, then object creation or arrival within it,
// then attach order on the object): the first live entry is the answer a walk of the world
// would give. Destroyed components read as dead handles until the list is compacted.
#include <cstdint>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Component;

class ComponentIndex {
public:
    // dynamic_cast to the asked-for type, as an untyped pointer (null when it doesn't cast).
    using Cast = void* (*)(Component*);
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }

    struct Key {
        std::uint64_t scene = 0, object = 0, component = 0;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        Ref<Component> component;
        void* cast = nullptr; // the component as the asked-for type
        Key key;
    };
    struct TypeList {
        Cast cast = nullptr;
        std::vector<Entry> entries;
        std::uint64_t orderVersion = 0;
        bool sawDead = false; // set by a reader that met a destroyed entry
    };

    // Visits every attached component of the world in scene order (the first fill of a list).
    using WalkWorld = std::function<void(const std::function<void(Component*)>&)>;
    explicit ComponentIndex(WalkWorld walk) : walk_(std::move(walk)) {}

    // The list for `type`, in scene order, made on first use.
    TypeList& List(std::type_index type, Cast cast);
    // The same for a caller that numbers its types (`slot`, one per type and the same on every
    // call): after the first call the list is found by the slot, without hashing the type.
    TypeList& List(std::size_t slot, std::type_index type, Cast cast);

    void OnAttached(Component* c);
    // Objects changed scene: their order keys are recomputed on the next read of each list.
    void OnOrderChanged() { ++orderVersion_; }
    // Components were destroyed; lists are compacted once enough of them are dead.
    void OnDestroyed(std::size_t count);

    std::uint64_t NextSeq() { return ++seq_; }

private:
    static Key KeyOf(const Component* c);
    void Insert(TypeList& list, Component* c, void* cast);
    void Refresh(TypeList& list);
    void CompactAll();

    WalkWorld walk_;
    std::unordered_map<std::type_index, std::size_t> byType_;
    std::vector<TypeList> lists_;
    std::vector<std::size_t> bySlot_; // slot -> 1 + index in lists_ (0: not asked for yet)
    // For each concrete component type met, one flag per list: -1 not tried, 0 no, 1 casts.
    std::unordered_map<std::type_index, std::vector<std::int8_t>> casts_;
    std::uint64_t seq_ = 0;
    std::uint64_t orderVersion_ = 0;
    std::size_t entryCount_ = 0;
    std::size_t destroyedSinceCompaction_ = 0;
};

} // namespace engine
