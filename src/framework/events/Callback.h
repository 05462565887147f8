#pragma once
// One callback of a multicast list, compared the way delegates compare: a member
// function bound to an object is identified by (target, method), so a callback made
// afresh from the same pair equals the first (connect in OnEnable, disconnect in
// OnDisable); a free function by its address; a lambda by the token it gets when made,
// shared by its copies. A target or owner that is an engine object is tracked: once it
// is destroyed the callback reads as dead, and lists skip and drop it rather than make
// a dangling call. Other targets are not tracked.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/Object.h"

namespace Velqo::Framework::Events {

// Handle for removing a lambda callback; empty (id 0) for callbacks identified by target and method.
struct ListenerToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const ListenerToken&) const = default;
};

namespace detail {
inline uint64_t NextListenerId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The address of the whole object, so a target reached through different bases still compares equal.
template <class T>
const void* IdentityOf(const T* p) {
    if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<const void*>(p);
    else
        return p;
}

template <class T>
std::shared_ptr<engine::LifeBlock> LifeOf(const T* p) {
    if constexpr (std::is_convertible_v<const T*, const engine::Object*>)
        return p ? static_cast<const engine::Object*>(p)->Life() : nullptr;
    else
        return nullptr;
}

template <class M>
bool SameMethod(const unsigned char* a, const unsigned char* b) {
    M ma, mb;
    std::memcpy(&ma, a, sizeof(M));
    std::memcpy(&mb, b, sizeof(M));
    return ma == mb;
}
} // namespace detail

template <class... Args>
class Callback {
public:
    Callback() = default;

    // A member function of `target`. Non-explicit, so `Connect({this, &Foo::OnBar})` reads naturally.
    template <class T, class M>
        requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, T*, Args...>
    Callback(T* target, M method)
        : fn_([target, method](Args... args) { std::invoke(method, target, std::forward<Args>(args)...); }),
          target_(detail::IdentityOf(target)), life_(detail::LifeOf(target)) {
        SetMethod(method);
    }

    // A free (or static member) function.
    template <class R, class... P>
        requires std::is_invocable_v<R (*)(P...), Args...>
    Callback(R (*function)(P...)) : fn_([function](Args... args) { function(std::forward<Args>(args)...); }) {
        SetMethod(function);
    }

    // A lambda or other function object: a new identity each time one is made.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Callback> && !std::is_pointer_v<std::decay_t<F>> &&
                 std::is_invocable_v<std::decay_t<F>&, Args...>)
    Callback(F&& function) : fn_(std::forward<F>(function)), lambdaId_(detail::NextListenerId()) {}

    // A lambda that is only called while `owner` lives (typically one capturing `this`).
    template <class F>
        requires(!std::is_member_function_pointer_v<std::decay_t<F>> && std::is_invocable_v<std::decay_t<F>&, Args...>)
    Callback(const engine::Object* owner, F&& function)
        : fn_(std::forward<F>(function)), target_(detail::IdentityOf(owner)), life_(detail::LifeOf(owner)),
          lambdaId_(detail::NextListenerId()) {}

    void operator()(Args... args) const { fn_(std::forward<Args>(args)...); }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    // False once a tracked target or owner has been destroyed.
    bool IsAlive() const { return !life_ || life_->alive; }
    ListenerToken Token() const { return {lambdaId_}; }

    bool operator==(const Callback& o) const {
        if (lambdaId_ != 0 || o.lambdaId_ != 0) return lambdaId_ == o.lambdaId_;
        if (target_ != o.target_ || life_ != o.life_) return false;
        if (!methodType_ || !o.methodType_) return methodType_ == o.methodType_;
        return *methodType_ == *o.methodType_ && sameMethod_(method_, o.method_);
    }

private:
    template <class M>
    void SetMethod(M method) {
        static_assert(sizeof(M) <= sizeof(method_) && std::is_trivially_copyable_v<M>);
        std::memcpy(method_, &method, sizeof(M));
        methodType_ = &typeid(M);
        sameMethod_ = &detail::SameMethod<M>;
    }

    std::function<void(Args...)> fn_;
    const void* target_ = nullptr;
    std::shared_ptr<engine::LifeBlock> life_; // null: not tracked
    // The method pointer's bytes, compared as its own type.
    alignas(void*) unsigned char method_[2 * sizeof(void*)] = {};
    const std::type_info* methodType_ = nullptr;
    bool (*sameMethod_)(const unsigned char*, const unsigned char*) = nullptr;
    uint64_t lambdaId_ = 0;
};

} // namespace Velqo::Framework::Events
