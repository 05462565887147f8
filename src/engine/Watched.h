#pragma once
// A public field that knows when it is written. It reads as its value (conversion, the
// arithmetic operators, comparison) and calls `Notify::Changed()` when an assignment changes
// it, so the system that mirrors such fields (the physics world, a transform's world pose)
// skips what did not change instead of comparing every field on every use.
//
//   struct ShapeFields { void Changed() { ++generation; } };
//   Watched<float, ShapeFields> radius{0.5f};
//
// `Notify` is an empty type for notices that name no object, or holds its owner
// (given at construction) when the notice is about that owner.
#include <type_traits>
#include <utility>

namespace engine {

template <class T, class Notify>
class Watched;

namespace watched_detail {
template <class X>
struct IsWatched : std::false_type {};
template <class T, class N>
struct IsWatched<Watched<T, N>> : std::true_type {};
template <class X>
concept Plain = !IsWatched<std::remove_cvref_t<X>>::value;
} // namespace watched_detail

template <class T, class Notify>
class Watched {
public:
    using value_type = T;
    Watched() = default;
    Watched(const T& v) : value_(v) {} // NOLINT: reads and writes as a T
    Watched(Notify notify, const T& v) : notify_(notify), value_(v) {}
    // A copy takes the value, never the owner.
    Watched(const Watched& other) : value_(other.value_) {}

    Watched& operator=(const T& v) {
        if (!(value_ == v)) {
            value_ = v;
            notify_.Changed();
        }
        return *this;
    }
    Watched& operator=(const Watched& other) { return *this = other.value_; }

    operator const T&() const { return value_; } // NOLINT
    const T& value() const { return value_; }

    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    Watched& operator+=(const U& d) { return *this = static_cast<T>(value_ + d); }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    Watched& operator-=(const U& d) { return *this = static_cast<T>(value_ - d); }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    Watched& operator*=(const U& d) { return *this = static_cast<T>(value_ * d); }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    Watched& operator/=(const U& d) { return *this = static_cast<T>(value_ / d); }

    friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }
    friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }

    // Arithmetic reads the value, so glm's templates and the built-in operators apply.
    // The condition sits in the template parameters, so a Watched operand is turned away
    // before the return type is looked at (which would otherwise recurse).
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator+(const Watched& a, const U& b) -> decltype(std::declval<const T&>() + b) { return a.value_ + b; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator+(const U& a, const Watched& b) -> decltype(a + std::declval<const T&>()) { return a + b.value_; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator-(const Watched& a, const U& b) -> decltype(std::declval<const T&>() - b) { return a.value_ - b; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator-(const U& a, const Watched& b) -> decltype(a - std::declval<const T&>()) { return a - b.value_; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator*(const Watched& a, const U& b) -> decltype(std::declval<const T&>() * b) { return a.value_ * b; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator*(const U& a, const Watched& b) -> decltype(a * std::declval<const T&>()) { return a * b.value_; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator/(const Watched& a, const U& b) -> decltype(std::declval<const T&>() / b) { return a.value_ / b; }
    template <class U, std::enable_if_t<watched_detail::Plain<U>, int> = 0>
    friend auto operator/(const U& a, const Watched& b) -> decltype(a / std::declval<const T&>()) { return a / b.value_; }
    friend auto operator+(const Watched& a, const Watched& b) { return a.value_ + b.value_; }
    friend auto operator-(const Watched& a, const Watched& b) { return a.value_ - b.value_; }
    friend auto operator*(const Watched& a, const Watched& b) { return a.value_ * b.value_; }
    friend auto operator-(const Watched& a) { return -a.value_; }

private:
    [[no_unique_address]] Notify notify_{};
    T value_{};
};

} // namespace engine

namespace engine {

// The fields the physics world mirrors (collider shapes and trigger flags, rigidbody
// settings, object layers) share one generation, bumped by every change to any of them.
struct PhysicsFieldNotice {
    static inline unsigned long long generation = 0;
    void Changed() { ++generation; }
};

} // namespace engine
