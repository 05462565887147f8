#pragma once
// Base of every component. The engine calls the lifecycle in this order: Awake and
// OnEnable when the object becomes active (at scene load, in file order), Start just
// before the first Update, then per frame FixedUpdate (per physics step), Update,
// LateUpdate; OnDisable when the component or its object is switched off, OnDestroy
// at the end of the frame it was destroyed in. Derived classes override what they use.
#include <any>
#include <cstdint>
#include <typeinfo>
#include <type_traits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct RoutineEntry;

// Arguments of a call by method name (clip events pass one string, int or float;
// remote calls pass whatever their sender gave).
using MethodArgs = std::vector<std::any>;
using NamedMethod = std::function<void(const MethodArgs&)>;

// The kinds of physics message a component type handles (overrides).
enum PhysicsMessages : unsigned char { kTriggerMessages = 1, kCollisionMessages = 2, kAllPhysicsMessages = 3 };
// The per-frame calls a component type overrides; the frame passes skip the others.
enum FrameCalls : unsigned char { kUpdateCall = 1, kFixedUpdateCall = 2, kLateUpdateCall = 4, kAllFrameCalls = 7 };

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // lifecycle
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // physics callbacks (after each physics step)
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*c*/) {}
    virtual void OnCollisionStay(const Collision& /*c*/) {}
    virtual void OnCollisionExit(const Collision& /*c*/) {}
    // Which of the physics callbacks above this component's type overrides; known where the
    // component is made from its type (AddComponent, the registry), else every kind.
    unsigned char physicsMessages() const { return physicsMessages_; }
    template <class T>
    static constexpr unsigned char PhysicsMessagesOf();
    void SetPhysicsMessages(unsigned char kinds);
    // Which of Update, FixedUpdate and LateUpdate this component's type overrides; known
    // where the component is made from its type, else all three.
    unsigned char frameCalls() const { return frameCalls_; }
    template <class T>
    static constexpr unsigned char FrameCallsOf();
    void SetFrameCalls(unsigned char calls) { frameCalls_ = calls; }
    // Bumped whenever a component that handles trigger messages joins an object.
    static inline unsigned long long triggerReceiversAdded = 0;
    // Bumped whenever a component's enabled flag flips or its Start runs: with
    // GameObject::StructureVersion() it covers everything that decides a frame call.
    static inline unsigned long long callStateChanges = 0;

    // root-motion receiver: when an object has one, animators hand it the motion instead of moving the object
    virtual bool WantsRootMotion() const { return false; }
    virtual void OnAnimatorMove(const glm::vec3& /*deltaPosition*/, float /*deltaYawDegrees*/) {}

    // calls by method name
    void RegisterMethod(const std::string& name, NamedMethod method);
    void RegisterMethod(const std::string& name, std::function<void()> method);
    bool HasMethod(const std::string& name) const;
    // Calls a registered method; an unknown name is logged as an error and returns false.
    bool CallMethod(const std::string& name, const MethodArgs& args = {});
    const std::map<std::string, NamedMethod>& Methods() const { return methods_; }

    // invocations (game time; delay 0 runs in the next frame's invocation pass)
    void Invoke(const std::string& method, float delay);
    void InvokeRepeating(const std::string& method, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;
    bool IsInvoking() const;

    // routines
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(const std::string& name, Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();

    // Destroys an object or component at the end of the frame (or after `delay` s of game time).
    static void Destroy(Object* object, float delay = 0.f);

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    friend class ComponentIndex;
    GameObject* gameObject_ = nullptr;
    std::uint64_t attachSeq_ = 0; // attach order on its object
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool startQueued_ = false;
    unsigned char physicsMessages_ = kAllPhysicsMessages;
    unsigned char frameCalls_ = kAllFrameCalls;
    std::map<std::string, NamedMethod> methods_;
    // The engine's routines started on this component that it still lists, in start order,
    // and how many of its invocations it still lists: stopping and cancelling look only here.
    std::vector<std::shared_ptr<RoutineEntry>> routines_;
    std::size_t invocations_ = 0;
};

template <class T>
constexpr unsigned char Component::PhysicsMessagesOf() {
    unsigned char kinds = 0;
    if constexpr (requires { &T::OnTriggerEnter, &T::OnTriggerStay, &T::OnTriggerExit; }) {
        using Own = void (Component::*)(Collider*);
        if (!std::is_same_v<decltype(&T::OnTriggerEnter), Own> || !std::is_same_v<decltype(&T::OnTriggerStay), Own> ||
            !std::is_same_v<decltype(&T::OnTriggerExit), Own>)
            kinds |= kTriggerMessages;
    } else {
        kinds |= kTriggerMessages; // overridden out of reach: counts as handled
    }
    if constexpr (requires { &T::OnCollisionEnter, &T::OnCollisionStay, &T::OnCollisionExit; }) {
        using Own = void (Component::*)(const Collision&);
        if (!std::is_same_v<decltype(&T::OnCollisionEnter), Own> ||
            !std::is_same_v<decltype(&T::OnCollisionStay), Own> || !std::is_same_v<decltype(&T::OnCollisionExit), Own>)
            kinds |= kCollisionMessages;
    } else {
        kinds |= kCollisionMessages;
    }
    return kinds;
}

namespace detail {
// The class that declares the no-argument member a pointer names: for a call that a class
// overloads (Update(float) beside Update()), deduction picks the no-argument one.
template <class C>
C* FrameCallOwner(void (C::*)());
} // namespace detail

template <class T>
constexpr unsigned char Component::FrameCallsOf() {
    unsigned char calls = 0;
    // A call overridden out of reach (private or protected) counts as overridden.
    if constexpr (requires { detail::FrameCallOwner(&T::Update); }) {
        if (!std::is_same_v<decltype(detail::FrameCallOwner(&T::Update)), Component*>) calls |= kUpdateCall;
    } else {
        calls |= kUpdateCall;
    }
    if constexpr (requires { detail::FrameCallOwner(&T::FixedUpdate); }) {
        if (!std::is_same_v<decltype(detail::FrameCallOwner(&T::FixedUpdate)), Component*>) calls |= kFixedUpdateCall;
    } else {
        calls |= kFixedUpdateCall;
    }
    if constexpr (requires { detail::FrameCallOwner(&T::LateUpdate); }) {
        if (!std::is_same_v<decltype(detail::FrameCallOwner(&T::LateUpdate)), Component*>) calls |= kLateUpdateCall;
    } else {
        calls |= kLateUpdateCall;
    }
    return calls;
}

void LogBadMethodArg(size_t index, const char* wanted);

// Extracts argument i as T, or returns `fallback` (with an error logged) when absent or of
// another type. Numbers convert between int and float, as clip events do.
template <class T>
T MethodArg(const MethodArgs& args, size_t i, const T& fallback = T{}) {
    if (i >= args.size()) {
        LogBadMethodArg(i, typeid(T).name());
        return fallback;
    }
    const std::any& a = args[i];
    if (const T* v = std::any_cast<T>(&a)) return *v;
    if constexpr (std::is_arithmetic_v<T>) {
        if (const int* v = std::any_cast<int>(&a)) return static_cast<T>(*v);
        if (const float* v = std::any_cast<float>(&a)) return static_cast<T>(*v);
        if (const double* v = std::any_cast<double>(&a)) return static_cast<T>(*v);
        if (const bool* v = std::any_cast<bool>(&a)) return static_cast<T>(*v);
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (const char* const* v = std::any_cast<const char*>(&a)) return std::string(*v);
    }
    LogBadMethodArg(i, typeid(T).name());
    return fallback;
}

} // namespace engine
