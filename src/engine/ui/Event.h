#pragma once
// The engine's multicast event (widget events, the video player's end-of-clip event).
//
// Listeners of three kinds:
//  - a lambda: AddListener returns a token for RemoveListener(token);
//  - a lambda owned by an object: skipped and dropped once the owner is destroyed;
//  - a member function (target, method): identified by the pair, so adding it twice
//    keeps one, RemoveListener(target, method) removes it, and it is skipped and
//    dropped once the target (when it is an engine object) is destroyed.
// Designer bindings (persistentCalls) call a method by name on a scene object; they run
// before the code listeners and survive RemoveAllListeners.
//
// Invoke dispatches over the listeners as they were when it began: a listener may
// remove itself or others without stopping the rest of that dispatch.
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"

namespace engine {

using ListenerToken = std::uint64_t; // 0 is no listener

// A designer binding: `method` called by name on the components of `target` that
// registered it, with `argument` when it is not null, else with the event's arguments.
// "SetActive" with a boolean works on any object.
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    nlohmann::json argument;
};

namespace detail {
void InvokePersistentCall(const PersistentCall& call, const MethodArgs& eventArgs);
} // namespace detail

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    ListenerToken AddListener(Callback callback) { return Add(std::move(callback), nullptr, nullptr, {}); }
    ListenerToken AddListener(const Object* owner, Callback callback) {
        return Add(std::move(callback), owner ? owner->Life() : nullptr, nullptr, {});
    }
    template <class T>
    ListenerToken AddListener(T* target, void (T::*method)(Args...)) {
        const std::string key = MethodKey(method);
        for (auto& l : listeners_)
            if (l->target == target && l->methodKey == key) return l->token;
        std::shared_ptr<LifeBlock> life;
        if constexpr (std::is_base_of_v<Object, T>) life = static_cast<const Object*>(target)->Life();
        return Add([target, method](Args... args) { (target->*method)(args...); }, std::move(life), target, key);
    }

    void RemoveListener(ListenerToken token) {
        std::erase_if(listeners_, [token](const auto& l) { return l->token == token; });
    }
    template <class T>
    void RemoveListener(T* target, void (T::*method)(Args...)) {
        const std::string key = MethodKey(method);
        std::erase_if(listeners_, [&](const auto& l) { return l->target == target && l->methodKey == key; });
    }
    // Removes the code listeners; designer bindings stay.
    void RemoveAllListeners() { listeners_.clear(); }
    int GetListenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) {
        if (!persistentCalls.empty()) {
            const MethodArgs eventArgs{std::any(args)...};
            for (const PersistentCall& call : std::vector<PersistentCall>(persistentCalls))
                detail::InvokePersistentCall(call, eventArgs);
        }
        if (listeners_.empty()) return;
        const auto snapshot = listeners_;
        for (const auto& l : snapshot) {
            if (l->life && !l->life->alive) {
                RemoveListener(l->token);
                continue;
            }
            l->callback(args...);
        }
    }

    std::vector<PersistentCall> persistentCalls;

private:
    struct Listener {
        ListenerToken token = 0;
        Callback callback;
        std::shared_ptr<LifeBlock> life; // null: not tied to an object's life
        const void* target = nullptr;
        std::string methodKey;
    };

    ListenerToken Add(Callback callback, std::shared_ptr<LifeBlock> life, const void* target, std::string key) {
        auto l = std::make_shared<Listener>();
        l->token = ++lastToken_;
        l->callback = std::move(callback);
        l->life = std::move(life);
        l->target = target;
        l->methodKey = std::move(key);
        listeners_.push_back(std::move(l));
        return lastToken_;
    }
    // Member pointers only compare within one type; their bytes identify them across types.
    template <class M>
    static std::string MethodKey(M method) {
        std::string key(sizeof(M), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
    ListenerToken lastToken_ = 0;
};

} // namespace engine
