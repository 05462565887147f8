#pragma once
// Typed key/value store a tree reads its decisions from, with change observers.
//
// `Set` stores at once; a new key or a changed value queues a notification that is
// delivered on the next clock advance (an equal value queues nothing). Delivery calls
// the key's observers on this blackboard and on its enabled children that do not hold
// the key themselves, and observers read the value current at delivery, so a set and
// reset within one advance changes nothing for them. `Get` falls back to the parent.
//
// A blackboard starts disabled: a disabled one stores and reads but queues nothing.
// Enabling attaches it to its parent's children; disabling drops what is pending and
// detaches it. Blackboards live in shared pointers (a child keeps its parent alive).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/GameObject.h"
#include "platform/behaviour_tree/Clock.h"

namespace platform::bt {

using ObjectRef = engine::Ref<engine::GameObject>;
using Value = std::variant<bool, int, float, glm::vec3, ObjectRef>;

class Blackboard : public std::enable_shared_from_this<Blackboard> {
public:
    // Observers get the key and its value at delivery (null when unset).
    using Observer = std::function<void(const std::string& key, const Value* value)>;
    using ObserverId = uint64_t;

    static std::shared_ptr<Blackboard> Create(Clock& clock, std::shared_ptr<Blackboard> parent = nullptr);
    // The registry of shared blackboards over the shared clock: one enabled instance
    // per name, returned on every request, also after it was disabled.
    static std::shared_ptr<Blackboard> Shared(const std::string& name);

    ~Blackboard();
    Blackboard(const Blackboard&) = delete;
    Blackboard& operator=(const Blackboard&) = delete;

    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled_; }

    void Set(const std::string& key, Value value);
    // This blackboard's value, else the parent's; null when neither holds the key.
    const Value* Find(const std::string& key) const;
    bool IsSet(const std::string& key) const { return Find(key) != nullptr; }
    // T{} when the key is unset or holds another type.
    template <class T>
    T Get(const std::string& key) const {
        if (const Value* v = Find(key))
            if (const T* t = std::get_if<T>(v)) return *t;
        return T{};
    }

    ObserverId AddObserver(const std::string& key, Observer observer);
    void RemoveObserver(const std::string& key, ObserverId id);

    Clock& clock() const { return clock_; }
    const std::shared_ptr<Blackboard>& parent() const { return parent_; }

private:
    struct ObserverEntry {
        ObserverId id;
        std::shared_ptr<Observer> observer;
    };

    Blackboard(Clock& clock, std::shared_ptr<Blackboard> parent);
    void Deliver();
    void Notify(const std::string& key);
    bool HoldsOwn(const std::string& key) const { return values_.count(key) != 0; }

    Clock& clock_;
    std::shared_ptr<Blackboard> parent_;
    std::vector<std::weak_ptr<Blackboard>> children_;  // enabled ones only
    std::unordered_map<std::string, Value> values_;
    std::unordered_map<std::string, std::vector<ObserverEntry>> observers_;
    std::vector<std::string> pending_;
    ObserverId nextObserverId_ = 1;
    bool enabled_ = false;
};

} // namespace platform::bt
